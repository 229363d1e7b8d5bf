/*
 * Builds the three text parts of a quick ultrasound report from an organ selection: a findings
 * text, a numbered conclusion and a closing note. Description and Conclusion each walk the organs
 * in a fixed order inside one run() call. For an organ selected without disease they write a fixed
 * normal sentence or name; for an abnormal one they ask a composer from the ComposerRegistry,
 * through the Composers wrapper. While walking, both classes fill member strings and flags, and
 * flags set early (CDFI coverage, organs not shown, pouch fluid, ureters) decide what is added at
 * the end, so the order of steps in run() matters. Each public function builds a fresh instance
 * and uses the standard registry unless one is passed.
 */
#include "QuickGenerator.h"

#include "DiseaseCodeAlphabet.h"
#include "OrganComposer.h"

using namespace Qt::StringLiterals;

namespace {

// ---------------------------------------------------------------------------
// Fixed findings texts: the normal sentence of each organ and the sentences
// of the boxes that have no composer.
// ---------------------------------------------------------------------------
namespace Normal {

// Normal sentences carry units without numbers, such as "双顶径mm". The early-mid foetal text has no
// separate CDFI clause, so it reads the same in both report modes.
const QString EarlyMidFoetus = u"宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，脊柱排列规整，顶臀长mm，股骨长mm，可见胎心博动及胎动，心率次/分，律齐，胎盘0级附着于壁，厚mm，羊水深径mm。"_s;
// The mid-late foetal text is split into before, CDFI and after parts so that foetus() can put
// either the CDFI clause or a lone full stop, chosen by cdfi(), between the other two.
const QString MidLateFoetusBefore = u"宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室未见扩张，后颅窝池未见增宽，无脐带绕颈，脊柱连续整齐，股骨长mm，四腔心切面可见，心率次/分，律齐，双侧胎肺呈均匀中等回声，腹壁完整，肝脏、胃泡、肾、膀胱可见，腹围mm，胎盘位于子宫壁，厚mm，成熟度级，下缘距宫颈内口mm，羊水深径mm，羊水指数mm，脐带可见2根脐动脉及1根脐静脉"_s;
const QString MidLateFoetusCdfi = u"，脐动脉血流S/D=。"_s;
const QString MidLateFoetusAfter = u"受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。"_s;

// Sentences like this one end without a full stop. The matching ...Cdfi constant, which starts
// with a comma or full stop, or the "。" returned by cdfi() completes them.
const QString Heart = u"心脏各房室不大，心室壁不厚，室间隔与左室后壁运动协调，各瓣膜形态运动未见明显异常，心包腔未见异常"_s;
const QString HeartCdfi = u"，CDFI各瓣口未探及异常血流信号。"_s;

const QString Carotid = u"双侧颈总动脉、颈内动脉及颈外动脉和椎动脉走行正常，管腔内径测值正常，管壁光滑，内中膜不厚，管腔内未见明显异常回声"_s;
const QString CarotidCdfi = u"。CDFI双侧颈动脉、椎动脉彩色血流充盈良好，频谱形态正常，血流速度、阻力指数、搏动指数等在正常范围。"_s;

const QString BothEyes = u"双眼大小形态及结构正常，层次清晰，晶状体和玻璃体透声好，球后组织及视神经显示清晰"_s;
// The Beside texts are written when both eyes are selected and the other eye is abnormal. The
// Alone texts, which repeat the side before "层次清晰", are used when only that eye is selected.
const QString RightEyeBeside = u"右眼大小形态及结构正常，层次清晰，晶状体和玻璃体透声好，球后组织及视神经显示清晰"_s;
const QString LeftEyeBeside = u"左眼大小形态及结构正常，层次清晰，晶状体和玻璃体透声好，球后组织及视神经显示清晰"_s;
const QString RightEyeAlone = u"右眼大小形态及结构正常，右眼层次清晰，晶状体和玻璃体透声好，球后组织及视神经显示清晰"_s;
const QString LeftEyeAlone = u"左眼大小形态及结构正常，左眼层次清晰，晶状体和玻璃体透声好，球后组织及视神经显示清晰"_s;
const QString EyeCdfi = u"，CDFI眼球壁无血流信号，视网膜中央动静脉可见。"_s;

const QString Thyroid = u"甲状腺大小形态正常，右侧叶mmXmmXmm，甲状腺左侧叶mmXmmXmm，峡部mm，腺体组织回声均匀，未见占位性病变。"_s;

// Each breast side has three forms. BothBreasts is used when both are selected and normal, a
// Beside text sits next to the other side's composed text, and an Alone text is used when only one
// side is selected.
const QString BothBreasts = u"双乳形态正常，结构层次清晰，Cooper氏韧带走行正常，腺体回声规整，乳头下导管不宽，未见明确囊、实性占位。"_s;
const QString RightBreastBeside = u"右侧乳房形态正常，结构层次清晰，Cooper氏韧带走行正常，腺体回声规整，乳头下导管不宽，未见明确囊、实性占位。"_s;
const QString LeftBreastBeside = u"左侧乳房形态正常，结构层次清晰，Cooper氏韧带走行正常，腺体回声规整，乳头下导管不宽，未见明确囊、实性占位。"_s;
const QString RightBreastAlone = u"右乳房形态正常，结构层次清晰，Cooper氏韧带走行正常，腺体回声规整，乳头下导管不宽，未见明确囊、实性占位。"_s;
const QString LeftBreastAlone = u"左乳房形态正常，结构层次清晰，Cooper氏韧带走行正常，腺体回声规整，乳头下导管不宽，未见明确囊、实性占位。"_s;

const QString Stomach = u"胃饮水600ml扫查，贲门形态规整，液体通过顺利，胃内未见潴留食物，胃壁层次均匀清晰连续，胃壁厚度正常，粘膜皱襞无明显增粗，未见明显肿块和溃疡灶，胃小弯高于脐，胃蠕动正常，幽门开放自然，十二指肠球形态大小及内部回声未见异常。"_s;
const QString Liver = u"肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。"_s;
const QString Gallbladder = u"胆囊形态大小正常，壁薄光滑，胆汁透声性好，囊腔内未见异常回声。"_s;
const QString Pancreas = u"胰腺形态大小正常，轮廓规整，实质回声均匀，主胰管无扩张，胰周动静脉走行正常。"_s;
const QString Spleen = u"脾脏形态大小正常，实质回声均匀，脾门处脾静脉内径未见增宽。"_s;

// The kidney and testis sentences are passed to pairedOrgans() as the both, right and left normal
// texts.
const QString BothKidneys = u"双肾形态大小正常，轮廓光滑规整，皮质髓质结构清晰，实质回声分布均匀，肾窦未见分离。双输尿管无扩张。"_s;
const QString RightKidney = u"右肾形态大小正常，轮廓光滑规整，皮质髓质结构清晰，实质回声分布均匀，肾窦未见分离。右输尿管无扩张。"_s;
const QString LeftKidney = u"左肾形态大小正常，轮廓光滑规整，皮质髓质结构清晰，实质回声分布均匀，肾窦未见分离。左输尿管无扩张。"_s;

const QString Bladder = u"膀胱充盈，壁光滑连续，腔内未见异常回声。"_s;
const QString Prostate = u"前列腺形态规则，大小mmXmmXmm，包膜连续，实质回声均匀，内外腺比例正常。"_s;
const QString SeminalVesicle = u"精囊位于前列腺基底部后外侧膀胱后方，呈梭形低回声囊样结构，大小正常，囊壁光滑完整。"_s;

const QString BothTestes = u"双侧睾丸大小形态正常，包膜完整，实质回声细密，分布均匀，内未见明显异常回声，附睾头大小形态正常，内未见明显占位性回声。"_s;
const QString RightTestis = u"右侧睾丸大小形态正常，包膜完整，实质回声细密，分布均匀，内未见明显异常回声，附睾头大小形态正常，内未见明显占位性回声。"_s;
const QString LeftTestis = u"左侧睾丸大小形态正常，包膜完整，实质回声细密，分布均匀，内未见明显异常回声，附睾头大小形态正常，内未见明显占位性回声。"_s;

const QString Appendix = u"右下腹扫查未见典型阑尾肿大声像，肠管未见扩张，肠蠕动可。"_s;
const QString Intestine = u"肠区扫查未见明显异常声像。"_s;
const QString Uterus = u"子宫前位，大小mmXmmXmm，轮廓规整，前后壁对称，子宫肌壁回声均匀，宫腔线居中，内膜厚mm。"_s;

const QString VeryEarlyPregnancy = u"子宫增大，大小mmXmmXmm，宫内见一mmXmmXmm囊状暗区，囊壁厚呈高回声，其内未见胎芽及卵黄囊。"_s;
const QString EarlyPregnancy = u"子宫增大，大小mmXmmXmm，宫内见一孕囊，大小mmXmmXmm，孕囊内可见胚胎及卵黄囊，顶臀长mm（相当于孕周天），可见胎心搏动。"_s;

const QString BothAdnexa = u"双侧附件区未见明显异常回声。"_s;
const QString RightAdnexa = u"右侧附件区未见明显异常回声。"_s;
const QString LeftAdnexa = u"左侧附件区未见明显异常回声。"_s;
const QString Ovulation = u"双侧卵巢可见大小不等的卵泡回声，右侧卵巢最大卵泡mmXmm，左侧卵巢最大卵泡mmXmm。"_s;

// Description::run() adds this at most once, after the adnexa and only in colour mode, when some
// organ set described and none set cdfiCovered.
const QString GeneralCdfi = u"CDFI：上述脏器未探及异常血流信号。"_s;

// effusions() writes these whenever the selection reports that effusion, independent of any organ
// box.
const QString PleuralEffusion = u"胸腔/肺底/肋膈角探及片状无回声区，范围mmXmmXmm，内部透声好。标记穿刺点进针深度不宜超过皮下mm。"_s;
const QString AbdominalEffusion = u"腹部探及片状无回声区，范围mmXmmXmm，内部透声好，可见肠管飘浮其间。标记穿刺点进针深度不宜超过皮下mm。"_s;

const QString BodySurface = u"肿胀处扫查见皮下各层组织层次清晰规整，未探及明显囊、实性占位"_s;
const QString BodySurfaceCdfi = u"，CDFI未见异常血流信号。"_s;

// The normal leg text; "右侧" stands for the side in both paragraphs.
const QString Leg = u"    右侧股总、股深、股浅、腘、胫前、胫后、足背动脉走行正常，血管管壁不厚，管腔内径正常，内膜连续性完整光滑，血管腔内透声好，CDFI管腔内血流信号充盈完整，PW频谱形态、流速、阻力指数等在正常范围。\r\n"
                      u"    右侧股总、股深、股浅、腘、胫前、胫后、大隐、小隐静脉走行正常，内膜显示清晰，深静脉瓣膜显示清晰，开启自然，血管腔内无异常回声，探头加压后管腔能被完全压瘪，血流信号充盈良好。CDFI示血流回流通畅，瓦氏试验、远端肢体挤压试验未见异常反流。"_s;

} // namespace Normal

// The findings of both legs normal, of one side ("右侧", "左侧" or "双侧").
QString legText(const QString &side)
{
    // QString::replace changes every occurrence, so both the arterial and the venous paragraph get
    // the side. Passing "双侧" makes the whole two-paragraph text describe both legs.
    return QString(Normal::Leg).replace(u"右侧"_s, side);
}

// Entry numbers the generator itself looks at.
constexpr int UterusAdnexaNotShownEntry = 25;   // 子宫附件显示不清
constexpr int UterusRudimentaryEntry = 23;      // 始基子宫
constexpr int UterusPouchFluidEntry = 24;       // 子宫直肠窝积液
constexpr int VeryEarlyPouchFluidEntry = 11;    // 子宫直肠窝积液 of 早早孕
constexpr int EarlyPouchFluidEntry = 9;         // 子宫直肠窝积液 of 早孕

// Single-character side words are handed to the composers and put before adnexa texts. CrLf is the
// break used between paragraphs and after every numbered conclusion line.
const QString Right = u"右"_s;
const QString Left = u"左"_s;
const QString Both = u"双"_s;
const QString CrLf = u"\r\n"_s;

// Calls the registered composers; an organ whose composer is not registered
// contributes an empty text.
class Composers
{
public:
    // Only references are kept, so the selection and the registry must outlive this object;
    // Description and Conclusion each build one from their own references.
    Composers(const OrganSelection &selection, bool colour, const ComposerRegistry &registry)
        : m_selection(selection), m_colour(colour), m_registry(registry)
    {
    }

