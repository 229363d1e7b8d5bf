/*
 * Tests the statistics chain from its smallest parts to whole runs. The smallest parts are
 * conclusion-line cleanup, organ matching, age groups, and period presets and groups. The whole
 * runs are DepartmentStatistics built from stores whose counts are known in advance. initTestCase
 * fills m_store once with the hand-made examinations, and the later slots that read m_store expect
 * exactly those counts. The fuller slots also check a reader that meets an open write, a threaded
 * run that is cancelled, room filtering on the department server, the xls workbook read back, and
 * a seeded database counted again by the sqlite3 shell.
 */
#include "ConclusionLines.h"
#include "DepartmentStatistics.h"
#include "DepartmentStore.h"
#include "ExamStatisticsReader.h"
#include "OrganBodyParts.h"
#include "RecordFiler.h"
#include "RecordStore.h"
#include "StatisticsPeriod.h"
#include "StatisticsRun.h"
#include "StatisticsWorkbook.h"
#include "StoreKinds.h"
#include "XlsReadBack.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Grouping = StatisticsPeriod::Grouping;

namespace {

// One examination as the tests describe it. fileAll copies each field into an ExamForm, and an
// empty string stands for a field left blank.
struct Exam
{
    // Its date decides which range, day and group the examination falls in.
    QDateTime time;
    QString department, referringDoctor, examiningDoctor, sex, age, ageUnit, conclusion;
};

// Examinations where every count is known. March 2025 holds five of them;
// April one; March 2024 two (a year earlier).
const QList<Exam> &handMade()
{
    // Built on first call and returned by reference, so the order is fixed. Tests index into it:
    // index 6 is the 8-month exam at 23:59:59 on March 31, which tests the inclusive last day, and
    // roomFilter splits the list by even and odd index. Index 5 leaves department, doctors, age
    // and conclusion blank so the unfilled rows can be checked.
    static const QList<Exam> exams = {
        {QDateTime(QDate(2024, 3, 5), QTime(9, 0)), u"消化内科"_s, u"王医生"_s, u"李医生"_s, u"男"_s, u"50"_s, u"岁"_s, u"脂肪肝"_s},
        {QDateTime(QDate(2024, 3, 20), QTime(9, 0)), u"妇科"_s, u"赵医生"_s, u"陈医生"_s, u"女"_s, u"33"_s, u"岁"_s, {}},
        {QDateTime(QDate(2025, 3, 3), QTime(9, 0)), u"消化内科"_s, u"王医生"_s, u"李医生"_s, u"男"_s, u"45"_s, u"岁"_s,
         u"1、脂肪肝\r\n2、胆囊结石。"_s},
        {QDateTime(QDate(2025, 3, 3), QTime(10, 0)), u"消化内科"_s, u"王医生"_s, u"李医生"_s, u"女"_s, u"30"_s, u"岁"_s,
         u"肝、胆、胰、脾未见明显异常声像。"_s},
        {QDateTime(QDate(2025, 3, 10), QTime(8, 30)), u"妇科"_s, u"赵医生"_s, u"李医生"_s, u"女"_s, u"28"_s, u"岁"_s,
         u"1.子宫肌瘤\r\n2.双侧附件区未见明显异常回声"_s},
        {QDateTime(QDate(2025, 3, 15), QTime(11, 0)), {}, {}, {}, u"男"_s, {}, u"岁"_s, {}},
        {QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59)), u"妇科"_s, u"赵医生"_s, u"陈医生"_s, u"女"_s, u"8"_s, u"月"_s, u"未见异常"_s},
        {QDateTime(QDate(2025, 4, 1), QTime(8, 0)), u"消化内科"_s, u"孙医生"_s, u"陈医生"_s, u"男"_s, u"70"_s, u"岁"_s,
         u"1、脂肪肝\r\n2、右肾结石"_s},
    };
    return exams;
}

// Files every examination inside one StoreTransaction. The first RecordFiler failure returns false
// before commit. Otherwise the result is whether the commit succeeded, and an empty list just
// commits nothing. Name and address caption are the same for every record.
bool fileAll(ExamStore &store, const QList<Exam> &exams)
{
    StoreTransaction tx(store);
    for (const Exam &e : exams) {
        ExamForm f;
        f.name = u"张三"_s;
        f.sexText = e.sex;
        f.age = e.age;
        f.ageUnitCaption = e.ageUnit;
        f.addressCaption = u"地址"_s;
        f.department = e.department;
        f.referringDoctor = e.referringDoctor;
        f.examiningDoctor = e.examiningDoctor;
        f.conclusion = e.conclusion;
        f.date = e.time;
        if (!RecordFiler::file(store, f).ok)
            return false;
    }
    return tx.commit();
}

