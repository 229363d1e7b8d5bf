// The main window on a real X server: both layouts drawn and saved as
// screenshots, a login through the widgets, and F4 sent as a real X key event.

#include "WorkstationFixture.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

class TestDesktop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs a real X server");
    }

    void layoutsLoginAndHotKey_data()
    {
        QTest::addColumn<bool>("small");
        QTest::newRow("small") << true;
        QTest::newRow("large") << false;
    }
    void layoutsLoginAndHotKey()
    {
        QFETCH(bool, small);
        // The small row passes a CRLF-terminated settings text with a [set] section, and the next
        // line checks that it sets forceSmallLayout. The large row passes an empty array and
        // expects false.
        WorkstationFixture f(small, small ? QByteArray("[set]\r\nzxsxjm=\xd6\xbb\xcf\xd4\xca\xbe\xd0\xa1\xbd\xe7\xc3\xe6\r\n") : QByteArray());
        QCOMPARE(f.ws->settings().forceSmallLayout, small);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        const QString shots = QStringLiteral(QCWS_SCREENSHOT_DIR);
        QDir().mkpath(shots);
        // grab renders the window itself rather than the screen, so nothing else on the desktop
        // can cover the picture.
        QVERIFY(f.window->grab().save(shots + (small ? QStringLiteral("/small-login.png") : QStringLiteral("/large-login.png"))));

        // A file name is queued on the fixture's prompt before 新建 is clicked, so the following
        // login uses the exams database.
        f.prompt.fileNames.enqueue(f.db(QStringLiteral("exams")));
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("新建数据库按钮")), Qt::LeftButton);
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
        QVERIFY(f.ws->loggedIn());
        auto *tabs = f.get<QTabWidget>(QStringLiteral("主高级选择夹"));
        QCOMPARE(tabs->currentIndex(), 1);
        QTest::qWait(100);
        QVERIFY(f.window->grab().save(shots + (small ? QStringLiteral("/small-form.png") : QStringLiteral("/large-form.png"))));

        // The quick-template pop-up open over the liver box.
        const QString p = small ? QStringLiteral("小") : QStringLiteral("大");
        auto *liver = f.window->findChild<QWidget *>(p + QStringLiteral("肝脏选择框"));
        QVERIFY(liver);
        // A right click on the liver box opens the pop-up. QTRY_VERIFY then waits until it is
        // visible, and 50 ms more lets it paint.
        QTest::mouseClick(liver, Qt::RightButton);
        auto *popup = f.window->findChild<QWidget *>(p + QStringLiteral("疾病选择外形框"));
        QVERIFY(popup);
        QTRY_VERIFY(popup->isVisible());
        QTest::qWait(50);
        QVERIFY(f.window->grab().save(shots + (small ? QStringLiteral("/small-popup.png") : QStringLiteral("/large-popup.png"))));
        auto *confirm = f.window->findChild<QWidget *>(p + QStringLiteral("确认并退出按钮"));
        QVERIFY(confirm);
        // The pop-up is closed through its confirm button before the hot-key part begins.
        QTest::mouseClick(confirm, Qt::LeftButton);

        // F4 from the X server reaches the handler whatever has the focus;
        // with video running it switches to 诊断 and takes a frame.
        int frames = 0;
        // Both hooks are replaced, so video counts as running and each captured frame only bumps
        // the local counter.
        f.window->videoRunning = [] { return true; };
        f.window->takeFrame = [&] { ++frames; };
        // Starting on page 2 shows that F4 moves the tabs to index 1.
        tabs->setCurrentIndex(2);
        QSignalSpy spy(f.window.get(), &MainWindow::hotKeyHandled);
        // xdotool sends F4 through the X server to the focused window. A non-zero exit fails at
        // once.
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("F4")}), 0);
        // hotKeyHandled fires for every F4 that reaches the handler, even when it does nothing. So
        // the count reaches 2 below while frames stays at 1.
        QTRY_COMPARE(spy.count(), 1);
        QTRY_COMPARE(frames, 1);
        QCOMPARE(tabs->currentIndex(), 1);
        // Locked: F4 does nothing.
        tabs->setCurrentIndex(0);
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("F4")}), 0);
        QTRY_COMPARE(spy.count(), 2);
        QCOMPARE(frames, 1);
    }

    // The 知识 and 帮助 pages read from the restored .chm, shot in both layouts.
    void knowledgeAndHelpPages_data()
    {
        QTest::addColumn<bool>("small");
        QTest::newRow("small") << true;
        QTest::newRow("large") << false;
    }
    void knowledgeAndHelpPages()
    {
        QFETCH(bool, small);
        WorkstationFixture f(small);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.prompt.fileNames.enqueue(f.db(QStringLiteral("exams")));
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("新建数据库按钮")), Qt::LeftButton);
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
        QVERIFY(f.ws->loggedIn());
        const QString shots = QStringLiteral(QCWS_SCREENSHOT_DIR);
        QDir().mkpath(shots);
        const QString prefix = shots + (small ? QStringLiteral("/small-") : QStringLiteral("/large-"));
        auto *tabs = f.get<QTabWidget>(QStringLiteral("主高级选择夹"));
        // Looks a page up by its caption and gives -1 when none matches, so QVERIFY2 names the
        // missing tab.
        const auto tabNamed = [tabs](const QString &text) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == text)
                    return i;
            return -1;
        };
        // The captions are UTF-8 literals turned into QString. The second member is ASCII and is
        // used only in the file name.
        for (const auto &[tab, name] : {std::pair{"知识", "knowledge"}, std::pair{"帮助", "help"}}) {
            const int index = tabNamed(QString::fromUtf8(tab));
            QVERIFY2(index >= 0, tab);
            tabs->setCurrentIndex(index);
            QTest::qWait(150);
            // The help file in the fixture's paths must still exist after each page has been
            // shown.
            QVERIFY(QFile::exists(f.paths.helpFile));
            QVERIFY(f.window->grab().save(prefix + QString::fromLatin1(name) + QStringLiteral(".png")));
        }
    }
};

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
