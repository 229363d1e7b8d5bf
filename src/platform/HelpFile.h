#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A compiled HTML help file (.chm), read through chmlib. Inner paths are the
// archive's own, beginning with "/" ("/参考值.htm", "/pics/neck.svg").
class HelpFile
{
public:
    explicit HelpFile(const QString &path);
    ~HelpFile();
    HelpFile(const HelpFile &) = delete;
    HelpFile &operator=(const HelpFile &) = delete;

    bool isOpen() const { return m_chm != nullptr; }
    QString path() const { return m_path; }

    // The ordinary files of the archive (no directories, no internal files).
    QStringList files() const;
    // The bytes of one inner file; nothing when the archive has no such file.
    std::optional<QByteArray> read(const QString &innerPath) const;

private:
    QString m_path;
    struct chmFile *m_chm = nullptr;
};