    ComposerOutput describe(Organ organ, const QString &side = {}) const
    {
        // Description and conclusion composers are looked up separately, so an organ may have one
        // without the other.
        return call(m_registry.description(organ), organ, side);
    }
    ComposerOutput conclude(Organ organ, const QString &side = {}) const
    {
        return call(m_registry.conclusion(organ), organ, side);
    }

private:
    ComposerOutput call(const Composer *composer, Organ organ, const QString &side) const
    {
        // A missing composer gives an output built from {}, so the organ contributes empty text
        // and none of the output's markers.
        if (!composer)
            return {};
        // Every call passes the organ's current code string, the side word (empty unless the
        // caller gives one) and the colour mode.
        return (*composer)(ComposerInput{m_selection.codes(organ), side, m_colour});
    }

    const OrganSelection &m_selection;
    bool m_colour;
    const ComposerRegistry &m_registry;
};

// True when the organ's codes hold that entry and nothing else.
bool codesAreExactly(const OrganSelection &s, Organ organ, int entry)
{
    // QString::count counts occurrences, so it equals the length only when the codes consist of
    // nothing but that code. For example, three characters all equal to a one-character code give
    // 3 == 3, while any other code among them makes the count smaller. Empty codes are excluded
    // first, since 0 == 0 would otherwise pass.
    const QString codes = s.codes(organ);
    const QString code = DiseaseCodeAlphabet::codeOf(entry);
    return !codes.isEmpty() && codes.count(code) == codes.size();
}

// ---------------------------------------------------------------------------
// Findings
// ---------------------------------------------------------------------------
class Description
{
public:
    // colour is stored for cdfi() and also handed to every composer call through composers.
    Description(const OrganSelection &s, bool colour, const ComposerRegistry &registry)
        : s(s), colour(colour), composers(s, colour, registry)
    {
    }

