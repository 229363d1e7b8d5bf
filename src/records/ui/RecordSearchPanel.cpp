/*
 * Runs the record search: the five input boxes and the scope label are read into a SearchQuery,
 * which RecordSearchRun works through on the ExamStore. Its found rows are appended to a
 * SearchResultModel that is shown in the result list. While a run is going, the search button
 * shows the searching caption and the clear button becomes a stop button, and onFinished puts both
 * captions back. A click on a result first finds that row again in the store, then hands the item
 * to the openItem callback.
 */
#include "RecordSearchPanel.h"

#include "Controls.h"
#include "RecordSearchRun.h"
#include "SearchExportControlsTable.h"
#include "SearchResultModel.h"
#include "UpDownControl.h"
#include "UserPrompt.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTreeView>

namespace {

// The button captions: the two middle ones replace the outer ones while a search runs.
const QString SearchCaption = QStringLiteral("搜索");
const QString SearchingCaption = QStringLiteral("正搜索中…");
const QString ClearCaption = QStringLiteral("清空");
const QString StopCaption = QStringLiteral("停止搜索");

// The result list's three icons (man, woman, anything else), each with a
// darker picture for a selected row.
QList<QIcon> resultIcons()
{
    QList<QIcon> icons;
    const QColor colours[] = {QColor(40, 110, 200), QColor(210, 70, 120), QColor(130, 130, 130)};
    for (const QColor &base : colours) {
        QIcon icon;
        for (bool selected : {false, true}) {
            QPixmap pm(16, 16);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            const QColor c = selected ? base.darker(140) : base;
            p.setBrush(c);
            p.setPen(c.darker(150));
            // The loop variable is a reference into the array, so comparing addresses picks out
            // the third, grey colour, which is drawn as a plain box rather than a figure.
            if (&base == &colours[2]) {
                p.drawRect(2, 3, 12, 10);
            } else {
                p.drawEllipse(5, 1, 6, 6);
                p.drawRoundedRect(3, 8, 10, 7, 3, 3);
            }
            p.end();
            // Each icon carries two pixmaps, and the view uses the darker Selected one on a
            // selected row.
            icon.addPixmap(pm, selected ? QIcon::Selected : QIcon::Normal);
        }
        icons << icon;
    }
    return icons;
}

} // namespace

RecordSearchPanel::RecordSearchPanel(Controls &controls, ExamStore &store, UserPrompt &prompt,
                                     std::function<void(int)> openItem, QObject *parent)
    : QObject(parent)
    , m_c((controls.addControls(SearchExportControlsTable::searchControls()), controls))
    , m_store(store)
    , m_prompt(prompt)
    , m_openItem(std::move(openItem))
    , m_run(new RecordSearchRun(store, this))
    , m_results(new SearchResultModel(this))
    , m_scope(controls.must<QLabel>(QStringLiteral("关键字标签")))
    , m_inputs{controls.must<QLineEdit>(QStringLiteral("搜姓名编辑框")), controls.must<QLineEdit>(QStringLiteral("开单人编辑框")),
               controls.must<QLineEdit>(QStringLiteral("报告人编辑框")), controls.must<QLineEdit>(QStringLiteral("关键字编辑框")),
               controls.must<QLineEdit>(QStringLiteral("排除字编辑框"))}
    , m_searchButton(controls.must<QPushButton>(QStringLiteral("搜索按钮")))
    , m_clearButton(controls.must<QPushButton>(QStringLiteral("清空搜索按钮")))
    , m_view(controls.must<QTreeView>(QStringLiteral("搜索结果超级列表框")))
{
    if (controls.small())
        controls.must<QLabel>(QStringLiteral("排除标签"))->setText(QStringLiteral("不含"));
    m_results->setIcons(resultIcons());
    m_view->setModel(m_results);
    // Designed widths; on a grown window the columns share the list's growth.
    const QList<int> widths = {85, controls.small() ? 36 : 39, 150, controls.small() ? 60 : 56};
    // The lambda copies widths but holds the scaler by reference, so every applied signal resizes
    // with the current factor; for example, 85 at scaleX 1.5 gives qRound(127.5) = 128.
    auto sizeColumns = [this, widths, &scaler = controls.scaler()] {
        for (int i = 0; i < widths.size(); ++i)
            m_view->header()->resizeSection(i, qRound(widths.at(i) * scaler.scaleX()));
    };
    sizeColumns();
    connect(&controls.scaler(), &LayoutScaler::applied, this, sizeColumns);

    auto *spinner = controls.must<UpDownControl>(QStringLiteral("关键字调节器"));
    // The arrows step the scope caption through SearchScopes, and search reads it back from that
    // caption.
    connect(spinner, &UpDownControl::steppedUp, this, [this] { m_scope->setText(SearchScopes::up(m_scope->text())); });
    connect(spinner, &UpDownControl::steppedDown, this, [this] { m_scope->setText(SearchScopes::down(m_scope->text())); });
    connect(m_searchButton, &QPushButton::clicked, this, &RecordSearchPanel::search);
    connect(m_clearButton, &QPushButton::clicked, this, &RecordSearchPanel::clearOrStop);
    for (QLineEdit *input : m_inputs) {
        // The filter lets a double-click empty a box (see eventFilter).
        input->installEventFilter(this);
        // Enter in a search box searches, as the button does.
        connect(input, &QLineEdit::returnPressed, this, &RecordSearchPanel::search);
    }
    connect(m_view, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        if (!index.isValid() || !m_openItem)
            return;
        // Found again by what tells it apart: its position may have moved
        // under deletes since the search.
        const int item = m_results->relocate(index.row(), m_store);
        // A negative result means the record is no longer stored, so the user is told rather than
        // shown anything.
        if (item >= 0)
            m_openItem(item);
        else
            m_prompt.message(QStringLiteral("提示"), QStringLiteral("该检查记录已不在数据库中。"));
    });
    // Results arrive row by row through found rather than all at once when the run ends.
    connect(m_run, &RecordSearchRun::found, m_results, &SearchResultModel::append);
    connect(m_run, &RecordSearchRun::finished, this, &RecordSearchPanel::onFinished);
}

