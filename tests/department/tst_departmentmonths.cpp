#include "DepartmentStore.h"
#include "RecordFiler.h"
#include "RecordSearchRun.h"
#include "RecordStore.h"
#include "RecordTreeModel.h"
#include "TestPostgres.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// A department's tree read a month at a time: the login reads the years
// and months, a month's examinations come when it is opened or one of them
// is asked for; whatever was read, the tree is the one a room's local pair
// shows for the same filings.
namespace {

ExamForm form(int i, const QDate &date)
{
    ExamForm f;
    f.name = QStringLiteral("病人%1").arg(i);
    f.sexText = i % 2 ? QStringLiteral("男") : QStringLiteral("女");
    f.ageUnitCaption = QStringLiteral("岁");
    f.addressCaption = QStringLiteral("住院号");
    f.findings = QStringLiteral("肝脏形态大小正常。");
    f.conclusion = i % 5 == 0 ? QStringLiteral("胆囊息肉") : QStringLiteral("未见异常");
    f.date = QDateTime(date, QTime(9, 0));
    return f;
}

// Three years, months with 1..4 examinations, filed in date order.
QList<ExamForm> filings()
{
    QList<ExamForm> out;
    int i = 0;
    for (int year = 2024; year <= 2026; ++year) {
        for (int month : {2, 5, 11}) {
            for (int k = 0; k <= (year + month) % 4; ++k)
                out << form(++i, QDate(year, month, 1 + k));
        }
    }
    return out;
}

QString rowText(const TreeRow &r)
{
    return QStringLiteral("%1:%2:%3:%4").arg(r.itemIndex).arg(r.parentIndex).arg(r.imageIndex).arg(r.itemName);
}

// Every item of the model, its unread months read on the way.
QStringList modelRows(RecordTreeModel &model)
{
    QStringList out;
    for (int i = 0; i < model.count(); ++i) {
        if (!model.readItem(i).isValid())
            return {QStringLiteral("item %1 missing").arg(i)};
        out << rowText(TreeRow{i, model.parentOf(i), model.iconOf(i), model.textOf(i)});
    }
    return out;
}

// What a search's result list shows of each hit, and the item it opens.
QStringList searchRows(ExamStore &store, const SearchQuery &query)
{
    RecordSearchRun run(store);
    run.setPace(3, 0); // stretches that end inside months
    QStringList out;
    QObject::connect(&run, &RecordSearchRun::found, [&](const QList<SearchHit> &hits) {
        for (const SearchHit &h : hits)
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                       .arg(h.number).arg(h.name, h.sex, h.path).arg(h.itemIndex).arg(h.itemNumber).arg(h.itemName).arg(int(h.kind));
    });
    QSignalSpy done(&run, &RecordSearchRun::finished);
    if (run.start(query) != RecordSearchRun::Start::Started || !done.wait(20000))
        return {QStringLiteral("search did not run")};
    return out;
}

QStringList storeRows(const ExamStore &store)
{
    QStringList out;
    for (const TreeRow &r : store.treeRows())
        out << rowText(r);
    return out;
}

} // namespace

class TestDepartmentMonths : public QObject
{
    Q_OBJECT

    TestPostgres m_pg;
    QTemporaryDir m_dir;
    RecordStore m_local;
    QString m_database;
    int m_filedLate = 200;