    // Organs are written in report order. The CDFI check comes after the adnexa, so effusions,
    // body surface and legs, which set neither described nor cdfiCovered, can never call for the
    // general CDFI sentence.
    QString run()
    {
        foetus();
        heart();
        carotid();
        eyes();
        single(Organ::Thyroid, Normal::Thyroid);
        breasts();
        single(Organ::Stomach, Normal::Stomach);
        single(Organ::Liver, Normal::Liver);
        single(Organ::Gallbladder, Normal::Gallbladder);
        single(Organ::Pancreas, Normal::Pancreas, u"胰腺因胃肠气干扰显示不清。"_s);
        single(Organ::Spleen, Normal::Spleen);
        kidneys();
        single(Organ::Bladder, Normal::Bladder, u"膀胱无尿显示不清。"_s);
        single(Organ::Prostate, Normal::Prostate);
        single(Organ::SeminalVesicle, Normal::SeminalVesicle);
        testes();
        appendix();
        single(Organ::Intestine, Normal::Intestine);
        single(Organ::Uterus, Normal::Uterus);
        earlyPregnancy();
        adnexaAndOvulation();
        // described is set only by eyes(), single(), breasts(), pairedOrgans() and the adnexa.
        // Heart, carotid and foetus touch only cdfiCovered, so a report holding just a normal
        // heart gets no general sentence.
        if (described && !cdfiCovered) {
            // A paragraph without any colour-Doppler statement gets the
            // general one.
            mother += colour ? Normal::GeneralCdfi : QString();
        }
        effusions();
        bodySurface();
        legs();
        return result();
    }

private:
    // In colour mode the clause is kept; otherwise a full stop closes the sentence. For example, a
    // normal heart without colour gives Normal::Heart + "。".
    QString cdfi(const QString &clause) const { return colour ? clause : u"。"_s; }
    bool selected(Organ o) const { return s.isSelected(o); }
    bool abnormal(Organ o) const { return s.isAbnormal(o); }

    // Writes an abnormal organ's composer text and takes its CDFI statement.
    QString composed(Organ o, const QString &side = {})
    {
        // This is used for organs written into the mother part. The output flag marks that the
        // composed text already holds a CDFI statement, and once cdfiCovered is set it stays set.
        const ComposerOutput out = composers.describe(o, side);
        cdfiCovered |= out.flag;
        return out.text;
    }

    // motherPresent is set even for an empty text, so result() then returns the mother part.
    void write(const QString &text)
    {
        mother += text;
        motherPresent = true;
    }

    void foetus()
    {
        // Early-mid pregnancy wins when both foetal boxes are selected. The foetal text is kept
        // apart from the mother text and never sets described.
        if (selected(Organ::EarlyMidPregnancy)) {
            // The abnormal foetal text comes from composers directly rather than through
            // composed(), so its flag does not reach cdfiCovered.
            foetalText = abnormal(Organ::EarlyMidPregnancy)
                ? composers.describe(Organ::EarlyMidPregnancy).text
                : Normal::EarlyMidFoetus;
            foetusPresent = true;
        } else if (selected(Organ::MidLatePregnancy)) {
            if (abnormal(Organ::MidLatePregnancy)) {
                foetalText = composers.describe(Organ::MidLatePregnancy).text;
            } else {
                foetalText = Normal::MidLateFoetusBefore + cdfi(Normal::MidLateFoetusCdfi)
                    + Normal::MidLateFoetusAfter;
                // Only the normal mid-late text counts as carrying a CDFI statement. The normal
                // early-mid text and composed foetal texts leave cdfiCovered unchanged.
                cdfiCovered = true;
            }
            foetusPresent = true;
        }
    }

    void heart()
    {
        if (!selected(Organ::Heart))
            return;
        if (abnormal(Organ::Heart)) {
            // An abnormal heart text is followed by a blank line, and its composer flag reaches
            // cdfiCovered through composed().
            write(composed(Organ::Heart) + CrLf + CrLf);
        } else {
            write(Normal::Heart + cdfi(Normal::HeartCdfi));
            cdfiCovered = true;
        }
    }

    void carotid()
    {
        if (!selected(Organ::Carotid))
            return;
        if (abnormal(Organ::Carotid)) {
            write(composed(Organ::Carotid));
        } else {
            // Only the normal carotid text ends with a line break; the composed one is written as
            // the composer returns it.
            write(Normal::Carotid + cdfi(Normal::CarotidCdfi) + CrLf);
            cdfiCovered = true;
        }
    }

    void eyes()
    {
        const bool r = selected(Organ::RightEye), l = selected(Organ::LeftEye);
        if (!r && !l)
            return;
        // The eye CDFI clause is computed once and used by every branch. In non-colour mode it is
        // just "。".
        const QString eyeCdfi = cdfi(Normal::EyeCdfi);
        const bool ra = abnormal(Organ::RightEye), la = abnormal(Organ::LeftEye);
        // Both eyes selected gives four cases; each composed eye text gets its side word, and a
        // normal side next to an abnormal one uses its Beside sentence.
        if (r && l) {
            if (!ra && !la)
                write(Normal::BothEyes + eyeCdfi);
            else if (ra && !la)
                write(composed(Organ::RightEye, Right) + Normal::LeftEyeBeside + eyeCdfi);
            else if (!ra && la)
                write(Normal::RightEyeBeside + eyeCdfi + composed(Organ::LeftEye, Left));
            else
                write(composed(Organ::RightEye, Right) + composed(Organ::LeftEye, Left));
        } else if (l) {
            write(la ? composed(Organ::LeftEye, Left) : Normal::LeftEyeAlone + eyeCdfi);
        } else {
            write(ra ? composed(Organ::RightEye, Right) : Normal::RightEyeAlone + eyeCdfi);
        }
        // Any eye text counts as a CDFI statement, even a composed one whose flag was unset.
        // Because of this, a selected eye always suppresses the general CDFI sentence.
        cdfiCovered = true;
        described = true;
    }