void RecordSearchPanel::search()
{
    // This covers Enter in a box and the button while a run is going; start can still answer Busy.
    if (m_run->isRunning())
        return;
    // The caption is the scope; a caption none of the three searches all fields.
    const SearchScope scope = SearchScopes::fromCaption(m_scope->text()).value_or(SearchScope::Keyword);
    const SearchQuery query = SearchQuery::fromInputs(m_inputs[0]->text(), m_inputs[1]->text(), m_inputs[2]->text(),
                                                      m_inputs[3]->text(), m_inputs[4]->text(), scope);
    switch (m_run->start(query)) {
    case RecordSearchRun::Start::Busy:
        return;
    case RecordSearchRun::Start::EmptyInput:
        m_searchButton->setText(SearchCaption);
        m_prompt.message(QStringLiteral("提示"), QStringLiteral("您还没有输入要搜索的内容呢~"));
        return;
    case RecordSearchRun::Start::Overlap:
        m_prompt.message(QStringLiteral("错误"), QStringLiteral("排除字与搜索内容有重叠！"), UserPrompt::Icon::Exclamation);
        // On an overlap only the exclusion box is emptied, and the other inputs stay for a retry.
        m_inputs[4]->clear();
        return;
    case RecordSearchRun::Start::Started:
        break;
    }
    m_searchButton->setText(SearchingCaption);
    m_clearButton->setText(StopCaption);
    // The list is emptied only once the run has started, so a refused search keeps the earlier
    // results.
    m_results->clear();
}

void RecordSearchPanel::clearOrStop()
{
    // The same button stops a running search or empties an idle list, matching the caption it
    // shows at the time.
    if (m_run->isRunning())
        m_run->stop();
    else
        m_results->clear();
}

void RecordSearchPanel::reset()
{
    // The search is stopped whether or not it was running, and the list is emptied either way.
    m_run->stop();
    m_results->clear();
}

void RecordSearchPanel::followStore()
{
    // Every listed result is matched again against the store after it has changed.
    m_results->relocateAll(m_store);
}

void RecordSearchPanel::onFinished()
{
    m_searchButton->setText(SearchCaption);
    m_clearButton->setText(ClearCaption);
}

bool RecordSearchPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click in any of the five inputs empties it and is consumed; every other event
    // passes on to QObject.
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (QLineEdit *input : m_inputs) {
            if (watched == input) {
                input->clear();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
