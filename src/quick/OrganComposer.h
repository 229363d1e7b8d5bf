#pragma once

#include <QString>

#include <functional>

// Organ numbers of the quick-template panel; the number is the index of the
// organ's selection state and the order of the checks during generation.
enum class Organ : int {
    RightEye = 1,
    LeftEye,
    Carotid,
    Thyroid,
    RightBreast,
    LeftBreast,
    Heart,
    Liver,
    Gallbladder,
    Pancreas,
    Spleen,
    RightKidney,
    LeftKidney,
    Bladder,
    Prostate,
    SeminalVesicle,
    RightTestis,
    LeftTestis,
    Stomach,
    Intestine,
    Appendix,
    Uterus,
    RightAdnexa,
    LeftAdnexa,
    Ovulation,
    VeryEarlyPregnancy,
    EarlyPregnancy,
    EarlyMidPregnancy,
    MidLatePregnancy,
    RightLeg,
    LeftLeg,
    BodySurface,
};
constexpr int OrganCount = 32;

// What an organ composer is given.
struct ComposerInput
{
    QString codes;        // DiseaseCode characters of the ticked diseases, in ticking order
    QString side;         // side word "右", "左" or "双" for the organs that take one, else empty
    bool colour = true;   // ColourReportMode: true for "彩超报告", false for "B超报告"
};

// What an organ composer gives back.
struct ComposerOutput
{
    QString text;
    // Description composers: the text carries its own CDFI statement.
    // Conclusion composers: the text names a reportable finding.
    bool flag = false;
    bool bilateral = false;     // adnexa: the text already speaks of both ovaries
    bool ureterClear = true;    // kidney conclusion
    bool pouchFluid = false;    // uterus and early-pregnancy conclusions: 子宫直肠窝积液 ticked
    QString normalRemainder;    // carotid and seminal-vesicle conclusions
};

using Composer = std::function<ComposerOutput(const ComposerInput &)>;

// The description and conclusion composers of every organ that has them.
// Each group of organs registers its own; the generator only looks them up.
class ComposerRegistry
{
public:
    void add(Organ organ, Composer describe, Composer conclude);
    // Null when the organ has no composer of that kind.
    const Composer *description(Organ organ) const;
    const Composer *conclusion(Organ organ) const;

    // The registry with every composer group of the workstation.
    static const ComposerRegistry &standard();

private:
    Composer m_describe[OrganCount + 1];
    Composer m_conclude[OrganCount + 1];
};

// One registration function per composer group, each in a file of its own.
void registerDigestiveComposers(ComposerRegistry &registry);       // stomach, liver, gallbladder, pancreas, spleen, appendix, intestine
void registerHeadNeckChestComposers(ComposerRegistry &registry);   // eyes, carotid, thyroid, breasts, heart, body surface, leg vessels
void registerGynaecologyComposers(ComposerRegistry &registry);     // uterus, adnexa, pregnancy stages
void registerUrinaryGenitalComposers(ComposerRegistry &registry);  // kidneys, bladder, prostate, seminal vesicles, testes
