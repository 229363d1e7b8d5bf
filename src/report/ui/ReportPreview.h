#pragma once

#include "ReportPrinter.h"

#include <QDialog>
#include <QImage>
#include <QStringList>

class QLabel;
class QPushButton;

// "打印预览": the report page as the printer will get it — the same drawing,
// on the same paper, from the same printable corner — with a word about the
// texts that outgrow their boxes (`warnings`). "打印" prints it, "关闭" goes
// back.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(const ReportPrinter::Page &page, const QStringList &warnings, QWidget *parent = nullptr);

    const ReportPrinter::Page &page() const { return m_page; }
    // One sheet of paper with what is printed on it, `pixelsPerMm` pixels a
    // millimetre.
    static QImage renderSheet(const ReportPrinter::Page &page, int sheet, qreal pixelsPerMm);

signals:
    void printRequested();

private:
    ReportPrinter::Page m_page;
};
