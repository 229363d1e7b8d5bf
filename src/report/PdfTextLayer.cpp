/*
 * Mends the ToUnicode maps of a PDF written by Qt. radicalReadings works per font face: it finds
 * radical code points that draw with the same glyph as a character of the report text.
 * mendToUnicode then walks the objects in file order through the cross-reference table, and
 * rewrites each uncompressed Identity-UCS CMap stream through those readings with mendCMap. It
 * corrects the stream's /Length, moves the later objects and writes a new xref. Any layout it does
 * not recognise returns the input bytes unchanged.
 */
#include "PdfTextLayer.h"

#include <QRawFont>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <optional>

namespace PdfTextLayer {

bool isRadical(char32_t c)
{
    // The two ranges are the supplementary radicals and the Kangxi radicals.
    return (c >= 0x2E80 && c <= 0x2EFF) || (c >= 0x2F00 && c <= 0x2FDF);
}

QHash<char32_t, char32_t> radicalReadings(const QList<QFont> &faces, const QString &text)
{
    // The candidates are the distinct visible characters of the text, leaving out radicals. Spaces
    // and control characters would never be the reading of a radical.
    QList<char32_t> characters;
    for (const char32_t c : text.toUcs4()) {
        if (c > 0x20 && !isRadical(c) && !characters.contains(c))
            characters << c;
    }
    QHash<char32_t, char32_t> readings;
    for (const QFont &face : faces) {
        const QRawFont raw = QRawFont::fromFont(face);
        if (!raw.isValid())
            continue;
        // glyphOf returns 0 when a character maps to anything but exactly one glyph. 0 is also the
        // font's missing glyph, so both cases count as "no glyph".
        auto glyphOf = [&raw](char32_t c) -> quint32 {
            const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
            return glyphs.size() == 1 ? glyphs.first() : 0;
        };
        QHash<quint32, char32_t> byGlyph;
        // When several characters share a glyph, the first in text order becomes its reading.
        for (const char32_t c : std::as_const(characters)) {
            if (const quint32 g = glyphOf(c); g != 0 && !byGlyph.contains(g))
                byGlyph.insert(g, c);
        }
        // The scan covers both radical ranges in one sweep. A radical already read through an
        // earlier face is skipped, so earlier faces take precedence.
        for (char32_t r = 0x2E80; r <= 0x2FDF; ++r) {
            if (readings.contains(r))
                continue;
            const quint32 g = glyphOf(r);
            if (g != 0 && byGlyph.contains(g))
                readings.insert(r, byGlyph.value(g));
        }
    }
    return readings;
}

namespace {

// One ToUnicode map: glyph code -> the UTF-16 units it stands for.
using CMap = std::map<quint32, QList<quint16>>;

QList<quint16> unitsOf(const QByteArray &hex)
{
    QList<quint16> units;
    // The hex is read in 4-digit groups, and 1 to 3 trailing digits are dropped. "00410042" gives
    // 0x0041, 0x0042.
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
        units << quint16(hex.mid(i, 4).toUInt(nullptr, 16));
    return units;
}

// Reads the bfrange and bfchar sections; nullopt for anything unexpected.
std::optional<CMap> parseCMap(const QByteArray &body)
{
    CMap map;
    // The \2 backreference makes each section end with the keyword it began with. The lazy body
    // stops at the first such end.
    static const QRegularExpression section(QStringLiteral("(\\d+)\\s+begin(bfrange|bfchar)(.*?)end\\2"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // Only hex strings and brackets become tokens; the section counts and any other text are
    // skipped.
    static const QRegularExpression token(QStringLiteral("<([0-9A-Fa-f]*)>|\\[|\\]"));
    const QString text = QString::fromLatin1(body);
    for (auto it = section.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool range = m.captured(2) == QLatin1String("bfrange");
        QStringList tokens;
        for (auto t = token.globalMatch(m.captured(3)); t.hasNext();)
            tokens << t.next().captured(0);
        auto hexOf = [](const QString &t) { return t.mid(1, t.size() - 2).toLatin1(); };
        qsizetype i = 0;
        while (i < tokens.size()) {
            if (!range) {
                // A bfchar entry is a source and a destination hex string, consumed in pairs.
                if (i + 1 >= tokens.size() || !tokens[i].startsWith(QLatin1Char('<')) || !tokens[i + 1].startsWith(QLatin1Char('<')))
                    return std::nullopt;
                map[hexOf(tokens[i]).toUInt(nullptr, 16)] = unitsOf(hexOf(tokens[i + 1]));
                i += 2;
                continue;
            }
            if (i + 2 >= tokens.size())
                return std::nullopt;
            const quint32 first = hexOf(tokens[i]).toUInt(nullptr, 16);
            const quint32 last = hexOf(tokens[i + 1]).toUInt(nullptr, 16);
            if (last < first)
                return std::nullopt;
            // In the array form each glyph from first to last takes the next string: <0003> <0005>
            // [<a> <b> <c>] gives three entries, and the closing ] must follow.
            if (tokens[i + 2] == QLatin1String("[")) {
                qsizetype j = i + 3;
                for (quint32 g = first; g <= last; ++g, ++j) {
                    if (j >= tokens.size() || !tokens[j].startsWith(QLatin1Char('<')))
                        return std::nullopt;
                    map[g] = unitsOf(hexOf(tokens[j]));
                }
                if (j >= tokens.size() || tokens[j] != QLatin1String("]"))
                    return std::nullopt;
                i = j + 1;
            } else {
                // Otherwise the destination's last unit counts up per glyph. <0010> <0012> <0041>
                // gives 0x10→0x41, 0x11→0x42, 0x12→0x43.
                QList<quint16> units = unitsOf(hexOf(tokens[i + 2]));
                if (units.isEmpty())
                    return std::nullopt;
                for (quint32 g = first; g <= last; ++g) {
                    map[g] = units;
                    ++units.last();
                }
                i += 3;
            }
        }
    }
    return map;
}

QByteArray hex4(quint32 value)
{
    // Upper case, padded to at least four digits; a value above 0xFFFF keeps all its digits.
    return QByteArray::number(value, 16).toUpper().rightJustified(4, '0');
}

// The map written back as single-glyph entries, at most 100 to a section
// as the CMap format asks.
QByteArray writeCMapEntries(const CMap &map)
{
    QByteArray out;
    std::vector<std::pair<quint32, QList<quint16>>> entries(map.begin(), map.end());
    // 250 entries give sections of 100, 100 and 50, each with its count in front.
    for (size_t start = 0; start < entries.size(); start += 100) {
        const size_t end = std::min(entries.size(), start + 100);
        out += QByteArray::number(qulonglong(end - start)) + " beginbfchar\n";
        for (size_t i = start; i < end; ++i) {
            QByteArray units;
            for (const quint16 u : entries[i].second)
                units += hex4(u);
            out += '<' + hex4(entries[i].first) + "> <" + units + ">\n";
        }
        out += "endbfchar\n";
    }
    return out;
}

// The CMap stream with its readings mended; empty when nothing changed.
QByteArray mendCMap(const QByteArray &body, const QHash<char32_t, char32_t> &readings)
{
    std::optional<CMap> map = parseCMap(body);
    if (!map)
        return {};
    bool changed = false;
    for (auto &[glyph, units] : *map) {
        // Only one-unit destinations are looked up, since the radicals all lie in the BMP. Longer
        // destinations are left as they are.
        if (units.size() == 1 && readings.contains(units.first())) {
            const char32_t reading = readings.value(units.first());
            units.clear();
            // The reading is stored as UTF-16, one unit or a surrogate pair.
            for (const QChar c : QString::fromUcs4(&reading, 1))
                units << c.unicode();
            changed = true;
        }
    }
    if (!changed)
        return {};
    // Everything from the first section's count to the end of the last section, with the
    // whitespace after it, is replaced by the rewritten entries. Former bfrange sections come back
    // as bfchar, and text before and after is kept.
    static const QRegularExpression start(QStringLiteral("\\d+\\s+beginbf(range|char)"));
    static const QRegularExpression finish(QStringLiteral("endbf(range|char)\\s*"));
    const QString text = QString::fromLatin1(body);
    const QRegularExpressionMatch head = start.match(text);
    qsizetype tailAt = -1;
    for (auto it = finish.globalMatch(text); it.hasNext();)
        tailAt = it.next().capturedEnd();
    // The span must run forward: a last end before the first begin leaves the map unmended.
    if (!head.hasMatch() || tailAt < head.capturedStart())
        return {};
    return body.left(head.capturedStart()) + writeCMapEntries(*map) + body.mid(tailAt);
}

} // namespace

QByteArray mendToUnicode(const QByteArray &pdf, const QHash<char32_t, char32_t> &readings)
{
    if (readings.isEmpty())
        return pdf;
    // The cross-reference table: one section from object 0.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0)
        return pdf;
    bool ok = false;
    const qsizetype xrefAt = pdf.mid(startxref + 9, 32).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    // The offset must point inside the file, before startxref, at an "xref" keyword.
    if (!ok || xrefAt <= 0 || xrefAt >= startxref || !pdf.mid(xrefAt).startsWith("xref"))
        return pdf;
    const qsizetype trailerAt = pdf.indexOf("trailer", xrefAt);
    if (trailerAt < 0)
        return pdf;
    const QList<QByteArray> lines = pdf.mid(xrefAt, trailerAt - xrefAt).split('\n');
    if (lines.size() < 3)
        return pdf;
    const QList<QByteArray> header = lines[1].trimmed().split(' ');
    const int count = header.value(1).toInt(&ok);
    if (!ok || header.value(0) != "0" || lines.size() < 2 + count)
        return pdf;
    struct Entry
    {
        qsizetype offset = 0;
        QByteArray generation;
        bool used = false;
    };
    QList<Entry> entries(count);
    for (int i = 0; i < count; ++i) {
        // simplified() folds the entry's trailing space and any CR, leaving offset, generation and
        // n/f.
        const QList<QByteArray> parts = lines[2 + i].simplified().split(' ');
        if (parts.size() != 3)
            return pdf;
        entries[i].offset = parts[0].toLongLong(&ok);
        if (!ok)
            return pdf;
        entries[i].generation = parts[1];
        entries[i].used = parts[2] == "n";
    }
    QList<int> order;
    // In-use objects must lie between the file start and the xref. Sorted by offset, each object
    // runs up to the next one's offset, and the last runs up to the xref.
    for (int i = 0; i < count; ++i) {
        if (entries[i].used) {
            if (entries[i].offset <= 0 || entries[i].offset >= xrefAt)
                return pdf;
            order << i;
        }
    }
    if (order.isEmpty())
        return pdf;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return entries[a].offset < entries[b].offset; });

