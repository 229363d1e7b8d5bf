/*
 * Builds the department's statistics from raw counts and lays them out as the page's tables.
 * build() groups the daily counts for this range and the same range a year earlier. It merges
 * doctor and department tallies, classifies each distinct conclusion text once through
 * ConclusionLines and OrganBodyParts, and sorts the age tallies into age groups by sex. tables()
 * then only formats the finished value, taking shares against the total examinations.
 */
#include "DepartmentStatistics.h"

#include "ConclusionLines.h"
#include "OrganBodyParts.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Empty names are shown under this label, so all empty doctors or departments merge into one row.
const QString NotFilled = u"（未填）"_s;

QString shown(const QString &name)
{
    return name.isEmpty() ? NotFilled : name;
}

// A percentage to one decimal: 1 of 3 gives "33.3%", and a zero whole gives "0.0%" rather than
// dividing by zero.
QString share(int part, int whole)
{
    return whole > 0 ? QString::number(100.0 * part / whole, 'f', 1) + u"%"_s : u"0.0%"_s;
}

// Orders by count descending and breaks ties by name ascending; name may return a std::tie tuple,
// which then compares field by field.
template<typename T, typename Count, typename Name>
void largestFirst(QList<T> &list, Count count, Name name)
{
    std::sort(list.begin(), list.end(), [&](const T &a, const T &b) {
        if (count(a) != count(b))
            return count(a) > count(b);
        return name(a) < name(b);
    });
}

QList<NamedCount> sortedCounts(const QHash<QString, int> &counts)
{
    QList<NamedCount> out;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        out.append({it.key(), it.value()});
    largestFirst(out, [](const NamedCount &c) { return c.count; }, [](const NamedCount &c) { return c.name; });
    return out;
}

// What one distinct conclusion text says, worked out once for all the
// examinations that carry it.
struct ConclusionMeaning
{
    // The conclusion's normalised lines; empty means the conclusion is counted as not stated.
    QStringList lines;
    bool normal = true;
    // Bit i is row i of OrganBodyParts::table(), so the table must stay under 64 rows.
    quint64 organs = 0;          // bits: OrganBodyParts::table() rows named
    quint64 abnormalOrgans = 0;  // ... named in a line that is not normal
};

ConclusionMeaning meaningOf(const QString &conclusion)
{
    ConclusionMeaning m;
    m.lines = ConclusionLines::normalised(conclusion);
    for (const QString &line : std::as_const(m.lines)) {
        const bool normal = ConclusionLines::isNormal(line);
        // Stays true only while every line is normal; one abnormal line makes the whole conclusion
        // abnormal.
        m.normal = m.normal && normal;
        for (int organ : OrganBodyParts::organsIn(line)) {
            m.organs |= quint64(1) << organ;
            if (!normal)
                m.abnormalOrgans |= quint64(1) << organ;
        }
    }
    return m;
}

} // namespace

const QStringList &DepartmentStatistics::ageGroupNames()
{
    static const QStringList names = {u"1岁以下"_s, u"1-9岁"_s, u"10-19岁"_s, u"20-29岁"_s, u"30-39岁"_s, u"40-49岁"_s,
                                      u"50-59岁"_s, u"60-69岁"_s, u"70-79岁"_s, u"80岁及以上"_s, u"不详"_s};
    return names;
}

// Unit 0 is years, 1 months and 2 days; any other unit is unknown. Only the leading ASCII digits
// count, and none, or more than four, means unknown. Examples: "35" in years gives 1 + 3 = group 4
// ("30-39岁"); "18" in months gives 1 year, so group 1; 95 years gives min(10, 9) = 9 ("80岁及以上").
int DepartmentStatistics::ageGroupOf(int ageUnit, const QString &age)
{
    const int unknown = int(ageGroupNames().size()) - 1;
    qsizetype digits = 0;
    while (digits < age.size() && age[digits].unicode() >= u'0' && age[digits].unicode() <= u'9')
        ++digits;
    if (digits == 0 || digits > 4)
        return unknown;
    const int n = age.left(digits).toInt();
    int years = n;
    if (ageUnit == 1)
        years = n / 12;
    else if (ageUnit == 2)
        years = n / 365;
    else if (ageUnit != 0)
        return unknown;
    // Under one year, for example 200 days, goes to the first group.
    if (years < 1)
        return 0;
    if (years > 150)
        return unknown;
    return std::min(1 + years / 10, unknown - 1);
}

