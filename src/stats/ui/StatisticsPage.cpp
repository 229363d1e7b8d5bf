/*
 * Builds the 统计 tab. A top bar holds the range, department and grouping choices with the start,
 * progress and cancel controls. Below it are a summary line with export and print buttons, and one
 * sub-tab per SectionSpec with a chart view beside its tables. start turns the boxes into a query
 * for the StatisticsRun, whose signals drive setRunning; finished hands the result to show, which
 * keeps it in m_shown, sets m_hasResult and redraws every section. Export and print rebuild charts
 * from m_shown through chartFor, so they depend on m_hasResult; clear drops the result and
 * disables them.
 */
#include "StatisticsPage.h"

#include "AtomicFile.h"
#include "Controls.h"
#include "RecordStore.h"
#include "StatisticsCharts.h"
#include "StatisticsPrinter.h"
#include "StatisticsRun.h"
#include "StatisticsWorkbook.h"
#include "UserPrompt.h"
#include "Workstation.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QThreadPool>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString PromptTitle = u"提示"_s;
const QString AllDepartments = u"所有科"_s;
// Charts saved and printed at one size, whatever the window's.
const QSize ChartPicture(1200, 600);

// The page's sub-tabs and the tables each shows (by title).
struct SectionSpec
{
    QString title;
    QStringList tables;
};

// This order is the section index used by chartFor and the order of m_sections. Each listed table
// title must equal a StatisticsTable title for show and print to find it.
const QList<SectionSpec> &sectionSpecs()
{
    static const QList<SectionSpec> specs = {
        {u"工作量"_s, {u"工作量"_s}},
        {u"检查医师"_s, {u"检查医师"_s}},
        {u"送检"_s, {u"送检科室"_s, u"送检医师"_s}},
        {u"部位"_s, {u"部位"_s, u"器官"_s}},
        {u"结论"_s, {u"正常与异常"_s, u"常见结论"_s}},
        {u"年龄性别"_s, {u"年龄与性别"_s}},
    };
    return specs;
}

void fill(QTableWidget *table, const StatisticsTable &t)
{
    // Clearing first drops the items and header of an earlier result, so a shorter table keeps no
    // stale rows or columns.
    table->clear();
    table->setColumnCount(int(t.header.size()));
    table->setHorizontalHeaderLabels(t.header);
    table->setRowCount(int(t.rows.size()));
    for (int r = 0; r < t.rows.size(); ++r) {
        for (int c = 0; c < t.rows[r].size(); ++c) {
            auto *item = new QTableWidgetItem(t.rows[r][c]);
            // Counts and shares to the right, names and texts to the left.
            bool number = false;
            // The test runs on a copy with '%' removed: "12.5%" and "37" count as numbers and go
            // right, while a name stays left.
            QString(t.rows[r][c]).remove(u'%').toDouble(&number);
            if (number)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(r, c, item);
        }
    }
    table->resizeColumnsToContents();
}

QImage picture(QChart *chart)
{
    // A view of its own, resized to ChartPicture, makes saved and printed pictures the same size
    // whatever the window's size.
    QChartView view(chart);
    view.setRenderHint(QPainter::Antialiasing);
    view.resize(ChartPicture);
    return view.grab().toImage();
}

} // namespace

