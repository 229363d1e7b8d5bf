// Description and conclusion composers of the stomach, liver, gallbladder,
// pancreas, spleen, appendix and intestine. Entry numbers are those of the
// organ's disease list; "c(colour, bMode)" is a colour-Doppler clause and
// its B-mode replacement.

#include "ComposerText.h"
#include "OrganComposer.h"

using namespace Qt::StringLiterals;
using ComposerText::Ticks;

namespace {

// A part of a findings text: it starts with its default and ticked entries
// replace, extend or empty it, in the order the changes are applied.
class Slot : public QString
{
public:
    // Implicit from a string, so a slot starts from its default sentence. The empty default adds
    // nothing when slots are concatenated. Each later call acts on whatever the earlier calls
    // left.
    Slot(const QString &text = {}) : QString(text) {}
    // A ticked entry overwrites everything so far, appended text included, so of several ticked
    // replacements the last one called stands.
    void replaceWhen(bool ticked, const QString &text)
    {
        if (ticked)
            QString::operator=(text);
    }
    // Appends made before a later replaceWhen or clearWhen are lost, so the order of calls is part
    // of each organ's rules.
    void appendWhen(bool ticked, const QString &text)
    {
        if (ticked)
            QString::append(text);
    }
    void clearWhen(bool ticked)
    {
        if (ticked)
            QString::clear();
    }
};

// One conclusion term per entry, in the order they are written.
struct Term
{
    int entry;
    const char16_t *text;
};

// Walks the table in its own row order, not by entry number, so a table's row order is the order
// of the conclusion terms.
template<size_t N>
QStringList tickedTerms(const Ticks &t, const Term (&terms)[N])
{
    QStringList written;
    for (const Term &term : terms)
        if (t(term.entry))
            written << QString::fromUtf16(term.text);
    return written;
}

// Terms joined with 伴; the finding is that some term was written.
ComposerOutput joinedConclusion(const QStringList &terms)
{
    // With no ticked term the text is "。" alone and the flag is false.
    ComposerOutput out;
    out.text = ComposerText::joinWithBan(terms);
    out.flag = !terms.isEmpty();
    return out;
}

// Holds a reference to the input, so it is only used inside the composer call that built it.
struct Clause
{
    const ComposerInput &in;
    QString operator()(const QString &colour, const QString &bMode) const
    {
        return ComposerText::clause(in, colour, bMode);
    }
};

// ===========================================================================
// 1. Stomach
// ===========================================================================

ComposerOutput describeStomach(const ComposerInput &in)
{
    const Ticks t(in.codes);
    const Clause c{in};

    Slot cardia(u"贲门形态规整，液体通过顺利，"_s);
    // Entry 10 replaces the normal cardia sentence; entry 14's varices are appended to whichever
    // of the two stands.
    cardia.replaceWhen(t(10), u"贲门管壁增厚形态失常层次不清，局部见一不均质低回声包块突向管腔，大小mmXmmXmm，管腔明显变窄，液体通过缓慢或受阻，CDFI增厚管壁内见多条细条状彩色血流，"_s);
    cardia.appendWhen(t(14), u"贲门胃底部粘膜下见多条管状无回声，管径约mm，部分扭曲成团，向胃腔内突起"_s
                                 + c(u"，CDFI内见丰富的血流信号，PW为低速静脉频谱，"_s, u"，"_s));

    Slot retention(u"胃内未见潴留食物，"_s);
    retention.replaceWhen(t(12), u"胃内见大量潴留食物，"_s);

    Slot ptosis;
    // Empty unless entry 1 is ticked, so a stomach without ptosis gets no words here.
    ptosis.replaceWhen(t(1), u"胃小弯位于脐下mm，胃下界位于脐下mm，"_s);

    Slot wall(u"胃壁厚度正常，"_s);
    wall.replaceWhen(t(2), u"胃部胃壁呈弥漫性、均匀性、对称性增厚，回声减低，"_s);
    // Entry 5 removes the wall sentence, entry 2's replacement included; the mucosa slot below
    // writes entry 5's text instead.
    wall.clearWhen(t(5));

    // Later entries win: with 2 and 4 ticked, entry 4's wording stands, and entry 5, applied last,
    // overrides all of them.
    Slot mucosa(u"粘膜皱襞无明显增粗，"_s);
    mucosa.replaceWhen(t(2), u"粘膜明显水肿，皱襞肿胀，胃部胃腔相对变小，"_s);
    mucosa.replaceWhen(t(3), u"粘膜稍水肿，皱襞略肿胀，以胃小弯或胃窦部改变明显，"_s);
    mucosa.replaceWhen(t(4), u"粘膜层变薄，皱襞稀少，以胃体部或胃窦部改变明显，"_s);
    mucosa.replaceWhen(t(5), u"粘膜层增厚回声粗糙，可见粘膜呈绒球样中高回声团突入胃腔，肌层回声正常，"_s);

    // Shared by the tumours of entries 11 and 12; in B mode it is just "，".
    const QString tumourClause = c(u"，CDFI增厚胃壁内见多条细条状彩色血流，"_s, u"，"_s);
    Slot lesions;
    lesions.appendWhen(t(7), u"胃局部胃壁呈低回声增厚，范围约mmXmm，粘膜面可见一mmXmm凹陷，表面附着少量不规则强回声斑，局部壁层次不清，病灶周边粘膜皱襞增粗，"_s);
    lesions.appendWhen(t(9), u"胃部见一中/低回声小肿块，大小mmXmm，自粘膜面向胃腔内隆起，表面尚光滑，随蠕动而移动但不消失，"_s);
    lesions.appendWhen(t(11), u"胃壁局限性不规则增厚，最厚达mm，范围达mm，层次紊乱回声减低，其粘膜面见一mm深的火山口状凹陷，表面见强回声斑块附着，浆膜连续（或不连续，和周围组织粘连浸润）"_s
                                  + tumourClause);
    lesions.appendWhen(t(12), u"幽门管处胃壁不规则增厚，呈一mmXmmXmm包块，层次不清，粘膜破溃，表面高低不平，管腔明显变窄"_s
                                  + tumourClause);
    lesions.appendWhen(t(13), u"胃部胃壁粘膜下见一欠类圆形低回声实性团块，大小mmXmmXmm，边界清晰，局部粘膜完整//局部粘膜表面见一mm溃疡凹陷，周围胃壁层次清晰"_s
                                  + c(u"，CDFI病灶内血流信号丰富，"_s, u"，"_s));
    // The no-mass sentence is written only when none of the five lesion entries is ticked, so it
    // never stands beside a lesion.
    lesions.replaceWhen(t.none({7, 9, 11, 12, 13}), u"未见明显肿块和溃疡灶，"_s);

    Slot peristalsis(u"胃蠕动正常，"_s);
    peristalsis.replaceWhen(t(2), u"胃壁蠕动减弱，"_s);
    // A tumour of entry 11 or 12 overrides entry 2's weakened peristalsis.
    peristalsis.replaceWhen(t.any({11, 12}), u"病灶胃壁蠕动僵硬，"_s);

    Slot pylorus(u"幽门开放自然，"_s);
    pylorus.replaceWhen(t(2), u"幽门管关闭欠佳，"_s);
    // With entry 12 the pyloric mass text stands alone and the pylorus sentence is dropped, even
    // over entry 2's wording.
    pylorus.clearWhen(t(12));

    Slot bulb(u"十二指肠球形态大小及内部回声未见异常。"_s);
    bulb.replaceWhen(t(6), u"十二指肠球部形态尚规则，面积变小，粘膜增厚水肿，未见明显溃疡灶，球部充盈有激惹征象。"_s);
    bulb.replaceWhen(t(8), u"十二指肠球部形态欠规则，面积偏小，其前壁可见mmXmm的附壁强回声斑，局部壁呈低回声增厚，球壁粘膜皱襞略增粗。"_s);

    // The water load reads "600mm" here, unlike the normal sentence.
    ComposerOutput out;
    // Every bulb sentence ends in "。"; finishSentences turns each inner "。" into "，" and keeps
    // that one as the final stop.
    out.text = ComposerText::finishSentences(u"胃饮水600mm扫查，"_s + cardia + retention + ptosis
                                             + u"胃壁层次均匀清晰连续，"_s + wall + mucosa + lesions
                                             + peristalsis + pylorus + bulb);
    // Only the tumour and varices entries 11 to 14 set the flag; entries 1 to 10, the cardia mass
    // of 10 included, leave it false.
    out.flag = t.any({11, 12, 13, 14});
    return out;
}

// Rows are in entry order, so the stomach conclusion lists its terms by entry number.
const Term StomachTerms[] = {
    {1, u"胃下垂"},
    {2, u"急性糜烂性胃炎"},
    {3, u"慢性浅表性胃炎"},
    {4, u"慢性萎缩性胃炎"},
    {5, u"慢性肥厚性胃炎"},
    {6, u"十二指肠球炎"},
    {7, u"胃溃疡声像"},
    {8, u"十二指肠溃疡声像"},
    {9, u"胃粘腊隆起样病变（胃息肉可能）"},
    {10, u"贲门部实质性肿块伴贲门狭窄（贲门Ca可能）"},
    {11, u"胃壁实质性肿块（胃Ca可能）"},
    {12, u"幽门管实质性肿块伴幽门梗阻（幽门Ca可能）"},
    {13, u"粘膜下实质性占位（胃间质瘤可能）"},
    {14, u"贲门胃底静脉曲张"},
};

ComposerOutput concludeStomach(const ComposerInput &in)
{
    return joinedConclusion(tickedTerms(Ticks(in.codes), StomachTerms));
}

// ===========================================================================
// 2. Liver
// ===========================================================================

// Focal lesions, appended to the parenchyma in this order: fragment and
// colour clause (B mode "。"); no clause where the fragment stands alone.
struct Lesion
{
    // A null colourClause means the fragment is appended alone, in colour and B mode alike.
    int entry;
    const char16_t *fragment;
    const char16_t *colourClause;
};

// Entries 7 and 8 carry no clause: entry 7's fragment ends in "，" and entry 8's in "。", so they
// join the following text as they stand.
const Lesion LiverLesions[] = {
    {5, u"肝叶实质内探及一类圆形薄壁囊肿，大小mmXmmXmm，内透声好，后方回声增强",
     u"，CDFI囊肿内无彩色血流信号。"},
    {6, u"肝叶实质内探及一类圆形低中高回声团块，大小mmXmmXmm，内部回声欠均匀，边缘回声清晰略增强无声晕",
     u"，CDFI病灶内部及周边未见血流信号。"},
    {7, u"肝叶实质内探及一强回声团伴声影，大小mmXmm，", nullptr},
    {8, u"肝叶探及沿肝内胆管走行方向分布的斑点样、串珠样、条带样强回声。", nullptr},
    {14, u"肝叶实质内探及一不均质低回声区，大小mmXmmXmm，边缘模糊，后方回声无明显改变",
     u"，CDFI病灶周边血流丰富。"},
    {15, u"肝叶实质内探及一混合回声区，大小mmXmmXmm，边缘模糊，周围有mm宽环形低回声带，内部不规则无回声区内散在斑片状高回声",
     u"，CDFI病灶周边血流丰富。"},
    {16, u"肝叶实质内探及一无回声区，大小mmXmmXmm，边缘模糊，周围有mm宽环形低回声带，内壁不整，无回声区内漂浮点状低回声",
     u"，CDFI病灶周边血流丰富。"},
    {17, u"肝叶见一类圆形/不规则形欠均质低回声区，大小mmXmmXmm，边界欠/清晰，无包膜无声晕，后方回声无明显改变",
     u"，CDFI：病灶内部及周边未见明显的血流信号。"},
    {18, u"肝叶见一形态欠规则高/低/等回声区，大小mmXmmXmm，边界清晰，无声晕，病灶中央可见星芒样发出细条索样高回声向周围放射状分布",
     u"，CDFI：病灶中央有粗大动脉向四周放射，呈高速低阻动脉血流。"},
    {21, u"肝叶见一类圆形低/等/高回声区，大小mmXmmXmm，内部回声均匀细密，边界清晰有包膜，后方回声无改变",
     u"，CDFI：病灶内见丰富点条状血流信号，其周边可见彩色血流环绕或分支进入病灶内，PW可探及持续低速静脉频谱及低速低阻动脉频谱。"},
    {22, u"肝叶实质内探及一类圆形欠均质回声团块，大小mmXmmXmm，边缘有低回声晕",
     u"，CDFI团块周边见彩色血流绕行，内部未见明显血流信号。//CDFI团块周边见彩色血流环绕，内部血流信号丰富，呈高速高阻频谱。"},
    {23, u"肝叶实质内探及一类圆形欠均质回声团块，大小mmXmmXmm，边界模糊，团块周围肝内胆管壁增厚向管腔隆起，病灶阻塞胆管致远端小胆管扩张",
     u"，CDFI团块内部血流稀少。"},
    {24, u"肝叶实质内探及多个类圆形欠均质高/等/低回声团块，最大的mmXmmXmm，边界欠清有声晕呈靶环征，内部回声不均",
     u"，CDFI团块周边见彩色血流绕行，内部未见明显血流信号。"},
};

ComposerOutput describeLiver(const ComposerInput &in)
{
    const Ticks t(in.codes);
    const Clause c{in};

    Slot size(u"肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，"_s);
    size.replaceWhen(t(1), u"肝脏增大，左叶前后径mm，右叶最大斜径mm，"_s);

    Slot capsule(u"被膜光滑连续，"_s);
    capsule.replaceWhen(t(20), u"表面不光滑呈波浪状，"_s);

    Slot edge;
    edge.replaceWhen(t(20), u"肝缘钝，"_s);

    // The diffuse entries are applied in the order 19, then 3 or 2, then 4, then 20, each
    // replacing the last: with 2 and 20 ticked the slot reads "实质回声粗糙增强，".
    Slot parenchyma(u"实质回声均匀，"_s);
    parenchyma.replaceWhen(t(19), u"实质回声弥漫性增粗，"_s);
    // Entry 3 takes precedence over entry 2: its sentence replaces unconditionally and the else
    // branch, which would write entry 2's, is skipped.
    if (t(3))
        parenchyma.replaceWhen(true, u"实质回声细密增强，深部肝组织回声衰减，肝叶实质内见一不规则均匀低回声区，范围mmXmm，边缘清晰无声晕，低回声区无血管绕行或中断现象。"_s);
    else
        parenchyma.replaceWhen(t(2), u"实质回声细密增强，深部肝组织回声衰减。"_s);
    parenchyma.replaceWhen(t(4), u"实质回声减低均匀，"_s);
    parenchyma.replaceWhen(t(20), u"实质回声粗糙增强，"_s);
    // Focal lesions are appended after the diffuse wording in table order, so they survive every
    // replacement above.
    for (const Lesion &lesion : LiverLesions) {
        // In colour mode the lesion's clause follows its fragment, in B mode "。"; a lesion without
        // a clause gets nothing added.
        const QString clause = lesion.colourClause ? c(QString::fromUtf16(lesion.colourClause), u"。"_s) : QString();
        parenchyma.appendWhen(t(lesion.entry), QString::fromUtf16(lesion.fragment) + clause);
    }

    // Ducts that are dilated or blocked are described elsewhere.
    Slot ducts(u"肝脏管状结构无扩张，"_s);
    ducts.replaceWhen(t.any({3, 2}), u"肝脏管状结构无扩张/不欠清晰，"_s);
    // The duct sentence is dropped for entries 4, 9, 10, 11, 20, 23 and 25, and for the
    // dilatations of 12 and 13 under the same conditions that let their own sentences be written
    // below.
    ducts.clearWhen(t.any({4, 9, 10, 11, 20, 23, 25}) || (t(12) && !t(9)) || (t(13) && t.none({10, 11, 25})));

    Slot hepaticVeins;
    // Entry 20's narrowed veins override entry 4's widened ones when both are ticked.
    hepaticVeins.replaceWhen(t(4), u"肝静脉增宽，内径mm,"_s);
    hepaticVeins.replaceWhen(t(20), u"肝静脉变细走行迂曲，"_s);

    Slot intrahepaticDucts;
    intrahepaticDucts.replaceWhen(t(9), u"左右肝管内探及一等/高回声团伴声影，大小mmXmm，阻塞部位以上肝管扩张，"_s);
    // Entry 12's dilatation is written only without entry 9, whose stone sentence already speaks
    // of the dilated ducts above it.
    intrahepaticDucts.replaceWhen(t(12) && !t(9), u"肝内胆管树叉样扩张，"_s);

    // Written in every case, with its measurement left as a bare unit.
    const QString portalVein = u"门静脉主干内径mm，"_s;

    Slot commonDuct;
    // Entry 11 replaces entry 10; entry 13's dilated duct is written only when none of 10, 11 and
    // 25 is ticked, so it never replaces their sentences.
    commonDuct.replaceWhen(t(10), u"肝外胆管管腔增宽，内径mm，内探及一等/高回声团伴声影，大小mmXmm。"_s);
    commonDuct.replaceWhen(t(11), u"肝外胆管内探及一条平行双线状强回声带，宽2—5mm，前端圆钝，有蠕动，近端胆管轻度扩张。"_s);
    commonDuct.replaceWhen(t(13) && t.none({10, 11, 25}), u"肝外胆管增宽，内径mm，远端因胃肠气体干扰未显示。"_s);
    // Entry 25 is appended, so it follows the stone or worm sentence of 10 or 11 when both are
    // ticked.
    commonDuct.appendWhen(t(25), u"肝外胆管扩张，内径mm，胆总管末端见一不规则不均质低回声团块，大小mmXmmXmm，边缘模糊"_s
                                     + c(u"，CDFI内部见点状血流信号。"_s, u"。"_s));
    // Where no duct finding wrote anything, the plain diameter sentence stands.
    commonDuct.replaceWhen(commonDuct.isEmpty(), u"肝外胆管内径mm。"_s);

    ComposerOutput out;
    out.text = ComposerText::finishSentences(size + capsule + edge + parenchyma + ducts + hepaticVeins
                                             + intrahepaticDucts + portalVein + commonDuct);
    // Only the focal lesions other than the calcification (7) and the duct stones (8), plus the
    // ampullary mass (25), set the flag; diffuse changes and dilatations leave it false.
    out.flag = t.any({5, 6, 14, 15, 16, 17, 18, 21, 22, 23, 24, 25});
    return out;
}

ComposerOutput concludeLiver(const ComposerInput &in)
{
    const Ticks t(in.codes);
    QStringList terms;
    // Terms are kept in the order of the calls below, not by entry number, so cirrhosis and the
    // tumours come before enlargement.
    const auto term = [&](bool written, const QString &text) {
        if (written)
            terms << text;
    };
    // Entry 3 is named instead of plain fatty liver, as in the description.
    if (t(3))
        term(true, u"非均匀性脂肪肝（脂肪肝中存在局部相对正常肝组织）"_s);
    else
        term(t(2), u"脂肪肝"_s);
    term(t(20), u"肝硬化"_s);
    // The coarse-parenchyma term stands only when no cirrhosis (20), fatty liver of entry 2 or
    // congestion (4) is ticked.
    term(t(19) && t.none({20, 2, 4}), u"肝实质回声弥漫性增粗（慢性肝病可能）"_s);
    term(t(4), u"肝淤血"_s);
    term(t(21), u"肝实质性占位（肝腺瘤可能）"_s);
    term(t(22), u"肝实质性占位（肝细胞Ca可能）"_s);
    term(t(23), u"肝实质性占位（肝胆管Ca可能）"_s);
    term(t(24), u"肝实质性占位（肝转移Ca可能）"_s);
    term(t(1), u"肝增大"_s);
    term(t(5), u"肝囊肿"_s);
    term(t(6), u"肝实质性占位（肝血管瘤可能）"_s);
    term(t(7), u"肝内钙化块"_s);
    term(t(14), u"肝内低回声病灶（肝脓肿早期可能）"_s);
    term(t(15), u"肝内混合回声病灶（肝脓肿不全液化可能）"_s);
    term(t(16), u"肝内囊性病灶（肝脓肿完全液化可能性大）"_s);
    term(t(17), u"肝内低回声病灶（肝炎性假瘤可能）"_s);
    term(t(18), u"肝实质性占位（肝局灶性增生可能）"_s);
    term(t(8), u"肝内胆管结石"_s);
    term(t(9), u"左右肝管结石"_s);
    term(t(10), u"肝外胆管结石"_s);
    term(t(11), u"肝外胆管蛔虫"_s);
    // The dilatation above a stone in the hepatic ducts is part of that
    // finding, as in the description; on its own it is a finding of its own.
    term(t(12) && !t(9), u"肝内胆管扩张"_s);
    // Same condition as the extrahepatic dilatation sentence of the description, so the term
    // appears where that sentence does.
    term(t(13) && t.none({10, 11, 25}), u"肝外胆管扩张（可见于部分正常老年人，不排除肝外胆管远端梗阻可能）"_s);
    term(t(25), u"壶腹部实质性占位（壶腹部Ca可能）"_s);
    return joinedConclusion(terms);
}

// ===========================================================================
// 3. Gallbladder
// ===========================================================================

ComposerOutput describeGallbladder(const ComposerInput &in)
{
    const Ticks t(in.codes);
    const Clause c{in};
    ComposerOutput out;
    // The CDFI entries count even when the gallbladder text is replaced by
    // a not-seen sentence (the spleen, below, is different).
    out.flag = t.any({3, 10, 12, 13});
    // Entry 14 is checked first, so with 14 and 15 both ticked the after-meal sentence is written.
    if (t(14)) {
        out.text = u"餐后胆囊显示不清。"_s;
        return out;
    }
    if (t(15)) {
        out.text = u"胆囊未探及。"_s;
        return out;
    }

    Slot size(u"胆囊形态大小正常，"_s);
    // Entry 4 replaces the enlarged wording of 1 or 3, and entry 8's filled-gallbladder sentence
    // replaces all of them.
    size.replaceWhen(t.any({1, 3}), u"胆囊增大，长径mm，横径mm，"_s);
    size.replaceWhen(t(4), u"胆囊较正常偏小，"_s);
    size.replaceWhen(t(8), u"胆囊窝正常无回声的胆囊腔消失，前方胆囊壁可见，囊壁后方见宽大弧形强回声伴声影。"_s);

    // Shared by the acute wall of entry 3 and by entry 9's crystals when entry 3 is also ticked.
    const QString acuteClause = c(u"，CDFI囊壁有短条状血流信号，"_s, u"，"_s);
    Slot wall(u"壁薄光滑，"_s);
    // Wall replacements run 2, 3, 4 with the last ticked standing; entries 9, 10 and 12 are then
    // appended to it.
    wall.replaceWhen(t(2), u"囊壁增厚呈双边影，厚mm，"_s);
    wall.replaceWhen(t(3), u"囊壁增厚呈双边影，回声粗乱，厚mm"_s + acuteClause);
    wall.replaceWhen(t(4), u"囊壁增厚毛糙，厚mm，"_s);
    wall.appendWhen(t(9), u"胆囊壁内见一强回声斑伴慧尾征，大小mmXmm，不随体位改变而移动，"_s
                              + (t(3) ? acuteClause : QString()));
    wall.appendWhen(t(10), u"胆囊壁见一等回声团块向腔内突出，大小mmXmm，无声影，不随体位移动"_s
                               + c(u"，CDFI团块内无明显血流信号，"_s, u"，"_s));
    wall.appendWhen(t(12), u"胆囊壁见一等回声团块向腔内突出，大小mmXmmXmm，无声影，基底部较窄"_s
                               + c(u"，CDFI：未见明显血流信号，"_s, u"，"_s));
    // Entry 8 clears everything the wall slot held so far; entries 11 and 13 are appended after
    // the clear and so remain.
    wall.clearWhen(t(8));
    wall.appendWhen(t(11), u"囊壁弥漫性/局部/节段性增厚达mm，增厚的囊壁回声不均内见多个微小无回声区，小囊腔内有斑点状高回声伴慧尾征，"_s);
    wall.appendWhen(t(13), u"胆囊壁见不规则低回声团块突向囊腔内，基底宽，大小mmXmmXmm"_s
                               + c(u"，CDFI低回声团块内有血流信号，PW呈动脉频谱，Vmaxcm/s，RI，"_s, u"，"_s));

    Slot bile(u"胆汁透声性好，"_s);
    bile.replaceWhen(t(3), u"胆汁透声差充满细点状回声，"_s);
    // The bile sentence is dropped for sediment (5) and for a filled gallbladder (8).
    bile.clearWhen(t.any({5, 8}));

    Slot lumen(u"囊腔内未见异常回声。"_s);
    // Lumen replacements run 5, 6, 7 with the last ticked standing; entry 8 then removes the slot.
    lumen.replaceWhen(t(5), u"胆囊内见结构松散的细小点状/絮状弱回声沉积于胆囊低位，所占范围mmXmm，后方无声影，可随体位改变而移动或飘浮。"_s);
    lumen.replaceWhen(t(6), u"胆囊内见一等高回声团不伴声影，大小mmXmm，随体位移动。"_s);
    lumen.replaceWhen(t(7), u"胆囊内见少许/较多/一堆碎屑状、小颗粒状等/高回声位于胆囊低位，随体位移动，总大小mmXmm，后方无明显/有声影。"_s);
    lumen.clearWhen(t(8));

    // Joined without finishSentences, so each part keeps its own punctuation; a normal gallbladder
    // ends on the lumen sentence's "。".
    out.text = size + wall + bile + lumen;
    return out;
}

// Row order sets the conclusion order: growths first, then crystals, sediment and stones, with the
// two cholecystitis terms last.
const Term GallbladderTerms[] = {
    {1, u"胆囊增大"},
    {2, u"胆囊壁水肿(见于右心衰、肝硬化、急性肝炎等)"},
    {10, u"胆囊息肉"},
    {11, u"胆囊壁增厚（胆囊腺肌增生症可能）"},
    {12, u"胆囊实质性占位（胆囊腺瘤可能）"},
    {13, u"胆囊实质性占位（胆囊Ca可能）"},
    {9, u"胆囊壁胆固醇结晶"},
    {5, u"胆囊沉积物"},
    {6, u"胆囊结石"},
    {7, u"胆囊泥沙样结石"},
    {8, u"胆囊充满结石"},
    {3, u"急性胆囊炎"},
    {4, u"慢性胆囊炎"},
};

ComposerOutput concludeGallbladder(const ComposerInput &in)
{
    const Ticks t(in.codes);
    ComposerOutput out;
    if (t(14))
        return out;  // not seen after a meal: a remark, not a finding
    // A gallbladder not found is flagged and written as its own conclusion, whatever else is
    // ticked.
    if (t(15)) {
        out.text = u"胆囊未探及。"_s;
        out.flag = true;
        return out;
    }
    return joinedConclusion(tickedTerms(t, GallbladderTerms));
}

// ===========================================================================
// 4. Pancreas
// ===========================================================================

ComposerOutput describePancreas(const ComposerInput &in)
{
    const Ticks t(in.codes);
    const Clause c{in};
    ComposerOutput out;
    // As for the gallbladder, the CDFI entries count even when gas hides
    // the pancreas.
    out.flag = t.any({7, 8, 9});
    if (t(10)) {
        out.text = u"胰腺因胃肠气干扰显示不清。"_s;
        return out;
    }

    const QString defaultDuct = u"主胰管无扩张，"_s;
    QString size = u"胰腺形态大小正常，"_s;
    QString contour = u"轮廓规整，"_s;
    QString parenchyma = u"实质回声均匀，"_s;
    QString duct = defaultDuct;
    QString surroundings = u"胰周动静脉走行正常。"_s;
    // Each of these entries sets all five parts; a later one wins.
    const auto row = [&](bool ticked, const QString &sz, const QString &co, const QString &pa, const QString &du,
                         const QString &su) {
        if (ticked) {
            size = sz;
            contour = co;
            parenchyma = pa;
            duct = du;
            surroundings = su;
        }
    };
    // Rows run 1, 2, 3, 4, 8, so with 1 and 3 ticked every part reads as entry 3's; rows 4 and 8
    // write an empty contour.
    row(t(1), u"胰腺弥漫性增大，胰头mm，胰体mm，胰尾mm，"_s, u"边缘光滑清晰，"_s, u"实质回声均匀减低，"_s,
        defaultDuct, u"胰周未见异常回声。"_s);
    row(t(2), u"胰腺增大形态失常，胰头mm，胰体mm，胰尾mm，"_s, u"边缘模糊不规则，"_s, u"实质回声不均，"_s,
        u"主胰管扩张，内径mm，"_s, u"胰周可见环绕胰腺的低/无回声带。"_s);
    row(t(3), u"胰腺稍增大/大小正常/体积缩小，胰头mm，胰体mm，胰尾mm，"_s, u"形态疆硬，边缘欠清晰不规整，"_s,
        u"实质回声增强/减低不均匀，"_s, u"主胰管扭曲扩张，内径mm，"_s, u"胰周未见异常回声。"_s);
    row(t(4), u"胰腺实质回声增粗，表面欠光滑，"_s, QString(),
        u"胰部见一形态较规整较均质低回声肿块，大小mmXmmXmm，边缘不清，内见一斑点状钙化灶，肿块内有胰管贯穿，肿块后方回声增强/无衰减，"_s,
        u"主胰管无/轻度扩张，内径mm，"_s, u"胰周未见异常回声。"_s);
    row(t(8), u"胰腺不规则增大形态失常，胰头mm，胰体mm，胰尾mm，"_s, QString(),
        u"胰部见一形态不规则不均质低回声团块，大小mmXmmXmm，边缘不清，后方回声衰减"_s
            + c(u"，CDFI内部可见少许点状血流信号，"_s, u"，"_s),
        u"主胰管扩张，内径mm，"_s, u"胰周未见异常回声。"_s);

    // Entries 9, 5, 6 and 7 add to whatever the rows wrote, so they stand beside any row; entry
    // 5's stones go to the duct part, the others to the parenchyma.
    if (t(9))
        parenchyma += u"胰部实质内见一类圆形均质低回声团块，大小mmXmmXmm，边界清晰光滑"_s
            + c(u"，CDFI团块内血流信号丰富，"_s, u"，"_s);
    if (t(5))
        duct += u"胰管内见数个强回声团，"_s;
    if (t(6))
        parenchyma += u"胰部实质内见一类圆形无回声区，大小mmXmmXmm，内壁光滑，透声性好，"_s;
    if (t(7))
        parenchyma += u"胰部见一类圆形无回声区，大小mmXmmXmm，内壁不光滑，内部回声不清晰，可见碎屑样回声"_s
            + c(u"，CDFI无回声区内无彩色血流，"_s, u"，"_s);

    // Every surroundings sentence ends in "。", which stays as the final stop after
    // finishSentences.
    out.text = ComposerText::finishSentences(size + contour + parenchyma + duct + surroundings);
    return out;
}

const Term PancreasTerms[] = {
    {1, u"水肿型胰腺炎"},
    {2, u"坏死型胰腺炎"},
    {3, u"慢性胰腺炎"},
    {4, u"胰腺低回声肿物（局限性胰腺炎可能）"},
    {5, u"胰腺结石"},
    {6, u"胰腺真性囊肿"},
    {7, u"胰腺假性囊肿"},
    {8, u"胰腺Ca"},
    {9, u"胰岛素瘤"},
};

ComposerOutput concludePancreas(const ComposerInput &in)
{
    const Ticks t(in.codes);
    ComposerOutput out = joinedConclusion(tickedTerms(t, PancreasTerms));
    // A pancreas hidden by gas is a remark whatever else is ticked.
    if (t(10))
        out.flag = false;
    return out;
}

// ===========================================================================
// 5. Spleen
// ===========================================================================

ComposerOutput describeSpleen(const ComposerInput &in)
{
    const Ticks t(in.codes);
    const Clause c{in};
    ComposerOutput out;
    // A spleen that was not seen carries no CDFI statement, whatever is ticked.
    if (t(12)) {
        out.text = u"脾被肺下界掩盖显示不清。"_s;
        return out;
    }
    // Entry 12 is checked first, so with 12 and 13 both ticked the lung-covered sentence is
    // written.
    if (t(13)) {
        out.text = u"脾未探及。"_s;
        return out;
    }

    Slot size(u"脾脏形态大小正常，厚径mm,长径mm，"_s);
    // Entry 7's ectopic spleen replaces the size sentence, enlarged or not.
    size.replaceWhen(t(1), u"脾脏增大，厚径mm，长径mm，"_s);
    size.replaceWhen(t(7), u"脾区未探及脾，腹部发现一轮廓形状及内部回声与脾相似的肿块，大小mmXmmXmm，有类似脾门结构"_s
                               + c(u"，CDFI血流分布与脾相似。"_s, u"。"_s));

    // Shared by the cyst (4) and the solid lesion (5).
    const QString noFlowClause = c(u"，CDFI病灶内无血流信号，"_s, u"，"_s);
    Slot parenchyma(u"实质回声均匀，"_s);
    parenchyma.appendWhen(t(3), u"脾实质内见一强回声团伴声影，大小mmXmm，"_s);
    parenchyma.appendWhen(t(4), u"脾实质内见一类圆形无回声区，大小mmXmmXmm，内壁光滑，后方回声增强"_s + noFlowClause);
    parenchyma.appendWhen(t(5), u"脾实质内见一类圆形高回声团块，大小mmXmmXmm，边界清晰"_s + noFlowClause);
    parenchyma.appendWhen(t(8), u"脾实质内见一楔形低回声区，大小mmXmmXmm，底部宽朝向包膜，尖端指向脾门"_s
                                    + c(u"，CDFI病灶内无血流信号，脾内树枝状血流到达病灶前中断，"_s, u"，"_s));
    // Entry 7 empties the parenchyma of the appended lesions 3, 4, 5 and 8; the rupture entries 9,
    // 10 and 11 then replace the slot in that order, so a rupture is written even with 7 ticked
    // and 11 wins over 9 and 10.
    parenchyma.clearWhen(t(7));
    parenchyma.replaceWhen(t(9), u"大部分实质回声均匀，包膜下见一梭形/不规则形低回声区，大小mmXmmXmm"_s
                                     + c(u"，CDFI低回声区未见彩色血流信号，"_s, u"，"_s));
    parenchyma.replaceWhen(t(10), u"脾包膜完整，实质内见一不规则形/片状/线状高回声区，大小mmXmmXmm"_s
                                      + c(u"，CDFI高回声区未见血流信号，"_s, u"，"_s));
    parenchyma.replaceWhen(t(11), u"脾包膜连续性中断，实质内见一回声不均区，大小mmXmmXmm"_s
                                      + c(u"，CDFI回声不均区未见血流信号，"_s, u"，"_s));

    Slot splenicVein(u"脾门处脾静脉内径未见增宽。"_s);
    // Entry 2's sentence ends on its bare unit without punctuation; when the extra slot is empty,
    // finishSentences appends the closing "。".
    splenicVein.replaceWhen(t(2), u"脾门处脾静脉内径mm"_s);
    splenicVein.clearWhen(t(7));

    Slot extra;
    extra.replaceWhen(t(6), u"脾脏旁近脾门处另见一类圆形肿物，大小mmXmmXmm，内部回声与脾回声相同，包膜光滑"_s
                                + c(u"，CDFI见肿物血管与脾血管相通。"_s, u"。"_s));
    // Entry 7 removes the accessory spleen; entry 11's perisplenic fluid then replaces the slot,
    // accessory spleen included.
    extra.clearWhen(t(7));
    extra.replaceWhen(t(11), u"脾周可见无回声区。"_s);

    out.text = ComposerText::finishSentences(size + parenchyma + splenicVein + extra);
    // Enlargement (1), a wide splenic vein (2) and a calcification (3) leave the flag false.
    out.flag = t.any({4, 5, 6, 7, 8, 9, 10, 11});
    return out;
}

// Row order puts the lesions first and the enlargement and vein terms last in the conclusion.
const Term SpleenTerms[] = {
    {3, u"脾钙化灶"},
    {4, u"脾囊肿"},
    {5, u"脾实质性占位"},
    {6, u"副脾"},
    {7, u"异位脾"},
    {8, u"脾梗死"},
    {9, u"包膜下脾破裂"},
    {10, u"中央型脾破裂"},
    {11, u"真性脾破裂"},
    {1, u"脾肿大"},
    {2, u"脾静脉扩张"},
};

ComposerOutput concludeSpleen(const ComposerInput &in)
{
    const Ticks t(in.codes);
    ComposerOutput out;
    if (t(12))
        return out;  // hidden by the lung: a remark, not a finding
    if (t(13)) {
        out.text = u"脾未探及。"_s;
        out.flag = true;
        return out;
    }
    return joinedConclusion(tickedTerms(t, SpleenTerms));
}

// ===========================================================================
// 6. Appendix
// ===========================================================================

// The first ticked of entries 1-4 chooses the form; a fecalith (entry 5)
// puts its stone phrase between the two halves of the text.
struct AppendixForm
{
    // before and after enclose the optional stone phrase, colourClause closes the text in colour
    // mode, and of the two conclusions one is picked by whether entry 5 is ticked.
    int entry;
    const char16_t *before;
    const char16_t *stone;
    const char16_t *after;
    const char16_t *colourClause;
    const char16_t *conclusion;
    const char16_t *conclusionWithStone;
};

// Form 5 writes the stone into its before text and has empty stone and after parts, so a fecalith
// alone is described once; with one of forms 1 to 4 also ticked, that form is found first and its
// own stone phrase is inserted.
const AppendixForm AppendixForms[] = {
    {1,
     u"右下腹阑尾区探及一低回声盲管样结构，盲端游离，另一端接盲肠，无蠕动，长约mm，直径7-10mm，管壁层次清晰，纵切呈多层管壁征，横切呈同心圆征，管腔内呈均匀弱回声",
     u"，管腔内另见一强回声团伴声影，大小mmXmm",
     u"",
     u"，CDFI管壁内有点条状血流信号，周边血流信号增多。",
     u"阑尾区腊肠样盲管——考虑单纯性阑尾炎。",
     u"阑尾区腊肠样盲管伴管腔强回声团——考虑单纯性阑尾炎伴阑尾粪石。"},
    {2,
     u"右下腹阑尾区探及一低回声盲管样结构，盲端游离，另一端接盲肠，无蠕动，长约mm，直径>10mm，管壁毛糙呈强弱相间回声，厚mm，管腔内呈弱回声散在点状回声，",
     u"管腔内另见一强回声团伴声影，大小mmXmm，",
     u"管壁周围见少许无回声区，周边见增厚的高回声脂肪组织聚集",
     u"，CDFI管壁及周边血流信号增多。",
     u"阑尾区腊肠样肿物——考虑化脓性阑尾炎。",
     u"阑尾区腊肠样肿物伴管腔强回声团——考虑化脓性阑尾炎伴阑尾粪石。"},
    {3,
     u"右下腹阑尾区探及一形态失常的低回声盲管样结构，盲端游离，另一端接盲肠，长约mm，直径>15mm，管壁轮廓层次模糊，厚薄不均，最厚处达mm，局部连续性中断，管腔内呈密集点状弱回声，",
     u"管腔内见一强回声团伴声影，大小mmXmm，",
     u"管壁周围见不规则无回声区，周边见增厚的高回声脂肪组织聚集包裹",
     u"，CDFI病灶周边血流信号增多。",
     u"阑尾区肿物——考虑坏疽性阑尾炎。",
     u"阑尾区肿物伴强回声团——考虑坏疽性阑尾炎伴阑尾粪石。"},
    {4,
     u"右下腹阑尾区探及一mmXmmXmm形态不规则杂乱不均的弱回声区，位置固定，边界模糊，(内见一管壁粗糙模糊的低回声盲管样结构，管径mm，长约mm，)",
     u"其内见一强回声团伴声影，大小mmXmm，",
     u"弱回声区周边见增厚的高回声脂肪组织聚集包裹",
     u"，CDFI病灶周边可见血流信号。",
     u"阑尾区混合回声包块——考虑阑尾周围脓肿。",
     u"阑尾区混合回声包块——考虑阑尾周围脓肿伴阑尾粪石。"},
    // A fecalith alone: the simple form with the stone.
    {5,
     u"右下腹阑尾区探及一低回声盲管样结构，盲端游离，另一端接盲肠，无蠕动，长约mm，直径7-10mm，管壁层次清晰，纵切呈多层管壁征，横切呈同心圆征，管腔内呈均匀弱回声，管腔内见一强回声团伴声影，大小mmXmm",
     u"",
     u"",
     u"，CDFI管壁内有点条状血流信号，周边血流信号增多。",
     u"阑尾区腊肠样盲管伴管腔强回声团——考虑单纯性阑尾炎伴阑尾粪石。",
     u"阑尾区腊肠样盲管伴管腔强回声团——考虑单纯性阑尾炎伴阑尾粪石。"},
};

// Returns the first ticked form in table order, so the lowest of entries 1 to 4 wins; null when
// none of 1 to 5 is ticked.
const AppendixForm *appendixForm(const Ticks &t)
{
    for (const AppendixForm &form : AppendixForms)
        if (t(form.entry))
            return &form;
    return nullptr;
}

ComposerOutput describeAppendix(const ComposerInput &in)
{
    const Ticks t(in.codes);
    ComposerOutput out;
    out.flag = true;
    if (const AppendixForm *form = appendixForm(t)) {
        // Example: entries 2 and 5 in B mode give form 2's before text, its stone phrase, its
        // after text and a closing "。".
        out.text = QString::fromUtf16(form->before) + (t(5) ? QString::fromUtf16(form->stone) : QString())
            + QString::fromUtf16(form->after)
            + ComposerText::clause(in, QString::fromUtf16(form->colourClause), u"。"_s);
    }
    return out;
}

ComposerOutput concludeAppendix(const ComposerInput &in)
{
    const Ticks t(in.codes);
    ComposerOutput out;
    // Without a ticked form the output is returned as constructed, with no text.
    if (const AppendixForm *form = appendixForm(t)) {
        out.text = QString::fromUtf16(t(5) ? form->conclusionWithStone : form->conclusion);
        out.flag = true;
    }
    return out;
}

// ===========================================================================
// 7. Intestine
// ===========================================================================

// One sentence per entry in list order: fragment and colour clause (B mode
// "。"); the obstructions have no clause.
const Lesion IntestineSentences[] = {
    {1, u"腹部扫查见腹部肠管扩张积液，内径mm，扩张肠壁变薄/水肿增厚，粘膜皱襞呈长鱼刺状，肠管蠕动增强/减弱，可见肠腔内液体往返流动或漩涡样流动。",
     nullptr},
    {2, u"腹部扫查见腹部肠管扩张积液，内径mm，扩张肠壁变薄/水肿增厚，粘膜皱襞短而稀疏，肠管蠕动增强/减弱，可见肠腔内液体往返流动或漩涡样流动。",
     nullptr},
    {3, u"腹部扫查见腹部肠管扩张积液，内径mm，扩张肠壁变薄/水肿增厚，扩张肠管呈较大的分节袋状，皱襞粗大呈火柴头状，肠管蠕动增强/减弱，可见肠腔内液体往返流动或漩涡样流动。",
     nullptr},
    {4, u"右下腹部探及一包块样回声，大小mmXmmXmm，纵切面中央为带状高回声，两侧呈对称的多层结构，呈套袖征，横切面呈同心圆征，外圆轮廓光滑完整，外圆内呈较厚的环状低回声，部分肠管扩张蠕动亢进",
     u"，CDFI包块内可见星点状血流信号。"},
    {5, u"腹部探及一mmXmmXmm低回声包块，包块近中心部位可见气体强回声，纵切面呈假肾征，横切面呈靶环",
     u"，CDFI低回声内血流信号丰富。"},
    {6, u"腹部扫查见腹部肠系膜间多个大小不等的椭圆形低回声结节，最大的大小mmXmmXmm，纵横比＞2，边界清楚，表面光滑，内部回声尚均，中央回声略高周边回声略低，可见类似肾门样结构",
     u"，CDFI结节内及门区未见明显血流信号。//CDFI结节内见点状血流信号，结节门区可见点条状血流信号。"},
};

ComposerOutput describeIntestine(const ComposerInput &in)
{
    const Ticks t(in.codes);
    QString text;
    // Each ticked entry adds its sentence in table order; the obstruction rows have no clause and
    // stay as written.
    for (const Lesion &sentence : IntestineSentences) {
        if (!t(sentence.entry))
            continue;
        text += QString::fromUtf16(sentence.fragment);
        if (sentence.colourClause)
            text += ComposerText::clause(in, QString::fromUtf16(sentence.colourClause), u"。"_s);
    }
    ComposerOutput out;
    // With nothing ticked the text is empty and finishSentences returns "。" alone.
    out.text = ComposerText::finishSentences(text);
    // Only the masses and nodes of entries 4 to 6 set the flag; the obstructions 1 to 3 do not.
    out.flag = t.any({4, 5, 6});
    return out;
}

const Term IntestineTerms[] = {
    {1, u"考虑空肠梗阻可能"},
    {2, u"考虑回肠梗可能"},
    {3, u"考虑结肠梗阻可能"},
    {4, u"腹部包块（考虑肠套叠可能）"},
    {5, u"腹部包块（结肠Ca可能）"},
    {6, u"肠系膜间低回声结节（考虑肠系膜淋巴结肿大）"},
};

ComposerOutput concludeIntestine(const ComposerInput &in)
{
    return joinedConclusion(tickedTerms(Ticks(in.codes), IntestineTerms));
}

} // namespace

// Each organ gets its own pair of functions; standard() calls this once while building the shared
// registry.
void registerDigestiveComposers(ComposerRegistry &registry)
{
    registry.add(Organ::Stomach, describeStomach, concludeStomach);
    registry.add(Organ::Liver, describeLiver, concludeLiver);
    registry.add(Organ::Gallbladder, describeGallbladder, concludeGallbladder);
    registry.add(Organ::Pancreas, describePancreas, concludePancreas);
    registry.add(Organ::Spleen, describeSpleen, concludeSpleen);
    registry.add(Organ::Appendix, describeAppendix, concludeAppendix);
    registry.add(Organ::Intestine, describeIntestine, concludeIntestine);
}
