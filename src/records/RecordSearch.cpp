#include "RecordSearch.h"

#include "ExamText.h"
#include "ExamStore.h"
#include "TextCodec.h"

namespace {

const QString Male = QStringLiteral("男");
const QString Female = QStringLiteral("女");

// QString compares UTF-16 code units; a character outside a surrogate pair
// never matches half of one, so a hit is always made of whole characters.
bool occurs(const QString &text, const QString &word)
{
    return text.contains(word, Qt::CaseInsensitive);
}

const QStringView TimeChars = u"0123456789年月日时分秒";

bool onlyCharsOf(const QString &word, QStringView allowed)
{
    return std::all_of(word.begin(), word.end(), [&](QChar c) { return allowed.contains(c); });
}

// The word occurs in the text form of one of the 14 fields of the 关键字
// scope. The numbers and the date text are only made when the word could
// occur in them at all: most words cannot, and a long scan saves the work.
bool occursInKeywordFields(const ExamRecord &r, const QString &word)
{
    if (occurs(r.itemName, word) || occurs(r.name, word) || occurs(r.age, word) || occurs(r.address, word)
        || occurs(r.department, word) || occurs(r.findings, word) || occurs(r.conclusion, word) || occurs(r.note, word)
        || occurs(r.referringDoctor, word) || occurs(r.examiningDoctor, word))
        return true;
    if (onlyCharsOf(word, u"-0123456789")
        && (occurs(QString::number(r.sex), word) || occurs(QString::number(r.ageUnit), word)
            || occurs(QString::number(r.addressKind), word)))
        return true;
    return onlyCharsOf(word, TimeChars) && occurs(ExamText::time(r.time), word);
}

// A word none of whose characters has a letter case (Chinese, digits,
// punctuation): no other character folds to one of them, so it occurs
// regardless of case exactly where it occurs character for character, and
// the store can look for it as it is.
bool caseless(const QString &word)
{
    for (const char32_t c : QStringView(word).toUcs4()) {
        const QChar::Category cat = QChar::category(c);
        if (cat == QChar::Letter_Uppercase || cat == QChar::Letter_Lowercase || cat == QChar::Letter_Titlecase
            || QChar::toCaseFolded(c) != c)
            return false;
    }
    return true;
}

} // namespace

namespace SearchScopes {

QString caption(SearchScope scope)
{
    switch (scope) {
    case SearchScope::Keyword: return QStringLiteral("关键字");
    case SearchScope::Conclusion: return QStringLiteral("诊断");
    case SearchScope::Findings: return QStringLiteral("描述");
    }
    return {};
}

std::optional<SearchScope> fromCaption(const QString &text)
{
    for (SearchScope s : {SearchScope::Keyword, SearchScope::Conclusion, SearchScope::Findings}) {
        if (caption(s) == text)
            return s;
    }
    return std::nullopt;
}

QString up(const QString &text)
{
    const auto s = fromCaption(text);
    if (!s)
        return text;
    switch (*s) {
    case SearchScope::Keyword: return caption(SearchScope::Findings);
    case SearchScope::Findings: return caption(SearchScope::Conclusion);
    case SearchScope::Conclusion: return caption(SearchScope::Keyword);
    }
    return text;
}

QString down(const QString &text)
{
    const auto s = fromCaption(text);
    if (!s)
        return text;
    switch (*s) {
    case SearchScope::Keyword: return caption(SearchScope::Conclusion);
    case SearchScope::Conclusion: return caption(SearchScope::Findings);
    case SearchScope::Findings: return caption(SearchScope::Keyword);
    }
    return text;
}

} // namespace SearchScopes

SearchQuery SearchQuery::fromInputs(const QString &name, const QString &referringDoctor, const QString &examiningDoctor,
                                    const QString &keyword, const QString &exclusion, SearchScope scope)
{
    SearchQuery q;
    q.name = TextCodec::removeAllSpaces(name);
    q.referringDoctor = TextCodec::removeAllSpaces(referringDoctor);
    q.examiningDoctor = TextCodec::removeAllSpaces(examiningDoctor);
    q.keyword = TextCodec::removeAllSpaces(keyword);
    q.exclusion = TextCodec::removeAllSpaces(exclusion);
    q.scope = scope;
    return q;
}

bool SearchQuery::isEmpty() const
{
    return name.isEmpty() && referringDoctor.isEmpty() && examiningDoctor.isEmpty() && keyword.isEmpty()
        && exclusion.isEmpty();
}

bool SearchQuery::exclusionOverlaps() const
{
    if (exclusion.isEmpty())
        return false;
    if (occurs(keyword, exclusion))
        return true;
    return scope == SearchScope::Keyword
        && (occurs(name, exclusion) || occurs(referringDoctor, exclusion) || occurs(examiningDoctor, exclusion));
}

