/*
 * Keeps two parallel lists, file paths and thumbnails, that every change appends to or cuts
 * together, so index k names the same still in both. Each change emits changed() once. The public
 * removals check their index and pass an inclusive range to removeRange, which uses it as given.
 */
#include "CapturedImageList.h"

#include "PictureFitting.h"
#include "PictureFolder.h"

#include <QFile>

QImage makeThumbnail(const QString &path, int size)
{
    return fitPicture(QImage(path), QSize(size, size));
}

CapturedImageList::CapturedImageList(int thumbnailSize, QObject *parent)
    : QObject(parent)
    , m_size(thumbnailSize)
{
}

void CapturedImageList::add(const QString &path)
{
    m_paths << path;
    m_thumbnails << makeThumbnail(path, m_size);
    emit changed();
}

void CapturedImageList::removeRange(int from, int to, bool deleteFiles)
{
    // Files are deleted first, one by one. A failed delete is not reported, and the item is
    // dropped all the same.
    for (int i = from; i <= to; ++i) {
        if (deleteFiles)
            QFile::remove(m_paths.at(i));
    }
    m_paths.remove(from, to - from + 1);
    m_thumbnails.remove(from, to - from + 1);
    emit changed();
}

void CapturedImageList::remove(int k, bool deleteFile)
{
    if (k < 0 || k >= count())
        return;
    removeRange(k, k, deleteFile);
}

void CapturedImageList::removeUpTo(int k, bool deleteFiles)
{
    if (k < 0 || k >= count())
        return;
    removeRange(0, k, deleteFiles);
}

void CapturedImageList::clear(bool deleteFiles)
{
    if (count() == 0)
        return;
    removeRange(0, count() - 1, deleteFiles);
}

bool CapturedImageList::moveToPatient(Scope scope, int k, const QString &base, const QString &patient)
{
    int from = 0;
    int to = count() - 1;
    // With k = 3 and five items, UpToCurrent gives 0..3 and FromCurrent 3..4. A k outside
    // 0..count()-1 makes the check below fail for both scopes; AllPictures ignores k.
    if (scope == Scope::UpToCurrent)
        to = k;
    else if (scope == Scope::FromCurrent)
        from = k;
    if (count() == 0 || from < 0 || to >= count() || from > to)
        return false;
    PictureFolder::moveToPatient(m_paths.mid(from, to - from + 1), base, patient);
    removeRange(from, to, false);
    return true;
}
