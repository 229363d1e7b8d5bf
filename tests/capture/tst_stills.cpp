// Stills: cutting a frame to the region in both modes, the picture folder
// and its note, file names by the second, the captured-image list with its
// removals and patient-folder moves, and the video sources.

#include "CaptureSession.h"
#include "CaptureSource.h"
#include "CapturedImageList.h"
#include "PictureFolder.h"
#include "Workstation.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using Scope = CapturedImageList::Scope;
// Registering Scope and CaptureMode as metatypes lets them be used as data columns and read with
// QFETCH in the data-driven tests below.
Q_DECLARE_METATYPE(CapturedImageList::Scope)
Q_DECLARE_METATYPE(CaptureMode)

namespace {

// Each pixel tells where it came from.
QImage coordinateFrame(QSize size)
{
    // Red carries x mod 256, green y mod 256 and blue the two 256-pixel block indices, so any
    // saved pixel names its source position: pixel (300, 600) is qRgb(44, 88, 18), since 300/256
    // is 1 (times 16) and 600/256 is 2.
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    return img;
}

// Builds a throwaway workstation whose program, data and desktop directories all lie under one
// temporary directory, so stills and profile writes stay inside it.
struct TempWorkstation
{
    QTemporaryDir dir;
    WorkstationPaths paths;
    std::unique_ptr<Workstation> ws;
    TempWorkstation()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("prog")));
        paths = WorkstationPaths::resolve(dir.filePath(QStringLiteral("prog/qcws")), dir.filePath(QStringLiteral("data")),
                                          dir.filePath(QStringLiteral("Desktop")));
        ws = std::make_unique<Workstation>(paths);
        // prepare runs before any session uses the workstation; the destructor pairs it with
        // shutDown.
        ws->prepare();
    }
    ~TempWorkstation() { ws->shutDown(); }
    // The picture folder under the temporary desktop, where takeStill writes.
    QString folder() const { return PictureFolder::path(paths.desktopDir); }
};

// Five stills in the picture folder, each its own colour, beside a file
// that is not in the list.
QStringList fiveStills(const QString &folder)
{
    QDir().mkpath(folder);
    QStringList paths;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
    for (int i = 0; i < 5; ++i) {
        // Widths 60 to 100 in steps of 10 give each still its own shape as well as colour, so
        // thumbnails of different items compare unequal.
        QImage img(60 + 10 * i, 40, QImage::Format_RGB32);
        img.fill(colours[i]);
        // The names differ only in the last field, so name order in the folder matches list order
        // 0 to 4.
        const QString p = QDir(folder).filePath(QStringLiteral("2024-3-5 9-0-%1.bmp").arg(i));
        img.save(p, "BMP");
        paths << p;
    }
    // other.bmp shares the folder but is never added to a list, so the tests can check that
    // removals and moves leave unlisted files alone.
    QImage other(10, 10, QImage::Format_RGB32);
    other.fill(Qt::black);
    other.save(QDir(folder).filePath(QStringLiteral("other.bmp")), "BMP");
    return paths;
}

