/*
 * Shows one picture file in a frameless top-level window at the picture's natural size, under a
 * 31-pixel title strip. Each load call replaces the picture, resizes the window around it and
 * brings it to the front. Closing clears the remembered path, so path() is empty while nothing is
 * shown.
 */
#include "PictureViewer.h"

#include <QCloseEvent>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

PictureViewer::PictureViewer(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_caption(new QLabel(QStringLiteral("查看图片"), this))
    , m_picture(new QLabel(this))
    , m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("图片"));
    setWindowTitle(QStringLiteral("图片"));
    // Closing only hides the window, so the owner's pointer stays valid and load can reuse the
    // same window.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_caption->setObjectName(QStringLiteral("查看图片标签"));
    m_caption->setGeometry(8, 0, 120, 31);
    m_picture->setObjectName(QStringLiteral("查看图片框"));
    m_picture->setScaledContents(true);
    m_close->setObjectName(QStringLiteral("图形按钮1"));
    m_close->setText(QStringLiteral("×"));
    m_close->resize(24, 24);
    connect(m_close, &QToolButton::clicked, this, &QWidget::close);
}

void PictureViewer::load(const QString &path)
{
    m_path = path;
    QImageReader reader(path);
    const QSize size = reader.size();
    // An unreadable file gives an invalid size of -1 by -1; clamping keeps the label's geometry at
    // zero rather than negative.
    const int w = std::max(size.width(), 0);
    const int h = std::max(size.height(), 0);
    m_picture->setGeometry(0, 31, w, h);
    m_picture->setPixmap(QPixmap::fromImage(reader.read()));
    // The width is kept at 1 or more so an empty picture still gives a window; the height adds the
    // 31-pixel strip.
    resize(std::max(w, 1), h + 31);
    // The 24-pixel button ends 2 pixels in from the right edge: w - 26.
    m_close->move(w - 26, 3);
    show();
    raise();
    activateWindow();
}

void PictureViewer::closeEvent(QCloseEvent *event)
{
    m_path.clear();
    event->accept();
}