    std::unique_ptr<DepartmentStore> login()
    {
        auto s = std::make_unique<DepartmentStore>();
        if (!s->open(m_pg.address(m_database)))
            qWarning("open: %s", qPrintable(s->serverMessage()));
        return s;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_pg.start(&error), qPrintable(error));
        m_database = m_pg.freshDatabase();
        QVERIFY(!m_database.isEmpty());
        const QString path = m_dir.filePath(QStringLiteral("local.edb"));
        QVERIFY(RecordStore::create(path) && m_local.open(path));
        auto dept = login();
        QVERIFY(dept->isOpen());
        for (const ExamForm &f : filings()) {
            QVERIFY(RecordFiler::file(m_local, f).ok);
            QVERIFY(RecordFiler::file(*dept, f).ok);
        }
    }

    // The login: years and months at their places, each month showing it
    // holds examinations, none of which is read; the counts are the local
    // tree's.
    void loginReadsYearsAndMonths()
    {
        auto dept = login();
        RecordTreeModel model;
        model.build(*dept);
        const QList<TreeRow> local = m_local.treeRows();
        QCOMPARE(model.count(), local.size());
        QCOMPARE(dept->recordCount(), local.size());
        QCOMPARE(dept->runsRead(), 0);
        QCOMPARE(model.rowCount(), 3);
        for (const TreeRow &r : local)
            QVERIFY2(model.isRead(r.itemIndex) == (r.imageIndex >= NodeIcon::FolderCollapsed), qPrintable(rowText(r)));
        for (const TreeRow &r : local) {
            if (r.imageIndex < NodeIcon::FolderCollapsed)
                continue;
            QVERIFY(model.isRead(r.itemIndex));
            QCOMPARE(model.textOf(r.itemIndex), r.itemName);
            QCOMPARE(model.parentOf(r.itemIndex), r.parentIndex);
            const QModelIndex i = model.indexOfItem(r.itemIndex);
            QVERIFY(model.hasChildren(i));
            if (r.parentIndex >= 0) {
                // A month: nothing under it until it is opened, then its own.
                QCOMPARE(model.rowCount(i), 0);
                QVERIFY(model.canFetchMore(i));
                model.fetchMore(i);
                QVERIFY(!model.canFetchMore(i));
                QCOMPARE(model.rowCount(i), m_local.subtreeEnd(r.itemIndex) - r.itemIndex);
            }
        }
        QCOMPARE(modelRows(model), storeRows(m_local));
    }

    // Opening one month reads that month alone and lists exactly its
    // examinations, in order.
    void openingAMonthListsItsExaminations()
    {
        auto dept = login();
        RecordTreeModel model;
        model.build(*dept);
        const QList<TreeRow> local = m_local.treeRows();
        // The middle month of the middle year.
        const int year = model.itemIndexOf(model.index(1, 0));
        const int month = model.itemIndexOf(model.index(1, 0, model.indexOfItem(year)));
        QCOMPARE(model.textOf(month), QStringLiteral("5月"));
        const QModelIndex m = model.indexOfItem(month);
        model.fetchMore(m);
        QCOMPARE(dept->runsRead(), 1);
        QStringList shown, expected;
        for (int row = 0; row < model.rowCount(m); ++row)
            shown << rowText(TreeRow{model.itemIndexOf(model.index(row, 0, m)), month, model.iconOf(model.itemIndexOf(model.index(row, 0, m))),
                                     model.textOf(model.itemIndexOf(model.index(row, 0, m)))});
        for (const TreeRow &r : local) {
            if (r.parentIndex == month)
                expected << rowText(r);
        }
        QVERIFY(!expected.isEmpty());
        QCOMPARE(shown, expected);
        // The months beside it are still unread.
        QVERIFY(!model.isRead(month - 1));
        QVERIFY(!model.isRead(month + int(expected.size()) + 2));
    }

    // A search result is found again by its 项目编号 and 项目名称, and the
    // examination just filed is selected, in months not read yet; a delete
    // there keeps every later place right.
    void findFileAndDeleteInUnreadMonths()
    {
        auto dept = login();
        RecordTreeModel model;
        model.build(*dept);
        // Found again: the first examination of the first year.
        const int found = dept->findFirst({{ExamField::ItemName, FieldTerm::Op::Eq, QStringLiteral("1—病人1")}});
        QVERIFY(found > 0);
        QVERIFY(!model.isRead(found - 1));
        const QModelIndex hit = model.readItem(found - 1);
        QVERIFY(hit.isValid());
        QCOMPARE(model.textOf(found - 1), QStringLiteral("1—病人1"));
        QCOMPARE(model.itemIndexOf(hit.parent()), model.parentOf(found - 1));

        // Filed into the last month, which is not read: it goes after the
        // month's examinations once they are read.
        const FilingOutcome o = RecordFiler::file(*dept, form(100, QDate(2026, 11, 20)));
        QVERIFY(o.ok);
        QCOMPARE(o.newMonthIndex, -1);
        QVERIFY(!model.isRead(o.parentIndex + 1));
        model.append(o.parentIndex, o.examName, o.examIcon);
        QCOMPARE(model.count(), dept->recordCount());
        const QModelIndex filed = model.readItem(o.examIndex);
        QVERIFY(filed.isValid());
        QCOMPARE(model.textOf(o.examIndex), o.examName);
        const QModelIndex month = model.indexOfItem(o.parentIndex);
        QVERIFY(model.canFetchMore(month));
        model.fetchMore(month);
        QCOMPARE(model.rowCount(month), dept->subtreeEnd(o.parentIndex) - o.parentIndex);
        QCOMPARE(model.itemIndexOf(model.index(model.rowCount(month) - 1, 0, month)), o.examIndex);

        // An examination of an unread month (2025年5月) deleted: the months
        // after it move up.
        const int gone = dept->findFirst({{ExamField::ItemName, FieldTerm::Op::Eq, QStringLiteral("1—病人14")}});
        QVERIFY(gone > 0);
        QVERIFY(!model.isRead(gone - 1));
        QVERIFY(model.readItem(gone - 1).isValid());
        QCOMPARE(model.textOf(model.parentOf(gone - 1)), QStringLiteral("5月"));
        const int e = dept->deleteSubtree(gone - 1);
        QCOMPARE(e, gone - 1);
        model.removeSubtree(gone - 1, e);
        QCOMPARE(model.count(), dept->recordCount());
        // And a whole month whose examinations were never read.
        auto other = login();
        RecordTreeModel otherModel;
        otherModel.build(*other);
        const int year = otherModel.itemIndexOf(otherModel.index(2, 0));
        const int firstMonth = otherModel.itemIndexOf(otherModel.index(0, 0, otherModel.indexOfItem(year)));
        const int end = other->deleteSubtree(firstMonth);
        QVERIFY(end > firstMonth);
        QVERIFY(!otherModel.isRead(end));
        otherModel.removeSubtree(firstMonth, end);
        QCOMPARE(modelRows(otherModel), storeRows(*other));

        // This room follows the other's delete and reads its tree anew.
        QTRY_VERIFY(dept->refresh() || dept->recordCount() == other->recordCount());
        model.build(*dept);
        QCOMPARE(modelRows(model), storeRows(*dept));
    }

    // A search of the department lists what the same search of a local
    // copy lists, row for row, each hit opening the same item; and again
    // after another room's delete and filing have moved the records.
    void searchListsWhatALocalCopyLists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("exclusion");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<bool>("found");
        QTest::newRow("keyword in the conclusion") << QString() << QStringLiteral("胆囊息肉") << QString() << QStringLiteral("关键字") << true;
        QTest::newRow("keyword in names and nodes") << QString() << QStringLiteral("病人1") << QString() << QStringLiteral("关键字") << true;
        QTest::newRow("a month's name") << QString() << QStringLiteral("5月") << QString() << QStringLiteral("关键字") << true;
        QTest::newRow("conclusion scope, exclusion") << QString() << QStringLiteral("未见") << QStringLiteral("病人") << QStringLiteral("诊断") << true;
        QTest::newRow("name filter and the sex word") << QStringLiteral("病人2") << QStringLiteral("男") << QString() << QStringLiteral("关键字") << true;
        QTest::newRow("nothing found") << QString() << QStringLiteral("肾结石") << QString() << QStringLiteral("关键字") << false;
    }

    void searchListsWhatALocalCopyLists()
    {
        QFETCH(QString, name);
        QFETCH(QString, keyword);
        QFETCH(QString, exclusion);
        QFETCH(QString, scope);
        QFETCH(bool, found);
        const SearchQuery query = SearchQuery::fromInputs(name, {}, {}, keyword, exclusion, *SearchScopes::fromCaption(scope));
        auto dept = login();
        auto sameAsCopy = [&](const char *step) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("copy.edb"));
            RecordStore copy;
            QVERIFY2(dept->copyTo(path) && copy.open(path), step);
            const QStringList expected = searchRows(copy, query);
            QCOMPARE(!expected.isEmpty(), found);
            QCOMPARE(searchRows(*dept, query), expected);
            // The same search again, on the same connection.
            QCOMPARE(searchRows(*dept, query), expected);
        };
        sameAsCopy("as filed");
        if (QTest::currentTestFailed())
            return;
        // Another room deletes an examination of a middle month (a gap in
        // its order) and files a new one.
        auto other = login();
        const int gone = other->findFirst({{ExamField::Conclusion, FieldTerm::Op::Eq, QStringLiteral("胆囊息肉")}});
        QVERIFY(gone > 0);
        QCOMPARE(other->deleteSubtree(gone - 1), gone - 1);
        ExamForm late = form(++m_filedLate, QDate(2026, 11, 25));
        late.conclusion = QStringLiteral("胆囊息肉");
        QVERIFY(RecordFiler::file(*other, late).ok);
        QTRY_VERIFY(dept->refresh() || dept->recordCount() == other->recordCount());
        sameAsCopy("after the other room's changes");
        if (QTest::currentTestFailed())
            return;
        // A room logging in after them, the deleted keys told by their ranges.
        dept = login();
        sameAsCopy("logged in after them");
    }
};

QTEST_MAIN(TestDepartmentMonths)
#include "tst_departmentmonths.moc"
