/*
 * Wires up the export group of the record page. The constructor adds the export controls to the
 * shared Controls, looks its widgets up by name, draws the switch picture and sets both date boxes
 * to today. The switch label flips the button caption between 导出全员 and 导出此人, and exportSpreadsheet
 * reads that caption back to build the selection. An export first gathers rows in steps under a
 * modal progress dialog that lets events run. It then writes the file on a worker thread while a
 * local event loop waits, and m_running turns away clicks that arrive during either stretch.
 */
#include "SpreadsheetExportPanel.h"

#include "Controls.h"
#include "RecordStore.h"
#include "SearchExportControlsTable.h"
#include "SpreadsheetExport.h"
#include "UserPrompt.h"
#include "Workstation.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>

#include <memory>

namespace {

const QString ExportAllCaption = QStringLiteral("导出全员");
const QString ExportOneCaption = QStringLiteral("导出此人");
const QString PromptTitle = QStringLiteral("提示");

// The switch beside the export button: two arrows chasing each other.
QPixmap switchPicture(const QSize &size)
{
    // The picture is two horizontal arrows: the upper one points right at a third of the height,
    // the lower one points left at two thirds. For a 24 × 24 label the upper line runs from x 3 to
    // x 20 at y 8, with its arrowhead strokes starting at (16, 4) and (16, 12).
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 102, 170), 2));
    const int w = size.width(), h = size.height();
    p.drawLine(3, h / 3, w - 4, h / 3);
    p.drawLine(w - 8, h / 3 - 4, w - 4, h / 3);
    p.drawLine(w - 8, h / 3 + 4, w - 4, h / 3);
    p.drawLine(3, 2 * h / 3, w - 4, 2 * h / 3);
    p.drawLine(7, 2 * h / 3 - 4, 3, 2 * h / 3);
    p.drawLine(7, 2 * h / 3 + 4, 3, 2 * h / 3);
    return pm;
}

} // namespace

// The comma expression in m_c's initialiser adds the export controls before any must<> lookup
// below. This works only while m_c stays the first member declared, because members are
// initialised in declaration order.
SpreadsheetExportPanel::SpreadsheetExportPanel(Controls &controls, Workstation &workstation, UserPrompt &prompt, QObject *parent)
    : QObject(parent)
    , m_c((controls.addControls(SearchExportControlsTable::exportControls()), controls))
    , m_ws(workstation)
    , m_prompt(prompt)
    , m_button(controls.must<QPushButton>(QStringLiteral("导出按钮")))
    , m_departments(controls.must<QComboBox>(QStringLiteral("导出科组合框")))
    , m_toggle(controls.must<QLabel>(QStringLiteral("导出调节标签")))
    , m_first(controls.must<QDateTimeEdit>(QStringLiteral("甲日期框")))
    , m_last(controls.must<QDateTimeEdit>(QStringLiteral("乙日期框")))
    , m_shownName(controls.must<QLineEdit>(QStringLiteral("记录姓名编辑框")))
    , m_shownSex(controls.must<QLineEdit>(QStringLiteral("记录性别编辑框")))
{
    // The pixmap takes the label's size at construction; a later resize does not redraw it.
    m_toggle->setPixmap(switchPicture(m_toggle->size()));
    m_toggle->setCursor(Qt::PointingHandCursor);
    // Both filters go through eventFilter: a press on the toggle is swallowed there, and the
    // button only gets a hover hint.
    m_toggle->installEventFilter(this);
    m_button->installEventFilter(this);
    connect(m_button, &QPushButton::clicked, this, &SpreadsheetExportPanel::exportSpreadsheet);
    // Both boxes start on today: a day's examinations are the usual export.
    for (QDateTimeEdit *box : {m_first, m_last}) {
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        box->setDate(QDate::currentDate());
    }
    refillDepartments(workstation.settings().departments);
}

void SpreadsheetExportPanel::refillDepartments(const QStringList &departments)
{
    // The old choice is looked up again after the refill. If "B" was chosen and the new list is
    // [A, B], it lands on index 2, behind the all-departments entry at 0; if it is gone, the
    // choice falls back to 0.
    const QString current = m_departments->currentText();
    m_departments->clear();
    m_departments->addItem(ExportSelection::AllDepartments);
    m_departments->addItems(departments);
    const int keep = m_departments->findText(current);
    m_departments->setCurrentIndex(keep >= 0 ? keep : 0);
}

