// The DICOM link in the real main window against real peers on 127.0.0.1:
// the worklist fills the form, a filing reaches the archive, the tree shows
// the state, "发送到PACS" sends again.
#include "../DicomTestPeers.h"

#include "DicomActions.h"
#include "DicomSettingsPanel.h"
#include "PacsLink.h"
#include "PacsStateDelegate.h"
#include "RecordTreeModel.h"
#include "NewDatabaseLogin.h"
#include "StoreKinds.h"
#include "WorklistWindow.h"
#include "WorkstationFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

// Starts a worklist server and a storage archive once, then drives the main window against both.
class TestDicomActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void worklistToFormToArchive();
    void settingsAreWrittenAtOnce();

private:
    QByteArray profile() const;
    // Files storescp has written to the archive, sorted by name.
    QStringList received() const { return QDir(m_archive).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir m_dir;
    // Peer processes started in initTestCase and killed in cleanupTestCase.
    QList<QProcess *> m_peers;
    int m_worklistPort = 0;
    int m_pacsPort = 0;
    QString m_archive;
};

QByteArray TestDicomActions::profile() const
{
    return QStringLiteral("[dicom]\r\naet=QCWS\r\nwlon=1\r\nwlaet=WLSERVER\r\nwlhost=127.0.0.1\r\nwlport=%1\r\n"
                          "pacson=1\r\npacsaet=ARCHIVE\r\npacshost=127.0.0.1\r\npacsport=%2\r\n")
        .arg(m_worklistPort)
        .arg(m_pacsPort)
        .toLatin1();
}