StatisticsPage::StatisticsPage(Controls &controls, Workstation &workstation, UserPrompt &prompt, QWidget *page)
    : QWidget(page)
    , m_c(controls)
    , m_ws(workstation)
    , m_prompt(prompt)
    , m_run(new StatisticsRun(this))
{
    setObjectName(controls.fullName(u"统计面板"_s));
    auto name = [&](QWidget *w, const QString &n) {
        w->setObjectName(controls.fullName(n));
        return w;
    };
    // The given page widget gets a margin-less layout holding only this widget, so the statistics
    // fill the tab.
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(u"范围"_s, this));
    m_preset = new QComboBox(this);
    name(m_preset, u"统计范围组合框"_s);
    m_preset->addItems(StatisticsPeriod::presetNames());
    bar->addWidget(m_preset);
    m_first = new QDateEdit(this);
    m_last = new QDateEdit(this);
    name(m_first, u"统计起始日期框"_s);
    name(m_last, u"统计结束日期框"_s);
    for (QDateEdit *d : {m_first, m_last}) {
        d->setDisplayFormat(u"yyyy-MM-dd"_s);
        d->setCalendarPopup(true);
    }
    bar->addWidget(m_first);
    bar->addWidget(new QLabel(u"至"_s, this));
    bar->addWidget(m_last);
    bar->addWidget(new QLabel(u"科室"_s, this));
    m_department = new QComboBox(this);
    name(m_department, u"统计科室组合框"_s);
    m_department->setMinimumContentsLength(6);
    bar->addWidget(m_department);
    m_grouping = new QComboBox(this);
    name(m_grouping, u"统计分组组合框"_s);
    m_grouping->addItems(StatisticsPeriod::groupingNames());
    bar->addWidget(m_grouping);
    m_start = new QPushButton(u"统计"_s, this);
    name(m_start, u"统计按钮"_s);
    bar->addWidget(m_start);
    m_progress = new QProgressBar(this);
    name(m_progress, u"统计进度条"_s);
    m_progress->setMaximumWidth(160);
    m_progress->setTextVisible(true);
    bar->addWidget(m_progress);
    m_cancel = new QPushButton(u"取消"_s, this);
    name(m_cancel, u"统计取消按钮"_s);
    bar->addWidget(m_cancel);
    bar->addStretch(1);
    column->addLayout(bar);

    auto *bar2 = new QHBoxLayout;
    m_summary = new QLabel(this);
    name(m_summary, u"统计概况标签"_s);
    bar2->addWidget(m_summary, 1);
    m_exportChart = new QPushButton(u"导出图片"_s, this);
    m_exportTables = new QPushButton(u"导出表格"_s, this);
    m_print = new QPushButton(u"打印"_s, this);
    name(m_exportChart, u"统计导出图片按钮"_s);
    name(m_exportTables, u"统计导出表格按钮"_s);
    name(m_print, u"统计打印按钮"_s);
    bar2->addWidget(m_exportChart);
    bar2->addWidget(m_exportTables);
    bar2->addWidget(m_print);
    column->addLayout(bar2);

    m_tabs = new QTabWidget(this);
    name(m_tabs, u"统计选择夹"_s);
    for (const SectionSpec &spec : sectionSpecs()) {
        Section s;
        s.title = spec.title;
        auto *split = new QSplitter(Qt::Horizontal, m_tabs);
        s.view = new QChartView(split);
        s.view->setRenderHint(QPainter::Antialiasing);
        s.view->setObjectName(controls.fullName(spec.title + u"统计图"_s));
        auto *tables = new QWidget(split);
        auto *tableColumn = new QVBoxLayout(tables);
        tableColumn->setContentsMargins(0, 0, 0, 0);
        for (const QString &t : spec.tables) {
            auto *table = new QTableWidget(tables);
            table->setObjectName(controls.fullName(t + u"统计表"_s));
            table->setEditTriggers(QAbstractItemView::NoEditTriggers);
            table->verticalHeader()->hide();
            table->setAlternatingRowColors(true);
            tableColumn->addWidget(table);
            s.tables << table;
            s.tableTitles << t;
        }
        // The chart takes three fifths of the width at first.
        split->setStretchFactor(0, 3);
        split->setStretchFactor(1, 2);
        // setSizes gives the starting 3:2 split, and the stretch factors keep that ratio when the
        // splitter grows.
        split->setSizes({3000, 2000});
        m_tabs->addTab(split, spec.title);
        m_sections << s;
    }
    column->addWidget(m_tabs, 1);

    connect(m_preset, &QComboBox::activated, this, &StatisticsPage::presetChosen);
    for (QDateEdit *d : {m_first, m_last}) {
        // Any date edit by the user switches the range choice to 自定义. presetChosen sets
        // m_settingRange around its own edits so that its preset stays chosen.
        connect(d, &QDateEdit::dateChanged, this, [this] {
            if (!m_settingRange)
                m_preset->setCurrentIndex(int(StatisticsPeriod::Preset::Range));
        });
    }
    connect(m_start, &QPushButton::clicked, this, &StatisticsPage::start);
    connect(m_cancel, &QPushButton::clicked, this, &StatisticsPage::cancel);
    connect(m_exportChart, &QPushButton::clicked, this, &StatisticsPage::exportChart);
    connect(m_exportTables, &QPushButton::clicked, this, &StatisticsPage::exportTables);
    connect(m_print, &QPushButton::clicked, this, &StatisticsPage::print);
    connect(m_run, &StatisticsRun::progress, this, [this](int done, int total) {
        // A total of 0 still gives a range of 0 to 1 rather than 0 to 0, which would show the busy
        // indicator. The value is clamped to that maximum.
        m_progress->setRange(0, std::max(1, total));
        m_progress->setValue(std::min(done, std::max(1, total)));
    });
    connect(m_run, &StatisticsRun::finished, this, [this](const DepartmentStatistics &s) {
        setRunning(false);
        show(s);
    });
    connect(m_run, &StatisticsRun::failed, this, [this](const QString &reason) {
        setRunning(false);
        m_prompt.message(PromptTitle, reason);
    });
    connect(m_run, &StatisticsRun::cancelled, this, [this] { setRunning(false); });

    // setCurrentIndex does not emit activated, so presetChosen is called directly to fill the
    // dates and the grouping.
    m_preset->setCurrentIndex(int(StatisticsPeriod::Preset::ThisMonth));
    presetChosen(m_preset->currentIndex());
    setRunning(false);
    m_exportChart->setEnabled(false);
    m_exportTables->setEnabled(false);
    m_print->setEnabled(false);
}

