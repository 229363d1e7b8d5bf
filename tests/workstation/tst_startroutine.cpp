/*
 * Checks the start-up work without a window. It covers where WorkstationPaths::resolve places
 * working files and the help file, and what Workstation::prepare lays down, moves over and
 * removes. It also covers the desktop launcher and icon written by finishStart and
 * StartRoutine::ensureDesktopLauncher, how settings are loaded, defaulted and clamped from a
 * profile, and which layout a screen height selects. freshPaths gives each test its own numbered
 * root holding a stub program file. The same counter names the profile file of each settings row,
 * so no two cases share files inside the one QTemporaryDir.
 */
#include "DesktopLauncher.h"
#include "FileBytes.h"
#include "Profile.h"
#include "StartRoutine.h"
#include "TextCodec.h"
#include "Workstation.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates the parent folders first, since the targets often lie in folders that do not exist yet,
// and truncates any earlier content.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

} // namespace

class TestStartRoutine : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared by freshPaths and the settings rows, and incremented before use, so the first root is
    // named 1.
    int m_case = 0;

    // A fresh program folder, user data folder and desktop for each test.
    WorkstationPaths freshPaths()
    {
        const QString root = m_dir.filePath(QString::number(++m_case));
        QDir().mkpath(root + QStringLiteral("/prog"));
        // A stub file stands at the program path so that the program file exists on disk for
        // resolve and the launcher.
        writeAll(root + QStringLiteral("/prog/qcws"), "#!");
        return WorkstationPaths::resolve(root + QStringLiteral("/prog/qcws"), root + QStringLiteral("/data"),
                                         root + QStringLiteral("/Desktop"));
    }