QStringList filesIn(const QString &folder)
{
    // Sorted by name, so expected listings are written in that order and compared as whole lists.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestStills : public QObject
{
    Q_OBJECT
private slots:
    void fileNamesAndCaptions_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // File names carry no zero padding; the caption is the base name from its last space
        // onward, the space included.
        QTest::newRow("no leading zeros") << QDateTime(QDate(2024, 3, 5), QTime(14, 5, 33)) << "2024-3-5 14-5-33.bmp" << " 14-5-33";
        QTest::newRow("midnight") << QDateTime(QDate(2025, 12, 31), QTime(0, 0, 0)) << "2025-12-31 0-0-0.bmp" << " 0-0-0";
    }
    void fileNamesAndCaptions()
    {
        QFETCH(QDateTime, time);
        // QTEST compares the result with the row's "name" column.
        QTEST(PictureFolder::stillFileName(time), "name");
        // The caption depends only on the file name, not on the folder part of the path.
        QTEST(PictureFolder::caption(QStringLiteral("/d/超声检查图片/") + PictureFolder::stillFileName(time)), "caption");
    }

    void captionOfOtherNames()
    {
        // The caption starts at the last space, keeps that space and drops only the final
        // extension, so "a b c.x.bmp" gives " c.x"; with no space the whole base name is kept.
        QCOMPARE(PictureFolder::caption(QStringLiteral("/d/a b c.x.bmp")), QStringLiteral(" c.x"));
        QCOMPARE(PictureFolder::caption(QStringLiteral("/d/nameless.jpg")), QStringLiteral("nameless"));
    }

    // ensure creates the picture folder under the given desktop and, when it creates it, writes
    // the note file with exactly the expected bytes.
    void folderNoteInGbk()
    {
        // The note's exact bytes, compared byte for byte, so any change in its text or encoding
        // fails here.
        const QByteArray expected = QByteArray::fromHex(
            "cbb5c3f7a3ba0d0a0d0a2020202020c8edbcfec3bfb4cebdd8cdbcb6bcbbe1b1a3b4e6b5bdb5b1c7b0cec4bcfebcd0d6"
            "d0a3acb2a2cfd4cabeb5bdcdbcc6acc1d0b1edbff2d6d0a1a30d0a2020202020cec4bcfebcd0d6d0cdbcc6acbfc9d2d4"
            "d6b1bdd3cdcfb7c5b5bdd5efb6cfcdbcc6acbff2d6d0b7a2b1a8b8e6a1a30d0a0d0a2020202020b7a2cdeab1a8b8e6ba"
            "f3d3c3b9fdb5c4cdbcc6acb6bcbfc9d2d4c9beb3fda1a3c9beb3fdb4cbcec4bcfebcd0bcb0b4cbcec4bcfebcd0d6d0c8"
            "ced2e2cec4bcfebbf2cec4bcfebcd0b6bcb2bbd3b0cfeccafdbeddbfe2d2d1beadbcc7c2bcb5c4cafdbedda1a30d0a20"
            "2020202020202020200d0a2020202020");
        QTemporaryDir desk;
        const QString folder = PictureFolder::ensure(desk.path());
        // The returned path is the folder name joined to the desktop path.
        QCOMPARE(folder, desk.filePath(QStringLiteral("超声检查图片")));
        QFile note(QDir(folder).filePath(QStringLiteral("说明.txt")));
        QVERIFY(note.open(QIODevice::ReadOnly));
        QCOMPARE(note.readAll(), expected);
        note.close();
        // Only a newly created folder gets the note.
        QVERIFY(note.remove());
        // Calling ensure on the folder that already exists does not write the removed note again.
        PictureFolder::ensure(desk.path());
        QVERIFY(!note.exists());
    }

    void stillInEachMode_data()
    {
        QTest::addColumn<CaptureMode>("mode");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("still");
        QTest::addColumn<QPoint>("origin");
        // Region 100,229 across and 50,100 down of the 458 × 343 area.
        QTest::newRow("card, PAL frame") << CaptureMode::Card << QSize(720, 576) << QSize(360, 167) << QPoint(157, 83);
        // In card mode the region is scaled from the 458 × 343 area to the frame and truncated:
        // for 1024 × 768, 100 × 1024 / 458 = 223.6 gives x 223, 229 × 1024 / 458 = 512, 50 × 768 /
        // 343 = 111.9 gives y 111 and 100 × 768 / 343 = 223.9 gives height 223.
        QTest::newRow("card, XGA frame") << CaptureMode::Card << QSize(1024, 768) << QSize(512, 223) << QPoint(223, 111);
        // In window mode the frame is already the 458 × 343 copy of the screen, so the region is
        // cut unscaled.
        QTest::newRow("window copy") << CaptureMode::Window << QSize(458, 343) << QSize(229, 100) << QPoint(100, 50);
    }
    void stillInEachMode()
    {
        QFETCH(CaptureMode, mode);
        QFETCH(QSize, frame);
        QFETCH(QSize, still);
        QFETCH(QPoint, origin);
        TempWorkstation t;
        CaptureSession s(*t.ws, QSize(592, 231));
        s.setMode(mode);
        // CaptureRegion lists left, width, top and height, matching the across and down pairs
        // above.
        s.setRegion(CaptureRegion{100, 229, 50, 100});
        // commitRegion writes only the profile keys it is given; here it gets all four.
        s.commitRegion({QStringLiteral("jtqzb"), QStringLiteral("jtqkd"), QStringLiteral("jtqdb"), QStringLiteral("jtqgd")});
        // The frame canvas gives the resolution the region is scaled to in card mode.
        s.setFrameCanvas(frame);
        const QImage source = coordinateFrame(frame);
        // The still's file name comes from the time passed in here.
        const QString path = s.takeStill(source, QDateTime(QDate(2024, 3, 5), QTime(14, 5, 33)));
        QCOMPARE(path, QDir(t.folder()).filePath(QStringLiteral("2024-3-5 14-5-33.bmp")));
        const QImage saved(path);
        QCOMPARE(saved.size(), still);
        // Comparing both corner pixels with the coordinate frame checks the origin and the size of
        // the cut at once.
        QCOMPARE(saved.pixel(0, 0), source.pixel(origin));
        QCOMPARE(saved.pixel(still.width() - 1, still.height() - 1),
                 source.pixel(origin + QPoint(still.width() - 1, still.height() - 1)));
        // Only the still and the note end up in the folder.
        QCOMPARE(filesIn(t.folder()), (QStringList{"2024-3-5 14-5-33.bmp", "说明.txt"}));
    }

    void stillsInOneSecondEachGetAFile()
    {
        TempWorkstation t;
        CaptureSession s(*t.ws, QSize(592, 231));
        s.setFrameCanvas(QSize(720, 576));
        const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)};
        // 100 ms past the second, so stills at +0, +400 and +800 ms all fall within 9:07:01.
        const QDateTime at(QDate(2024, 3, 5), QTime(9, 7, 1, 100));
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            QImage frame(720, 576, QImage::Format_RGB32);
            frame.fill(colours[i]);
            paths << s.takeStill(frame, at.addMSecs(400 * i));
        }
        // Within one second the second and third stills get -2 and -3 suffixes; in name order '-'
        // comes before '.', so the suffixed files list first.
        QCOMPARE(filesIn(t.folder()),
                 (QStringList{"2024-3-5 9-7-1-2.bmp", "2024-3-5 9-7-1-3.bmp", "2024-3-5 9-7-1.bmp", "说明.txt"}));
        QCOMPARE(paths, (QStringList{QDir(t.folder()).filePath("2024-3-5 9-7-1.bmp"), QDir(t.folder()).filePath("2024-3-5 9-7-1-2.bmp"),
                                     QDir(t.folder()).filePath("2024-3-5 9-7-1-3.bmp")}));
        // Each file holds its own still.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QImage(paths[i]).pixel(10, 10), colours[i]);
        // The caption keeps the suffix.
        QCOMPARE(PictureFolder::caption(paths[1]), QStringLiteral(" 9-7-1-2"));
        // A free name is used as it is; a still whose first name was freed again takes it.
        QVERIFY(QFile::remove(paths[0]));
        QImage frame(720, 576, QImage::Format_RGB32);
        frame.fill(Qt::white);
        // The name is the first free one in the sequence rather than a running count: once the
        // plain name is deleted, the next still in that second takes it again.
        QCOMPARE(s.takeStill(frame, at), paths[0]);
        // A new second starts again without a suffix.
        QCOMPARE(QFileInfo(s.takeStill(frame, at.addSecs(1))).fileName(), QStringLiteral("2024-3-5 9-7-2.bmp"));
    }

    void modeAndRegionAreWrittenAtOnce()
    {
        TempWorkstation t;
        CaptureSession s(*t.ws, QSize(472, 184));
        // A new session starts in card mode.
        QCOMPARE(s.mode(), CaptureMode::Card);
        s.setMode(CaptureMode::Window);
        // setMode writes cjfs at once and updates the workstation settings, with no commit needed.
        QCOMPARE(t.ws->profile().read("set", "cjfs"), QStringLiteral("1"));
        QVERIFY(!t.ws->settings().cardCapture);
        s.setMode(CaptureMode::Card);
        // Card mode keeps the cjfs key but empties it: reading with the default "x" still returns
        // an empty string.
        QVERIFY(t.ws->profile().contains("set", "cjfs"));
        QCOMPARE(t.ws->profile().read("set", "cjfs", "x"), QString());

        s.setFrameCanvas(QSize(720, 576));
        s.setRegion(CaptureRegion{10, 200, 30, 150});
        // Only jtqkd is committed, so jtqzb stays absent from the profile.
        s.commitRegion({QStringLiteral("jtqkd")});
        QCOMPARE(t.ws->profile().read("set", "jtqkd"), QStringLiteral("200"));
        QVERIFY(!t.ws->profile().contains("set", "jtqzb"));
        // The grab size is the region scaled to the 720 × 576 frame and truncated: 200 × 720 / 458
        // = 314.4 and 150 × 576 / 343 = 251.9.
        QCOMPARE(s.sizes().grab, QSize(314, 251));
    }

    void removals_data()
    {
        QTest::addColumn<int>("action");   // 0 one item, 1 up to it, 2 clear
        QTest::addColumn<int>("k");
        QTest::addColumn<bool>("deleteFiles");
        QTest::addColumn<QList<int>>("left");
        QTest::addColumn<QList<int>>("deleted");
        QTest::newRow("删此项不删文件") << 0 << 1 << false << QList<int>{0, 2, 3, 4} << QList<int>{};
        QTest::newRow("删此项且删文件") << 0 << 4 << true << QList<int>{0, 1, 2, 3} << QList<int>{4};
        QTest::newRow("删此项及之前项不删文件, third of five") << 1 << 2 << false << QList<int>{3, 4} << QList<int>{};
        QTest::newRow("删此项及之前项且删文件") << 1 << 2 << true << QList<int>{3, 4} << QList<int>{0, 1, 2};
        QTest::newRow("清空不删除图片") << 2 << -1 << false << QList<int>{} << QList<int>{};
        QTest::newRow("清空且删除图片") << 2 << -1 << true << QList<int>{} << QList<int>{0, 1, 2, 3, 4};
    }
    void removals()
    {
        QFETCH(int, action);
        QFETCH(int, k);
        QFETCH(bool, deleteFiles);
        QFETCH(QList<int>, left);
        QFETCH(QList<int>, deleted);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("超声检查图片"));
        const QStringList stills = fiveStills(folder);
        // 75 is the thumbnail size, matching the makeThumbnail calls below.
        CapturedImageList list(75);
        for (const QString &p : stills)
            list.add(p);
        QCOMPARE(list.count(), 5);
        // The spy is attached after the adds, so only the removal's signals are counted.
        QSignalSpy changed(&list, &CapturedImageList::changed);
        if (action == 0)
            list.remove(k, deleteFiles);
        else if (action == 1)
            list.removeUpTo(k, deleteFiles);
        else
            list.clear(deleteFiles);
        // Each operation emits changed exactly once, however many items it removes.
        QCOMPARE(changed.count(), 1);
        QStringList expectedPaths;
        for (int i : left)
            expectedPaths << stills.at(i);
        QCOMPARE(list.paths(), expectedPaths);
        QCOMPARE(list.thumbnails().size(), left.size());
        // Thumbnails stay in step with the paths after removal.
        for (int i = 0; i < left.size(); ++i)
            QCOMPARE(list.thumbnails().at(i), makeThumbnail(stills.at(left.at(i)), 75));
        // Files are deleted only for removed items, and only when deleteFiles is set.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(QFileInfo::exists(stills.at(i)), !deleted.contains(i));
        // Even clearing with deletion leaves the unlisted other.bmp.
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("other.bmp"))));
    }

    void thumbnailsAreWhiteSquares()
    {
        QTemporaryDir dir;
        const QStringList stills = fiveStills(dir.path());
        // The 60 × 40 still is fitted into a 64 square on white, leaving white bands above and
        // below it.
        const QImage t = makeThumbnail(stills.at(0), 64);   // 60 × 40 red
        QCOMPARE(t.size(), QSize(64, 64));
        QCOMPARE(t.pixel(32, 32), qRgb(255, 0, 0));
        QCOMPARE(t.pixel(32, 5), qRgb(255, 255, 255));
        // A missing file gives an all-white thumbnail instead of a failure.
        QCOMPARE(makeThumbnail(dir.filePath(QStringLiteral("gone.bmp")), 75).pixel(37, 37), qRgb(255, 255, 255));
    }

    void patientFolderNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folder");
        QTest::newRow("empty") << "" << "";
        // Ordinary spaces and the ideographic space U+3000 both count as blanks to trim.
        QTest::newRow("blanks only") << QStringLiteral("  \u3000 ") << "";
        QTest::newRow("outer blanks trimmed, inner kept") << QStringLiteral("  张 三\u3000") << QStringLiteral("张 三");
        // Only separators are replaced with underscores, so ".." stays when other text follows it.
        QTest::newRow("cannot climb out") << "../x" << ".._x";
        QTest::newRow("no separators") << QStringLiteral("/王\\五/") << QStringLiteral("_王_五_");
        // A name that is only ".." after trimming becomes a single underscore.
        QTest::newRow("dot dot alone") << " .. " << "_";
    }
    void patientFolderNames()
    {
        QFETCH(QString, typed);
        QTEST(PictureFolder::patientFolderName(typed), "folder");
    }

    void moveToPatient_data()
    {
        QTest::addColumn<Scope>("scope");
        QTest::addColumn<int>("k");
        QTest::addColumn<QList<int>>("left");
        // AllPictures ignores k; UpToCurrent moves items 0 to k and FromCurrent moves k to the
        // end.
        QTest::newRow("AllPictures") << Scope::AllPictures << 2 << QList<int>{};
        QTest::newRow("UpToCurrent") << Scope::UpToCurrent << 1 << QList<int>{2, 3, 4};
        QTest::newRow("FromCurrent") << Scope::FromCurrent << 3 << QList<int>{0, 1, 2};
    }
    void moveToPatient()
    {
        QFETCH(Scope, scope);
        QFETCH(int, k);
        QFETCH(QList<int>, left);
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("超声检查图片"));
        const QStringList stills = fiveStills(base);
        CapturedImageList list(75);
        for (const QString &p : stills)
            list.add(p);
        // One still has vanished and another's target is taken: both stay
        // where they are (or gone), and their items go all the same.
        QFile::remove(stills.at(1));
        const QString patient = QDir(base).filePath(QStringLiteral("张 三"));
        QDir().mkpath(patient);
        // A file with still 3's name already sits in the patient folder, holding four bytes.
        QFile taken(QDir(patient).filePath(QFileInfo(stills.at(3)).fileName()));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("kept");
        taken.close();

        // moveToPatient reports success even with a missing file and a taken target.
        QVERIFY(list.moveToPatient(scope, k, base, QStringLiteral("张 三")));
        QStringList expectedPaths;
        for (int i : left)
            expectedPaths << stills.at(i);
        QCOMPARE(list.paths(), expectedPaths);
        for (int i = 0; i < 5; ++i) {
            const bool inScope = !left.contains(i);
            const QString moved = QDir(patient).filePath(QFileInfo(stills.at(i)).fileName());
            if (i == 1) {
                QVERIFY(!QFileInfo::exists(stills.at(i)));
            } else if (i == 3) {
                // A taken target is not overwritten: the four-byte file stays, and the still stays
                // in the base folder.
                QCOMPARE(QFileInfo::exists(stills.at(i)), true);
                QCOMPARE(QFileInfo(moved).size(), 4);
            } else {
                QCOMPARE(QFileInfo::exists(stills.at(i)), !inScope);
                QCOMPARE(QFileInfo::exists(moved), inScope);
            }
        }
        // The unlisted file stays where it was.
        QVERIFY(QFileInfo::exists(QDir(base).filePath(QStringLiteral("other.bmp"))));
    }

    void syntheticSourceDeliversImagesOnThisThread()
    {
        SyntheticSource source(QSize(720, 576));
        QThread *mine = QThread::currentThread();
        bool elsewhere = false;
        // Each frame signal checks which thread it arrived on.
        connect(&source, &CaptureSource::frameArrived, this, [&] {
            elsewhere = elsewhere || QThread::currentThread() != mine;
        });
        // latestFrame is null before start.
        QVERIFY(source.latestFrame().isNull());
        QVERIFY(source.start());
        // waitForFrame takes a timeout in milliseconds and returns whether a frame arrived.
        QVERIFY(source.waitForFrame(2000));
        QCOMPARE(source.latestFrame().size(), QSize(720, 576));
        const QImage first = source.latestFrame();
        QVERIFY(source.waitForFrame(2000));
        // Successive synthetic frames differ, so a stale frame fails here.
        QVERIFY(source.latestFrame() != first);   // the picture moves
        const QList<CaptureSource::Format> formats = source.formats();
        const auto onScreen = std::find_if(formats.begin(), formats.end(), [](const CaptureSource::Format &f) {
            return f.resolution == QSize(458, 343);
        });
        QVERIFY(onScreen != formats.end());
        // setFormat takes an index into formats(), so the iterator is turned into one.
        source.setFormat(int(onScreen - formats.begin()));
        QVERIFY(source.waitForFrame(2000));
        QCOMPARE(source.latestFrame().size(), QSize(458, 343));
        QVERIFY(!elsewhere);
        source.stop();
        QVERIFY(!source.isRunning());
        // After stop no frame arrives within 200 ms.
        QVERIFY(!source.waitForFrame(200));
    }

    void choosingASource()
    {
        // syntheticResolution reads "synthetic:WxH" and falls back to 720 × 576 when there is no
        // size or a dimension is zero.
        QCOMPARE(syntheticResolution(QStringLiteral("synthetic:1024x768")), QSize(1024, 768));
        QCOMPARE(syntheticResolution(QStringLiteral("synthetic")), QSize(720, 576));
        QCOMPARE(syntheticResolution(QStringLiteral("synthetic:0x9")), QSize(720, 576));
        // createCaptureSource returns a SyntheticSource for a synthetic spec, with the size from
        // the spec.
        auto s = createCaptureSource(QStringLiteral("synthetic:1024x768"));
        auto *synthetic = qobject_cast<SyntheticSource *>(s.get());
        QVERIFY(synthetic);
        QCOMPARE(synthetic->resolution(), QSize(1024, 768));
        // A machine without a device: the source says it cannot start.
        CameraSource none{QCameraDevice()};
        QVERIFY(!none.start());
        QVERIFY(!none.isRunning());
        QVERIFY(none.latestFrame().isNull());
    }
};

QTEST_MAIN(TestStills)
#include "tst_stills.moc"
