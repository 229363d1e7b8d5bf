#pragma once

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>

// The text layer of a PDF written by Qt: each font's ToUnicode map says
// which characters a glyph stands for. Qt takes, for each glyph, the lowest
// code point the face maps to it, and CJK faces map the Kangxi and
// supplementary radicals (U+2F00.., U+2E80..) to the glyphs of the common
// ideographs: 大 comes back as U+2F24, 见 as U+2EC5, and an archive's search
// for "超声提示" finds nothing. The drawing is right; only the map is mended.
namespace PdfTextLayer {

// For each radical code point that one of the faces draws with the same
// glyph as a character of `text`, that character.
QHash<char32_t, char32_t> radicalReadings(const QList<QFont> &faces, const QString &text);

// The PDF with every ToUnicode map read through `readings`, the objects
// after the mended maps moved and the cross-reference table written anew.
// The PDF as it was when there is nothing to mend or it has a form this
// does not know (it is then no worse than before).
QByteArray mendToUnicode(const QByteArray &pdf, const QHash<char32_t, char32_t> &readings);

// Whether a code point is one of the radicals the maps can hold by mistake.
bool isRadical(char32_t c);

} // namespace PdfTextLayer