StatisticsPage::~StatisticsPage() = default;

void StatisticsPage::presetChosen(int index)
{
    const auto preset = StatisticsPeriod::Preset(index);
    // 自定义 leaves the date boxes and the grouping as the user set them.
    if (preset == StatisticsPeriod::Preset::Range)
        return;
    const auto [first, last] = StatisticsPeriod::range(preset, QDate::currentDate());
    // The preset's own dates are no range of the user's.
    m_settingRange = true;
    m_first->setDate(first);
    m_last->setDate(last);
    m_settingRange = false;
    // The grouping follows the length of the preset's range, so a month-long preset gets daily
    // groups.
    m_grouping->setCurrentIndex(int(StatisticsPeriod::naturalGrouping(first, last)));
}

void StatisticsPage::pageShown()
{
    const QString current = m_department->currentText();
    m_department->clear();
    m_department->addItem(AllDepartments);
    m_department->addItems(m_ws.settings().departments);
    // The earlier choice is kept if the refreshed list still holds it; otherwise 所有科 at index 0 is
    // chosen.
    const int keep = m_department->findText(current);
    m_department->setCurrentIndex(keep >= 0 ? keep : 0);
    // Only a showing with no result, nothing running and an open database starts a computation by
    // itself.
    if (!m_hasResult && !isRunning() && m_ws.examDatabase().isOpen())
        start();
}

void StatisticsPage::clear()
{
    // A run still under way is cancelled, so its result cannot arrive and refill the page after it
    // is emptied.
    cancel();
    m_shown = DepartmentStatistics();
    m_hasResult = false;
    for (Section &s : m_sections) {
        QChart *old = s.view->chart();
        // The view gets its new empty chart before the old one is deleted, so it never refers to a
        // deleted chart.
        s.view->setChart(new QChart);
        delete old;
        for (QTableWidget *t : std::as_const(s.tables)) {
            t->clear();
            t->setRowCount(0);
            t->setColumnCount(0);
        }
    }
    m_summary->clear();
    m_exportChart->setEnabled(false);
    m_exportTables->setEnabled(false);
    m_print->setEnabled(false);
}

bool StatisticsPage::isRunning() const
{
    return m_run->isRunning();
}

void StatisticsPage::start()
{
    RecordStore &store = m_ws.localExamDatabase();
    if (!store.isOpen()) {
        m_prompt.message(PromptTitle, u"请先登录数据库。"_s);
        return;
    }
    ExamStatisticsQuery query;
    query.first = m_first->date();
    query.last = m_last->date();
    const QString department = m_department->currentText();
    // 所有科 leaves the department empty, which means no department filter in the query.
    if (department != AllDepartments) {
        query.department = department;
        // Ordinary spaces and ideographic spaces (U+3000) are removed from the chosen name before
        // it goes into the query.
        query.department.remove(u' ').remove(QChar(0x3000));
    }
    setRunning(true);
    m_progress->setRange(0, 0);  // busy until the total is known
    m_run->start(store.path(), store.writeActivity(), query, StatisticsPeriod::Grouping(m_grouping->currentIndex()));
}

void StatisticsPage::cancel()
{
    m_run->cancel();
}

void StatisticsPage::setRunning(bool running)
{
    m_start->setEnabled(!running);
    m_cancel->setEnabled(running);
    m_progress->setVisible(running);
    if (!running)
        m_progress->reset();
}

// The case numbers follow the order of sectionSpecs, and any other index gets an empty chart. Each
// call builds a new chart that the caller owns.
QChart *StatisticsPage::chartFor(int section, const DepartmentStatistics &s) const
{
    switch (section) {
    case 0: return StatisticsCharts::workload(s);
    case 1: return StatisticsCharts::counts(u"检查医师"_s, s.examiningDoctors);
    case 2: return StatisticsCharts::counts(u"送检科室"_s, s.departments);
    case 3: return StatisticsCharts::bodyParts(s);
    case 4: return StatisticsCharts::verdicts(s);
    case 5: return StatisticsCharts::agesAndSexes(s);
    }
    return new QChart;
}

