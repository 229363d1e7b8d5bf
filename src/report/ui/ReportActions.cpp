/*
 * Connects the report buttons of the examination page to printing, preview, picture and PDF
 * export, paper choice and the logo settings. pageOf looks up every control once at construction
 * and fails there when one is missing or of the wrong kind. snapshot later reads those controls,
 * together with the workstation settings, into a ReportData for either the current examination or
 * the filed record. A left click on a print button prints, and a right click opens one shared
 * context menu whose export actions follow the button clicked. A right click on the logo check box
 * opens the LogoSettingsWindow, which is created once and reports its edits back into the
 * workstation settings and logo image.
 */
#include "ReportActions.h"

#include "CanvasWidget.h"
#include "Controls.h"
#include "LogoSettingsWindow.h"
#include "ReportExporter.h"
#include "ReportLogo.h"
#include "ReportPdf.h"
#include "ReportPreview.h"
#include "Sound.h"
#include "TextCodec.h"
#include "Workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

// Passes the logo window's writes to the workstation profile and returns its result. ReportActions
// owns it and the logo window holds a reference to it, so it must outlive that window.
class ReportActions::ProfileWriter : public LogoSettingsWriter
{
public:
    explicit ProfileWriter(Workstation &ws)
        : m_ws(ws)
    {
    }
    bool write(const QString &section, const QString &key, const QString &value) override
    {
        return m_ws.profile().write(section, key, value);
    }

private:
    Workstation &m_ws;
};

