/*
 * Exercises the note store on a real file in a temporary directory. `init` rewrites the default
 * notes file before every test, and each change is checked by comparing the whole file's bytes
 * with the lines expected. A note's line breaks are stored as △▲ and read back as CR LF. Moves are
 * two-step: `mark` captures a note's line, and `move` places it relative to a target.
 */
#include "PendingMoveTypes.h"
#include "PersonalFiles.h"
#include "PersonalNoteStore.h"

#include <QTemporaryDir>
#include <QTest>

using namespace PersonalFiles;

class TestPersonalNoteStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Rewritten by `init` before each test, so every test starts from the default file in the same
    // directory.
    QString m_path;

    QByteArray bytes() const { return PersonalFiles::read(m_path); }

private slots:
    void init()
    {
        // Runs before every test function, so one test's changes never reach the next.
        m_path = m_dir.filePath(QStringLiteral("个人备注.txt"));
        QVERIFY(PersonalFiles::write(m_path, bytesOf(defaultNotes())));
    }

    void saveInPlaceOrAppended()
    {
        PersonalNoteStore store(m_path);
        QCOMPARE(store.notes(), QStringList({"普通器官备注", "中、晚孕备注"}));
        // The typed name loses its inner space, the text loses its trailing ASCII and full-width
        // spaces, and the break becomes △▲. The new note goes after the existing ones.
        QVERIFY(store.save(QStringLiteral("早 孕"), QStringLiteral("第一行\n第二行 　")));
        QCOMPARE(bytes(), bytesOf(defaultNotes() + QStringList{"早孕=第一行△▲第二行"}));
        QCOMPARE(store.read(QStringLiteral("早孕")), QStringLiteral("第一行\r\n第二行"));
        // An existing note is replaced on its own line, not appended again. The expected file
        // implies `defaultNotes()[0]` is a line that is not a note.
        QVERIFY(store.save(QStringLiteral("普通器官备注"), QStringLiteral("短")));
        QCOMPARE(bytes(), bytesOf({defaultNotes()[0], "普通器官备注=短", pregnancyNoteLine(), "早孕=第一行△▲第二行"}));
        // A name made only of spaces is refused.
        QVERIFY(!store.save(QStringLiteral(" 　"), QStringLiteral("x")));
        QCOMPARE(store.read(QStringLiteral("没有")), QString());
    }

    // A to B, then C to B is refused because B is taken; C to A is accepted.
    void renameConflicts()
    {
        PersonalNoteStore store(m_path);
        QVERIFY(store.save(QStringLiteral("丙"), QStringLiteral("c")));
        const QString a = QStringLiteral("普通器官备注");
        QCOMPARE(store.rename(a, QStringLiteral("乙")), RenameOutcome::Renamed);
        const QStringList afterFirst = {defaultNotes()[0], ordinaryNoteLine().replace(a + "=", "乙="), pregnancyNoteLine(), "丙=c"};
        QCOMPARE(bytes(), bytesOf(afterFirst));
        QCOMPARE(store.rename(QStringLiteral("丙"), QStringLiteral("乙")), RenameOutcome::Conflict);
        QCOMPARE(bytes(), bytesOf(afterFirst));
        QCOMPARE(store.rename(QStringLiteral("丙"), a), RenameOutcome::Renamed);
        QCOMPARE(bytes(), bytesOf({afterFirst[0], afterFirst[1], afterFirst[2], a + "=c"}));
        // A whitespace-only new name leaves the note as it was.
        QCOMPARE(store.rename(a, QStringLiteral(" ")), RenameOutcome::Unchanged);
        // Renamed notes keep their places in the list.
        QCOMPARE(store.notes(), QStringList({"乙", "中、晚孕备注", a}));
    }

    void move_data()
    {
        QTest::addColumn<int>("marked");
        QTest::addColumn<int>("target");
        QTest::addColumn<MovePlace>("place");
        QTest::addColumn<MoveOutcome>("outcome");
        QTest::addColumn<QList<int>>("order");  // lines of the three notes afterwards
        // The rows show that a move to the place a note already holds is `Unchanged`. For example,
        // note 0 before note 1, or note 2 after note 1.
        QTest::newRow("first after second swaps") << 0 << 1 << MovePlace::After << MoveOutcome::Moved << QList<int>{1, 0, 2};
        QTest::newRow("first before second: nothing") << 0 << 1 << MovePlace::Before << MoveOutcome::Unchanged << QList<int>{0, 1, 2};
        QTest::newRow("last before first") << 2 << 0 << MovePlace::Before << MoveOutcome::Moved << QList<int>{2, 0, 1};
        QTest::newRow("first after last") << 0 << 2 << MovePlace::After << MoveOutcome::Moved << QList<int>{1, 2, 0};
        QTest::newRow("onto itself") << 1 << 1 << MovePlace::After << MoveOutcome::Unchanged << QList<int>{0, 1, 2};
        QTest::newRow("last after the middle: nothing") << 2 << 1 << MovePlace::After << MoveOutcome::Unchanged << QList<int>{0, 1, 2};
    }
    void move()
    {
        QFETCH(int, marked);
        QFETCH(int, target);
        QFETCH(MovePlace, place);
        QFETCH(MoveOutcome, outcome);
        QFETCH(QList<int>, order);
        PersonalNoteStore store(m_path);
        QVERIFY(store.save(QStringLiteral("丙"), QStringLiteral("c")));
        const QStringList lines = {ordinaryNoteLine(), pregnancyNoteLine(), QStringLiteral("丙=c")};
        const QStringList names = store.notes();
        // The mark holds the note's line as it stands in the file.
        const PendingMove mark = store.mark(names[marked]);
        QCOMPARE(mark.text, lines[marked]);
        QCOMPARE(store.move(mark, names[target], place), outcome);
        // The expected file is the first default line followed by the three note lines in the
        // row's order.
        QStringList expected = {defaultNotes()[0]};
        for (int i : order)
            expected << lines[i];
        QCOMPARE(bytes(), bytesOf(expected));
    }

    void remove()
    {
        PersonalNoteStore store(m_path);
        QVERIFY(store.remove(QStringLiteral("普通器官备注")));
        QCOMPARE(bytes(), bytesOf({defaultNotes()[0], pregnancyNoteLine()}));
    }
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPersonalNoteStore)
#include "tst_personalnotestore.moc"
