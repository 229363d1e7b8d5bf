// The DICOM link against an archive nobody on this project wrote: Orthanc
// from Debian with its worklist plugin, started here on 127.0.0.1 with a
// configuration, storage and ports of its own, and read back through its
// REST API. The real main window files and sends.
#include "../DicomTestPeers.h"

#include "DicomActions.h"
#include "PacsLink.h"
#include "PacsStateDelegate.h"
#include "RecordPage.h"
#include "RecordTreeModel.h"
#include "NewDatabaseLogin.h"
#include "StoreKinds.h"
#include "WorklistClient.h"
#include "WorkstationFixture.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>

#include <csignal>

namespace {

// Study UIDs the first and second worklist entries carry; the last argument given to worklistDump
// below ("19" or "12") shows up as the final part of each.
const QString StudyFirst = QStringLiteral("1.2.826.0.1.3680043.2.1545.19");
const QString StudySecond = QStringLiteral("1.2.826.0.1.3680043.2.1545.12");

// Findings that hold the characters CJK faces share with radicals.
const QString FindingsText = QStringLiteral("胆囊大小正常，囊内见一强回声石，直径12mm，后方伴声影。月日用生示。");
const QString ConclusionText = QStringLiteral("胆囊结石（12月13日）");

// Strips every whitespace character, so text that pdftotext breaks over lines or pads with spaces
// can still be matched against the record's strings.
QString compact(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

} // namespace

// One Orthanc process, started once in initTestCase and shared by every case, serves both the
// worklist query and storage; the cases read back what it holds over HTTP.
class TestOrthanc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void worklistNamesAreWholeOrSaidUnreadable();
    void everyExaminationItsOwnIdentity();
    void refusedCallerIsFailedWithItsReason();
    void closingWithASilentArchive();

private:
    QByteArray rest(const QString &path);
    QJsonArray instances();
    // Orthanc's simplified-tags form is a JSON object keyed by DICOM keyword, which is why the
    // cases look up fields such as "PatientID" by name.
    QJsonObject tags(const QString &instance) { return QJsonDocument::fromJson(rest(QStringLiteral("/instances/%1/simplified-tags").arg(instance))).object(); }
    QByteArray profile(const QString &stationAeTitle) const;
    void fileFrom(WorkstationFixture &f, const WorklistItem &item, const QString &findings);

    // Holds the archive's configuration, storage, worklist files, log and the objects fetched for
    // checking; it is removed with the test object.
    QTemporaryDir m_dir;
    QProcess m_orthanc;
    int m_dicomPort = 0;
    int m_httpPort = 0;
    int m_worklistPort = 0;
    QProcess m_wlmscpfs;
    QNetworkAccessManager m_net;
    // Filled once by initTestCase from the real worklist query; the cases pick entries by index 0
    // to 3, in the order worklistNamesAreWholeOrSaidUnreadable checks.
    QList<WorklistItem> m_worklist;
};

// Blocks in a local event loop until the reply finishes or 20 s pass. On a timeout it returns
// whatever has arrived, which may be empty, and the callers then see an empty JSON document.
QByteArray TestOrthanc::rest(const QString &path)
{
    QNetworkReply *reply = m_net.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_httpPort).arg(path))));
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

QJsonArray TestOrthanc::instances()
{
    return QJsonDocument::fromJson(rest(QStringLiteral("/instances"))).array();
}

// Workstation settings text with CRLF line ends. The worklist and PACS entries both point at
// Orthanc's single DICOM port, because the worklist plugin answers on the same port as storage.
// Only the station's own AE title changes between cases.
QByteArray TestOrthanc::profile(const QString &stationAeTitle) const
{
    return QStringLiteral("[dicom]\r\naet=%1\r\nwlon=1\r\nwlaet=ORTHANC\r\nwlhost=127.0.0.1\r\nwlport=%2\r\n"
                          "pacson=1\r\npacsaet=ORTHANC\r\npacshost=127.0.0.1\r\npacsport=%2\r\n")
        .arg(stationAeTitle)
        .arg(m_dicomPort)
        .toUtf8();
}

