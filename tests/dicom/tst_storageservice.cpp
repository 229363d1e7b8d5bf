// The station's storage service against DCMTK's own storescu, started here
// on 127.0.0.1: objects made with dump2dcm, dcmcrle and img2dcm arrive
// whole in the spool and are drawn and read as the machine meant them;
// what must be refused is refused and leaves nothing behind.
#include "DicomAssociation.h"
#include "Profile.h"
#include "ReceivedObject.h"
#include "StorageService.h"

#include "DicomDumps.h"
#include "DicomTestPeers.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Machine is the caller title storescu uses by default and one of the two the service accepts;
// SECOND is the other, used after refusals to show the listener still works.
const QString Machine = u"USMACHINE"_s;
const QString Station = u"QCWS"_s;

// One pixel to check in a received picture: its column, row and expected colour, compared channel
// by channel within a tolerance.
struct Pixel
{
    int x, y;
    QColor colour;
};

} // namespace

// The registration lets QTest::addColumn and QFETCH carry a list of Pixel through the data tables
// of pictures().
Q_DECLARE_METATYPE(QList<Pixel>)

class TestStorageService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void callers_data();
    void callers();
    void pictures_data();
    void pictures();
    void refusals_data();
    void refusals();
    void reportMeasurements();
    void halfReceivedIsSweptWholeSurvives();
    void brokenOffLeavesNothing();

private:
    QString make(const QString &name, const QString &dump);
    QString raw(const QString &name, const QByteArray &bytes);
    int send(const QString &file, const QString &caller = Machine, QString *output = nullptr,
             const QStringList &options = {});
    QStringList spooled() const;

    // Holds the spool, every generated dump, raw pixel file, lookup table and DICOM object for the
    // whole run.
    QTemporaryDir m_dir;
    // Picked free once in initTestCase and reused when the service is restarted on the same spool.
    int m_port = 0;
    StorageService *m_service = nullptr;
    // Paths from the service's stored signal, in arrival order; init() clears them so each test
    // counts only its own arrivals.
    QStringList m_stored;
    // Reason texts from the refused signal; tests look for a fragment in the last one.
    QStringList m_refused;
};

void TestStorageService::initTestCase()
{
    QVERIFY(m_dir.isValid());
    DicomAssociation::initialise();
    m_port = freePort();
    m_service = new StorageService(m_dir.filePath(u"spool"_s), this);
    connect(m_service, &StorageService::stored, this, [this](const QString &p) { m_stored << p; });
    connect(m_service, &StorageService::refused, this, [this](const QString &r) { m_refused << r; });
    QString error;
    // Only Machine and SECOND are accepted callers, which the STRANGER row of refusals depends on.
    QVERIFY2(m_service->start(Station, DicomReceiver{true, m_port, {Machine, u"SECOND"_s}}, &error), qPrintable(error));
    // waitForPort blocks until the service accepts connections, so the first storescu does not
    // race the listener.
    QVERIFY(waitForPort(m_port));
}

void TestStorageService::cleanupTestCase()
{
    // halfReceivedIsSweptWholeSurvives restarts the shared service, so it is expected to be
    // running here and stopped after.
    m_service->stop();
    QVERIFY(!m_service->isRunning());
}

void TestStorageService::init()
{
    m_stored.clear();
    m_refused.clear();
    // Removes whole objects a previous test left pending so the spool comparisons start empty; the
    // 接收中 directory is not touched here.
    for (const QString &p : m_service->spool().pending())
        QFile::remove(p);
}