private slots:
    // Where the program folder cannot hold the accessory folder, the help
    // file follows the working files into the user's data folder, so that it
    // can still be restored there.
    void helpFileLivesWhereThePagesCanWriteIt()
    {
        const WorkstationPaths portable = freshPaths();
        // With nothing in the way, the help file sits directly in the program folder.
        QCOMPARE(portable.helpFile, portable.programDir + QStringLiteral("/晴川超声工作站使用帮助.chm"));

        const QString root = m_dir.filePath(QStringLiteral("blocked"));
        QDir().mkpath(root + QStringLiteral("/prog"));
        // A plain file holding the accessory folder's name keeps that folder from being made.
        // resolve then places both the accessory folder and the help file under the data folder.
        writeAll(root + QStringLiteral("/prog/工作站附属文件"), "not a folder");
        const WorkstationPaths p = WorkstationPaths::resolve(root + QStringLiteral("/prog/qcws"), root + QStringLiteral("/data"),
                                                             root + QStringLiteral("/Desktop"));
        QCOMPARE(p.accessoryDir, root + QStringLiteral("/data/工作站附属文件"));
        QCOMPARE(p.helpFile, root + QStringLiteral("/data/晴川超声工作站使用帮助.chm"));
    }

    // The installed program (<prefix>/bin/qcws beside <prefix>/share/qcws)
    // keeps its files in the user's data folder even where its own folder
    // could be written (root running /usr/bin/qcws): nothing is made beside
    // it. A copy of it in any other folder stays portable.
    void installedProgramKeepsNothingBesideIt()
    {
        const QString root = m_dir.filePath(QStringLiteral("installed"));
        const QString bin = root + QStringLiteral("/usr/bin");
        writeAll(bin + QStringLiteral("/qcws"), "#!");
        QVERIFY(QDir().mkpath(root + QStringLiteral("/usr/share/qcws/help")));
        // A second copy outside the bin and share layout; it must be treated as portable.
        writeAll(root + QStringLiteral("/copy/qcws"), "#!");

        const WorkstationPaths p = WorkstationPaths::resolve(bin + QStringLiteral("/qcws"), root + QStringLiteral("/data"),
                                                             root + QStringLiteral("/Desktop"));
        QCOMPARE(p.accessoryDir, root + QStringLiteral("/data/工作站附属文件"));
        QCOMPARE(p.settingsFile, root + QStringLiteral("/data/工作站附属文件/set.dll"));
        QCOMPARE(p.helpFile, root + QStringLiteral("/data/晴川超声工作站使用帮助.chm"));
        // No prepare() runs here, so resolve itself must create the accessory folder; bin must
        // still hold only qcws.
        QVERIFY(QFileInfo(p.accessoryDir).isDir());
        QCOMPARE(QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("qcws")});

        const WorkstationPaths copy = WorkstationPaths::resolve(root + QStringLiteral("/copy/qcws"), root + QStringLiteral("/data"),
                                                                root + QStringLiteral("/Desktop"));
        QCOMPARE(copy.accessoryDir, root + QStringLiteral("/copy/工作站附属文件"));
        QCOMPARE(copy.helpFile, root + QStringLiteral("/copy/晴川超声工作站使用帮助.chm"));
    }

    // The desktop launcher shows our icon: an absolute Icon path to the PNG
    // drawn from the built-in SVG, kept beside the working files.
    void launcherCarriesOurIcon()
    {
        const WorkstationPaths p = freshPaths();
        Workstation ws(p);
        QVERIFY(ws.prepare());
        // The launcher is written by finishStart, not by prepare, so both run before the desktop
        // is read.
        ws.finishStart();
        const QDir desktop(p.desktopDir);
        const QStringList launchers = desktop.entryList({QStringLiteral("*.desktop")});
        QCOMPARE(launchers.size(), 1);
        const QString text = QString::fromUtf8(readAll(desktop.filePath(launchers.first())));
        const QString icon = StartRoutine::launcherIconPath(p);
        QVERIFY(QFileInfo(icon).isAbsolute());
        // The Icon line must stand on a line of its own, with a newline before and after it. On
        // failure, the message prints the whole launcher text.
        QVERIFY2(text.contains(QStringLiteral("\nIcon=") + icon + QLatin1Char('\n')), qPrintable(text));
        const QImage image(icon);
        QCOMPARE(image.size(), QSize(256, 256));
        // Drawn, not blank: the corners are clear and the middle is not.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QVERIFY(qAlpha(image.pixel(128, 128)) > 0);
        // A second start leaves an identical picture alone.
        QFile f(icon);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5));
        // The icon's modification time is pushed to a fixed past time. If ensureDesktopLauncher
        // rewrote the file, the time would change, so an unchanged time shows the identical
        // picture was left alone.
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        f.close();
        StartRoutine::ensureDesktopLauncher(p);
        QCOMPARE(QFileInfo(icon).lastModified(), old);
        // Another picture in its place (not drawn by us) is drawn again.
        QImage other(16, 16, QImage::Format_ARGB32);
        other.fill(Qt::red);
        // A 16 by 16 red square replaces the icon. The next call must draw the 256 by 256 picture
        // back, as the size and centre alpha show.
        QVERIFY(other.save(icon, "PNG"));
        StartRoutine::ensureDesktopLauncher(p);
        QCOMPARE(QImage(icon).size(), QSize(256, 256));
        QVERIFY(qAlpha(QImage(icon).pixel(128, 128)) > 0);
        ws.shutDown();
    }

    // A fresh folder must get both personal files at exactly 742 bytes. They must end in CRLF and
    // have every newline part of a CRLF, which the equal counts show, and survive a TextCodec
    // round trip byte for byte. The scratch pair must exist and be open, and only finishStart may
    // add the launcher.
    void firstRunLaysDownWorkingFiles()
    {
        const WorkstationPaths p = freshPaths();
        QCOMPARE(p.accessoryDir, p.programDir + QStringLiteral("/工作站附属文件"));
        {
            Workstation ws(p);
            QVERIFY(ws.prepare());
            for (const QString &f : {p.personalTemplateFile, p.personalNoteFile}) {
                const QByteArray b = readAll(f);
                QCOMPARE(b.size(), 742);
                QVERIFY(b.endsWith("\r\n"));
                QCOMPARE(b.count("\r\n"), b.count("\n"));
                QCOMPARE(TextCodec::encode(TextCodec::decode(b)), b);
            }
            QVERIFY(readAll(p.personalTemplateFile).startsWith(TextCodec::encode(QStringLiteral("[肝脏]\r\n正常=肝脏形态大小正常，"))));
            QVERIFY(readAll(p.personalNoteFile).startsWith(TextCodec::encode(QStringLiteral("[个人备注]\r\n普通器官备注="))));
            QVERIFY(QFile::exists(p.scratchDatabase));
            QVERIFY(QFile::exists(RecordStore::companionPath(p.scratchDatabase)));
            QVERIFY(ws.scratchDatabase().isOpen());
            // The launcher waits for the window's first picture.
            QVERIFY(!DesktopLauncher::existsFor(p.desktopDir, p.programFile));
            ws.finishStart();
            QVERIFY(DesktopLauncher::existsFor(p.desktopDir, p.programFile));
            // Reading the settings did not create the profile.
            QVERIFY(!QFile::exists(p.settingsFile));
            ws.shutDown();
        }
        // After shutDown and the end of the scope, both files of the scratch pair are gone.
        QVERIFY(!QFile::exists(p.scratchDatabase));
        QVERIFY(!QFile::exists(RecordStore::companionPath(p.scratchDatabase)));
    }


    // A profile in the program folder with ztdx=12 wins over the one already at settingsFile with
    // ztdx=9, and the old copy is removed. The old personal template and logo picture move into
    // place, and a fresh personal note is laid down. The stale files are removed, leaving qcws as
    // the only file in the program folder.
    void migrationAndStaleFiles()
    {
        const WorkstationPaths p = freshPaths();
        writeAll(p.programDir + QStringLiteral("/set.dll"), "[set]\r\nztdx=12\r\n");
        writeAll(p.settingsFile, "[set]\r\nztdx=9\r\n");
        writeAll(p.programDir + QStringLiteral("/个人模板.txt"), TextCodec::encode(QStringLiteral("[旧]\r\n")));
        writeAll(p.programDir + QStringLiteral("/标志图片.bmp"), "BM");
        for (const char *stale : {"临时图片.bmp", "临时图片.jpg", "排序库.edb", "排序库.edt", "临时库.edb", "临时库.edt"})
            writeAll(p.programDir + QLatin1Char('/') + QString::fromUtf8(stale), "x");
        Workstation ws(p);
        QVERIFY(ws.prepare());
        QCOMPARE(ws.settings().reportFontSize, 12);
        QVERIFY(!QFile::exists(p.programDir + QStringLiteral("/set.dll")));
        QCOMPARE(readAll(p.personalTemplateFile), TextCodec::encode(QStringLiteral("[旧]\r\n")));
        QCOMPARE(readAll(p.accessoryDir + QStringLiteral("/标志图片.bmp")), QByteArray("BM"));
        QCOMPARE(readAll(p.personalNoteFile).size(), 742);
        const QStringList left = QDir(p.programDir).entryList(QDir::Files);
        QCOMPARE(left, QStringList({"qcws"}));
    }

    // Each row: profile content, then what the settings say and what the file says afterwards.
    void settingsDefaultsAndClamping_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QByteArray>("fileAfter");
        // From these rows, jtqzb is the left, jtqdb the top, jtqkd the width and jtqgd the height.
        // For example, jtqkd=600 comes out as 458 and jtqzb=-5 as 0, and the clamped values are
        // written back into the file.
        QTest::newRow("region clamped and written back")
            << QByteArray("[set]\r\njtqkd=600\r\njtqzb=-5\r\n") << "region" << "0,0,458,343"
            << QByteArray("[set]\r\njtqkd=458\r\njtqzb=0\r\n");
        QTest::newRow("height and top clamped") << QByteArray("[set]\r\njtqgd=400\r\njtqdb=-1\r\n") << "region"
                                                << "0,0,458,343" << QByteArray("[set]\r\njtqgd=343\r\njtqdb=0\r\n");
        QTest::newRow("values in range untouched") << QByteArray("[set]\r\njtqkd=200\r\njtqzb=30\r\n") << "region"
                                                   << "30,0,200,343" << QByteArray("[set]\r\njtqkd=200\r\njtqzb=30\r\n");
        // dzh=3 gives the caption 床号 and dzh=7 gives none. In both cases the file is left as it
        // was.
        QTest::newRow("dzh 3 is bed number") << QByteArray("[dz]\r\ndzh=3\r\n") << "caption" << "床号" << QByteArray("[dz]\r\ndzh=3\r\n");
        QTest::newRow("dzh 7 gives no caption") << QByteArray("[dz]\r\ndzh=7\r\n") << "caption" << "" << QByteArray("[dz]\r\ndzh=7\r\n");
        // With no profile every setting takes its default, and loading must not create the file,
        // as checked at the end.
        QTest::newRow("no profile: defaults") << QByteArray() << "all"
                                              << "10|XX医院超声影像报告单|16K|彩超|卡|默认|地址|默认" << QByteArray();
        QTest::newRow("report options")
            << TextCodec::encode(QStringLiteral("[set]\r\nbgdbt=晴川医院\r\nbgdzz=1\r\nbgdlx=1\r\ncjfs=1\r\nztdx=14\r\nxsanniu=显示\r\n[BZTP]\r\nbztp=不显\r\n"))
            << "all" << "14|晴川医院|A4|B超|视频框|显示|地址|不显" << QByteArray();
        // Entries are split on §, and a trailing § adds no empty entry. 外科, which has an empty
        // value, is still listed as a department.
        QTest::newRow("lists") << TextCodec::encode(QStringLiteral("[sjks]\r\n内科=王医生§李医生§\r\n外科=\r\n[jcys]\r\njcysxm=甲§乙§\r\n"))
                               << "lists" << "内科,外科|甲,乙" << QByteArray();
        // Undecodable bytes and non-numeric values fall back to the defaults, 10 for the font size
        // and 458 for the width.
        QTest::newRow("garbage values give defaults")
            << QByteArray("\xFF\xFF\r\n[set]\r\nztdx=abc\r\njtqkd=\xC0\r\n") << "garbage" << "10,458" << QByteArray();
    }
    void settingsDefaultsAndClamping()
    {
        QFETCH(QByteArray, profile);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        QFETCH(QByteArray, fileAfter);
        const QString path = m_dir.filePath(QStringLiteral("set-%1.dll").arg(++m_case));
        if (!profile.isEmpty())
            writeAll(path, profile);
        Profile prof(path);
        const WorkstationSettings s = WorkstationSettings::load(prof);
        QString got;
        if (check == QStringLiteral("region"))
            got = QStringLiteral("%1,%2,%3,%4").arg(s.regionLeft).arg(s.regionTop).arg(s.regionWidth).arg(s.regionHeight);
        else if (check == QStringLiteral("caption"))
            got = s.addressCaption;
        else if (check == QStringLiteral("all"))
            got = QStringList({QString::number(s.reportFontSize), s.reportTitle(), s.a4Paper ? "A4" : "16K",
                               s.colourReport ? "彩超" : "B超", s.cardCapture ? "卡" : "视频框", s.templateButton,
                               s.addressCaption, s.logoChoice})
                      .join(QLatin1Char('|'));
        else if (check == QStringLiteral("lists"))
            got = s.departments.join(QLatin1Char(',')) + QLatin1Char('|') + s.examiningDoctors.join(QLatin1Char(','));
        else if (check == QStringLiteral("garbage"))
            got = QStringLiteral("%1,%2").arg(s.reportFontSize).arg(s.regionWidth);
        QCOMPARE(got, expected);
        // An empty fileAfter means the row makes no claim about the file's bytes.
        if (!fileAfter.isEmpty())
            QCOMPARE(readAll(path), fileAfter);
        if (profile.isEmpty())
            QVERIFY(!QFile::exists(path));
    }

    void layoutChoice_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("small");
        // The threshold is 900: 899 picks the small layout, 900 does not, and forcing picks it at
        // any height.
        QTest::newRow("899 high") << 899 << false << true;
        QTest::newRow("900 high") << 900 << false << false;
        QTest::newRow("forced small on 1080") << 1080 << true << true;
    }
    void layoutChoice()
    {
        QFETCH(int, height);
        QFETCH(bool, forced);
        QFETCH(bool, small);
        QCOMPARE(StartRoutine::useSmallLayout(height, forced), small);
    }

    // A launcher made under another name for the same program file counts as present, so
    // ensureDesktopLauncher adds no second one. A launcher for a different program is left in
    // place, and targetOf reports its Exec path without the %f argument.
    void launcherUnderAnyNameIsRecognised()
    {
        const WorkstationPaths p = freshPaths();
        QVERIFY(DesktopLauncher::create(p.desktopDir, QStringLiteral("我的工作站"), p.programFile, p.programDir));
        writeAll(p.desktopDir + QStringLiteral("/other.desktop"), "[Desktop Entry]\nExec=/usr/bin/other %f\n");
        StartRoutine::ensureDesktopLauncher(p);
        QCOMPARE(QDir(p.desktopDir).entryList(QDir::Files),
                 QStringList({"other.desktop", "我的工作站.desktop"}));
        QCOMPARE(DesktopLauncher::targetOf(p.desktopDir + QStringLiteral("/other.desktop")), QStringLiteral("/usr/bin/other"));
    }
};

QTEST_GUILESS_MAIN(TestStartRoutine)
#include "tst_startroutine.moc"
