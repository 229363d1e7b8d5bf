#pragma once

#include "DiseaseCodeAlphabet.h"

#include <QString>
#include <QStringList>

// Text helpers of the organ composers of the head, neck and chest, the
// gynaecological and the urinary / male genital groups.
namespace OrganPhrasing {

// Entry k (1-based, as numbered in the organ's disease list) is ticked when
// its code character occurs anywhere in the organ's codes; the ticking order
// carries no meaning.
inline bool ticked(const QString &codes, int entry)
{
    const QString code = DiseaseCodeAlphabet::codeOf(entry);
    return !code.isEmpty() && codes.contains(code);
}

// A colour-Doppler clause is written in a colour report; a B-mode report gets
// its plain replacement instead, a full stop unless the organ says otherwise.
inline QString clause(bool colour, const char *colourText, const char *bModeText = "。")
{
    return QString::fromUtf8(colour ? colourText : bModeText);
}

// Sentence finishing: the joined pieces become one sentence, so every inner
// full stop turns into a comma and the last character (a comma or a full
// stop in every text these composers build) becomes the closing full stop.
inline QString finished(QString text)
{
    if (text.isEmpty())
        return text;
    text.replace(QStringLiteral("。"), QStringLiteral("，"));
    text[text.size() - 1] = QChar(u'。');
    return text;
}

// Conclusion terms: the first plain, every further one preceded by the
// separator ("伴" or "，"), closed by a full stop. No terms, no text.
inline QString joined(const QStringList &terms, const char *separator)
{
    if (terms.isEmpty())
        return QString();
    return terms.join(QString::fromUtf8(separator)) + QStringLiteral("。");
}

} // namespace OrganPhrasing
