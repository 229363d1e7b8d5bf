/*
 * Shows a read-only table of the changes it is given, one row per ExamChange with the six cells
 * rowTexts makes, under a caption that says whether there were any changes at all. The stored
 * values pass through shown() first, so sex reads as the record page shows it and not as its code.
 * The dialog only displays what it is handed; it reads nothing from the database itself.
 */
#include "RecordHistoryDialog.h"

#include "ExamSchema.h"
#include "ExamText.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A stored value as the record page shows it.
QString shown(const QString &field, const QString &value)
{
    // Sex is stored as a number and shown in words through ExamText::sex; every other field is
    // shown exactly as stored.
    if (field == ExamField::Sex)
        return ExamText::sex(value.toInt());
    return value;
}

} // namespace

QStringList RecordHistoryDialog::rowTexts(const ExamChange &c)
{
    const QString when = c.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A delete row puts 删除 in the field column and the item's name where the old value goes, with
    // an empty new value, so every row has six cells like a change row.
    if (c.kind == ExamChange::Kind::Delete)
        return {when, c.room, c.doctor, QStringLiteral("删除"), c.itemName, QString()};
    return {when, c.room, c.doctor, c.field, shown(c.field, c.oldValue), shown(c.field, c.newValue)};
}

RecordHistoryDialog::RecordHistoryDialog(const QString &itemName, const QList<ExamChange> &changes, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("修改历史窗口"));
    setWindowTitle(QStringLiteral("修改历史 — ") + itemName);
    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(changes.isEmpty() ? QStringLiteral("此检查记录备案后未被修改过。")
                                                 : QStringLiteral("此检查记录备案后的修改（只读）："),
                               this);
    caption->setObjectName(QStringLiteral("修改历史标签"));
    layout->addWidget(caption);
    // The row count is the change count: an empty list gives an empty table under the 未被修改过
    // caption.
    auto *table = new QTableWidget(int(changes.size()), 6, this);
    table->setObjectName(QStringLiteral("修改历史表格"));
    table->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("工作站"), QStringLiteral("检查医师"), QStringLiteral("项目"),
                                      QStringLiteral("原内容"), QStringLiteral("新内容")});
    // No edit triggers and whole-row selection keep the table read-only; the cells can be selected
    // but not changed.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    for (int row = 0; row < changes.size(); ++row) {
        const QStringList cells = rowTexts(changes[row]);
        for (int col = 0; col < cells.size(); ++col) {
            auto *item = new QTableWidgetItem(cells[col]);
            // Long texts (findings) are read whole in the tool tip.
            item->setToolTip(cells[col]);
            table->setItem(row, col, item);
        }
    }
    table->resizeColumnsToContents();
    // After fitting to contents, the old-value and new-value columns (4 and 5) are capped at 260
    // pixels so a long findings text does not widen the table; the tool tip set above still shows
    // it whole.
    for (int col : {4, 5})
        table->setColumnWidth(col, std::min(table->columnWidth(col), 260));
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(820, 420);
}