void TestOrthanc::initTestCase()
{
    // Every external tool must be present before anything starts. Orthanc lives in /usr/sbin, the
    // DCMTK and poppler tools in /usr/bin.
    for (const char *tool : {"Orthanc", "dump2dcm", "dcm2pdf", "pdftotext", "dciodvfy"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")}).isEmpty(), tool);
    const QString plugin = QStringLiteral("/usr/share/orthanc/plugins/libModalityWorklists.so");
    QVERIFY2(QFile::exists(plugin), qPrintable(plugin));
    QVERIFY(m_dir.isValid());
    // An archive of its own for each store the cases run against.
    const QString storage = m_dir.filePath(QStringLiteral("storage%1").arg(int(StoreKinds::current())));
    // Orthanc's worklist plugin reads its worklist files from this folder (the "Database" entry
    // below).
    const QString lists = m_dir.filePath(QStringLiteral("worklists"));
    QVERIFY(QDir().mkpath(storage) && QDir().mkpath(lists));
    // Each entry is scheduled for today, so the query by today's date in this method finds all
    // four.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // Two patients of one name, a name in GB18030 with no character set
    // said, and one in ISO 2022 IR 58.
    QString first = worklistDump(QStringLiteral("ISO_IR 192"), QStringLiteral("王小明"), QStringLiteral("19800115"), today,
                                 QStringLiteral("090000"), QStringLiteral("19"));
    // The dump's patient ID is derived from the last argument, "[P19]" here. Renaming it makes the
    // two patients of one name distinct as P001 and P002, which the cases compare.
    first.replace(QStringLiteral("[P19]"), QStringLiteral("[P001]"));
    QString second = worklistDump(QStringLiteral("ISO_IR 192"), QStringLiteral("王小明"), QStringLiteral("19900220"), today,
                                  QStringLiteral("090100"), QStringLiteral("12"));
    second.replace(QStringLiteral("[P12]"), QStringLiteral("[P002]"));
    writeWorklistFile(lists, QStringLiteral("first"), first, "UTF-8");
    writeWorklistFile(lists, QStringLiteral("second"), second, "UTF-8");
    // With no character set declared and GB18030 bytes, the name cannot be read; the expected
    // result is the placeholder "（姓名无法识别）" plus a recorded problem.
    writeWorklistFile(lists, QStringLiteral("undeclared"), worklistDump(QString(), QStringLiteral("周九"), QStringLiteral("19900101"),
                                                                         today, QStringLiteral("100000"), QStringLiteral("8")),
                      "GB18030");
    // The escape sequences are part of the value, and the file is written as GB18030.
    QString iso2022 = worklistDump(QStringLiteral("\\ISO 2022 IR 58"), QStringLiteral("\x1b$)A刘\x1b$)A芳"), QStringLiteral("19900101"),
                                   today, QStringLiteral("110000"), QStringLiteral("9"));
    writeWorklistFile(lists, QStringLiteral("iso2022"), iso2022, "GB18030");

    // Both ports are taken before Orthanc starts and are written into its configuration. The
    // scheduled times 09:00, 09:01, 10:00 and 11:00 match the answer order the cases expect.
    m_dicomPort = freePort();
    m_httpPort = freePort();
    QJsonObject config{
        {QStringLiteral("Name"), QStringLiteral("qcws test archive")},
        {QStringLiteral("StorageDirectory"), storage},
        {QStringLiteral("IndexDirectory"), storage},
        {QStringLiteral("DicomAet"), QStringLiteral("ORTHANC")},
        {QStringLiteral("DicomPort"), m_dicomPort},
        {QStringLiteral("HttpPort"), m_httpPort},
        {QStringLiteral("RemoteAccessAllowed"), false},
        {QStringLiteral("AuthenticationEnabled"), false},
        // Only the known station may store; a stranger is refused.
        {QStringLiteral("DicomAlwaysAllowStore"), false},
        {QStringLiteral("DicomAlwaysAllowEcho"), true},
        {QStringLiteral("DicomCheckModalityHost"), false},
        {QStringLiteral("DicomModalities"), QJsonObject{{QStringLiteral("station"), QJsonArray{QStringLiteral("QCWS"), QStringLiteral("127.0.0.1"), 104}}}},
        {QStringLiteral("DefaultEncoding"), QStringLiteral("Utf8")},
        {QStringLiteral("Plugins"), QJsonArray{plugin}},
        {QStringLiteral("Worklists"), QJsonObject{{QStringLiteral("Enable"), true}, {QStringLiteral("Database"), lists}}},
        {QStringLiteral("SaveJobs"), false},
    };
    const QString configPath = m_dir.filePath(QStringLiteral("orthanc.json"));
    QFile f(configPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(config).toJson());
    f.close();
    // Orthanc's stdout and stderr both go into orthanc.log inside the temporary folder.
    m_orthanc.setProcessChannelMode(QProcess::MergedChannels);
    m_orthanc.setStandardOutputFile(m_dir.filePath(QStringLiteral("orthanc.log")));
    m_orthanc.start(QStringLiteral("/usr/sbin/Orthanc"), {configPath});
    QVERIFY(m_orthanc.waitForStarted(10000));
    // Both ports must accept connections before the worklist query, or it would race Orthanc's
    // start-up.
    QVERIFY(waitForPort(m_httpPort));
    QVERIFY(waitForPort(m_dicomPort));

    DicomSettings settings;
    settings.stationAeTitle = QStringLiteral("QCWS");
    settings.worklist = {true, QStringLiteral("ORTHANC"), QStringLiteral("127.0.0.1"), m_dicomPort};
    // The query result is checked here, so a failing archive stops the whole test before any case
    // runs.
    const WorklistAnswer answer = queryWorklist(settings, {QDate::currentDate(), {}});
    QVERIFY2(answer.ok, qPrintable(answer.message));
    m_worklist = answer.items;
}

void TestOrthanc::cleanupTestCase()
{
    if (m_orthanc.state() != QProcess::NotRunning) {
        ::kill(pid_t(m_orthanc.processId()), SIGCONT);
        m_orthanc.terminate();
        if (!m_orthanc.waitForFinished(15000))
            m_orthanc.kill();
    }
}

void TestOrthanc::worklistNamesAreWholeOrSaidUnreadable()
{
    QStringList names;
    for (const WorklistItem &item : std::as_const(m_worklist)) {
        names << item.name;
        // Each character of name, department and referring physician must be printable and not
        // U+FFFD. Text is either decoded whole or replaced by the unreadable marker, never
        // half-garbled.
        for (QChar c : item.name + item.department + item.referringPhysician)
            QVERIFY2(c.unicode() >= 0x20 && c != QChar::ReplacementCharacter, qPrintable(item.name));
    }
    QCOMPARE(names, QStringList({"王小明", "王小明", "（姓名无法识别）", "刘芳"}));
    QVERIFY(!m_worklist.at(2).problems.isEmpty());
    QCOMPARE(m_worklist.at(0).patientId, QStringLiteral("P001"));
    QCOMPARE(m_worklist.at(1).studyInstanceUid, StudySecond);
}

// One filing: a new form, the worklist item's fields, both report texts, then the file button,
// which makes the main window send the examination.
void TestOrthanc::fileFrom(WorkstationFixture &f, const WorklistItem &item, const QString &findings)
{
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("新建按钮")), Qt::LeftButton);
    f.window->dicomActions().fillForm(item);
    f.get<QPlainTextEdit>(QStringLiteral("超声所见编辑框"))->setPlainText(findings);
    f.get<QPlainTextEdit>(QStringLiteral("超声提示编辑框"))->setPlainText(ConclusionText);
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("记录备案按钮")), Qt::LeftButton);
}

