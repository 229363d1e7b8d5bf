// Each filed examination's identity in the archive, kept with its record in
// the examination database, the room's own file or the department's: through
// deletes of other records, the reuse of a deleted record's row id, a
// reopening and the upgrade of an old file.
#include "ExamIdentityStore.h"
#include "RecordStore.h"
#include "StoreKinds.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A year, a month and `names` examinations under it, all at the same minute.
void fileSameMinute(ExamStore &s, const QStringList &names)
{
    QCOMPARE(s.appendNode(QStringLiteral("2026年"), -1, NodeIcon::FolderCollapsed), 0);
    QCOMPARE(s.appendNode(QStringLiteral("12月"), 0, NodeIcon::FolderCollapsed), 1);
    for (const QString &name : names) {
        ExamRecord r;
        r.itemNumber = s.newItemNumber();
        r.itemIndex = s.recordCount();
        r.parentIndex = 1;
        r.imageIndex = NodeIcon::Female;
        r.selectedImageIndex = NodeIcon::Female + 1;
        r.itemName = QStringLiteral("13—") + name;
        r.name = name;
        r.sex = 2;
        r.time = QDateTime(QDate(2026, 12, 13), QTime(9, 30));
        QVERIFY(s.append(r) > 0);
    }
}

ExamIdentity worklistIdentity(const QString &patientId, const QString &study)
{
    ExamIdentity id;
    id.studyInstanceUid = study;
    id.accessionNumber = QStringLiteral("ACC-") + patientId;
    id.patientId = patientId;
    id.patientName = QStringLiteral("王小明");
    id.birthDate = QDate(1990, 5, 1);
    return id;
}

// Closes the store and opens the same database again.
bool reopen(ExamStore &s)
{
    if (auto *local = dynamic_cast<RecordStore *>(&s)) {
        const QString path = local->path();
        local->close();
        return local->open(path);
    }
    auto &department = dynamic_cast<DepartmentStore &>(s);
    const Postgres::Address address = department.address();
    department.close();
    return department.open(address);
}

} // namespace

class TestExamIdentityStore : public QObject
{
    Q_OBJECT

private slots:
    void sameNameSameMinuteAreTwoExaminations();
    void identityGoesWithItsRecordOnly();
    void identitiesSurviveTheUpgrade();

private:
    QTemporaryDir m_dir;
};

void TestExamIdentityStore::sameNameSameMinuteAreTwoExaminations()
{
    const std::unique_ptr<ExamStore> store = StoreKinds::fresh(m_dir.filePath(QStringLiteral("same%1.edb").arg(int(StoreKinds::current()))));
    QVERIFY(store->isOpen());
    ExamStore &s = *store;
    fileSameMinute(s, {QStringLiteral("王小明"), QStringLiteral("王小明"), QStringLiteral("王小明")});
    const std::unique_ptr<ExamIdentities> identities = s.identities();
    ExamIdentities &ids = *identities;
    QVERIFY(!ids.find(3));
    QVERIFY(ids.assign(3, worklistIdentity(QStringLiteral("P001"), QStringLiteral("1.2.9"))));
    QVERIFY(ids.assign(4, worklistIdentity(QStringLiteral("P002"), QStringLiteral("1.2.2"))));
    const std::optional<ExamIdentity> made = ids.obtain(5);
    QVERIFY(made);
    QCOMPARE(ids.obtain(5), made); // asked again: the same, not a new one
    QSet<QString> uids;
    for (int n : {3, 4, 5})
        uids << ids.find(n)->uid;
    QCOMPARE(uids.size(), 3);
    QCOMPARE(ids.find(3)->patientId, QStringLiteral("P001"));
    QCOMPARE(ids.find(4)->studyInstanceUid, QStringLiteral("1.2.2"));
    QCOMPARE(ids.find(4)->birthDate, QDate(1990, 5, 1));
    // Folder nodes and numbers past the end have none.
    QVERIFY(!ids.find(1));
    QVERIFY(!ids.find(99));
    QVERIFY(!ids.assign(99, {}));
}

