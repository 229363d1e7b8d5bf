#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

// Spreadsheets written by the workstation, read back by independent readers:
// Debian's python3-xlrd (through /usr/bin/python3, which sees Debian's
// modules) and LibreOffice's own import, converted to CSV.
namespace XlsReadBack {

inline QString script()
{
    return QStringLiteral(QCWS_TEST_SUPPORT_DIR "/read_xls.py");
}

// The xlrd view of the file (see read_xls.py); empty on failure, with the
// reader's complaint in *error.
inline QJsonObject xlrd(const QString &path, QString *error = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {script(), QStringLiteral("xlrd"), path});
    p.waitForFinished(120000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Rows of the first sheet of an xlrd view; an empty cell reads as "".
inline QList<QStringList> rows(const QJsonObject &book, int sheet = 0)
{
    QList<QStringList> out;
    const QJsonArray r = book.value(QStringLiteral("sheets")).toArray().at(sheet).toObject().value(QStringLiteral("rows")).toArray();
    for (const QJsonValue &row : r) {
        QStringList cells;
        for (const QJsonValue &c : row.toArray())
            cells << (c.isString() ? c.toString() : c.isNull() ? QString() : QStringLiteral("<not text>"));
        out << cells;
    }
    return out;
}

inline bool haveLibreOffice()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

// LibreOffice's reading of the file as CSV rows; nullopt when LibreOffice is
// not installed or the conversion fails.
inline std::optional<QList<QStringList>> libreOffice(const QString &path)
{
    if (!haveLibreOffice())
        return std::nullopt;
    QTemporaryDir work;
    QProcess p;
    p.setWorkingDirectory(work.path());
    p.start(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
             QStringLiteral("--outdir"), work.path(), path});
    if (!p.waitForFinished(180000) || p.exitCode() != 0)
        return std::nullopt;
    const QString csv = work.filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".csv"));
    if (!QFile::exists(csv))
        return std::nullopt;
    QProcess r;
    r.start(QStringLiteral("/usr/bin/python3"), {script(), QStringLiteral("csv"), csv});
    r.waitForFinished(60000);
    QList<QStringList> out;
    for (const QJsonValue &row : QJsonDocument::fromJson(r.readAllStandardOutput()).object().value(QStringLiteral("rows")).toArray()) {
        QStringList cells;
        for (const QJsonValue &c : row.toArray())
            cells << c.toString();
        out << cells;
    }
    return out;
}

} // namespace XlsReadBack
