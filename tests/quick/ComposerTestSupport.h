#pragma once

#include "DiseaseCodeAlphabet.h"
#include "OrganComposer.h"

#include <QList>
#include <QMetaType>
#include <QString>

// Tick sets in the tables are written as entry numbers of the organ's disease
// list, in ticking order, and turned into the panel's code characters here.
inline QString codesOf(const QList<int> &entries)
{
    QString codes;
    for (int e : entries)
        codes += DiseaseCodeAlphabet::codeOf(e);
    return codes;
}

inline ComposerOutput runComposer(bool describe, Organ organ, const QList<int> &entries, const QString &side, bool colour)
{
    const ComposerRegistry &registry = ComposerRegistry::standard();
    const Composer *composer = describe ? registry.description(organ) : registry.conclusion(organ);
    if (!composer)
        return {};
    return (*composer)(ComposerInput{codesOf(entries), side, colour});
}

Q_DECLARE_METATYPE(Organ)
