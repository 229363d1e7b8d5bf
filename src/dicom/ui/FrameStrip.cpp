/*
 * Shows a loop's frames as one non-wrapping row of numbered icons, each black until setThumbnail
 * replaces it, and reports the user's choice through decided before closing. A frame's number
 * (from 0) is always its item row, so setThumbnail, selectedFrames and selectFrames all address
 * frames by row.
 */
#include "FrameStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Side in pixels of each icon; the strip's minimum height and the dialog's height are both derived
// from it.
constexpr int Thumb = 96;
}

FrameStrip::FrameStrip(const QString &caption, int frames, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("选帧窗口"));
    setWindowTitle(QStringLiteral("选择要保留的帧"));
    auto *layout = new QVBoxLayout(this);
    m_caption = new QLabel(QStringLiteral("%1，共 %2 帧：单击选择（Ctrl、Shift可多选），然后点“保留所选帧”。").arg(caption).arg(frames), this);
    m_caption->setWordWrap(true);
    layout->addWidget(m_caption);
    m_strip = new QListWidget(this);
    m_strip->setObjectName(QStringLiteral("帧列表"));
    m_strip->setViewMode(QListView::IconMode);
    m_strip->setFlow(QListView::LeftToRight);
    m_strip->setWrapping(false);
    m_strip->setIconSize(QSize(Thumb, Thumb));
    m_strip->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_strip->setMinimumHeight(Thumb + 48);
    // One black image fills every slot, so the row has its full length and order before any
    // thumbnail arrives; labels count from 1 while rows count from 0.
    QImage blank(Thumb, Thumb, QImage::Format_RGB32);
    blank.fill(Qt::black);
    for (int i = 0; i < frames; ++i)
        m_strip->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(blank)), QString::number(i + 1)));
    layout->addWidget(m_strip);
    auto *buttons = new QHBoxLayout;
    auto *keep = new QPushButton(QStringLiteral("保留所选帧"), this);
    keep->setObjectName(QStringLiteral("保留所选帧按钮"));
    auto *drop = new QPushButton(QStringLiteral("丢弃"), this);
    drop->setObjectName(QStringLiteral("丢弃动态图像按钮"));
    buttons->addStretch();
    buttons->addWidget(keep);
    buttons->addWidget(drop);
    layout->addLayout(buttons);
    // decided is emitted before accept, so receivers get the chosen frames while the dialog is
    // still open.
    connect(keep, &QPushButton::clicked, this, [this] {
        emit decided(selectedFrames());
        accept();
    });
    // "丢弃" sends an empty list, the same thing "保留所选帧" sends when nothing is selected.
    connect(drop, &QPushButton::clicked, this, [this] {
        emit decided({});
        reject();
    });
    resize(720, Thumb + 150);
}

void FrameStrip::setThumbnail(int frame, const QImage &thumbnail)
{
    // item returns null for a row out of range, so a frame index past the count is ignored.
    if (QListWidgetItem *item = m_strip->item(frame))
        item->setIcon(QIcon(QPixmap::fromImage(thumbnail)));
}

QList<int> FrameStrip::selectedFrames() const
{
    QList<int> frames;
    // Rows are walked in order, so the result is ascending whatever order the user clicked:
    // clicking items labelled 5 and then 2 gives [1, 4].
    for (int i = 0; i < m_strip->count(); ++i) {
        if (m_strip->item(i)->isSelected())
            frames.append(i);
    }
    return frames;
}

void FrameStrip::selectFrames(const QList<int> &frames)
{
    // Replaces the selection rather than adding to it; indices out of range are skipped.
    m_strip->clearSelection();
    for (int f : frames) {
        if (QListWidgetItem *item = m_strip->item(f))
            item->setSelected(true);
    }
}