    // An organ written on its own: its composer text or its normal sentence.
    // A text equal to notShown (the organ could not be seen) describes nothing.
    void single(Organ o, const QString &normal, const QString &notShown = {})
    {
        if (!selected(o))
            return;
        if (abnormal(o)) {
            const QString text = composed(o);
            write(text);
            // The composed text is compared whole with notShown. For the pancreas and bladder, a
            // composer text equal to the not-shown sentence is still written but leaves described
            // unset, so on its own it adds no general CDFI sentence.
            if (notShown.isEmpty() || text != notShown)
                described = true;
        } else {
            write(normal);
            described = true;
        }
    }

    void breasts()
    {
        // The breast composers are called without a side, so the side word "右侧" or "左侧" is put in
        // front of their text here instead.
        const bool r = selected(Organ::RightBreast), l = selected(Organ::LeftBreast);
        if (!r && !l)
            return;
        const bool ra = abnormal(Organ::RightBreast), la = abnormal(Organ::LeftBreast);
        if (r && l) {
            if (!ra && !la)
                write(Normal::BothBreasts);
            else if (ra && !la)
                write(u"右侧"_s + composed(Organ::RightBreast) + Normal::LeftBreastBeside);
            else if (!ra && la)
                write(Normal::RightBreastBeside + u"左侧"_s + composed(Organ::LeftBreast));
            else
                write(u"右侧"_s + composed(Organ::RightBreast) + u"左侧"_s + composed(Organ::LeftBreast));
        } else if (r) {
            write(ra ? u"右侧"_s + composed(Organ::RightBreast) : Normal::RightBreastAlone);
        } else {
            write(la ? u"左侧"_s + composed(Organ::LeftBreast) : Normal::LeftBreastAlone);
        }
        described = true;
    }

    // Kidneys always write two abnormal sides separately. Testes with identical code strings on
    // both sides are composed once with "双".
    void kidneys() { pairedOrgans(Organ::RightKidney, Organ::LeftKidney, Normal::BothKidneys, Normal::RightKidney, Normal::LeftKidney, false); }
    void testes() { pairedOrgans(Organ::RightTestis, Organ::LeftTestis, Normal::BothTestes, Normal::RightTestis, Normal::LeftTestis, true); }

    // A right and a left organ, each composed with its side's name and the
    // other side's normal sentence beside it. Where sameFindingsOnce is set,
    // the same findings on both sides are written once for "双".
    void pairedOrgans(Organ right, Organ left, const QString &bothNormal, const QString &rightNormal,
                      const QString &leftNormal, bool sameFindingsOnce)
    {
        const bool r = selected(right), l = selected(left);
        if (!r && !l)
            return;
        const bool ra = abnormal(right), la = abnormal(left);
        if (r && l) {
            if (!ra && !la)
                write(bothNormal);
            else if (ra && !la)
                write(composed(right, Right) + leftNormal);
            else if (!ra && la)
                write(rightNormal + composed(left, Left));
            else if (!sameFindingsOnce || s.codes(right) != s.codes(left))
                write(composed(right, Right) + composed(left, Left));
            else
                write(composed(right, Both));
        } else if (r) {
            write(ra ? composed(right, Right) : rightNormal);
        } else {
            write(la ? composed(left, Left) : leftNormal);
        }
        described = true;
    }

    // The appendix sentence alone does not call for the general CDFI sentence.
    void appendix()
    {
        if (!selected(Organ::Appendix))
            return;
        // An abnormal appendix text goes through composed(), so its flag can still set
        // cdfiCovered.
        write(abnormal(Organ::Appendix) ? composed(Organ::Appendix) : Normal::Appendix);
    }

    void earlyPregnancy()
    {
        // Very early pregnancy takes precedence, so at most one of the two early-pregnancy texts
        // is written.
        if (selected(Organ::VeryEarlyPregnancy))
            single(Organ::VeryEarlyPregnancy, Normal::VeryEarlyPregnancy);
        else if (selected(Organ::EarlyPregnancy))
            single(Organ::EarlyPregnancy, Normal::EarlyPregnancy);
    }

    void adnexaAndOvulation()
    {
        // A uterus that could not be seen hides the adnexa as well.
        if (s.hasDisease(Organ::Uterus, UterusAdnexaNotShownEntry))
            return;
        // This is reached only when the uterus lacks the not-shown entry; the return above also
        // drops the ovulation sentence.
        const bool r = selected(Organ::RightAdnexa), l = selected(Organ::LeftAdnexa);
        const bool ra = abnormal(Organ::RightAdnexa), la = abnormal(Organ::LeftAdnexa);
        if (r && l) {
            if (!ra && !la) {
                write(Normal::BothAdnexa);
            } else if (ra && !la) {
                const ComposerOutput right = adnexa(Organ::RightAdnexa);
                // A composer output marked bilateral is written alone in place of both sides.
                // Otherwise the side character goes before the composed text and the other side's
                // normal sentence follows.
                write(right.bilateral ? right.text : Right + right.text + Normal::LeftAdnexa);
            } else if (!ra && la) {
                const ComposerOutput left = adnexa(Organ::LeftAdnexa);
                write(left.bilateral ? left.text : Normal::RightAdnexa + Left + left.text);
            } else {
                const ComposerOutput right = adnexa(Organ::RightAdnexa);
                const ComposerOutput left = adnexa(Organ::LeftAdnexa);
                // With both sides abnormal and a bilateral left output, the left text is used if
                // its flag is set and the right text if not. The two sides' codes are not compared
                // here.
                if (left.bilateral)
                    write(left.flag ? left.text : right.text);
                else
                    write(Right + right.text + Left + left.text);
            }
        } else if (r) {
            write(ra ? Right + adnexa(Organ::RightAdnexa).text : Normal::RightAdnexa);
        } else if (l) {
            write(la ? Left + adnexa(Organ::LeftAdnexa).text : Normal::LeftAdnexa);
        }
        // described is set only when an adnexa side was selected, whether its text was normal or
        // composed.
        if (r || l)
            described = true;
        // The ovulation sentence follows the adnexa whether or not an adnexa side is selected, and
        // it sets neither flag.
        if (selected(Organ::Ovulation))
            write(Normal::Ovulation);
    }

    ComposerOutput adnexa(Organ o)
    {
        // Adnexa composers get no side word; the callers above add the side character or rely on
        // the bilateral marker.
        const ComposerOutput out = composers.describe(o);
        cdfiCovered |= out.flag;
        return out;
    }

    void effusions()
    {
        // Both effusions are independent checks, so a selection can write both sentences.
        if (s.pleuralEffusion())
            write(Normal::PleuralEffusion);
        if (s.abdominalEffusion())
            write(Normal::AbdominalEffusion);
    }

    void bodySurface()
    {
        if (!selected(Organ::BodySurface))
            return;
        // An abnormal body-surface text comes from composers directly, so its flag is ignored. A
        // normal one gets the CDFI clause only in colour mode, otherwise a full stop.
        write(abnormal(Organ::BodySurface)
                  ? composers.describe(Organ::BodySurface).text
                  : Normal::BodySurface + (colour ? Normal::BodySurfaceCdfi : u"。"_s));
    }