// Writes the bytes under the temporary directory by relative name and returns the full path; QFile
// creates no directories, so a name with a subdirectory needs that directory to exist.
QString TestStorageService::raw(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// The dump text is saved beside the object and converted with dump2dcm in explicit little endian;
// an empty return marks a failed conversion, caught later by QVERIFY(!file.isEmpty()).
QString TestStorageService::make(const QString &name, const QString &dump)
{
    const QString dumpPath = raw(name + u".dump"_s, dump.toUtf8());
    const QString path = m_dir.filePath(name + u".dcm"_s);
    int code = -1;
    const QString out = run(u"dump2dcm"_s, {u"--write-xfer-little"_s, dumpPath, path}, &code);
    if (code != 0)
        qWarning("%s", qPrintable(out));
    return code == 0 ? path : QString();
}

// Runs storescu once and returns its exit code, 0 when the store succeeded; extra options come
// before the titles, host, port and file, and the output is handed back only when asked for.
int TestStorageService::send(const QString &file, const QString &caller, QString *output, const QStringList &options)
{
    int code = -1;
    const QString out = run(u"storescu"_s, options + QStringList{u"-aet"_s, caller, u"-aec"_s, Station, u"127.0.0.1"_s,
                                                                QString::number(m_port), file}, &code);
    if (output)
        *output = out;
    return code;
}

// Whole objects waiting in the spool plus any file in the 接收中 directory, so an empty list means
// nothing, finished or partial, was left behind.
QStringList TestStorageService::spooled() const
{
    QStringList all = m_service->spool().pending();
    all += QDir(m_dir.filePath(u"spool/接收中"_s)).entryList(QDir::Files);
    return all;
}

void TestStorageService::callers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("invalid");
    // Blank input gives no titles and no rejects; an empty list is how the receiver accepts any
    // caller.
    QTest::newRow("empty takes any caller") << u"  "_s << QStringList() << QStringList();
    // Blanks, ASCII commas, the full-width comma and backslashes all separate titles, and the
    // repeated US1 is kept once, in first-seen order.
    QTest::newRow("blanks, commas, backslashes")
        << u"US1, US2\\US3，US1"_s << QStringList{u"US1"_s, u"US2"_s, u"US3"_s} << QStringList();
    // ABCDEFGHIJKLMNOPQ has 17 characters, one more than a DICOM AE title may hold, so it is
    // rejected along with the non-ASCII title while US1 survives.
    QTest::newRow("too long and not ASCII")
        << u"US1 ABCDEFGHIJKLMNOPQ 超声"_s << QStringList{u"US1"_s} << QStringList{u"ABCDEFGHIJKLMNOPQ"_s, u"超声"_s};
}

void TestStorageService::callers()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, invalid);
    QStringList rejected;
    QCOMPARE(aeTitleList(typed, &rejected), titles);
    QCOMPARE(rejected, invalid);
    // Kept in the profile and read back the same.
    Profile profile(m_dir.filePath(u"set.dll"_s));
    DicomSettings settings;
    // Enabled flag and port are fixed so the round trip compares the whole receiver setting, read
    // back through a fresh Profile on the same file.
    settings.receiver = {true, 4242, titles};
    QVERIFY(settings.save(profile));
    QCOMPARE(DicomSettings::load(Profile(m_dir.filePath(u"set.dll"_s))).receiver, settings.receiver);
}

