#pragma once

#include <QByteArray>
#include <QString>

// Breaks a report text into lines of at most `width` GBK bytes (a Chinese
// character counts 2) and joins them with CR LF. The printed page and the
// exported picture write the result one line under the other.
//
// - A multi-byte character is never split; one that would cross the width
//   starts the next line.
// - A run of letters or digits that the width would cut moves whole to the
//   next line, unless it began the line (then it is cut at the width). A run
//   that ends exactly at the width stays.
// - An opening mark (《（“〈‘) never ends a line, a closing mark
//   (》）”〉，。？：’；、) never begins one: the character before it goes
//   down with it, a whole run of letters or digits ("10mm。") if it ends one,
//   and the one before that as well while it is a closing mark too ("）。"
//   stays together).
// - The author's own CR LF breaks are kept; a full line followed by the
//   author's CR LF takes it.
// - A line is never empty: where the rules above would leave nothing, the
//   line is cut at the width, so every text is finished. A width below 1
//   counts as 1 (one character a line).
QString wrapReportText(const QString &text, int width);

// The same on GB18030 bytes; the result is the input with CR LF inserted.
QByteArray wrapReportTextBytes(const QByteArray &gbk, int width);
