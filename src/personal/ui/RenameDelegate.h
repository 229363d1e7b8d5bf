#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

// The in-place label edit of a personal tree: it reports the start and the
// edited text instead of writing the model, so the view decides (and may
// refuse) the new name. The end is reported after the editor has closed.
class RenameDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

signals:
    void started(const QPersistentModelIndex &index);
    void edited(const QPersistentModelIndex &index, const QString &text);
};