void TestStorageService::pictures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QList<Pixel>>("pixels");
    // Dumps name their raw data files by relative path, so dump2dcm must run with the temporary
    // directory as the current one.
    QDir::setCurrent(m_dir.path());

    const QByteArray gray = QByteArray::fromHex("00326496c8fa6464");
    raw(u"gray.raw"_s, gray);
    QByteArray wide;
    // One row of four 16-bit little-endian samples: 0, 1000, 2000 and 3000.
    for (quint16 v : {0, 1000, 2000, 3000})
        wide.append(char(v & 0xff)).append(char(v >> 8));
    raw(u"wide.raw"_s, wide);
    // Window centre 100 and width 101, used by the first 8-bit row; the no-window row below shows
    // pixel (2,0) stores 100, which this window maps to mid gray 128.
    const QString window = u"(0028,1050) DS [100]\n(0028,1051) DS [101]\n"_s;
    const QString mono = make(u"mono"_s, imageDump(u"1.2.3.100.1"_s, 4, 2, u"MONOCHROME2"_s, 1, 8, u"gray.raw"_s, window));
    QTest::newRow("8 bit through its window")
        << mono << 1 << 0 << QList<Pixel>{{0, 0, QColor(0, 0, 0)}, {2, 0, QColor(128, 128, 128)}, {3, 0, QColor(255, 255, 255)}};
    QTest::newRow("8 bit, no window: as stored")
        << make(u"nowindow"_s, imageDump(u"1.2.3.100.2"_s, 4, 2, u"MONOCHROME2"_s, 1, 8, u"gray.raw"_s)) << 1 << 0
        << QList<Pixel>{{0, 0, QColor(0, 0, 0)}, {2, 0, QColor(100, 100, 100)}, {1, 1, QColor(250, 250, 250)}};
    // Without a window the frame's own range 0 to 3000 is stretched over 0 to 255, so sample 1000
    // becomes 255 × 1000 / 3000 = 85.
    QTest::newRow("16 bit, no window: the frame's range")
        << make(u"widenowindow"_s, imageDump(u"1.2.3.100.8"_s, 4, 1, u"MONOCHROME2"_s, 1, 16, u"wide.raw"_s)) << 1 << 0
        << QList<Pixel>{{0, 0, QColor(0, 0, 0)}, {1, 0, QColor(85, 85, 85)}, {3, 0, QColor(255, 255, 255)}};
    {
        int code = -1;
        // dcmcrle recompresses the windowed 8-bit object with RLE; the row expects the same pixels
        // as the uncompressed one, and an empty path if the tool failed.
        run(u"dcmcrle"_s, {mono, m_dir.filePath(u"rle.dcm"_s)}, &code);
        QTest::newRow("RLE") << (code == 0 ? m_dir.filePath(u"rle.dcm"_s) : QString()) << 1 << 0
                             << QList<Pixel>{{0, 0, QColor(0, 0, 0)}, {2, 0, QColor(128, 128, 128)}, {3, 0, QColor(255, 255, 255)}};
    }
    // Centre 2000, width 2001: sample 2000 lands at 128, while 0 and 3000 lie beyond the window's
    // ends and clip to black and white.
    QTest::newRow("16 bit through its window")
        << make(u"wide"_s, imageDump(u"1.2.3.100.3"_s, 4, 1, u"MONOCHROME2"_s, 1, 16, u"wide.raw"_s,
                                     u"(0028,1050) DS [2000]\n(0028,1051) DS [2001]\n"_s))
        << 1 << 0 << QList<Pixel>{{0, 0, QColor(0, 0, 0)}, {2, 0, QColor(128, 128, 128)}, {3, 0, QColor(255, 255, 255)}};
    raw(u"rgb.raw"_s, QByteArray::fromHex("ff0000" "0000ff"));
    // Two interleaved 8-bit RGB pixels that must come back unchanged.
    QTest::newRow("RGB") << make(u"rgb"_s, imageDump(u"1.2.3.100.4"_s, 2, 1, u"RGB"_s, 3, 8, u"rgb.raw"_s)) << 1 << 0
                         << QList<Pixel>{{0, 0, QColor(255, 0, 0)}, {1, 0, QColor(0, 0, 255)}};
    // YBR_FULL of pure red and pure blue.
    raw(u"ybr.raw"_s, QByteArray::fromHex("4c55ff" "1dff6b"));
    // The two YBR_FULL pixels must convert back to pure red and pure blue within the tolerance of
    // 3.
    QTest::newRow("YBR") << make(u"ybr"_s, imageDump(u"1.2.3.100.5"_s, 2, 1, u"YBR_FULL"_s, 3, 8, u"ybr.raw"_s)) << 1 << 0
                         << QList<Pixel>{{0, 0, QColor(255, 0, 0)}, {1, 0, QColor(0, 0, 255)}};
    QByteArray red, green, blue;
    for (int i = 0; i < 256; ++i) {
        // Each palette channel has 256 16-bit entries: red climbs from 0 to 65535 in steps of 257,
        // green stays 0 and blue falls the same way, so the lowest index draws blue and the
        // highest red.
        const quint16 up = quint16(i * 257), down = quint16((255 - i) * 257);
        red.append(char(up & 0xff)).append(char(up >> 8));
        green.append(2, 0);
        blue.append(char(down & 0xff)).append(char(down >> 8));
    }
    raw(u"red.lut"_s, red);
    raw(u"green.lut"_s, green);
    raw(u"blue.lut"_s, blue);
    raw(u"palette.raw"_s, QByteArray::fromHex("00ff"));
    QString lut;
    // Each descriptor reads 256 entries, first mapped value 0, 16 bits per entry, for red, green
    // and blue in turn.
    for (const char *c : {"1101", "1102", "1103"})
        lut += u"(0028,%1) US 256\\0\\16\n"_s.arg(QLatin1String(c));
    lut += u"(0028,1201) OW =red.lut\n(0028,1202) OW =green.lut\n(0028,1203) OW =blue.lut\n"_s;
    QTest::newRow("palette")
        << make(u"palette"_s, imageDump(u"1.2.3.100.6"_s, 2, 1, u"PALETTE COLOR"_s, 1, 8, u"palette.raw"_s, lut)) << 1 << 0
        << QList<Pixel>{{0, 0, QColor(0, 0, 255)}, {1, 0, QColor(255, 0, 0)}};
    raw(u"loop.raw"_s, QByteArray::fromHex("00000000" "80808080" "ffffffff"));
    // Three 2×2 frames; frame 1, the second, is drawn and checked, and the reader must count all
    // three.
    QTest::newRow("loop of three frames")
        << make(u"loop"_s, imageDump(u"1.2.3.100.7"_s, 2, 2, u"MONOCHROME2"_s, 1, 8, u"loop.raw"_s, {}, 3)) << 3 << 1
        << QList<Pixel>{{0, 0, QColor(128, 128, 128)}, {1, 1, QColor(128, 128, 128)}};
    // JPEG baseline as img2dcm wraps a JPEG file: a secondary capture.
    QImage picture(16, 16, QImage::Format_RGB32);
    // A flat colour keeps JPEG loss small, so the centre pixel can be checked with the wider
    // tolerance pictures() gives this row.
    picture.fill(QColor(200, 30, 40));
    picture.save(m_dir.filePath(u"picture.jpg"_s), "JPEG", 95);
    int code = -1;
    // -k puts the patient name into the object img2dcm builds around the JPEG file.
    run(u"img2dcm"_s, {u"-k"_s, u"PatientName=LI^SI"_s, m_dir.filePath(u"picture.jpg"_s), m_dir.filePath(u"jpeg.dcm"_s)}, &code);
    QTest::newRow("JPEG baseline") << (code == 0 ? m_dir.filePath(u"jpeg.dcm"_s) : QString()) << 1 << 0
                                   << QList<Pixel>{{8, 8, QColor(200, 30, 40)}};
}

