/*
 * Connects the storage service to the diagnosis page. Each path the service spools, and each left
 * over from a previous run, is counted in m_total and read by a job on a one-thread pool, which
 * decides whether the object belongs to the open examination and loads its still or measurements.
 * deliver then runs on the GUI thread, sends the result to the capture page, the frame strip, the
 * measurement panel or "待认领", and counts it in m_done. The pair drives the receive window's
 * progress bar, and applySettings starts and stops the service as the settings change.
 */
#include "ReceiveActions.h"

#include "CapturePage.h"
#include "Controls.h"
#include "DicomActions.h"
#include "DicomSettingsPanel.h"
#include "ExamFormPage.h"
#include "FrameStrip.h"
#include "MeasurementPanel.h"
#include "ReceiveWindow.h"
#include "StorageService.h"
#include "Workstation.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Subfolder of the accessory directory the storage service spools into.
const QString SpoolFolder = QStringLiteral("DICOM接收");
constexpr int Thumbnail = 96;
// Number of spooled but undelivered objects at which the receive window opens by itself.
constexpr int BacklogShown = 20;

} // namespace

// What the worker made of one spooled object.
struct ReceiveActions::Outcome
{
    ReceivedObject object;
    // False when the file could not be read; then only error carries meaning.
    bool readable = false;
    // True when the object was claimed or matched the open examination; only then are still or
    // measurements loaded.
    bool belongs = false;
    QString error;
    QImage still;                         // a single frame
    ReceivedMeasurements measurements;    // a report
};

// Each control is found by object name through must; the optional template tabs use maybe instead.
ReceiveActions::Page ReceiveActions::pageOf(const Controls &c)
{
    Page p;
    p.examPage = c.must<QWidget>(QStringLiteral("诊断页"));
    p.receiveButton = c.must<QPushButton>(QStringLiteral("设备接收按钮"));
    p.name = c.must<QLineEdit>(QStringLiteral("姓名编辑框"));
    p.findings = c.must<QPlainTextEdit>(QStringLiteral("超声所见编辑框"));
    return p;
}

