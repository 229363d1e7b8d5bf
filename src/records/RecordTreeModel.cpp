/*
 * Holds the record tree in nodes carved out of raw blocks and serves it to Qt views. A build
 * either reads every row at once (build from rows, or the store's Builder feeding addRow and
 * keepUtf8Name), or, when the store gives folder rows, fills m_nodes with empty slots by item
 * index and places only the folders. The rest is left for readAfter, which runs when a folder is
 * fetched or readItem asks for an item. Nodes come from newNode and names from nameRoom, and each
 * model index carries its Node pointer, so index, parent, rowCount and data only follow pointers.
 * Extra rows live apart in m_extra and are served after the roots.
 */
#include "RecordTreeModel.h"

#include <QPixmap>
#include <QStringDecoder>

#include <algorithm>
#include <new>

namespace {

// Blocks start small (a new or small database) and grow to huge pages.
constexpr size_t FirstBlockBytes = 64 * 1024;

// Size of the next block: 64 KiB for the first (previous is 0), then twice the last one capped at
// LargeBlock::HugePage, but never less than the caller needs; e.g. after a 64 KiB block the next
// is 128 KiB unless one request needs more.
size_t nextBlockBytes(size_t previous, size_t atLeast)
{
    return std::max(atLeast, previous ? std::min(previous * 2, LargeBlock::HugePage) : FirstBlockBytes);
}

} // namespace

// Feeds a store's rows straight into the model's blocks.
class RecordTreeModel::Builder : public TreeRowReader
{
public:
    explicit Builder(RecordTreeModel &model)
        : m_model(model)
    {
    }
    // Called once per row in the store's order; addRow appends the node to m_nodes, so back() is
    // the node just made, and its UTF-8 name is then decoded into the name blocks.
    void row(int parentIndex, int imageIndex, QByteArrayView name) override
    {
        m_model.addRow(parentIndex, imageIndex);
        m_model.keepUtf8Name(m_model.m_nodes.back(), name);
    }

private:
    RecordTreeModel &m_model;
};

RecordTreeModel::RecordTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

// Nodes were built with placement new in raw blocks, so dropNodes must run their destructors
// before the blocks go.
RecordTreeModel::~RecordTreeModel()
{
    dropNodes();
}

void RecordTreeModel::setIcons(const QList<QPixmap> &pictures)
{
    m_icons.clear();
    // Pictures are taken two at a time as normal and selected; a trailing odd picture is ignored,
    // so eight pictures give four icons.
    for (int i = 0; i + 1 < pictures.size(); i += 2) {
        QIcon icon;
        icon.addPixmap(pictures[i], QIcon::Normal);
        icon.addPixmap(pictures[i + 1], QIcon::Selected);
        m_icons << icon;
    }
}

RecordTreeModel::Node *RecordTreeModel::node(int itemIndex) const
{
    // Out-of-range indexes give null, and so does an in-range slot not read yet, which callers
    // treat as no node.
    return itemIndex >= 0 && itemIndex < int(m_nodes.size()) ? m_nodes[size_t(itemIndex)] : nullptr;
}

RecordTreeModel::Node *RecordTreeModel::newNode()
{
    // A new block is started when there is none or the last is full; blocks already handed out are
    // never resized, which keeps every Node pointer stable.
    if (m_blocks.empty() || m_blocks.back().used == m_blocks.back().capacity()) {
        const size_t previous = m_blocks.empty() ? 0 : m_blocks.back().memory.size();
        m_blocks.push_back(NodeBlock{LargeBlock(nextBlockBytes(previous, sizeof(Node))), 0});
    }
    NodeBlock &b = m_blocks.back();
    // Constructs the Node in the next free slot of the block's raw memory and counts it in used,
    // which dropNodes relies on to destroy exactly the nodes made.
    return new (static_cast<Node *>(b.memory.data()) + b.used++) Node;
}