void TestStorageService::pictures()
{
    QFETCH(QString, file);
    QFETCH(int, frames);
    QFETCH(int, frame);
    QFETCH(QList<Pixel>, pixels);
    QVERIFY(!file.isEmpty());
    // storescu offers a compressed object's own transfer syntax when told to, as a machine does.
    QStringList options;
    if (file.endsWith(u"rle.dcm"_s))
        options << u"-xr"_s;
    else if (file.endsWith(u"jpeg.dcm"_s))
        options << u"-xy"_s;
    QString out;
    QCOMPARE(send(file, Machine, &out, options), 0);
    // Waits up to 20 s for the stored signal; on timeout the message shows storescu's output and
    // any refusal reasons.
    QVERIFY2(QTest::qWaitFor([this] { return !m_stored.isEmpty(); }, 20000), qPrintable(out + m_refused.join(u'\n')));
    QCOMPARE(m_stored.size(), 1);
    ReceivedObject object;
    QString error;
    // Reading the spooled file back checks what was actually written, not only the signal.
    QVERIFY2(ReceivedObjectReader::read(m_stored.first(), &object, &error), qPrintable(error));
    QCOMPARE(object.kind, ReceivedObject::Kind::Image);
    QCOMPARE(object.frames, frames);
    // Frames are counted from 0, as the loop row's frame 1 of 3 shows.
    const QImage image = ReceivedObjectReader::frame(m_stored.first(), frame, &error);
    QVERIFY2(!image.isNull(), qPrintable(error));
    for (const Pixel &p : pixels) {
        const QColor c = image.pixelColor(p.x, p.y);
        // Lossy JPEG is allowed 12 per channel; every other row gets 3, room for rounding in
        // windowing and colour conversion.
        const int tolerance = QTest::currentDataTag() == QLatin1String("JPEG baseline") ? 12 : 3;
        QVERIFY2(std::abs(c.red() - p.colour.red()) <= tolerance && std::abs(c.green() - p.colour.green()) <= tolerance
                     && std::abs(c.blue() - p.colour.blue()) <= tolerance,
                 qPrintable(u"(%1,%2) is %3, not %4"_s.arg(p.x).arg(p.y).arg(c.name(), p.colour.name())));
    }
}