    // The leg texts stand in paragraphs of their own.
    void legs()
    {
        const bool r = selected(Organ::RightLeg), l = selected(Organ::LeftLeg);
        if (!r && !l)
            return;
        // The legs start a new paragraph only when mother text precedes them. This is decided
        // before any leg text is written.
        const QString nl = mother.isEmpty() ? QString() : CrLf;
        const bool ra = abnormal(Organ::RightLeg), la = abnormal(Organ::LeftLeg);
        // The lambdas call the composers only in the branches that need an abnormal leg text.
        const auto right = [&] { return composers.describe(Organ::RightLeg, Right).text; };
        const auto left = [&] { return composers.describe(Organ::LeftLeg, Left).text; };
        if (r && l) {
            // A normal leg beside an abnormal one uses legText() for its own side, with a line
            // break between the two sides.
            if (!ra && !la)
                write(nl + legText(u"双侧"_s));
            else if (ra && !la)
                write(nl + right() + CrLf + legText(u"左侧"_s));
            else if (!ra && la)
                write(nl + legText(u"右侧"_s) + CrLf + left());
            else
                write(nl + right() + CrLf + left());
        } else if (r) {
            write(nl + (ra ? right() : legText(u"右侧"_s)));
        } else {
            write(nl + (la ? left() : legText(u"左侧"_s)));
        }
    }

    QString result() const
    {
        // Headings are added only when both parts exist. A single part is returned bare, and with
        // neither part the result is empty.
        if (foetusPresent && motherPresent)
            return u"胎儿：\r\n"_s + foetalText + u"\r\n\r\n母体：\r\n"_s + mother;
        if (motherPresent)
            return mother;
        if (foetusPresent)
            return foetalText;
        return {};
    }

    const OrganSelection &s;
    const bool colour;
    const Composers composers;
    // foetalText and mother collect the two parts separately so result() can decide on headings
    // afterwards.
    QString foetalText;
    QString mother;
    // These record that a part was written, independent of whether its string is empty.
    bool foetusPresent = false;
    bool motherPresent = false;
    // described marks that some organ able to call for the general CDFI sentence was written.
    bool described = false;
    // cdfiCovered marks that some text already holds a CDFI statement, which suppresses the
    // general sentence.
    bool cdfiCovered = false;
};

// ---------------------------------------------------------------------------
// Conclusion
// ---------------------------------------------------------------------------
class Conclusion
{
public:
    // Unlike Description, no colour flag is kept here; the colour mode reaches only the composers.
    Conclusion(const OrganSelection &s, bool colour, const ComposerRegistry &registry)
        : s(s), composers(s, colour, registry)
    {
    }

    // Order matters here. Pouch fluid is numbered after the adnexa, the phrase "未见明显异常声像" is added
    // before remarks() and the full stop after. For example, liver normal and gallbladder not
    // shown read "肝未见明显异常声像，餐后胆囊显示不清。", while remarks with no normal organ give just "餐后胆囊显示不清。".
    QString run()
    {
        simpleNamed(Organ::Heart, u"心脏"_s);
        carotid();
        pair(Organ::RightEye, Organ::LeftEye, u"双眼"_s, u"右眼"_s, u"左眼"_s);
        simpleNamed(Organ::Thyroid, u"甲状腺"_s);
        breasts();
        simpleNamed(Organ::Stomach, u"胃"_s);
        simpleNamed(Organ::Liver, u"肝"_s);
        notShownNamed(Organ::Gallbladder, u"胆"_s, gallbladderNotShown);
        notShownNamed(Organ::Pancreas, u"胰"_s, pancreasNotShown);
        notShownNamed(Organ::Spleen, u"脾"_s, spleenNotShown);
        kidneys();
        notShownNamed(Organ::Bladder, u"膀胱"_s, bladderNotShown);
        notShownNamed(Organ::Prostate, u"前列腺"_s, prostateNotShown);
        seminalVesicle();
        pair(Organ::RightTestis, Organ::LeftTestis, u"双侧睾丸"_s, u"右睾丸"_s, u"左睾丸"_s);
        findingOrFlag(Organ::Appendix, appendixNormal);
        findingOrFlag(Organ::Intestine, intestineNormal);
        uterus();
        pregnancy();
        adnexa();
        if (pouchFluid)
            addLine(u"、子宫直肠窝积液。"_s, {});
        if (marked && !normal.isEmpty())
            normal += u"未见明显异常声像"_s;
        remarks();
        if (marked && !normal.isEmpty())
            normal += u"。"_s;
        // Effusion lines are numbered after everything else added so far, including the
        // pouch-fluid line.
        if (s.pleuralEffusion())
            addLine(u"、胸腔积液。"_s, {});
        if (s.abdominalEffusion())
            addLine(u"、腹腔积液。"_s, {});
        bodySurface();
        legs();
        QString text = assemble();
        // The ovulation sentence is appended after the assembled text, past the last numbered
        // line. It is left out when the uterus holds the rudimentary entry.
        if (s.isSelected(Organ::Ovulation) && !s.hasDisease(Organ::Uterus, UterusRudimentaryEntry))
            text += u"侧卵巢见发展/优势/成熟卵泡。"_s;
        return text;
    }

private:
    bool selected(Organ o) const { return s.isSelected(o); }
    bool abnormal(Organ o) const { return s.isAbnormal(o); }

    // A numbered line always counts as something to report.
    void addLine(const QString &prefix, const QString &text)
    {
        // Lines are numbered from 1, and each ends with CrLf; for example, a first call with text
        // "X" gives "1、X" plus CrLf. assemble() relies on that break to start its final line.
        ++n;
        lines += QString::number(n) + prefix + text + CrLf;
        marked = true;
    }
    void addLine(const QString &text) { addLine(u"、"_s, text); }

    // Names are joined with no separator, so 心脏 then 肝 gives "心脏肝". The shared closing phrase is
    // added later in run().
    void addNormal(const QString &name)
    {
        normal += name;
        marked = true;
    }

    // Abnormal: a numbered line whatever the composer says; normal: named.
    void simpleNamed(Organ o, const QString &name)
    {
        if (!selected(o))
            return;
        // The composer's flag is ignored here, so an abnormal organ always gets a numbered line,
        // even with empty text.
        if (abnormal(o))
            addLine(composers.conclude(o).text);
        else
            addNormal(name);
    }

    // Abnormal without a finding: the organ could not be seen, which the
    // remarks say.
    void notShownNamed(Organ o, const QString &name, bool &notShown)
    {
        if (!selected(o))
            return;
        if (!abnormal(o)) {
            addNormal(name);
            return;
        }
        const ComposerOutput out = composers.conclude(o);
        // Without the flag only notShown is set. remarks() later supplies the sentence and sets
        // marked.
        if (out.flag)
            addLine(out.text);
        else
            notShown = true;
    }

