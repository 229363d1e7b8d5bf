#pragma once

#include <QString>
#include <QStringList>

// The lines of a conclusion (超声提示) as the statistics compare them.
namespace ConclusionLines {

// The non-empty lines, each normalised: full-width letters and digits made
// half-width, the leading number ("1、", "2.", "（3）", "④") and every
// punctuation mark and space removed. "1、胆囊结石。" and "2.胆囊结石"
// are the same line.
QStringList normalised(const QString &conclusion);
QString normaliseLine(const QString &line);
// A line that reports nothing abnormal: it says "未见明显异常" or "未见异常".
bool isNormal(const QString &line);

} // namespace ConclusionLines