void TestOrthanc::everyExaminationItsOwnIdentity()
{
    // The archive is shared by all cases, so counts are taken relative to what it already holds.
    const int before = int(instances().size());
    WorkstationFixture f(false, profile(QStringLiteral("QCWS")));
    logInOnNewDatabase(f);
    // 王小明 P001, his corrected report filed again from the same form, then
    // the other 王小明 (P002) at the same minute of the date box.
    fileFrom(f, m_worklist.at(0), FindingsText);
    // The corrected findings go in without a new form, so the same examination is filed a second
    // time.
    f.get<QPlainTextEdit>(QStringLiteral("超声所见编辑框"))->setPlainText(FindingsText + QStringLiteral("已更正。"));
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("记录备案按钮")), Qt::LeftButton);
    fileFrom(f, m_worklist.at(1), FindingsText);
    // Three filings at two instances each. The corrected refiling must add instances rather than
    // replace the first pair.
    QTRY_VERIFY_WITH_TIMEOUT(instances().size() == before + 6, 60000);

    QHash<QString, QStringList> patientsByStudy;
    QSet<QString> sopUids;
    QString reportPdf;
    for (const QJsonValue &v : instances()) {
        const QJsonObject t = tags(v.toString());
        // Collected over all instances. Its size equalling the count proves that no SOP instance
        // UID was reused.
        sopUids << t.value(QStringLiteral("SOPInstanceUID")).toString();
        patientsByStudy[t.value(QStringLiteral("StudyInstanceUID")).toString()] << t.value(QStringLiteral("PatientID")).toString();
        // The instance of this SOP class belonging to P002 is the report PDF checked below. If
        // there are several, the last one listed wins.
        if (t.value(QStringLiteral("PatientID")).toString() == QLatin1String("P002")
            && t.value(QStringLiteral("SOPClassUID")).toString() == QLatin1String("1.2.840.10008.5.1.4.1.1.104.1"))
            reportPdf = v.toString();
    }
    QCOMPARE(sopUids.size(), before + 6);
    // Both filings for P001 stay in one study with four instances, and P002's study holds only its
    // own two.
    QCOMPARE(patientsByStudy.value(StudyFirst), QStringList(4, QStringLiteral("P001")));
    QCOMPARE(patientsByStudy.value(StudySecond), QStringList(2, QStringLiteral("P002")));

    // What the archive holds: the report's text layer gives back the
    // record's characters, and both objects pass the standard's check.
    QVERIFY(!reportPdf.isEmpty());
    const QString dcm = m_dir.filePath(QStringLiteral("report.dcm"));
    const QString pdf = m_dir.filePath(QStringLiteral("report.pdf"));
    QFile file(dcm);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(rest(QStringLiteral("/instances/%1/file").arg(reportPdf)));
    file.close();
    int code = -1;
    run(QStringLiteral("dcm2pdf"), {dcm, pdf}, &code);
    QCOMPARE(code, 0);
    // "-enc UTF-8" and "-" make pdftotext write UTF-8 text to stdout. Compacting both sides
    // removes layout whitespace from the comparison.
    const QString text = compact(run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")}));
    for (const QString &expected : {compact(FindingsText), compact(ConclusionText), QStringLiteral("王小明"), QStringLiteral("超声提示")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + text));
    // Every instance in the archive is checked, including ones stored earlier. The one scratch
    // file is truncated and rewritten each time. Only lines beginning with "Error" fail; warnings
    // pass.
    for (const QJsonValue &v : instances()) {
        QFile object(m_dir.filePath(QStringLiteral("object.dcm")));
        QVERIFY(object.open(QIODevice::WriteOnly));
        object.write(rest(QStringLiteral("/instances/%1/file").arg(v.toString())));
        object.close();
        const QString out = run(QStringLiteral("dciodvfy"), {object.fileName()});
        QVERIFY2(!out.contains(QRegularExpression(QStringLiteral("^Error"), QRegularExpression::MultilineOption)), qPrintable(out));
    }

    // Changed with 保存修改 after it went: a new instance of the same study.
    ExamStore &store = f.ws->examDatabase();
    // recordCount() is used as the number of the most recently filed record, the P002 one. The
    // changed conclusion is what makes the resend a new instance.
    const int last = store.recordCount();
    QVERIFY(store.setField(last, ExamField::Conclusion, ConclusionText + QStringLiteral("，建议复查。")));
    auto *tree = f.get<QTreeView>(QStringLiteral("记录树型框"));
    QModelIndex exam = tree->currentIndex();
    QVERIFY(exam.isValid());
    auto *delegate = qobject_cast<PacsStateDelegate *>(tree->itemDelegate());
    // The resend waits until the tree shows the first send as done, so the new instances are not
    // mixed with the first send still under way.
    QTRY_VERIFY(delegate->decoratedText(exam).endsWith(QStringLiteral(" · 已发送")));
    f.window->dicomActions().sendSelected();
    // Two more instances, both in StudySecond, bring that study from two to four.
    QTRY_VERIFY_WITH_TIMEOUT(instances().size() == before + 8, 60000);
    patientsByStudy.clear();
    for (const QJsonValue &v : instances())
        patientsByStudy[tags(v.toString()).value(QStringLiteral("StudyInstanceUID")).toString()] << QString();
    QCOMPARE(patientsByStudy.value(StudySecond).size(), 4);
}