    // Normal: only a remark; abnormal: a line when there is a finding.
    void findingOrFlag(Organ o, bool &normalFlag)
    {
        if (!selected(o))
            return;
        if (!abnormal(o)) {
            // A normal appendix or intestine becomes a remark sentence instead of a name in the
            // normal list.
            normalFlag = true;
            return;
        }
        const ComposerOutput out = composers.conclude(o);
        if (out.flag)
            addLine(out.text);
        // marked is set even when no line was added, so an abnormal organ without a finding still
        // counts as reported.
        marked = true;
    }

    void carotid()
    {
        if (!selected(Organ::Carotid))
            return;
        if (abnormal(Organ::Carotid)) {
            // Besides its line, the composer returns normalRemainder, which is added to the normal
            // list. An empty remainder adds nothing but still sets marked.
            const ComposerOutput out = composers.conclude(Organ::Carotid);
            addLine(out.text);
            addNormal(out.normalRemainder);
        } else {
            addNormal(u"双侧颈动脉"_s);
        }
    }

    // Eyes and testes: identical codes on both sides give one text for "双".
    void pair(Organ rightOrgan, Organ leftOrgan, const QString &bothName, const QString &rightName,
              const QString &leftName)
    {
        const bool r = selected(rightOrgan), l = selected(leftOrgan);
        const bool ra = abnormal(rightOrgan), la = abnormal(leftOrgan);
        if (r && l) {
            if (!ra && !la) {
                addNormal(bothName);
            } else if (ra && !la) {
                addLine(composers.conclude(rightOrgan, Right).text);
                addNormal(leftName);
            } else if (!ra && la) {
                addLine(composers.conclude(leftOrgan, Left).text);
                addNormal(rightName);
            } else if (s.codes(rightOrgan) != s.codes(leftOrgan)) {
                addLine(composers.conclude(rightOrgan, Right).text + composers.conclude(leftOrgan, Left).text);
            } else {
                addLine(composers.conclude(rightOrgan, Both).text);
            }
        } else if (r) {
            if (ra)
                addLine(composers.conclude(rightOrgan, Right).text);
            else
                addNormal(rightName);
        } else if (l) {
            if (la)
                addLine(composers.conclude(leftOrgan, Left).text);
            else
                addNormal(leftName);
        }
    }

    void breasts()
    {
        const bool r = selected(Organ::RightBreast), l = selected(Organ::LeftBreast);
        const bool ra = abnormal(Organ::RightBreast), la = abnormal(Organ::LeftBreast);
        // The breast composers get no side, so the side goes into the line prefix, giving for
        // example "1、右" followed by the composed text.
        const auto right = [&] { return composers.conclude(Organ::RightBreast).text; };
        const auto left = [&] { return composers.conclude(Organ::LeftBreast).text; };
        if (r && l) {
            if (!ra && !la) {
                addNormal(u"双侧乳房"_s);
            } else if (ra && !la) {
                addLine(u"、右"_s, right());
                addNormal(u"左侧乳房"_s);
            } else if (!ra && la) {
                addLine(u"、左"_s, left());
                addNormal(u"右侧乳房"_s);
            } else if (s.codes(Organ::RightBreast) != s.codes(Organ::LeftBreast)) {
                // With different codes the left text follows the right one after "左", on a single
                // line.
                addLine(u"、右"_s, right() + Left + left());
            } else {
                addLine(u"、双"_s, right());
            }
        } else if (r) {
            if (ra)
                addLine(u"、右"_s, right());
            else
                addNormal(u"右乳房"_s);
        } else if (l) {
            if (la)
                addLine(u"、左"_s, left());
            else
                addNormal(u"左乳房"_s);
        }
    }

    void kidneys()
    {
        const bool r = selected(Organ::RightKidney), l = selected(Organ::LeftKidney);
        const bool ra = abnormal(Organ::RightKidney), la = abnormal(Organ::LeftKidney);
        if (r && l) {
            if (!ra && !la) {
                addNormal(u"双肾双输尿管"_s);
            } else if (ra && !la) {
                // When one kidney is abnormal, the other side's ureter counts as normal. The
                // abnormal side's ureter counts as normal only when the composer sets ureterClear.
                const ComposerOutput right = composers.conclude(Organ::RightKidney, Right);
                addLine(right.text);
                addNormal(u"左肾"_s);
                ureterLeft = true;
                ureterRight = right.ureterClear;
            } else if (!ra && la) {
                const ComposerOutput left = composers.conclude(Organ::LeftKidney, Left);
                addLine(left.text);
                addNormal(u"右肾"_s);
                ureterRight = true;
                ureterLeft = left.ureterClear;
            } else if (s.codes(Organ::RightKidney) != s.codes(Organ::LeftKidney)) {
                const ComposerOutput right = composers.conclude(Organ::RightKidney, Right);
                const ComposerOutput left = composers.conclude(Organ::LeftKidney, Left);
                addLine(right.text + left.text);
                ureterRight = right.ureterClear;
                ureterLeft = left.ureterClear;
            } else {
                const ComposerOutput both = composers.conclude(Organ::RightKidney, Both);
                addLine(both.text);
                ureterRight = ureterLeft = both.ureterClear;
            }
        } else if (r) {
            if (ra) {
                const ComposerOutput right = composers.conclude(Organ::RightKidney, Right);
                addLine(right.text);
                ureterRight = right.ureterClear;
            } else {
                addNormal(u"右肾右输尿管"_s);
            }
        } else if (l) {
            if (la) {
                const ComposerOutput left = composers.conclude(Organ::LeftKidney, Left);
                addLine(left.text);
                ureterLeft = left.ureterClear;
            } else {
                addNormal(u"左肾左输尿管"_s);
            }
        }
        // Ureter names follow the kidney names. For example, right abnormal with ureterClear and
        // left normal leaves "左肾双输尿管" in the normal list. The normal names used when both kidneys
        // are normal or only one side is selected already include the ureters and leave both flags
        // false.
        if (ureterRight && ureterLeft)
            addNormal(u"双输尿管"_s);
        else if (ureterRight)
            addNormal(u"右输尿管"_s);
        else if (ureterLeft)
            addNormal(u"左输尿管"_s);
    }

    void seminalVesicle()
    {
        if (!selected(Organ::SeminalVesicle))
            return;
        if (abnormal(Organ::SeminalVesicle)) {
            const ComposerOutput out = composers.conclude(Organ::SeminalVesicle);
            addLine(out.text);
            addNormal(out.normalRemainder);
        } else {
            addNormal(u"双侧精囊"_s);
        }
    }

    void uterus()
    {
        if (!selected(Organ::Uterus))
            return;
        if (!abnormal(Organ::Uterus)) {
            addNormal(u"子宫"_s);
        } else if (codesAreExactly(s, Organ::Uterus, UterusPouchFluidEntry)) {
            // Fluid in the pouch alone leaves the uterus itself normal.
            addNormal(u"子宫"_s);
            pouchFluid = true;
        } else {
            // With any other code the composer line is written, and the composer's pouchFluid
            // decides whether the separate pouch-fluid line follows.
            const ComposerOutput out = composers.conclude(Organ::Uterus);
            addLine(out.text);
            pouchFluid = out.pouchFluid;
        }
    }

