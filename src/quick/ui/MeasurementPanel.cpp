/*
 * Lists the measurements received from the machine, held in a MeasurementSet. The user can pick
 * between competing values by double-click and write the values into the findings box's blanks
 * through BlankFiller. A fill is one edit block, so a single undo reverses it. The panel keeps the
 * text before and after the fill, the rows used and the written ranges. findingsChanged compares
 * the box's text with those to drop the colours, enable undo or return the rows to unused. refresh
 * rebuilds the whole list from the set after every change.
 */
#include "MeasurementPanel.h"

#include "BlankFiller.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Side and fetus are joined with no separator. For example, 左 with fetus 2 gives 左胎儿2; fetus 0
// adds nothing.
QString whereText(const ReceivedMeasurement &m)
{
    QString text = m.laterality;
    if (m.fetus > 0)
        text += QStringLiteral("胎儿%1").arg(m.fetus);
    return text;
}

QString derivationText(const ReceivedMeasurement &m)
{
    using D = ReceivedMeasurement::Derivation;
    // The machine's selection outranks the derivation, so a chosen mean shows 设备选定, not 平均值.
    if (m.chosen)
        return QStringLiteral("设备选定");
    switch (m.derivation) {
    case D::Mean:
        return QStringLiteral("平均值");
    case D::Maximum:
        return QStringLiteral("最大值");
    case D::Minimum:
        return QStringLiteral("最小值");
    case D::Last:
        return QStringLiteral("最后一次");
    case D::Other:
        return QStringLiteral("其他");
    case D::None:
        break;
    }
    // No derivation leaves the cell empty.
    return {};
}

} // namespace

MeasurementPanel::MeasurementPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("测量值面板"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("测量值列表"));
    m_list->setHeaderLabels({QStringLiteral("项目"), QStringLiteral("测值"), QStringLiteral("单位"),
                             QStringLiteral("胎儿/侧别"), QStringLiteral("取值"), QStringLiteral("状态")});
    m_list->setRootIsDecorated(false);
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_list);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("测量值提示标签"));
    m_state->setWordWrap(true);
    layout->addWidget(m_state);
    auto *buttons = new QHBoxLayout;
    m_fill = new QPushButton(QStringLiteral("填入测量值"), this);
    m_fill->setObjectName(QStringLiteral("填入测量值按钮"));
    m_undo = new QPushButton(QStringLiteral("撤销填入"), this);
    m_undo->setObjectName(QStringLiteral("撤销填入按钮"));
    auto *clearButton = new QPushButton(QStringLiteral("清空列表"), this);
    clearButton->setObjectName(QStringLiteral("清空测量值按钮"));
    buttons->addWidget(m_fill);
    buttons->addWidget(m_undo);
    buttons->addStretch();
    buttons->addWidget(clearButton);
    layout->addLayout(buttons);
    connect(m_fill, &QPushButton::clicked, this, [this] { fill(); });
    connect(m_undo, &QPushButton::clicked, this, [this] { undoFill(); });
    connect(clearButton, &QPushButton::clicked, this, &MeasurementPanel::clear);
    // The item's top-level index is used as the set's row. This holds because refresh adds one
    // item per row, in the set's order.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        choose(m_list->indexOfTopLevelItem(item));
    });
    refresh();
}

void MeasurementPanel::setFindings(QPlainTextEdit *findings)
{
    // Connections to the previous box are dropped so its edits no longer reach findingsChanged.
    if (m_findings)
        disconnect(m_findings, nullptr, this, nullptr);
    m_findings = findings;
    if (m_findings)
        connect(m_findings, &QPlainTextEdit::textChanged, this, &MeasurementPanel::findingsChanged);
}

void MeasurementPanel::addMeasurements(const ReceivedMeasurements &measurements)
{
    m_set.add(measurements);
    refresh();
}

void MeasurementPanel::clear()
{
    m_set.clear();
    // With m_afterFill empty, undoFill refuses and findingsChanged no longer watches for the
    // earlier fill being undone.
    m_lastRows.clear();
    m_afterFill.clear();
    refresh();
}

void MeasurementPanel::choose(int row)
{
    if (row < 0 || row >= m_set.rows().size())
        return;
    const MeasurementSet::State s = m_set.rows().at(row).state;
    // Only rows needing a choice, superseded or ready can be chosen; a used row, for example, is
    // left as it is.
    if (s != MeasurementSet::State::NeedsChoice && s != MeasurementSet::State::Superseded
        && s != MeasurementSet::State::Ready)
        return;
    m_set.choose(row);
    refresh();
}