namespace DepartmentStatisticsBuilder {

DepartmentStatistics build(const ExamStatisticsQuery &query, StatisticsPeriod::Grouping grouping,
                           const ExamStatisticsCounts &counts, const ExamStatisticsCounts &lastYear)
{
    using namespace StatisticsPeriod;
    DepartmentStatistics s;
    s.query = {query.from(), query.to(), query.department};
    s.grouping = grouping;
    const QDate first = s.query.first, last = s.query.last;

    s.examinations = counts.examinations;
    s.lastYearExaminations = lastYear.examinations;
    // An invalid or reversed range gives zero groups, and every day then falls outside and is
    // dropped.
    const int groups = groupCount(grouping, first, last);
    for (int g = 0; g < groups; ++g)
        s.groupLabels << groupLabel(grouping, first, g);
    s.perGroup = QList<int>(groups, 0);
    s.lastYearPerGroup = QList<int>(groups, 0);
    for (const auto &[day, n] : counts.perDay) {
        const int g = groupOf(grouping, first, last, day);
        if (g >= 0)
            s.perGroup[g] += n;
    }
    // A year earlier, grouped from its own first day, so that the groups line up.
    const auto [earlierFirst, earlierLast] = yearEarlier(first, last);
    for (const auto &[day, n] : lastYear.perDay) {
        const int g = groupOf(grouping, earlierFirst, earlierLast, day);
        // The earlier range can hold one more week group. Weekly from Monday 2024-01-01 to
        // 2024-01-14 gives 2 groups, but 2023-01-01 is a Sunday, and its range spans 19 days from
        // the Monday 2022-12-26, making group 2, which is dropped.
        if (g >= 0 && g < groups)
            s.lastYearPerGroup[g] += n;
    }

    QHash<QString, int> doctors, departments;
    for (const ExamTally &t : counts.examiningDoctors)
        doctors[shown(t.value)] += t.count;
    for (const ReferralTally &t : counts.referrals) {
        departments[shown(t.department)] += t.count;
        // Referral rows are appended per tally as they come, not summed, and are then ordered by
        // count, department and doctor.
        s.referringDoctors.append({shown(t.department), shown(t.doctor), t.count});
    }
    s.examiningDoctors = sortedCounts(doctors);
    s.departments = sortedCounts(departments);
    largestFirst(s.referringDoctors, [](const DepartmentStatistics::Referral &r) { return r.count; },
                 [](const DepartmentStatistics::Referral &r) { return std::tie(r.department, r.doctor); });

    const QList<OrganPart> &organTable = OrganBodyParts::table();
    QList<int> organCount(organTable.size(), 0), organAbnormal(organTable.size(), 0);
    const QStringList &partNames = OrganBodyParts::parts();
    QList<int> partCount(partNames.size(), 0), partAbnormal(partNames.size(), 0);
    QHash<QString, int> lines;
    for (const ExamTally &t : counts.conclusions) {
        // Each distinct conclusion text is worked out once and weighted by t.count, the
        // examinations that carry it.
        const ConclusionMeaning m = meaningOf(t.value);
        if (m.lines.isEmpty()) {
            s.notStated += t.count;
            continue;
        }
        (m.normal ? s.normal : s.abnormal) += t.count;
        // An examination counts once per line text, once per organ and once per part.
        QStringList seen;
        for (const QString &line : m.lines) {
            if (!seen.contains(line)) {
                seen << line;
                lines[line] += t.count;
            }
        }
        // Part bits let two organs of one part, such as liver and gallbladder in 腹部, count that
        // part once per examination.
        quint64 parts = 0, abnormalParts = 0;
        for (int o = 0; o < organTable.size(); ++o) {
            const quint64 bit = quint64(1) << o;
            if (!(m.organs & bit))
                continue;
            organCount[o] += t.count;
            // The bit position is the part's index in parts(), which lists every part in the
            // table.
            const quint64 partBit = quint64(1) << partNames.indexOf(organTable[o].part);
            parts |= partBit;
            if (m.abnormalOrgans & bit) {
                organAbnormal[o] += t.count;
                abnormalParts |= partBit;
            }
        }
        for (int p = 0; p < partNames.size(); ++p) {
            if (parts & (quint64(1) << p))
                partCount[p] += t.count;
            if (abnormalParts & (quint64(1) << p))
                partAbnormal[p] += t.count;
        }
    }
    // Only parts named at all get a row, and they keep the order of parts(); organs are re-sorted
    // below.
    for (int p = 0; p < partNames.size(); ++p) {
        if (partCount[p] > 0)
            s.bodyParts.append({partNames[p], partCount[p], partAbnormal[p]});
    }
    for (int o = 0; o < organTable.size(); ++o) {
        if (organCount[o] > 0)
            s.organs.append({organTable[o].organ, organCount[o], organAbnormal[o]});
    }
    largestFirst(s.organs, [](const DepartmentStatistics::PartRow &r) { return r.examinations; },
                 [](const DepartmentStatistics::PartRow &r) { return r.name; });
    // Keeps at most TopConclusions lines, counted per examination and not per occurrence.
    s.topConclusions = sortedCounts(lines).mid(0, TopConclusions);

    const int ageGroups = int(DepartmentStatistics::ageGroupNames().size());
    s.male = s.female = s.sexUnknown = QList<int>(ageGroups, 0);
    for (const PatientTally &t : counts.patients) {
        // Sex 1 is male, 2 female; any other value is unknown.
        QList<int> &bySex = t.sex == 1 ? s.male : t.sex == 2 ? s.female : s.sexUnknown;
        bySex[DepartmentStatistics::ageGroupOf(t.ageUnit, t.age)] += t.count;
    }
    return s;
}

} // namespace DepartmentStatisticsBuilder

