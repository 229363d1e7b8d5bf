/*
 * Checks the examination search against eight fixed filings, kept in one store that every case
 * shares: the date text, the cycling of scope captions, the detection of an exclusion that
 * overlaps the other inputs, and the hits a RecordSearchRun reports. Queries come from
 * SearchQuery::fromInputs with a scope taken from its caption. runToEnd gathers every batch
 * reported by found until finished arrives. Expected lists run newest first, which is descending
 * item index, with year and month nodes placed among the examinations. The last cases cover hit
 * numbering and paths, the ways start can refuse, and stopping from inside a found handler.
 */
#include "ExamText.h"
#include "RecordFiler.h"
#include "RecordSearch.h"
#include "RecordSearchRun.h"
#include "RecordStore.h"
#include "StoreKinds.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Fields as UTF-8 literals. fileAll turns them into an ExamForm and gives every form the same age
// and department.
struct Exam
{
    const char *name;
    const char *sex;
    QDateTime time;
    const char *findings;
    const char *conclusion;
    const char *referring;
    const char *examining;
};

// 2023年 › 5月 › 4—张三 (2), 20—李四 (3); 6月 › 1—王五 (5);
// 2024年 › 3月 › 7—赵六 (8), 7—张小红 (9), 17—张乤 (10), 18—钱七 (11), 20—Amy (12).
const QList<Exam> &exams()
{
    // 李四 is dated at midnight and 赵六 has seconds, which the date-text rows rely on. Amy's
    // examining doctor is "Wang", unlike every other record, so the case-sensitive doctor row can
    // single her out.
    static const QList<Exam> list = {
        {"张三", "男", QDateTime(QDate(2023, 5, 4), QTime(10, 30)), "肝脏未见异常", "胆囊结石", "李明", "王芳"},
        {"李四", "女", QDateTime(QDate(2023, 5, 20), QTime(0, 0)), "盆腔", "脂肪肝", "赵强", "王芳"},
        {"王五", "男", QDateTime(QDate(2023, 6, 1), QTime(9, 0)), "建议女方复查", "双肾大小正常", "赵强", "王芳"},
        {"赵六", "女", QDateTime(QDate(2024, 3, 7), QTime(8, 15, 30)), "CDFI：未见异常血流信号", "右肾结石", "赵强", "王芳"},
        {"张小红", "女", QDateTime(QDate(2024, 3, 7), QTime(9, 0)), "", "甲状腺结节", "王刚", "王芳"},
        // In GBK 未见 is CE B4 BC FB and 醇 is B4 BC; 乤 is 81 61, an "a".
        {"张乤", "男", QDateTime(QDate(2024, 3, 17), QTime(11, 0)), "未见", "肝囊肿", "李明", "王芳"},
        {"钱七", "男", QDateTime(QDate(2024, 3, 18), QTime(11, 0)), "男性", "前列腺增生", "赵强", "王芳"},
        {"Amy", "女", QDateTime(QDate(2024, 3, 20), QTime(14, 0)), "", "未见异常", "赵强", "Wang"},
    };
    return list;
}

// Every form gets age 40 and department 内科, which the "40" and "内科" rows match. Returns false at
// the first filing that fails.
bool fileAll(ExamStore &store)
{
    for (const Exam &e : exams()) {
        ExamForm f;
        f.name = QString::fromUtf8(e.name);
        f.sexText = QString::fromUtf8(e.sex);
        f.age = QStringLiteral("40");
        f.ageUnitCaption = QStringLiteral("岁");
        f.addressCaption = QStringLiteral("地址");
        f.department = QStringLiteral("内科");
        f.findings = QString::fromUtf8(e.findings);
        f.conclusion = QString::fromUtf8(e.conclusion);
        f.referringDoctor = QString::fromUtf8(e.referring);
        f.examiningDoctor = QString::fromUtf8(e.examining);
        f.date = e.time;
        if (!RecordFiler::file(store, f).ok)
            return false;
    }
    return true;
}

QList<SearchHit> runToEnd(RecordSearchRun &run, const SearchQuery &q)
{
    QList<SearchHit> hits;
    // The connection is made before start so that no batch is missed.
    QObject::connect(&run, &RecordSearchRun::found, &run, [&](const QList<SearchHit> &h) { hits << h; });
    QSignalSpy done(&run, &RecordSearchRun::finished);
    // A refused start or a timeout yields an empty list.
    if (run.start(q) != RecordSearchRun::Start::Started)
        return {};
    if (!done.wait(10000))
        return {};
    // The handler captures the local list by reference. Disconnecting it keeps a later run on the
    // same object from appending to a list that no longer exists.
    run.disconnect(&run, &RecordSearchRun::found, nullptr, nullptr);
    return hits;
}

} // namespace

class TestRecordSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void timeText_data();
    void timeText();
    void scopeSpinner_data();
    void scopeSpinner();
    void overlap_data();
    void overlap();
    void hits_data();
    void hits();
    void pathsAndNumbers();
    void everyWayOutLeavesTheSearchIdle();
    void stopKeepsTheHitsSoFar();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ExamStore> m_store;
};

void TestRecordSearch::initTestCase()
{
    // The store of the kind under test, every case on the same records.
    m_store = StoreKinds::fresh(m_dir.filePath(QStringLiteral("s%1.edb").arg(int(StoreKinds::current()))));
    QVERIFY(m_store->isOpen());
    QVERIFY(fileAll(*m_store));
    // 8 examinations, 2 years and 3 months (2023's 5月 and 6月, 2024's 3月).
    QCOMPARE(m_store->recordCount(), 13);
}

void TestRecordSearch::timeText_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    // Parts are dropped from the end while they are zero. Seconds keep a 0分, minutes keep a 0时, an
    // exact hour ends at 时, midnight gives the date alone and an invalid time gives empty text.
    QTest::newRow("seconds") << QDateTime(QDate(2024, 3, 7), QTime(8, 5, 9)) << "2024年3月7日8时5分9秒";
    QTest::newRow("seconds, no minutes") << QDateTime(QDate(2024, 3, 7), QTime(8, 0, 9)) << "2024年3月7日8时0分9秒";
    QTest::newRow("minutes") << QDateTime(QDate(2024, 12, 17), QTime(0, 30)) << "2024年12月17日0时30分";
    QTest::newRow("hour") << QDateTime(QDate(2024, 1, 1), QTime(23, 0)) << "2024年1月1日23时";
    QTest::newRow("midnight") << QDateTime(QDate(2023, 5, 20), QTime(0, 0)) << "2023年5月20日";
    QTest::newRow("blank") << QDateTime() << "";
}

void TestRecordSearch::timeText()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    QCOMPARE(ExamText::time(time), text);
}

void TestRecordSearch::scopeSpinner_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("up");
    QTest::addColumn<QString>("down");
    // Up cycles 关键字 → 描述 → 诊断 → 关键字, and down goes the other way. An unknown caption comes back
    // unchanged.
    QTest::newRow("关键字") << "关键字" << "描述" << "诊断";
    QTest::newRow("描述") << "描述" << "诊断" << "关键字";
    QTest::newRow("诊断") << "诊断" << "关键字" << "描述";
    QTest::newRow("other") << "备注" << "备注" << "备注";
}

void TestRecordSearch::scopeSpinner()
{
    QFETCH(QString, caption);
    QFETCH(QString, up);
    QFETCH(QString, down);
    QCOMPARE(SearchScopes::up(caption), up);
    QCOMPARE(SearchScopes::down(caption), down);
}

void TestRecordSearch::overlap_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("doctor");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("exclusion");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<bool>("overlaps");
    QTest::newRow("keyword equals exclusion") << "" << "" << "结石" << "结石" << "关键字" << true;
    QTest::newRow("exclusion inside the keyword") << "" << "" << "胆囊结石" << "结石" << "诊断" << true;
    // "df" lies inside "CDFI" once case is ignored.
    QTest::newRow("letter case ignored") << "" << "" << "CDFI" << "df" << "描述" << true;
    // ASCII and ideographic spaces are removed on both sides before comparing.
    QTest::newRow("spaces removed first") << "" << "" << "结 石" << "　结石 " << "关键字" << true;
    // The name counts toward overlap under scope 关键字 but not under 诊断. The doctor row shows the
    // same for the referring doctor under 关键字.
    QTest::newRow("name, scope 关键字") << "张三" << "" << "" << "张" << "关键字" << true;
    QTest::newRow("name, scope 诊断") << "张三" << "" << "" << "张" << "诊断" << false;
    QTest::newRow("doctor, scope 关键字") << "" << "李明" << "" << "明" << "关键字" << true;
    QTest::newRow("no overlap") << "张三" << "" << "结石" << "肾" << "关键字" << false;
}

void TestRecordSearch::overlap()
{
    QFETCH(QString, name);
    QFETCH(QString, doctor);
    QFETCH(QString, keyword);
    QFETCH(QString, exclusion);
    QFETCH(QString, scope);
    QFETCH(bool, overlaps);
    const SearchQuery q = SearchQuery::fromInputs(name, doctor, {}, keyword, exclusion, *SearchScopes::fromCaption(scope));
    QCOMPARE(q.exclusionOverlaps(), overlaps);
    RecordSearchRun run(*m_store);
    // start refuses with Overlap exactly when exclusionOverlaps holds.
    QCOMPARE(run.start(q) == RecordSearchRun::Start::Overlap, overlaps);
}