char16_t *RecordTreeModel::nameRoom(qsizetype length)
{
    const size_t need = size_t(length) * sizeof(char16_t);
    // Space left is measured in bytes: block size minus m_namesUsed char16_t units. When too
    // little is left a fresh block is started and the old block's tail stays unused.
    if (m_names.empty() || (m_names.back().size() - m_namesUsed * sizeof(char16_t)) < need) {
        const size_t previous = m_names.empty() ? 0 : m_names.back().size();
        m_names.push_back(LargeBlock(nextBlockBytes(previous, need)));
        m_namesUsed = 0;
    }
    // Only reserves: the caller must add the units it actually wrote to m_namesUsed, or the next
    // name would overwrite this one.
    return static_cast<char16_t *>(m_names.back().data()) + m_namesUsed;
}

void RecordTreeModel::keepName(Node *n, QStringView name)
{
    char16_t *room = nameRoom(name.size());
    std::copy(name.utf16(), name.utf16() + name.size(), room);
    n->name = room;
    n->nameLength = int(name.size());
    m_namesUsed += size_t(name.size());
}

void RecordTreeModel::keepUtf8Name(Node *n, QByteArrayView name)
{
    // UTF-16 never needs more units than the UTF-8 has bytes.
    char16_t *room = nameRoom(name.size());
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // Decoding writes straight into the reserved room; end marks how many UTF-16 units came out,
    // and only that count is added to m_namesUsed, so the unused rest of the reservation is left
    // for the next name.
    QChar *end = decode.appendToBuffer(reinterpret_cast<QChar *>(room), name);
    n->name = room;
    n->nameLength = int(reinterpret_cast<char16_t *>(end) - room);
    m_namesUsed += size_t(n->nameLength);
}

QString RecordTreeModel::nameOf(const Node *n)
{
    // Copies the units out of the name block into a new QString.
    return QString(reinterpret_cast<const QChar *>(n->name), n->nameLength);
}

void RecordTreeModel::dropNodes()
{
    m_nodes.clear();
    m_roots.clear();
    // The node pointers are dropped first, then the first used nodes of each block are destroyed,
    // which frees the memory their children vectors hold.
    for (NodeBlock &b : m_blocks) {
        Node *nodes = static_cast<Node *>(b.memory.data());
        for (size_t i = 0; i < b.used; ++i)
            nodes[i].~Node();
    }
    m_blocks.clear();
    m_names.clear();
    m_namesUsed = 0;
    // Because the store is forgotten here, build(store) must set m_store only after buildFolders
    // has run.
    m_store = nullptr;
}

std::vector<RecordTreeModel::Node *> &RecordTreeModel::siblingsOf(Node *parent)
{
    return parent ? parent->children : m_roots;
}

void RecordTreeModel::addRow(int parentIndex, int icon)
{
    Node *n = newNode();
    // The item index is the current count, so rows must arrive in item-index order; row is the
    // node's position at the end of the sibling list it joins.
    n->itemIndex = int(m_nodes.size());
    n->parentIndex = parentIndex;
    n->icon = icon;
    // Records are in pre-order, so a parent always comes first.
    n->parent = parentIndex >= 0 ? node(parentIndex) : nullptr;
    auto &siblings = siblingsOf(n->parent);
    n->row = int(siblings.size());
    siblings.push_back(n);
    m_nodes.push_back(n);
}

void RecordTreeModel::build(const ExamStore &store)
{
    // A store that gives folder rows gets the lazy build; otherwise every row is read through
    // Builder between the reset signals.
    if (const std::optional<QList<TreeRow>> folders = store.folderRows()) {
        buildFolders(*folders, store.recordCount());
        m_store = &store;
        return;
    }
    beginResetModel();
    dropNodes();
    Builder builder(*this);
    store.readTreeRows(builder);
    endResetModel();
}

