/*
 * A non-modal dialog that asks the worklist server for one day's bookings, with an optional name,
 * on a QtConcurrent thread; m_watcher brings the answer back to showAnswer on the GUI thread. The
 * answer's items are kept in m_items in the order of the rows, so a double-clicked row gives the
 * item that chosen emits. The server settings are those in m_settings when each query starts.
 */
#include "WorklistWindow.h"

#include "WorklistClient.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Timeout in seconds passed to queryWorklist for every query.
const int TimeoutSeconds = 5;

QString ageText(const WorklistItem &item)
{
    int value = 0;
    QString unit;
    // ageOnDay fills value and unit; when it returns false the age column stays empty. The age is
    // reckoned on today, not on the queried date.
    return ageOnDay(item.birthDate, QDate::currentDate(), &value, &unit) ? QString::number(value) + unit : QString();
}

} // namespace

WorklistWindow::WorklistWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("工作列表窗口"));
    setWindowTitle(QStringLiteral("工作列表"));
    // Non-modal, so the diagnosis page stays usable while the list is open.
    setModal(false);
    resize(820, 420);

    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setObjectName(QStringLiteral("工作列表日期框"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("工作列表姓名编辑框"));
    m_name->setPlaceholderText(QStringLiteral("姓名（可只填开头）"));
    m_queryButton = new QPushButton(QStringLiteral("查询"), this);
    m_queryButton->setObjectName(QStringLiteral("工作列表查询按钮"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("工作列表列表框"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({QStringLiteral("时间"), QStringLiteral("姓名"), QStringLiteral("性别"),
                             QStringLiteral("年龄"), QStringLiteral("患者编号"), QStringLiteral("申请科室"),
                             QStringLiteral("申请医师"), QStringLiteral("检查项目")});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("工作列表状态标签"));
    m_status->setWordWrap(true);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("日期"), this));
    top->addWidget(m_date);
    top->addWidget(new QLabel(QStringLiteral("姓名"), this));
    top->addWidget(m_name, 1);
    top->addWidget(m_queryButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_status);

    connect(m_queryButton, &QPushButton::clicked, this, &WorklistWindow::query);
    connect(m_name, &QLineEdit::returnPressed, this, &WorklistWindow::query);
    // m_watcher belongs to this GUI-thread object, so finished is handled on the GUI thread and
    // showAnswer may use widgets.
    connect(&m_watcher, &QFutureWatcher<WorklistAnswer>::finished, this, &WorklistWindow::showAnswer);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { choose(m_list->indexOfTopLevelItem(item)); });
}

void WorklistWindow::query()
{
    // One query at a time: a second click while the first runs does nothing.
    if (m_watcher.isRunning())
        return;
    // The button stays disabled until showAnswer runs.
    m_queryButton->setEnabled(false);
    m_status->setText(QStringLiteral("正在查询工作列表……"));
    // Settings and query are copied into the job, so edits made while it runs do not affect it.
    const DicomSettings settings = m_settings;
    const WorklistQuery q{m_date->date(), m_name->text().trimmed()};
    m_watcher.setFuture(QtConcurrent::run([settings, q] { return queryWorklist(settings, q, TimeoutSeconds); }));
}

void WorklistWindow::showAnswer()
{
    const WorklistAnswer answer = m_watcher.result();
    m_queryButton->setEnabled(true);
    // The list is cleared before either branch, so a failed query leaves no rows from the previous
    // one.
    m_list->clear();
    m_items = answer.items;
    if (!answer.ok) {
        m_status->setText(answer.message);
        emit queryFinished(false);
        return;
    }
    QList<QTreeWidgetItem *> lines;
    lines.reserve(m_items.size());
    for (const WorklistItem &item : std::as_const(m_items)) {
        // The time column shows the scheduled time as HH:mm, or nothing when invalid; the ID
        // column prefers the admission ID and falls back to the patient ID.
        auto *line = new QTreeWidgetItem({item.scheduled.isValid() ? item.scheduled.toString(QStringLiteral("HH:mm")) : QString(),
                                          item.name, item.sex, ageText(item),
                                          item.admissionId.isEmpty() ? item.patientId : item.admissionId,
                                          item.department, item.referringPhysician, item.procedure});
        // An item with problems gets its name in red and a tooltip joining the problems with "；".
        if (!item.problems.isEmpty()) {
            line->setToolTip(1, item.problems.join(QStringLiteral("；")));
            line->setForeground(1, QColor(0xB0, 0x30, 0x30));
        }
        lines << line;
    }
    // All rows are built first and added in one call.
    m_list->addTopLevelItems(lines);
    m_status->setText(m_items.isEmpty() ? QStringLiteral("没有找到预约的检查。")
                                        : QStringLiteral("共 %1 项，双击一项填入诊断页。").arg(m_items.size()));
    emit queryFinished(true);
}

void WorklistWindow::choose(int row)
{
    // Rows outside m_items are ignored, so a stale row does nothing.
    if (row < 0 || row >= m_items.size())
        return;
    emit chosen(m_items.at(row));
}