void SpreadsheetExportPanel::toggleScope()
{
    // Any caption other than the export-all one, including one set by the layout, becomes the
    // export-all caption.
    m_button->setText(m_button->text() == ExportAllCaption ? ExportOneCaption : ExportAllCaption);
}

bool SpreadsheetExportPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_toggle && event->type() == QEvent::MouseButtonPress) {
        toggleScope();
        // Returning true consumes the press, so the label itself never handles it.
        return true;
    }
    if (watched == m_button && event->type() == QEvent::Enter)
        emit hint(QStringLiteral("点击旁边的切换钮可切换导出的内容。"));
    // The Enter event is not consumed: the button still gets its own hover handling.
    return QObject::eventFilter(watched, event);
}

void SpreadsheetExportPanel::exportSpreadsheet()
{
    // The button stays usable while an export lets events run.
    if (m_running)
        return;
    ExportSelection selection;
    // In export-one mode an empty shown name ends the export silently, before any file dialog
    // opens.
    if (m_button->text() == ExportOneCaption) {
        selection.onePerson = true;
        selection.name = m_shownName->text();
        if (selection.name.isEmpty())
            return;
        selection.sex = ExportSelection::sexOf(m_shownSex->text());
    }
    QString path = m_prompt.saveFileName(QStringLiteral("导出EXCEL"), QStringLiteral("EXCEL(*.xls)|*.xls"), m_ws.paths().desktopDir);
    if (path.isEmpty())
        return;
    // A suffix is added only when the chosen name has none at all; "a.txt" is kept as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xls");
    selection.first = m_first->date();
    selection.last = m_last->date();
    selection.department = m_departments->currentText();

    // The flag is set before the first processEvents call, since a second click may be delivered
    // from inside the loop below.
    m_running = true;
    SpreadsheetExport job(m_ws.examDatabase(), selection);
    // Shown only when the export takes a while.
    QProgressDialog progress(QStringLiteral("正在导出EXCEL文件…"), QStringLiteral("取消"), 0, std::max(1, job.total()),
                             m_button->window());
    progress.setWindowTitle(PromptTitle);
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only after 400 ms. With autoReset off, reaching the maximum does not
    // reset it, so it stays open for the writing phase that reuses it.
    progress.setMinimumDuration(400);
    progress.setAutoReset(false);
    progress.setValue(0);
    // Each round scans up to 250 records and then lets the window handle events. step returns
    // false once the scan is done.
    while (job.step(250)) {
        progress.setValue(job.scanned());
        QApplication::processEvents();
        // Cancelling drops the job and its rows; the dialog closes as the local goes out of scope.
        if (progress.wasCanceled()) {
            m_running = false;
            return;
        }
    }
    // The row limit is checked before the empty case, so an over-full result is reported as too
    // many, never as none.
    if (job.tooManyRows()) {
        progress.close();
        m_prompt.message(PromptTitle, QStringLiteral("符合条件的记录超过%1条，一个EXCEL表格放不下，请缩小日期范围后分次导出。")
                                     .arg(SpreadsheetExport::MaxRows));
    } else if (job.rowCount() == 0) {
        progress.close();
        m_prompt.message(PromptTitle, QStringLiteral("数据库中没有找到符合条件的记录，不能导出。"));
    } else {
        // The file is built and written by a worker from the rows gathered
        // (the job is not touched here meanwhile); the window keeps working.
        progress.setCancelButton(nullptr);
        progress.setLabelText(QStringLiteral("正在写入EXCEL文件…"));
        // The range 0..0 shows a busy indicator, because the write reports no progress.
        progress.setRange(0, 0);
        bool saved = false;
        // The lambda captures locals by reference. They outlive the thread because the function
        // cannot go past wait.exec() until finished arrives, and then joins the thread.
        std::unique_ptr<QThread> writer(QThread::create([&job, &path, &saved] { saved = job.save(path); }));
        QEventLoop wait;
        connect(writer.get(), &QThread::finished, &wait, &QEventLoop::quit);
        writer->start();
        wait.exec();
        // finished can arrive before the thread has fully ended, and wait() makes sure it has
        // before unique_ptr destroys the QThread.
        writer->wait();
        progress.close();
        if (!saved)
            m_prompt.message(PromptTitle, QStringLiteral("EXCEL文件保存失败，请检查文件是否正被其他程序使用，或所选文件夹是否可以写入。"));
        else
            emit hint(QStringLiteral("已导出%1条记录到EXCEL文件：").arg(job.rowCount()) + path);
    }
    // Reached after every outcome except a cancel, which clears the flag itself.
    m_running = false;
}