void TestRecordSearch::hits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("referring");
    QTest::addColumn<QString>("examining");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("exclusion");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QStringList>("expected"); // newest first
    const QString k = QStringLiteral("关键字");
    // 王五 is a hit through 女方 in the findings, and 赵六 is dropped by 结石 in its conclusion.
    QTest::newRow("女 without 结石") << "" << "" << "" << "女" << "结石" << k
                                   << QStringList{"Amy", "张小红", "王五", "李四"};
    // With no keyword every item is a candidate, year and month nodes included. Male records and
    // anything containing 男 drop out.
    QTest::newRow("男 as lone exclusion") << "" << "" << "" << "" << "男" << k
                                        << QStringList{"Amy", "张小红", "赵六", "3月", "2024年", "6月", "李四", "5月", "2023年"};
    // 张小红 fails because her referring doctor lacks 李.
    QTest::newRow("name 张, referring 李") << "张" << "李" << "" << "" << "" << k << QStringList{"张乤", "张三"};
    // Matches examinations through their date text only. The 2023年 and 5月 nodes have separate
    // names and do not match.
    QTest::newRow("2023年5月 in the date text") << "" << "" << "" << "2023年5月" << "" << k << QStringList{"李四", "张三"};
    QTest::newRow("seconds in the date text") << "" << "" << "" << "8时15分30秒" << "" << k << QStringList{"赵六"};
    // The year node matches by its name, and each 2024 examination by its date text. The 3月 node
    // does not.
    QTest::newRow("node names") << "" << "" << "" << "2024年" << "" << k
                                << QStringList{"Amy", "钱七", "张乤", "张小红", "赵六", "2024年"};
    // Words the store looks for before the records are read, in each of the fields.
    QTest::newRow("结石 in the conclusions") << "" << "" << "" << "结石" << "" << k << QStringList{"赵六", "张三"};
    QTest::newRow("异常 in findings or conclusion") << "" << "" << "" << "异常" << "" << k << QStringList{"Amy", "赵六", "张三"};
    // The exclusion 结节 removes 张小红 from the records that all share the department.
    QTest::newRow("内科 in the department") << "" << "" << "" << "内科" << "结节" << k
                                          << QStringList{"Amy", "钱七", "张乤", "赵六", "王五", "李四", "张三"};
    QTest::newRow("王芳 as examining doctor") << "" << "" << "" << "王芳" << "" << k
                                            << QStringList{"钱七", "张乤", "张小红", "赵六", "王五", "李四", "张三"};
    QTest::newRow("the age 40 in its text") << "" << "" << "" << "40" << "" << k
                                           << QStringList{"Amy", "钱七", "张乤", "张小红", "赵六", "王五", "李四", "张三"};
    // Matching is on characters, so the byte overlap described in exams() gives no hit.
    QTest::newRow("醇 is not in 未见") << "" << "" << "" << "醇" << "" << k << QStringList{};
    QTest::newRow("a is not in 乤") << "" << "" << "" << "a" << "" << k << QStringList{"Amy"};
    QTest::newRow("keyword ignores case") << "" << "" << "" << "cdfi" << "" << k << QStringList{"赵六"};
    // The name is compared with case kept, unlike the keyword.
    QTest::newRow("name keeps case") << "amy" << "" << "" << "" << "" << k << QStringList{};
    QTest::newRow("examining doctor keeps case") << "" << "" << "Wang" << "" << "" << k << QStringList{"Amy"};
    QTest::newRow("scope 诊断") << "" << "" << "" << "结石" << "" << "诊断" << QStringList{"赵六", "张三"};
    QTest::newRow("scope 诊断 ignores the findings") << "" << "" << "" << "CDFI" << "" << "诊断" << QStringList{};
    // Only findings are tested for the exclusion under 描述, so Amy stays despite 未见 in her
    // conclusion.
    QTest::newRow("scope 描述, exclusion only") << "" << "" << "" << "" << "未见" << "描述"
                                             << QStringList{"Amy", "钱七", "张小红", "3月", "2024年", "王五", "6月", "李四", "5月", "2023年"};
    // Under 诊断 the exclusion is looked for in conclusions only, so 张三, found by name, is kept.
    QTest::newRow("exclusion 张 under 诊断 with name 张三") << "张三" << "" << "" << "" << "张" << "诊断" << QStringList{"张三"};
}

void TestRecordSearch::hits()
{
    QFETCH(QString, name);
    QFETCH(QString, referring);
    QFETCH(QString, examining);
    QFETCH(QString, keyword);
    QFETCH(QString, exclusion);
    QFETCH(QString, scope);
    QFETCH(QStringList, expected);
    RecordSearchRun run(*m_store);
    const auto hits = runToEnd(run, SearchQuery::fromInputs(name, referring, examining, keyword, exclusion, *SearchScopes::fromCaption(scope)));
    QStringList names;
    for (const SearchHit &h : hits)
        names << h.name;
    QCOMPARE(names, expected);
}