// The counts as the page reads them: through the store's own source.
ExamStatisticsCounts readCounts(const ExamStore &store, const ExamStatisticsQuery &q, bool datesOnly = false)
{
    // A missing source or any outcome other than Done only logs a warning. The caller then gets
    // default counts, so a failed read shows up as a mismatching QCOMPARE rather than an abort.
    const std::shared_ptr<ExamStatisticsSource> reader = store.statisticsSource();
    ExamStatisticsCounts c;
    if (!reader || reader->read(q, datesOnly, &c) != ExamStatisticsSource::Outcome::Done)
        qWarning() << "read failed" << (reader ? reader->lastError() : QStringLiteral("no source"));
    return c;
}

// Reads the query range in full, then the same range a year earlier with datesOnly set, keeping
// department and room. Both go to the builder, which supplies the last-year figures. Example:
// 2025-03-01..03-31 also reads 2024-03-01..03-31.
DepartmentStatistics compute(const ExamStore &store, const ExamStatisticsQuery &q, Grouping g)
{
    const auto [a, b] = StatisticsPeriod::yearEarlier(q.from(), q.to());
    return DepartmentStatisticsBuilder::build(q, g, readCounts(store, q), readCounts(store, {a, b, q.department, q.room}, true));
}

// The two reads agree on every count.
void compareCounts(const ExamStatisticsCounts &a, const ExamStatisticsCounts &b)
{
    // QCOMPARE on failure returns only from this helper, so callers must check
    // QTest::currentTestFailed afterwards, as generatedDatabaseAgainstSqlite does.
    QCOMPARE(a.examinations, b.examinations);
    QCOMPARE(a.perDay, b.perDay);
    QCOMPARE(a.examiningDoctors, b.examiningDoctors);
    QCOMPARE(a.referrals, b.referrals);
    QCOMPARE(a.patients, b.patients);
    QCOMPARE(a.conclusions, b.conclusions);
}

// Builds an expected NamedCount list in the order given, since the comparisons against builder
// output depend on order.
QList<NamedCount> named(std::initializer_list<std::pair<const char16_t *, int>> list)
{
    QList<NamedCount> out;
    for (const auto &[n, c] : list)
        out.append({QString::fromUtf16(n), c});
    return out;
}

// Plain total of a list; an empty list gives 0.
int sum(const QList<int> &v)
{
    int s = 0;
    for (int x : v)
        s += x;
    return s;
}

} // namespace

class TestStatistics : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared store filled once by initTestCase and read by most slots.
    std::unique_ptr<ExamStore> m_store;
    // Counter that makes each fresh() file name unique in m_dir. It is incremented before use, so
    // the first file gets 1.
    int m_fresh = 0;

    std::unique_ptr<ExamStore> fresh()
    {
        // Returns a new, empty store of whatever kind StoreKinds selects, at a new path inside the
        // temporary directory.
        return StoreKinds::fresh(m_dir.filePath(u"统计%1.edb"_s.arg(++m_fresh)));
    }

