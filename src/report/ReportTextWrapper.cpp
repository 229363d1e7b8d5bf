#include "ReportTextWrapper.h"

#include "TextCodec.h"

#include <array>
#include <vector>

namespace {

// Marks that must not end a line (they belong to what follows) and marks
// that must not begin one (they belong to what precedes).
const std::array<QByteArray, 5> &openingMarks()
{
    static const std::array<QByteArray, 5> marks = {
        TextCodec::encode(QStringLiteral("《")), TextCodec::encode(QStringLiteral("（")),
        TextCodec::encode(QStringLiteral("“")), TextCodec::encode(QStringLiteral("〈")),
        TextCodec::encode(QStringLiteral("‘")),
    };
    return marks;
}

const std::array<QByteArray, 11> &closingMarks()
{
    static const std::array<QByteArray, 11> marks = {
        TextCodec::encode(QStringLiteral("》")), TextCodec::encode(QStringLiteral("）")),
        TextCodec::encode(QStringLiteral("”")), TextCodec::encode(QStringLiteral("〉")),
        TextCodec::encode(QStringLiteral("，")), TextCodec::encode(QStringLiteral("。")),
        TextCodec::encode(QStringLiteral("？")), TextCodec::encode(QStringLiteral("：")),
        TextCodec::encode(QStringLiteral("’")), TextCodec::encode(QStringLiteral("；")),
        TextCodec::encode(QStringLiteral("、")),
    };
    return marks;
}

enum class Kind : unsigned char { Inside, Single, Blank, Wide, LineBreak };

struct Unit
{
    Kind kind = Kind::Inside;
    unsigned char length = 0;
};

bool isDigit(unsigned char b) { return b >= 0x30 && b <= 0x39; }

// Splits the bytes into characters once. A byte of 0x80 or more starts a
// multi-byte character: four bytes for a GB18030 four-byte sequence, two
// otherwise (GBK, whose second byte may be as low as 0x40). CR LF is one unit
// so that nothing ever separates the two.
std::vector<Unit> unitsOf(const QByteArray &bytes)
{
    const qsizetype n = bytes.size();
    std::vector<Unit> units(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        Unit u{Kind::Single, 1};
        if (b >= 0x80) {
            if (i + 3 < n && isDigit(static_cast<unsigned char>(bytes[i + 1]))
                && static_cast<unsigned char>(bytes[i + 2]) >= 0x81
                && isDigit(static_cast<unsigned char>(bytes[i + 3])))
                u = {Kind::Wide, 4};
            else if (i + 1 < n)
                u = {Kind::Wide, 2};
        } else if (b == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
            u = {Kind::LineBreak, 2};
        } else if (b == ' ') {
            u = {Kind::Blank, 1};
        }
        units[size_t(i)] = u;
        i += u.length;
    }
    return units;
}

template<size_t N>
bool isOneOf(const QByteArray &bytes, qsizetype at, qsizetype length, const std::array<QByteArray, N> &set)
{
    for (const QByteArray &mark : set) {
        if (mark.size() == length && bytes.mid(at, length) == mark)
            return true;
    }
    return false;
}

} // namespace

QByteArray wrapReportTextBytes(const QByteArray &bytes, int width)
{
    const std::vector<Unit> units = unitsOf(bytes);
    const qsizetype total = bytes.size();
    const qsizetype w = width;
    QByteArray out;
    out.reserve(total + total / 16 + 8);

    qsizetype p = 0;
    while (total - p > w) {
        // 1. Scan the line from its start until it is full or ends early.
        qsizetype e = 0;
        qsizetype wordStart = -1;
        qsizetype length = -1;
        bool endsWithBreak = false;
        while (e < w) {
            const Unit &u = units[size_t(p + e)];
            if (u.kind == Kind::Wide) {
                if (e + u.length > w) {
                    length = e;
                    break;
                }
                e += u.length;
                wordStart = -1;
            } else if (u.kind == Kind::LineBreak) {
                length = e + 2;
                endsWithBreak = true;
                break;
            } else if (u.kind == Kind::Blank) {
                ++e;
                wordStart = -1;
            } else {
                if (wordStart < 0)
                    wordStart = e;
                ++e;
            }
        }
        // 2. A full line does not cut a run of letters or digits in two,
        //    unless the run fills the line from its start.
        if (length < 0) {
            length = w;
            const bool nextIsWide = static_cast<unsigned char>(bytes[p + w]) >= 0x80;
            if (wordStart > 0 && !nextIsWide)
                length = wordStart;
            // A full line that the author ends right there with CR LF takes
            // that CR LF; breaking it again would print an empty line.
            else if (units[size_t(p + w)].kind == Kind::LineBreak) {
                length = w + 2;
                endsWithBreak = true;
            }
        }
        // 3. Punctuation. A line the author ended with CR LF is left alone:
        //    moving a character across the author's own break would only split
        //    the CR LF or add an empty line.
        if (!endsWithBreak && length > 0) {
            qsizetype last = 0;
            for (qsizetype i = 0; i < length; i += units[size_t(p + i)].length)
                last = i;
            const qsizetype lastLength = length - last;
            const Unit &next = units[size_t(p + length)];
            if (isOneOf(bytes, p + last, lastLength, openingMarks())) {
                length = last;
            } else if (isOneOf(bytes, p + length, next.length, closingMarks())) {
                // The character before the mark goes down with it. When that
                // character ends a run of letters or digits ("10mm。"), the
                // whole run goes, as a run at the width does; only a run that
                // fills the line from its start gives up just its last letter.
                qsizetype runStart = length;
                for (qsizetype i = 0; i < length; i += units[size_t(p + i)].length) {
                    if (units[size_t(p + i)].kind != Kind::Single)
                        runStart = length;
                    else if (runStart == length)
                        runStart = i;
                }
                length = runStart > 0 && runStart < length ? runStart : last;
            }
        }
        // Where the rules leave nothing (an opening mark before a run that
        // fills the width), cut at the width on a character boundary instead;
        // the line always takes at least one character, so the loop ends.
        if (length == 0) {
            qsizetype i = 0;
            while (i + units[size_t(p + i)].length <= w)
                i += units[size_t(p + i)].length;
            length = i > 0 ? i : units[size_t(p)].length;
            if (p + length < total && units[size_t(p + length)].kind == Kind::LineBreak) {
                length += 2;
                endsWithBreak = true;
            }
        }
        // 4. The line, its CR LF, and on to the rest.
        out.append(bytes.constData() + p, length);
        if (!endsWithBreak && p + length < total)
            out.append("\r\n", 2);
        p += length;
    }
    out.append(bytes.constData() + p, total - p);
    return out;
}

QString wrapReportText(const QString &text, int width)
{
    return TextCodec::decode(wrapReportTextBytes(TextCodec::encode(text), width));
}
