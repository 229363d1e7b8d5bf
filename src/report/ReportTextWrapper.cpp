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

// Where the last character of the `length` bytes from p begins; a whole
// character, found by walking from the line's start.
qsizetype lastStart(const std::vector<Unit> &units, qsizetype p, qsizetype length)
{
    qsizetype last = 0;
    for (qsizetype i = 0; i < length; i += units[size_t(p + i)].length)
        last = i;
    return last;
}

} // namespace

QByteArray wrapReportTextBytes(const QByteArray &bytes, int width)
{
    const std::vector<Unit> units = unitsOf(bytes);
    const qsizetype total = bytes.size();
    // A width below one byte still gives one character a line: the caller's
    // width is a layout number, and no number may make the wrapper fail.
    const qsizetype w = qMax(width, 1);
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
        //    unless the run fills the line from its start. A run that ends
        //    exactly at the width (a blank, a Chinese character or the
        //    author's CR LF follows) is not cut and stays.
        if (length < 0) {
            length = w;
            const Kind next = units[size_t(p + w)].kind;
            if (wordStart > 0 && next == Kind::Single) {
                length = wordStart;
            } else if (next == Kind::LineBreak) {
                // A full line that the author ends right there with CR LF
                // takes that CR LF; breaking it again would print an empty line.
                length = w + 2;
                endsWithBreak = true;
            }
        }
        // 3. Punctuation. A line the author ended with CR LF is left alone:
        //    moving a character across the author's own break would only split
        //    the CR LF or add an empty line.
        if (!endsWithBreak && length > 0) {
            const qsizetype last = lastStart(units, p, length);
            if (isOneOf(bytes, p + last, length - last, openingMarks())) {
                length = last;
            } else {
                // The character before the mark goes down with it. When that
                // character is itself a closing mark ("）。"), the one before
                // it goes too, and so on: no closing mark begins a line and
                // "）。" stays together. When the character ends a run of
                // letters or digits ("10mm。"), the whole run goes, as a run
                // at the width does; only a run that fills the line from its
                // start gives up just its last letter.
                while (length > 0 && isOneOf(bytes, p + length, units[size_t(p + length)].length, closingMarks())) {
                    const qsizetype lastChar = lastStart(units, p, length);
                    qsizetype runStart = length;
                    for (qsizetype i = 0; i < length; i += units[size_t(p + i)].length) {
                        if (units[size_t(p + i)].kind != Kind::Single)
                            runStart = length;
                        else if (runStart == length)
                            runStart = i;
                    }
                    length = runStart > 0 && runStart < length ? runStart : lastChar;
                }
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