void RecordTreeModel::buildFolders(const QList<TreeRow> &folders, int count)
{
    beginResetModel();
    dropNodes();
    // Every record has its place by item index; the examinations' places
    // stay empty until their month is read.
    m_nodes.assign(size_t(std::max(count, 0)), nullptr);
    // Folders whose item index lies outside 0..count-1 are skipped; each other folder is appended
    // to its parent's children in list order.
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const TreeRow &r = folders[i];
        if (r.itemIndex < 0 || r.itemIndex >= count)
            continue;
        Node *n = makeNode(r, r.parentIndex >= 0 ? node(r.parentIndex) : nullptr);
        auto &siblings = siblingsOf(n->parent);
        n->row = int(siblings.size());
        siblings.push_back(n);
        m_nodes[size_t(r.itemIndex)] = n;
        // A folder is unread when the next folder's item index, or count after the last one,
        // leaves a gap: with a year at 0, a month at 1 and the next month at 5, the month is
        // unread (5 > 2) and the year is not (1 is not > 1).
        const int next = i + 1 < folders.size() ? folders[i + 1].itemIndex : count;
        n->unread = next > r.itemIndex + 1;
    }
    endResetModel();
}

RecordTreeModel::Node *RecordTreeModel::makeNode(const TreeRow &row, Node *parent)
{
    Node *n = newNode();
    n->itemIndex = row.itemIndex;
    n->parentIndex = row.parentIndex;
    n->icon = row.imageIndex;
    keepName(n, row.itemName);
    n->parent = parent;
    return n;
}

void RecordTreeModel::readAfter(Node *n)
{
    // Clearing unread first means a second call for the same folder does nothing, even if the
    // store returns no rows.
    if (!n || !n->unread || !m_store)
        return;
    n->unread = false;
    const int first = n->itemIndex + 1;
    int last = first;
    // The run to read is every empty slot after the folder: with slots 2..4 empty and 5 filled,
    // first is 2 and last is 4.
    while (last + 1 < int(m_nodes.size()) && !m_nodes[size_t(last + 1)])
        ++last;
    const QList<TreeRow> rows = m_store->treeRowsBetween(first, last);
    // Consecutive rows of one parent go in together, each run among the
    // parent's children by item index (an examination filed here since the
    // build is already there, after them).
    for (qsizetype i = 0; i < rows.size();) {
        // j stops at the first row of another parent, so rows[i..j) share one parent.
        qsizetype j = i;
        while (j < rows.size() && rows[j].parentIndex == rows[i].parentIndex)
            ++j;
        Node *parent = rows[i].parentIndex >= 0 ? node(rows[i].parentIndex) : nullptr;
        if (rows[i].parentIndex >= 0 && !parent) {
            i = j; // a parent not read: nowhere to show them
            continue;
        }
        auto &siblings = siblingsOf(parent);
        // Binary search for the first sibling whose item index is not below the run's first item
        // index; it relies on the sibling list being ordered by item index.
        const int at = int(std::lower_bound(siblings.begin(), siblings.end(), rows[i].itemIndex,
                                            [](const Node *s, int index) { return s->itemIndex < index; })
                           - siblings.begin());
        std::vector<Node *> added;
        for (qsizetype k = i; k < j; ++k) {
            const TreeRow &r = rows[k];
            // Rows outside the requested range, or whose slot is already filled, are skipped so no
            // item gets two nodes.
            if (r.itemIndex < first || r.itemIndex > last || m_nodes[size_t(r.itemIndex)])
                continue;
            Node *c = makeNode(r, parent);
            m_nodes[size_t(r.itemIndex)] = c;
            added.push_back(c);
        }
        if (!added.empty()) {
            // The run goes in as one contiguous insert at position at, and every sibling from
            // there on is renumbered because its row moved.
            beginInsertRows(parent ? createIndex(parent->row, 0, parent) : QModelIndex(), at, at + int(added.size()) - 1);
            siblings.insert(siblings.begin() + at, added.begin(), added.end());
            for (size_t r = size_t(at); r < siblings.size(); ++r)
                siblings[r]->row = int(r);
            endInsertRows();
        }
        i = j;
    }
}