namespace {

QString customLogoFile(const Workstation &ws)
{
    // The one custom logo path, used both for the logo loaded at construction and by the logo
    // window.
    return ws.paths().accessoryDir + QStringLiteral("/标志图片.bmp");
}

// Copies the kind, read through its profile name, and the four offsets in hundredths from the
// settings into a LogoSettings.
LogoSettings logoSettingsOf(const WorkstationSettings &s)
{
    LogoSettings l;
    l.kind = logoKindFromName(s.logoChoice);
    l.offsetX = s.logoOffsetX;
    l.offsetY = s.logoOffsetY;
    l.extraWidth = s.logoExtraWidth;
    l.extraHeight = s.logoExtraHeight;
    return l;
}

// The rising sheet of an export: the picture grows upward out of the button,
// then fades away. Each export has a window of its own.
class ExportSheet : public QWidget
{
public:
    // The sheet starts as a 74 × 1 strip just above `start` and shows the picture shrunk to 74 ×
    // 100. The 1 ms timer drives round(), which calls `halfway` and `done`.
    ExportSheet(const QImage &picture, QPoint start, int step, std::function<void()> halfway, std::function<void()> done)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
        , m_back(picture.scaled(74, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
        , m_start(start)
        , m_step(step)
        , m_halfway(std::move(halfway))
        , m_done(std::move(done))
    {
        // The sheet deletes itself when round() closes it, so the caller keeps no pointer. It is a
        // frameless tooltip window that does not take activation.
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setGeometry(start.x(), start.y() - 1, 74, 1);
        connect(&m_timer, &QTimer::timeout, this, [this] { round(); });
        m_timer.start(1);
        show();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The picture's top edge stays at the sheet's top edge, so the picture appears to rise as
        // the sheet grows upward.
        p.drawImage(QPoint(0, 0), m_back, QRect(0, 0, 74, height()));
        if (m_border) {
            p.setPen(Qt::gray);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

private:
    // Each tick adds `step` to the height, and the bottom stays at start.y() until the height
    // passes 100. With step 1, `halfway` runs at height 5 and the fade starts at 91. The border
    // goes at 95, and alpha falls by 15 a tick from 255, reaching 0 at height 107, when the sheet
    // finishes. With step 5, `halfway` runs at 25, and the fade and the loss of the border both
    // start at 95.
    void round()
    {
        m_h += m_step;
        if (m_h <= 100) {
            setGeometry(m_start.x(), m_start.y() - m_h, 74, m_h);
            // Heights are multiples of `step`, so this is the fifth tick, reached once, provided 5
            // × step is at most 100.
            if (m_h == 5 * m_step)
                m_halfway();
        }
        if (m_h > 90) {
            if (m_h > 94)
                m_border = false;
            m_alpha -= 15;
            if (m_alpha > 0)
                setWindowOpacity(m_alpha / 255.0);
        }
        update();
        // The timer stops first so that round() does not run again. Then the sheet hides, `done`
        // runs while it still exists, and close deletes it.
        if (m_alpha <= 0) {
            m_timer.stop();
            setWindowOpacity(0);
            hide();
            m_done();
            close();
        }
    }

    // The picture at 74 × 100; paintEvent takes its rows from here.
    QImage m_back;
    QPoint m_start;
    int m_step;
    // The current height in pixels; m_alpha is the opacity on 0–255.
    int m_h = 0;
    int m_alpha = 255;
    bool m_border = true;
    QTimer m_timer;
    std::function<void()> m_halfway;
    std::function<void()> m_done;
};

// The controls a report's particulars and texts are read from.
struct ReportFields
{
    // Object names of the controls, looked up through Controls; both tables list the same fields
    // in the same order.
    const char *name, *sex, *age, *ageUnit, *addressCaption, *address;
    const char *department, *referringDoctor, *examiningDoctor, *date;
    const char *findings, *conclusion, *notes;
};

// The controls of the examination being written; FiledRecordFields names their counterparts for
// the filed record on display.
const ReportFields CurrentExamFields = {
    "姓名编辑框", "性别编辑框", "年龄编辑框", "岁标签", "地址标签", "地址编辑框",
    "送检科室组合框", "送检医师组合框", "检查医师组合框", "检查日期框",
    "超声所见编辑框", "超声提示编辑框", "备注编辑框",
};

const ReportFields FiledRecordFields = {
    "记录姓名编辑框", "记录性别编辑框", "记录年龄编辑框", "记录岁标签", "记录地址标签", "记录地址编辑框",
    "记录科室编辑框", "记录送检医师编辑框", "记录检查医师编辑框", "记录日期框",
    "记录描述编辑框", "记录结论编辑框", "记录备注编辑框",
};

// The text a control shows, whatever kind of text control it is.
QString controlText(const QWidget *w)
{
    // Any other kind yields an empty string, which textControl prevents by rejecting such
    // controls.
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->text();
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *box = qobject_cast<const QPlainTextEdit *>(w))
        return box->toPlainText();
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->currentText();
    return {};
}

// A control a report's text is read from: one of the kinds controlText reads.
QWidget *textControl(const Controls &c, const char *name)
{
    QWidget *w = c.must<QWidget>(QString::fromUtf8(name));
    // The kind is checked at construction, so a control of another kind fails here with
    // MissingControl instead of later printing as empty text.
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QLabel *>(w) || qobject_cast<QPlainTextEdit *>(w)
        || qobject_cast<QComboBox *>(w))
        return w;
    throw MissingControl(c.fullName(QString::fromUtf8(name)), "text control");
}

} // namespace

// Every control the actions use, looked up once; the date field must be a QDateTimeEdit.
ReportActions::Page ReportActions::pageOf(const Controls &c)
{
    const auto particulars = [&c](const ReportFields &f) {
        Particulars p;
        p.name = textControl(c, f.name);
        p.sex = textControl(c, f.sex);
        p.age = textControl(c, f.age);
        p.ageUnit = textControl(c, f.ageUnit);
        p.addressCaption = textControl(c, f.addressCaption);
        p.address = textControl(c, f.address);
        p.department = textControl(c, f.department);
        p.referringDoctor = textControl(c, f.referringDoctor);
        p.examiningDoctor = textControl(c, f.examiningDoctor);
        p.findings = textControl(c, f.findings);
        p.conclusion = textControl(c, f.conclusion);
        p.notes = textControl(c, f.notes);
        p.date = c.must<QDateTimeEdit>(QString::fromUtf8(f.date));
        return p;
    };
    Page p;
    p.examPage = c.must<QWidget>(QStringLiteral("诊断页"));
    p.settingsPage = c.must<QWidget>(QStringLiteral("设置页"));
    p.printCurrent = c.must<QPushButton>(QStringLiteral("打印诊断报告按钮"));
    p.printFiled = c.must<QPushButton>(QStringLiteral("打印记录报告按钮"));
    p.paper = c.must<QComboBox>(QStringLiteral("报告纸张组合框"));
    p.logoCheck = c.must<QCheckBox>(QStringLiteral("显示标志选择框"));
    p.composed = c.must<CanvasWidget>(QStringLiteral("模拟诊断画板"));
    p.current = particulars(CurrentExamFields);
    p.filed = particulars(FiledRecordFields);
    return p;
}

ReportActions::ReportActions(Controls &controls, Workstation &workstation, QObject *parent)
    : QObject(parent)
    , m_page(pageOf(controls))
    , m_ws(workstation)
    , m_writer(new ProfileWriter(workstation))
    , m_sound(new Sound(this))
{
    // The logo image is loaded at once from the stored kind and the custom file, so reports have
    // their logo before the logo window is ever opened.
    m_ws.setLogoImage(ReportLogo::forKind(logoKindFromName(m_ws.settings().logoChoice), customLogoFile(m_ws)));

    // One menu serves both print buttons; eventFilter records which button opened it.
    m_menu = new QMenu(QStringLiteral("打印右键"), m_page.examPage);
    m_menu->setObjectName(QStringLiteral("打印右键"));
    m_preview = m_menu->addAction(QStringLiteral("打印预览"));
    m_exportCurrent = m_menu->addAction(QStringLiteral("导出报告到桌面"));
    // Each export action has one copy per source with the same text. eventFilter shows only the
    // pair matching the button, so each action knows its source without reading m_menuButton.
    m_exportFiled = m_menu->addAction(QStringLiteral("导出报告到桌面"));
    m_exportPdfCurrent = m_menu->addAction(QStringLiteral("导出PDF到桌面"));
    m_exportPdfFiled = m_menu->addAction(QStringLiteral("导出PDF到桌面"));
    m_menu->addSeparator();
    // The 16开 choice passes false and A4 passes true; in the paper combo box, index 1 is A4.
    connect(m_menu->addAction(QStringLiteral("用16开纸打印")), &QAction::triggered, this, [this] { setPaper(false); });
    connect(m_menu->addAction(QStringLiteral("用A4纸打印")), &QAction::triggered, this, [this] { setPaper(true); });
    // Preview has only one action. It reads the button that opened the menu, and anything but the
    // filed-record button counts as the current examination.
    connect(m_preview, &QAction::triggered, this, [this] {
        const bool filed = m_menuButton && m_menuButton == m_page.printFiled;
        preview(filed ? Source::FiledRecord : Source::CurrentExam);
    });
    connect(m_exportCurrent, &QAction::triggered, this, [this] { exportReport(Source::CurrentExam); });
    connect(m_exportFiled, &QAction::triggered, this, [this] { exportReport(Source::FiledRecord); });
    connect(m_exportPdfCurrent, &QAction::triggered, this, [this] { exportPdf(Source::CurrentExam); });
    connect(m_exportPdfFiled, &QAction::triggered, this, [this] { exportPdf(Source::FiledRecord); });

    // A left click prints; eventFilter handles right clicks.
    for (QPushButton *button : {m_page.printCurrent, m_page.printFiled}) {
        button->installEventFilter(this);
        const Source source = button == m_page.printCurrent ? Source::CurrentExam : Source::FiledRecord;
        connect(button, &QPushButton::clicked, this, [this, source] { print(source); });
    }
    connect(m_page.paper, &QComboBox::activated, this, [this](int index) { setPaper(index == 1); });

    QCheckBox *logoCheck = m_page.logoCheck;
    // The box only shows whether a logo is on; the Hidden kind unchecks it.
    logoCheck->setChecked(logoKindFromName(m_ws.settings().logoChoice) != LogoKind::Hidden);
    logoCheck->installEventFilter(this);
    connect(logoCheck, &QCheckBox::clicked, this, &ReportActions::logoCheckClicked);
}

ReportActions::~ReportActions()
{
    // The logo window has no parent and holds a reference to m_writer, so it is deleted first.
    delete m_logoWindow;
    delete m_writer;
}

bool ReportActions::eventFilter(QObject *watched, QEvent *event)
{
    // Only right-button presses and releases are handled; every other event passes on.
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            // On the logo box, both press and release are swallowed so that a right click never
            // toggles it; the window opens on the press.
            if (watched == m_page.logoCheck) {
                if (event->type() == QEvent::MouseButtonPress)
                    openLogoWindow();
                return true;
            }
            // A print button opens the menu on release; its press is not swallowed.
            if (event->type() == QEvent::MouseButtonRelease) {
                // Kept for preview and the export animation; it stays set until the next right
                // click on a print button.
                m_menuButton = qobject_cast<QPushButton *>(watched);
                const bool current = watched == m_page.printCurrent;
                m_exportCurrent->setVisible(current);
                m_exportFiled->setVisible(!current);
                m_exportPdfCurrent->setVisible(current);
                m_exportPdfFiled->setVisible(!current);
                m_menu->popup(mouse->globalPosition().toPoint());
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// Reads the settings and the source's controls at the moment of the call; nothing is kept between
// reports.
ReportData ReportActions::snapshot(Source source) const
{
    const WorkstationSettings &s = m_ws.settings();
    ReportData d;
    d.title = s.reportTitle();
    d.mark = s.mark;
    d.reviewLine = s.reviewLine;
    d.paper = s.a4Paper ? ReportPaper::A4 : ReportPaper::Sixteenmo;
    d.logo = logoSettingsOf(s);
    d.logoImage = m_ws.logoImage();
    const Particulars &f = source == Source::CurrentExam ? m_page.current : m_page.filed;
    d.name = controlText(f.name);
    d.sex = controlText(f.sex);
    d.age = controlText(f.age);
    d.ageUnit = controlText(f.ageUnit);
    d.addressCaption = controlText(f.addressCaption);
    d.address = controlText(f.address);
    d.department = controlText(f.department);
    d.referringDoctor = controlText(f.referringDoctor);
    d.examiningDoctor = controlText(f.examiningDoctor);
    d.date = f.date->date();
    d.findings = controlText(f.findings);
    d.conclusion = controlText(f.conclusion);
    d.notes = controlText(f.notes);
    if (source == Source::CurrentExam) {
        d.picture = m_page.composed->image();
    } else {
        // The filed picture itself, read again from the database, and only
        // from the examination whose texts the page shows: a picture of
        // another patient is worse than none.
        const Workstation::LoadedExamination &loaded = m_ws.loadedExamination();
        const ExamStore &db = m_ws.examDatabase();
        // A positive n counts as found, and the Picture field is then decoded as JPEG. Otherwise
        // an examination not yet saved (record 0) may still have its picture waiting in memory; in
        // any other case the report gets no picture.
        const int n = db.locate(loaded.record, loaded.itemNumber, loaded.itemName);
        if (n > 0)
            d.picture = QImage::fromData(db.field(n, ExamField::Picture).toByteArray(), "JPEG");
        else if (loaded.record == 0 && !loaded.waitingPicture.isEmpty())
            d.picture = QImage::fromData(loaded.waitingPicture, "JPEG");
    }
    return d;
}

void ReportActions::print(Source source)
{
    // Edits to the filed record are settled first; if that fails, nothing is printed.
    if (source == Source::FiledRecord && !m_hooks.settleFiledEdits())
        return;
    const ReportData data = snapshot(source);
    // A text that outgrows its box still prints (the page lets it run on),
    // but over the next label it cannot be read: the user decides.
    const ReportPrinter::Page page = ReportPrinter::layOut(data);
    // Without a printer the overrun question is skipped; startPrinting still runs, and its
    // callback reports the result.
    if (page.result != ReportPrinter::Result::NoPrinter) {
        QStringList words;
        for (const ReportOverrun &o : ReportLayout::printOverruns(data, page.metrics))
            words << ReportLayout::overrunText(o);
        if (!words.isEmpty()
            && !m_hooks.ask(words.join(QLatin1Char('\n')) + QStringLiteral("\n是否仍然打印？（选“否”返回修改）")))
            return;
    }
    startPrinting(data);
}

void ReportActions::startPrinting(const ReportData &data)
{
    ReportPrinter::start(data, this, [this](ReportPrinter::Result r) {
        // A result other than Printed is shown twice, as a hint and as a message; printFinished is
        // emitted for every result.
        if (r != ReportPrinter::Result::Printed) {
            m_hooks.showHint(ReportPrinter::message(r));
            m_hooks.showMessage(ReportPrinter::message(r));
        }
        emit printFinished(r);
    });
}

void ReportActions::preview(Source source)
{
    if (source == Source::FiledRecord && !m_hooks.settleFiledEdits())
        return;
    // Only one preview is open at a time: the previous one is closed before the new snapshot is
    // taken.
    if (m_previewWindow)
        m_previewWindow->close();
    const ReportData data = snapshot(source);
    const ReportPrinter::Page page = ReportPrinter::layOut(data);
    QStringList words;
    for (const ReportOverrun &o : ReportLayout::printOverruns(data, page.metrics))
        words << ReportLayout::overrunText(o);
    auto *window = new ReportPreview(page, words, m_page.examPage->window());
    // The data is captured by value, so printing from the preview prints what was previewed even
    // if the page has changed since.
    connect(window, &ReportPreview::printRequested, this, [this, data] { startPrinting(data); });
    m_previewWindow = window;
    window->show();
}

QWidget *ReportActions::previewWindow() const
{
    return m_previewWindow.data();
}

QString ReportActions::exportReport(Source source)
{
    // Before a current export, the hooks clear the quick selection and collapse the templates. A
    // filed export must first settle its edits and returns an empty path if that fails.
    if (source == Source::CurrentExam) {
        m_hooks.clearQuickSelection();
        m_hooks.collapseTemplates();
    } else if (!m_hooks.settleFiledEdits()) {
        return {};
    }
    const ReportData data = snapshot(source);
    int linesLeftOut = 0;
    const QString file = ReportExporter::exportReport(data, m_ws.paths().desktopDir, &linesLeftOut);
    // The hint about left-out lines appears only when a file was written.
    if (!file.isEmpty() && linesLeftOut > 0)
        m_hooks.showHint(ReportExporter::incompleteHint());
    // The sheet rises from the button that opened the menu, or otherwise from the source's print
    // button.
    auto *from = m_menuButton ? m_menuButton : source == Source::CurrentExam ? m_page.printCurrent : m_page.printFiled;
    // Step 5 makes the sheet grow in 20 ticks instead of 100 while video runs during a current
    // export.
    const int step = source == Source::CurrentExam && m_hooks.videoRunning() ? 5 : 1;
    animateExport(file, from, step);
    return file;
}

QString ReportActions::exportPdf(Source source)
{
    // The PDF goes to the desktop folder without animation; an empty path means nothing was
    // written, and the hint says so.
    const QString file = ReportPdf::exportReport(snapshot(source), m_ws.paths().desktopDir);
    m_hooks.showHint(file.isEmpty() ? QStringLiteral("PDF未能导出：桌面上的“导出报告”文件夹无法写入。")
                                    : QStringLiteral("报告已导出为PDF：") + file);
    return file;
}

void ReportActions::animateExport(const QString &file, QPushButton *from, int step)
{
    // The animation runs even when no picture was written or it cannot be loaded, and then shows a
    // new 570 × 770 image.
    const QImage picture = file.isEmpty() ? QImage() : QImage(file);
    // The sheet starts 5 px to the right of the button's top-left corner, in screen coordinates.
    const QPoint start = from->mapToGlobal(QPoint(5, 0));
    new ExportSheet(picture.isNull() ? QImage(570, 770, QImage::Format_RGB32) : picture, start, step,
                    [this] { playSound(); }, [this] { emit exportAnimationFinished(); });
}

void ReportActions::playSound()
{
    const QString sound = m_ws.paths().accessoryDir + QStringLiteral("/导出.mp3");
    // The sound is copied from the resources into the accessory folder on first use and played
    // from there.
    if (!QFile::exists(sound))
        QFile::copy(QStringLiteral(":/report/export.mp3"), sound);
    m_sound->play(sound);
}

void ReportActions::setPaper(bool a4)
{
    m_ws.settings().a4Paper = a4;
    // A setting the file did not take is told by the profile's failure handler.
    (void)m_ws.profile().write(QStringLiteral("set"), QStringLiteral("bgdzz"), a4 ? QStringLiteral("1") : QString());
    // The combo box follows the menu choice. The profile stores "1" for A4 and an empty value for
    // 16开.
    m_page.paper->setCurrentIndex(a4 ? 1 : 0);
    m_hooks.showHint(paperHint(a4));
}

void ReportActions::logoCheckClicked(bool checked)
{
    // Checking only opens the window; the kind changes when a logo is chosen there.
    if (checked) {
        openLogoWindow();
        return;
    }
    // Unchecking writes the Hidden kind to the settings and the profile and clears the logo image
    // at once.
    m_ws.settings().logoChoice = logoKindName(LogoKind::Hidden);
    (void)m_ws.profile().write(QStringLiteral("BZTP"), QStringLiteral("bztp"), m_ws.settings().logoChoice);
    m_ws.setLogoImage(QImage());
    // An open window shows the kind as it is now, so that its next edit
    // does not bring back the kind it showed before.
    if (m_logoWindow && m_logoWindow->isVisible())
        m_logoWindow->reload(logoSettingsOf(m_ws.settings()));
}

void ReportActions::openLogoWindow()
{
    // Created on first use without a parent, so it is a top-level window; the destructor deletes
    // it.
    if (!m_logoWindow) {
        QWidget *window = m_page.settingsPage->window();
        // The file dialog is parented to the settings page's window.
        m_logoWindow = new LogoSettingsWindow(logoSettingsOf(m_ws.settings()), customLogoFile(m_ws), *m_writer,
                                              [window] { return LogoSettingsWindow::askForLogoFile(window); });
        // Each edit in the window is copied into the workstation settings and its logo image; the
        // window has already written the profile through m_writer.
        connect(m_logoWindow, &LogoSettingsWindow::logoChanged, this, [this](const LogoSettings &l, const QImage &image) {
            WorkstationSettings &s = m_ws.settings();
            s.logoChoice = logoKindName(l.kind);
            s.logoOffsetX = l.offsetX;
            s.logoOffsetY = l.offsetY;
            s.logoExtraWidth = l.extraWidth;
            s.logoExtraHeight = l.extraHeight;
            m_ws.setLogoImage(image);
        });
        connect(m_logoWindow, &LogoSettingsWindow::logoNotTaken, this, [this](const QString &message) { m_hooks.showHint(message); });
        connect(m_logoWindow, &LogoSettingsWindow::logoShown, this,
                [this] { m_page.logoCheck->setChecked(true); });
    }
    // The settings as they are now: the kind may have changed since the
    // window was last open.
    m_logoWindow->reload(logoSettingsOf(m_ws.settings()));
    m_logoWindow->show();
    // Raised as well, so a window that is already open comes to the front.
    m_logoWindow->raise();
}
