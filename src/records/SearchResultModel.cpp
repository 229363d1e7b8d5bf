/*
 * Shows search hits as a flat four-column table. append adds each batch at the end with one
 * insert, and clear resets the table. data and itemIndexAt give each row's item index so a caller
 * can find the record.
 */
#include "SearchResultModel.h"

namespace {
// Column headers, returned by headerData in this order for sections 0..3.
const char *const Columns[] = {"姓名", "性别", "路径", "计数"};
}

SearchResultModel::SearchResultModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void SearchResultModel::setIcons(const QList<QIcon> &icons)
{
    m_icons = icons;
}

void SearchResultModel::append(const QList<SearchHit> &hits)
{
    // An empty batch returns early, since its insert range would end before it starts.
    if (hits.isEmpty())
        return;
    beginInsertRows({}, int(m_hits.size()), int(m_hits.size() + hits.size() - 1));
    m_hits.append(hits);
    endInsertRows();
}

void SearchResultModel::clear()
{
    beginResetModel();
    m_hits.clear();
    endResetModel();
}

int SearchResultModel::itemIndexAt(int row) const
{
    // Rows out of range give -1.
    return row >= 0 && row < m_hits.size() ? m_hits[row].itemIndex : -1;
}

int SearchResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_hits.size());
}

int SearchResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant SearchResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_hits.size())
        return {};
    const SearchHit &h = m_hits[index.row()];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return h.name;
        case 1: return h.sex;
        case 2: return h.path;
        case 3: return h.number;
        }
    } else if (role == Qt::DecorationRole && index.column() == 0) {
        // Only column 0 has an icon, chosen by the hit's kind; a kind past the end of the icon
        // list shows none.
        if (h.kind < m_icons.size())
            return m_icons[h.kind];
    } else if (role == ItemIndexRole) {
        return h.itemIndex;
    }
    return {};
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
        return QString::fromUtf8(Columns[section]);
    return {};
}