QModelIndex RecordTreeModel::readItem(int itemIndex)
{
    if (itemIndex < 0 || itemIndex >= int(m_nodes.size()))
        return {};
    if (!m_nodes[size_t(itemIndex)]) {
        // The folder it follows holds the run of records not read yet.
        int k = itemIndex;
        // Walks back to the nearest filled slot, the folder whose unread run covers this item; if
        // it stops at an empty slot 0, readAfter gets null and does nothing.
        while (k > 0 && !m_nodes[size_t(k)])
            --k;
        readAfter(m_nodes[size_t(k)]);
    }
    // The index is invalid when the item is still not filled after reading.
    return indexOfItem(itemIndex);
}

bool RecordTreeModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return !m_roots.empty() || !m_extra.empty();
    const Node *n = static_cast<Node *>(parent.internalPointer());
    // An unread folder reports children before any exist, so views show it as expandable and then
    // call fetchMore.
    return !n->children.empty() || n->unread;
}

bool RecordTreeModel::canFetchMore(const QModelIndex &parent) const
{
    // Only folders of a lazy build can be unread; the root is never fetched.
    return parent.isValid() && static_cast<Node *>(parent.internalPointer())->unread;
}

void RecordTreeModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        readAfter(static_cast<Node *>(parent.internalPointer()));
}

void RecordTreeModel::build(const QList<TreeRow> &rows)
{
    beginResetModel();
    dropNodes();
    // Reserving once keeps m_nodes from regrowing while the rows are appended; names are copied
    // from the list into the name blocks.
    m_nodes.reserve(size_t(rows.size()));
    for (const TreeRow &r : rows) {
        addRow(r.parentIndex, r.imageIndex);
        keepName(m_nodes.back(), r.itemName);
    }
    endResetModel();
}

void RecordTreeModel::clear()
{
    beginResetModel();
    dropNodes();
    // Unlike the builds, clear also drops the extra rows.
    m_extra.clear();
    m_extraTexts.clear();
    endResetModel();
}

void RecordTreeModel::append(int parentIndex, const QString &name, int icon)
{
    Node *parent = node(parentIndex);
    auto &siblings = siblingsOf(parent);
    const int row = int(siblings.size());
    beginInsertRows(parent ? createIndex(parent->row, 0, parent) : QModelIndex(), row, row);
    Node *n = newNode();
    n->itemIndex = int(m_nodes.size());
    // A parent index that names no node makes a root with parent index -1; the new item takes the
    // next item index and goes at the end of its siblings.
    n->parentIndex = parent ? parentIndex : -1;
    n->icon = icon;
    keepName(n, name);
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
    // k is the number of items removed, by which every later item index moves down.
    const int k = e - a + 1;
    auto &siblings = siblingsOf(parent);
    // Only the top row is removed from the view; its descendants go with it.
    beginRemoveRows(parent ? createIndex(parent->row, 0, parent) : QModelIndex(), top->row, top->row);
    siblings.erase(siblings.begin() + top->row);
    for (size_t i = size_t(top->row); i < siblings.size(); ++i)
        siblings[i]->row = int(i);
    // The removed nodes' places stay in their block; what they hold goes now.
    for (int i = a; i <= e; ++i) {
        // Each removed node's name is cut to zero length and its children vector's memory is
        // released; the Node itself stays in its block until the next build or clear.
        if (Node *n = m_nodes[size_t(i)]) {
            n->nameLength = 0;
            std::vector<Node *>().swap(n->children);
        }
    }
    m_nodes.erase(m_nodes.begin() + a, m_nodes.begin() + e + 1);
    // Each later node takes its new position as item index, and a parent index above p is lowered
    // by k.
    for (size_t i = size_t(a); i < m_nodes.size(); ++i) {
        Node *n = m_nodes[i];
        if (!n)
            continue; // not read yet: its place moved all the same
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
        // Both roles are signalled because data serves the icon picture and the icon number from
        // the same field.
        emit dataChanged(i, i, {Qt::DecorationRole, IconRole});
    }
}