void TestRecordSearch::pathsAndNumbers()
{
    RecordSearchRun run(*m_store);
    run.setPace(2, 0); // reads that split the file at odd places
    const auto hits = runToEnd(run, SearchQuery::fromInputs({}, {}, {}, QStringLiteral("3月"), {}, SearchScope::Keyword));
    // The month node and every examination dated in some March.
    QCOMPARE(hits.size(), 6);
    // Numbers start at 1 and follow the order in which hits are reported.
    for (int i = 0; i < hits.size(); ++i)
        QCOMPARE(hits[i].number, i + 1);
    // A path joins the names from the root down with backslashes.
    QCOMPARE(hits[0].path, QStringLiteral("2024年\\3月\\20—Amy"));
    QCOMPARE(hits[0].itemIndex, 12);
    QCOMPARE(hits[0].kind, SearchHit::Female);
    QCOMPARE(hits[0].sex, QStringLiteral("女"));
    QCOMPARE(hits[2].path, QStringLiteral("2024年\\3月\\17—张乤"));
    QCOMPARE(hits[2].kind, SearchHit::Male);
    QCOMPARE(hits[5].name, QStringLiteral("3月"));
    QCOMPARE(hits[5].path, QStringLiteral("2024年\\3月"));
    // A node carries kind Other and an empty sex.
    QCOMPARE(hits[5].kind, SearchHit::Other);
    QCOMPARE(hits[5].sex, QString());
    QCOMPARE(hits[5].itemIndex, 7);
    // RecordPathText gives the path of any item index: 6 is the 2024年 root alone, and 5 is 王五
    // under 2023年\6月.
    RecordPathText paths(*m_store);
    QCOMPARE(paths.of(6), QStringLiteral("2024年"));
    QCOMPARE(paths.of(5), QStringLiteral("2023年\\6月\\1—王五"));
}

void TestRecordSearch::everyWayOutLeavesTheSearchIdle()
{
    RecordSearchRun run(*m_store);
    // A plain space as name and an ideographic space as exclusion both count as empty once spaces
    // are removed.
    QCOMPARE(run.start(SearchQuery::fromInputs(QStringLiteral(" "), {}, {}, {}, QStringLiteral("　"), SearchScope::Keyword)),
             RecordSearchRun::Start::EmptyInput);
    QVERIFY(!run.isRunning());
    QCOMPARE(run.start(SearchQuery::fromInputs({}, {}, {}, QStringLiteral("结石"), QStringLiteral("结石"), SearchScope::Keyword)),
             RecordSearchRun::Start::Overlap);
    QVERIFY(!run.isRunning());
    const SearchQuery q = SearchQuery::fromInputs(QStringLiteral("张"), {}, {}, {}, {}, SearchScope::Keyword);
    QCOMPARE(run.start(q), RecordSearchRun::Start::Started);
    // A second start while the first is still running is refused as Busy.
    QCOMPARE(run.start(q), RecordSearchRun::Start::Busy);
    QSignalSpy done(&run, &RecordSearchRun::finished);
    QVERIFY(done.wait(5000));
    QVERIFY(!run.isRunning());
    // Once finished, the same run can start again. Name 张 finds 张三, 张小红 and 张乤.
    QCOMPARE(runToEnd(run, q).size(), 3);
}

void TestRecordSearch::stopKeepsTheHitsSoFar()
{
    RecordSearchRun run(*m_store);
    run.setPace(1, 0);
    QList<SearchHit> hits;
    // The first hit (Amy, the newest record) asks the scan to stop.
    connect(&run, &RecordSearchRun::found, this, [&](const QList<SearchHit> &h) {
        hits << h;
        run.stop();
    });
    QSignalSpy done(&run, &RecordSearchRun::finished);
    QCOMPARE(run.start(SearchQuery::fromInputs({}, {}, {}, {}, QStringLiteral("男"), SearchScope::Keyword)), RecordSearchRun::Start::Started);
    QVERIFY(done.wait(5000));
    // The finished signal carries true for this stopped run.
    QCOMPARE(done.first().first().toBool(), true);
    // Amy is the newest item and is not excluded by 男, so she is the first hit. Stopping from the
    // first found leaves her the only one.
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits[0].name, QStringLiteral("Amy"));
    QVERIFY(!run.isRunning());
}

QCWS_STORES_MAIN(QCoreApplication, TestRecordSearch, "hits", "pathsAndNumbers", "everyWayOutLeavesTheSearchIdle", "stopKeepsTheHitsSoFar")
#include "tst_recordsearch.moc"
