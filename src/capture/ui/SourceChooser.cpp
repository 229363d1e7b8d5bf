/*
 * Shows a modal list dialog with 确定 and 取消 and returns the row the user accepted, or -1.
 */
#include "SourceChooser.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

int SourceChooser::choose(QWidget *parent, const QString &title, const QStringList &items, int current)
{
    QDialog dialog(parent);
    dialog.setObjectName(title);
    dialog.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *list = new QListWidget(&dialog);
    list->addItems(items);
    // An out-of-range current, such as -1 when no entry matches, preselects the first row.
    list->setCurrentRow(current >= 0 && current < items.size() ? current : 0);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double click accepts at once, with the clicked row as the current one.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    dialog.resize(360, 260);
    // An empty list returns -1 without showing the dialog, because isEmpty() is tested before
    // exec().
    if (items.isEmpty() || dialog.exec() != QDialog::Accepted)
        return -1;
    return list->currentRow();
}
