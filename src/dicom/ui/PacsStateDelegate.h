#pragma once

#include <QHash>
#include <QStyledItemDelegate>

#include <functional>

// Shows each examination's archive state after its name in the record tree
// ("张三 · 已发送"). The key of a tree item is looked up once and kept until
// the tree changes.
class PacsStateDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // keyOf: the examination key of an item index (empty for folders);
    // stateText: the state text of a key (empty when never queued).
    PacsStateDelegate(std::function<QString(int itemIndex)> keyOf,
                      std::function<QString(const QString &key)> stateText, QObject *parent = nullptr);

    // The tooltip of an item: its sending state and why it failed.
    void setDetails(std::function<QString(int itemIndex)> details) { m_details = std::move(details); }

    void forgetKeys() { m_keys.clear(); }
    // The text an item shows: its name, and its state when it was queued.
    QString decoratedText(const QModelIndex &index) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    std::function<QString(int)> m_keyOf;
    std::function<QString(const QString &)> m_stateText;
    std::function<QString(int)> m_details;
    mutable QHash<int, QString> m_keys;
};
