#pragma once

#include "ExamStore.h"
#include "LargeBlock.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <memory>
#include <vector>

// The record tree as an item model: one item per record, item index =
// 项目索引, built in one pass from the records and kept in step with them by
// appends and subtree removals (no rebuild). On a store that gives its
// years and months apart (a department's millions of examinations), only
// those are read by the build; a month's examinations are read when the
// month is opened (fetchMore) or one of them is asked for (readItem).
class RecordTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role { ItemIndexRole = Qt::UserRole + 1, IconRole };

    explicit RecordTreeModel(QObject *parent = nullptr);
    ~RecordTreeModel() override;

    // The eight node pictures; item icons are pairs (normal, selected).
    void setIcons(const QList<QPixmap> &pictures);

    // Builds the tree from the store's rows as they are read, or from its
    // years and months when it gives them; the store is kept for reading a
    // month later, until the next build or clear.
    void build(const ExamStore &store);
    void build(const QList<TreeRow> &rows);
    void clear();
    int count() const { return int(m_nodes.size()); }

    // Appends the item with the next index under parent (-1: a root).
    void append(int parentIndex, const QString &name, int icon);
    // Removes items a..e (a subtree) and renumbers the later ones as the
    // records were renumbered.
    void removeSubtree(int a, int e);
    void setIcon(int itemIndex, int icon);
    void setText(int itemIndex, const QString &text);

    // Rows after the years that are no records of the store: a notice (the
    // server cannot be reached) and the examinations waiting in the room's
    // outbox. Their item index is NotARecord; a build keeps them.
    static constexpr int NotARecord = -2;
    void setExtraRows(const QStringList &texts);
    QStringList extraRows() const;

    QModelIndex indexOfItem(int itemIndex) const;
    // The same, the item's month read first when it has not been yet.
    QModelIndex readItem(int itemIndex);
    // The item has been read (every item of a tree built in one pass).
    bool isRead(int itemIndex) const { return node(itemIndex) != nullptr; }
    int itemIndexOf(const QModelIndex &index) const;
    int parentOf(int itemIndex) const;
    int iconOf(int itemIndex) const;
    QString textOf(int itemIndex) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    struct Node
    {
        int itemIndex = 0;
        int parentIndex = -1;
        int icon = 0;
        int nameLength = 0;
        const char16_t *name = nullptr; // in m_names
        Node *parent = nullptr;
        std::vector<Node *> children;
        int row = 0;
        // Records that follow it in the order have not been read yet.
        bool unread = false;
    };
    class Builder;
    Node *node(int itemIndex) const;
    std::vector<Node *> &siblingsOf(Node *parent);
    // A node from the current block, a new block when it is full.
    Node *newNode();
    // A node of the row, under parent (null: a year), not yet placed among
    // its siblings.
    Node *makeNode(const TreeRow &row, Node *parent);
    // Adds a node for a read row at the end (a build in progress).
    void addRow(int parentIndex, int icon);
    // Keeps a copy of a name in m_names and points the node at it.
    void keepName(Node *n, QStringView name);
    void keepUtf8Name(Node *n, QByteArrayView name);
    char16_t *nameRoom(qsizetype length);
    static QString nameOf(const Node *n);
    void dropNodes();
    void buildFolders(const QList<TreeRow> &folders, int count);
    // Reads the records after folder n that are not read yet.
    void readAfter(Node *n);

    // The nodes and their names live in blocks that never move, so the
    // pointers in model indexes and children lists stay valid: a handful of
    // allocations for a whole build instead of two per record. A removed
    // node's place and a renamed node's old name are given back at the next
    // build or clear.
    struct NodeBlock
    {
        LargeBlock memory;
        size_t used = 0;
        size_t capacity() const { return memory.size() / sizeof(Node); }
    };
    std::vector<NodeBlock> m_blocks;
    std::vector<LargeBlock> m_names;
    size_t m_namesUsed = 0;                        // char16_t used in m_names.back()
    std::vector<Node *> m_nodes;                   // by item index
    std::vector<Node *> m_roots;
    std::vector<std::unique_ptr<Node>> m_extra;    // shown after m_roots
    std::vector<QString> m_extraTexts;
    QList<QIcon> m_icons;                          // by icon pair: 0..3 for icons 0, 2, 4, 6
    const ExamStore *m_store = nullptr;            // of a build that reads months later
};