QString StatisticsPage::summary(const DepartmentStatistics &s) const
{
    const QString format = u"yyyy年M月d日"_s;
    QString text = s.query.first.toString(format) + u"至"_s + s.query.last.toString(format) + u"　"_s
        + (s.query.department.isEmpty() ? AllDepartments : s.query.department) + u"　"_s;
    if (s.examinations == 0)
        return text + u"没有检查记录（去年同期%1例）"_s.arg(s.lastYearExaminations);
    return text + u"共%1例，去年同期%2例；正常%3例，异常%4例"_s.arg(s.examinations).arg(s.lastYearExaminations).arg(s.normal).arg(s.abnormal);
}

void StatisticsPage::show(const DepartmentStatistics &s)
{
    m_shown = s;
    m_hasResult = true;
    const QList<StatisticsTable> tables = s.tables();
    for (int i = 0; i < m_sections.size(); ++i) {
        Section &sec = m_sections[i];
        QChart *old = sec.view->chart();
        // As in clear, the new chart is set before the old one is deleted.
        sec.view->setChart(chartFor(i, s));
        delete old;
        for (int t = 0; t < sec.tables.size(); ++t) {
            // Each table widget is filled from the result's table of the same title; a widget with
            // no match keeps its old contents.
            for (const StatisticsTable &table : tables) {
                if (table.title == sec.tableTitles[t])
                    fill(sec.tables[t], table);
            }
        }
    }
    m_summary->setText(summary(s));
    m_exportChart->setEnabled(true);
    m_exportTables->setEnabled(true);
    m_print->setEnabled(true);
}

void StatisticsPage::exportChart()
{
    if (!m_hasResult)
        return;
    const int section = m_tabs->currentIndex();
    QString path = m_prompt.saveFileName(u"导出图片"_s, u"PNG图片(*.png)|*.png"_s, m_ws.paths().desktopDir);
    if (path.isEmpty())
        return;
    // A name typed without an extension gets .png, and the same holds for .xls in exportTables.
    if (QFileInfo(path).suffix().isEmpty())
        path += u".png"_s;
    // The chart is rebuilt from m_shown for the current tab and encoded to PNG in memory, so a
    // failed encoding writes nothing. The bytes are then written through AtomicFile.
    const QImage image = picture(chartFor(section, m_shown));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || !AtomicFile::write(path, bytes))
        m_prompt.message(PromptTitle, u"图片保存失败：%1"_s.arg(path));
}

void StatisticsPage::exportTables()
{
    if (!m_hasResult)
        return;
    QString path = m_prompt.saveFileName(u"导出EXCEL"_s, u"EXCEL(*.xls)|*.xls"_s, m_ws.paths().desktopDir);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += u".xls"_s;
    QString error;
    if (!StatisticsWorkbook::write(m_shown, path, &error))
        m_prompt.message(PromptTitle, u"表格保存失败：%1"_s.arg(path));
}

void StatisticsPage::print()
{
    if (!m_hasResult)
        return;
    StatisticsPrinter::Document doc;
    doc.heading = u"超声科工作量统计"_s;
    doc.subheading = summary(m_shown);
    const QList<StatisticsTable> tables = m_shown.tables();
    // Each section's chart is rendered here on the page's thread, and only the finished document
    // goes to the print worker.
    for (int i = 0; i < m_sections.size(); ++i) {
        StatisticsPrinter::Section section;
        section.title = m_sections[i].title;
        section.chart = picture(chartFor(i, m_shown));
        for (const StatisticsTable &t : tables) {
            if (m_sections[i].tableTitles.contains(t.title))
                section.tables << t;
        }
        doc.sections << section;
    }
    // The pages are drawn on the print worker; the window stays live.
    m_print->setEnabled(false);
    // The page may be destroyed before printing ends; the QPointer then reads null and the answer
    // is dropped.
    QPointer<StatisticsPage> self(this);
    QThreadPool::globalInstance()->start([doc, self] {
        const StatisticsPrinter::Result result = StatisticsPrinter::print(doc);
        // The answer is posted to the application object's thread, where the page's widgets and
        // prompts are used.
        QMetaObject::invokeMethod(qApp, [self, result] {
            if (!self)
                return;
            // Print is enabled again only if a result is still shown; a clear during printing
            // leaves it disabled.
            self->m_print->setEnabled(self->m_hasResult);
            if (result == StatisticsPrinter::Result::NoPrinter)
                self->m_prompt.message(PromptTitle, u"没有可用的打印机。"_s);
            else if (result == StatisticsPrinter::Result::Failed)
                self->m_prompt.message(PromptTitle, u"打印失败。"_s);
            else
                emit self->hint(u"统计已送往打印机。"_s);
        }, Qt::QueuedConnection);
    });
}
