#pragma once

#include "OrganComposer.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

// Small pieces every organ composer is built from.
namespace ComposerText {

// Which entries of the organ's list are ticked in a code text.
class Ticks
{
public:
    explicit Ticks(const QString &codes) : m_codes(codes) {}
    bool operator()(int entry) const;
    bool any(std::initializer_list<int> entries) const;
    bool none(std::initializer_list<int> entries) const { return !any(entries); }

private:
    QString m_codes;
};

// A colour-Doppler clause: the clause in a colour report, the plain
// replacement (usually "。") in a B-mode report.
inline QString clause(const ComposerInput &in, const QString &colour, const QString &bMode)
{
    return in.colour ? colour : bMode;
}

// The sentence finishing of joined composer texts: the pieces each end in
// "。" or "，"; they become one sentence. Every "。" turns into "，", then a
// closing "，" becomes "。" and any other ending gets "。" appended, so a
// text ending in a bare unit ("内径mm") keeps it.
QString finishSentences(QString text);

// Conclusion terms: the first plain, each further one preceded by the
// joiner, then "。". No terms give "。" alone.
QString joinWithBan(const QStringList &terms);
QString joinWithComma(const QStringList &terms);

} // namespace ComposerText
