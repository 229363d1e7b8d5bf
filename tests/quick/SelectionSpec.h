#pragma once

#include "DiseaseCodeAlphabet.h"
#include "DiseaseLists.h"
#include "OrganSelection.h"

#include <QString>
#include <QStringList>

// Selections in the test tables are written as the boxes' captions, each
// optionally followed by ":" and the ticked entry numbers of its list:
// "肝脏:2,5 胆囊 胸腔积液" is a ticked 肝脏 with entries 2 and 5, a normal
// 胆囊 and the pleural-effusion box.
inline OrganSelection selectionFrom(const QString &spec)
{
    OrganSelection selection;
    for (const QString &token : spec.split(u' ', Qt::SkipEmptyParts)) {
        const QString caption = token.section(u':', 0, 0);
        QString codes;
        const QString entries = token.section(u':', 1);
        for (const QString &k : entries.split(u',', Qt::SkipEmptyParts))
            codes += DiseaseCodeAlphabet::codeOf(k.toInt());
        if (caption == DiseaseLists::pleuralEffusionCaption()) {
            selection.setPleuralEffusion(true);
            continue;
        }
        if (caption == DiseaseLists::abdominalEffusionCaption()) {
            selection.setAbdominalEffusion(true);
            continue;
        }
        int organ = 1;
        while (organ <= OrganCount && DiseaseLists::caption(organ) != caption)
            ++organ;
        Q_ASSERT_X(organ <= OrganCount, "selectionFrom", qPrintable(caption));
        selection.setOrgan(organ, true, codes);
    }
    return selection;
}
