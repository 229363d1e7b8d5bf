// The DICOM link against real DCMTK peers started here on 127.0.0.1: the
// worklist server wlmscpfs with worklist files made by dump2dcm, and the
// storage receiver storescp; what arrived is read back with dcmdump and
// dcm2pdf.
#include "DicomEcho.h"
#include "PacsLink.h"
#include "PacsObjectWriter.h"
#include "PacsQueue.h"
#include "PacsSender.h"
#include "WorklistClient.h"

#include "DicomTestPeers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Builds a fixed examination that the sending tests copy and vary (examUid, examTime, picture) to
// make distinct jobs. The age 45 in 岁 is what the arrived objects must carry as "045Y", and
// examTime feeds PacsQueue::examKey when no examUid is set.
PacsExamination sampleExam()
{
    PacsExamination exam;
    exam.name = QStringLiteral("张三");
    exam.sex = QStringLiteral("男");
    exam.age = QStringLiteral("45");
    exam.ageUnit = QStringLiteral("岁");
    exam.patientId = QStringLiteral("ZY001");
    exam.referringPhysician = QStringLiteral("李医生");
    exam.department = QStringLiteral("外科");
    exam.examTime = QDateTime(QDate(2026, 12, 13), QTime(9, 30, 15));
    // sentObjectsArriveWhole checks that the PDF it gets back from dcm2pdf starts with these
    // bytes; startsWith rather than equality lets trailing bytes follow them.
    exam.reportPdf = QByteArray("%PDF-1.4\n% a report\n%%EOF\n");
    // The width and height differ, so the checks of Columns 57 and Rows 41 in the dump can tell
    // the two apart.
    QImage picture(57, 41, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    picture.setPixelColor(0, 0, QColor(255, 0, 0));
    exam.picture = picture;
    return exam;
}

} // namespace

// Starts the DICOM peers once in initTestCase and shares them across all test slots, which QtTest
// runs in declaration order. Each sending test uses its own queue folder under m_dir. Several
// tests share the one archive folder, so they compare its listing before and after they send.
class TestDicomLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void ages_data();
    void ages();
    void personNames_data();
    void personNames();

    void worklistAnswersInEveryCharacterSet();
    void worklistFillsTheFormAndSaysWhatIsMissing();
    void silentOrAbsentServersGiveAMessage();
    void echo();

    void sentObjectsArriveWhole();
    void unreachableArchiveIsRetriedLater();
    void refusalMarksFailedUntilResent();
    void restartSendsOnlyWhatIsLeft();
    void killedSenderResendsEachObjectOnce();

    void sameNameSameTimeAreTwoExaminations();
    void changedReportIsANewInstanceOfItsStudy();
    void abortsAtStoreEndInFailureWithTheReason();
    void passEndsAtTheFirstUnreachableAssociation();
    void closingWithASilentArchiveTakesAboutASecond();
    void oneOwnerClearsTheQueueFolder();
    void unwrittenSendingRecordIsReported();
    void objectsPassTheStandardsCheck();

private:
    // Returns nullptr when the process does not start within 5 s or waitForPort fails; callers
    // wrap it in QVERIFY so that becomes a test failure.
    QProcess *startPeer(const QString &program, const QStringList &args, int port);
    // The calling AE title is QCWS. The worklist AE title WLSERVER matches the folder name under
    // worklists/ that wlmscpfs serves, and ARCHIVE matches the -aet given to every storescp.
    DicomSettings settingsFor(int worklistPort, int pacsPort) const;
    // File names only, sorted by name; the tests subtract an earlier listing to find what a send
    // added.
    QStringList received(const QString &folder) const;
    // What arrived since `before`: SOP Instance UID -> the dump of the file.
    QHash<QString, QString> arrivedSince(const QStringList &before) const;

    // Holds the worklist files, the archives and every queue folder; QTemporaryDir removes it when
    // the test object is destroyed.
    QTemporaryDir m_dir;
    // Only peers that started and answered on their port are recorded here, and cleanupTestCase
    // kills these.
    QList<QProcess *> m_peers;
    // Zero until initTestCase picks a free port and the peer listens on it.
    int m_worklistPort = 0;
    int m_pacsPort = 0;
    // The output folder of the shared storescp; every test that sends to m_pacsPort adds its files
    // here.
    QString m_pacsFolder;
    // Fixed when the test object is built and used as the scheduled date of today's worklist
    // files, so those files all carry one date.
    QString m_today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
};

QProcess *TestDicomLink::startPeer(const QString &program, const QStringList &args, int port)
{
    // Parented to the test object, so the QProcess is deleted with it after cleanupTestCase has
    // killed it.
    auto *p = new QProcess(this);
    // The peer's stderr goes straight to the test's stderr, so DCMTK diagnostics show in the test
    // log; stdout stays in the QProcess pipe.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(program, args);
    if (!p->waitForStarted(5000) || !waitForPort(port))
        return nullptr;
    m_peers << p;
    return p;
}

DicomSettings TestDicomLink::settingsFor(int worklistPort, int pacsPort) const
{
    DicomSettings s;
    s.stationAeTitle = QStringLiteral("QCWS");
    s.worklist = {true, QStringLiteral("WLSERVER"), QStringLiteral("127.0.0.1"), worklistPort};
    s.pacs = {true, QStringLiteral("ARCHIVE"), QStringLiteral("127.0.0.1"), pacsPort};
    return s;
}

