/*
 * Fills number blanks in report text in two steps. plan takes the measurement concepts in table
 * order, matches each concept's blank pattern, picks a value by fetus number and side, and records
 * an insertion or a replacement. A span taken by an earlier concept stays with that concept. plan
 * returns the replacements sorted by position, because apply copies the text forward in a single
 * pass.
 */
#include "BlankFiller.h"

#include <QRegularExpression>

#include <algorithm>

namespace BlankFiller {

namespace {

const QString GestationalAge = QStringLiteral("孕周天");

// A blank, or the same place already holding a number (group "value"): the
// filled ones count too, so that the n-th blank stays the n-th fetus's.
QRegularExpression blankPattern(const MeasurementConcept &c)
{
    // For gestational age the whole placeholder is matched so that it can be replaced; digits with
    // 周 and an optional 天 count as an already filled slot.
    if (c.textUnit == GestationalAge)
        return QRegularExpression(QStringLiteral("孕(?:周天|(?<value>\\d+周(?:\\d+天)?))"));
    // A Latin label ("RI", "PI", "Vmax") is not the tail of a longer word.
    const bool latin = !c.label.isEmpty() && c.label.front().unicode() < 0x80 && c.label.front().isLetter();
    const QString before = latin ? QStringLiteral("(?<![A-Za-z])") : QString();
    const QString label = QRegularExpression::escape(c.label);
    if (c.textUnit.isEmpty())
        return QRegularExpression(before + QStringLiteral("(%1)(?<value>[0-9.]*)(?![0-9０-９.<>≤≥=±＜＞])").arg(label));
    // An optional 约, 为 or 达 after the label stays in group 1, so the number is inserted after it
    // and before the unit.
    return QRegularExpression(before + QStringLiteral("(%1(?:约|为|达)?)(?<value>[0-9.]*)%2")
                                           .arg(label, QRegularExpression::escape(c.textUnit)));
}

// The part of the text's clause (or sentence) before `position`.
QString clauseBefore(const QString &text, int position, const QString &stops)
{
    int start = position;
    // Walks back to just after the nearest stop character, or to the start of the text.
    while (start > 0 && !stops.contains(text.at(start - 1)))
        --start;
    return text.mid(start, position - start);
}

QString sideBefore(const QString &text, int position)
{
    const QString sentence = clauseBefore(text, position, QStringLiteral("。\r\n"));
    // Scanning backward makes the 右 or 左 nearest the blank in its sentence decide the side.
    for (int i = sentence.size() - 1; i >= 0; --i) {
        if (sentence.at(i) == QChar(u'右'))
            return QStringLiteral("右");
        if (sentence.at(i) == QChar(u'左'))
            return QStringLiteral("左");
    }
    return {};
}

const Value *valueFor(const QList<const Value *> &candidates, int occurrence, const QString &side)
{
    // If any candidate has a fetus number, only candidates whose fetus equals the blank's
    // occurrence count qualify; otherwise the occurrence is ignored.
    const bool byFetus = std::any_of(candidates.begin(), candidates.end(), [](const Value *v) { return v->fetus > 0; });
    const Value *withoutSide = nullptr;
    for (const Value *v : candidates) {
        if (byFetus && v->fetus != occurrence)
            continue;
        // A value of the matching side wins at once; failing that, the first value with no side is
        // used, and a value of the other side never is.
        if (!side.isEmpty() && v->laterality == side)
            return v;
        if (v->laterality.isEmpty() && !withoutSide)
            withoutSide = v;
    }
    return withoutSide;
}

} // namespace

QList<Replacement> plan(const QString &text, const QList<Value> &values)
{
    QList<Replacement> result;
    // Start and end spans of the matches already turned into replacements, shared by all concepts.
    QList<QPair<int, int>> claimed;
    auto overlaps = [&claimed](int from, int to) {
        return std::any_of(claimed.begin(), claimed.end(),
                           [&](const QPair<int, int> &c) { return from < c.second && c.first < to; });
    };
    // Table order decides between two concepts that fit one blank.
    for (const MeasurementConcept &entry : MeasurementTable::concepts()) {
        QList<const Value *> candidates;
        for (const Value &v : values) {
            if (v.entry == &entry)
                candidates.append(&v);
        }
        if (candidates.isEmpty())
            continue;
        const QRegularExpression pattern = blankPattern(entry);
        // Counts from 1 the matches that pass the context test, filled ones included.
        int occurrence = 0;
        for (auto it = pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (!entry.context.isEmpty()) {
                // Only the clause before the match is searched, cut at a Chinese or Latin comma,
                // semicolon, full stop or line break.
                const QString clause = clauseBefore(text, int(m.capturedStart()), QStringLiteral("，。；,;\r\n"));
                if (std::none_of(entry.context.begin(), entry.context.end(),
                                 [&clause](const QString &word) { return clause.contains(word); }))
                    continue;
            }
            ++occurrence;
            // A slot that already holds a number is counted but left as it is.
            if (m.capturedLength(QStringLiteral("value")) > 0)
                continue;
            const Value *v = valueFor(candidates, occurrence, sideBefore(text, int(m.capturedStart())));
            if (!v)
                continue;
            Replacement r;
            r.source = v->source;
            r.text = v->number;
            if (entry.textUnit == GestationalAge) {
                r.position = int(m.capturedStart());
                r.length = int(m.capturedLength());
            } else {
                // Other concepts insert the number right after the label group and replace
                // nothing.
                r.position = int(m.capturedEnd(1));
                r.length = 0;
            }
            if (overlaps(int(m.capturedStart()), int(m.capturedEnd())))
                continue;
            claimed.append({int(m.capturedStart()), int(m.capturedEnd())});
            result.append(r);
        }
    }
    std::sort(result.begin(), result.end(),
              [](const Replacement &a, const Replacement &b) { return a.position < b.position; });
    return result;
}

QString apply(const QString &text, const QList<Replacement> &replacements, QList<QPair<int, int>> *inserted)
{
    QString out;
    int from = 0;
    for (const Replacement &r : replacements) {
        // Copies the untouched text between the end of the previous replacement and the start of
        // this one.
        out += text.mid(from, r.position - from);
        if (inserted)
            inserted->append({int(out.size()), int(r.text.size())});
        out += r.text;
        // Skips the replaced span; an insertion has length 0, so nothing is dropped.
        from = r.position + r.length;
    }
    out += text.mid(from);
    return out;
}

} // namespace BlankFiller
