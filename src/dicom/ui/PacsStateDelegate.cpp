#include "PacsStateDelegate.h"

#include "RecordTreeModel.h"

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
