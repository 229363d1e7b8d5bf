/*
 * Implements the shared composer helpers: the ticked-entry test through the disease-code alphabet,
 * the sentence finishing of joined fragments and the joining of conclusion terms.
 */
#include "ComposerText.h"

#include "DiseaseCodeAlphabet.h"

using namespace Qt::StringLiterals;

namespace ComposerText {

bool Ticks::operator()(int entry) const
{
    // An entry without a code counts as unticked; otherwise the code is searched for anywhere in
    // the code text.
    const QString code = DiseaseCodeAlphabet::codeOf(entry);
    return !code.isEmpty() && m_codes.contains(code);
}

bool Ticks::any(std::initializer_list<int> entries) const
{
    for (int entry : entries)
        if ((*this)(entry))
            return true;
    return false;
}

QString finishSentences(QString text)
{
    // Example: "甲。乙，" becomes "甲，乙。", and "内径mm" becomes "内径mm。".
    text.replace(u'。', u'，');
    if (text.endsWith(u'，'))
        text.back() = u'。';
    else
        text += u'。';
    return text;
}

QString joinWithBan(const QStringList &terms)
{
    return terms.join(u"伴"_s) + u"。"_s;
}

QString joinWithComma(const QStringList &terms)
{
    return terms.join(u"，"_s) + u"。"_s;
}

} // namespace ComposerText