    static const QRegularExpression lengthKey(QStringLiteral("/Length\\s+(\\d+)"));
    // The bytes before the first object, such as the header, are copied as they are.
    QByteArray out = pdf.left(entries[order.first()].offset);
    QList<qsizetype> newOffsets(count, 0);
    bool mended = false;
    for (int k = 0; k < order.size(); ++k) {
        const int object = order[k];
        const qsizetype from = entries[object].offset;
        const qsizetype to = k + 1 < order.size() ? entries[order[k + 1]].offset : xrefAt;
        QByteArray chunk = pdf.mid(from, to - from);
        newOffsets[object] = out.size();
        const qsizetype streamAt = chunk.indexOf("stream\n");
        // Only uncompressed Identity-UCS CMaps with a positive /Length that fits inside the chunk
        // are rewritten.
        if (streamAt > 0 && chunk.contains("/Adobe-Identity-UCS") && chunk.contains("begincmap")) {
            const QString dictionary = QString::fromLatin1(chunk.left(streamAt));
            const QRegularExpressionMatch length = lengthKey.match(dictionary);
            const qsizetype bodyAt = streamAt + 7;
            const qsizetype bodyLength = length.hasMatch() ? length.captured(1).toLongLong() : -1;
            if (bodyLength > 0 && bodyAt + bodyLength <= chunk.size() && !dictionary.contains(QLatin1String("/Filter"))) {
                const QByteArray body = chunk.mid(bodyAt, bodyLength);
                const QByteArray mendedBody = mendCMap(body, readings);
                if (!mendedBody.isEmpty()) {
                    // Only the /Length digits change: the rest of the dictionary up to the body is
                    // copied, then the new body, then what followed the old one.
                    QByteArray head = chunk.left(length.capturedStart(1)) + QByteArray::number(mendedBody.size())
                        + chunk.mid(length.capturedEnd(1), bodyAt - length.capturedEnd(1));
                    chunk = head + mendedBody + chunk.mid(bodyAt + bodyLength);
                    mended = true;
                }
            }
        }
        out += chunk;
    }
    // With nothing mended the original bytes go back, so no new xref is written.
    if (!mended)
        return pdf;
    const qsizetype newXref = out.size();
    out += "xref\n0 " + QByteArray::number(count) + '\n';
    for (int i = 0; i < count; ++i) {
        // Free entries keep their old offset field; in-use ones take their place in the new
        // output.
        const qsizetype offset = entries[i].used ? newOffsets[i] : entries[i].offset;
        // Each entry is a 10-digit offset, the generation, n or f, a space and a newline.
        out += QByteArray::number(offset).rightJustified(10, '0') + ' ' + entries[i].generation + ' '
            + (entries[i].used ? 'n' : 'f') + " \n";
    }
    // The old trailer is copied from its keyword up to startxref, and a new startxref points at
    // the rewritten table.
    out += pdf.mid(trailerAt, startxref - trailerAt);
    out += "startxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";
    return out;
}

} // namespace PdfTextLayer