ReceiveActions::ReceiveActions(Controls &controls, Workstation &workstation, DicomActions &dicom,
                               CapturePage &capture, QObject *parent)
    : QObject(parent)
    , m_page(pageOf(controls))
    , m_ws(workstation)
    , m_dicom(dicom)
    , m_capture(capture)
    , m_service(new StorageService(QDir(workstation.paths().accessoryDir).filePath(SpoolFolder), this))
{
    // One object after the other, in the order they came.
    m_worker.setMaxThreadCount(1);
    // Both floating windows are parented to the main window; the destructor deletes them itself
    // through their QPointers.
    QWidget *top = m_page.examPage->window();
    m_window = new ReceiveWindow(top);
    // The large layout keeps the list on a page of the template tab control,
    // under the findings and beside 快捷模板, never over the report picture;
    // the small layout, which has no room, in a window of its own.
    m_templateTabs = controls.maybe<QTabWidget>(QStringLiteral("模板高级选择夹"));
    if (m_templateTabs) {
        m_panel = new MeasurementPanel;
        m_templateTabs->addTab(m_panel, QStringLiteral("测量值"));
    } else {
        m_measurementWindow = new QWidget(top, Qt::Tool);
        m_measurementWindow->setObjectName(QStringLiteral("测量值窗口"));
        m_measurementWindow->setWindowTitle(QStringLiteral("测量值"));
        auto *layout = new QVBoxLayout(m_measurementWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        m_panel = new MeasurementPanel(m_measurementWindow);
        layout->addWidget(m_panel);
        m_measurementWindow->resize(520, 300);
    }
    m_panel->setFindings(m_page.findings);
    connect(m_panel, &MeasurementPanel::changed, this, &ReceiveActions::showCount);

    connect(m_service, &StorageService::stored, this, [this](const QString &path) {
        // Example: with 25 spooled and 5 delivered, 20 are waiting, which reaches BacklogShown and
        // opens the window.
        ++m_total;
        m_window->setProgress(m_done, m_total);
        // A flood of frames shows its progress while the list catches up.
        if (m_total - m_done >= BacklogShown)
            showWindow();
        enqueue(path, false);
    });
    connect(m_service, &StorageService::refused, this, [this](const QString &reason) {
        m_window->setStatus(reason);
        emit hint(reason);
    });
    connect(m_window, &ReceiveWindow::claimRequested, this, [this](const ReceivedObject &object) {
        // A claimed object leaves "待认领" and is read again with claimed set, so it skips the match;
        // it is counted as a new object and raises m_done again when that second delivery
        // finishes.
        m_window->removeUnclaimed(object.path);
        ++m_total;
        enqueue(object.path, true);
    });
    connect(m_window, &ReceiveWindow::discardRequested, this, &ReceiveActions::discard);
    // A new examination empties the panel, so measurements of the previous patient are not offered
    // for the next.
    if (ExamFormPage *form = m_dicom.examForm())
        connect(form, &ExamFormPage::newExaminationStarted, m_panel, &MeasurementPanel::clear);
    connect(m_page.receiveButton, &QPushButton::clicked, this, [this] {
        showWindow();
        // When measurements are waiting, the button also brings them forward: the tab page in the
        // large layout, the separate window in the small one.
        if (m_templateTabs && !m_panel->set().isEmpty())
            m_templateTabs->setCurrentWidget(m_panel);
        else if (!m_panel->set().isEmpty())
            showMeasurements();
    });
    if (DicomSettingsPanel *panel = m_dicom.settingsPanel()) {
        connect(panel, &DicomSettingsPanel::settingsChanged, this, &ReceiveActions::applySettings);
        // Applied once here so the service follows the saved settings from the start; later
        // changes arrive through settingsChanged.
        applySettings(panel->settings());
    }
    // What a previous run received and never showed is offered again.
    const QStringList left = m_service->spool().pending();
    // Counted before enqueueing so the progress bar's maximum includes them from the first
    // delivery.
    m_total += int(left.size());
    for (const QString &path : left)
        enqueue(path, false);
}

ReceiveActions::~ReceiveActions()
{
    // Order matters: the service stops so no new path arrives, queued jobs are dropped and the
    // running one awaited because every job captures this, and only then are the windows deleted.
    m_service->stop();
    m_worker.clear();
    m_worker.waitForDone();
    delete m_window;
    delete m_measurementWindow;
}

ReceiveWindow *ReceiveActions::window() const
{
    return m_window;
}

QWidget *ReceiveActions::measurementWindow() const
{
    return m_measurementWindow;
}

FrameStrip *ReceiveActions::frameStrip() const
{
    return m_strip;
}

void ReceiveActions::applySettings(const DicomSettings &settings)
{
    const DicomReceiver &r = settings.receiver;
    // The service is stopped and the status changed only when it was listening.
    if (!r.enabled) {
        if (m_listening) {
            m_service->stop();
            m_window->setStatus(QStringLiteral("DICOM接收已关闭。"));
        }
        m_listening = false;
        return;
    }
    // While listening, identical receiver settings and station title leave the service running;
    // any difference restarts it through start.
    if (m_listening && r == m_running && settings.stationAeTitle == m_station)
        return;
    QString error;
    m_listening = m_service->start(settings.stationAeTitle, r, &error);
    // Stored even when start fails, but m_listening is then false, so the next call tries again.
    m_running = r;
    m_station = settings.stationAeTitle;
    // Example: port 104, title ABC and callers A and B give "正在端口 104 以AE标题“ABC”接收（只接受 A、B）。"; on
    // failure the text is start's error.
    const QString text = m_listening
        ? QStringLiteral("正在端口 %1 以AE标题“%2”接收（%3）。")
              .arg(r.port)
              .arg(settings.stationAeTitle,
                   r.callers.isEmpty() ? QStringLiteral("接受任何设备") : QStringLiteral("只接受 %1").arg(r.callers.join(QStringLiteral("、"))))
        : error;
    m_window->setStatus(text);
    if (!m_listening)
        emit hint(error);
}

OpenExamination ReceiveActions::openExamination() const
{
    OpenExamination exam;
    // Patient ID and accession number come from the chosen worklist patient when there is one; the
    // name always comes from the name box as it reads now.
    if (const auto &patient = m_dicom.worklistPatient()) {
        exam.patientId = patient->patientId;
        exam.accessionNumber = patient->accessionNumber;
    }
    exam.name = m_page.name->text();
    return exam;
}

void ReceiveActions::enqueue(const QString &path, bool claimed)
{
    // The examination is taken when the job is queued, not when it runs, so editing the name
    // meanwhile does not change this object's match.
    const OpenExamination exam = openExamination();
    // The destructor waits for the worker, so `this` outlives every job.
    m_worker.start([this, path, claimed, exam] {
        Outcome o;
        o.readable = ReceivedObjectReader::read(path, &o.object, &o.error);
        if (o.readable) {
            // Only objects that belong are decoded further: a report's measurements, or a single
            // frame at full size; a loop's frames are left for deliver.
            o.belongs = claimed || ExamMatch::matches(o.object, exam);
            if (o.belongs && o.object.kind == ReceivedObject::Kind::Report)
                o.measurements = ReceivedObjectReader::measurements(path, &o.error);
            else if (o.belongs && o.object.frames == 1)
                o.still = ReceivedObjectReader::frame(path, 0, &o.error);
        }
        // The queued call with this as context brings the copied Outcome back to the GUI thread,
        // where deliver can touch widgets.
        QMetaObject::invokeMethod(this, [this, o] { deliver(o); }, Qt::QueuedConnection);
    });
}

void ReceiveActions::deliver(const Outcome &o)
{
    const QString path = o.object.path;
    // An unreadable object is reported in the status line and counted as done; its file is not
    // removed here.
    if (!o.readable) {
        m_window->setStatus(o.error);
        finishOne();
        return;
    }
    if (!o.belongs) {
        // The window opens so the user sees that something arrived for another patient.
        m_window->addUnclaimed(o.object);
        showWindow();
        finishOne();
        return;
    }
    if (o.object.kind == ReceivedObject::Kind::Report) {
        m_panel->addMeasurements(o.measurements);
        // The report's file is removed once its measurements are in the panel.
        QFile::remove(path);
        showMeasurements();
        emit hint(QStringLiteral("收到 %1 项测量值，可点“填入测量值”填入超声所见。").arg(o.measurements.size()));
    } else if (o.object.frames == 1) {
        if (o.still.isNull()) {
            m_window->setStatus(o.error);
        } else if (!m_capture.addStill(o.still).isEmpty()) {
            QFile::remove(path);
        }
    } else {
        // A new loop replaces the current strip, deleting it whether or not its choice was made.
        delete m_strip;
        m_strip = new FrameStrip(o.object.patientName, o.object.frames, m_window->parentWidget());
        const ReceivedObject object = o.object;
        connect(m_strip, &FrameStrip::decided, this, [this, object](const QList<int> &frames) {
            keepFrames(object, frames);
        });
        m_strip->show();
        // The thumbnails follow one by one, so the strip is usable at once.
        QPointer<FrameStrip> strip(m_strip);
        // Each frame is its own job on the one-thread pool, so thumbnails arrive in frame order,
        // queued behind objects already waiting.
        for (int f = 0; f < object.frames; ++f) {
            m_worker.start([this, strip, path, f] {
                QString error;
                const QImage thumb = ReceivedObjectReader::frame(path, f, &error, Thumbnail);
                QMetaObject::invokeMethod(this, [strip, f, thumb] { if (strip) strip->setThumbnail(f, thumb); },
                                          Qt::QueuedConnection);
            });
        }
    }
    // A loop counts as done as soon as its strip opens, not when the user decides.
    finishOne();
}

void ReceiveActions::keepFrames(const ReceivedObject &object, const QList<int> &frames)
{
    // Chosen frames are decoded at full size on the GUI thread, one after another, in list order.
    for (int f : frames) {
        QString error;
        const QImage still = ReceivedObjectReader::frame(object.path, f, &error);
        if (still.isNull())
            m_window->setStatus(error);
        else
            m_capture.addStill(still);
    }
    // The file is removed after any decision, including "丢弃" with no frames kept.
    QFile::remove(object.path);
}

void ReceiveActions::discard(const ReceivedObject &object)
{
    m_window->removeUnclaimed(object.path);
    QFile::remove(object.path);
}

void ReceiveActions::finishOne()
{
    ++m_done;
    m_window->setProgress(m_done, m_total);
}

void ReceiveActions::showWindow()
{
    if (!m_window->isVisible())
        m_window->show();
}

void ReceiveActions::showCount()
{
    if (!m_templateTabs)
        return;
    // Example: three rows label the tab "测量值(3)"; none gives the plain title.
    const int count = int(m_panel->set().rows().size());
    m_templateTabs->setTabText(m_templateTabs->indexOf(m_panel),
                               count ? QStringLiteral("测量值(%1)").arg(count) : QStringLiteral("测量值"));
}

void ReceiveActions::showMeasurements()
{
    // On its page the list waits to be looked at; 快捷模板 stays in front.
    if (m_templateTabs || m_measurementWindow->isVisible())
        return;
    // Beside the main window at the findings' height when the screen has
    // room, else at the screen's right edge: never over the form's middle.
    QWidget *top = m_measurementWindow->parentWidget();
    const QRect screen = top->screen()->availableGeometry();
    int x = top->frameGeometry().right() + 4;
    // Example: a main window whose right edge is at 1500 gives x 1504; a 520-wide window would end
    // at 2024, past a screen right of 1919, so x becomes 1399.
    if (x + m_measurementWindow->width() > screen.right())
        x = screen.right() - m_measurementWindow->width();
    // The window's top is aligned with the findings box in screen coordinates.
    const int y = m_page.findings->mapToGlobal(QPoint(0, 0)).y();
    m_measurementWindow->move(x, y);
    m_measurementWindow->show();
}
