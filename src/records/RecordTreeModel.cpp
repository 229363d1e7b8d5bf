#include "RecordTreeModel.h"

#include <QPixmap>

RecordTreeModel::RecordTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

RecordTreeModel::~RecordTreeModel() = default;

void RecordTreeModel::setIcons(const QList<QPixmap> &pictures)
{
    m_icons.clear();
    for (int i = 0; i + 1 < pictures.size(); i += 2) {
        QIcon icon;
        icon.addPixmap(pictures[i], QIcon::Normal);
        icon.addPixmap(pictures[i + 1], QIcon::Selected);
        m_icons << icon;
    }
}

RecordTreeModel::Node *RecordTreeModel::node(int itemIndex) const
{
    return itemIndex >= 0 && itemIndex < int(m_nodes.size()) ? m_nodes[size_t(itemIndex)] : nullptr;
}

RecordTreeModel::Node *RecordTreeModel::newNode(size_t room)
{
    if (m_blocks.empty() || m_blockUsed == m_blockSize) {
        m_blockSize = std::max<size_t>(room, 256);
        m_blocks.push_back(std::make_unique<Node[]>(m_blockSize));
        m_blockUsed = 0;
    }
    return &m_blocks.back()[m_blockUsed++];
}

void RecordTreeModel::dropNodes()
{
    m_nodes.clear();
    m_roots.clear();
    m_blocks.clear();
    m_blockSize = m_blockUsed = 0;
}

std::vector<RecordTreeModel::Node *> &RecordTreeModel::siblingsOf(Node *parent)
{
    return parent ? parent->children : m_roots;
}

void RecordTreeModel::build(const QList<TreeRow> &rows)
{
    beginResetModel();
    dropNodes();
    m_nodes.reserve(size_t(rows.size()));
    for (const TreeRow &r : rows) {
        Node *n = newNode(size_t(rows.size()));
        n->itemIndex = int(m_nodes.size());
        n->parentIndex = r.parentIndex;
        n->icon = r.imageIndex;
        n->name = r.itemName;
        // Records are in pre-order, so a parent always comes first.
        n->parent = r.parentIndex >= 0 ? node(r.parentIndex) : nullptr;
        auto &siblings = siblingsOf(n->parent);
        n->row = int(siblings.size());
        siblings.push_back(n);
        m_nodes.push_back(n);
    }
    endResetModel();
}

void RecordTreeModel::clear()
{
    beginResetModel();
    dropNodes();
    endResetModel();
}

void RecordTreeModel::append(int parentIndex, const QString &name, int icon)
{
    Node *parent = node(parentIndex);
    auto &siblings = siblingsOf(parent);
    const int row = int(siblings.size());
    beginInsertRows(parent ? createIndex(parent->row, 0, parent) : QModelIndex(), row, row);
    Node *n = newNode(256);
    n->itemIndex = int(m_nodes.size());
    n->parentIndex = parent ? parentIndex : -1;
    n->icon = icon;
    n->name = name;
    n->parent = parent;
    n->row = row;
    siblings.push_back(n);
    m_nodes.push_back(n);
    endInsertRows();
}

void RecordTreeModel::removeSubtree(int a, int e)
{
    Node *top = node(a);
    if (!top || e < a || e >= int(m_nodes.size()))
        return;
    Node *parent = top->parent;
    const int p = top->parentIndex;
    const int k = e - a + 1;
    auto &siblings = siblingsOf(parent);
    beginRemoveRows(parent ? createIndex(parent->row, 0, parent) : QModelIndex(), top->row, top->row);
    siblings.erase(siblings.begin() + top->row);
    for (size_t i = size_t(top->row); i < siblings.size(); ++i)
        siblings[i]->row = int(i);
    // The removed nodes' places stay in their block; what they hold goes now.
    for (int i = a; i <= e; ++i) {
        m_nodes[size_t(i)]->name = QString();
        std::vector<Node *>().swap(m_nodes[size_t(i)]->children);
    }
    m_nodes.erase(m_nodes.begin() + a, m_nodes.begin() + e + 1);
    for (size_t i = size_t(a); i < m_nodes.size(); ++i) {
        Node *n = m_nodes[i];
        n->itemIndex = int(i);
        if (n->parentIndex > p)
            n->parentIndex -= k;
    }
    endRemoveRows();
}

void RecordTreeModel::setIcon(int itemIndex, int icon)
{
    if (Node *n = node(itemIndex)) {
        n->icon = icon;
        const QModelIndex i = createIndex(n->row, 0, n);
        emit dataChanged(i, i, {Qt::DecorationRole, IconRole});
    }
}

void RecordTreeModel::setText(int itemIndex, const QString &text)
{
    if (Node *n = node(itemIndex)) {
        n->name = text;
        const QModelIndex i = createIndex(n->row, 0, n);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }
}

QModelIndex RecordTreeModel::indexOfItem(int itemIndex) const
{
    Node *n = node(itemIndex);
    return n ? createIndex(n->row, 0, n) : QModelIndex();
}

int RecordTreeModel::itemIndexOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer())->itemIndex : -1;
}

int RecordTreeModel::parentOf(int itemIndex) const
{
    Node *n = node(itemIndex);
    return n ? n->parentIndex : -1;
}

int RecordTreeModel::iconOf(int itemIndex) const
{
    Node *n = node(itemIndex);
    return n ? n->icon : -1;
}

QString RecordTreeModel::textOf(int itemIndex) const
{
    Node *n = node(itemIndex);
    return n ? n->name : QString();
}

QModelIndex RecordTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const std::vector<Node *> &siblings = parent.isValid() ? static_cast<Node *>(parent.internalPointer())->children : m_roots;
    if (row >= int(siblings.size()))
        return {};
    return createIndex(row, 0, siblings[size_t(row)]);
}

QModelIndex RecordTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    Node *p = static_cast<Node *>(child.internalPointer())->parent;
    return p ? createIndex(p->row, 0, p) : QModelIndex();
}

int RecordTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(parent.isValid() ? static_cast<Node *>(parent.internalPointer())->children.size() : m_roots.size());
}

int RecordTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant RecordTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Node *n = static_cast<Node *>(index.internalPointer());
    switch (role) {
    case Qt::DisplayRole:
        return n->name;
    case Qt::DecorationRole:
        return n->icon >= 0 && n->icon / 2 < m_icons.size() ? QVariant(m_icons[n->icon / 2]) : QVariant();
    case ItemIndexRole:
        return n->itemIndex;
    case IconRole:
        return n->icon;
    default:
        return {};
    }
}
