#pragma once

// What the findings and the conclusion of the quick-template buttons share:
// the entry numbers they look at, the side words and the composer calls.
// Private to this folder's generator sources.

#include "DiseaseCodeAlphabet.h"
#include "OrganComposer.h"
#include "OrganSelection.h"

#include <QString>

namespace QuickParts {

using namespace Qt::StringLiterals;

// Entry numbers the generator itself looks at.
inline constexpr int UterusAdnexaNotShownEntry = 25;   // 子宫附件显示不清
inline constexpr int UterusRudimentaryEntry = 23;      // 始基子宫
inline constexpr int UterusPouchFluidEntry = 24;       // 子宫直肠窝积液
inline constexpr int VeryEarlyPouchFluidEntry = 11;    // 子宫直肠窝积液 of 早早孕
inline constexpr int EarlyPouchFluidEntry = 9;         // 子宫直肠窝积液 of 早孕

inline const QString Right = u"右"_s;
inline const QString Left = u"左"_s;
inline const QString Both = u"双"_s;
inline const QString CrLf = u"\r\n"_s;

// Calls the registered composers; an organ whose composer is not registered
// contributes an empty text.
class Composers
{
public:
    Composers(const OrganSelection &selection, bool colour, const ComposerRegistry &registry)
        : m_selection(selection), m_colour(colour), m_registry(registry)
    {
    }

    ComposerOutput describe(Organ organ, const QString &side = {}) const
    {
        return call(m_registry.description(organ), organ, side);
    }
    ComposerOutput conclude(Organ organ, const QString &side = {}) const
    {
        return call(m_registry.conclusion(organ), organ, side);
    }

private:
    ComposerOutput call(const Composer *composer, Organ organ, const QString &side) const
    {
        if (!composer)
            return {};
        return (*composer)(ComposerInput{m_selection.codes(organ), side, m_colour});
    }

    const OrganSelection &m_selection;
    bool m_colour;
    const ComposerRegistry &m_registry;
};

// True when the organ's codes hold that entry and nothing else.
inline bool codesAreExactly(const OrganSelection &s, Organ organ, int entry)
{
    const QString codes = s.codes(organ);
    const QString code = DiseaseCodeAlphabet::codeOf(entry);
    return !codes.isEmpty() && codes.count(code) == codes.size();
}

// The findings ("快速描述") and the conclusion ("快速结论") of a selection.
QString quickDescription(const OrganSelection &selection, bool colour, const ComposerRegistry &composers);
QString quickConclusion(const OrganSelection &selection, bool colour, const ComposerRegistry &composers);

} // namespace QuickParts