void TestStorageService::refusals_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("reason");   // part of the refusal the service reports; empty: storescu alone knows
    QTest::addColumn<QString>("answer");   // what storescu was told
    QDir::setCurrent(m_dir.path());
    raw(u"gray.raw"_s, QByteArray::fromHex("00326496c8fa6464"));
    const QString good = make(u"good"_s, imageDump(u"1.2.3.200.1"_s, 4, 2, u"MONOCHROME2"_s, 1, 8, u"gray.raw"_s));
    // STRANGER is not an accepted title, so the association is rejected and the reported refusal
    // names the caller.
    QTest::newRow("sender not accepted") << good << u"STRANGER"_s << u"STRANGER"_s << u"Calling AE Title Not Recognized"_s;
    raw(u"short.raw"_s, QByteArray::fromHex("00326496c8"));
    // The pixel file is shorter than a 4×2 frame at 8 bits needs, so the service must refuse it as
    // 不完整 and answer storescu with status 0xa900.
    QTest::newRow("pixels cut off") << make(u"short"_s, imageDump(u"1.2.3.200.2"_s, 4, 2, u"MONOCHROME2"_s, 1, 8, u"short.raw"_s))
                                    << Machine << u"不完整"_s << u"0xa900"_s;
    QString ct = imageDump(u"1.2.3.200.3"_s, 4, 2, u"MONOCHROME2"_s, 1, 8, u"gray.raw"_s);
    // Replacing the SOP class UID in the dump makes storescu offer a class the service has no
    // presentation context for; negotiation fails, and no refusal reason is expected from the
    // service.
    ct.replace(u"1.2.840.10008.5.1.4.1.1.6.1"_s, u"1.2.840.10008.5.1.4.1.1.2"_s);
    QTest::newRow("a class it does not take") << make(u"ct"_s, ct) << Machine << QString() << u"No presentation context"_s;
    // A structured report whose root CONTAINER carries no content items.
    QTest::newRow("report without content")
        << make(u"empty-report"_s, header(u"1.2.840.10008.5.1.4.1.1.88.33"_s, u"1.2.3.200.4"_s) + u"(0040,a040) CS [CONTAINER]\n"_s)
        << Machine << u"没有内容"_s << u"0xa900"_s;
}

void TestStorageService::refusals()
{
    QFETCH(QString, file);
    QFETCH(QString, caller);
    QFETCH(QString, reason);
    QFETCH(QString, answer);
    QVERIFY(!file.isEmpty());
    QString out;
    // -d makes storescu print debug output, where the negotiation result and response status
    // appear; the exit code is ignored because these sends fail.
    send(file, caller, &out, {u"-d"_s});
    if (!reason.isEmpty()) {
        QVERIFY2(QTest::qWaitFor([this] { return !m_refused.isEmpty(); }, 20000), qPrintable(out));
        QVERIFY2(m_refused.last().contains(reason), qPrintable(m_refused.last()));
    }
    // storescu was told why.
    QVERIFY2(out.contains(answer, Qt::CaseInsensitive), qPrintable(out.right(1500)));
    // Gives the service time to store anything it wrongly accepted before checking that nothing
    // was stored or left.
    QTest::qWait(200);
    QVERIFY(m_stored.isEmpty());
    QCOMPARE(spooled(), QStringList());
    // The service still takes what it should after a refusal.
    QCOMPARE(send(make(u"after"_s, imageDump(u"1.2.3.200.9"_s, 4, 2, u"MONOCHROME2"_s, 1, 8, u"gray.raw"_s)), u"SECOND"_s), 0);
    QVERIFY(QTest::qWaitFor([this] { return m_stored.size() == 1; }, 20000));
}