int MeasurementPanel::fill()
{
    // Without a findings box nothing is written and the status label is untouched.
    if (!m_findings)
        return 0;
    const QString text = m_findings->toPlainText();
    const QList<BlankFiller::Replacement> plan = BlankFiller::plan(text, m_set.values());
    if (plan.isEmpty()) {
        m_state->setText(QStringLiteral("超声所见中没有可填入这些测量值的空白。"));
        return 0;
    }
    // m_filling keeps findingsChanged, which fires on each insertion, from treating the fill's own
    // edits as the user's and wiping the marks.
    m_filling = true;
    QTextCursor cursor(m_findings->document());
    // One edit block lets a single undo step restore the whole pre-fill text.
    cursor.beginEditBlock();
    // Applying from last to first means that, for a plan ordered by position, a replacement that
    // changes length does not shift positions still to be applied.
    for (auto it = plan.crbegin(); it != plan.crend(); ++it) {
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        cursor.insertText(it->text);
    }
    cursor.endEditBlock();
    m_filling = false;
    m_beforeFill = text;
    m_marked.clear();
    // The after-fill text is recomputed from the saved text, and apply also writes the filled
    // ranges into m_marked for colouring.
    m_afterFill = BlankFiller::apply(text, plan, &m_marked);
    QSet<int> rows;
    for (const BlankFiller::Replacement &r : plan)
        rows.insert(r.source);
    // Several blanks may use the same row. The set removes duplicates, and sorting gives markUsed
    // and a later unmarkUsed the same fixed order.
    m_lastRows = rows.values();
    std::sort(m_lastRows.begin(), m_lastRows.end());
    m_set.markUsed(m_lastRows);
    showMarks();
    refresh();
    m_state->setText(QStringLiteral("已填入 %1 处测量值（彩色显示），请核对。").arg(plan.size()));
    return int(plan.size());
}

int MeasurementPanel::fillIfAny()
{
    // With no values to offer nothing is attempted, so the "no blank" message is not shown for an
    // empty set.
    return m_set.values().isEmpty() ? 0 : fill();
}

bool MeasurementPanel::undoFill()
{
    // Undo is allowed only while the box shows exactly the filled text. After any later edit, a
    // single undo step would revert that edit instead of the fill.
    if (!m_findings || m_afterFill.isEmpty() || m_findings->toPlainText() != m_afterFill)
        return false;
    // This reverses the fill's edit block; findingsChanged then sees the pre-fill text and returns
    // the rows to unused.
    m_findings->undo();
    return true;
}

void MeasurementPanel::findingsChanged()
{
    if (m_filling)
        return;
    // The colour shows what the last fill wrote only until the next edit.
    if (!m_marked.isEmpty()) {
        m_marked.clear();
        showMarks();
    }
    // Any way back to the pre-fill text counts, the user's own undo included.
    if (!m_afterFill.isEmpty() && m_findings->toPlainText() == m_beforeFill) {
        // The fill was undone: its values are unused again.
        m_set.unmarkUsed(m_lastRows);
        m_lastRows.clear();
        m_afterFill.clear();
        m_state->setText(QStringLiteral("已撤销填入。"));
        refresh();
    }
    // The undo button stays enabled only while the box holds exactly the filled text.
    m_undo->setEnabled(!m_afterFill.isEmpty() && m_findings->toPlainText() == m_afterFill);
}

void MeasurementPanel::showMarks()
{
    if (!m_findings)
        return;
    QList<QTextEdit::ExtraSelection> selections;
    // Each mark is a start and length in document characters. Extra selections colour the text
    // without changing it or its undo history.
    for (const auto &[start, length] : std::as_const(m_marked)) {
        QTextEdit::ExtraSelection s;
        s.cursor = QTextCursor(m_findings->document());
        s.cursor.setPosition(start);
        s.cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        s.format.setForeground(QColor(0, 0, 220));
        s.format.setBackground(QColor(255, 240, 150));
        selections.append(s);
    }
    m_findings->setExtraSelections(selections);
    // Right after a fill the button follows the marks; from the first later edit, findingsChanged
    // sets it from the text.
    m_undo->setEnabled(!m_marked.isEmpty());
}

void MeasurementPanel::refresh()
{
    m_list->clear();
    int ready = 0;
    for (const MeasurementSet::Row &row : m_set.rows()) {
        const ReceivedMeasurement &m = row.measurement;
        const bool known = !row.label.isEmpty();
        // A row the set has no label for shows the machine's meaning, or its code when the meaning
        // is empty.
        const QString name = known ? row.label : (m.meaning.isEmpty() ? m.code : m.meaning);
        // Number and unit are taken together. A row with its own number text shows its own unit;
        // otherwise the raw value and received unit are shown, e.g. 12.5 and mm.
        const QString value = row.number.isEmpty() ? QString::number(m.value) : row.number;
        const QString unit = row.number.isEmpty() ? m.unit : row.unit;
        auto *item = new QTreeWidgetItem({name, value, unit, whereText(m), derivationText(m),
                                          MeasurementSet::stateText(row.state)});
        item->setToolTip(0, QStringLiteral("%1（%2 %3）").arg(m.meaning, m.scheme, m.code));
        // Status colours: green for used, red for needing a choice, grey for anything else except
        // ready, which keeps the default colour.
        if (row.state == MeasurementSet::State::Used)
            item->setForeground(5, QColor(0, 128, 0));
        else if (row.state == MeasurementSet::State::NeedsChoice)
            item->setForeground(5, QColor(200, 0, 0));
        else if (row.state != MeasurementSet::State::Ready)
            item->setForeground(5, QColor(128, 128, 128));
        // Used rows count as well, so after a fill the button stays enabled and the same values
        // can be written again.
        if (row.state == MeasurementSet::State::Ready || row.state == MeasurementSet::State::Used)
            ++ready;
        m_list->addTopLevelItem(item);
    }
    m_fill->setEnabled(ready > 0);
    // With rows present the label is left as it is, so the last fill or undo message stays
    // visible.
    if (m_set.isEmpty())
        m_state->setText(QStringLiteral("尚未收到测量值。"));
    emit changed();
}