QList<StatisticsTable> DepartmentStatistics::tables() const
{
    QList<StatisticsTable> out;
    const QString count = u"检查数"_s, ratio = u"占比"_s;

    StatisticsTable workload{u"工作量"_s, {u"时间"_s, count, u"去年同期"_s}, {}};
    for (int g = 0; g < groupLabels.size(); ++g)
        workload.rows << QStringList{groupLabels[g], QString::number(perGroup.value(g)), QString::number(lastYearPerGroup.value(g))};
    // The total row uses the range totals, not a sum of the group rows.
    workload.rows << QStringList{u"合计"_s, QString::number(examinations), QString::number(lastYearExaminations)};
    out << workload;

    StatisticsTable doctors{u"检查医师"_s, {u"检查医师"_s, count, ratio}, {}};
    // Doctor, department and referral shares are taken against all examinations in the range.
    for (const NamedCount &c : examiningDoctors)
        doctors.rows << QStringList{c.name, QString::number(c.count), share(c.count, examinations)};
    out << doctors;

    StatisticsTable depts{u"送检科室"_s, {u"送检科室"_s, count, ratio}, {}};
    for (const NamedCount &c : departments)
        depts.rows << QStringList{c.name, QString::number(c.count), share(c.count, examinations)};
    out << depts;

    StatisticsTable referrers{u"送检医师"_s, {u"送检科室"_s, u"送检医师"_s, count, ratio}, {}};
    for (const Referral &r : referringDoctors)
        referrers.rows << QStringList{r.department, r.doctor, QString::number(r.count), share(r.count, examinations)};
    out << referrers;

    StatisticsTable verdicts{u"正常与异常"_s, {u"结论"_s, count, ratio}, {}};
    verdicts.rows << QStringList{u"正常"_s, QString::number(normal), share(normal, examinations)}
                  << QStringList{u"异常"_s, QString::number(abnormal), share(abnormal, examinations)}
                  << QStringList{u"未填写"_s, QString::number(notStated), share(notStated, examinations)};
    out << verdicts;

    StatisticsTable parts{u"部位"_s, {u"部位"_s, count, u"异常"_s, u"异常率"_s}, {}};
    for (const PartRow &p : bodyParts)
        parts.rows << QStringList{p.name, QString::number(p.examinations), QString::number(p.abnormal), share(p.abnormal, p.examinations)};
    out << parts;

    StatisticsTable organRows{u"器官"_s, {u"器官"_s, count, u"异常"_s, u"异常率"_s}, {}};
    for (const PartRow &p : organs)
        organRows.rows << QStringList{p.name, QString::number(p.examinations), QString::number(p.abnormal), share(p.abnormal, p.examinations)};
    out << organRows;

    StatisticsTable top{u"常见结论"_s, {u"序号"_s, u"结论"_s, count, ratio}, {}};
    for (int i = 0; i < topConclusions.size(); ++i)
        top.rows << QStringList{QString::number(i + 1), topConclusions[i].name, QString::number(topConclusions[i].count),
                                share(topConclusions[i].count, examinations)};
    out << top;

    StatisticsTable ages{u"年龄与性别"_s, {u"年龄段"_s, u"男"_s, u"女"_s, u"不详"_s, u"合计"_s}, {}};
    const QStringList &names = ageGroupNames();
    for (int g = 0; g < names.size(); ++g) {
        // value() reads 0 for a missing group, so short lists still give full rows.
        const int total = male.value(g) + female.value(g) + sexUnknown.value(g);
        ages.rows << QStringList{names[g], QString::number(male.value(g)), QString::number(female.value(g)),
                                 QString::number(sexUnknown.value(g)), QString::number(total)};
    }
    out << ages;
    return out;
}
