/*
 * Shows the print preview: each sheet of the laid-out page is drawn into an image by the same
 * renderer the printer uses, the sheets are stacked in a scroll area, the warnings sit above them
 * and 打印/关闭 below. Page sizes and positions are in 0.01 mm, and renderSheet scales them to pixels
 * and shifts them by the printable corner. The dialog keeps its own copy of the page, emits
 * printRequested when 打印 is clicked, and is deleted when it closes.
 */
#include "ReportPreview.h"

#include "ReportRenderer.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

QImage ReportPreview::renderSheet(const ReportPrinter::Page &page, int sheet, qreal pixelsPerMm)
{
    // Turns 0.01 mm units into pixels: at 3 px/mm the factor is 0.03, so a paper width of 21000
    // becomes 630 px.
    const qreal scale = pixelsPerMm / 100.0; // pixels per 0.01 mm
    QImage image((page.paper * scale).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(scale, scale);
    // The translation comes after the scale, so the origin is read in 0.01 mm. The drawing is
    // measured from the printable corner, which puts it where the printer would put it on the
    // paper.
    p.translate(page.origin);
    ReportRenderer::drawPage(p, page.drawing, sheet);
    return image;
}

ReportPreview::ReportPreview(const ReportPrinter::Page &page, const QStringList &warnings, QWidget *parent)
    : QDialog(parent)
    , m_page(page)
{
    setObjectName(QStringLiteral("打印预览窗口"));
    setWindowTitle(QStringLiteral("打印预览"));
    setAttribute(Qt::WA_DeleteOnClose);

    // A sheet as high as the screen allows, the whole width in view.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, a 1024×768 area is assumed.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const qreal mmHigh = page.paper.height() / 100.0;
    // 160 px stay free for the note and the buttons, and the scale is held to 2–4 px/mm. For
    // example, an available height of 1040 px and paper 297 mm high give (1040 − 160) / 297 ≈ 2.96
    // px/mm.
    const qreal pixelsPerMm = qBound(2.0, (area.height() - 160) / mmHigh, 4.0);

    auto *sheets = new QWidget;
    auto *column = new QVBoxLayout(sheets);
    column->setSpacing(16);
    for (int i = 0; i < page.drawing.pageCount; ++i) {
        auto *sheet = new QLabel;
        sheet->setObjectName(QStringLiteral("预览页%1").arg(i + 1));
        sheet->setPixmap(QPixmap::fromImage(renderSheet(page, i, pixelsPerMm)));
        sheet->setFrameShape(QFrame::Box);
        column->addWidget(sheet, 0, Qt::AlignHCenter);
    }
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("预览滚动区"));
    scroll->setWidget(sheets);
    scroll->setAlignment(Qt::AlignHCenter);
    scroll->setBackgroundRole(QPalette::Dark);

    auto *note = new QLabel;
    note->setObjectName(QStringLiteral("预览提示标签"));
    note->setWordWrap(true);
    QStringList words = warnings;
    // With no printer, the reason joins the warnings and the 打印 button is disabled further down,
    // so the preview is for viewing only.
    if (page.result == ReportPrinter::Result::NoPrinter)
        words << ReportPrinter::message(page.result);
    if (page.drawing.pageCount > 1)
        words << QStringLiteral("报告共%1页。").arg(page.drawing.pageCount);
    note->setText(words.join(QLatin1Char('\n')));
    note->setVisible(!words.isEmpty());
    note->setStyleSheet(QStringLiteral("color: #b00000;"));

    auto *print = new QPushButton(QStringLiteral("打印"));
    print->setObjectName(QStringLiteral("预览打印按钮"));
    print->setEnabled(page.result != ReportPrinter::Result::NoPrinter);
    auto *close = new QPushButton(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("预览关闭按钮"));
    close->setDefault(true);
    // The signal is emitted before accept, so whoever prints the page gets the request before the
    // dialog closes.
    connect(print, &QPushButton::clicked, this, [this] {
        emit printRequested();
        accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);

    const QSize sheetSize = (page.paper * pixelsPerMm / 100.0).toSize();
    // The window fits one sheet with 60 px of width and 110 px of height to spare for the frame,
    // the note and the buttons. It never grows past the screen area less 40 px.
    resize(qMin(area.width() - 40, sheetSize.width() + 60), qMin(area.height() - 40, sheetSize.height() + 110));
}
