/*
 * Turns an OrganSelection into the findings text of the quick template. Normal holds the fixed
 * sentence of each organ when it is normal; abnormal organs take the text their composer
 * describes. Description walks the organs in run()'s order, appending to mother, while the foetus
 * is kept apart in foetalText. Two flags steer the general colour-Doppler sentence: described
 * (something written that calls for it) and cdfiCovered (a CDFI statement already written). That
 * sentence is added after the adnexa, only in colour mode. result() joins the foetus and mother
 * parts under headings when both are present.
 */
#include "QuickGeneratorParts.h"

using namespace Qt::StringLiterals;
using namespace QuickParts;

namespace {

// ---------------------------------------------------------------------------
// Fixed findings texts: the normal sentence of each organ and the sentences
// of the boxes that have no composer.
// ---------------------------------------------------------------------------
namespace Normal {

const QString EarlyMidFoetus = u"宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，脊柱排列规整，顶臀长mm，股骨长mm，可见胎心博动及胎动，心率次/分，律齐，胎盘0级附着于壁，厚mm，羊水深径mm。"_s;
const QString MidLateFoetusBefore = u"宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室未见扩张，后颅窝池未见增宽，无脐带绕颈，脊柱连续整齐，股骨长mm，四腔心切面可见，心率次/分，律齐，双侧胎肺呈均匀中等回声，腹壁完整，肝脏、胃泡、肾、膀胱可见，腹围mm，胎盘位于子宫壁，厚mm，成熟度级，下缘距宫颈内口mm，羊水深径mm，羊水指数mm，脐带可见2根脐动脉及1根脐静脉"_s;
const QString MidLateFoetusCdfi = u"，脐动脉血流S/D=。"_s;
const QString MidLateFoetusAfter = u"受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。"_s;

const QString Heart = u"心脏各房室不大，心室壁不厚，室间隔与左室后壁运动协调，各瓣膜形态运动未见明显异常，心包腔未见异常"_s;
const QString HeartCdfi = u"，CDFI各瓣口未探及异常血流信号。"_s;

const QString Carotid = u"双侧颈总动脉、颈内动脉及颈外动脉和椎动脉走行正常，管腔内径测值正常，管壁光滑，内中膜不厚，管腔内未见明显异常回声"_s;
const QString CarotidCdfi = u"。CDFI双侧颈动脉、椎动脉彩色血流充盈良好，频谱形态正常，血流速度、阻力指数、搏动指数等在正常范围。"_s;

const QString BothEyes = u"双眼大小形态及结构正常，层次清晰，晶状体和玻璃体透声好，球后组织及视神经显示清晰"_s;
const QString RightEyeBeside = u"右眼大小形态及结构正常，层次清晰，晶状体和玻璃体透声好，球后组织及视神经显示清晰"_s;
const QString LeftEyeBeside = u"左眼大小形态及结构正常，层次清晰，晶状体和玻璃体透声好，球后组织及视神经显示清晰"_s;
const QString RightEyeAlone = u"右眼大小形态及结构正常，右眼层次清晰，晶状体和玻璃体透声好，球后组织及视神经显示清晰"_s;
const QString LeftEyeAlone = u"左眼大小形态及结构正常，左眼层次清晰，晶状体和玻璃体透声好，球后组织及视神经显示清晰"_s;
const QString EyeCdfi = u"，CDFI眼球壁无血流信号，视网膜中央动静脉可见。"_s;

const QString Thyroid = u"甲状腺大小形态正常，右侧叶mmXmmXmm，甲状腺左侧叶mmXmmXmm，峡部mm，腺体组织回声均匀，未见占位性病变。"_s;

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

const QString GeneralCdfi = u"CDFI：上述脏器未探及异常血流信号。"_s;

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
    // QString::replace changes every occurrence, so both paragraphs, arteries and veins, take the
    // given side.
    return QString(Normal::Leg).replace(u"右侧"_s, side);
}

// ---------------------------------------------------------------------------
// Findings
// ---------------------------------------------------------------------------
class Description
{
public:
    Description(const OrganSelection &selection, bool useColour, const ComposerRegistry &registry)
        : s(selection), colour(useColour), composers(selection, useColour, registry)
    {
    }

    // Effusions, body surface and legs are written after the general CDFI check, so they neither
    // need it nor prevent it.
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
    // Without colour, the CDFI clause is replaced by a full stop that closes the sentence.
    // Example: Normal::Heart + "。".
    QString cdfi(const QString &clause) const { return colour ? clause : u"。"_s; }
    bool selected(Organ o) const { return s.isSelected(o); }
    bool abnormal(Organ o) const { return s.isAbnormal(o); }

    // Writes an abnormal organ's composer text and takes its CDFI statement.
    QString composed(Organ o, const QString &side = {})
    {
        const ComposerOutput out = composers.describe(o, side);
        // A composer flag marks text that already holds a CDFI statement. Once set, cdfiCovered is
        // never cleared.
        cdfiCovered |= out.flag;
        return out.text;
    }

    void write(const QString &text)
    {
        mother += text;
        // Set even for an empty text. result() then still returns the mother part.
        motherPresent = true;
    }

    void foetus()
    {
        // Only one foetus box is used, with early-mid taking precedence. An abnormal foetus text
        // comes straight from describe(), so its flag does not affect cdfiCovered.
        if (selected(Organ::EarlyMidPregnancy)) {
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
                // Only the normal mid-late sentence counts as CDFI coverage. The normal early-mid
                // sentence has no CDFI clause.
                cdfiCovered = true;
            }
            foetusPresent = true;
        }
    }

