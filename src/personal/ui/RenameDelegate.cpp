#include "RenameDelegate.h"

#include <QLineEdit>

QWidget *RenameDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    emit const_cast<RenameDelegate *>(this)->started(QPersistentModelIndex(index));
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void RenameDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    const auto *line = qobject_cast<QLineEdit *>(editor);
    const QString text = line ? line->text() : QString();
    // Queued: the answer may show a message, which must not run while the
    // editor is still handing over its focus.
    QMetaObject::invokeMethod(
        const_cast<RenameDelegate *>(this),
        [self = const_cast<RenameDelegate *>(this), i = QPersistentModelIndex(index), text] { emit self->edited(i, text); },
        Qt::QueuedConnection);
}
