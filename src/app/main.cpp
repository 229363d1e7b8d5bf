#include "ChineseTranslations.h"
#include "MainWindow.h"
#include "QcwsVersion.h"
#include "QtUserPrompt.h"
#include "ReportPrinter.h"
#include "RunningCopy.h"
#include "SingleInstanceLock.h"
#include "StartRoutine.h"
#include "Workstation.h"
#include "WorkstationIcon.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QDir>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};
bool g_terminationRequested = false;
bool g_windowReady = false;
MainWindow *g_window = nullptr;

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT close the main window the normal way, so the shut-down
// clean-up runs as a desktop logout expects. The handlers go in before
// anything else; a signal only leaves a byte in the pipe.
void catchTerminationSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void closeIfRequested()
{
    if (!g_terminationRequested || !g_windowReady)
        return;
    // No question about unfiled work: nobody may be there to answer it.
    if (g_window)
        g_window->closeWithoutQuestion();
    QApplication::closeAllWindows();
}

// The request is remembered: one that comes while the window is still being
// built (and window events already run) is acted on once the window is
// shown and the event loop runs, not lost on a window that is not there yet.
void closeOnTerminationSignals(QApplication *app)
{
    if (g_signalPipe[0] < 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        char buffer[16];
        [[maybe_unused]] const auto n = ::read(g_signalPipe[0], buffer, sizeof buffer);
        g_terminationRequested = true;
        closeIfRequested();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    catchTerminationSignals();

    // One copy per account at a time: a second start ends at once, silently.
    const QString lockPath = SingleInstanceLock::userLockPath();
    SingleInstanceLock lock(lockPath);
    const SingleInstanceLock::Result locked = lock.acquire();
    if (locked == SingleInstanceLock::Result::HeldElsewhere) {
        // The running copy is asked to bring its window to the front.
        QCoreApplication core(argc, argv);
        RunningCopy::askToShow(RunningCopy::socketName(lockPath));
        return 0;
    }
    if (locked == SingleInstanceLock::Result::Unavailable) {
        // Not another copy: something is wrong with the lock's folder, which
        // the user is told rather than left with a start that does nothing.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QApplication app(argc, argv);
        QMessageBox::critical(nullptr, QStringLiteral("晴川超声工作站"),
                              QStringLiteral("无法启动：不能建立单实例锁文件 %1（%2）。").arg(QDir::toNativeSeparators(lockPath), why));
        return 1;
    }

    // The GStreamer media backend: Qt 6.4's FFmpeg one crashes without an audio device.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
    closeOnTerminationSignals(&app);
    QApplication::setApplicationName(QStringLiteral("qcws"));
    QApplication::setOrganizationName(QStringLiteral("qcws"));
    QApplication::setApplicationVersion(QStringLiteral(QCWS_VERSION));
    // The menu entry's name: desktops match the window to it.
    QGuiApplication::setDesktopFileName(QStringLiteral("qcws"));
    QApplication::setWindowIcon(QIcon(WorkstationIcon::svgPath()));
    // Qt's own dialogs, buttons and context menus in Chinese.
    ChineseTranslations::install(&app);

    const WorkstationPaths paths = WorkstationPaths::resolve(
        QCoreApplication::applicationFilePath(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    Workstation workstation(paths);
    workstation.prepare();

    const QScreen *screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->geometry().height() : 0;
    workstation.setLayout(StartRoutine::useSmallLayout(screenHeight, workstation.settings().forceSmallLayout)
                              ? Workstation::Layout::Small
                              : Workstation::Layout::Large);

    int rc = 0;
    {
        QtUserPrompt prompt;
        MainWindow window(workstation, prompt);
        g_window = &window;
        prompt.setParent(&window);
        RunningCopy running;
        QObject::connect(&running, &RunningCopy::showRequested, &window, &MainWindow::bringToFront);
        running.listen(RunningCopy::socketName(lockPath));
        window.show();
        // Runs first thing in the event loop.
        QTimer::singleShot(0, &app, [] {
            g_windowReady = true;
            closeIfRequested();
        });
        rc = app.exec();
        g_window = nullptr;
    }
    ReportPrinter::waitForJobs();
    workstation.shutDown();
    return rc;
}