    void heart()
    {
        if (!selected(Organ::Heart))
            return;
        // heart() never sets described, so a heart alone does not bring in the general CDFI
        // sentence. An abnormal heart text is followed by a blank line.
        if (abnormal(Organ::Heart)) {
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
            // The normal carotid paragraph ends with its own line break.
            write(Normal::Carotid + cdfi(Normal::CarotidCdfi) + CrLf);
            cdfiCovered = true;
        }
    }

    void eyes()
    {
        const bool r = selected(Organ::RightEye), l = selected(Organ::LeftEye);
        if (!r && !l)
            return;
        // eyeCdfi is computed once and used for every normal eye sentence below.
        const QString eyeCdfi = cdfi(Normal::EyeCdfi);
        const bool ra = abnormal(Organ::RightEye), la = abnormal(Organ::LeftEye);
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
        // Set for every eye case, including two abnormal eyes whose composers gave no CDFI
        // statement.
        cdfiCovered = true;
        described = true;
    }

    // An organ written on its own: its composer text or its normal sentence.
    // A text equal to notShown (the organ could not be seen) describes nothing.
    void single(Organ o, const QString &normal, const QString &notShown = {})
    {
        // An abnormal text equal to notShown is still written but does not set described. Example:
        // the pancreas composer returns exactly "胰腺因胃肠气干扰显示不清。". If notShown is empty, every
        // abnormal text counts.
        if (!selected(o))
            return;
        if (abnormal(o)) {
            const QString text = composed(o);
            write(text);
            if (notShown.isEmpty() || text != notShown)
                described = true;
        } else {
            write(normal);
            described = true;
        }
    }

    void breasts()
    {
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

    // Kidneys pass false, so two abnormal kidneys are always written side by side, even with equal
    // codes. Testes pass true and may be joined.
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
        // appendix() does not set described. An abnormal appendix's composer flag still updates
        // cdfiCovered, through composed().
        if (!selected(Organ::Appendix))
            return;
        write(abnormal(Organ::Appendix) ? composed(Organ::Appendix) : Normal::Appendix);
    }

    void earlyPregnancy()
    {
        // A very early pregnancy takes precedence, and single() applies the normal/abnormal
        // choice.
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
        const bool r = selected(Organ::RightAdnexa), l = selected(Organ::LeftAdnexa);
        const bool ra = abnormal(Organ::RightAdnexa), la = abnormal(Organ::LeftAdnexa);
        if (r && l) {
            if (!ra && !la) {
                write(Normal::BothAdnexa);
            } else if (ra && !la) {
                const ComposerOutput right = adnexa(Organ::RightAdnexa);
                // A bilateral result is written alone, with no side prefix and no normal sentence
                // for the other side.
                write(right.bilateral ? right.text : Right + right.text + Normal::LeftAdnexa);
            } else if (!ra && la) {
                const ComposerOutput left = adnexa(Organ::LeftAdnexa);
                write(left.bilateral ? left.text : Normal::RightAdnexa + Left + left.text);
            } else {
                const ComposerOutput right = adnexa(Organ::RightAdnexa);
                const ComposerOutput left = adnexa(Organ::LeftAdnexa);
                // When both sides are abnormal, a bilateral left result replaces both sides: its
                // own text if flagged, otherwise the right text.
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
        // Set for any selected adnexa, normal or abnormal.
        if (r || l)
            described = true;
        // The ovulation sentence is written even when no adnexa box is ticked. It is skipped only
        // by the early return above.
        if (selected(Organ::Ovulation))
            write(Normal::Ovulation);
    }

    // Does the same work as composed(), but returns the whole output, because the callers need
    // bilateral.
    ComposerOutput adnexa(Organ o)
    {
        const ComposerOutput out = composers.describe(o);
        cdfiCovered |= out.flag;
        return out;
    }

    void effusions()
    {
        if (s.pleuralEffusion())
            write(Normal::PleuralEffusion);
        if (s.abdominalEffusion())
            write(Normal::AbdominalEffusion);
    }

    void bodySurface()
    {
        if (!selected(Organ::BodySurface))
            return;
        // The body surface composer text is taken as is. Its flag does not touch cdfiCovered.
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
        // A line break separates the leg text from earlier content only when mother is not empty.
        const QString nl = mother.isEmpty() ? QString() : CrLf;
        const bool ra = abnormal(Organ::RightLeg), la = abnormal(Organ::LeftLeg);
        const auto right = [&] { return composers.describe(Organ::RightLeg, Right).text; };
        const auto left = [&] { return composers.describe(Organ::LeftLeg, Left).text; };
        if (r && l) {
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
        // Headings and a blank line are used only when both parts exist. Otherwise the part
        // present is returned bare.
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
    QString foetalText;
    QString mother;
    bool foetusPresent = false;
    bool motherPresent = false;
    // described is true when something written calls for the general CDFI sentence. It is read
    // once in run().
    bool described = false;
    bool cdfiCovered = false;
};

} // namespace

// Each call builds a fresh Description, because its flags start false and are never reset.
QString QuickParts::quickDescription(const OrganSelection &selection, bool colour, const ComposerRegistry &composers)
{
    return Description(selection, colour, composers).run();
}
