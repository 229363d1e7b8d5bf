/*
 * Builds the fixed code alphabet once, and converts between 1-based disease numbers and their
 * one-character codes in both directions.
 */
#include "DiseaseCodeAlphabet.h"

namespace DiseaseCodeAlphabet {

const QStringList &characters()
{
    // Built once, on the first call. The order (letters, digits, signs, Greek) fixes every code,
    // so codeOf(1) is "a", codeOf(27) is "0" and codeOf(63) is the last Greek letter. Reordering
    // or inserting characters would change the meaning of every stored code after that point.
    static const QStringList alphabet = [] {
        QStringList a;
        for (char c = 'a'; c <= 'z'; ++c)
            a << QString(QLatin1Char(c));
        for (char c = '0'; c <= '9'; ++c)
            a << QString(QLatin1Char(c));
        for (const char *sign : {"~", "!", "@", "#", "$", "%", "^", "&", "*", "-", "=", "_", "+", "<", ">", "/", "\\"})
            a << QString::fromLatin1(sign);
        for (const char16_t greek : {u'α', u'β', u'γ', u'δ', u'ε', u'ζ', u'η', u'θ', u'λ', u'μ'})
            a << QString(QChar(greek));
        return a;
    }();
    return alphabet;
}

QString codeOf(int k)
{
    const QStringList &a = characters();
    // Both 0 and 64 fall outside 1..63 and give an empty text.
    return k >= 1 && k <= a.size() ? a[k - 1] : QString();
}

int indexOf(const QString &code)
{
    // A text that is not in the list, such as "" or "ab", gives -1 from indexOf, and the +1 turns
    // that into 0.
    return int(characters().indexOf(code)) + 1;
}

} // namespace DiseaseCodeAlphabet