void TestStorageService::reportMeasurements()
{
    // Two fetuses; for fetus 1 a mean with its single values and the
    // machine's choice; a side; an unknown code; a unit in cm.
    auto fetus = [](const QString &id) {
        return contentItem(u"HAS OBS CONTEXT"_s, u"TEXT"_s,
                           codeItem(u"0040,a043"_s, u"11951-1"_s, u"LN"_s, u"Fetus ID"_s) + u"(0040,a160) UT [%1]\n"_s.arg(id));
    };
    const QString mean = codeModifier(u"121401"_s, u"DCM"_s, u"R-00317"_s, u"SRT"_s);
    const QString chosen = codeModifier(u"121404"_s, u"DCM"_s, u"121410"_s, u"DCM"_s);
    const QString right = contentItem(u"HAS CONCEPT MOD"_s, u"CODE"_s,
                                      codeItem(u"0040,a043"_s, u"272741003"_s, u"SCT"_s, u"Laterality"_s)
                                          + codeItem(u"0040,a168"_s, u"24028007"_s, u"SCT"_s, u"Right"_s));
    const QString group1 = contentItem(
        u"CONTAINS"_s, u"CONTAINER"_s,
        codeItem(u"0040,a043"_s, u"125002"_s, u"DCM"_s, u"Fetal Biometry"_s) + u"(0040,a050) CS [SEPARATE]\n"_s
            + content(fetus(u"1"_s) + numItem(u"11820-8"_s, u"LN"_s, u"Biparietal Diameter"_s, u"4.51"_s, u"cm"_s)
                      + numItem(u"11820-8"_s, u"LN"_s, u"Biparietal Diameter"_s, u"4.55"_s, u"cm"_s, mean)
                      + numItem(u"11984-2"_s, u"LN"_s, u"Head Circumference"_s, u"168"_s, u"mm"_s, chosen)));
    const QString group2 = contentItem(
        u"CONTAINS"_s, u"CONTAINER"_s,
        codeItem(u"0040,a043"_s, u"125002"_s, u"DCM"_s, u"Fetal Biometry"_s) + u"(0040,a050) CS [SEPARATE]\n"_s
            + content(fetus(u"B"_s) + numItem(u"11820-8"_s, u"LN"_s, u"Biparietal Diameter"_s, u"44"_s, u"mm"_s)));
    const QString others = numItem(u"11726-7"_s, u"LN"_s, u"Peak Systolic Velocity"_s, u"0.62"_s, u"m/s"_s, right)
        + numItem(u"99999-1"_s, u"99X"_s, u"Vendor thing"_s, u"3"_s, u"mm"_s);
    // The report holds two fetal biometry groups, then the velocity with its side and the vendor
    // measurement at top level.
    const QString file = make(u"report"_s, reportDump(u"1.2.3.300.1"_s, content(group1 + group2 + others)));
    QVERIFY(!file.isEmpty());
    QString out;
    QCOMPARE(send(file, Machine, &out), 0);
    QVERIFY2(QTest::qWaitFor([this] { return !m_stored.isEmpty(); }, 20000), qPrintable(out));
    ReceivedObject object;
    QString error;
    QVERIFY2(ReceivedObjectReader::read(m_stored.first(), &object, &error), qPrintable(error));
    QCOMPARE(object.kind, ReceivedObject::Kind::Report);
    QCOMPARE(object.patientName, u"张三"_s);
    QCOMPARE(object.patientId, u"P7"_s);
    QCOMPARE(object.accessionNumber, u"ACC7"_s);
    const ReceivedMeasurements ms = ReceivedObjectReader::measurements(m_stored.first(), &error);
    // Six measurements: three for fetus 1, one for fetus B, the velocity and the vendor item, in
    // document order.
    QCOMPARE(ms.size(), 6);
    using D = ReceivedMeasurement::Derivation;
    // Compares every read field of the measurement at index i against the expected values.
    auto check = [&](int i, const char *code, double value, const char *unit, D derivation, bool isChosen, int fetusNumber,
                     const QString &side) {
        const ReceivedMeasurement &m = ms.at(i);
        QCOMPARE(m.code, QString::fromLatin1(code));
        QCOMPARE(m.value, value);
        QCOMPARE(m.unit, QString::fromLatin1(unit));
        QCOMPARE(m.derivation, derivation);
        QCOMPARE(m.chosen, isChosen);
        QCOMPARE(m.fetus, fetusNumber);
        QCOMPARE(m.laterality, side);
    };
    check(0, "11820-8", 4.51, "cm", D::None, false, 1, {});
    check(1, "11820-8", 4.55, "cm", D::Mean, false, 1, {});
    check(2, "11984-2", 168, "mm", D::None, true, 1, {});
    // Fetus identifiers are numbered in order of appearance, so "B" becomes 2; 44 mm stays in mm
    // with no unit conversion.
    check(3, "11820-8", 44, "mm", D::None, false, 2, {});
    // A measurement outside any fetus context gets fetus 0, and the Right laterality modifier
    // reads back as 右.
    check(4, "11726-7", 0.62, "m/s", D::None, false, 0, u"右"_s);
    // The measurement with an unknown code is still read, keeping its coding scheme.
    QCOMPARE(ms.at(5).scheme, u"99X"_s);
}

