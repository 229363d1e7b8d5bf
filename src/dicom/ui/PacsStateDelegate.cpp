/*
 * Appends an examination's archive state to its label in the record tree. keyOf is asked for each
 * item's key once and the answer is cached in m_keys, while stateText is asked again on every
 * paint, so a new state shows on the next repaint but a changed tree needs forgetKeys. Tooltips
 * come from the optional details callback.
 */
#include "PacsStateDelegate.h"

#include "RecordTreeModel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

PacsStateDelegate::PacsStateDelegate(std::function<QString(int)> keyOf,
                                     std::function<QString(const QString &)> stateText, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_keyOf(std::move(keyOf))
    , m_stateText(std::move(stateText))
{
}

QString PacsStateDelegate::decoratedText(const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const QVariant item = index.data(RecordTreeModel::ItemIndexRole);
    // Items without an item index show their text unchanged.
    if (!item.isValid())
        return text;
    const int itemIndex = item.toInt();
    auto it = m_keys.constFind(itemIndex);
    if (it == m_keys.constEnd())
        it = m_keys.insert(itemIndex, m_keyOf(itemIndex));
    const QString state = it->isEmpty() ? QString() : m_stateText(*it);
    return state.isEmpty() ? text : text + QStringLiteral(" · ") + state;
}

void PacsStateDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = decoratedText(index);
}

bool PacsStateDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    const QVariant item = index.data(RecordTreeModel::ItemIndexRole);
    // Without a details callback, or when it returns nothing, the base delegate handles the event.
    if (event && event->type() == QEvent::ToolTip && m_details && item.isValid()) {
        const QString details = m_details(item.toInt());
        if (!details.isEmpty()) {
            QToolTip::showText(event->globalPos(), details, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
