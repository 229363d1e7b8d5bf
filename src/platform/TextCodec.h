#pragma once

#include <QByteArray>
#include <QString>

// Every file the workstation owns is GB18030 text (byte-identical to GBK for
// GBK characters). Layout decisions that "count bytes" use the GBK length.
namespace TextCodec {

QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);

// Bytes the text takes in GBK/GB18030: 1 for ASCII, 2 for a GBK character,
// 4 for characters outside GBK.
int byteLength(const QString &text);

// Removes half-width (U+0020) and full-width (U+3000) spaces.
QString removeAllSpaces(const QString &text);

// Maps U+FF01..U+FF5E to U+0021..U+007E and U+3000 to U+0020.
QString toHalfWidth(const QString &text);

// Replaces every occurrence of `from`, letters matched without regard to case.
QString replaceAllNoCase(const QString &text, const QString &from, const QString &to);

} // namespace TextCodec
