#pragma once

#include <QString>
#include <QStringList>

// Disease k (1-based) of an organ's list is stored as the k-th character of
// this fixed alphabet of 63 one-character texts.
namespace DiseaseCodeAlphabet {

const QStringList &characters();
// The code character of disease k (1-based); empty when out of range.
QString codeOf(int k);
// 1-based disease number of a code character; 0 when it is not one.
int indexOf(const QString &code);

} // namespace DiseaseCodeAlphabet