QStringList TestDicomLink::received(const QString &folder) const
{
    // Only regular files are listed, so storescp subfolders, if any, are not counted.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Files named in `before` are skipped, and each new one is dumped once. Two files with the same
// SOP Instance UID collapse into one entry, so the size of the hash is the number of distinct
// instances.
QHash<QString, QString> TestDicomLink::arrivedSince(const QStringList &before) const
{
    QHash<QString, QString> out;
    for (const QString &file : received(m_pacsFolder)) {
        if (before.contains(file))
            continue;
        // +U8 asks dcmdump to convert the values to UTF-8, so the Chinese text in the dump
        // compares against QString literals.
        const QString dump = run(QStringLiteral("dcmdump"), {QStringLiteral("+U8"), QDir(m_pacsFolder).filePath(file)});
        // Static, so the pattern is compiled only once; it captures the bracketed value of the SOP
        // Instance UID line.
        static const QRegularExpression sop(QStringLiteral("\\(0008,0018\\) UI \\[([0-9.]+)\\]"));
        // A file without that line gives an empty-string key.
        out.insert(sop.match(dump).captured(1), dump);
    }
    return out;
}

void TestDicomLink::initTestCase()
{
    // Fails at once, naming the tool, when any DCMTK program these tests run is not on PATH.
    for (const char *tool : {"wlmscpfs", "storescp", "dump2dcm", "dcmdump", "dcm2pdf"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    QVERIFY(m_dir.isValid());

    // The worklist: four procedures today for this station, one tomorrow.
    const QString lists = m_dir.filePath(QStringLiteral("worklists/WLSERVER"));
    // wlmscpfs serves the worklist files of one AE title from the folder of that name under the
    // -dfp path.
    QVERIFY(QDir().mkpath(lists));
    // wlmscpfs expects a file named lockfile in the AE title folder; it is created empty.
    QFile lock(QDir(lists).filePath(QStringLiteral("lockfile")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();
    // The worklist file dated tomorrow must not appear in today's query.
    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd"));
    // The first argument of worklistDump is the declared character set, and the last argument of
    // writeWorklistFile names the encoding of the written bytes. This file is consistent: declared
    // and written as GB18030. Its index "1" shows up in the checks as ZY1, ACC1 and a study UID
    // ending in .1.
    writeWorklistFile(lists, QStringLiteral("gb"), worklistDump(QStringLiteral("GB18030"), QStringLiteral("张三"),
                                                                 QStringLiteral("19800115"), m_today, QStringLiteral("100000"), QStringLiteral("1")),
                      "GB18030");
    // A birth date three months back gives an age in months rather than years; this file is
    // scheduled at 08:30, so it sorts first.
    writeWorklistFile(lists, QStringLiteral("utf8"), worklistDump(QStringLiteral("ISO_IR 192"), QStringLiteral("王小明"),
                                                                   QDate::currentDate().addMonths(-3).toString(QStringLiteral("yyyyMMdd")),
                                                                   m_today, QStringLiteral("083000"), QStringLiteral("2")),
                      "UTF-8");
    // An empty birth date, so no age can be computed.
    writeWorklistFile(lists, QStringLiteral("nobirth"), worklistDump(QStringLiteral("ISO_IR 192"), QStringLiteral("赵六"),
                                                                      QString(), m_today, QStringLiteral("110000"), QStringLiteral("3")),
                      "UTF-8");
    // An undeclarable character set and a birth date of only a year; the test expects a note for
    // each.
    writeWorklistFile(lists, QStringLiteral("unknown"), worklistDump(QStringLiteral("ISO_IR 999"), QStringLiteral("钱七"),
                                                                      QStringLiteral("1970"), m_today, QStringLiteral("120000"), QStringLiteral("4")),
                      "GB18030");
    // ISO 2022 IR 58: GB2312 behind its escape sequence.
    QString iso2022 = worklistDump(QStringLiteral("\\ISO 2022 IR 58"), QStringLiteral("李四"), QStringLiteral("19900101"),
                                   m_today, QStringLiteral("130000"), QStringLiteral("6"));
    // Each value is matched with its brackets, so only whole bracketed values are rewritten and
    // text inside other values is untouched. For "[李四]" the brackets are stripped to get 李四, and
    // the value becomes "[" ESC "$)A" 李四 "]".
    for (const QString &text : {QStringLiteral("李四"), QStringLiteral("李医生"), QStringLiteral("外科"),
                                QStringLiteral("腹部超声"), QStringLiteral("[腹部]")})
        iso2022.replace(QLatin1Char('[') + QString(text).remove(QLatin1Char('[')).remove(QLatin1Char(']')) + QLatin1Char(']'),
                        QStringLiteral("[\x1b$)A") + QString(text).remove(QLatin1Char('[')).remove(QLatin1Char(']')) + QLatin1Char(']'));
    // Written as GB18030: the characters used here take the same bytes in GB18030 as in GB2312, so
    // the bytes after the escape sequence are GB2312.
    writeWorklistFile(lists, QStringLiteral("iso2022"), iso2022, "GB18030");
    // GB18030 bytes with no character set said: no wrong characters.
    writeWorklistFile(lists, QStringLiteral("nocharset"), worklistDump(QString(), QStringLiteral("周九"), QStringLiteral("19900101"),
                                                                        m_today, QStringLiteral("140000"), QStringLiteral("8")),
                      "GB18030");
    // UTF-8 with the ISO 2022 designations left in, as some archives answer.
    writeWorklistFile(lists, QStringLiteral("escapes"), worklistDump(QStringLiteral("ISO_IR 192"), QStringLiteral("\x1b$)A刘\x1b$)A芳"),
                                                                      QStringLiteral("19900101"), m_today, QStringLiteral("150000"),
                                                                      QStringLiteral("9")),
                      "UTF-8");
    // Scheduled tomorrow at 08:00; if the date filter failed it would sort first.
    writeWorklistFile(lists, QStringLiteral("tomorrow"), worklistDump(QStringLiteral("ISO_IR 192"), QStringLiteral("孙八"),
                                                                       QStringLiteral("19900101"), tomorrow, QStringLiteral("080000"), QStringLiteral("5")),
                      "UTF-8");
    m_worklistPort = freePort();
    // -dfp points wlmscpfs at the worklists folder, whose WLSERVER subfolder holds the files
    // written above.
    QVERIFY(startPeer(QStringLiteral("wlmscpfs"), {QStringLiteral("-dfp"), m_dir.filePath(QStringLiteral("worklists")),
                                                   QStringLiteral("-dfr"), QStringLiteral("-csk"),
                                                   QString::number(m_worklistPort)}, m_worklistPort));

    // Shared by most sending tests. They never count it whole; they diff its listing against an
    // earlier one.
    m_pacsFolder = m_dir.filePath(QStringLiteral("archive"));
    QVERIFY(QDir().mkpath(m_pacsFolder));
    m_pacsPort = freePort();
    // -od sets the folder where storescp writes each received object.
    QVERIFY(startPeer(QStringLiteral("storescp"), {QStringLiteral("-aet"), QStringLiteral("ARCHIVE"), QStringLiteral("+uf"),
                                                   QStringLiteral("-od"), m_pacsFolder, QString::number(m_pacsPort)},
                      m_pacsPort));
}

void TestDicomLink::cleanupTestCase()
{
    // Kills every recorded peer and waits up to 5 s for each to exit.
    for (QProcess *p : m_peers) {
        p->kill();
        p->waitForFinished(5000);
    }
}

void TestDicomLink::ages_data()
{
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("unit");
    // 1980-01-15 to 2026-12-13: the birthday is already past in 2026, so 2026 - 1980 = 46 years.
    QTest::newRow("years, birthday passed") << QDate(1980, 1, 15) << QDate(2026, 12, 13) << "46" << "岁";
    // The birthday on 12-14 has not come yet on 12-13, so one year less: 45.
    QTest::newRow("years, birthday to come") << QDate(1980, 12, 14) << QDate(2026, 12, 13) << "45" << "岁";
    QTest::newRow("one year on the day") << QDate(2025, 12, 13) << QDate(2026, 12, 13) << "1" << "岁";
    // 2026-03-20 plus 8 months is 11-20, on or before 12-13, while plus 9 months is 12-20, past
    // it. So under a year, the age is 8 months.
    QTest::newRow("months") << QDate(2026, 3, 20) << QDate(2026, 12, 13) << "8" << "月";
    // Under a month, the age is counted in days: 1 to 13 December is 12.
    QTest::newRow("days") << QDate(2026, 12, 1) << QDate(2026, 12, 13) << "12" << "天";
    QTest::newRow("born today") << QDate(2026, 12, 13) << QDate(2026, 12, 13) << "0" << "天";
    // An empty age means ageOnDay must return false, both for a birth date after the day and for
    // an invalid birth date.
    QTest::newRow("born later") << QDate(2026, 12, 14) << QDate(2026, 12, 13) << "" << "";
    QTest::newRow("no birth date") << QDate() << QDate(2026, 12, 13) << "" << "";
}

void TestDicomLink::ages()
{
    QFETCH(QDate, birth);
    QFETCH(QDate, day);
    QFETCH(QString, age);
    QFETCH(QString, unit);
    // Starts at -1 so an unset value cannot pass as a real age.
    int value = -1;
    QString u;
    const bool ok = ageOnDay(birth, day, &value, &u);
    // ok must be true exactly when the row expects an age; value and unit are checked only in that
    // case.
    QCOMPARE(ok, !age.isEmpty());
    if (ok) {
        QCOMPARE(QString::number(value), age);
        QCOMPARE(u, unit);
    }
}

void TestDicomLink::personNames_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("chinese") << "张三" << "张三";
    // Components joined by ^ are run together without a space for ideographic text, but with a
    // space for Latin text in the next row.
    QTest::newRow("components") << "张^三" << "张三";
    QTest::newRow("latin") << "Zhang^San" << "Zhang San";
    // Groups are split at "="; the second, ideographic group is chosen over the alphabetic and
    // phonetic ones.
    QTest::newRow("ideographic group wins") << "Zhang^San=张^三=zhang^san" << "张三";
    // An empty ideographic group falls back to the alphabetic one.
    QTest::newRow("empty ideographic") << "Zhang^San=" << "Zhang San";
}

void TestDicomLink::personNames()
{
    QFETCH(QString, value);
    QFETCH(QString, text);
    QCOMPARE(personNameText(value), text);
}

void TestDicomLink::worklistAnswersInEveryCharacterSet()
{
    WorklistQuery query;
    query.date = QDate::currentDate();
    // Asks for today's date only, with no name prefix.
    const WorklistAnswer answer = queryWorklist(settingsFor(m_worklistPort, m_pacsPort), query);
    QVERIFY2(answer.ok, qPrintable(answer.message));
    // The expected order runs by scheduled time: 08:30 utf8, 10:00 gb, 11:00 nobirth, 12:00
    // unknown set (placeholder name), 13:00 ISO 2022, 14:00 undeclared (placeholder name), 15:00
    // stray escapes. The tomorrow file drops out, leaving seven.
    QStringList names;
    for (const WorklistItem &item : answer.items)
        names << item.name;
    // Ordered by the scheduled time; tomorrow's procedure is not today's.
    QCOMPARE(names, QStringList({"王小明", "张三", "赵六", "（姓名无法识别）", "李四", "（姓名无法识别）", "刘芳"}));
    for (const WorklistItem &item : answer.items) {
        for (const QString &text : {item.name, item.department, item.referringPhysician, item.procedure}) {
            // No character below 0x20 may remain in any shown field; this catches ESC (0x1b) left
            // from the ISO 2022 and stray-escape files.
            for (QChar c : text)
                QVERIFY2(c.unicode() >= 0x20, qPrintable(item.name));
        }
    }
    // Undeclared GB18030: said so, nothing guessed.
    QVERIFY2(answer.items.at(5).problems.join(QString()).contains(QStringLiteral("未声明字符集")),
             qPrintable(answer.items.at(5).problems.join(QLatin1Char(';'))));
    // The 15:00 item, whose name carried stray escape sequences, still decodes its department
    // normally.
    QCOMPARE(answer.items.at(6).department, QStringLiteral("外科"));
    // Index 1 is the 10:00 file, declared and written as GB18030; every field decodes and no
    // problem is noted.
    const WorklistItem &gb = answer.items.at(1);
    QCOMPARE(gb.sex, QStringLiteral("女"));
    QCOMPARE(gb.birthDate, QDate(1980, 1, 15));
    QCOMPARE(gb.department, QStringLiteral("外科"));
    QCOMPARE(gb.referringPhysician, QStringLiteral("李医生"));
    QCOMPARE(gb.procedure, QStringLiteral("腹部超声"));
    QCOMPARE(gb.admissionId, QStringLiteral("ZY1"));
    QCOMPARE(gb.accessionNumber, QStringLiteral("ACC1"));
    QCOMPARE(gb.studyInstanceUid, QStringLiteral("1.2.826.0.1.3680043.2.1545.1"));
    QCOMPARE(gb.scheduled.time(), QTime(10, 0));
    QVERIFY(gb.problems.isEmpty());
    // A character set nobody knows: no wrong characters, a clear note.
    const WorklistItem &unknown = answer.items.at(3);
    QVERIFY(unknown.problems.join(QString()).contains(QStringLiteral("ISO_IR 999")));
    QVERIFY(unknown.problems.join(QString()).contains(QStringLiteral("出生日期格式不正确")));

    // Only the 08:30 patient's name begins with this prefix, so exactly one item comes back.
    query.namePrefix = QStringLiteral("王");
    const WorklistAnswer filtered = queryWorklist(settingsFor(m_worklistPort, m_pacsPort), query);
    QVERIFY(filtered.ok);
    QCOMPARE(filtered.items.size(), 1);
    QCOMPARE(filtered.items.at(0).name, QStringLiteral("王小明"));
}

void TestDicomLink::worklistFillsTheFormAndSaysWhatIsMissing()
{
    WorklistItem item;
    item.name = QStringLiteral("张三");
    item.sex = QStringLiteral("男");
    item.birthDate = QDate(1980, 1, 15);
    item.admissionId = QStringLiteral("ZY123");
    item.patientId = QStringLiteral("P9");
    item.department = QStringLiteral("外科");
    item.referringPhysician = QStringLiteral("李医生");
    // Same birth date and day as the first ages row, hence 46 岁.
    WorklistFormValues v = formValuesFor(item, QDate(2026, 12, 13));
    QCOMPARE(v.name, QStringLiteral("张三"));
    QCOMPARE(v.sexText, QStringLiteral("男"));
    QCOMPARE(v.age, QStringLiteral("46"));
    QCOMPARE(v.ageUnit, QStringLiteral("岁"));
    // With an admission ID present, the address field shows it under the caption 住院号.
    QCOMPARE(v.addressCaption, QStringLiteral("住院号"));
    QCOMPARE(v.address, QStringLiteral("ZY123"));
    QCOMPARE(v.department, QStringLiteral("外科"));
    QCOMPARE(v.referringDoctor, QStringLiteral("李医生"));
    QVERIFY(v.notes.isEmpty());

    // An outpatient: the patient ID under 门诊号; an overlong name is cut to
    // what the database keeps (30 bytes) and said so; no birth date, no age.
    item.admissionId.clear();
    item.birthDate = QDate();
    // Twenty characters are cut to 15: a 30-byte limit fitting 15 characters means each counts as
    // two bytes here, not the three it takes in UTF-8.
    item.name = QString(20, QChar(u'长'));
    v = formValuesFor(item, QDate(2026, 12, 13));
    QCOMPARE(v.addressCaption, QStringLiteral("门诊号"));
    QCOMPARE(v.address, QStringLiteral("P9"));
    QCOMPARE(v.name, QString(15, QChar(u'长')));
    QVERIFY(v.age.isEmpty());
    // Two notes are expected for the two things wrong with this item: the shortened name and the
    // missing birth date.
    QCOMPARE(v.notes.size(), 2);
}

void TestDicomLink::silentOrAbsentServersGiveAMessage()
{
    // Nobody listening.
    DicomSettings settings = settingsFor(freePort(), m_pacsPort);
    QElapsedTimer clock;
    clock.start();
    WorklistAnswer answer = queryWorklist(settings, {QDate::currentDate(), {}}, 2);
    QVERIFY(!answer.ok);
    QVERIFY(!answer.message.isEmpty());

    // A server that takes the connection and never answers: the query gives
    // up after its timeout instead of hanging the caller.
    QTcpServer silent;
    // Port 0 lets the system choose a free port, read back with serverPort().
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    settings.worklist.port = silent.serverPort();
    clock.restart();
    // Runs on a pool thread so the test keeps processing events while it waits, and can give up
    // after 20 s even if the query never returns. The lambda captures a copy of settings.
    auto future = QtConcurrent::run([settings] { return queryWorklist(settings, {QDate::currentDate(), {}}, 2); });
    while (!future.isFinished() && clock.elapsed() < 20000)
        QTest::qWait(50);
    QVERIFY(future.isFinished());
    answer = future.result();
    QVERIFY(!answer.ok);
    // The real limit: with 2 as the last argument, the query must give up well within 10 s.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));

    // Disabled or incomplete settings never touch the network.
    settings.worklist.enabled = false;
    // With the worklist disabled, the answer fails and its message points to the settings (设置).
    answer = queryWorklist(settings, {QDate::currentDate(), {}}, 2);
    QVERIFY(!answer.ok);
    QVERIFY(answer.message.contains(QStringLiteral("设置")));
}

void TestDicomLink::echo()
{
    // Echoes the shared storescp with the pacs part of the settings; a success message starts with
    // 连接成功.
    DicomResult r = echoDicomPeer(QStringLiteral("QCWS"), settingsFor(m_worklistPort, m_pacsPort).pacs);
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY(r.message.startsWith(QStringLiteral("连接成功")));
    // No one listens on a fresh free port, so the message must mention 无法连接.
    r = echoDicomPeer(QStringLiteral("QCWS"), settingsFor(m_worklistPort, freePort()).pacs, 2);
    QVERIFY(!r.ok);
    QVERIFY(r.message.contains(QStringLiteral("无法连接")));
    // This calling title is longer than the 16 characters a DICOM AE title may have, and not
    // ASCII; the echo must fail.
    r = echoDicomPeer(QStringLiteral("太长的标题ABCDEFGHIJKLMNOP"), settingsFor(m_worklistPort, m_pacsPort).pacs);
    QVERIFY(!r.ok);
}

void TestDicomLink::sentObjectsArriveWhole()
{
    const QString queueFolder = m_dir.filePath(QStringLiteral("queue-whole"));
    PacsQueue queue(queueFolder);
    PacsExamination exam = sampleExam();
    exam.studyInstanceUid = QStringLiteral("1.2.826.0.1.3680043.2.1545.1");
    exam.accessionNumber = QStringLiteral("ACC1");
    QString error;
    // enqueue writes the job and its DICOM objects into the queue folder; error gets the reason
    // when it returns false.
    QVERIFY2(queue.enqueue(exam, QStringLiteral("QCWS"), &error), qPrintable(error));
    // Without an examUid the job is keyed by exam time and name.
    const QString key = PacsQueue::examKey(exam.examTime, exam.name);
    QCOMPARE(queue.statesByExamKey().value(key), PacsQueue::State::Pending);

    // Taken before sending, because earlier tests have already filled the shared archive.
    const QStringList before = received(m_pacsFolder);
    PacsSender sender(queueFolder, settingsFor(m_worklistPort, m_pacsPort));
    // One synchronous pass, so the checks that follow see its result.
    sender.drainOnce();
    QCOMPARE(queue.statesByExamKey().value(key), PacsQueue::State::Sent);
    QStringList arrived = received(m_pacsFolder);
    for (const QString &f : before)
        arrived.removeAll(f);
    // One examination gives two objects: the encapsulated PDF report and the secondary capture
    // picture.
    QCOMPARE(arrived.size(), 2);
    // Nothing is left to do, and the sent job keeps no DICOM files.
    QVERIFY(queue.jobs().isEmpty());
    const PacsQueue::Job job = *queue.findJob(key);
    QCOMPARE(job.state, PacsQueue::State::Sent);
    QVERIFY(!QFile::exists(queue.pathOf(job, job.objects.at(0))));
    for (const QString &file : arrived) {
        const QString path = QDir(m_pacsFolder).filePath(file);
        const QString dump = run(QStringLiteral("dcmdump"), {QStringLiteral("+U8"), path});
        // The objects declare UTF-8 (ISO_IR 192), so the Chinese name travels without ISO 2022
        // escapes.
        QVERIFY2(dump.contains(QStringLiteral("(0008,0005) CS [ISO_IR 192]")), qPrintable(dump));
        QVERIFY(dump.contains(QStringLiteral("(0010,0010) PN [张三]")));
        // 男 becomes M, and 45 in 岁 becomes the three-digit "045Y" form of an age string.
        QVERIFY(dump.contains(QStringLiteral("(0010,0040) CS [M]")));
        QVERIFY(dump.contains(QStringLiteral("(0010,1010) AS [045Y]")));
        // The study UID and accession number given on the examination pass through unchanged.
        QVERIFY(dump.contains(QStringLiteral("(0020,000d) UI [1.2.826.0.1.3680043.2.1545.1]")));
        QVERIFY(dump.contains(QStringLiteral("(0008,0050) SH [ACC1]")));
        // dcmdump names the SOP class after "=", which tells the report from the picture.
        if (dump.contains(QStringLiteral("=EncapsulatedPDFStorage"))) {
            // objects[0] is the report and objects[1] the picture, as the else branch relies on.
            QVERIFY(dump.contains(job.objects.at(0).instanceUid));
            const QString pdf = m_dir.filePath(QStringLiteral("back.pdf"));
            int code = -1;
            // dcm2pdf extracts the encapsulated document to back.pdf; exit code 0 means it found
            // one.
            run(QStringLiteral("dcm2pdf"), {path, pdf}, &code);
            QCOMPARE(code, 0);
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll().startsWith(exam.reportPdf));
        } else {
            QVERIFY(dump.contains(QStringLiteral("=SecondaryCaptureImageStorage")));
            QVERIFY(dump.contains(job.objects.at(1).instanceUid));
            // Rows (0028,0010) is the height 41 and Columns (0028,0011) the width 57 of the sample
            // picture.
            QVERIFY(dump.contains(QStringLiteral("(0028,0010) US 41")));
            QVERIFY(dump.contains(QStringLiteral("(0028,0011) US 57")));
            QVERIFY(dump.contains(QStringLiteral("(0028,0004) CS [RGB]")));
        }
    }
}

void TestDicomLink::unreachableArchiveIsRetriedLater()
{
    const QString queueFolder = m_dir.filePath(QStringLiteral("queue-down"));
    PacsQueue queue(queueFolder);
    QString error;
    QVERIFY(queue.enqueue(sampleExam(), QStringLiteral("QCWS"), &error));
    // No listener on this port, so the pass fails to connect.
    PacsSender sender(queueFolder, settingsFor(m_worklistPort, freePort()));
    sender.drainOnce();
    PacsQueue::Job job = queue.jobs().first();
    QCOMPARE(job.state, PacsQueue::State::Pending);
    // A failed connection leaves the job Pending, with one attempt counted, a later nextAttempt
    // and the error text.
    QCOMPARE(job.attempts, 1);
    QVERIFY(job.nextAttempt > QDateTime::currentDateTimeUtc());
    QVERIFY(!job.lastError.isEmpty());
    // Not due yet: a second drain does not try again.
    sender.drainOnce();
    QCOMPARE(queue.jobs().first().attempts, 1);
    // The delay grows with the attempt count (1 gives 5 s, 3 gives 20 s) and is capped at 600 s by
    // 30 attempts.
    QCOMPARE(PacsSender::retryDelaySeconds(1), 5);
    QCOMPARE(PacsSender::retryDelaySeconds(3), 20);
    QCOMPARE(PacsSender::retryDelaySeconds(30), 600);
    // The archive is back: once due, it goes.
    job.nextAttempt = QDateTime::currentDateTimeUtc().addSecs(-1);
    QVERIFY(queue.save(job));
    // setSettings points the same sender at the live archive.
    sender.setSettings(settingsFor(m_worklistPort, m_pacsPort));
    sender.drainOnce();
    QVERIFY(queue.jobs().isEmpty());
    QCOMPARE(queue.findJob(job.examKey)->state, PacsQueue::State::Sent);
}

void TestDicomLink::refusalMarksFailedUntilResent()
{
    // A receiver that cannot store what it is sent answers with a failure
    // status: its output folder is gone.
    const QString gone = m_dir.filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(gone));
    const int port = freePort();
    // The peer is started while its output folder exists and waitForPort succeeds; the folder is
    // removed afterwards.
    QVERIFY(startPeer(QStringLiteral("storescp"), {QStringLiteral("-aet"), QStringLiteral("ARCHIVE"),
                                                   QStringLiteral("-od"), gone, QString::number(port)}, port));
    // With its output folder gone, storescp cannot store what it receives and answers C-STORE with
    // a failure status.
    QVERIFY(QDir(gone).removeRecursively());

    const QString queueFolder = m_dir.filePath(QStringLiteral("queue-refused"));
    PacsQueue queue(queueFolder);
    QString error;
    const PacsExamination exam = sampleExam();
    QVERIFY(queue.enqueue(exam, QStringLiteral("QCWS"), &error));
    PacsSender sender(queueFolder, settingsFor(m_worklistPort, port));
    // Counts jobChanged emissions; one refused send must emit exactly once.
    QSignalSpy spy(&sender, &PacsSender::jobChanged);
    sender.drainOnce();
    PacsQueue::Job job = queue.jobs().first();
    QCOMPARE(job.state, PacsQueue::State::Failed);
    // A nonzero DIMSE status is kept on the job, and the error text mentions 状态.
    QVERIFY(job.lastStatus > 0);
    QVERIFY(job.lastError.contains(QStringLiteral("状态")));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(PacsQueue::stateText(job.state), QStringLiteral("发送失败"));
    // Failed is final until the user asks again.
    sender.drainOnce();
    QCOMPARE(queue.jobs().first().state, PacsQueue::State::Failed);
    const QString key = PacsQueue::examKey(exam.examTime, exam.name);
    // resend returns true and makes the Failed job due again; the next pass to the live archive
    // sends it.
    QVERIFY(queue.resend(key));
    sender.setSettings(settingsFor(m_worklistPort, m_pacsPort));
    sender.drainOnce();
    QCOMPARE(queue.findJob(key)->state, PacsQueue::State::Sent);
    // Sent again on demand after it went: its files are gone, so the
    // examination is queued anew, with the same study and instances.
    QVERIFY(!queue.resend(key));
    QVERIFY(queue.enqueue(exam, QStringLiteral("QCWS"), &error));
    const PacsQueue::Job again = queue.jobs().first();
    QCOMPARE(again.ids.documentInstanceUid, job.ids.documentInstanceUid);
    QCOMPARE(again.ids.studyInstanceUid, job.ids.studyInstanceUid);
}

void TestDicomLink::restartSendsOnlyWhatIsLeft()
{
    // A job whose report went before the program stopped: after the restart
    // only the picture is sent, with the instance UID it was given.
    const QString queueFolder = m_dir.filePath(QStringLiteral("queue-restart"));
    PacsQueue queue(queueFolder);
    QString error;
    QVERIFY(queue.enqueue(sampleExam(), QStringLiteral("QCWS"), &error));
    PacsQueue::Job job = queue.jobs().first();
    // Marks the report as already sent and saves it, as if the program had stopped between the two
    // objects.
    job.objects[0].sent = true;
    QVERIFY(queue.save(job));

    const QStringList before = received(m_pacsFolder);
    PacsSender sender(queueFolder, settingsFor(m_worklistPort, m_pacsPort));
    // start() runs the sender on its own rather than through drainOnce; QTRY_VERIFY keeps the
    // event loop running while it polls.
    sender.start();
    QTRY_VERIFY(queue.jobs().isEmpty());
    QCOMPARE(queue.findJob(job.examKey)->state, PacsQueue::State::Sent);
    QStringList arrived = received(m_pacsFolder);
    for (const QString &f : before)
        arrived.removeAll(f);
    // Only the picture arrives, carrying the instance UID assigned at enqueue time.
    QCOMPARE(arrived.size(), 1);
    const QString dump = run(QStringLiteral("dcmdump"), {QDir(m_pacsFolder).filePath(arrived.first())});
    QVERIFY(dump.contains(job.objects.at(1).instanceUid));
}

void TestDicomLink::killedSenderResendsEachObjectOnce()
{
    // A sender killed again and again in the middle of its work: in the
    // end every object has arrived whole, and none twice.
    const QString queueFolder = m_dir.filePath(QStringLiteral("queue-killed"));
    // A separate archive, so only this test's objects are counted.
    const QString archive = m_dir.filePath(QStringLiteral("archive-killed"));
    QVERIFY(QDir().mkpath(archive));
    const int port = freePort();
    QVERIFY(startPeer(QStringLiteral("storescp"), {QStringLiteral("-aet"), QStringLiteral("ARCHIVE"), QStringLiteral("+uf"),
                                                   QStringLiteral("-od"), archive, QString::number(port)}, port));
    PacsQueue queue(queueFolder);
    QStringList uids;
    // Each examTime is one second later than the last, giving 12 distinct jobs. An 800x600 picture
    // makes each send take longer, which leaves a kill more time to fall during a transfer.
    for (int i = 0; i < 12; ++i) {
        PacsExamination exam = sampleExam();
        exam.examTime = exam.examTime.addSecs(i);
        QImage big(800, 600, QImage::Format_RGB32);
        // i * 20 stays at or below 220, inside the 0 to 255 range of a color channel.
        big.fill(QColor(i * 20, 100, 200));
        exam.picture = big;
        QString error;
        QVERIFY2(queue.enqueue(exam, QStringLiteral("QCWS"), &error), qPrintable(error));
    }
    // The 24 instance UIDs fixed at enqueue time, two for each job, which every later drain must
    // reuse.
    for (const PacsQueue::Job &job : queue.jobs()) {
        for (const PacsQueue::Object &o : job.objects)
            uids << o.instanceUid;
    }
    int kills = 0;
    // Up to 40 rounds; a round whose drain finishes in time ends the loop.
    for (int round = 0; round < 40; ++round) {
        QProcess drain;
        // PACS_DRAIN names the drain program, which takes the queue folder and the archive port.
        drain.start(QStringLiteral(PACS_DRAIN), {queueFolder, QString::number(port)});
        QVERIFY(drain.waitForStarted());
        // The wait is 15 + (round * 37) % 90 ms: rounds 0, 1, 2 and 3 wait 15, 52, 89 and 36 ms,
        // between 15 and 104 ms in all, so the kills land at varying points in the work.
        if (drain.waitForFinished(15 + (round * 37) % 90)) {
            QCOMPARE(drain.exitCode(), 0);
            break;
        }
        drain.kill();
        drain.waitForFinished();
        ++kills;
    }
    // With no kill at all, the test would prove nothing about recovery.
    QVERIFY(kills > 0);
    QProcess last;
    // A final run with up to 60 s finishes whatever the kills left; the drain clears leftovers
    // before it sends.
    last.start(QStringLiteral(PACS_DRAIN), {queueFolder, QString::number(port)});
    QVERIFY(last.waitForFinished(60000));
    QCOMPARE(last.exitCode(), 0);
    QVERIFY(queue.jobs().isEmpty());
    const QHash<QString, PacsQueue::State> states = queue.statesByExamKey();
    // All 12 examinations are known to the queue and all are Sent.
    QCOMPARE(states.size(), 12);
    for (PacsQueue::State state : states)
        QCOMPARE(state, PacsQueue::State::Sent);

    QStringList arrived;
    for (const QString &file : QDir(archive).entryList(QDir::Files)) {
        int code = -1;
        // -q with +P 0008,0018 prints just the SOP Instance UID line. Exit code 0 shows that each
        // received file parses as a whole object.
        const QString dump = run(QStringLiteral("dcmdump"), {QStringLiteral("-q"), QStringLiteral("+P"), QStringLiteral("0008,0018"),
                                                             QDir(archive).filePath(file)}, &code);
        QVERIFY2(code == 0, qPrintable(file + dump));
        // The text between the first "[" and the next "]" is the UID.
        const QString uid = dump.section(QLatin1Char('['), 1).section(QLatin1Char(']'), 0, 0);
        arrived << uid;
    }
    // Every object arrived whole. A kill after the archive took an object
    // but before its answer reached the sender sends it again with the same
    // SOP Instance UID, which an archive takes as the same instance; how
    // often depends on where the kills fall, so the repeats are reported.
    const QSet<QString> distinct(arrived.begin(), arrived.end());
    const QSet<QString> expected(uids.begin(), uids.end());
    QCOMPARE(distinct, expected);
    const int repeats = int(arrived.size() - distinct.size());
    // The code allows at most one repeated object per kill.
    QVERIFY(repeats <= kills);
    if (repeats > 0)
        qWarning("%d of %d objects sent again after %d kills", repeats, int(uids.size()), kills);
}

// The first and again examinations share patient and study, while the second has its own of each.
// All three carry examUid, which keys their jobs.
void TestDicomLink::sameNameSameTimeAreTwoExaminations()
{
    // Two patients of one name at one minute, each from the worklist, and
    // the first one's corrected report filed again: three examinations,
    // each in its own study with its own instances.
    const QString queueFolder = m_dir.filePath(QStringLiteral("queue-twins"));
    PacsQueue queue(queueFolder);
    PacsExamination first = sampleExam();
    first.name = QStringLiteral("王小明");
    first.examUid = QStringLiteral("exam-first");
    first.contentDigest = "first";
    first.patientId = QStringLiteral("P001");
    first.studyInstanceUid = QStringLiteral("1.2.826.0.1.3680043.2.1545.19");
    PacsExamination second = first;
    second.examUid = QStringLiteral("exam-second");
    second.patientId = QStringLiteral("P002");
    second.studyInstanceUid = QStringLiteral("1.2.826.0.1.3680043.2.1545.12");
    PacsExamination again = first;
    again.examUid = QStringLiteral("exam-again");
    QString error;
    const QStringList before = received(m_pacsFolder);
    // Three enqueues give three jobs, although first and again share name, time and study.
    for (const PacsExamination *exam : {&first, &second, &again})
        QVERIFY2(queue.enqueue(*exam, QStringLiteral("QCWS"), &error), qPrintable(error));
    PacsSender sender(queueFolder, settingsFor(m_worklistPort, m_pacsPort));
    sender.drainOnce();
    QVERIFY(queue.jobs().isEmpty());
    const QHash<QString, QString> arrived = arrivedSince(before);
    // Three examinations with two objects each make 6 distinct SOP instances.
    QCOMPARE(arrived.size(), 6);
    QHash<QString, int> perStudy;
    for (const QString &dump : arrived) {
        // Only the second examination has patient ID P002, and only its objects may carry study
        // .12.
        const bool ofSecond = dump.contains(QStringLiteral("(0010,0020) LO [P002]"));
        QCOMPARE(dump.contains(QStringLiteral("(0020,000d) UI [1.2.826.0.1.3680043.2.1545.12]")), ofSecond);
        ++perStudy[ofSecond ? QStringLiteral("second") : QStringLiteral("first")];
    }
    QCOMPARE(perStudy.value(QStringLiteral("second")), 2);
    // The first and again examinations share one study, so it gets 4 of the 6 objects.
    QCOMPARE(perStudy.value(QStringLiteral("first")), 4);
    // With an examUid set, statesByExamKey is keyed by it.
    QCOMPARE(queue.statesByExamKey().value(QStringLiteral("exam-second")), PacsQueue::State::Sent);
}

void TestDicomLink::changedReportIsANewInstanceOfItsStudy()
{
    const QString queueFolder = m_dir.filePath(QStringLiteral("queue-changed"));
    PacsQueue queue(queueFolder);
    PacsExamination exam = sampleExam();
    exam.examUid = QStringLiteral("exam-changed");
    exam.contentDigest = "v1";
    QString error;
    QVERIFY(queue.enqueue(exam, QStringLiteral("QCWS"), &error));
    // The same content again while it waits: it goes once.
    QVERIFY(queue.enqueue(exam, QStringLiteral("QCWS"), &error));
    QCOMPARE(queue.jobs().size(), 1);
    const PacsQueue::Job v1 = queue.jobs().first();
    // Changed while the first still waits: a job of its own, the first kept.
    exam.contentDigest = "v2";
    // A new digest makes a second job in the same study and document series, with new instance
    // UIDs and instance number 2.
    QVERIFY(queue.enqueue(exam, QStringLiteral("QCWS"), &error));
    const QList<PacsQueue::Job> both = queue.jobs();
    QCOMPARE(both.size(), 2);
    QCOMPARE(both.at(0).id, v1.id);
    QCOMPARE(both.at(0).ids.documentInstanceUid, v1.ids.documentInstanceUid);
    const PacsQueue::Job v2 = both.at(1);
    QCOMPARE(v2.ids.studyInstanceUid, v1.ids.studyInstanceUid);
    QCOMPARE(v2.ids.documentSeriesUid, v1.ids.documentSeriesUid);
    QVERIFY(v2.ids.documentInstanceUid != v1.ids.documentInstanceUid);
    QVERIFY(v2.ids.imageInstanceUid != v1.ids.imageInstanceUid);
    QCOMPARE(v2.ids.instanceNumber, 2);

    const QStringList before = received(m_pacsFolder);
    PacsSender sender(queueFolder, settingsFor(m_worklistPort, m_pacsPort));
    sender.drainOnce();
    const QHash<QString, QString> arrived = arrivedSince(before);
    QCOMPARE(arrived.size(), 4);
    // Each report carries its own Instance Number: 1 for the first content, 2 for the changed one.
    QVERIFY(arrived.value(v1.ids.documentInstanceUid).contains(QStringLiteral("(0020,0013) IS [1]")));
    QVERIFY(arrived.value(v2.ids.documentInstanceUid).contains(QStringLiteral("(0020,0013) IS [2]")));
    // Sent again on demand with the content it has now: the same instances
    // as the last sending; with other content it is no resend.
    QVERIFY(!queue.resend(exam.examUid, "v3"));
    // The examination still carries v2, so the new job reuses the instances of that last sending.
    QVERIFY(queue.enqueue(exam, QStringLiteral("QCWS"), &error));
    QCOMPARE(queue.jobs().first().ids.documentInstanceUid, v2.ids.documentInstanceUid);
}

void TestDicomLink::abortsAtStoreEndInFailureWithTheReason()
{
    // An archive that accepts the association and aborts during every C-STORE.
    const int port = freePort();
    const QString folder = m_dir.filePath(QStringLiteral("aborting"));
    QVERIFY(QDir().mkpath(folder));
    // --abort-during makes storescp abort the association during the transfer.
    QVERIFY(startPeer(QStringLiteral("storescp"), {QStringLiteral("-aet"), QStringLiteral("ARCHIVE"), QStringLiteral("--abort-during"),
                                                   QStringLiteral("-od"), folder, QString::number(port)}, port));
    const QString queueFolder = m_dir.filePath(QStringLiteral("queue-aborted"));
    PacsQueue queue(queueFolder);
    QString error;
    QVERIFY(queue.enqueue(sampleExam(), QStringLiteral("QCWS"), &error));
    PacsSender sender(queueFolder, settingsFor(m_worklistPort, port));
    QSignalSpy spy(&sender, &PacsSender::jobChanged);
    // Each pass with an abort keeps the job Pending and adds one to aborts, until
    // AbortsBeforeFailure is reached.
    for (int i = 1; i <= PacsSender::AbortsBeforeFailure; ++i) {
        PacsQueue::Job job = queue.jobs().first();
        QCOMPARE(job.state, PacsQueue::State::Pending);
        // Made due before each pass, so the retry delay does not hold the job back.
        job.nextAttempt = QDateTime::currentDateTimeUtc().addSecs(-1);
        QVERIFY(queue.save(job));
        sender.drainOnce();
        QCOMPARE(queue.jobs().first().aborts, i);
    }
    const PacsQueue::Job job = queue.jobs().first();
    // After the last allowed abort the job is Failed. Its error mentions the abort (中断) and the
    // calling AE title.
    QCOMPARE(job.state, PacsQueue::State::Failed);
    QVERIFY2(job.lastError.contains(QStringLiteral("中断")) && job.lastError.contains(QStringLiteral("QCWS")), qPrintable(job.lastError));
    // Argument 1 of jobChanged is the state as an int and argument 2 the message, matching the
    // saved lastError.
    QCOMPARE(spy.last().at(1).toInt(), int(PacsQueue::State::Failed));
    QCOMPARE(spy.last().at(2).toString(), job.lastError);
}

void TestDicomLink::passEndsAtTheFirstUnreachableAssociation()
{
    const QString queueFolder = m_dir.filePath(QStringLiteral("queue-pass"));
    PacsQueue queue(queueFolder);
    QString error;
    for (int i = 0; i < 3; ++i) {
        PacsExamination exam = sampleExam();
        exam.examUid = QStringLiteral("pass-%1").arg(i);
        QVERIFY(queue.enqueue(exam, QStringLiteral("QCWS"), &error));
    }
    // The archive port has no listener.
    PacsSender sender(queueFolder, settingsFor(m_worklistPort, freePort()));
    sender.drainOnce();
    QList<int> attempts;
    for (const PacsQueue::Job &job : queue.jobs())
        attempts << job.attempts;
    // The first job's failed connection ends the pass, so the other two are never tried and keep 0
    // attempts.
    QCOMPARE(attempts, QList<int>({1, 0, 0}));
}

void TestDicomLink::closingWithASilentArchiveTakesAboutASecond()
{
    // An archive that takes the TCP connection and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    const QString queueFolder = m_dir.filePath(QStringLiteral("queue-silent"));
    {
        PacsQueue queue(queueFolder);
        QString error;
        for (int i = 0; i < 3; ++i) {
            PacsExamination exam = sampleExam();
            exam.examUid = QStringLiteral("silent-%1").arg(i);
            QVERIFY(queue.enqueue(exam, QStringLiteral("QCWS"), &error));
        }
    }
    // Built on the heap so the time spent in its destructor can be measured exactly; the test
    // calls no start(), so the link starts sending when it is built.
    auto *link = new PacsLink(queueFolder, settingsFor(m_worklistPort, silent.serverPort()));
    // Waits up to 10 s until the link has connected to the silent server, so it is mid-send when
    // deleted.
    QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 10000);
    QElapsedTimer clock;
    clock.start();
    delete link;
    const qint64 waited = clock.elapsed();
    qInfo("closing with a silent archive and 3 jobs left: %lld ms", waited);
    // Deleting the link while it waits on the silent archive must take under 2 s.
    QVERIFY2(waited < 2000, qPrintable(QString::number(waited)));
    // Nothing was lost: all three wait for the next start.
    PacsQueue queue(queueFolder);
    // The interrupted job and the two untouched ones remain Pending on disk.
    QCOMPARE(queue.jobs().size(), 3);
    for (const PacsQueue::Job &job : queue.jobs())
        QCOMPARE(job.state, PacsQueue::State::Pending);
}

void TestDicomLink::oneOwnerClearsTheQueueFolder()
{
    // A job being built by the window while the sender starts is left alone;
    // the link clears what a kill left before its sender starts.
    const QString queueFolder = m_dir.filePath(QStringLiteral("queue-owner"));
    // A hidden .new- folder stands for a job the window has not finished writing.
    const QString building = QDir(queueFolder).filePath(QStringLiteral(".new-building"));
    QVERIFY(QDir().mkpath(building));
    PacsSender sender(queueFolder, settingsFor(m_worklistPort, m_pacsPort));
    sender.start();
    // Gives the running sender 200 ms in which it could wrongly remove the folder.
    QTest::qWait(200);
    QVERIFY(QDir(building).exists());
    {
        // Building a PacsLink clears the leftover before its sender starts.
        PacsLink link(queueFolder, settingsFor(m_worklistPort, m_pacsPort));
        QVERIFY(!QDir(building).exists());
    }
}

void TestDicomLink::unwrittenSendingRecordIsReported()
{
    // The archive took everything, but the note of it cannot be written
    // ("sent" is a file where the folder should be): said, and finished
    // later without sending again.
    const QString queueFolder = m_dir.filePath(QStringLiteral("queue-unwritten"));
    PacsQueue queue(queueFolder);
    QString error;
    PacsExamination exam = sampleExam();
    exam.examUid = QStringLiteral("unwritten");
    QVERIFY(queue.enqueue(exam, QStringLiteral("QCWS"), &error));
    // A file named "sent" where the queue needs a folder makes recording the finished job fail.
    QFile blocker(QDir(queueFolder).filePath(QStringLiteral("sent")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QStringList before = received(m_pacsFolder);
    {
        PacsSender sender(queueFolder, settingsFor(m_worklistPort, m_pacsPort));
        QSignalSpy spy(&sender, &PacsSender::jobChanged);
        sender.drainOnce();
        // One emission: the job stays Pending, and the message says the record could not be
        // written (无法).
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().at(1).toInt(), int(PacsQueue::State::Pending));
        QVERIFY2(spy.first().at(2).toString().contains(QStringLiteral("无法")), qPrintable(spy.first().at(2).toString()));
        // Held back: not finished again at once.
        sender.drainOnce();
        QCOMPARE(spy.count(), 1);
    }
    // The archive still received both objects.
    QCOMPARE(arrivedSince(before).size(), 2);
    QVERIFY(QFile::remove(blocker.fileName()));
    PacsSender sender(queueFolder, settingsFor(m_worklistPort, m_pacsPort));
    sender.drainOnce();
    QCOMPARE(queue.statesByExamKey().value(exam.examUid), PacsQueue::State::Sent);
    // The count stays 2: finishing the job did not send its objects again.
    QCOMPARE(arrivedSince(before).size(), 2);
}

void TestDicomLink::objectsPassTheStandardsCheck()
{
    // A missing dciodvfy fails the test rather than skipping it.
    if (QStandardPaths::findExecutable(QStringLiteral("dciodvfy")).isEmpty())
        QFAIL("dciodvfy (dicom3tools) is missing");
    PacsExamination exam = sampleExam();
    exam.studyInstanceUid = newDicomUid();
    exam.accessionNumber = QStringLiteral("ACC1");
    // Identities are made from the new study UID, and the two objects are written directly,
    // without a queue.
    const PacsIdentities ids = newPacsIdentities(exam.studyInstanceUid);
    const QString report = m_dir.filePath(QStringLiteral("check-report.dcm"));
    const QString picture = m_dir.filePath(QStringLiteral("check-picture.dcm"));
    QString error;
    QVERIFY2(PacsObjectWriter::writeReportDocument(report, exam, ids, QStringLiteral("QCWS"), &error), qPrintable(error));
    QVERIFY2(PacsObjectWriter::writePictureImage(picture, exam, ids, QStringLiteral("QCWS"), &error), qPrintable(error));
    for (const QString &file : {report, picture}) {
        const QString out = run(QStringLiteral("dciodvfy"), {file});
        QStringList errors;
        for (const QString &line : out.split(QLatin1Char('\n'))) {
            // Only lines beginning with "Error" count; warnings from dciodvfy are allowed.
            if (line.startsWith(QLatin1String("Error")))
                errors << line;
        }
        QVERIFY2(errors.isEmpty(), qPrintable(file + QLatin1Char('\n') + out));
    }
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication.
QTEST_GUILESS_MAIN(TestDicomLink)
#include "tst_dicomlink.moc"