private slots:
    void initTestCase()
    {
        m_store = fresh();
        QVERIFY(m_store->isOpen());
        // If filing fails here, every later count on m_store is wrong, so the whole run stops at
        // the start.
        QVERIFY(fileAll(*m_store, handMade()));
    }

    void normalisesConclusionLines_data()
    {
        // Expected lines lose their leading number, whatever its style, and all punctuation,
        // including punctuation inside a line. Digits inside the text stay, blank and space-only
        // lines vanish, and an empty conclusion gives no lines.
        QTest::addColumn<QString>("conclusion");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("numbered with 、") << u"1、脂肪肝\r\n2、胆囊结石。"_s << QStringList{u"脂肪肝"_s, u"胆囊结石"_s};
        QTest::newRow("numbered with dots, full-width") << u"１．脂肪肝；\n２.胆囊结石"_s << QStringList{u"脂肪肝"_s, u"胆囊结石"_s};
        QTest::newRow("bracketed and circled") << u"（1）肝囊肿\r\n(2) 肾囊肿\r\n③甲状腺结节"_s
                                               << QStringList{u"肝囊肿"_s, u"肾囊肿"_s, u"甲状腺结节"_s};
        QTest::newRow("inner punctuation goes") << u"肝、胆、胰、脾未见明显异常声像。"_s << QStringList{u"肝胆胰脾未见明显异常声像"_s};
        QTest::newRow("blank lines and spaces") << u"\r\n  1、 脂肪肝 \r\n\r\n　"_s << QStringList{u"脂肪肝"_s};
        QTest::newRow("a number inside stays") << u"1、胆囊多发结石，最大约12mm"_s << QStringList{u"胆囊多发结石最大约12mm"_s};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void normalisesConclusionLines()
    {
        QFETCH(QString, conclusion);
        QFETCH(QStringList, lines);
        QCOMPARE(ConclusionLines::normalised(conclusion), lines);
    }

    void normalLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("normal");
        // The "未见 alone" row shows that a line counts as normal only when the words after "未见" say
        // so, not because "未见" appears.
        QTest::newRow("未见明显异常") << u"双侧附件区未见明显异常回声"_s << true;
        QTest::newRow("未见异常") << u"未见异常"_s << true;
        QTest::newRow("finding") << u"胆囊结石"_s << false;
        QTest::newRow("未见 alone") << u"胆囊未见"_s << false;
    }
    void normalLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, normal);
        QCOMPARE(ConclusionLines::isNormal(line), normal);
    }

    // Every box of the quick panel belongs to exactly one organ row.
    void organTableCoversTheQuickPanel()
    {
        // The duplicate check inside the loop catches a box claimed by two rows. The sorted
        // comparison with 1..34 afterwards catches gaps and boxes outside that range.
        QList<int> seen;
        for (const OrganPart &o : OrganBodyParts::table()) {
            QVERIFY2(!o.organ.isEmpty() && !o.part.isEmpty() && !o.words.isEmpty(), qPrintable(o.organ));
            for (int box : o.boxes) {
                QVERIFY2(!seen.contains(box), qPrintable(QString::number(box)));
                seen << box;
            }
        }
        std::sort(seen.begin(), seen.end());
        QList<int> all;
        for (int b = 1; b <= 34; ++b)
            all << b;
        QCOMPARE(seen, all);
    }

    void organsNamedInALine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("organs");
        QTest::newRow("liver only") << u"脂肪肝"_s << QStringList{u"肝脏"_s};
        QTest::newRow("four organs") << u"肝胆胰脾未见明显异常声像"_s << QStringList{u"肝脏"_s, u"胆囊"_s, u"胰腺"_s, u"脾脏"_s};
        QTest::newRow("paired organ") << u"双肾结石"_s << QStringList{u"肾"_s};
        QTest::newRow("cervix is no carotid") << u"宫颈内口闭合"_s << QStringList{u"子宫"_s};
        QTest::newRow("carotid intima") << u"右颈A内膜粗糙"_s << QStringList{u"颈动脉"_s};
        QTest::newRow("effusion") << u"腹腔积液"_s << QStringList{u"腹腔积液"_s};
        QTest::newRow("nothing") << u"请结合临床"_s << QStringList{};
    }
    void organsNamedInALine()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, organs);
        QStringList found;
        // organsIn returns indices into table(); they are mapped back to organ names in the order
        // returned.
        for (int i : OrganBodyParts::organsIn(line))
            found << OrganBodyParts::table()[i].organ;
        QCOMPARE(found, organs);
    }

    void ageGroups_data()
    {
        // The unit codes follow the row names: 0 years, 1 months, 2 days. Worked: 30 months is two
        // and a half years, so it lands in 1-9; 400 years and text without leading digits fall to
        // the unknown group, while "45岁" reads its leading 45.
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("group");
        QTest::newRow("45 years") << 0 << u"45"_s << u"40-49岁"_s;
        QTest::newRow("9 years") << 0 << u"9"_s << u"1-9岁"_s;
        QTest::newRow("10 years") << 0 << u"10"_s << u"10-19岁"_s;
        QTest::newRow("95 years") << 0 << u"95"_s << u"80岁及以上"_s;
        QTest::newRow("8 months") << 1 << u"8"_s << u"1岁以下"_s;
        QTest::newRow("30 months") << 1 << u"30"_s << u"1-9岁"_s;
        QTest::newRow("20 days") << 2 << u"20"_s << u"1岁以下"_s;
        QTest::newRow("0 years") << 0 << u"0"_s << u"1岁以下"_s;
        QTest::newRow("empty") << 0 << QString() << u"不详"_s;
        QTest::newRow("words") << 0 << u"约五十"_s << u"不详"_s;
        QTest::newRow("digits then text") << 0 << u"45岁"_s << u"40-49岁"_s;
        QTest::newRow("absurd") << 0 << u"400"_s << u"不详"_s;
    }
    void ageGroups()
    {
        QFETCH(int, unit);
        QFETCH(QString, age);
        QFETCH(QString, group);
        // ageGroupOf gives an index into ageGroupNames. value() yields an empty string for an
        // index out of range, so a bad index fails the comparison instead of crashing.
        QCOMPARE(DepartmentStatistics::ageGroupNames().value(DepartmentStatistics::ageGroupOf(unit, age)), group);
    }

    void presets_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        // On 2024-02-10, ThisMonth must end on the 29th because 2024 is a leap year. LastMonth
        // from 2025-01-31 must step back into the previous year's December.
        QTest::newRow("this month") << int(StatisticsPeriod::Preset::ThisMonth) << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("last month over a year end") << int(StatisticsPeriod::Preset::LastMonth) << QDate(2025, 1, 31) << QDate(2024, 12, 1) << QDate(2024, 12, 31);
        QTest::newRow("this year") << int(StatisticsPeriod::Preset::ThisYear) << QDate(2025, 7, 4) << QDate(2025, 1, 1) << QDate(2025, 12, 31);
    }
    void presets()
    {
        QFETCH(int, preset);
        QFETCH(QDate, today);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const auto range = StatisticsPeriod::range(StatisticsPeriod::Preset(preset), today);
        QCOMPARE(range.first, first);
        QCOMPARE(range.second, last);
    }

    void groups_data()
    {
        QTest::addColumn<int>("grouping");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("count");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("label");
        // Worked values. With Day, March 10 is group 9, the days from March 1. With Week from
        // Saturday March 1, groups start on Mondays: Mar 1–2, 3–9, 10–16, 17–23, 24–30, 31, giving
        // 6, with March 3 in group 1. With Month, Nov 15 to Feb 1 covers four months and Jan 31 is
        // group 2.
        QTest::newRow("days") << int(Grouping::Day) << QDate(2025, 3, 1) << QDate(2025, 3, 31) << 31 << QDate(2025, 3, 10) << 9 << u"3-10"_s;
        QTest::newRow("weeks from a Saturday") << int(Grouping::Week) << QDate(2025, 3, 1) << QDate(2025, 3, 31) << 6 << QDate(2025, 3, 3) << 1 << u"3-3起"_s;
        QTest::newRow("months over a year end") << int(Grouping::Month) << QDate(2024, 11, 15) << QDate(2025, 2, 1) << 4 << QDate(2025, 1, 31) << 2 << u"2025年1月"_s;
        QTest::newRow("day outside") << int(Grouping::Day) << QDate(2025, 3, 1) << QDate(2025, 3, 31) << 31 << QDate(2025, 4, 1) << -1 << QString();
        QTest::newRow("one day") << int(Grouping::Day) << QDate(2025, 3, 1) << QDate(2025, 3, 1) << 1 << QDate(2025, 3, 1) << 0 << u"3-1"_s;
    }
    void groups()
    {
        QFETCH(int, grouping);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(int, count);
        QFETCH(QDate, day);
        QFETCH(int, group);
        QFETCH(QString, label);
        const auto g = Grouping(grouping);
        QCOMPARE(StatisticsPeriod::groupCount(g, first, last), count);
        QCOMPARE(StatisticsPeriod::groupOf(g, first, last, day), group);
        // A day outside the range gives -1 and has no label to check.
        if (group >= 0)
            QCOMPARE(StatisticsPeriod::groupLabel(g, first, group), label);
    }

    // March 2025 of the hand-made examinations, every count known; the
    // dates in either order give the same.
    void handMadeMonth_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("in order") << QDate(2025, 3, 1) << QDate(2025, 3, 31);
        QTest::newRow("reversed") << QDate(2025, 3, 31) << QDate(2025, 3, 1);
    }
    void handMadeMonth()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        // The reversed row passes last before first; the builder must put them in order in
        // s.query, which the next two comparisons check.
        const DepartmentStatistics s = compute(*m_store, {first, last, {}}, Grouping::Day);
        QCOMPARE(s.query.first, QDate(2025, 3, 1));
        QCOMPARE(s.query.last, QDate(2025, 3, 31));
        QCOMPARE(s.examinations, 5);
        QCOMPARE(s.lastYearExaminations, 2);
        QCOMPARE(s.groupLabels.size(), 31);
        // Day indices count from March 1: the two exams of March 3 go to 2, March 10 to 9, the
        // 15th to 14 and the 31st to 30. For 2024, March 5 and 20 go to 4 and 19.
        QList<int> perDay(31, 0), earlier(31, 0);
        perDay[2] = 2, perDay[9] = 1, perDay[14] = 1, perDay[30] = 1;
        earlier[4] = 1, earlier[19] = 1;
        QCOMPARE(s.perGroup, perDay);
        QCOMPARE(s.lastYearPerGroup, earlier);
        // Blank examining doctors and departments are counted under the unfilled label, and the
        // lists run from the highest count down.
        QCOMPARE(s.examiningDoctors, named({{u"李医生", 3}, {u"陈医生", 1}, {u"（未填）", 1}}));
        QCOMPARE(s.departments, named({{u"妇科", 2}, {u"消化内科", 2}, {u"（未填）", 1}}));
        const QList<DepartmentStatistics::Referral> referrals = {
            {u"妇科"_s, u"赵医生"_s, 2}, {u"消化内科"_s, u"王医生"_s, 2}, {u"（未填）"_s, u"（未填）"_s, 1}};
        QCOMPARE(s.referringDoctors, referrals);
        // An examination with any line that is not normal counts as abnormal. Index 4 has a
        // finding beside a normal line, so it joins index 2 as abnormal. Indices 3 and 6 are
        // normal, and the blank conclusion of index 5 is not stated.
        QCOMPARE(s.normal, 2);
        QCOMPARE(s.abnormal, 2);
        QCOMPARE(s.notStated, 1);
        // Each row holds a name, the examinations naming it, and how many of those were abnormal
        // for it. Index 4 names the uterus in a finding and the adnexa in a normal line, so organs
        // give 1,1 and 1,0, while its single body part counts once with 1 abnormal.
        const QList<DepartmentStatistics::PartRow> parts = {{u"腹部"_s, 2, 1}, {u"妇科"_s, 1, 1}};
        QCOMPARE(s.bodyParts, parts);
        const QList<DepartmentStatistics::PartRow> organs = {{u"肝脏"_s, 2, 1}, {u"胆囊"_s, 2, 1}, {u"子宫"_s, 1, 1},
                                                             {u"胰腺"_s, 1, 0}, {u"脾脏"_s, 1, 0}, {u"附件"_s, 1, 0}};
        QCOMPARE(s.organs, organs);
        // Each normalised line counts once per examination, and here every line occurs once.
        QCOMPARE(s.topConclusions, named({{u"双侧附件区未见明显异常回声", 1}, {u"子宫肌瘤", 1}, {u"未见异常", 1},
                                          {u"肝胆胰脾未见明显异常声像", 1}, {u"胆囊结石", 1}, {u"脂肪肝", 1}}));
        // Eleven age groups: index 0 is under one year, indices 1 to 9 run from 1-9 up to 80 and
        // over, and index 10 is unknown.
        QList<int> male(11, 0), female(11, 0);
        male[5] = 1, male[10] = 1;                    // 45 years; no age
        female[0] = 1, female[3] = 1, female[4] = 1;  // 8 months, 28, 30 years
        QCOMPARE(s.male, male);
        QCOMPARE(s.female, female);
        QCOMPARE(sum(s.sexUnknown), 0);
    }

    void handMadeWeeksOfOneDepartment()
    {
        // Only gynaecology's March 10 and March 31 examinations remain; they fall in week groups 2
        // and 5. The 2024-03-20 examination supplies the one from a year earlier.
        const DepartmentStatistics s = compute(*m_store, {QDate(2025, 3, 1), QDate(2025, 3, 31), u"妇科"_s}, Grouping::Week);
        QCOMPARE(s.examinations, 2);
        QCOMPARE(s.lastYearExaminations, 1);
        QCOMPARE(s.perGroup, (QList<int>{0, 0, 1, 0, 0, 1}));
        QCOMPARE(s.departments, named({{u"妇科", 2}}));
        QCOMPARE(s.examiningDoctors, named({{u"李医生", 1}, {u"陈医生", 1}}));
        QCOMPARE(s.normal, 1);
        QCOMPARE(s.abnormal, 1);
    }

    // A range without examinations, and a department nobody was sent from.
    void emptyResults_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("department");
        QTest::newRow("June") << QDate(2025, 6, 1) << QDate(2025, 6, 30) << QString();
        QTest::newRow("unknown department") << QDate(2025, 3, 1) << QDate(2025, 3, 31) << u"眼科"_s;
    }
    void emptyResults()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, department);
        const DepartmentStatistics s = compute(*m_store, {first, last, department}, Grouping::Day);
        QCOMPARE(s.examinations, 0);
        QCOMPARE(sum(s.perGroup), 0);
        // The list still has one slot per day even with nothing counted: June gives 30.
        QCOMPARE(s.perGroup.size(), int(first.daysTo(last)) + 1);
        QVERIFY(s.examiningDoctors.isEmpty() && s.bodyParts.isEmpty() && s.topConclusions.isEmpty());
        QCOMPARE(s.normal + s.abnormal + s.notStated, 0);
        // Every table still has its header, and the workload its total line.
        const QList<StatisticsTable> tables = s.tables();
        // Nine tables come back even when empty; the first ends with a total row whose two counts
        // are both zero.
        QCOMPARE(tables.size(), 9);
        QCOMPARE(tables[0].rows.last(), (QStringList{u"合计"_s, u"0"_s, u"0"_s}));
    }

    void oneExaminationDatabase()
    {
        const std::unique_ptr<ExamStore> store = fresh();
        QVERIFY(store->isOpen());
        // A store holding only handMade()[6] (an 8-month girl seen at 23:59:59), queried for that
        // single day. She must count as one examination, in day group 0, and in female age group
        // 0.
        QVERIFY(fileAll(*store, {handMade()[6]}));
        const DepartmentStatistics s = compute(*store, {QDate(2025, 3, 31), QDate(2025, 3, 31), {}}, Grouping::Day);
        QCOMPARE(s.examinations, 1);
        QCOMPARE(s.perGroup, QList<int>{1});
        QCOMPARE(s.normal, 1);
        QCOMPARE(s.topConclusions, named({{u"未见异常", 1}}));
        QCOMPARE(s.female.value(0), 1);
    }

    // A read that meets a write under way says nothing.
    void readDuringAWriteIsUnsettled()
    {
        // The cast expects m_store to be a RecordStore. The reader gets the store's file path and
        // its write-activity signal so it can notice writes in progress.
        RecordStore &store = static_cast<RecordStore &>(*m_store);
        ExamStatisticsReader reader(store.path(), store.writeActivity());
        ExamStatisticsCounts c;
        {
            // While this transaction holds an uncommitted change, a read returns Unsettled instead
            // of partial counts. Once the scope closes, the next read is Done with the usual five
            // examinations.
            Sqlite::Transaction tx(store.connection());
            QVERIFY(store.setField(1, ExamField::Expanded, true));
            QCOMPARE(reader.read({QDate(2025, 3, 1), QDate(2025, 3, 31), {}}, false, &c), ExamStatisticsReader::Outcome::Unsettled);
        }
        QCOMPARE(reader.read({QDate(2025, 3, 1), QDate(2025, 3, 31), {}}, false, &c), ExamStatisticsReader::Outcome::Done);
        QCOMPARE(c.examinations, 5);
        // After stop(), every further read returns Stopped.
        reader.stop();
        QCOMPARE(reader.read({QDate(2025, 3, 1), QDate(2025, 3, 31), {}}, false, &c), ExamStatisticsReader::Outcome::Stopped);
    }

    void runOnItsThread()
    {
        StatisticsRun run;
        QSignalSpy finished(&run, &StatisticsRun::finished);
        QSignalSpy progress(&run, &StatisticsRun::progress);
        // The dates are passed reversed. start returns at once with the run active, and finished
        // carries the DepartmentStatistics as its first argument.
        run.start(m_store->statisticsSource(), {QDate(2025, 3, 31), QDate(2025, 3, 1), {}}, Grouping::Week);
        QVERIFY(run.isRunning());
        QVERIFY(finished.wait(20000));
        QVERIFY(!run.isRunning());
        const auto s = finished.first().first().value<DepartmentStatistics>();
        QCOMPARE(s.examinations, 5);
        QCOMPARE(s.grouping, Grouping::Week);
        // The last progress signal reports five of five, matching the five examinations read.
        QCOMPARE(progress.last(), (QList<QVariant>{5, 5}));

        // Cancelled at once: no result follows.
        QSignalSpy cancelled(&run, &StatisticsRun::cancelled);
        finished.clear();
        // cancel straight after start must emit cancelled at once and leave the run stopped. The
        // 200 ms wait gives any queued finished signal time to arrive, so its absence is
        // meaningful.
        run.start(m_store->statisticsSource(), {QDate(2025, 1, 1), QDate(2025, 12, 31), {}}, Grouping::Month);
        run.cancel();
        QCOMPARE(cancelled.size(), 1);
        QVERIFY(!run.isRunning());
        QTest::qWait(200);
        QCOMPARE(finished.size(), 0);
    }

    // A department's database knows the room that filed each examination:
    // two rooms file the hand-made examinations in turn, and every count of
    // one room is what the list says of that room's share. A room's own
    // file has no rooms to choose.
    void roomFilter()
    {
        // A local store has no rooms: its source says so and every read returns an empty room
        // list.
        if (StoreKinds::current() == StoreKind::Local) {
            const std::shared_ptr<ExamStatisticsSource> source = m_store->statisticsSource();
            QVERIFY(source && !source->knowsRooms());
            QVERIFY(readCounts(*m_store, {QDate(2025, 3, 1), QDate(2025, 3, 31), {}}).rooms.isEmpty());
            return;
        }
        TestPostgres *pg = StoreKinds::server();
        QVERIFY(pg);
        const QString db = pg->freshDatabase();
        const QStringList rooms{u"超声一室"_s, u"超声二室"_s};
        // Two department stores on one fresh server database, each filing under its own room name.
        DepartmentStore one, two;
        one.setRoomName(rooms[0]);
        two.setRoomName(rooms[1]);
        QVERIFY(one.open(pg->address(db)) && two.open(pg->address(db)));
        QVERIFY(one.statisticsSource()->knowsRooms());
        QList<Exam> ofRoom[2];
        for (int i = 0; i < handMade().size(); ++i) {
            // Even indices are filed by room one and odd by room two, and ofRoom keeps the same
            // split. In March 2025 that gives room one indices 2, 4 and 6 and room two indices 3
            // and 5; each room has one examination from March 2024.
            QVERIFY(fileAll(i % 2 == 0 ? static_cast<ExamStore &>(one) : two, {handMade()[i]}));
            ofRoom[i % 2] << handMade()[i];
        }
        const QDate first(2025, 3, 1), last(2025, 3, 31);
        auto inRange = [](const Exam &e, const QDate &a, const QDate &b) { return e.time.date() >= a && e.time.date() <= b; };
        QList<ExamTally> perRoom;
        for (int r = 0; r < 2; ++r) {
            // The room's share counted from the list itself.
            int examinations = 0, lastYear = 0;
            QMap<QString, int> doctors;
            for (const Exam &e : std::as_const(ofRoom[r])) {
                if (inRange(e, first, last)) {
                    ++examinations;
                    ++doctors[e.examiningDoctor.isEmpty() ? u"（未填）"_s : e.examiningDoctor];
                }
                lastYear += inRange(e, first.addYears(-1), last.addYears(-1)) ? 1 : 0;
            }
            perRoom.append({rooms[r], examinations});
            // Every room is queried through store two, which shows that any store can filter by
            // any room.
            const DepartmentStatistics s = compute(two, {first, last, {}, rooms[r]}, Grouping::Day);
            QCOMPARE(s.query.room, rooms[r]);
            QCOMPARE(s.examinations, examinations);
            QCOMPARE(s.lastYearExaminations, lastYear);
            QCOMPARE(sum(s.perGroup), examinations);
            QList<NamedCount> expected;
            for (auto it = doctors.cbegin(); it != doctors.cend(); ++it)
                expected.append({it.key(), it.value()});
            // Expected doctors run by count descending, then by name, which must match the
            // builder's order.
            std::sort(expected.begin(), expected.end(), [](const NamedCount &a, const NamedCount &b) {
                return a.count != b.count ? a.count > b.count : a.name < b.name;
            });
            QCOMPARE(s.examiningDoctors, expected);
        }
        // Every room's numbers whatever the room asked for; all rooms' together.
        std::sort(perRoom.begin(), perRoom.end(), [](const ExamTally &a, const ExamTally &b) { return a.value < b.value; });
        QCOMPARE(readCounts(one, {first, last, {}, rooms[1]}).rooms, perRoom);
        // With no room given, all five March examinations count; an unknown room counts none.
        QCOMPARE(compute(one, {first, last, {}}, Grouping::Day).examinations, 5);
        QCOMPARE(compute(one, {first, last, {}, u"没有的诊室"_s}, Grouping::Day).examinations, 0);
    }

    void workbookReadBack()
    {
        const DepartmentStatistics s = compute(*m_store, {QDate(2025, 3, 1), QDate(2025, 3, 31), {}}, Grouping::Week);
        const QString path = m_dir.filePath(u"统计.xls"_s);
        QVERIFY(StatisticsWorkbook::write(s, path));
        QString error;
        // xlrd returns the workbook as JSON sheets. An empty object means the read failed, with
        // the reason in error.
        const QJsonObject book = XlsReadBack::xlrd(path, &error);
        QVERIFY2(!book.isEmpty(), qPrintable(error));
        const QJsonArray sheets = book.value(u"sheets"_s).toArray();
        const QList<StatisticsTable> tables = s.tables();
        // One extra sheet comes first, and its third row's second cell holds the total of five.
        QCOMPARE(sheets.size(), tables.size() + 1);
        QCOMPARE(sheets[0].toObject().value(u"rows"_s).toArray()[2].toArray()[1].toString(), u"5"_s);
        for (int t = 0; t < tables.size(); ++t) {
            const QJsonObject sheet = sheets[t + 1].toObject();
            QCOMPARE(sheet.value(u"name"_s).toString(), tables[t].title);
            const QJsonArray rows = sheet.value(u"rows"_s).toArray();
            // Each sheet has a header row above its table rows, so table row r is sheet row r + 1.
            QCOMPARE(rows.size(), tables[t].rows.size() + 1);
            for (int r = 0; r < tables[t].rows.size(); ++r) {
                QStringList cells;
                for (const QJsonValue &v : rows[r + 1].toArray())
                    cells << v.toString();
                QCOMPARE(cells, tables[t].rows[r]);
            }
        }
    }

    // A generated database counted by the reader and, independently, by
    // the sqlite3 shell with GROUP BY.
    void generatedDatabaseAgainstSqlite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"gen.edb"_s);
        QVERIFY(RecordStore::create(path));
        QList<Exam> exams;
        {
            RecordStore store;
            QVERIFY(store.open(path));
            // A fixed seed gives the same examinations every run. Steps under 40000 s, about 20000
            // s on average, carry the 1500 examinations roughly 347 days past November 2023, so
            // the first half of 2024 holds well over 300 of them.
            QRandomGenerator rng(35);
            // Repeated entries weight the pick: the two "岁" entries make that unit twice as likely
            // as "月".
            auto pick = [&](const QStringList &l) { return l[int(rng.bounded(qint64(l.size())))]; };
            QDateTime t(QDate(2023, 11, 20), QTime(8, 0));
            for (int i = 0; i < 1500; ++i) {
                t = t.addSecs(qint64(rng.bounded(40000)));
                exams.append({t, pick({u"消化内科"_s, u"妇科"_s, u"泌尿外科"_s, {}}), pick({u"王医生"_s, u"赵医生"_s, u"钱医生"_s}),
                              pick({u"李医生"_s, u"陈医生"_s}), pick({u"男"_s, u"女"_s}), QString::number(rng.bounded(1, 90)),
                              pick({u"岁"_s, u"岁"_s, u"月"_s}),
                              pick({u"1、脂肪肝\r\n2、胆囊结石"_s, u"肝、胆、胰、脾未见明显异常声像。"_s, u"子宫肌瘤"_s, {},
                                    u"1、右肾结石\r\n2、膀胱未见异常"_s})});
            }
            // The store closes at the end of this scope, before the reader and the shell open the
            // file.
            QVERIFY(fileAll(store, exams));
        }
        const ExamStatisticsQuery q{QDate(2024, 1, 1), QDate(2024, 6, 30), {}};
        // No write activity is given, so this reader has no writes to wait for.
        ExamStatisticsReader reader(path, nullptr);
        ExamStatisticsCounts c;
        QCOMPARE(reader.read(q, false, &c), ExamStatisticsReader::Outcome::Done);
        QVERIFY(c.examinations > 300);

        auto shell = [&](const QString &select, const QString &group) {
            QProcess p;
            // The range is written as a half-open timestamp interval ending at 2024-07-01,
            // covering the query's inclusive June 30.
            const QString where = u" WHERE m.时间 >= '2024-01-01 00:00:00' AND m.时间 < '2024-07-01 00:00:00' AND m.图片索引 < 4 "_s;
            // The companion file is attached so the conclusion column joins in by id. Grouping and
            // ordering use the same columns, so the shell's rows must match the reader's tallies
            // in order.
            p.start(u"sqlite3"_s, {u"-json"_s, u"-readonly"_s, path,
                                   u"ATTACH '%1' AS edt; SELECT %2, count(*) AS n FROM main.记录 m JOIN edt.记录 e ON e.id = m.id %3 GROUP BY %4 ORDER BY %4;"_s
                                       .arg(RecordStore::companionPath(path), select, where, group)});
            // On timeout or error, stderr is logged and the output parses to an empty array,
            // failing the next comparison.
            if (!p.waitForFinished(60000) || p.exitCode() != 0)
                qWarning() << p.readAllStandardError();
            return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        };
        QList<std::pair<QDate, int>> days;
        for (const QJsonValue &v : shell(u"substr(m.时间, 1, 10) AS d"_s, u"d"_s))
            days.append({QDate::fromString(v[u"d"_s].toString(), u"yyyy-MM-dd"_s), v[u"n"_s].toInt()});
        QCOMPARE(c.perDay, days);
        QList<ExamTally> doctors;
        for (const QJsonValue &v : shell(u"m.检查医师 AS a"_s, u"a"_s))
            doctors.append({v[u"a"_s].toString(), v[u"n"_s].toInt()});
        QCOMPARE(c.examiningDoctors, doctors);
        QList<ReferralTally> referrals;
        for (const QJsonValue &v : shell(u"m.送检科室 AS a, m.送检医师 AS b"_s, u"a, b"_s))
            referrals.append({v[u"a"_s].toString(), v[u"b"_s].toString(), v[u"n"_s].toInt()});
        QCOMPARE(c.referrals, referrals);
        QList<PatientTally> patients;
        // Sex and age unit come back as integers, age as text.
        for (const QJsonValue &v : shell(u"m.性别 AS s, m.年龄单位 AS u, m.年龄 AS a"_s, u"s, u, a"_s))
            patients.append({v[u"s"_s].toInt(), v[u"u"_s].toInt(), v[u"a"_s].toString(), v[u"n"_s].toInt()});
        QCOMPARE(c.patients, patients);
        QList<ExamTally> conclusions;
        for (const QJsonValue &v : shell(u"e.诊断 AS a"_s, u"a"_s))
            conclusions.append({v[u"a"_s].toString(), v[u"n"_s].toInt()});
        QCOMPARE(c.conclusions, conclusions);

        // The department's database, holding the same examinations, counts
        // the same, summed by its server.
        {
            // The same examinations are filed into a fresh server database and must give identical
            // counts.
            TestPostgres *pg = StoreKinds::server();
            QVERIFY(pg);
            DepartmentStore department;
            QVERIFY(department.open(pg->address(pg->freshDatabase())));
            QVERIFY(fileAll(department, exams));
            compareCounts(readCounts(department, q), c);
            // compareCounts fails only inside itself, so this check stops the slot before the
            // builder checks run on failed data.
            if (QTest::currentTestFailed())
                return;
        }

        // What the builder makes of them adds up.
        const DepartmentStatistics s = DepartmentStatisticsBuilder::build(q, Grouping::Month, c, {});
        QCOMPARE(sum(s.perGroup), c.examinations);
        QCOMPARE(s.normal + s.abnormal + s.notStated, c.examinations);
        QCOMPARE(sum(s.male) + sum(s.female) + sum(s.sexUnknown), c.examinations);
    }
};

QCWS_STORES_MAIN(QCoreApplication, TestStatistics, "handMadeMonth", "handMadeWeeksOfOneDepartment", "emptyResults",
                 "oneExaminationDatabase", "runOnItsThread", "roomFilter")
#include "tst_statistics.moc"
