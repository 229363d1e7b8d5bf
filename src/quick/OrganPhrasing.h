#pragma once

#include "ComposerText.h"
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

// Sentence finishing: the joined pieces become one sentence (the same rule
// for every composer: inner full stops become commas, a closing comma the
// full stop, and any other ending gets one appended).
inline QString finished(const QString &text)
{
    return text.isEmpty() ? text : ComposerText::finishSentences(text);
}

struct Term
{
    int entry;
    const char *text;
};

// The texts of the ticked entries, in the order given.
inline QStringList termsOf(const QString &codes, std::initializer_list<Term> order)
{
    QStringList terms;
    for (const Term &t : order) {
        if (ticked(codes, t.entry))
            terms << QString::fromUtf8(t.text);
    }
    return terms;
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
