/*
 * Converts template and note texts to and from their one-line stored values, cuts a value to the
 * read-buffer size and turns typed names into stored ones. A value is written through
 * trimTrailingSpaces and then encodeLineBreaks, and read back through limitToReadBuffer and then a
 * decode or split.
 */
#include "PersonalText.h"

#include "Profile.h"
#include "TextCodec.h"

namespace PersonalText {

QString separator()
{
    return QStringLiteral("★◎◆");
}

QString lineBreak()
{
    return QStringLiteral("△▲");
}

QString trimTrailingSpaces(const QString &text)
{
    qsizetype end = text.size();
    // Only trailing half-width and full-width spaces are removed; tabs and line breaks stay.
    while (end > 0 && (text[end - 1] == QChar(0x20) || text[end - 1] == QChar(0x3000)))
        --end;
    return text.left(end);
}

QString encodeLineBreaks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            // A CR followed by LF is consumed as one break: "a\r\nb\rc\nd" gives a△▲b△▲c△▲d, and
            // decoding turns all three into CR LF.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            out += lineBreak();
        } else if (c == QLatin1Char('\n')) {
            out += lineBreak();
        } else {
            out += c;
        }
    }
    return out;
}

QString decodeLineBreaks(const QString &text)
{
    QString out = text;
    out.replace(lineBreak(), QStringLiteral("\r\n"));
    return out;
}

QString templateValue(const QString &description, const QString &conclusion)
{
    // The separator is always written, so an empty conclusion splits back as empty. Trimming runs
    // on the whole text before encoding, so spaces ending an inner line are kept.
    return encodeLineBreaks(trimTrailingSpaces(description) + separator() + trimTrailingSpaces(conclusion));
}

TemplateTexts splitTemplateValue(const QString &value)
{
    TemplateTexts t;
    const qsizetype first = value.indexOf(separator());
    if (first < 0) {
        t.description = decodeLineBreaks(value);
        return t;
    }
    t.description = decodeLineBreaks(value.left(first));
    const qsizetype from = first + separator().size();
    const qsizetype second = value.indexOf(separator(), from);
    // Text after a second separator is dropped: "d★◎◆c★◎◆x" gives description d and conclusion c.
    t.conclusion = decodeLineBreaks(second < 0 ? value.mid(from) : value.mid(from, second - from));
    return t;
}

QString noteValue(const QString &content)
{
    return encodeLineBreaks(trimTrailingSpaces(content));
}

QString limitToReadBuffer(const QString &value)
{
    // Each UTF-16 unit needs at most four bytes, so 2,000 characters (at most 8,000 bytes) return
    // without encoding.
    if (value.size() * 4 <= ValueByteLimit)
        return value;
    const QByteArray bytes = TextCodec::encode(value);
    if (bytes.size() <= ValueByteLimit)
        return value;
    // Walk GB18030 characters: one byte below 0x80, four when the second
    // byte is a digit, two otherwise.
    qsizetype cut = 0;
    while (cut < bytes.size()) {
        const auto lead = uchar(bytes[cut]);
        qsizetype width = 1;
        if (lead >= 0x80 && cut + 1 < bytes.size()) {
            const auto second = uchar(bytes[cut + 1]);
            width = second >= 0x30 && second <= 0x39 ? 4 : 2;
        }
        // Stops before a character that would cross the limit, so the cut never splits one.
        if (cut + width > ValueByteLimit)
            break;
        cut += width;
    }
    return TextCodec::decode(bytes.left(cut));
}

QString storedName(const QString &typed)
{
    return Profile::safeName(TextCodec::removeAllSpaces(typed));
}

} // namespace PersonalText