    // Early pregnancy as a closing phrase (W) unless something is abnormal;
    // a normal foetus as the closing phrase Y.
    void pregnancy()
    {
        // This follows the same pattern as uterus(). A normal or pouch-fluid-only early pregnancy
        // gives the closing phrase; anything else gives a composer line and no phrase.
        const auto early = [&](Organ o, int pouchEntry, const QString &phrase) {
            if (!abnormal(o)) {
                earlyPhrase = phrase;
            } else if (codesAreExactly(s, o, pouchEntry)) {
                earlyPhrase = phrase;
                pouchFluid = true;
            } else {
                const ComposerOutput out = composers.conclude(o);
                addLine(out.text);
                pouchFluid = out.pouchFluid;
            }
        };
        // Only one branch runs, so earlyPhrase and foetalPhrase are never both set.
        if (selected(Organ::VeryEarlyPregnancy)) {
            early(Organ::VeryEarlyPregnancy, VeryEarlyPouchFluidEntry, u"宫内早早孕。"_s);
        } else if (selected(Organ::EarlyPregnancy)) {
            early(Organ::EarlyPregnancy, EarlyPouchFluidEntry, u"宫内早孕。"_s);
        } else if (selected(Organ::EarlyMidPregnancy)) {
            if (abnormal(Organ::EarlyMidPregnancy))
                addLine(composers.conclude(Organ::EarlyMidPregnancy).text);
            else
                foetalPhrase = u"单活胎头位中孕（相当于孕周天）。"_s;
        } else if (selected(Organ::MidLatePregnancy)) {
            if (abnormal(Organ::MidLatePregnancy))
                addLine(composers.conclude(Organ::MidLatePregnancy).text);
            else
                foetalPhrase = u"单活胎头位中晚孕。"_s;
        }
    }

    void adnexa()
    {
        // This skip matches the one in Description, so the adnexa are left out of both texts
        // together.
        if (s.hasDisease(Organ::Uterus, UterusAdnexaNotShownEntry))
            return;
        const bool r = selected(Organ::RightAdnexa), l = selected(Organ::LeftAdnexa);
        const bool ra = abnormal(Organ::RightAdnexa), la = abnormal(Organ::LeftAdnexa);
        if (r && l) {
            if (!ra && !la) {
                addNormal(u"双侧附件"_s);
            } else if (ra && !la) {
                // The other side's normal name is passed so it can be left out when the output is
                // bilateral.
                oneSideAbnormal(composers.conclude(Organ::RightAdnexa), u"、右附件"_s, rightAdnexaNotShown,
                                u"左附件"_s);
            } else if (!ra && la) {
                oneSideAbnormal(composers.conclude(Organ::LeftAdnexa), u"、左附件"_s, leftAdnexaNotShown,
                                u"右附件"_s);
            } else if (s.codes(Organ::RightAdnexa) != s.codes(Organ::LeftAdnexa)) {
                const ComposerOutput right = composers.conclude(Organ::RightAdnexa);
                const ComposerOutput left = composers.conclude(Organ::LeftAdnexa);
                // A side whose composer has no finding becomes a not-shown remark. When both sides
                // have findings, a bilateral left output puts the right text on one "双附件" line.
                if (!right.flag && !left.flag) {
                    rightAdnexaNotShown = leftAdnexaNotShown = true;
                } else if (right.flag && !left.flag) {
                    addLine(u"、右附件"_s, right.text);
                    leftAdnexaNotShown = true;
                } else if (!right.flag && left.flag) {
                    addLine(u"、左附件"_s, left.text);
                    rightAdnexaNotShown = true;
                } else if (left.bilateral) {
                    addLine(u"、双附件"_s, right.text);
                } else {
                    addLine(u"、右附件"_s, right.text + u"左附件"_s + left.text);
                }
            } else {
                // With equal codes only the right composer is asked, and its text serves both
                // sides.
                const ComposerOutput both = composers.conclude(Organ::RightAdnexa);
                if (both.flag)
                    addLine(u"、双附件"_s, both.text);
                else
                    rightAdnexaNotShown = leftAdnexaNotShown = true;
            }
        } else if (r) {
            singleAdnexa(Organ::RightAdnexa, u"、右附件"_s, rightAdnexaNotShown, u"右附件"_s);
        } else if (l) {
            singleAdnexa(Organ::LeftAdnexa, u"、左附件"_s, leftAdnexaNotShown, u"左附件"_s);
        }
    }

    void oneSideAbnormal(const ComposerOutput &out, const QString &label, bool &notShown,
                         const QString &otherName)
    {
        if (out.bilateral)
            addLine(u"、双附件"_s, out.text);
        else if (out.flag)
            addLine(label, out.text);
        // notShown follows the flag alone, whatever bilateral says.
        notShown = !out.flag;
        if (!out.bilateral)
            addNormal(otherName);
    }

    void singleAdnexa(Organ o, const QString &label, bool &notShown, const QString &name)
    {
        if (!abnormal(o)) {
            addNormal(name);
            return;
        }
        const ComposerOutput out = composers.conclude(o);
        if (out.flag)
            addLine(out.bilateral ? u"、双附件"_s : label, out.text);
        else
            notShown = true;
    }

    // Organs that could not be seen, and the appendix and intestine when
    // normal, are named after the normal organs.
    void remarks()
    {
        // Remarks are comma-separated after any normal names or earlier remarks, and each one sets
        // marked.
        const auto remark = [&](bool flag, const QString &text) {
            if (!flag)
                return;
            if (!normal.isEmpty())
                normal += u"，"_s;
            normal += text;
            marked = true;
        };
        remark(gallbladderNotShown, u"餐后胆囊显示不清"_s);
        remark(pancreasNotShown, u"胰腺因胃肠气干扰显示不清"_s);
        remark(spleenNotShown, u"脾因肺下界掩盖显示不清"_s);
        remark(bladderNotShown, u"膀胱无尿显示不清"_s);
        remark(prostateNotShown, u"因膀胱不充盈，前列腺显示不清"_s);
        remark(appendixNormal, u"右下腹未见典型阑尾肿大声像"_s);
        // The intestine wording depends on its position: the first item reads "肠区扫查未见明显异常声像", a
        // later one gets a comma and "未发现".
        if (intestineNormal) {
            normal += normal.isEmpty() ? u"肠区扫查未见明显异常声像"_s : u"，肠区扫查未发现明显异常声像"_s;
            marked = true;
        }
        // Two sides not shown give one combined remark instead of two.
        if (rightAdnexaNotShown && leftAdnexaNotShown) {
            remark(true, u"膀胱不充盈，双附件显示不清"_s);
        } else {
            remark(rightAdnexaNotShown, u"右附件显示不清"_s);
            remark(leftAdnexaNotShown, u"左附件显示不清"_s);
        }
    }

