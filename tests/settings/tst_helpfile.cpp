// The built-in help files: real .chm archives that chmlib and an independent
// reader list alike, and their restore beside the program.

#include "FileBytes.h"
#include "HelpFile.h"
#include "HelpFileKeeper.h"
#include "HelpPageTable.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Writes the whole byte array to path, replacing any file there. It returns false when the open
// fails or when fewer than bytes.size() bytes were written, so a short write counts as a failure.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns the inode number of path from POSIX stat, or 0 when stat fails. Comparing two calls
// shows whether the file was kept in place or replaced by a new one.
ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Collects the page of every button from both tables, knowledge first and then help, and keeps any
// duplicates, so the count check in builtInCopies sees every button.
QStringList allPages()
{
    QStringList pages;
    for (const auto *table : {&HelpPageTable::knowledge(), &HelpPageTable::help()}) {
        for (const HelpPageButton &b : *table)
            pages << b.page;
    }
    return pages;
}

} // namespace

// Writes the built-in copies into m_dir and reads them back through HelpFile, an external
// extractor or HelpFileKeeper::ensure. All slots share m_dir, so each test uses its own file name
// inside it.
class TestHelpFile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // There are two rows, one per copy, each paired with the body font size that its style sheet
    // must name.
    void builtInCopies_data()
    {
        QTest::addColumn<bool>("small");
        QTest::addColumn<QString>("bodySize");
        QTest::newRow("small") << true << QStringLiteral("font-size: 10pt");
        QTest::newRow("large") << false << QStringLiteral("font-size: 12pt");
    }
    // Each copy holds the 15 pages, their style sheet and every picture and
    // page they refer to, and carries the digest of its own bytes.
    void builtInCopies()
    {
        QFETCH(bool, small);
        QFETCH(QString, bodySize);
        const HelpFileKeeper::Copy copy = HelpFileKeeper::builtIn(small);
        // A .chm archive begins with the ITSF signature, so this rejects a copy that is not an
        // archive at all.
        QVERIFY(copy.data.startsWith("ITSF"));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(QString::fromLatin1(copy.digest)).hasMatch());
        // The stored digest must equal what digestOf recomputes from the bytes, so a stale digest
        // fails here.
        QCOMPARE(copy.digest, HelpFileKeeper::digestOf(copy.data));
        QVERIFY(copy.data != HelpFileKeeper::builtIn(!small).data);

        // The two rows use separate file names so that neither reads the other's archive.
        const QString path = m_dir.filePath(small ? QStringLiteral("small.chm") : QStringLiteral("large.chm"));
        QVERIFY(writeAll(path, copy.data));
        HelpFile chm(path);
        QVERIFY(chm.isOpen());
        const QStringList files = chm.files();
        const QStringList pages = allPages();
        QCOMPARE(pages.size(), 15);
        QSet<QString> referred;
        for (const QString &page : pages) {
            QVERIFY2(files.contains(page), qPrintable(page));
            const std::optional<QByteArray> html = chm.read(page);
            QVERIFY(html);
            const QString text = QString::fromUtf8(*html);
            QVERIFY2(text.contains(QStringLiteral("<h1>")), qPrintable(page));
            // Captures each src or href target up to its closing quote or a '#', so "pics/a.png#x"
            // yields "pics/a.png". A leading slash is then added to match how files() names
            // entries, for example "/style.css".
            static const QRegularExpression ref(QStringLiteral("(?:src|href)=\"([^\"#]+)\""));
            for (const QRegularExpressionMatch &m : ref.globalMatch(text))
                referred << QLatin1Char('/') + m.captured(1);
        }
        QVERIFY(referred.contains(QStringLiteral("/style.css")));
        for (const QString &r : std::as_const(referred))
            QVERIFY2(files.contains(r), qPrintable(r + QStringLiteral(" is referred to but missing")));
        // At least six pictures under /pics/ must be in the archive, whether or not a page refers
        // to them.
        QVERIFY(std::count_if(files.cbegin(), files.cend(), [](const QString &f) { return f.startsWith(QStringLiteral("/pics/")); }) >= 6);
        // The style sheet's body font size tells the two copies apart.
        QVERIFY(QString::fromUtf8(*chm.read(QStringLiteral("/style.css"))).contains(bodySize));
        // A name the archive does not hold yields an empty optional, not empty bytes.
        QVERIFY(!chm.read(QStringLiteral("/没有这一页.htm")));
    }

    // extract_chmLib, a reader of its own, unpacks the same files with the same bytes.
    void independentReaderAgrees()
    {
        // findExecutable searches PATH. When the tool is absent, the test fails rather than being
        // skipped.
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("extract_chmLib"));
        QVERIFY2(!tool.isEmpty(), "extract_chmLib (Debian package libchm-bin, listed in scripts/packages.txt) is missing");
        const QString path = m_dir.filePath(QStringLiteral("large-extract.chm"));
        QVERIFY(writeAll(path, HelpFileKeeper::builtIn(false).data));
        const QString out = m_dir.filePath(QStringLiteral("extracted"));
        QProcess p;
        p.start(tool, {path, out});
        // The extractor gets 30 seconds; a timeout or a nonzero exit fails the test.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);

        HelpFile chm(path);
        QStringList extracted;
        QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // Strips the output folder prefix, so out + "/pics/a.png" becomes "/pics/a.png", in
            // the same form that files() lists.
            const QString inner = file.mid(out.size());
            // Entries starting with '#' or '$' are skipped, because the final comparison expects
            // files() to leave them out.
            if (inner.startsWith(QStringLiteral("/#")) || inner.startsWith(QStringLiteral("/$")))
                continue;
            extracted << inner;
            const std::optional<QByteArray> bytes = chm.read(inner);
            QVERIFY2(bytes, qPrintable(inner));
            QCOMPARE(*bytes, readAll(file));
        }
        extracted.sort();
        QStringList listed = chm.files();
        listed.sort();
        // After sorting, the two lists must be equal, so neither reader may list a file that the
        // other lacks.
        QCOMPARE(extracted, listed);
    }

    void restore_data()
    {
        QTest::addColumn<QByteArray>("before");  // empty: no file
        QTest::addColumn<bool>("small");
        const QByteArray large = HelpFileKeeper::builtIn(false).data;
        QByteArray flipped = large;
        // Flips only the lowest bit of the middle byte and keeps the length, so only a comparison
        // of content can catch the change.
        flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x01);
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("one bit flipped") << flipped << false;
        QTest::newRow("truncated") << large.left(large.size() - 1) << false;
        QTest::newRow("one byte longer") << large + '\0' << false;
        // The full large copy is on disk but the small one is requested, so a valid archive for
        // the wrong layout must still be replaced.
        QTest::newRow("large copy, small layout") << large << true;
        QTest::newRow("small copy, large layout") << HelpFileKeeper::builtIn(true).data << false;
    }
    void restore()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, small);
        // The non-ASCII file name checks that ensure handles such paths.
        const QString path = m_dir.filePath(QStringLiteral("restore/晴川超声工作站使用帮助.chm"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The rows share this path, so each row starts with no file and then writes its own before
        // state.
        QFile::remove(path);
        if (!before.isEmpty())
            QVERIFY(writeAll(path, before));
        const HelpFileKeeper::Copy copy = HelpFileKeeper::builtIn(small);
        // Every row must lead to a rewrite. A second call on the result must then find a match and
        // write nothing.
        QCOMPARE(HelpFileKeeper::ensure(path, copy), HelpFileKeeper::Outcome::Written);
        QCOMPARE(readAll(path), copy.data);
        QCOMPARE(HelpFileKeeper::ensure(path, copy), HelpFileKeeper::Outcome::Unchanged);
    }

    // An identical file is not written at all: same inode, same time stamp.
    void identicalFileIsLeftAlone()
    {
        const QString path = m_dir.filePath(QStringLiteral("same.chm"));
        const HelpFileKeeper::Copy copy = HelpFileKeeper::builtIn(true);
        QVERIFY(writeAll(path, copy.data));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Sets a fixed past time stamp, so any rewrite would show up as a changed modification
        // time.
        const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        f.close();
        const ino_t inode = inodeOf(path);
        QCOMPARE(HelpFileKeeper::ensure(path, copy), HelpFileKeeper::Outcome::Unchanged);
        QCOMPARE(inodeOf(path), inode);
        QCOMPARE(QFileInfo(path).lastModified(), old);
    }

    // A help file that cannot be written is reported, not pretended.
    void unwritablePlaceFails()
    {
        // A plain file named blocker makes blocker/help.chm impossible to create, because its
        // parent is not a folder.
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        QVERIFY(writeAll(blocker, "a file where a folder should be"));
        QCOMPARE(HelpFileKeeper::ensure(blocker + QStringLiteral("/help.chm"), HelpFileKeeper::builtIn(false)),
                 HelpFileKeeper::Outcome::Failed);
    }
};

QTEST_GUILESS_MAIN(TestHelpFile)
#include "tst_helpfile.moc"
