/*
 * Checks Profile, which reads and writes a bracketed-section, key=value settings file, against a
 * file named set.dll in a temporary folder. init removes that file before each test. A test then
 * seeds raw bytes with setBytes, drives Profile, and compares the whole file with bytes(), so
 * layout, line ends, a byte-order mark and GBK text (built with gbk) are checked byte for byte.
 * Names are matched ignoring case. New keys go to the end of their section and new sections to the
 * end of the file. Names typed by a user pass through Profile::safeName, which turns brackets and
 * equals signs into their full-width forms, and a semicolon as well when it comes first.
 */
#include "Profile.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestProfile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set by init to set.dll inside m_dir, and the file is removed, so every test function and
    // every data row starts with no file.
    QString m_path;

    // A file that cannot be opened gives an empty array, so a missing file and an empty file
    // compare alike.
    QByteArray bytes() const
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A failed open is recorded as a failure, but QVERIFY returns only from this helper, so the
    // calling test goes on.
    void setBytes(const QByteArray &content)
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // Encodes through the program's own codec, so expected bytes for Chinese text match what
    // Profile writes.
    static QByteArray gbk(const char *utf8) { return TextCodec::encode(QString::fromUtf8(utf8)); }

private slots:
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("set.dll"));
        QFile::remove(m_path);
    }

    void missingFileReadsDefaultsAndIsNotCreated()
    {
        Profile p(m_path);
        // A missing file yields the given default, and reading never creates the file.
        QCOMPARE(p.read(QStringLiteral("set"), QStringLiteral("ztdx"), QStringLiteral("10")), QStringLiteral("10"));
        QVERIFY(p.sectionNames().isEmpty());
        QVERIFY(p.keyNames(QStringLiteral("sjks")).isEmpty());
        QVERIFY(!QFile::exists(m_path));
    }

    // Each row: starting file, one write, the whole file afterwards.
    void writeLaysOutLikeAPrivateProfile_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("creates file") << QByteArray() << "set" << "ztdx" << "12" << QByteArray("[set]\r\nztdx=12\r\n");
        QTest::newRow("replaces in place, any case")
            << QByteArray("[SET]\r\nZTDX=10\r\nhrbs=x\r\n") << "set" << "ztdx" << "14"
            << QByteArray("[SET]\r\nZTDX=14\r\nhrbs=x\r\n");
        QTest::newRow("new key at end of its section")
            << QByteArray("[a]\r\nk=1\r\n\r\n[b]\r\nk=2\r\n") << "a" << "n" << "3"
            << QByteArray("[a]\r\nk=1\r\nn=3\r\n\r\n[b]\r\nk=2\r\n");
        QTest::newRow("new section at end of file")
            << QByteArray("[a]\r\nk=1\r\n") << "sjks" << "内科" << "王医生§"
            << QByteArray("[a]\r\nk=1\r\n") + gbk("[sjks]\r\n内科=王医生§\r\n");
        // CR and LF are dropped from the value rather than written, so "x\r\n[evil]\r\nk=y" stays
        // one line and cannot open a new section.
        QTest::newRow("line breaks never reach the file")
            << QByteArray("[a]\r\n") << "a" << "k" << "x\r\n[evil]\r\nk=y"
            << QByteArray("[a]\r\nk=x[evil]k=y\r\n");
        QTest::newRow("lf-only file keeps its line ends")
            << QByteArray("[a]\nk=1\n") << "a" << "n" << "2" << QByteArray("[a]\nk=1\nn=2\n");
        QTest::newRow("cr-only file is read and keeps its line ends")
            << QByteArray("[a]\rk=1\r") << "a" << "k" << "2" << QByteArray("[a]\rk=2\r");
        // The unterminated last line gets a CRLF before the new key is appended.
        QTest::newRow("last line without a line end")
            << QByteArray("[a]\r\nk=1") << "a" << "n" << "2" << QByteArray("[a]\r\nk=1\r\nn=2\r\n");
        QTest::newRow("utf-8 byte-order mark is read and kept")
            << QByteArray("\xEF\xBB\xBF[a]\r\nk=1\r\n") << "a" << "k" << "2" << QByteArray("\xEF\xBB\xBF[a]\r\nk=2\r\n");
        // The key matches " K " ignoring case and surrounding spaces, and only the value is
        // replaced.
        QTest::newRow("a key replaced keeps its own spelling")
            << QByteArray("[a]\r\n K =1\r\n") << "a" << "k" << "2" << QByteArray("[a]\r\n K =2\r\n");
    }
    void writeLaysOutLikeAPrivateProfile()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        // An empty before means no file at all, which is how the "creates file" row starts from
        // nothing.
        if (!before.isEmpty())
            setBytes(before);
        Profile p(m_path);
        QVERIFY(p.write(section, key, value));
        QCOMPARE(bytes(), after);
        // A value holding line breaks is stored changed, so it is not read back. Upper-cased names
        // check that lookup ignores case.
        if (!value.contains(QLatin1Char('\n')))
            QCOMPARE(p.read(section.toUpper(), key.toUpper()), value);
    }

    void deletesAndListsInFileOrder()
    {
        setBytes(gbk("[个人备注]\r\n普通器官备注=甲\r\n中、晚孕备注=乙\r\n[肝脏]\r\n正常=丙\r\n肝囊肿=丁\r\n[胆囊]\r\n正常=戊\r\n"));
        Profile p(m_path);
        // Sections and keys come back in file order, not sorted.
        QCOMPARE(p.sectionNames(), QStringList({"个人备注", "肝脏", "胆囊"}));
        QCOMPARE(p.keyNames(QStringLiteral("肝脏")), QStringList({"正常", "肝囊肿"}));
        QVERIFY(p.deleteKey(QStringLiteral("个人备注"), QStringLiteral("普通器官备注")));
        QVERIFY(p.deleteSection(QStringLiteral("肝脏")));
        // deleteKey drops one line. deleteSection drops the header and every line up to the next
        // section.
        QCOMPARE(bytes(), gbk("[个人备注]\r\n中、晚孕备注=乙\r\n[胆囊]\r\n正常=戊\r\n"));
        QCOMPARE(p.read(QStringLiteral("肝脏"), QStringLiteral("正常"), QStringLiteral("无")), QStringLiteral("无"));
        // Deleting what is not there changes nothing.
        QVERIFY(p.deleteSection(QStringLiteral("肝脏")));
        QVERIFY(p.deleteKey(QStringLiteral("胆囊"), QStringLiteral("无此键")));
        QCOMPARE(bytes(), gbk("[个人备注]\r\n中、晚孕备注=乙\r\n[胆囊]\r\n正常=戊\r\n"));
    }

    void garbageAndInvalidBytesDoNotStopReading()
    {
        // Bytes before any section, a line with an empty key, a line with no '=', undecodable
        // value bytes and an unclosed header all appear here. None of them stops the lines after
        // them from being read.
        setBytes(QByteArray("\xFF\xFE garbage line\r\n=novalue\r\n[set]\r\njunk\r\nztdx=\x81\x30\r\nhrbs=ok\r\n[ broken\r\n"));
        Profile p(m_path);
        QCOMPARE(p.read(QStringLiteral("set"), QStringLiteral("hrbs")), QStringLiteral("ok"));
        // junk has no '=' and is not listed. ztdx is listed even though its value bytes do not
        // decode.
        QCOMPARE(p.keyNames(QStringLiteral("set")), QStringList({"ztdx", "hrbs"}));
        // A write keeps the lines it does not understand.
        QVERIFY(p.write(QStringLiteral("set"), QStringLiteral("hrbs"), QStringLiteral("互认")));
        QVERIFY(bytes().contains("junk\r\n"));
        QCOMPARE(p.read(QStringLiteral("set"), QStringLiteral("hrbs")), QStringLiteral("互认"));
    }

    // Bytes the codec cannot read (or could not write back) survive every
    // write that does not touch their line.
    void untouchedLinesKeepTheirBytes()
    {
        const QByteArray before = QByteArray("[set]\r\nbgdbt=\x81\x30\xFF\xFE\r\n;\xA1\r\n\x80junk\n[jcys]\r\njcysxm=")
            + gbk("王五§") + QByteArray("\xFE\r\n[sjks]\r\n");
        setBytes(before);
        Profile p(m_path);
        QVERIFY(p.write(QStringLiteral("set"), QStringLiteral("ztdx"), QStringLiteral("12")));
        QVERIFY(p.write(QStringLiteral("sjks"), QStringLiteral("内科"), QStringLiteral("李四§")));
        QVERIFY(p.deleteKey(QStringLiteral("set"), QStringLiteral("ztdx")));
        // The set write is undone by deleteKey, so that section ends byte-identical. The only
        // change is the new GBK line at the end of the sjks section.
        QCOMPARE(bytes(), before + gbk("内科=李四§\r\n"));
    }

    void utf8FileWithByteOrderMarkReadsAndGrows()
    {
        setBytes(QByteArray("\xEF\xBB\xBF") + QStringLiteral("[sjks]\r\n内科=王五§\r\n").toUtf8());
        Profile p(m_path);
        QCOMPARE(p.keyNames(QStringLiteral("sjks")), QStringList({"内科"}));
        QCOMPARE(p.read(QStringLiteral("sjks"), QStringLiteral("内科")), QStringLiteral("王五§"));
        QVERIFY(p.write(QStringLiteral("sjks"), QStringLiteral("外科"), QStringLiteral("赵六§")));
        // A file that starts with the UTF-8 mark gets its new line in UTF-8, not GBK.
        QCOMPARE(bytes(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("[sjks]\r\n内科=王五§\r\n外科=赵六§\r\n").toUtf8());
    }

    // Names typed by the user become keys and section names: whatever they
    // hold, each stays one name, in its safe form, and leaves the rest alone.
    void userTextRoundTrips_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("brackets, equals, semicolon")
            << QStringList{"[急诊]", "外科=二病区", ";儿科", "内科"}
            << QStringList{"［急诊］", "外科＝二病区", "；儿科", "内科"};
        QTest::newRow("a bracket inside, the characters alone")
            << QStringList{"眼[耳]科", "a=b=c", "[", "=", ";", "儿;科"}
            << QStringList{"眼［耳］科", "a＝b＝c", "［", "＝", "；", "儿;科"};
    }
    void userTextRoundTrips()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, stored);
        setBytes(gbk("[jcys]\r\njcysxm=王五§\r\n"));
        Profile p(m_path);
        for (int i = 0; i < typed.size(); ++i)
            QVERIFY(p.write(QStringLiteral("sjks"), typed[i], QStringLiteral("医生%1§").arg(i)));
        QCOMPARE(p.keyNames(QStringLiteral("sjks")), stored);
        for (int i = 0; i < typed.size(); ++i) {
            QCOMPARE(Profile::safeName(typed[i]), stored[i]);
            // Both the typed and the stored spelling find the same value, because each goes
            // through safeName on lookup.
            QCOMPARE(p.read(QStringLiteral("sjks"), typed[i]), QStringLiteral("医生%1§").arg(i));
            QCOMPARE(p.read(QStringLiteral("sjks"), stored[i]), QStringLiteral("医生%1§").arg(i));
        }
        QCOMPARE(p.sectionNames(), QStringList({"jcys", "sjks"}));
        QCOMPARE(p.read(QStringLiteral("jcys"), QStringLiteral("jcysxm")), QStringLiteral("王五§"));
        // Deleting one of them removes that one only.
        QVERIFY(p.deleteKey(QStringLiteral("sjks"), typed.first()));
        QCOMPARE(p.keyNames(QStringLiteral("sjks")), stored.mid(1));
    }

    void sectionNamesFromUserText()
    {
        Profile p(m_path);
        const QStringList typed = {"胆囊]结石", "[肝脏]", "普通"};
        const QStringList stored = {"胆囊］结石", "［肝脏］", "普通"};
        for (const QString &name : typed)
            QVERIFY(p.write(name, QStringLiteral("正常=甲"), QStringLiteral("值=") + name));
        QCOMPARE(p.sectionNames(), stored);
        for (const QString &name : typed) {
            QCOMPARE(p.keyNames(name), QStringList({"正常＝甲"}));
            QCOMPARE(p.read(name, QStringLiteral("正常=甲")), QStringLiteral("值=") + name);
        }
        // The new name also goes through safeName, and the section keeps its place in the order.
        QVERIFY(p.renameSection(typed[2], QStringLiteral("[新]")));
        QVERIFY(p.deleteSection(typed.first()));
        QCOMPARE(p.sectionNames(), QStringList({"［肝脏］", "［新］"}));
    }

    void writeThroughSymbolicLinkKeepsTheLink()
    {
        const QString target = m_dir.filePath(QStringLiteral("real.ini"));
        QFile::remove(target);
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[set]\r\nztdx=10\r\n");
        }
        // m_path becomes a symbolic link to target.
        QVERIFY(QFile::link(target, m_path));
        Profile p(m_path);
        QVERIFY(p.write(QStringLiteral("set"), QStringLiteral("ztdx"), QStringLiteral("14")));
        // The write goes through the link into target instead of replacing the link with a regular
        // file.
        QVERIFY(QFileInfo(m_path).isSymLink());
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[set]\r\nztdx=14\r\n"));
        QFile::remove(m_path);
        QFile::remove(target);
    }

    void writeLeavesNoTemporaryFiles()
    {
        Profile p(m_path);
        for (int i = 0; i < 5; ++i)
            QVERIFY(p.write(QStringLiteral("s"), QStringLiteral("k%1").arg(i), QString::number(i)));
        // Hidden is included so that leftover dot-named files would also be listed. After five
        // writes only set.dll may remain.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"set.dll"}));
    }
};

QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
