/*
 * Builds the statistics page's Qt Charts from a DepartmentStatistics. Each public function makes a
 * titled chart with newChart and fills its series from barSet. Bar charts then get a category axis
 * and a whole-number count axis through addAxes, fed the top value by largest. The pie has no
 * axes. The caller owns each returned chart.
 */
#include "StatisticsCharts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>

using namespace Qt::StringLiterals;

namespace StatisticsCharts {

namespace {

const QColor Blue(0, 102, 170);
const QColor Grey(160, 174, 188);
const QColor Red(200, 64, 48);
const QColor Pink(214, 110, 150);

// Every chart starts alike: a bold 11-point title, no animation, the legend at the bottom and
// narrow margins.
QChart *newChart(const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    QFont f = chart->titleFont();
    f.setBold(true);
    f.setPointSize(11);
    chart->setTitleFont(f);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    return chart;
}

QBarSet *barSet(const QString &name, const QColor &colour, const QList<int> &values)
{
    auto *set = new QBarSet(name);
    set->setColor(colour);
    // The border is a slightly darker shade of the fill, so adjacent bars of one colour stay
    // apart.
    set->setBorderColor(colour.darker(120));
    for (int v : values)
        *set << v;
    return set;
}

// Category axis below, counts at the left from 0 to a round maximum.
void addAxes(QChart *chart, QAbstractSeries *series, const QStringList &labels, int maximum)
{
    auto *x = new QBarCategoryAxis;
    x->append(labels);
    // Many groups: the labels stand on end so that they do not overlap.
    // Labels whole: a cut "10-..." says nothing.
    x->setTruncateLabels(false);
    if (labels.size() > 12)
        x->setLabelsAngle(-90);
    QFont small = x->labelsFont();
    small.setPointSize(labels.size() > 40 ? 6 : 8);
    x->setLabelsFont(small);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    // Whole numbers only: a step of 1, 2 or 5 times a power of ten, five
    // steps or so up to the largest bar.
    const int top = std::max(1, maximum);
    int step = 1;
    for (int scale = 1; step * 5 < top; scale *= 10) {
        for (int m : {1, 2, 5}) {
            step = m * scale;
            if (step * 5 >= top)
                break;
        }
    }
    const int steps = (top + step - 1) / step;
    auto *y = new QValueAxis;
    y->setLabelFormat(u"%d"_s);
    y->setRange(0, steps * step);
    y->setTickCount(steps + 1);
    y->setMinorTickCount(0);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

// Returns 0 for an empty list or one with no positive value, so addAxes always gets a non-negative
// maximum.
int largest(const QList<int> &values)
{
    int m = 0;
    for (int v : values)
        m = std::max(m, v);
    return m;
}

} // namespace

QChart *workload(const DepartmentStatistics &s)
{
    QChart *chart = newChart(u"检查数量"_s);
    auto *series = new QBarSeries;
    series->append(barSet(u"本期"_s, Blue, s.perGroup));
    series->append(barSet(u"去年同期"_s, Grey, s.lastYearPerGroup));
    chart->addSeries(series);
    // Both series share one count axis, so its top must cover the larger of the two groups of
    // bars.
    addAxes(chart, series, s.groupLabels, std::max(largest(s.perGroup), largest(s.lastYearPerGroup)));
    return chart;
}

QChart *counts(const QString &title, const QList<NamedCount> &list, int limit)
{
    QChart *chart = newChart(title);
    QStringList labels;
    QList<int> values;
    // Only the first limit entries become bars, in the list's own order; a shorter list gives
    // fewer bars.
    for (const NamedCount &c : list.mid(0, limit)) {
        labels << c.name;
        values << c.count;
    }
    auto *series = new QBarSeries;
    series->append(barSet(u"检查数"_s, Blue, values));
    chart->addSeries(series);
    chart->legend()->hide();
    addAxes(chart, series, labels, largest(values));
    return chart;
}

QChart *bodyParts(const DepartmentStatistics &s)
{
    QChart *chart = newChart(u"部位"_s);
    QStringList labels;
    QList<int> all, abnormal;
    for (const DepartmentStatistics::PartRow &p : s.bodyParts) {
        labels << p.name;
        all << p.examinations;
        abnormal << p.abnormal;
    }
    auto *series = new QBarSeries;
    series->append(barSet(u"检查数"_s, Blue, all));
    series->append(barSet(u"异常"_s, Red, abnormal));
    chart->addSeries(series);
    // The axis is scaled to all examinations only, since the abnormal bars are a subset of them.
    addAxes(chart, series, labels, largest(all));
    return chart;
}

QChart *verdicts(const DepartmentStatistics &s)
{
    QChart *chart = newChart(u"正常与异常"_s);
    auto *series = new QPieSeries;
    const QList<std::tuple<QString, int, QColor>> slices = {
        {u"正常"_s, s.normal, Blue}, {u"异常"_s, s.abnormal, Red}, {u"未填写"_s, s.notStated, Grey}};
    const int total = s.normal + s.abnormal + s.notStated;
    // Empty slices are skipped, so total is above zero whenever a share is computed. For example,
    // 30 normal and 10 abnormal give 正常 30例（75.0%） and 异常 10例（25.0%）.
    for (const auto &[name, n, colour] : slices) {
        if (n == 0)
            continue;
        QPieSlice *slice = series->append(u"%1 %2例（%3%）"_s.arg(name).arg(n).arg(100.0 * n / total, 0, 'f', 1), n);
        slice->setColor(colour);
    }
    chart->addSeries(series);
    return chart;
}

QChart *agesAndSexes(const DepartmentStatistics &s)
{
    QChart *chart = newChart(u"年龄与性别"_s);
    auto *series = new QStackedBarSeries;
    series->append(barSet(u"男"_s, Blue, s.male));
    series->append(barSet(u"女"_s, Pink, s.female));
    // The unknown-sex bars and their legend entry appear only when some age group has at least
    // one.
    if (largest(s.sexUnknown) > 0)
        series->append(barSet(u"不详"_s, Grey, s.sexUnknown));
    chart->addSeries(series);
    QList<int> totals;
    // value() yields 0 past a list's end, so shorter female or unknown lists add nothing for those
    // groups. The stacked heights, not the single series, set the axis.
    for (int g = 0; g < s.male.size(); ++g)
        totals << s.male.value(g) + s.female.value(g) + s.sexUnknown.value(g);
    addAxes(chart, series, DepartmentStatistics::ageGroupNames(), largest(totals));
    return chart;
}

} // namespace StatisticsCharts
