#pragma once

#include <QImage>
#include <QObject>
#include <QStringList>

// The stills taken in this run, oldest first, each with its thumbnail.
// Removing an item can delete its file; moving items puts their files into a
// patient folder. The list is never saved.
class CapturedImageList : public QObject
{
    Q_OBJECT
public:
    enum class Scope { AllPictures, UpToCurrent, FromCurrent };

    explicit CapturedImageList(int thumbnailSize, QObject *parent = nullptr);

    int count() const { return m_paths.size(); }
    const QStringList &paths() const { return m_paths; }
    const QList<QImage> &thumbnails() const { return m_thumbnails; }
    int thumbnailSize() const { return m_size; }

    void add(const QString &path);
    void remove(int k, bool deleteFile);
    void removeUpTo(int k, bool deleteFiles);
    void clear(bool deleteFiles);
    // Moves the files in scope (k is the selected item) into the patient
    // folder below `base` and drops their items. False when nothing was in scope.
    bool moveToPatient(Scope scope, int k, const QString &base, const QString &patient);

signals:
    // Items were appended or removed; a view shows the list again.
    void changed();

private:
    void removeRange(int from, int to, bool deleteFiles);

    int m_size;
    QStringList m_paths;
    QList<QImage> m_thumbnails;
};

// A still fitted into a white square of the thumbnail size.
QImage makeThumbnail(const QString &path, int size);
