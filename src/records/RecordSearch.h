#pragma once

#include "ExamSchema.h"
#include "ExamStore.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// Where the keyword and the exclusion word are looked for. The keyword
// label's caption is the scope; these helpers read and turn it.
enum class SearchScope { Keyword, Conclusion, Findings };

namespace SearchScopes {
QString caption(SearchScope scope);
std::optional<SearchScope> fromCaption(const QString &caption);
// The spinner: up goes 关键字 → 描述 → 诊断 → 关键字, down the other way; a
// caption that is none of the three stays as it is.
QString up(const QString &caption);
QString down(const QString &caption);
} // namespace SearchScopes

// The five inputs of a search, spaces removed. An empty text sets no filter.
struct SearchQuery
{
    QString name;
    QString referringDoctor;
    QString examiningDoctor;
    QString keyword;
    QString exclusion;
    SearchScope scope = SearchScope::Keyword;

    static SearchQuery fromInputs(const QString &name, const QString &referringDoctor, const QString &examiningDoctor,
                                  const QString &keyword, const QString &exclusion, SearchScope scope);

    bool isEmpty() const;
    // The exclusion word would exclude what is searched for: it occurs in
    // the keyword or, under 关键字, in the name or a doctor filter.
    bool exclusionOverlaps() const;
    // The record fields a scan has to read for this query and for its hits.
    QStringList fieldsToRead() const;
    // The name and doctor filters as a condition the store can test while
    // it reads (exact characters, as matches() tests them).
    Condition storeFilter() const;
    // Every filled filter passes. Texts are compared as whole characters:
    // the name and doctor filters exactly, the keyword and the exclusion
    // without regard to letter case.
    bool matches(const ExamRecord &record) const;
    // The keyword / exclusion test alone (at least one of them is set).
    bool matchesKeywordScope(const ExamRecord &record) const;
};

// The record's place in the tree: the 项目名称 of its year, its month and
// itself, outermost first, joined by "\". Parent paths are remembered, so
// the hits of one search cost one lookup per folder node.
class RecordPathText
{
public:
    explicit RecordPathText(const ExamStore &store) : m_store(store) {}
    QString of(int parentIndex, const QString &itemName);
    QString of(int itemIndex);

private:
    QString pathOfIndex(int itemIndex, int depth);
    const ExamStore &m_store;
    QHash<int, QString> m_paths;
};