void TestDicomActions::initTestCase()
{
    // Each external tool the test starts must be on the PATH; the failure message names the
    // missing one.
    for (const char *tool : {"wlmscpfs", "storescp", "dump2dcm", "dcmdump", "dcm2pdf", "pdftotext"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    // wlmscpfs serves worklist files from a subdirectory named after the called AE title,
    // WLSERVER, the same as wlaet in the profile; the empty lockfile is made beside them.
    const QString lists = m_dir.filePath(QStringLiteral("worklists/WLSERVER"));
    QVERIFY(QDir().mkpath(lists));
    QFile lock(QDir(lists).filePath(QStringLiteral("lockfile")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();
    // Today's date in DICOM form, so the entry is dated the day the test runs.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // One GB18030 entry for 张三, born 19800115, which the form and every archived object are later
    // checked against.
    writeWorklistFile(lists, QStringLiteral("gb"), worklistDump(QStringLiteral("GB18030"), QStringLiteral("张三"),
                                                                 QStringLiteral("19800115"), today, QStringLiteral("100000"), QStringLiteral("7")),
                      "GB18030");
    m_worklistPort = freePort();
    auto *wl = new QProcess(this);
    wl->start(QStringLiteral("wlmscpfs"), {QStringLiteral("-dfp"), m_dir.filePath(QStringLiteral("worklists")),
                                          QStringLiteral("-dfr"), QStringLiteral("-csk"), QString::number(m_worklistPort)});
    QVERIFY(waitForPort(m_worklistPort));
    m_peers << wl;
    m_archive = m_dir.filePath(QStringLiteral("archive"));
    QVERIFY(QDir().mkpath(m_archive));
    m_pacsPort = freePort();
    auto *scp = new QProcess(this);
    // storescp answers as ARCHIVE, pacsaet in the profile, and writes each object it receives into
    // m_archive.
    scp->start(QStringLiteral("storescp"), {QStringLiteral("-aet"), QStringLiteral("ARCHIVE"), QStringLiteral("+uf"),
                                           QStringLiteral("-od"), m_archive, QString::number(m_pacsPort)});
    QVERIFY(waitForPort(m_pacsPort));
    m_peers << scp;
}

void TestDicomActions::cleanupTestCase()
{
    for (QProcess *p : m_peers) {
        p->kill();
        p->waitForFinished(5000);
    }
}

void TestDicomActions::worklistToFormToArchive()
{
    // The whole flow runs twice, with small false then true; emptying the archive first keeps file
    // counts to this round.
    for (const bool small : {false, true}) {
        QDir(m_archive).removeRecursively();
        QVERIFY(QDir().mkpath(m_archive));
        WorkstationFixture f(small, profile());
        // A room's own new file, or a new department's database.
        logInOnNewDatabase(f);
        // A failure inside the helper does not return from this function, so this check ends the
        // test.
        if (QTest::currentTestFailed())
            return;
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("新建按钮")), Qt::LeftButton);

        // 工作列表 opens the window and queries without blocking the window.
        auto *button = f.get<QPushButton>(QStringLiteral("工作列表按钮"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("工作列表"));
        QTest::mouseClick(button, Qt::LeftButton);
        WorklistWindow *window = f.window->dicomActions().worklistWindow();
        QVERIFY(window);
        auto *list = window->findChild<QTreeWidget *>(QStringLiteral("工作列表列表框"));
        QTRY_COMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("张三"));

        // A double click on the line fills the form.
        list->scrollToItem(list->topLevelItem(0));
        // scrollToItem comes first so the row's rectangle is valid; the single click selects the
        // row before the double click.
        const QRect rect = list->visualItemRect(list->topLevelItem(0));
        QVERIFY(rect.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTRY_COMPARE(f.get<QLineEdit>(QStringLiteral("姓名编辑框"))->text(), QStringLiteral("张三"));
        int age = 0;
        QString unit;
        // The expected age is computed from birth date to today, so the check holds whatever day
        // the test runs.
        QVERIFY(ageOnDay(QDate(1980, 1, 15), QDate::currentDate(), &age, &unit));
        QCOMPARE(f.get<QLineEdit>(QStringLiteral("性别编辑框"))->text(), QStringLiteral("女"));
        QCOMPARE(f.get<QLineEdit>(QStringLiteral("年龄编辑框"))->text(), QString::number(age));
        QCOMPARE(f.get<QLabel>(QStringLiteral("岁标签"))->text(), QStringLiteral("岁"));
        QCOMPARE(f.get<QLabel>(QStringLiteral("地址标签"))->text(), QStringLiteral("住院号"));
        QCOMPARE(f.get<QLineEdit>(QStringLiteral("地址编辑框"))->text(), QStringLiteral("ZY7"));
        QCOMPARE(f.get<QComboBox>(QStringLiteral("送检科室组合框"))->currentText(), QStringLiteral("外科"));
        QCOMPARE(f.get<QComboBox>(QStringLiteral("送检医师组合框"))->currentText(), QStringLiteral("李医生"));
        window->close();

        // Filing queues the report and picture; both reach the archive.
        f.get<QPlainTextEdit>(QStringLiteral("超声所见编辑框"))->setPlainText(QStringLiteral("肝脏大小12mmX8mm，形态正常。"));
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("记录备案按钮")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(received().size() >= 1, 20000);
        // After the first file, half a second more lets a second object land before counting; one
        // or two files are accepted.
        QTest::qWait(500);
        const QStringList arrived = received();
        QVERIFY2(arrived.size() >= 1 && arrived.size() <= 2, qPrintable(arrived.join(QLatin1Char(','))));
        bool sawPdf = false;
        for (const QString &file : arrived) {
            const QString path = QDir(m_archive).filePath(file);
            // +U8 makes dcmdump print UTF-8 so the Chinese name can be matched.
            const QString dump = run(QStringLiteral("dcmdump"), {QStringLiteral("+U8"), path});
            QVERIFY2(dump.contains(QStringLiteral("(0010,0010) PN [张三]")), qPrintable(dump));
            QVERIFY(dump.contains(QStringLiteral("(0020,000d) UI [1.2.826.0.1.3680043.2.1545.7]")));
            QVERIFY(dump.contains(QStringLiteral("(0008,0050) SH [ACC7]")));
            QVERIFY(dump.contains(QStringLiteral("(0010,0030) DA [19800115]")));
            // The encapsulated PDF is converted back and its text extracted, which shows the name
            // was drawn into the document.
            if (dump.contains(QStringLiteral("=EncapsulatedPDFStorage"))) {
                sawPdf = true;
                const QString pdf = m_dir.filePath(QStringLiteral("back.pdf"));
                int code = -1;
                run(QStringLiteral("dcm2pdf"), {path, pdf}, &code);
                QCOMPARE(code, 0);
                const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
                QVERIFY2(text.contains(QStringLiteral("张三")), qPrintable(text));
            }
        }
        QVERIFY(sawPdf);

        // The tree shows the state after the examination's name.
        auto *tree = f.get<QTreeView>(QStringLiteral("记录树型框"));
        auto *delegate = qobject_cast<PacsStateDelegate *>(tree->itemDelegate());
        QVERIFY(delegate);
        // The current index is taken to be the examination just filed.
        const QModelIndex exam = tree->currentIndex();
        QVERIFY(exam.isValid());
        QTRY_VERIFY(delegate->decoratedText(exam).endsWith(QStringLiteral(" · 已发送")));

        // 发送到PACS sends the same instances again.
        auto *menu = tree->findChild<QMenu *>(QStringLiteral("树形框右键"));
        QAction *send = menu->findChild<QAction *>(QStringLiteral("发送到PACS菜单项"));
        QVERIFY(send);
        // Reaching twice this count needs each resent instance to land as a further file.
        const int before = received().size();
        send->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(received().size() >= 2 * before, 20000);
    }
}

void TestDicomActions::settingsAreWrittenAtOnce()
{
    WorkstationFixture f(false, profile());
    DicomSettingsPanel *panel = f.window->dicomActions().settingsPanel();
    auto *host = panel->findChild<QLineEdit *>(QStringLiteral("PACS地址编辑框"));
    QVERIFY(host);
    host->setText(QStringLiteral("pacs.example"));
    // Emitting editingFinished stands in for leaving the field; the host must be in the profile
    // and in the link's settings at once.
    emit host->editingFinished();
    QCOMPARE(f.ws->profile().read(QStringLiteral("dicom"), QStringLiteral("pacshost")), QStringLiteral("pacs.example"));
    QCOMPARE(f.window->dicomActions().link().settings().pacs.host, QStringLiteral("pacs.example"));
    auto *station = panel->findChild<QLineEdit *>(QStringLiteral("本机AE标题编辑框"));
    station->setText(QString());
    emit station->editingFinished();
    // An empty title is refused: the old one stays.
    QCOMPARE(f.ws->profile().read(QStringLiteral("dicom"), QStringLiteral("aet")), QStringLiteral("QCWS"));
    QCOMPARE(station->text(), QStringLiteral("QCWS"));

    // 测试连接 says what happened.
    f.prompt.shown.clear();
    // prompt.shown was cleared just before, so its last entry is this call's message.
    panel->testConnection(false);
    QTRY_VERIFY(!f.prompt.shown.isEmpty());
    QVERIFY2(f.prompt.shown.last().contains(QStringLiteral("连接成功")), qPrintable(f.prompt.shown.last()));
}

QCWS_STORES_MAIN(QApplication, TestDicomActions, "worklistToFormToArchive")
#include "tst_dicomactions.moc"
