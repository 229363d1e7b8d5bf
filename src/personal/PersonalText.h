#pragma once

#include <QString>

// The forms texts and names take in the personal template and note files.
namespace PersonalText {

// A stored value comes back with at most this many GBK bytes, as it always has.
constexpr int ValueByteLimit = 10239;

// Separator between a template's description and its conclusion.
QString separator();    // "★◎◆"
// Stands for one line break inside a stored text.
QString lineBreak();    // "△▲"

// Without trailing half-width and full-width spaces.
QString trimTrailingSpaces(const QString &text);

// Every line break (CR LF, a lone LF from a text box, a lone CR from pasted
// text) becomes "△▲": a raw line break would end the key's line in the file.
QString encodeLineBreaks(const QString &text);
// "△▲" back to CR LF.
QString decodeLineBreaks(const QString &text);

// The value of a template: both texts without trailing spaces, joined by
// the separator (written even when both are empty), line breaks encoded.
QString templateValue(const QString &description, const QString &conclusion);
struct TemplateTexts
{
    QString description;
    QString conclusion;
    bool operator==(const TemplateTexts &) const = default;
};
// The description is the text before the first separator (all of it when
// there is none), the conclusion what follows up to a second separator.
TemplateTexts splitTemplateValue(const QString &value);

// The content of a note: trailing spaces removed, line breaks encoded.
QString noteValue(const QString &content);

// The value as a 10,240-byte read buffer returns it: cut after at most
// 10,239 GBK bytes, never inside a character.
QString limitToReadBuffer(const QString &value);

// A name as stored and shown: every half-width and full-width space removed,
// and the characters a profile line would read as structure ("[" and "]",
// "=", a leading ";") in their full-width forms.
QString storedName(const QString &typed);

} // namespace PersonalText
