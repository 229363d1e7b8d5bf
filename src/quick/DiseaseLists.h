#pragma once

#include <QString>
#include <QStringList>

// Captions of the quick-template boxes and the disease check lists shown in
// the pop-up. Entry k (1-based) of an organ's list is stored in the organ's
// codes as DiseaseCodeAlphabet::codeOf(k).
namespace DiseaseLists {

// Caption of organ box 1..32 ("肝脏", "右腿血管", ...); empty out of range.
QString caption(int organ);
// The organ's disease list in list order; empty for 测排卵 and out of range.
const QStringList &diseases(int organ);

QString pleuralEffusionCaption();    // "胸腔积液"
QString abdominalEffusionCaption();  // "腹腔积液"

} // namespace DiseaseLists