void TestOrthanc::refusedCallerIsFailedWithItsReason()
{
    // A station the archive does not know: it takes the association and
    // aborts at the C-STORE; after a few times the tree says 发送失败 and why.
    WorkstationFixture f(false, profile(QStringLiteral("STRANGER")));
    logInOnNewDatabase(f);
    fileFrom(f, m_worklist.at(3), FindingsText);
    auto *tree = f.get<QTreeView>(QStringLiteral("记录树型框"));
    const QModelIndex exam = tree->currentIndex();
    auto *delegate = qobject_cast<PacsStateDelegate *>(tree->itemDelegate());
    // The 90 s limit leaves room for the retries before the send is marked failed.
    QTRY_VERIFY_WITH_TIMEOUT(delegate->decoratedText(exam).endsWith(QStringLiteral(" · 发送失败")), 90000);
    DicomActions &dicom = f.window->dicomActions();
    // The tree row is mapped to the workstation's item index, which sendingDetailsOfItem expects.
    const QString details = dicom.sendingDetailsOfItem(exam.data(RecordTreeModel::ItemIndexRole).toInt());
    QVERIFY2(details.contains(QStringLiteral("原因")) && details.contains(QStringLiteral("STRANGER")), qPrintable(details));
    auto *menu = tree->findChild<QMenu *>(QStringLiteral("树形框右键"));
    QAction *action = menu->findChild<QAction *>(QStringLiteral("发送详情菜单项"));
    QVERIFY(action);
    // Clearing the prompt log makes last() come from this menu action alone.
    f.prompt.shown.clear();
    action->trigger();
    QCOMPARE(f.prompt.last(), QStringLiteral("提示|") + details);
}

