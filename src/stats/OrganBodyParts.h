#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The organs the quick-template panel knows, the words a conclusion names
// them by, and the body part each belongs to. A paired organ (右肾 / 左肾)
// is one row: a conclusion says "双肾" as often as "右肾".
struct OrganPart
{
    QString organ;        // the name shown in the statistics
    QList<int> boxes;     // the quick panel's organ boxes (1..34, 33 / 34 the effusions)
    QStringList words;    // any of them in a conclusion line names the organ
    QString part;         // body part
};

namespace OrganBodyParts {

const QList<OrganPart> &table();
// The body parts in the order the statistics show them.
const QStringList &parts();
// Indexes into table() of the organs a conclusion line names.
QList<int> organsIn(const QString &line);

} // namespace OrganBodyParts
