/*
 * Turns a conclusion into normalised lines that the statistics can compare. Each line has
 * full-width forms folded to half-width, its leading number stripped, and then its punctuation,
 * spaces and symbols dropped.
 */
#include "ConclusionLines.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace ConclusionLines {

namespace {

// Shifts the full-width ASCII block U+FF01..U+FF5E down by 0xFEE0 and turns the ideographic space
// U+3000 into a plain space, so full-width 1 (U+FF11) becomes '1'.
QString toHalfWidth(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            c = QChar(u' ');
    }
    return out;
}

// Two Unicode ranges: circled one to twenty, and the dingbat negative circled one to ten.
bool isCircledNumber(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x2460 && u <= 0x2473) || (u >= 0x2776 && u <= 0x277F);
}

} // namespace

QString normaliseLine(const QString &line)
{
    QString s = toHalfWidth(line).trimmed();
    // The leading number: "1、", "1.", "1)", "(1)", "①", "一、".
    static const QRegularExpression number(
        uR"(^\s*(?:\(\s*\d+\s*\)|\d+\s*[、.,:)]|[一二三四五六七八九十]+\s*[、.])\s*)"_s);
    // Runs after toHalfWidth, so full-width brackets such as "（3）" have already become "(3)" and
    // match.
    s.remove(number);
    while (!s.isEmpty() && isCircledNumber(s.front()))
        s.remove(0, 1);
    QString out;
    out.reserve(s.size());
    // For example, "1、胆囊结石。" loses "1、" to the pattern and "。" here, leaving "胆囊结石".
    for (const QChar c : std::as_const(s)) {
        if (c.isPunct() || c.isSpace() || c.isSymbol())
            continue;
        out += c;
    }
    return out;
}

QStringList normalised(const QString &conclusion)
{
    QStringList lines;
    static const QRegularExpression breaks(u"[\r\n]+"_s);
    // Runs of CR and LF split the lines, and a line that normalises to nothing, such as a bare
    // "1、", is dropped.
    for (const QString &raw : conclusion.split(breaks, Qt::SkipEmptyParts)) {
        const QString line = normaliseLine(raw);
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

bool isNormal(const QString &line)
{
    return line.contains(u"未见明显异常"_s) || line.contains(u"未见异常"_s);
}

} // namespace ConclusionLines