void TestOrthanc::closingWithASilentArchive()
{
    // The archive stops answering (the process is halted: the system still
    // takes its connections) with three examinations still to send.
    const int before = int(instances().size());
    auto f = std::make_unique<WorkstationFixture>(false, profile(QStringLiteral("QCWS")));
    logInOnNewDatabase(*f);
    // The archive is halted only after login, so the fixture's start-up does not meet a silent
    // archive. All three filings then queue behind a blocked association.
    QVERIFY(::kill(pid_t(m_orthanc.processId()), SIGSTOP) == 0);
    for (int i = 0; i < 3; ++i)
        fileFrom(*f, m_worklist.at(0), FindingsText + QString::number(i));
    const QString queueFolder = QDir(f->paths.accessoryDir).filePath(QStringLiteral("PACS发送队列"));
    // The jobs are files in the queue folder, so they can be counted without the sender.
    QCOMPARE(PacsQueue(queueFolder).jobs().size(), 3);
    QTest::qWait(300); // the sender is inside its first association by now
    QElapsedTimer clock;
    clock.start();
    // Destroying the window must return within 2 s even though the sender is blocked on an archive
    // that never answers.
    f->window.reset();
    const qint64 waited = clock.elapsed();
    qInfo("closing the window with a silent archive and 3 jobs left: %lld ms", waited);
    // The archive is continued before the timing check, so a failing check does not leave it
    // halted.
    QVERIFY(::kill(pid_t(m_orthanc.processId()), SIGCONT) == 0);
    QVERIFY2(waited <= 2000, qPrintable(QString::number(waited)));
    // Nothing lost: the next start sends all three.
    QCOMPARE(PacsQueue(queueFolder).jobs().size(), 3);
    DicomSettings settings;
    settings.stationAeTitle = QStringLiteral("QCWS");
    settings.pacs = {true, QStringLiteral("ORTHANC"), QStringLiteral("127.0.0.1"), m_dicomPort};
    // A fresh link on the same queue folder stands for the next start. Its three jobs at two
    // instances each give six.
    PacsLink next(queueFolder, settings);
    QTRY_VERIFY_WITH_TIMEOUT(instances().size() == before + 6, 60000);
}

QCWS_STORES_MAIN(QApplication, TestOrthanc, "everyExaminationItsOwnIdentity")
#include "tst_orthanc.moc"
