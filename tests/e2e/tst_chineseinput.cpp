// Pinyin typed on a real X keyboard goes through the ibus input method into
// the name box: "zhang", then the space bar commits the first candidate.
// Run by chinese-input.sh inside the daemon's D-Bus session.

#include "WorkstationFixture.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

class TestChineseInput : public QObject
{
    Q_OBJECT
private slots:
    void pinyinReachesTheNameBox()
    {
        if (qgetenv("QT_IM_MODULE") != "ibus")
            QSKIP("run through chinese-input.sh, which starts the ibus daemon");
        WorkstationFixture f(false);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.prompt.fileNames.enqueue(f.db(QStringLiteral("exams")));
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("新建数据库按钮")), Qt::LeftButton);
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
        QVERIFY(f.ws->loggedIn());
        auto *name = f.get<QLineEdit>(QStringLiteral("姓名编辑框"));
        QCOMPARE(name->objectName(), QStringLiteral("大姓名编辑框"));
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        name->setFocus();
        QTRY_VERIFY(name->hasFocus());
        // The input context needs a moment to bind to the focused box.
        QTest::qWait(500);

        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"),
                                                                QStringLiteral("zhang")}), 0);
        QTest::qWait(500);
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("space")}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!name->text().isEmpty(), 5000);
        const QString text = name->text();
        QVERIFY2(text.size() == 1, qPrintable(QStringLiteral("the box holds \"%1\"").arg(text)));
        const char16_t c = text.at(0).unicode();
        QVERIFY2(c >= 0x4E00 && c <= 0x9FFF, qPrintable(QStringLiteral("not a Chinese character: \"%1\"").arg(text)));

        const QString shots = QStringLiteral(QCWS_SCREENSHOT_DIR);
        QDir().mkpath(shots);
        QVERIFY(f.window->grab().save(shots + QStringLiteral("/large-pinyin.png")));
    }
};

QTEST_MAIN(TestChineseInput)
#include "tst_chineseinput.moc"
