// Composers of the uterus, the adnexa (one pair serving both sides), the two
// early-pregnancy boxes 早早孕 / 早孕 and the two foetal boxes 早中孕 / 中晚孕.
//
// Every fragment below is the workstation's fixed report wording; measurements
// and gestational age stay as bare units for the sonographer to fill in.
// Entry numbers are the positions in the organ's disease list.

#include "OrganComposer.h"
#include "OrganPhrasing.h"

using OrganPhrasing::clause;
using OrganPhrasing::finished;
using OrganPhrasing::joined;
using OrganPhrasing::Term;
using OrganPhrasing::termsOf;
using OrganPhrasing::ticked;

namespace {

// ---------------------------------------------------------------- uterus

ComposerOutput describeUterus(const ComposerInput &in)
{
    const QString &c = in.codes;
    const bool colour = in.colour;
    auto has = [&](int e) { return ticked(c, e); };

    ComposerOutput out;
    // An unfilled bladder replaces the whole description and returns before any flag is set.
    if (has(25)) {
        out.text = "膀胱不充盈，子宫及双附件图象模糊难辨，建议充盈膀胱后复查。";
        return out;
    }

    // Shared by the subserosal (8) and multiple (11) fibroids.
    const QString fibroidClause = clause(colour, "，CDFI低回声区内部及边缘未见血流信号/低回声区边缘可见血流信号，", "，");

    // The stump of entry 20 has its own size sentence in the wall part, so the position sentence
    // is removed.
    QString position = "子宫前位，大小mmXmmXmm，";
    if (has(20))
        position.clear();

    // Shape: malformations replace each other, body findings add to them.
    QString shape;
    // Malformations 1, 2 and 3 assign, so the last ticked stands; 8, 11 and 12 append to it, and
    // the plain outline is written only when nothing else was.
    if (has(1))
        shape = "子宫横切面见两个宫腔，可见两个宫颈及两条阴道气体回声，";
    if (has(2))
        shape = "子宫横面见宫底有一凹陷，子宫中段至宫底可见两个宫腔，只见单个宫颈，";
    if (has(3))
        shape = "子宫横切面见宫底平滑，横径增宽，其内可见两个宫腔内膜回声，中央有一条状等回声的隔，";
    if (has(8))
        shape += "子宫表面局部隆起，";
    if (has(11))
        shape += "形态失常，表面凹凸不平，";
    if (has(12))
        shape += "形态饱满，表面光滑，";
    if (shape.isEmpty())
        shape = "轮廓规整，";
    // A cervical stump has no body whose outline could be described.
    if (has(20))
        shape.clear();

    // Wall: the body's findings; the stump replaces the body and the cervix
    // findings follow. The plain wall stands only where none of them is.
    QString wall;
    // Entry 8 starts the wall by assignment and later body findings append, giving the order 8,
    // 11, 12, 9, 17, 18 among those ticked.
    if (has(8))
        wall = "子宫壁浆膜下见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内部回声不均/内呈旋涡样" + fibroidClause;
    if (has(11))
        wall += "子宫肌层内见多个大小不等的类圆形不均质低回声区，边缘欠清晰，内部回声不均/内呈旋涡样，最大的大小mmXmmXmm" + fibroidClause;
    if (has(12))
        wall += "子宫壁肌层增厚，回声粗糙，内见多个小无回声区" + clause(colour, "，CDFI血流分布杂乱，无明显边界，无血流环绕分布现象，", "，");
    if (has(9))
        wall += "子宫壁肌壁间见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内部回声不均/内呈旋涡样"
                + clause(colour, "，CDFI病灶内部及边缘未见血流信号/病灶边缘可见血流信号，", "，");
    if (has(17))
        wall += "子宫肌层内见一蜂窝状回声不均区，大小mmXmmXmm，内充满大小不等的无回声区" + clause(colour, "，CDFI蜂窝状回声区可见五彩血流信号，RI<0.4，", "，");
    if (has(18))
        wall += "子宫肌层见一回声极度不均区，大小mmXmmXmm，内可见不规则强回声、弱回声、无回声" + clause(colour, "，CDFI病灶可见五彩血流信号，RI<0.4，", "，");
    // The stump replaces every body finding above; the cervical cyst (7) and cervical mass (19)
    // are appended after it, so they stand with or without a stump.
    if (has(20))
        wall = "子宫次全切除手术后宫颈残端大小mmXmm，形态规则，实质回声尚均匀，";
    if (has(7))
        wall += "子宫颈部探及一小囊样无回声区，大小mmXmm，";
    if (has(19))
        wall += "宫颈外口处见一欠规则低回声区，大小mmXmmXmm，边界尚清，内部回声尚均匀" + clause(colour, "，CDFI病灶可见丰富血流信号，频谱为呈高速低阻型动脉血流，", "，");
    if (wall.isEmpty())
        wall = "前后壁对称，子宫肌壁回声均匀，";

    // Cavity.
    QString cavity;
    // The cavity starts from entry 11's or 9's cavity-line sentence and collects the cavity
    // lesions in the order 10, 14, 15, 16; the stump clears it all.
    if (has(11))
        cavity = "宫腔线偏离中心/居中，内膜厚mm。";
    if (has(9))
        cavity += "宫腔线居中/偏离中心，内膜厚mm。";
    if (has(10))
        cavity += "，宫腔区域间见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内部回声不均/内呈旋涡样"
                  + clause(colour, "，CDFI病灶内部及边缘未见血流信号/病灶边缘可见血流信号。");
    if (has(14))
        cavity += "子宫内膜厚mm，子宫内膜局部回声增强不均匀，内见一椭圆形/舌状/乳头状高回声团，大小mmXmmXmmm，边界清无包膜" + clause(colour, "，CDFI高回声团内未见血流信号。");
    if (has(15))
        cavity += "内膜不规则增厚，最厚处约mm" + clause(colour, "，CDFI示可见少量血流信号。");
    if (has(16))
        cavity += "宫腔内呈蜂窝状充满大小不等的无回声区" + clause(colour, "，CDFI蜂窝状回声区可见稀疏星点状血流信号，PI>1，RI0.78±0.07。");
    if (has(20))
        cavity.clear();
    // True only when entry 13's thick endometrium is actually written, which needs an otherwise
    // empty cavity and neither the stump nor an absent uterus; the flag counts entry 13 only
    // through it.
    bool thickEndometriumWritten = false;
    // Example: with 13 and 14 both ticked the cavity already holds entry 14's text, the
    // thickened-endometrium sentence is skipped and thickEndometriumWritten stays false.
    if (cavity.isEmpty() && !has(20) && !has(21)) {
        if (has(13)) {
            cavity = "子宫内膜均匀性增厚，边缘规整，最厚处达mm，呈均匀高回声，宫腔线居中" + clause(colour, "，CDFI子宫内膜未探及流信号，", "，");
            thickEndometriumWritten = true;
        } else {
            cavity = "宫腔线居中，内膜厚mm。";
        }
    }
    // The device sentences are appended independently after the cavity choice.
    if (has(4))
        cavity += "宫腔正中探及节育环强回声。";
    if (has(5))
        cavity += "宫内探及节育环强回声，下缘位于宫颈内口，上缘距宫腔底>20mm。";
    if (has(6))
        cavity += "宫内探及节育环强回声，节育环偏离子宫内膜，位于子宫肌壁低回声内。";

    // The pouch sentence of entry 24 closes the description whatever else is written.
    const QString pouch = has(24) ? QStringLiteral("子宫直肠窝可见片状无回声区，范围mmXmm。") : QString();

    // An infantile, primordial or absent uterus leaves nothing else to describe.
    const Term wholeOrgan[] = {
        {22, "子宫前位，大小mmXmmXmm，体积较小，内膜线居中，宫颈相对较长，宫体与宫颈长度比小于1。"},
        {23, "膀胱后方未见典型子宫图像，仅见条索状低回声，其内未见宫腔线，可见阴道气线。"},
        {21, "盆腔正中、膀胱后方无子宫结构，仅见阴道闭合气线回声。"},
    };
    // The table is scanned whole, so with several ticked the last in table order stands: 21 over
    // 23 over 22. Position, shape and cavity are emptied and the sentence takes the wall's place;
    // the pouch sentence still follows.
    for (const Term &t : wholeOrgan) {
        if (has(t.entry)) {
            position.clear();
            shape.clear();
            cavity.clear();
            wall = QString::fromUtf8(t.text);
        }
    }

    out.text = finished(position + shape + wall + cavity + pouch);
    // Entries 8 to 19 set the flag except 13, which counts only through thickEndometriumWritten;
    // malformations, devices, the stump, the absent uterus and pouch fluid do not.
    for (int e = 8; e <= 19; ++e)
        if (e != 13)
            out.flag = out.flag || has(e);
    out.flag = out.flag || thickEndometriumWritten;
    return out;
}

ComposerOutput concludeUterus(const ComposerInput &in)
{
    const QString &c = in.codes;
    auto has = [&](int e) { return ticked(c, e); };

    ComposerOutput out;
    // Unlike the description, the conclusion for an unfilled bladder sets the flag.
    if (has(25)) {
        out.text = "膀胱不充盈，子宫附件图象模糊难辨。";
        out.flag = true;
        return out;
    }
    // Pouch fluid is reported through its own field, never as a term.
    out.pouchFluid = has(24);

    QStringList terms = termsOf(c, {
        {1, "双子宫"}, {2, "双角子宫"}, {3, "纵隔子宫"}, {4, "带环子宫"}, {5, "宫内节育环下移"},
        {6, "宫内节育环嵌顿"}, {8, "子宫浆膜下肌瘤"}, {9, "子宫肌壁间肌瘤"}, {10, "子宫粘膜下肌瘤"},
        {11, "子宫多发肌瘤"}, {12, "子宫腺肌症"},
    });
    // A thickened endometrium is not named beside a lesion that explains it.
    if (has(13) && !has(15) && !has(16) && !has(17) && !has(18) && !has(20) && !has(21))
        terms << "子宫内膜增厚";
    terms << termsOf(c, {
        {14, "子宫内膜高回声团（子宫内膜息肉可能）"}, {15, "子宫实质性占位（子宫内膜Ca可能）"},
        {16, "完全性葡萄胎"}, {17, "子宫壁不均质占位（侵袭性葡萄胎可能）"}, {18, "子宫壁不均质占位（绒毛膜Ca可能）"},
    });
    // The stump discards every body term above and leaves its own term; only the cervix terms that
    // follow are kept beside it.
    if (has(20))
        terms = QStringList{"宫颈残端"};
    terms << termsOf(c, {{7, "宫颈囊肿"}, {19, "宫颈实质性占位（宫颈Ca可能）"}});
    // An infantile, primordial or absent uterus replaces the whole list, cervix terms included;
    // among them the last ticked in this order wins, so 21 beats 23 and 22.
    for (const Term &t : {Term{22, "幼稚子宫"}, Term{23, "始基子宫"}, Term{21, "子宫全切术后，仅见阴道闭合气线回声"}})
        if (has(t.entry))
            terms = QStringList{QString::fromUtf8(t.text)};

    out.text = joined(terms, "伴");
    out.flag = !terms.isEmpty();
    return out;
}

// ---------------------------------------------------------------- adnexa
// No side word: the generator writes "右"/"左" or its labels around the text.
// Polycystic ovaries and theca-lutein cysts already speak of both ovaries.

bool bothOvaries(const QString &codes)
{
    // The result goes to the bilateral field of both the description and the conclusion.
    return ticked(codes, 3) || ticked(codes, 4);
}

ComposerOutput describeAdnexa(const ComposerInput &in)
{
    const QString &c = in.codes;
    const bool colour = in.colour;

    ComposerOutput out;
    // Set before the not-seen check, so a not-seen adnexa with entry 3 or 4 ticked still reports
    // both sides.
    out.bilateral = bothOvaries(c);
    if (ticked(c, 16)) {
        out.text = "附件显示不清。";
        return out;
    }

    // Rows are in entry order; only entry 13 has no colour clause.
    const struct { int entry; const char *fragment; const char *colourClause; } table[] = {
        {1, "卵巢探及一类圆形无回声区，大小mmXmmXmm，壁薄光滑，内部透声好，后方回声增强",
         "，CDFI其内部及边缘未见血流信号。"},
        {2, "卵巢/附件区探及一类圆形无回声区，大小mmXmmXmm，壁薄/偏厚尚光滑，内部透声欠佳/内见网状回声，后方回声增强",
         "，CDFI其内部及边缘未见血流信号。//CDFI周边见血流信号环绕，其内未见血流信号。"},
        {3, "双侧卵巢增大，包膜增厚回声增强，双侧卵巢均可见12个以上卵泡，直径在2—9mm左右，分布于卵巢周边呈蜂窝状或项链状，卵巢髓质面积增大回声增强",
         "，CDFI卵巢间质血流信号丰富。"},
        {4, "双侧卵巢增大，大小mmXmmXmm，双侧卵巢内探及类圆形多房无回声区，壁薄光滑，分隔纤细，透声好，后方回声增强",
         "，CDFI边缘可见血流信号。"},
        {5, "附件区探及一类圆形无回声区，大小mmXmmXmm，壁厚，内充满均匀点状低回声",
         "，CDFI周边及内部未探及血流信号。"},
        {6, "卵巢大小mmXmmXmm，回声正常，其旁见一类圆形无回声区，大小mmXmmXmm，壁薄光滑，内容物透声好或见散在的点状回声",
         "，CDFI其内部及边缘未见明显血流信号。"},
        {7, "附件区探及一类圆形无回声区，大小mmXmmXmm，壁薄光滑，内见纤细分隔，透声好，后方回声增强",
         "，CDFI边缘可见血流信号。"},
        {8, "附件区探及一类圆形无回声区，大小mmXmmXmm，壁薄，内见纤细分隔，囊壁及分隔上可见大小不等乳头样强回声突向囊腔，囊腔透声好，后方回声增强",
         "，CDFI边缘可见血流信号。"},
        {9, "附件区探及一囊实混合性包块，大小mmXmmXmm，内见增厚分隔，囊壁不规则增厚，包块内可见较大实质性结节，囊腔透声好",
         "，CDFI增厚囊壁及分隔内见丰富血流信号。"},
        {10, "附件区探及一类圆形囊性占位，大小mmXmmXmm，内壁光滑较厚，分隔薄而均匀，囊腔无回声区有胶冻样点状回声，后方回声增强",
         "，CDFI边缘可见血流信号。"},
        {11, "附件区探及一囊实混合性包块，大小mmXmmXmm，内见增厚分隔，囊壁不规则增厚，包块内可见较大实质性结节，囊腔无回区有胶冻样点状回声",
         "，CDFI增厚囊壁及分隔内见丰富血流信号。"},
        {12, "附件区探及一囊性包块，大小mmXmmXmm，边界清楚，包膜完整，内见一mmXmmXmm强回声团，边界较清楚，附着于侧壁，呈面团征。内见一强回声水平分界线，线上为细密均匀的强回声，水平线下为无回声区，呈脂液分层征。内部回声细密，伴有点状强回声，呈星花征。囊壁可见隆起的强回声结节，类乳头状，后方伴有声影，呈壁立结节征。囊内见点状、斑片状、团状强回声，后方声衰减明显，呈杂乱结构征。内见多个小囊，呈多囊征",
         "，CDFI囊内及周边未探及血流信号。"},
        // A solid mass is written as a complete sentence of its own, without Doppler.
        {13, "附件区探及一类圆形低回声实质性占位，大小mmXmmXmm，边界清晰。", nullptr},
        {14, "附件区见一类圆形厚壁嚢状暗区，大小mmXmmXmm，边界清楚，内未见明显卵黄嚢及胎芽声像",
         "，CDFI病灶周边可见半环形低阻动脉血流。"},
        {15, "附件区见一形态欠规则的杂乱回声团，大小mmXmmXmm，边界欠清",
         "，CDFI病灶周边可见点条状血流信号。"},
    };
    // Every ticked row is appended in table order; a row with a clause sets the flag, so a solid
    // mass of entry 13 alone leaves it false.
    for (const auto &row : table) {
        if (!ticked(c, row.entry))
            continue;
        out.text += QString::fromUtf8(row.fragment);
        if (row.colourClause) {
            out.text += clause(colour, row.colourClause);
            out.flag = true;
        }
    }
    return out;
}

ComposerOutput concludeAdnexa(const ComposerInput &in)
{
    const QString &c = in.codes;
    ComposerOutput out;
    out.bilateral = bothOvaries(c);
    // The not-seen remark leaves the flag false, unlike the uterus's unfilled-bladder conclusion.
    if (ticked(c, 16)) {
        out.text = "附件显示不清。";
        return out;
    }
    const QStringList terms = termsOf(c, {
        {1, "囊性回声（卵泡囊肿可能）"}, {2, "囊性回声（黄体囊肿可能）"}, {3, "多囊卵巢"}, {4, "黄素囊肿"},
        {5, "囊性占位（巧克力囊肿可能）"}, {6, "囊性占位（卵巢冠囊肿可能）"}, {7, "囊性占位（浆液性囊腺瘤可能）"},
        {8, "囊性占位（浆液性乳头状囊腺瘤可能）"}, {9, "囊性占位（浆液性囊腺Ca可能）"}, {10, "囊性占位（粘液性囊腺瘤可能）"},
        {11, "囊性占位（粘液性囊腺Ca可能）"}, {12, "囊性占位（囊性畸胎瘤可能）"}, {13, "实质性占位"},
        {14, "厚壁囊样包块（宫外孕待排，请结合临床，进一步检查。）"},
        {15, "混合性包块（宫外孕破裂可能，请结合临床，进一步检查。）"},
    });
    out.text = joined(terms, "伴");
    out.flag = !terms.isEmpty();
    return out;
}

// ---------------------------------------------------------------- early pregnancy
// 早早孕 and 早孕 share their uterus shape and wall wording: entries 1-6 are
// the same six diseases in both lists.

QString pregnantShape(const QString &c)
{
    // Entries 1 to 3 assign, the last ticked standing, and the fibroid of entry 4 appends its
    // surface bulge; with none ticked the shape is empty, without the uterus's plain outline.
    QString shape;
    if (ticked(c, 1))
        shape = "子宫横切面见两个宫腔，可见两个宫颈及两条阴道气体回声，";
    if (ticked(c, 2))
        shape = "子宫横面见宫底有一凹陷，子宫中段至宫底可见两个宫腔，只见单个宫颈，";
    if (ticked(c, 3))
        shape = "子宫横切面见宫底平滑，横径增宽，其内可见两个宫腔内膜回声，中央有一条状等回声的隔，";
    if (ticked(c, 4))
        shape += "子宫表面局部隆起，";
    return shape;
}

QString pregnantWall(const QString &c, bool colour)
{
    // Shared by the subserosal (4) and intramural (5) fibroids.
    const QString g = clause(colour, "，CDFI病灶内部及边缘未见血流信号/病灶边缘可见血流信号，", "，");
    QString wall;
    if (ticked(c, 4))
        wall = "子宫壁浆膜下见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内呈旋涡样" + g;
    if (ticked(c, 5))
        wall += "子宫壁肌壁间见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内呈旋涡样" + g;
    if (ticked(c, 6))
        wall += "子宫颈部探及一小囊样无回声区，大小mmXmmXmm，";
    // The plain wall sentence stands only where nothing else is said.
    if (wall.isEmpty())
        wall = "子宫肌壁回声均匀，";
    return wall;
}

QString pregnantDevice(const QString &c)
{
    // Entry 8 is checked first, so a displaced device replaces the plain one and only one device
    // sentence is written.
    if (ticked(c, 8))
        return QStringLiteral("子宫处探及节育环强回声。");
    if (ticked(c, 7))
        return QStringLiteral("囊状暗区旁可见节育环强回声。");
    return QString();
}

// Same wording as the uterus pouch sentence; the two pregnancy boxes use it under their own
// entries, 11 and 9.
const char *const PouchSentence = "子宫直肠窝可见片状无回声区，范围mmXmm。";

ComposerOutput describeVeryEarlyPregnancy(const ComposerInput &in)
{
    const QString &c = in.codes;
    auto has = [&](int e) { return ticked(c, e); };

    // Entry 9 chooses the two-sac sentence; entry 10's fluid beside the sac is added to either.
    QString sac = has(9) ? "宫腔内见两个独立的囊状暗区，大小分别为mmXmmXmm、mmXmmXmm，囊壁厚呈高回声，其内未见胎芽及卵黄囊。"
                         : "宫腔内见一囊状暗区，大小mmXmmXmm，囊壁厚呈高回声，其内未见胎芽及卵黄囊。";
    if (has(10))
        sac += "囊状暗区旁可见无回声区，范围mmXmm。";
    const QString pouch = has(11) ? QString::fromUtf8(PouchSentence) : QString();

    ComposerOutput out;
    // The enlarged-uterus sentence always opens, followed by shape, wall, sac, device and pouch in
    // that order.
    out.text = finished("子宫增大，大小mmXmmXmm，" + pregnantShape(c) + pregnantWall(c, in.colour) + sac + pregnantDevice(c) + pouch);
    // Only the fibroids (4, 5) set the flag.
    out.flag = has(4) || has(5);
    return out;
}

ComposerOutput concludeVeryEarlyPregnancy(const ComposerInput &in)
{
    const QString &c = in.codes;
    QStringList terms = termsOf(c, {
        {1, "双子宫"}, {2, "双角子宫"}, {3, "纵隔子宫"}, {4, "子宫浆膜下肌瘤"}, {5, "子宫肌壁间肌瘤"},
        {7, "宫内节育环"}, {8, "宫内节育环下移"},
    });
    // Exactly one pregnancy term is always added, so the list is never empty and the flag is
    // always true.
    terms << (ticked(c, 9) ? "宫内双孕囊早早孕（双胎？）" : "宫内早早孕");
    terms << termsOf(c, {{10, "孕囊旁积液"}, {6, "宫颈囊肿"}});

    ComposerOutput out;
    out.text = joined(terms, "伴");
    out.flag = true;
    out.pouchFluid = ticked(c, 11);
    return out;
}

ComposerOutput describeEarlyPregnancy(const ComposerInput &in)
{
    const QString &c = in.codes;
    const bool colour = in.colour;
    auto has = [&](int e) { return ticked(c, e); };

    // The missed abortion of entry 16 replaces the enlarged-uterus sentence.
    const QString size = has(16) ? "子宫小于停经孕周，" : "子宫增大，大小mmXmmXmm，";

    QString sac;
    // Sac sentences assign in the order 10, 11, 13, 14, 15, 16, so the last ticked stands; the
    // normal sac is written only when none is.
    if (has(10))
        sac = "宫腔内见两个独立孕囊，大小分别为mmXmmXmm、mmXmmXmm，两孕囊内均可见胚胎及胎心搏动，顶臀长分别为mm（相当于孕周天）、mm（相当于孕周天）。";
    if (has(11))
        sac = "宫腔内见一孕囊，大小mmXmmXmm，孕囊内可见两个胚胎，两个胚胎均可见胎心博动，顶臀长分别为mm（相当于孕周天）、mm（相当于孕周天）。";
    if (has(13))
        sac = "宫内见一皱缩变形孕囊，边缘缺损，胎囊位置下移，胚胎长mm，CDFI未探及胎心搏动。孕囊旁可见无回声区，范围mmXmm。";
    if (has(14))
        sac = "宫腔内未见正常孕囊，宫腔内见不规则高回声组织，大小mmXmmXmm，内可见少量无回声区" + clause(colour, "，CDFI高回声内未探及血流信号。");
    // In B mode entry 15 gets an empty clause, so the text goes straight on to the yolk-sac
    // phrase.
    if (has(15))
        sac = "宫内见一形态欠规整孕囊，大小mmXmmXmm，胚胎萎小，长mm" + clause(colour, "，CDFI无心管搏动", "") + "，卵黄囊结构不清。";
    if (has(16))
        sac = "宫腔内回声杂乱，孕囊变形/结构不清，残存胚胎呈不规则形高回声，可见宫腔积液" + clause(colour, "，CDFI宫腔内未探及血流信号。");
    if (sac.isEmpty())
        sac = "宫内见一孕囊，大小mmXmmXmm，孕囊内可见胚胎及卵黄囊，顶臀长mm（相当于孕周天），可见胎心搏动。";
    // The inevitable abortion's sac text already mentions the fluid; the
    // incomplete and missed abortions leave no sac beside which it could lie.
    if (has(12) && !has(13) && !has(14) && !has(16))
        sac += "孕囊旁可见无回声区，范围mmXmm。";
    const QString pouch = has(9) ? QString::fromUtf8(PouchSentence) : QString();

    ComposerOutput out;
    out.text = finished(size + pregnantShape(c) + pregnantWall(c, colour) + sac + pregnantDevice(c) + pouch);
    // The fibroids and the abnormal pregnancies 13 to 16 set the flag; twins and fluid beside the
    // sac do not.
    for (int e : {4, 5, 13, 14, 15, 16})
        out.flag = out.flag || has(e);
    return out;
}

ComposerOutput concludeEarlyPregnancy(const ComposerInput &in)
{
    const QString &c = in.codes;
    auto has = [&](int e) { return ticked(c, e); };

    QStringList terms = termsOf(c, {
        {1, "双子宫"}, {2, "双角子宫"}, {3, "纵隔子宫"}, {4, "子宫浆膜下肌瘤"}, {5, "子宫肌壁间肌瘤"},
        {7, "宫内节育环"}, {8, "宫内节育环下移"},
    });
    // One pregnancy term, the first rule that holds.
    if (has(10))
        terms << "宫内双孕囊双胎早孕";
    else if (has(11))
        terms << "宫内单孕囊双胎早孕";
    else if (has(12) && !has(13) && !has(14) && !has(16) && !has(15))
        terms << "宫内早孕伴孕囊旁少量积液";
    else if (has(13))
        terms << "孕囊皱缩变形下移无胎心（考虑难免流产）";
    else if (has(14))
        terms << "宫腔不规则性高回声组织（考虑不全流产可能）";
    else if (has(15))
        terms << (has(12) ? "胚胎萎小未见胎心（考虑胚胎停止发育）伴孕囊旁少量积液" : "胚胎萎小未见胎心（考虑胚胎停止发育）");
    else if (has(16))
        terms << "子宫小于停经孕周，孕囊变形/结构不清无胎心（考虑过期流产可能）";
    else
        terms << "宫内早孕";
    terms << termsOf(c, {{6, "宫颈囊肿"}});

    ComposerOutput out;
    out.text = joined(terms, "伴");
    out.flag = true;
    out.pouchFluid = has(9);
    return out;
}

// ---------------------------------------------------------------- foetus
// The generator takes the foetal texts as they are and ignores the boolean.

ComposerOutput describeEarlyMidFoetus(const ComposerInput &in)
{
    const QString &c = in.codes;
    const bool colour = in.colour;
    auto has = [&](int e) { return ticked(c, e); };

    // Entries 6, 7 and 11 assign in that order, so the last ticked stands and entry 11's
    // dead-foetus wording overrides the others.
    QString head = "颅骨光环完整，双顶径mm，头围mm，";
    if (has(6))
        head = "颅骨光环连续性中断，宽约cm，缺口处可见囊实性包块向外突出，双顶径mm，";
    if (has(7))
        head = "头部未见圆形颅骨光环，仅见一团强回声，大小约mmXmmXmm，";
    if (has(11))
        head = "颅骨呈叠瓦状，双顶径mm，颅内结构不清，";

    const QString cord = has(1) ? QStringLiteral("可见脐带绕颈圈，") : QString();

    const QString spine = has(9) ? "脊柱失去正常平行结构，腰骶部回声紊乱，向外突起一包块，大小约mmXmmXmm，"
                                 : "脊柱排列规整，头臀长mm，";

    // Entry 8's single-ventricle sentence keeps the heart rate; entry 11 replaces it with no
    // heartbeat.
    QString heart = "可见胎心博动及胎动，心率次/分，律齐，";
    if (has(8))
        heart = "心脏四腔结构消失，仅见一个心房一个心室，" + clause(colour, "CDFI只显示一条房室血流，", "") + "心率次/分，律齐，";
    if (has(11))
        heart = "胸廓塌陷，胎心胎动消失，";

    QString abdomen = "腹部未见明显异常回声，";
    if (has(10))
        abdomen = "腹壁连续性中断，腹腔脏器由此脱入羊水中，在羊水中漂浮，";
    if (has(11))
        abdomen = "胸腹部及肢体皮下组织层呈双层回声，";

    // Entries 3, 5 and 4 append to the placenta in that order; entry 11 replaces the whole part.
    QString placenta = "胎盘0级附着于壁，厚mm，";
    if (has(3))
        placenta += "胎盘下缘达到\\覆盖宫颈内口，";
    if (has(5))
        placenta += "胎盘侧局部呈柱状体样横越羊膜腔与对侧胎盘相连，柱体内部回声与胎盘实质回声相似，";
    if (has(4))
        placenta += "胎盘与子宫壁间见形态不规则边缘粗糙的无回声区，内散在斑点状强回声，胎盘明显增厚达mm，向羊膜腔膨出，";
    if (has(11))
        placenta = "胎盘肿胀厚达mm，";

    QString liquor = "羊水深径mm，";
    if (has(4))
        liquor = "羊水深径mm，羊水指数mm，羊水中散在点状高回声，";
    if (has(11))
        liquor = "羊水减少，羊水无回声区内悬浮斑点状回声，深径mm，";

    // Empty by default. Entry 2 writes a vessel sentence in both modes; entry 11 replaces it only
    // in colour mode, so in B mode 11 with 2 keeps entry 2's sentence.
    QString vessels;
    if (has(2))
        vessels = clause(colour, "CDFI仅见一条脐动脉一条脐静脉。", "脐带仅见一条脐动脉一条脐静脉。");
    if (has(11) && colour)
        vessels = "未探及脐带血流信号。";

    // Only the closing character is turned into a full stop.
    QString text = "宫内可见1个胎儿，胎方位位，" + head + cord + spine + "股骨长mm，" + heart + abdomen + placenta + liquor + vessels;
    // The text starts with a literal, so the index is valid; every liquor sentence ends in "，",
    // which becomes "。" when no vessel sentence follows, and a vessel sentence's own "。" is left
    // as it is.
    text[text.size() - 1] = QChar(u'。');

    ComposerOutput out;
    out.text = text;
    return out;
}

ComposerOutput concludeEarlyMidFoetus(const ComposerInput &in)
{
    const QString &c = in.codes;
    // Entry 11 swaps the live-foetus term for the dead-foetus one; findings are then appended in
    // the listed order, each with its own leading "，".
    QString text = ticked(c, 11) ? "单胎头位中孕（相当于孕周天），胎死宫内" : "单活胎头位中孕（相当于孕周天）";
    for (const Term &t : {Term{6, "，脑膨出"}, Term{7, "，无脑儿"}, Term{8, "，单腔心"}, Term{9, "，脊柱裂"},
                          Term{10, "，腹裂"}, Term{3, "，胎盘前置状态"}, Term{5, "，轮状胎盘"}, Term{4, "，胎盘早剥"},
                          Term{2, "，单脐动脉"}, Term{1, "，脐带绕颈圈"}})
        if (ticked(c, t.entry))
            text += QString::fromUtf8(t.text);

    ComposerOutput out;
    out.text = text + "。";
    out.flag = true;
    return out;
}

ComposerOutput describeMidLateFoetus(const ComposerInput &in)
{
    const QString &c = in.codes;
    const bool colour = in.colour;
    auto has = [&](int e) { return ticked(c, e); };

    // Head rows replace the normal head in table order, so the last ticked wins and 23, the dead
    // foetus, overrides all.
    QString head = "颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室未见扩张，后颅窝池未见增宽，";
    const Term heads[] = {
        {13, "颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室扩大，脑组织受压，脑室率>0.5，"},
        {14, "颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室无扩张，两侧小脑半球分开，蚓部缺如，颅后窝池明显增大，第四脑室增大，两者呈管状连通，"},
        {15, "颅骨光环连续性中断，宽约cm，缺口处可见囊实性包块向外突出，双顶径mm，头围mm，脑中线居中，侧脑室未见扩张，"},
        {16, "头部未见圆形颅骨光环，仅见一团强回声，大小约mmXmmXmm，"},
        {22, "颅骨光环增大，双顶径mm，头围mm，脑中线居中，侧脑室未见扩张，"},
        {23, "颅骨呈叠瓦状，双顶径mm，颅内结构不清，"},
    };
    for (const Term &t : heads)
        if (has(t.entry))
            head = QString::fromUtf8(t.text);

    const QString lip = has(12) ? QStringLiteral("面部冠状切面见唇弓回声中断，呈溃堤状，上唇结节回声消失，") : QString();
    // Unlike the early-mid box, the cord always has a sentence, stating no loop when entry 1 is
    // unticked.
    const QString cord = has(1) ? QStringLiteral("脐带绕颈圈，") : QStringLiteral("无脐带绕颈，");
    const QString spine = has(18) ? QStringLiteral("脊柱失去正常平行结构，腰骶部回声紊乱，向外突起一包块，大小约mmXmmXmm，")
                                  : QStringLiteral("脊柱连续整齐，");
    const QString limbs = has(22) ? QStringLiteral("四肢长骨明显缩短，股骨长约mm，肱骨长约mm，胸围明显缩小，约mm，")
                                  : QStringLiteral("股骨长mm，");

    QString heart = "四腔心切面可见，心率次/分，律齐，双侧胎肺呈均匀中等回声，";
    // Entry 23 replaces entry 17's heart sentence.
    if (has(17))
        heart = "心脏四腔结构消失，仅见一个心房一个心室，" + clause(colour, "CDFI只显示一条房室血流，", "") + "心率次/分，律齐，双侧胎肺呈均匀中等回声，";
    if (has(23))
        heart = "胸廓塌陷，胎心胎动消失，";

    // The abdomen is built in steps: the wall sentence from 19, then 20, 21 and the renal sinus
    // entries 3 and 4 appended, the circumference always, then prefixes for 22 and 23; with both
    // ticked, 23's prefix comes first because it is added last.
    QString abdomen = has(19) ? "腹壁连续性中断，腹腔脏器由此脱入羊水中，在羊水中漂浮，" : "腹壁完整，肝脏、胃泡、肾、膀胱可见，";
    if (has(20))
        abdomen += "左上腹见两个相通的无回声区，大小分别为mmXmm、mmXmm，";
    if (has(21))
        abdomen += "腹腔见肠袢扩张内径大于23mm，";
    if (has(3))
        abdomen += "右肾窦分离mm，";
    if (has(4))
        abdomen += "左肾窦分离mm，";
    abdomen += "腹围mm，";
    if (has(22))
        abdomen = "腹部明显膨隆，" + abdomen;
    if (has(23))
        abdomen = "胸腹部及肢体皮下组织层呈双层回声，" + abdomen;

    // Previa entries 6, 7 and 8 replace the default, the last ticked standing; 9, 10 and 11
    // append; the dead foetus of 23 replaces everything.
    QString placenta = "胎盘位于子宫壁，厚mm，成熟度级，下缘距宫颈内口mm，";
    if (has(6))
        placenta = "胎盘位于子宫壁，厚mm，成熟度级，下缘紧靠子宫颈内口，未覆盖子宫颈内口，";
    if (has(7))
        placenta = "胎盘位于子宫壁，厚mm，成熟度级，胎盘部分实质回声覆盖子宫颈内口，";
    if (has(8))
        placenta = "胎盘位于子宫下段，厚mm，成熟度级，胎盘实质回声完全覆盖子宫颈内口，";
    if (has(9))
        placenta += "胎盘边缘呈环状/片/柱状突向羊膜腔，胎盘边缘突起处的内部回声与胎盘实质回声相似，";
    if (has(10))
        placenta += "胎盘部明显增厚，内见多个不规则无回声区，其内呈翻滚云雾状，" + clause(colour, "内未见血流信号，", "")
                    + "胎盘后间隙消失，胎盘附着处子宫肌层菲薄/消失，" + clause(colour, "血流信号丰富，", "");
    if (has(11))
        placenta += "胎盘与子宫壁间见形态不规则边缘粗糙的无回声区，内散在斑点状强回声，胎盘明显增厚达mm，向羊膜腔膨出，";
    if (has(23))
        placenta = "胎盘肿胀厚达mm，";

    QString liquor = "羊水深径mm，羊水指数mm，";
    if (has(11))
        liquor = "羊水深径mm，羊水指数mm，羊水中散在点状高回声，";
    if (has(23))
        liquor = "羊水减少，羊水无回声区内悬浮斑点状回声，深径mm，";

    // Entry 2 replaces the default; entry 23 replaces both, in B mode with the sentence naming the
    // normal vessels.
    QString vessels = "脐带可见2根脐动脉及1根脐静脉" + clause(colour, "，脐动脉血流S/D=。");
    if (has(2))
        vessels = "脐带横切面呈“吕”字形，" + clause(colour, "CDFI仅见一条脐动脉一条脐静脉，脐动脉血流S/D=，", "");
    if (has(23))
        vessels = clause(colour, "脐带未探及血流信号。", "脐带可见2根脐动脉及1根脐静脉。");

    ComposerOutput out;
    // Unlike the early-mid box, the pieces are joined as written and a closing sentence ends the
    // text, no character being rewritten.
    out.text = "宫内可见1个胎儿，胎方位位，" + head + lip + cord + spine + limbs + heart + abdomen + placenta + liquor + vessels
               + "受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。";
    return out;
}

ComposerOutput concludeMidLateFoetus(const ComposerInput &in)
{
    const QString &c = in.codes;
    auto has = [&](int e) { return ticked(c, e); };
    // Starts with the live or dead foetus term and appends each ticked finding with a leading "，"
    // in a fixed order, not by entry number.
    QString text = has(23) ? "单胎头位晚孕，胎死宫内" : "单活胎头位晚孕";
    auto add = [&](std::initializer_list<Term> order) {
        for (const Term &t : order)
            if (has(t.entry))
                text += QString::fromUtf8(t.text);
    };
    add({{12, "，唇裂"}, {13, "，脑积液"}, {14, "，Dandy-Walker综合征"}, {15, "，脑膨出"}, {16, "，无脑儿"},
         {17, "，单腔心"}, {18, "，脊柱裂"}, {19, "，腹裂"}, {20, "，十二指肠闭锁可能"}, {21, "，结肠扩张"}});
    // The renal sinus entries 3 and 4 give a single term: both sides, right or left.
    if (has(3) && has(4))
        text += "，双侧肾窦分离";
    else if (has(3))
        text += "，右侧肾窦分离";
    else if (has(4))
        text += "，左侧肾窦分离";
    add({{22, "，致死性软骨发育不全可能"}, {5, "，低置胎盘"}, {6, "，边缘性前置胎盘"}, {7, "，部分性前置胎盘"},
         {8, "，中央性前置胎盘"}, {9, "，轮状胎盘"}, {10, "，胎盘植入"}, {11, "，胎盘早剥"}, {2, "，单脐动脉"},
         {1, "，脐带绕颈圈"}});

    ComposerOutput out;
    out.text = text + "。";
    out.flag = true;
    return out;
}

} // namespace

void registerGynaecologyComposers(ComposerRegistry &registry)
{
    registry.add(Organ::Uterus, describeUterus, concludeUterus);
    // Both adnexa sides register the same pair of functions, so the two sides read their own code
    // texts through identical rules.
    registry.add(Organ::RightAdnexa, describeAdnexa, concludeAdnexa);
    registry.add(Organ::LeftAdnexa, describeAdnexa, concludeAdnexa);
    registry.add(Organ::VeryEarlyPregnancy, describeVeryEarlyPregnancy, concludeVeryEarlyPregnancy);
    registry.add(Organ::EarlyPregnancy, describeEarlyPregnancy, concludeEarlyPregnancy);
    registry.add(Organ::EarlyMidPregnancy, describeEarlyMidFoetus, concludeEarlyMidFoetus);
    registry.add(Organ::MidLatePregnancy, describeMidLateFoetus, concludeMidLateFoetus);
}