void TestStorageService::halfReceivedIsSweptWholeSurvives()
{
    raw(u"gray.raw"_s, QByteArray::fromHex("00326496c8fa6464"));
    QDir::setCurrent(m_dir.path());
    // One whole object reaches the spool before the half-received file is added.
    QCOMPARE(send(make(u"kept"_s, imageDump(u"1.2.3.400.1"_s, 4, 2, u"MONOCHROME2"_s, 1, 8, u"gray.raw"_s))), 0);
    QVERIFY(QTest::qWaitFor([this] { return m_stored.size() == 1; }, 20000));
    // What a killed run left: one whole object, one half-received file.
    const QString half = m_dir.filePath(u"spool/接收中/999-1.part"_s);
    raw(u"spool/接收中/999-1.part"_s, QByteArray(100, 'x'));
    // Stopping frees the port for a second service on the same spool directory.
    m_service->stop();
    StorageService again(m_dir.filePath(u"spool"_s));
    QString error;
    // An empty title list accepts any caller; starting is where the half-received file must be
    // swept.
    QVERIFY2(again.start(Station, DicomReceiver{true, m_port, {}}, &error), qPrintable(error));
    QVERIFY(!QFile::exists(half));
    // The whole object stays pending under the same path the stored signal reported.
    QCOMPARE(again.spool().pending(), m_stored);
    again.stop();
    // The shared service comes back with its original titles for the tests that follow, after the
    // second one has released the port.
    QVERIFY2(m_service->start(Station, DicomReceiver{true, m_port, {Machine, u"SECOND"_s}}, &error), qPrintable(error));
}

void TestStorageService::brokenOffLeavesNothing()
{
    // A loop of 100 MB, its sender stopped in the middle and killed.
    QDir::setCurrent(m_dir.path());
    QFile big(m_dir.filePath(u"big.raw"_s));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // 100 frames of 1 MiB, 1024×1024 at 8 bits, so the transfer lasts long enough to be stopped
    // midway.
    const QByteArray frame(1024 * 1024, char(0x40));
    for (int i = 0; i < 100; ++i)
        big.write(frame);
    big.close();
    const QString file = make(u"big"_s, imageDump(u"1.2.3.600.1"_s, 1024, 1024, u"MONOCHROME2"_s, 1, 8, u"big.raw"_s, {}, 100));
    QVERIFY(!file.isEmpty());
    // The raw file is no longer needed once the object exists, which halves the disk this test
    // holds.
    QFile::remove(big.fileName());
    QProcess sender;
    sender.start(u"storescu"_s, {u"-aet"_s, Machine, u"-aec"_s, Station, u"127.0.0.1"_s, QString::number(m_port), file});
    const QDir arriving(m_dir.filePath(u"spool/接收中"_s));
    // Size of the first file in 接收中, or -1 while none exists.
    auto arrivingSize = [&arriving] {
        const QFileInfoList parts = arriving.entryInfoList(QDir::Files);
        return parts.isEmpty() ? qint64(-1) : parts.first().size();
    };
    // The sender is stopped only after bytes have reached the partial file.
    QVERIFY(QTest::qWaitFor([&] { return arrivingSize() > 0; }, 20000));
    ::kill(pid_t(sender.processId()), SIGSTOP);
    // What was on its way when the sender stopped still arrives: wait until the file stops growing.
    qint64 before = -2;
    // before starts at -2, a value arrivingSize never returns, so the loop runs at least once; it
    // ends when two reads 200 ms apart match, or after 50 rounds, about 10 s.
    for (int i = 0; i < 50 && arrivingSize() != before; ++i) {
        before = arrivingSize();
        QTest::qWait(200);
    }
    // If the object already stored or no partial file remains, the stop came too late; the sender
    // is killed and the case skipped.
    if (!m_stored.isEmpty() || before < 0) {
        ::kill(pid_t(sender.processId()), SIGKILL);
        sender.waitForFinished();
        QSKIP("the sender was done before it could be stopped");
    }
    ::kill(pid_t(sender.processId()), SIGKILL);
    sender.waitForFinished();
    QVERIFY(QTest::qWaitFor([this] { return !m_refused.isEmpty(); }, 20000));
    QVERIFY2(m_refused.last().contains(u"接收中断"_s), qPrintable(m_refused.last()));
    QVERIFY(m_stored.isEmpty());
    // Neither a spooled object nor the partial file may remain.
    QCOMPARE(spooled(), QStringList());
    QFile::remove(file);
}

QTEST_GUILESS_MAIN(TestStorageService)
#include "tst_storageservice.moc"
