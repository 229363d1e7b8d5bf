/*
 * Wraps Qt's GB18030 encoder and decoder and adds helpers that work character by character.
 * byteLength encodes the whole text only to measure it.
 */
#include "TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace TextCodec {

QByteArray encode(const QString &text)
{
    // Each call makes a fresh encoder, so no state carries over from one text to the next.
    QStringEncoder encoder("GB18030");
    Q_ASSERT(encoder.isValid());
    return encoder.encode(text);
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder decoder("GB18030");
    Q_ASSERT(decoder.isValid());
    return decoder.decode(bytes);
}

int byteLength(const QString &text)
{
    return int(encode(text).size());
}

QString removeAllSpaces(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Only these two space kinds are dropped; tabs and line breaks stay.
        if (c != QChar(0x0020) && c != QChar(0x3000))
            out.append(c);
    }
    return out;
}

QString toHalfWidth(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFF01 + 0x21));
        else if (u == 0x3000)
            c = QChar(0x20);
    }
    return out;
}

QString replaceAllNoCase(const QString &text, const QString &from, const QString &to)
{
    QString out = text;
    out.replace(from, to, Qt::CaseInsensitive);
    return out;
}

} // namespace TextCodec