    void bodySurface()
    {
        if (!selected(Organ::BodySurface))
            return;
        if (abnormal(Organ::BodySurface)) {
            const ComposerOutput out = composers.conclude(Organ::BodySurface);
            // An abnormal body surface gets a line only with the flag set, but it is marked either
            // way.
            if (out.flag)
                addLine(out.text);
            marked = true;
        } else {
            // This name already carries its own closing phrase and full stop.
            addNormal(u"肿胀处扫查未见明显异常声像。"_s);
        }
    }

    void legs()
    {
        const bool r = selected(Organ::RightLeg), l = selected(Organ::LeftLeg);
        const bool ra = abnormal(Organ::RightLeg), la = abnormal(Organ::LeftLeg);
        const auto right = [&] { return composers.conclude(Organ::RightLeg, Right).text; };
        const auto left = [&] { return composers.conclude(Organ::LeftLeg, Left).text; };
        if (r && l) {
            if (!ra && !la) {
                // The leg names are full sentences. In mixed cases the normal side is named and
                // the abnormal side gets a numbered line.
                addNormal(u"双下肢血管扫查未见明显异常声像。"_s);
            } else if (ra && !la) {
                addNormal(u"左下肢血管扫查未见明显异常声像。"_s);
                addLine(right());
            } else if (!ra && la) {
                addNormal(u"右下肢血管扫查未见明显异常声像。"_s);
                addLine(left());
            } else {
                addLine(right() + left());
            }
        } else if (r) {
            if (ra)
                addLine(right());
            else
                addNormal(u"右下肢血管扫查未见明显异常声像。"_s);
        } else if (l) {
            if (la)
                addLine(left());
            else
                addNormal(u"左下肢血管扫查未见明显异常声像。"_s);
        }
    }

    // The numbered lines, then the normal organs (or the pregnancy phrase)
    // as the last numbered line, which carries no line break.
    QString assemble() const
    {
        // The final line, if any, takes number n + 1.
        const QString next = QString::number(n + 1) + u"、"_s;
        if (!foetalPhrase.isEmpty() && marked) {
            const QString mother = normal.isEmpty() ? QString() : u"母体"_s + normal;
            return n > 0 ? lines + next + foetalPhrase + mother : foetalPhrase + mother;
        }
        // Without a pregnancy phrase, the normal list becomes line n + 1. When the list is empty,
        // the text ends with the last line's CrLf.
        if (foetalPhrase.isEmpty() && earlyPhrase.isEmpty() && marked) {
            if (n > 0)
                return lines + (normal.isEmpty() ? QString() : next + normal);
            return normal;
        }
        // A foetal phrase with nothing else marked stands alone, unnumbered.
        if (!foetalPhrase.isEmpty())
            return foetalPhrase;
        // The early phrase is followed directly by the normal list, without "母体".
        if (!earlyPhrase.isEmpty() && marked)
            return n > 0 ? lines + next + earlyPhrase + normal : earlyPhrase + normal;
        if (!earlyPhrase.isEmpty())
            return earlyPhrase;
        return {};
    }

    const OrganSelection &s;
    const Composers composers;
    // n counts the numbered lines, and lines holds them in order, each ending with CrLf.
    int n = 0;
    QString lines;
    // normal holds the normal organ names, the closing phrase and the remarks, in that order.
    QString normal;
    QString earlyPhrase;   // W
    QString foetalPhrase;  // Y
    // marked records that something besides a pregnancy phrase is to be reported. It decides in
    // assemble() whether the lines and the normal list are used at all.
    bool marked = false;
    // These are set while walking the organs and read only by remarks().
    bool gallbladderNotShown = false;
    bool pancreasNotShown = false;
    bool spleenNotShown = false;
    bool bladderNotShown = false;
    bool prostateNotShown = false;
    bool rightAdnexaNotShown = false;
    bool leftAdnexaNotShown = false;
    bool appendixNormal = false;
    bool intestineNormal = false;
    // When set, run() adds the separate pouch-fluid line after the adnexa.
    bool pouchFluid = false;
    // These are filled by kidneys() from the composers' ureterClear output and turned into ureter
    // names at its end.
    bool ureterRight = false;
    bool ureterLeft = false;
};

// GenerateQuickNote() chooses this text only for early-mid or mid-late pregnancy; the
// early-pregnancy boxes get the general note.
const QString ObstetricNote = u"胎方位、胎心、脐带绕颈、羊水量仅反映探查时的情况。受胎儿体位、透声条件等因素限制未能完全探查到胎儿颅内细微结构及五官（双眼、双耳、鼻、口唇）、手指、脚指等小器官细微结构情况。胆脾胰尚未能清楚显示。双肾受体位、遮挡等因素影响不能保证同时探及。孕18周后因各种影响因素不能保证所检查项目均能完整检查到。孕30周后因宫内拥挤等因素，未能保证完整探查到四肢情况。心脏畸形不能完全排出。"_s;
const QString GeneralNote = u"肥胖者及部分老年人组织透声性差可能明显影响图象清晰度。消瘦、畸形、胃肠胀气、腹肌紧张、行动不便、不配合等可增加超声扫查盲区。某些脏器如胆囊管、输尿管、输卵管、阑尾通常不能显示，仅明显肿大扩张时方可能显示。含气空腔脏器如胃肠多不能显示，填充液体排空气体后方可显示。胆囊、胰腺建议空腹检查。膀胱、前列腺、子宫附件建议充盈膀胱后检查。"_s;

} // namespace

// A fresh Description is built for each call, so no state carries over between reports.
QString GenerateQuickDescription(const OrganSelection &selection, bool colourReportMode,
                                 const ComposerRegistry &composers)
{
    return Description(selection, colourReportMode, composers).run();
}

QString GenerateQuickConclusion(const OrganSelection &selection, bool colourReportMode,
                                const ComposerRegistry &composers)
{
    return Conclusion(selection, colourReportMode, composers).run();
}

// The overloads without a registry use ComposerRegistry::standard().
QString GenerateQuickDescription(const OrganSelection &selection, bool colourReportMode)
{
    return GenerateQuickDescription(selection, colourReportMode, ComposerRegistry::standard());
}

QString GenerateQuickConclusion(const OrganSelection &selection, bool colourReportMode)
{
    return GenerateQuickConclusion(selection, colourReportMode, ComposerRegistry::standard());
}

// The second parameter is ignored. The note depends only on the two foetal pregnancy boxes.
QString GenerateQuickNote(const OrganSelection &selection, bool)
{
    const bool foetal = selection.isSelected(Organ::EarlyMidPregnancy) || selection.isSelected(Organ::MidLatePregnancy);
    return foetal ? ObstetricNote : GeneralNote;
}

// Only the profile value "1" selects the non-colour report; every other value gives colour mode.
bool ColourReportModeFromProfile(const QString &bgdlx)
{
    return bgdlx != u"1"_s;
}
