#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// The report picture: the last two picture files dropped on the report
// canvas, how they are laid out, and the composed image that is filed and
// printed. A file that is no picture is held all the same and draws nothing.
class ReportPicture
{
public:
    enum class Layout { Single, EarlierLeft, LaterLeft };
    enum class Side { Left, Middle, Right };

    // The composed canvas and its half, as derived from the capture resolution.
    void setCanvasSizes(QSize composed, QSize half);
    QSize composedSize() const { return m_composedSize; }
    QSize halfSize() const { return m_halfSize; }

    // A picture file's bytes dropped on the left or right half.
    void drop(const QByteArray &bytes, bool rightHalf);
    // Double click: takes away the picture on that side (both when only one is shown).
    void removeOne(Side side);
    void clear();
    // A new examination by the right button keeps the last picture only.
    void clearEarlier() { m_earlier.clear(); }

    const QByteArray &earlier() const { return m_earlier; }
    const QByteArray &later() const { return m_later; }
    Layout layout() const { return m_layout; }
    // The composed canvas; null while nothing is shown.
    const QImage &composed() const { return m_composed; }

private:
    void compose();
    void showSingle();

    QByteArray m_earlier;
    QByteArray m_later;
    Layout m_layout = Layout::Single;
    QSize m_composedSize{592, 231};
    QSize m_halfSize{295, 231};
    QImage m_composed;
};
