// The machine's pictures and measurements in the real main window: storescu
// sends to the storage service the settings switched on; a still lands in
// the captured-image list, a report's values in the list beside the
// findings and, on "填入测量值", in the blanks of the findings text; an
// object of another patient waits in "待认领" until it is claimed.
#include "../DicomDumps.h"
#include "../DicomTestPeers.h"

#include "CapturePage.h"
#include "FrameStrip.h"
#include "MeasurementPanel.h"
#include "PictureFolder.h"
#include "ReceiveActions.h"
#include "ReceiveWindow.h"
#include "StorageService.h"
#include "WorkstationFixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QStandardPaths>
#include <QTreeWidget>

class TestReceiveActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void picturesAndMeasurementsReachTheExamination();

private:
    QString make(const QString &name, const QString &dump);
    void send(const QString &file, int port);

    QTemporaryDir m_dir;
};

void TestReceiveActions::initTestCase()
{
    for (const char *tool : {"storescu", "dump2dcm"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    QDir::setCurrent(m_dir.path());
    QFile pixels(m_dir.filePath(u"gray.raw"_s));
    QVERIFY(pixels.open(QIODevice::WriteOnly));
    pixels.write(QByteArray(64 * 48, char(0x80)));
}

QString TestReceiveActions::make(const QString &name, const QString &dump)
{
    const QString dumpPath = m_dir.filePath(name + u".dump"_s);
    QFile f(dumpPath);
    f.open(QIODevice::WriteOnly);
    f.write(dump.toUtf8());
    f.close();
    const QString path = m_dir.filePath(name + u".dcm"_s);
    int code = -1;
    const QString out = run(u"dump2dcm"_s, {dumpPath, path}, &code);
    return code == 0 ? path : QString();
}

void TestReceiveActions::send(const QString &file, int port)
{
    QVERIFY(!file.isEmpty());
    int code = -1;
    const QString out = run(u"storescu"_s, {u"-aet"_s, u"USMACHINE"_s, u"-aec"_s, u"QCWS"_s, u"127.0.0.1"_s,
                                            QString::number(port), file}, &code);
    QVERIFY2(code == 0, qPrintable(out));
}

void TestReceiveActions::picturesAndMeasurementsReachTheExamination()
{
    const int port = freePort();
    const QByteArray profile = u"[dicom]\r\naet=QCWS\r\nrxon=1\r\nrxport=%1\r\nrxcallers=USMACHINE\r\n"_s.arg(port).toLatin1();
    WorkstationFixture f(false, profile);
    f.prompt.fileNames.enqueue(f.db(u"exams"_s));
    QTest::mouseClick(f.get<QPushButton>(u"新建数据库按钮"_s), Qt::LeftButton);
    QTest::mouseClick(f.get<QPushButton>(u"确定登录按钮"_s), Qt::LeftButton);
    QVERIFY(f.ws->loggedIn());
    QVERIFY(waitForPort(port));
    f.get<QLineEdit>(u"姓名编辑框"_s)->setText(u"张三"_s);
    ReceiveActions &receive = f.window->receiveActions();
    CapturedImageList &images = f.window->capturePage().images();

    // A still of this patient: saved and listed as a video still is.
    send(make(u"still"_s, imageDump(u"1.2.3.500.1"_s, 64, 48, u"MONOCHROME2"_s, 1, 8, u"gray.raw"_s)), port);
    QVERIFY(QTest::qWaitFor([&] { return images.count() == 1; }, 20000));
    const QString still = images.paths().first();
    QCOMPARE(QFileInfo(still).absolutePath(), QFileInfo(PictureFolder::path(f.paths.desktopDir)).absoluteFilePath());
    QVERIFY(QFileInfo(still).fileName().endsWith(u".bmp"_s));
    QCOMPARE(QImage(still).size(), QSize(64, 48));

    // Its measurements: listed, then filled into the findings' blanks.
    const QString report = reportDump(
        u"1.2.3.500.2"_s,
        content(numItem(u"11820-8"_s, u"LN"_s, u"Biparietal Diameter"_s, u"4.52"_s, u"cm"_s)
                + numItem(u"11963-6"_s, u"LN"_s, u"Femur Length"_s, u"31"_s, u"mm"_s)
                + numItem(u"11948-7"_s, u"LN"_s, u"Fetal Heart Rate"_s, u"142"_s, u"/min"_s)
                + numItem(u"99999-1"_s, u"99X"_s, u"Vendor thing"_s, u"3"_s, u"mm"_s)));
    send(make(u"report"_s, report), port);
    MeasurementPanel *panel = receive.measurements();
    QVERIFY(QTest::qWaitFor([&] { return panel->set().rows().size() == 4; }, 20000));
    auto *list = panel->findChild<QTreeWidget *>(u"测量值列表"_s);
    QCOMPARE(list->topLevelItemCount(), 4);
    QCOMPARE(list->topLevelItem(0)->text(0), u"双顶径"_s);
    QCOMPARE(list->topLevelItem(0)->text(1), u"45.2"_s);
    QCOMPARE(list->topLevelItem(3)->text(5), MeasurementSet::stateText(MeasurementSet::State::UnknownCode));
    // On the large layout the list is a page beside 快捷模板, which stays in front.
    auto *tabs = f.get<QTabWidget>(u"模板高级选择夹"_s);
    QCOMPARE(tabs->tabText(tabs->indexOf(panel)), u"测量值(4)"_s);
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(!receive.measurementWindow());

    auto *findings = f.get<QPlainTextEdit>(u"超声所见编辑框"_s);
    const QString blank = u"颅骨光环完整，双顶径mm，头围mm，股骨长mm，心率次/分，律齐。"_s;
    findings->setPlainText(blank);
    QTest::mouseClick(panel->findChild<QPushButton *>(u"填入测量值按钮"_s), Qt::LeftButton);
    const QString filled = u"颅骨光环完整，双顶径45.2mm，头围mm，股骨长31mm，心率142次/分，律齐。"_s;
    QCOMPARE(findings->toPlainText(), filled);
    QCOMPARE(panel->marked().size(), 3);
    QCOMPARE(findings->extraSelections().size(), 3);
    QCOMPARE(list->topLevelItem(0)->text(5), MeasurementSet::stateText(MeasurementSet::State::Used));
    // One undo gives every blank back and the values are unused again.
    QTest::mouseClick(panel->findChild<QPushButton *>(u"撤销填入按钮"_s), Qt::LeftButton);
    QCOMPARE(findings->toPlainText(), blank);
    QVERIFY(findings->extraSelections().isEmpty());
    QCOMPARE(list->topLevelItem(0)->text(5), MeasurementSet::stateText(MeasurementSet::State::Ready));
    // The quick-template panel's text gets its numbers at once; typing ends the colour.
    findings->clear();
    QTest::mouseClick(f.window->findChild<QWidget *>(u"大中晚孕选择框"_s), Qt::LeftButton);
    QTest::mouseClick(f.window->findChild<QPushButton *>(u"大快速描述按钮"_s), Qt::LeftButton);
    const QString generated = findings->toPlainText();
    QVERIFY2(generated.contains(u"双顶径45.2mm，头围mm，"_s) && generated.contains(u"股骨长31mm"_s)
                 && generated.contains(u"心率142次/分"_s),
             qPrintable(generated));
    QCOMPARE(findings->extraSelections().size(), 3);
    QTest::keyClick(findings, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(findings, u"x"_s);
    QVERIFY(findings->extraSelections().isEmpty());

    // Another patient's still waits in 待认领 until it is claimed.
    QString other = imageDump(u"1.2.3.500.3"_s, 64, 48, u"MONOCHROME2"_s, 1, 8, u"gray.raw"_s);
    other.replace(u"[张三]"_s, u"[王五]"_s).replace(u"[P7]"_s, u"[P9]"_s).replace(u"[ACC7]"_s, u"[ACC9]"_s);
    send(make(u"other"_s, other), port);
    ReceiveWindow *window = receive.window();
    QVERIFY(QTest::qWaitFor([&] { return window->unclaimed().size() == 1; }, 20000));
    QCOMPARE(images.count(), 1);
    auto *unclaimed = window->findChild<QListWidget *>(u"待认领列表"_s);
    QVERIFY(unclaimed->item(0)->text().startsWith(u"王五"_s));
    QTest::mouseClick(window->findChild<QPushButton *>(u"认领按钮"_s), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return images.count() == 2; }, 20000));
    QCOMPARE(unclaimed->count(), 0);

    // A loop opens the strip; the frames picked become stills.
    QFile loop(m_dir.filePath(u"loop.raw"_s));
    QVERIFY(loop.open(QIODevice::WriteOnly));
    for (const char shade : {'\x10', '\x80', '\xf0'})
        loop.write(QByteArray(64 * 48, shade));
    loop.close();
    send(make(u"loop"_s, imageDump(u"1.2.3.500.4"_s, 64, 48, u"MONOCHROME2"_s, 1, 8, u"loop.raw"_s, {}, 3)), port);
    QVERIFY(QTest::qWaitFor([&] { return receive.frameStrip() != nullptr; }, 20000));
    FrameStrip *strip = receive.frameStrip();
    QCOMPARE(strip->findChild<QListWidget *>(u"帧列表"_s)->count(), 3);
    strip->selectFrames({0, 2});
    QTest::mouseClick(strip->findChild<QPushButton *>(u"保留所选帧按钮"_s), Qt::LeftButton);
    QCOMPARE(images.count(), 4);
    QCOMPARE(QImage(images.paths().at(2)).pixelColor(5, 5), QColor(0x10, 0x10, 0x10));
    QCOMPARE(QImage(images.paths().at(3)).pixelColor(5, 5), QColor(0xf0, 0xf0, 0xf0));
    QCOMPARE(receive.handled(), receive.received());
    // Nothing is left in the spool once everything was shown.
    QCOMPARE(receive.service().spool().pending(), QStringList());
}

QTEST_MAIN(TestReceiveActions)
#include "tst_receiveactions.moc"