void TestExamIdentityStore::identityGoesWithItsRecordOnly()
{
    const std::unique_ptr<ExamStore> store = StoreKinds::fresh(m_dir.filePath(QStringLiteral("deletes%1.edb").arg(int(StoreKinds::current()))));
    QVERIFY(store->isOpen());
    ExamStore &s = *store;
    QString first, third;
    {
        fileSameMinute(s, {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
        const std::unique_ptr<ExamIdentities> ids = s.identities();
        for (int n : {3, 4, 5})
            QVERIFY(ids->assign(n, worklistIdentity(QString::number(n), QString())));
        first = ids->find(3)->uid;
        third = ids->find(5)->uid;
        // A delete moves the later records up: their identities go with them.
        QVERIFY(s.deleteSubtree(3) >= 0);
        QCOMPARE(s.record(4)->name, QStringLiteral("丙"));
        QCOMPARE(ids->find(3)->uid, first);
        QCOMPARE(ids->find(4)->uid, third);
        // The last record deleted and erased: its row id may be handed out
        // again, but the new examination does not inherit the identity.
        QVERIFY(s.deleteSubtree(3) >= 0);
        QCOMPARE(s.erasuresPending(), 0);
    }
    QVERIFY(reopen(s));
    ExamRecord r = *s.record(3);
    r.itemIndex = s.recordCount();
    r.parentIndex = 1;
    r.name = QStringLiteral("丁");
    const int added = s.append(r);
    QVERIFY(added > 0);
    const std::unique_ptr<ExamIdentities> ids = s.identities();
    QVERIFY2(!ids->find(added), "a new examination inherited a deleted one's identity");
    QCOMPARE(ids->find(3)->uid, first);
}

void TestExamIdentityStore::identitiesSurviveTheUpgrade()
{
    // An old database: 科别 and 住址 instead of today's names, no 地址标识.
    QList<FieldDef> old;
    for (const FieldDef &f : examFields()) {
        if (f.name == ExamField::AddressKind)
            continue;
        FieldDef g = f;
        if (f.name == ExamField::Department)
            g.name = QStringLiteral("科别");
        if (f.name == ExamField::Address)
            g.name = QStringLiteral("住址");
        old << g;
    }
    const QString path = m_dir.filePath(QStringLiteral("old.edb"));
    QVERIFY(RecordStore::create(path, old));
    RecordStore s;
    QVERIFY(s.open(path));
    fileSameMinute(s, {QStringLiteral("甲"), QStringLiteral("乙")});
    ExamIdentityStore ids(s);
    QVERIFY(ids.assign(3, worklistIdentity(QStringLiteral("P1"), QStringLiteral("1.2.3"))));
    QVERIFY(ids.assign(4, worklistIdentity(QStringLiteral("P2"), QStringLiteral("1.2.4"))));
    const ExamIdentity before3 = *ids.find(3);
    const ExamIdentity before4 = *ids.find(4);
    QVERIFY(s.needsUpgrade());
    QVERIFY(s.upgrade(m_dir.filePath(QStringLiteral("排序库.edb"))));
    QCOMPARE(*ids.find(3), before3);
    QCOMPARE(*ids.find(4), before4);
    // The rebuilt table still takes an identity along when its record goes.
    QVERIFY(s.deleteSubtree(2) >= 0);
    QCOMPARE(*ids.find(3), before4);
    QVERIFY(s.deleteSubtree(2) >= 0);
    ExamRecord r;
    r.itemNumber = s.newItemNumber();
    r.itemIndex = s.recordCount();
    r.parentIndex = 1;
    r.imageIndex = NodeIcon::Male;
    r.name = QStringLiteral("丙");
    const int added = s.append(r);
    QVERIFY(added > 0);
    QVERIFY(!ids.find(added));
}

QCWS_STORES_MAIN(QCoreApplication, TestExamIdentityStore, "sameNameSameMinuteAreTwoExaminations", "identityGoesWithItsRecordOnly")
#include "tst_examidentitystore.moc"