void RecordTreeModel::setText(int itemIndex, const QString &text)
{
    if (Node *n = node(itemIndex)) {
        // The new name is copied into the name blocks and the old copy stays there unused.
        keepName(n, text);
        const QModelIndex i = createIndex(n->row, 0, n);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }
}

void RecordTreeModel::setExtraRows(const QStringList &texts)
{
    // Extra rows sit right after the roots, so their first row is the root count; the old ones are
    // removed and the new ones inserted as two separate changes.
    const int first = int(m_roots.size());
    if (!m_extra.empty()) {
        beginRemoveRows(QModelIndex(), first, first + int(m_extra.size()) - 1);
        m_extra.clear();
        m_extraTexts.clear();
        endRemoveRows();
    }
    if (texts.isEmpty())
        return;
    beginInsertRows(QModelIndex(), first, first + int(texts.size()) - 1);
    // Texts are stored before the nodes are made, so each node's name points into the buffer of a
    // string in m_extraTexts; the two must be replaced together.
    m_extraTexts.assign(texts.begin(), texts.end());
    for (const QString &text : m_extraTexts) {
        auto n = std::make_unique<Node>();
        // Extra nodes have no parent and row 0, and are owned by m_extra rather than by the
        // blocks, so dropNodes leaves them.
        n->itemIndex = NotARecord;
        n->icon = -1;
        n->name = reinterpret_cast<const char16_t *>(text.utf16());
        n->nameLength = int(text.size());
        m_extra.push_back(std::move(n));
    }
    endInsertRows();
}

QStringList RecordTreeModel::extraRows() const
{
    QStringList out;
    for (const QString &t : m_extraTexts)
        out << t;
    return out;
}

QModelIndex RecordTreeModel::indexOfItem(int itemIndex) const
{
    Node *n = node(itemIndex);
    return n ? createIndex(n->row, 0, n) : QModelIndex();
}

int RecordTreeModel::itemIndexOf(const QModelIndex &index) const
{
    // Every valid index carries a Node pointer, extra rows included, so those give NotARecord.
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
    return n ? nameOf(n) : QString();
}

QModelIndex RecordTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const std::vector<Node *> &siblings = parent.isValid() ? static_cast<Node *>(parent.internalPointer())->children : m_roots;
    // At the top level, rows past the roots map to extra nodes: with 3 roots and 2 extras, row 4
    // is m_extra[1].
    if (!parent.isValid() && row >= int(siblings.size()) && row < int(siblings.size() + m_extra.size()))
        return createIndex(row, 0, m_extra[size_t(row) - siblings.size()].get());
    if (row >= int(siblings.size()))
        return {};
    return createIndex(row, 0, siblings[size_t(row)]);
}

QModelIndex RecordTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    // Roots and extra nodes have a null parent, so both give the invalid root index.
    Node *p = static_cast<Node *>(child.internalPointer())->parent;
    return p ? createIndex(p->row, 0, p) : QModelIndex();
}

int RecordTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    // A folder not read yet counts zero children until fetchMore inserts them.
    return int(parent.isValid() ? static_cast<Node *>(parent.internalPointer())->children.size() : m_roots.size() + m_extra.size());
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
        return nameOf(n);
    case Qt::DecorationRole:
        // Icons come in pairs, so icon n shows m_icons[n / 2]: icons 4 and 5 both use the third
        // icon; negative or too large numbers show none.
        return n->icon >= 0 && n->icon / 2 < m_icons.size() ? QVariant(m_icons[n->icon / 2]) : QVariant();
    case ItemIndexRole:
        return n->itemIndex;
    case IconRole:
        return n->icon;
    default:
        return {};
    }
}