QStringList SearchQuery::fieldsToRead() const
{
    using namespace ExamField;
    // What a hit shows: its name or node text, its sex and its tree place.
    QStringList fields{ItemIndex, ParentIndex, ItemName, Name, Sex};
    if (!referringDoctor.isEmpty())
        fields << ReferringDoctor;
    if (!examiningDoctor.isEmpty())
        fields << ExaminingDoctor;
    if (!keyword.isEmpty() || !exclusion.isEmpty()) {
        switch (scope) {
        case SearchScope::Keyword:
            fields << AgeUnit << Age << AddressKind << Address << Department << Findings << Conclusion << Note;
            if (referringDoctor.isEmpty())
                fields << ReferringDoctor;
            if (examiningDoctor.isEmpty())
                fields << ExaminingDoctor;
            // The date is only read when its text could hold the words.
            if ((!keyword.isEmpty() && onlyCharsOf(keyword, TimeChars)) || (!exclusion.isEmpty() && onlyCharsOf(exclusion, TimeChars)))
                fields << Time;
            break;
        case SearchScope::Conclusion: fields << Conclusion; break;
        case SearchScope::Findings: fields << Findings; break;
        }
    }
    return fields;
}

Condition SearchQuery::storeFilter() const
{
    Condition c;
    const std::pair<const QString &, const QString &> filters[] = {
        {ExamField::Name, name}, {ExamField::ReferringDoctor, referringDoctor}, {ExamField::ExaminingDoctor, examiningDoctor}};
    for (const auto &[field, text] : filters) {
        if (!text.isEmpty())
            c << FieldTerm{field, FieldTerm::Op::Contains, text, {}};
    }
    // Records without the keyword in any of the texts it is looked for in
    // need not be read at all. Only where that reading is exact: the sex
    // words stand for the sex, and the numbers and the date are matched in
    // their shown form, not the stored one.
    if (keyword.isEmpty() || !caseless(keyword))
        return c;
    using namespace ExamField;
    switch (scope) {
    case SearchScope::Keyword:
        if (keyword != Male && keyword != Female && !onlyCharsOf(keyword, TimeChars) && !onlyCharsOf(keyword, u"-0123456789"))
            c << FieldTerm{ItemName, FieldTerm::Op::Contains, keyword,
                           {Name, Age, Address, Department, Findings, Conclusion, Note, ReferringDoctor, ExaminingDoctor}};
        break;
    case SearchScope::Conclusion: c << FieldTerm{Conclusion, FieldTerm::Op::Contains, keyword, {}}; break;
    case SearchScope::Findings: c << FieldTerm{Findings, FieldTerm::Op::Contains, keyword, {}}; break;
    }
    return c;
}

bool SearchQuery::matches(const ExamRecord &r) const
{
    if (!name.isEmpty() && !r.name.contains(name, Qt::CaseSensitive))
        return false;
    if (!referringDoctor.isEmpty() && !r.referringDoctor.contains(referringDoctor, Qt::CaseSensitive))
        return false;
    if (!examiningDoctor.isEmpty() && !r.examiningDoctor.contains(examiningDoctor, Qt::CaseSensitive))
        return false;
    if (keyword.isEmpty() && exclusion.isEmpty())
        return true;
    return matchesKeywordScope(r);
}

bool SearchQuery::matchesKeywordScope(const ExamRecord &r) const
{
    const QString &k = keyword;
    const QString &x = exclusion;
    if (scope != SearchScope::Keyword) {
        const QString &f = scope == SearchScope::Conclusion ? r.conclusion : r.findings;
        if (!k.isEmpty() && !occurs(f, k))
            return false;
        return x.isEmpty() || !occurs(f, x);
    }
    auto hasExclusion = [&] { return occursInKeywordFields(r, x); };
    // The sex words stand for the sex itself, not for the text.
    if ((k == Male && r.sex == 1) || (k == Female && r.sex == 2))
        return x.isEmpty() || !hasExclusion();
    if ((x == Male && r.sex == 1) || (x == Female && r.sex == 2))
        return false;
    if (!k.isEmpty() && !occursInKeywordFields(r, k))
        return false;
    return x.isEmpty() || !hasExclusion();
}

QString RecordPathText::of(int parentIndex, const QString &itemName)
{
    if (parentIndex < 0)
        return itemName;
    const QString parent = pathOfIndex(parentIndex, 0);
    return parent.isEmpty() ? itemName : parent + QLatin1Char('\\') + itemName;
}

QString RecordPathText::of(int itemIndex)
{
    return pathOfIndex(itemIndex, 0);
}

QString RecordPathText::pathOfIndex(int itemIndex, int depth)
{
    const auto known = m_paths.constFind(itemIndex);
    if (known != m_paths.constEnd())
        return *known;
    // A parent chain that does not end (a damaged file) stops here.
    if (depth > 64)
        return {};
    const int n = m_store.recordNumberOfIndex(itemIndex);
    if (n == 0)
        return {};
    // Both fields in one read: on a department's server, one statement.
    const QList<ExamRecord> node = m_store.records(n, n, {ExamField::ItemName, ExamField::ParentIndex});
    if (node.isEmpty())
        return {};
    const QString name = node.front().itemName;
    const int parent = node.front().parentIndex;
    QString path = name;
    if (parent >= 0 && parent != itemIndex) {
        const QString above = pathOfIndex(parent, depth + 1);
        if (!above.isEmpty())
            path = above + QLatin1Char('\\') + name;
    }
    m_paths.insert(itemIndex, path);
    return path;
}
