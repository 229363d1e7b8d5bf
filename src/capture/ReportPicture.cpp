/*
 * Holds at most the two most recently dropped files as raw bytes and rebuilds the composed image
 * from them after each change. It draws either one picture fitted to the whole canvas or two
 * fitted into halves, in the order the layout names. Bytes are decoded on each composition and
 * never kept as images.
 */
#include "ReportPicture.h"

#include "PictureFitting.h"

#include <QPainter>

namespace {
QImage decode(const QByteArray &bytes)
{
    return QImage::fromData(bytes);
}
} // namespace

void ReportPicture::setCanvasSizes(QSize composed, QSize half)
{
    m_composedSize = composed;
    m_halfSize = half;
}

void ReportPicture::showSingle()
{
    m_layout = Layout::Single;
    m_composed = fitPicture(decode(m_later), m_composedSize);
}

void ReportPicture::compose()
{
    QImage out(m_composedSize.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    out.fill(Qt::white);
    const bool earlierLeft = m_layout == Layout::EarlierLeft;
    const QImage left = fitPicture(decode(earlierLeft ? m_earlier : m_later), m_halfSize);
    const QImage right = fitPicture(decode(earlierLeft ? m_later : m_earlier), m_halfSize);
    QPainter p(&out);
    p.drawImage(0, 0, left);
    // With the default sizes the right half starts at 592 − 295 + 1 = 298, leaving columns 295 to
    // 297 white between the halves.
    p.drawImage(m_composedSize.width() - m_halfSize.width() + 1, 0, right);
    p.end();
    m_composed = out;
}

void ReportPicture::drop(const QByteArray &bytes, bool rightHalf)
{
    m_earlier = m_later;
    m_later = bytes;
    if (m_earlier.isEmpty()) {
        showSingle();
        return;
    }
    // A drop on the right half puts the new picture to the right of the earlier one.
    m_layout = rightHalf ? Layout::EarlierLeft : Layout::LaterLeft;
    compose();
}

void ReportPicture::removeOne(Side side)
{
    m_composed = QImage();
    if (m_earlier.isEmpty() && !m_later.isEmpty()) {
        m_later.clear();
        return;
    }
    if (side == Side::Middle)
        return;
    const bool laterOnThatSide = (side == Side::Right && m_layout == Layout::EarlierLeft)
                                 || (side == Side::Left && m_layout == Layout::LaterLeft);
    if (laterOnThatSide)
        m_later = m_earlier;
    m_earlier.clear();
    showSingle();
}

void ReportPicture::clear()
{
    m_earlier.clear();
    m_later.clear();
    m_layout = Layout::Single;
    m_composed = QImage();
}
