#pragma once

#include "RecordSearchRun.h"

#include <QAbstractTableModel>
#include <QIcon>

// The result list of a search: 姓名, 性别, 路径, 计数, one row per hit with
// its icon pair (man, woman, anything else) and its record-tree item.
class SearchResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role { ItemIndexRole = Qt::UserRole + 1 };

    explicit SearchResultModel(QObject *parent = nullptr);

    // Three icons, each with its picture for a selected row.
    void setIcons(const QList<QIcon> &icons);

    void append(const QList<SearchHit> &hits);
    void clear();
    const SearchHit &hit(int row) const { return m_hits.at(row); }
    // The tree item of a row, -1 outside the rows.
    int itemIndexAt(int row) const;
    // The row's record found again in the store, where others' deletes or
    // filings may have moved it since the search: its item, -1 when the
    // record is gone (the row then leaves the list).
    int relocate(int row, const ExamStore &store);
    // Every row found again (up to limit rows; the others are found again
    // when they are opened).
    void relocateAll(const ExamStore &store, int limit = 500);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<SearchHit> m_hits;
    QList<QIcon> m_icons;
};
