// Composers of the organs outside the abdomen: eyes, carotid and vertebral
// arteries, thyroid, breasts, heart, body surface and leg vessels.
//
// Every fragment below is the workstation's fixed report wording; measurements
// stay as bare units for the sonographer to fill in. Entry numbers are the
// positions in the organ's disease list.

#include "OrganComposer.h"
#include "OrganPhrasing.h"

#include <iterator>

using OrganPhrasing::clause;
using OrganPhrasing::finished;
using OrganPhrasing::joined;
using OrganPhrasing::Term;
using OrganPhrasing::termsOf;
using OrganPhrasing::ticked;

namespace {

// ---------------------------------------------------------------- eyes
// Side word "右" or "左"; the conclusion also "双".

ComposerOutput describeEye(const ComposerInput &in)
{
    // has(e) asks whether entry e of the disease list is ticked in the code string. Every branch
    // below depends only on these ticks and on the colour flag.
    const QString &c = in.codes;
    const bool colour = in.colour;
    auto has = [&](int e) { return ticked(c, e); };
    // Inside the vitreous sentence a B-mode report keeps the sentence going.
    auto vitreousClause = [&](const char *text) { return clause(colour, text, "，"); };

    // The lens sentence is decided by entries 1 to 3. Entry 3 is assigned after entry 2, so if
    // both are ticked only the complete-dislocation wording remains. Entry 1 is appended to
    // whichever dislocation sentence was chosen. For example, ticks 1 and 3 give the
    // complete-dislocation sentence followed by the cataract sentence.
    QString lens;
    if (has(2))
        lens = "晶状体位置的异常，一侧悬空位于玻璃体内，一侧相连悬挂职于睫状突上，";
    if (has(3))
        lens = "玻璃体前方未见晶状体回声，玻璃体后壁见椭圆形晶状体回声，";
    if (has(1))
        lens += "晶状体囊透明膜回声增强，晶状体内可见斑片状强回声，";
    // The normal lens wording is used only when none of entries 1, 2 or 3 is ticked.
    if (!has(1) && !has(2) && !has(3))
        lens = "晶状体呈凸透镜样无回声，";

    // Entry 7 overwrites entry 6, so only one posterior-detachment sentence is kept. Entries 4, 5,
    // 8, 9, 10 and 11 are then appended in that fixed order, whatever order they were ticked in.
    QString vitreous;
    // This CDFI wording is shared by the band findings of entries 6, 7 and 5.
    const char *bandClause = "，CDFI中高回声带内未见血流信号，";
    if (has(6))
        vitreous = "玻璃体区域内见与眼球壁相连的连续光滑的中高回声带，不与视盘相连，运动度大，后运动明显" + vitreousClause(bandClause);
    if (has(7))
        vitreous = "玻璃体区域内见长弧形连续光滑的中高回声带，不与眼底相连，运动度大，后运动明显" + vitreousClause(bandClause);
    if (has(4))
        vitreous += "玻璃体内可见点片状、絮状弱回声，与眼底带状回声不相连，有后运动，";
    if (has(5))
        vitreous += "玻璃体内可见形态不规则中高回声带，运动度及后运动明显" + vitreousClause(bandClause);
    if (has(8))
        vitreous += "玻璃体内见不规则不均质中高回声，无明确边界，(一般)不与眼底光带相连" + vitreousClause("，CDFI中高回声区内未见血流信号，");
    // Entries 9 and 10 differ only in the band's shape, so both use this retina-vessel CDFI
    // wording.
    const char *retinaClause = "，CDFI强回声带可见红蓝伴行的血流信号，与视网膜中央动静脉相连续，";
    if (has(9))
        vitreous += "玻璃体无回声区内见一强回声带，薄而整齐，凹面向前，后端连接视乳头，(前端可达锯齿缘，)有轻度运动，无后运动" + vitreousClause(retinaClause);
    if (has(10))
        vitreous += "玻璃体无回声区内见强回声带呈V字，薄而整齐，凹面向前，后端连接视乳头，(前端可达锯齿缘，)有轻度运动，无后运动" + vitreousClause(retinaClause);
    if (has(11))
        vitreous += "玻璃体内见多个弧形高回声带，与球壁相连，不与视盘相连，其凸面均指向玻璃体中轴，呈玫瑰花征，有轻度运动，无后运动"
                    + vitreousClause("，CDFI高回声带可见血流信号，为动脉频谱，");

    // Entry 13 overwrites entry 12, so at most one tumour sentence is written. Unlike the other
    // fragments, entry 13's colour clause is passed without a separator argument.
    QString tumour;
    if (has(12))
        tumour = "玻璃体内见一mmXmmXmm与眼底相连的不规则高回声团块，回声不均" + vitreousClause("，CDFI其内可见红蓝伴行的血流信号，与视网膜中央动静脉相连续，");
    if (has(13))
        tumour = "玻璃体内见一mmXmmXmm与眼球后壁相连的蘑菇样实性团块，表面光滑，前方回声高，后方逐渐衰减"
                 + clause(colour, "，CDFI其内血流信号丰富，呈动脉动频谱，与睫后短动脉相延续。");

    // Without a vitreous finding the plain vitreous and fundus are described
    // and the tumour sentence is not written.
    const QString back = vitreous.isEmpty() ? QStringLiteral("玻璃体呈无回声，眼底呈光滑带状回声，") : vitreous + tumour;

    ComposerOutput out;
    // The sentence runs in this order: side word, axial length, lens thickness, iris, lens,
    // vitreous and tumour, optic nerve, and the closing wall-flow clause. The whole string goes
    // through finished once.
    out.text = finished(in.side + "眼轴长mm，晶状体厚mm，" + "虹膜对称，" + lens + back + "视神经位于眼底中央后方，呈带状低回声，"
                        + clause(colour, "CDFI眼球壁无血流信号，视网膜中央动静脉可见。", ""));
    // The eye description is always reported, even when nothing is ticked.
    out.flag = true;
    return out;
}

// termsOf returns the ticked entries' terms in the order of this list and not in the order they
// were ticked.
ComposerOutput concludeEye(const ComposerInput &in)
{
    const QStringList terms = termsOf(in.codes, {
        {1, "白内障"}, {2, "晶状体半脱位"}, {3, "晶状体完全脱位"}, {4, "玻璃体出血"}, {5, "玻璃体机化膜"},
        {6, "部分性玻璃体后脱离"}, {7, "完全性玻璃体后脱离"}, {8, "玻璃体脓肿"}, {9, "部分性视网膜脱离"},
        {10, "完全性视网膜脱离"}, {11, "脉络膜脱离"}, {12, "视网膜母细胞瘤"}, {13, "脉络膜黑色素瘤"},
    });
    ComposerOutput out;
    // With no term the flag stays false and the text is left empty. Otherwise the side word and
    // "眼" lead the terms, which are joined by "伴". For example, ticks 1 and 4 give side word +
    // "眼白内障伴玻璃体出血".
    out.flag = !terms.isEmpty();
    if (out.flag)
        out.text = in.side + "眼" + joined(terms, "伴");
    return out;
}

// ---------------------------------------------------------------- carotid and vertebral arteries
// One organ without a side word; the entries carry the side.

QString plaque(const QString &vessel, bool colour)
{
    // The three alternatives are a plain plaque, a stenosing plaque and an occlusion. They are
    // separated by "//" so the sonographer can keep one. Each alternative carries its own colour
    // clause.
    return vessel + "壁见一形态欠不规则欠不均质回声附壁斑块，大小mmXmmXmm，表面欠不平整，纤维帽不完整"
           + clause(colour, "，CDFI斑块处彩色血流充盈缺损，PW血流速度、频谱形态无明显改变。")
           + "//斑块狭窄处管腔内径mm，狭窄率%"
           + clause(colour, "，CDFI斑块处彩色血流充盈缺损，狭窄处见多彩血流，PW峰值流速cm/s，RI。")
           + "//斑块处血管完全闭塞"
           + clause(colour, "，CDFI远端无血流信号。");
}

// One side's intima sentence and its plaques. The entries of the left side are
// the right side's entries + 7.
QString carotidSide(const QString &c, int offset, bool colour, const char *smooth, const char *rough, const char *fairlySmooth,
                    const char *const vessels[3])
{
    // The offset shifts every entry number. With offset 7, has(3) tests entry 10, the left common
    // carotid plaque.
    auto has = [&](int e) { return ticked(c, e + offset); };
    // Only plaque entries 3 to 5 change the intima wording; entry 2, the rough intima, is handled
    // in both branches.
    const bool plaques = has(3) || has(4) || has(5);
    QString text;
    // Without plaques, the intima sentence is followed by the normal-flow Doppler clause. With
    // plaques, the "fairly smooth" wording and a comma lead into the plaque sentences instead. In
    // both cases a ticked rough-intima entry replaces the smooth wording.
    if (!plaques)
        text = QString::fromUtf8(has(2) ? rough : smooth)
               + clause(colour, "，CDFI彩色血流充盈良好，PW频谱形态正常，血流速度、阻力指数、搏动指数等在正常范围。");
    else
        text = QString::fromUtf8(has(2) ? rough : fairlySmooth) + "，";
    // vessels[e - 3] maps entry 3 to the common, entry 4 to the internal and entry 5 to the
    // external carotid. The array order must therefore follow the entry order.
    for (int e = 3; e <= 5; ++e)
        if (has(e))
            text += plaque(QString::fromUtf8(vessels[e - 3]), colour);
    return text;
}

ComposerOutput describeCarotid(const ComposerInput &in)
{
    const QString &c = in.codes;
    const bool colour = in.colour;
    auto has = [&](int e) { return ticked(c, e); };

    // The intima–media thickness sentence is chosen from entry 1 (right) and entry 8 (left),
    // giving one sentence for each of the four combinations.
    QString a;
    if (has(1) && has(8))
        a = "    双侧颈总动脉、颈内动脉、颈外动脉结构管径大体正常，双侧颈动脉内-中膜非均匀性增厚，右侧厚mm，左侧厚mm，";
    else if (has(1))
        a = "    双侧颈总动脉、颈内动脉、颈外动脉结构管径大体正常，右侧颈动脉内-中膜非均匀性增厚，厚mm，左颈动脉内-中膜无增厚，";
    else if (has(8))
        a = "    双侧颈总动脉、颈内动脉、颈外动脉结构管径大体正常，右颈动脉内-中膜无增厚，左侧颈动脉内-中膜非均匀性增厚，厚mm，";
    else
        a = "    双侧颈总动脉、颈内动脉、颈外动脉结构管径大体正常，双侧颈动脉内-中膜无增厚，";
    const char *const rightVessels[3] = {"右颈总动脉", "右颈内动脉", "右颈外动脉"};
    const char *const leftVessels[3] = {"左颈总动脉", "左颈内动脉", "左颈外动脉"};
    // The right side is written before the left. Offsets 0 and 7 pair right entries 2 to 5 with
    // left entries 9 to 12.
    a += carotidSide(c, 0, colour, "右颈总动脉、右颈内动脉、右颈外动脉内膜表面光滑", "右颈动脉内膜局部粗糙不平",
                     "右颈总动脉、右颈内动脉、右颈外动脉内膜大体尚光滑", rightVessels);
    a += carotidSide(c, 7, colour, "左颈总动脉、左颈内动脉、左颈外动脉内膜表面光滑", "左颈动脉内膜局部粗糙不平",
                     "左颈总动脉、左颈内动脉、左颈外动脉内膜大体尚光滑", leftVessels);

    // Vertebral calibre uses entry 6 for the right and entry 13 for the left.
    QString b;
    if (has(6) && has(13))
        b = "    双侧椎动脉管径全程细小，右椎动脉内径mm（参考值3.2—4.2mm），左椎动脉内径mm（参考值3.4—4.2mm），";
    else if (has(6))
        b = "    右椎动脉管径全程细小，内径mm（参考值3.2—4.2mm），左椎动脉管径大小正常，";
    else if (has(13))
        b = "    右椎动脉管径大小正常，左椎动脉管径全程细小，内径mm（参考值3.4—4.2mm），";
    else
        b = "    双侧椎动脉管径大小正常，";
    // Vertebral tortuosity uses entry 7 for the right and entry 14 for the left.
    if (has(7) && has(14))
        b += "两侧椎动脉走行迂曲，";
    else if (has(7))
        b += "右侧椎动脉走行迂曲，左侧椎动脉走行正常，";
    else if (has(14))
        b += "右侧椎动脉走行正常，左侧椎动脉走行迂曲，";
    else
        b += "两侧椎动脉走行正常，";
    // The flow direction is a colour-Doppler finding; a B-mode report omits it.
    if (colour) {
        // Entry 17 is tested before entry 18, so with both ticked only the right-side reversed
        // flow is written. This matches the conclusion's single right-side steal term.
        if (has(17))
            b += "CDFI右侧椎动脉血流色彩与同侧颈总动脉相反呈倒流状态，左侧椎动脉血流色彩与同侧颈总动脉相同，";
        else if (has(18))
            b += "CDFI右侧椎动脉血流色彩与同侧颈总动脉相同，左侧椎动脉血流色彩与同侧颈总动脉相反呈倒流状态，";
        else
            b += "CDFI两侧椎动脉血流色彩与同侧颈总动脉相同，";
    }
    // Entry 15 gives a right vertebral plaque and entry 16 a left one; each is appended with the
    // same three-alternative plaque wording.
    if (has(15))
        b += plaque("右椎动脉", colour);
    if (has(16))
        b += plaque("左椎动脉", colour);

    ComposerOutput out;
    // The carotid paragraph and the vertebral paragraph are separated by CRLF. Only the vertebral
    // paragraph is passed through finished.
    out.text = a + "\r\n" + finished(b) + "\r\n";
    out.flag = true;
    return out;
}

ComposerOutput concludeCarotid(const ComposerInput &in)
{
    const QString &c = in.codes;
    auto has = [&](int e) { return ticked(c, e); };

    // Each row pairs a right entry with its left counterpart and gives the wording for both sides,
    // right only and left only. The row order decides the order of the terms.
    const struct { int right, left; const char *both, *rightOnly, *leftOnly; } pairs[] = {
        {1, 8, "双侧颈动脉内中膜增厚", "右颈动脉内中膜增厚", "左颈动脉内中膜增厚"},
        {2, 9, "双侧颈动脉内膜粗糙", "右颈动脉内膜粗糙", "左颈动脉内膜粗糙"},
        {3, 10, "双侧颈总动脉附壁斑块", "右颈总动脉附壁斑块", "左颈总动脉附壁斑块"},
        {4, 11, "双侧颈内动脉附壁斑块", "右颈内动脉附壁斑块", "左颈内动脉附壁斑块"},
        {5, 12, "双侧颈外动脉附壁斑块", "右颈外动脉附壁斑块", "左颈外动脉附壁斑块"},
        {6, 13, nullptr, "右椎动脉发育细小", "左椎动脉发育细小"},
        // Steal on both sides cannot be told apart; the right one is reported.
        {17, 18, "右锁骨下动脉盗血", "右锁骨下动脉盗血", "左锁骨下动脉盗血"},
        {7, 14, "双侧椎动脉走行扭曲", "右椎动脉走行扭曲", "左椎动脉走行扭曲"},
        {15, 16, "双侧椎动脉附壁斑块", "右椎动脉附壁斑块", "左椎动脉附壁斑块"},
    };
    QStringList terms;
    for (const auto &p : pairs) {
        const bool right = has(p.right);
        const bool left = has(p.left);
        // Only the hypoplasia row has no both-sides wording. For that row the wording depends on
        // whether a term came before it. For example, ticks 6 and 13 alone leave the list empty,
        // so "双椎动脉发育细小" is used; with an earlier term, "双侧椎动脉发育细小" is used.
        if (right && left)
            terms << QString::fromUtf8(p.both ? p.both : terms.isEmpty() ? "双椎动脉发育细小" : "双侧椎动脉发育细小");
        else if (right)
            terms << QString::fromUtf8(p.rightOnly);
        else if (left)
            terms << QString::fromUtf8(p.leftOnly);
    }

    ComposerOutput out;
    out.text = joined(terms, "，");
    out.flag = !terms.isEmpty();
    // anyRight covers the right entries 1 to 7, 15 and 17; anyLeft covers their left counterparts.
    bool anyRight = false, anyLeft = false;
    for (int e : {1, 2, 3, 4, 5, 6, 7, 15, 17})
        anyRight = anyRight || has(e);
    for (int e : {8, 9, 10, 11, 12, 13, 14, 16, 18})
        anyLeft = anyLeft || has(e);
    // The right side is tested first. With no finding on either side, normalRemainder names the
    // right carotid. With findings on both sides it is not set here.
    if (!anyRight)
        out.normalRemainder = "右侧颈动脉";
    else if (!anyLeft)
        out.normalRemainder = "左侧颈动脉";
    return out;
}

// ---------------------------------------------------------------- thyroid

ComposerOutput describeThyroid(const ComposerInput &in)
{
    const QString &c = in.codes;
    const bool colour = in.colour;
    auto has = [&](int e) { return ticked(c, e); };

    // Entries 1, 3 and 5 give symmetric enlargement; otherwise entry 2 gives asymmetric
    // enlargement. Entries 4 and 6 to 8 leave the normal size wording.
    QString text;
    if (has(1) || has(3) || has(5))
        text = "甲状腺呈弥漫对称增大，包膜规整，";
    else if (has(2))
        text = "甲状腺两侧叶呈非对称性增大，表面不平，";
    else
        text = "甲状腺大小形态正常，";
    text += "右侧叶mmXmmXmm，左侧叶mmXmmXmm，峡部厚mm，";

    // Only one diffuse pattern is described: the last ticked in list order.
    const struct { int entry; const char *text, *colourClause; } diffuse[] = {
        {1, "腺体内回声增粗/散在边界模糊的小结节/可见多发形态不一的薄壁无回声区", "，CDFI腺体内血流呈条状均匀分布。"},
        {2, "侧甲状腺回声不均匀，内见多个形态不规则大小不等不均质低/中高回声结节，边界模糊，无包膜，一些结节内见薄壁无回声区",
         "，CDFI结节内血流信号明显少于其周边。"},
        {3, "腺体回声尚均匀/弥漫性减低",
         "，CDFI腺体内血流极其丰富，呈搏动性闪烁的火海征，甲状腺上下动脉增宽呈高速低阻动脉频谱，Vmax>70cm/s。"},
        {4, "侧甲状腺回声不均匀，见数个形态不规则低回声区，边界模糊，无包膜", "，CDFI低回声区血流信号稀疏，周边血流信号略增多。"},
        {5, "实质内条状高回声与小的低回声区相间呈网格状改变", "，CDFI腺体内血流信号增多但甲状腺上下动脉无增宽。"},
    };
    // Each ticked pattern overwrites the previous one. For example, ticks 1 and 3 keep only entry
    // 3's pattern with its colour clause.
    QString pattern;
    for (const auto &d : diffuse)
        if (has(d.entry))
            pattern = QString::fromUtf8(d.text) + clause(colour, d.colourClause);
    text += pattern;

    const struct { int entry; const char *text, *colourClause; } focal[] = {
        {7, "侧叶内探及一类圆形低回声团块，大小mmXmmXmm，边界清晰，周围有光滑低回声晕圈，团块内见不规则无回声区/囊壁见乳头状或团块状突起伴粗大强回声钙化斑",
         "，CDFI见团块周围血管环绕，并从周边进入团块内部。"},
        {6, "侧叶内探及一类圆形无回声区，大小mmXmmXmm，边界清晰，内见数个条状分隔", "，CDFI无回声区内部未见血流信号。"},
        {8, "侧叶内探及一形态不规则实质性低回声区，大小mmXmmXmm，纵横比>1，边缘模糊，内见多粒点状强回声",
         "，CDFI见病灶内有多而弯曲、混乱的彩色血流。"},
    };
    // Unlike the diffuse patterns, every ticked focal finding is appended, in the order 7, 6, 8.
    for (const auto &f : focal)
        if (has(f.entry))
            text += QString::fromUtf8(f.text) + clause(colour, f.colourClause);

    ComposerOutput out;
    out.text = finished(text);
    // The flag is ORed with each of entries 1 to 8, so any ticked entry sets it.
    for (int e = 1; e <= 8; ++e)
        out.flag = out.flag || has(e);
    return out;
}

ComposerOutput concludeThyroid(const ComposerInput &in)
{
    const QStringList terms = termsOf(in.codes, {
        {1, "单纯性甲状腺肿"}, {2, "结节性甲状腺肿"}, {3, "毒性弥漫性甲状腺肿"}, {4, "亚急性甲状腺炎"},
        {5, "慢性淋巴性甲状腺炎"}, {6, "甲状腺囊肿"}, {7, "甲状腺腺瘤"}, {8, "甲状腺Ca"},
    });
    ComposerOutput out;
    // The thyroid terms follow list order and are joined by "伴". An empty list leaves the flag
    // false.
    out.text = joined(terms, "伴");
    out.flag = !terms.isEmpty();
    return out;
}

// ---------------------------------------------------------------- breasts
// No side word: the generator writes "右侧"/"左侧" or its labels around the text.

ComposerOutput describeBreast(const ComposerInput &in)
{
    const QString &c = in.codes;
    const bool colour = in.colour;
    auto has = [&](int e) { return ticked(c, e); };

    // The hyperplasia grades are tested from most to least severe, 3 then 2 then 1, so only the
    // highest ticked grade is described. Only the entry 3 wording carries a colour clause.
    QString base;
    if (has(3))
        base = "乳房形态正常，组织层次清，腺体层边缘不平整，腺体层明显增厚，局部厚度＞20mm，腺体层结构杂乱回声增强，可见粗大的高回声团夹杂着少量杂乱低回区呈无包膜结节状/簇状结构，边界不清，后方回声衰减"
               + clause(colour, "，CDFI内部未见明显血流信号。");
    else if (has(2))
        base = "乳房形态正常，组织层次清，腺体层边缘不平整，腺体层增厚，约15-20mm，腺体层结构紊乱，可见高回声区夹杂不规则低回区，呈粗网状/蜂窝状结构。";
    else if (has(1))
        base = "乳房形态正常，组织层次清晰，腺体层厚度正常/局部轻度增厚约10-15mm，边缘欠平整，腺体层间质回声增强，小叶数目增多，呈粗大斑点状、条纹状低回声，分布欠均。";
    else
        base = "乳房大体形态正常，层次清晰，腺体层腺体分布均匀，";
    // A cystic finding, entry 4, is added after a hyperplasia picture. On its own it replaces the
    // normal base with a disordered-gland sentence.
    if (has(4)) {
        if (has(1) || has(2) || has(3))
            base += "腺体层内另见散在分布短管状或小囊肿样无回声区，无回声区后方回声增强。";
        else
            base = "乳房形态正常，组织层次清，腺体层结构紊乱，回声分布不均，腺体层散在分布短管状或小囊肿样无回声区，无回声区后方回声增强。";
    }
    // Inflammation and abscess: the swollen gland replaces any hyperplasia picture.
    if (has(6) || has(7) || has(8))
        base = "乳房饱满，腺体层增厚，最厚处厚mm，回声增粗，";

    // Lesion fragments are appended in table order (6, 8, 9, 10, 5, 11, 12, 13), not in
    // entry-number order. Every ticked lesion is written.
    const struct { int entry; const char *fragment, *colourClause; } lesions[] = {
        {6, "点钟方向距乳头约mm皮下mm处，局部组织回声减低/增高，范围约mmXmmXmm，边界模糊，内部回声不均",
         "，CDFI病灶区内部及周边彩色血流信号增多，PW呈高速低阻型动脉频谱。"},
        {8, "点钟方向距乳头约mm皮下mm处，见一不规则混合性回声，大小mmXmmXmm，压痛明显，其无回声区内见密集点状回声，加压见液体流动征",
         "，CDFI见局灶边缘有丰富彩色血流信号，PW呈高速低阻型动脉频谱。"},
        {9, "腺体层见一类圆形无回声区，位于点钟方向距乳头约mm皮下mm处，大小mmXmmXmm，边界清晰光滑，内部透声好，后壁回声增强",
         "，CDFI内部及边缘未见血流信号。"},
        {10, "点钟方向距乳头约mm皮下mm处，见一类圆形囊实混合性回声，大小mmXmmXmm，囊壁局部增厚，实质部分呈不均质高回声，无回声区内有漂浮絮状回声",
         "，CDFI显示周边囊壁增厚处有血流信号。"},
        {5, "点钟方向距乳头约mm皮下mm处，探及一欠均质低回声结节，大小mmXmmXmm，纵横比＜1，无分叶，边界清楚，无包膜",
         "，CDFI低回声结节内部及周边未见血流信号。"},
        {11, "点钟方向距乳头约mm皮下mm处，探及一类圆形均质低回声团块，大小mmXmmXmm，边界清晰有包膜，后方回声略增强",
         "，CDFI显示周边极少血流信号，内部未见明显血流信号。"},
        {12, "点钟方向距乳头约mm皮下mm处，探及一形态不规则低回声团块，大小mmXmmXmm，纵横比＞1，边界毛糙，内部回声不均，内可见多粒沙粒样点状高回声，后方声衰减",
         "，CDFI团块边缘及内部血流信号丰富，PW呈高速高阻型动脉频谱，RI，Vmaxcm/s。"},
        {13, "点钟方向距乳头约mm皮下mm处，探及一类圆形均质低回声团块，大小mmXmmXmm", "，CDFI团块内见点条状彩色血流，RI≥0.7。"},
    };
    QString lesionText;
    for (const auto &l : lesions)
        if (has(l.entry))
            lesionText += QString::fromUtf8(l.fragment) + clause(colour, l.colourClause);

    // Entry 7 puts the dilated-duct sentence last. Without it, the normal duct wording closes the
    // description.
    const QString ducts = has(7) ? "乳头、乳晕下方见多个明显扩张的乳腺导管，导管内透声欠佳" + clause(colour, "，CDFI局部可见点条状彩色血流，PW呈高速低阻型动脉频谱。")
                                 : QStringLiteral("乳头下导管无增宽，");

    ComposerOutput out;
    out.text = finished(base + lesionText + ducts);
    // Entries 1, 2 and 4 are left out of this list, so hyperplasia or cystic change alone leaves
    // the flag as it was.
    for (int e : {3, 5, 6, 7, 8, 9, 10, 11, 12, 13})
        out.flag = out.flag || has(e);
    return out;
}

ComposerOutput concludeBreast(const ComposerInput &in)
{
    const QString &c = in.codes;
    QStringList terms;
    // As in the description, only the most severe hyperplasia term is reported.
    if (ticked(c, 3))
        terms << "乳腺硬化腺病型增生";
    else if (ticked(c, 2))
        terms << "乳腺纤维腺病型增生";
    else if (ticked(c, 1))
        terms << "乳腺小叶增生";
    // In this list entry 10 comes before entry 9, so the galactocele term precedes the cyst term
    // when both are ticked.
    terms << termsOf(c, {
        {4, "乳腺囊性增生"}, {5, "乳腺低回声实性结节（BI-RADS分类3类）"}, {6, "乳腺炎"}, {7, "浆细胞乳腺炎"},
        {8, "乳腺脓肿"}, {10, "乳腺积乳囊肿"}, {9, "乳腺囊肿"}, {11, "乳腺实性占位（考虑乳腺纤维腺瘤可能）"},
        {12, "乳腺实性占位（考虑乳腺Ca可能）"}, {13, "乳腺实性占位（考虑乳腺淋巴瘤可能）"},
    });
    ComposerOutput out;
    out.text = joined(terms, "伴");
    out.flag = !terms.isEmpty();
    return out;
}

// ---------------------------------------------------------------- heart
// A single generic entry: the full echocardiography form to fill in.

ComposerOutput describeHeart(const ComposerInput &in)
{
    ComposerOutput out;
    // The two-dimensional measurements are always written, with bare units to fill in.
    out.text = "心脏超声检查：\r\n    二维侧量值：左心室舒张末期内径mm，左心室收缩末期内径mm，右心室舒张末期内径mm，右心室流出道内径mm，室间隔舒张期厚mm，室间隔收缩期厚mm，左室后壁舒张期厚mm，左室后壁收缩期厚mm，主动脉根部内径mm，左室射血分数%，左室短轴缩短率%，左心房内径mm，右心房内径mm。";
    // The spectral and colour Doppler sections appear only in a colour report.
    if (in.colour)
        out.text += "\r\n    频谱多谱勒：二尖瓣E峰最大流速cm/s，二尖瓣A峰最大流速cm/s，三尖瓣最大流速cm/s，主动脉根部最大流速cm/s，主肺动脉最大流速cm/s。\r\n    彩色多谱勒：二尖瓣返流，三尖瓣返流，主动脉瓣返流，肺动脉瓣返流，心房水平分流，心室水平分流，大动脉水平分流。";
    // The normal two-dimensional description is always appended. The heart text never depends on
    // ticked entries.
    out.text += "\r\n    二维声像图：左房不大，左室不大，室间隔无增厚，左室后壁无增厚，室间隔与左室后壁运动协调，二尖瓣回声纤细柔软，开放幅度正常，关闭活动未见异常；右房不大，右室不大，三尖瓣回声纤细柔软，开放幅度正常，关闭活动未见异常；房间隔回声无中断，室间隔回声无中断；主动脉位置正常，形态正常，主动脉瓣开放活动正常，关闭活动未见异常；肺动脉位置正常，形态正常，肺动脉瓣开放活动正常，关闭活动未见异常；左肺动脉根部与降主动脉之间未见异常通道；心包腔未见积液。";
    out.flag = true;
    return out;
}

// The input is ignored; the conclusion is always the same fixed text with the flag set.
ComposerOutput concludeHeart(const ComposerInput &)
{
    ComposerOutput out;
    out.text = "心。";
    out.flag = true;
    return out;
}

// ---------------------------------------------------------------- body surface

struct SurfaceEntry
{
    const char *fragment;
    // The colour clause is passed through clause with the report's colour flag.
    const char *colourClause;   // null: the fragment is a complete sentence
    // The term is used only by concludeBodySurface.
    const char *term;
};

// Entries 1 to 29 of the body surface list. The knee term separates its
// alternatives with plain backslashes, as the form has always printed them.
const SurfaceEntry BodySurface[29] = {
    {"扫查见皮下mm处一椭圆形低回声结节，大小mmXmmXmm，边界清楚，表面光滑，内部回声尚均，中央回声略高周边回声略低，可见类似肾门样结构",
     "，CDFI结节内及门区未见明显血流信号。//CDFI结节内见点状血流信号，结节门区可见点条状血流信号，Vmax4.2±0.21cm/s，RI0.50±0.03。",
     "皮下椭圆形结节（考虑淋巴结反应性增生）"},
    {"扫查见皮下mm处一类圆形低回声结节，大小mmXmmXmm，边界清楚，表面光滑，内部呈均质细点状弱回声，可见类似肾门样结构",
     "，CDFI结节内见小点状血流信号，结节门区偶见点条状血流信号，Vmax8.1±0.29cm/s，RI0.52±0.03。",
     "皮下类圆形结节（考虑急性淋巴结炎）"},
    {"扫查见皮下mm处一椭圆形低回声结节，大小mmXmmXmm，边界清楚，表面欠光滑，内部回声欠均，中央回声略高周边回声略低，可见类似肾门样结构",
     "，CDFI结节内及门区未见明显血流信号。//CDFI结节内见点状血流信号，结节门区可见点条状血流信号，Vmax4.2±0.21cm/s，RI0.50±0.03。",
     "皮下椭圆形结节（考虑慢性淋巴结增生）"},
    {"扫查见皮下mm处一椭圆形低回声结节，大小mmXmmXmm，边界清楚欠规则，内部回声较低且不均，可见散在点状强回声/不规则液性暗区",
     "，CDFI结节内未见血流信号。",
     "皮下椭圆形结节（考虑淋巴结结核）"},
    {"扫查见皮下mm处一椭圆形低回声结节，大小mmXmmXmm，边界清楚，表面光滑，隐约可见包膜，中央回声略高周边回声极低而均匀，可见类似肾门样结构",
     "，CDFI内部血流信号极丰富，可见门区进入的动脉分支向结节内四周放射，支尖大多未达包膜区，Vmax13.0±0.90cm/s，RI0.73±0.04。",
     "皮下椭圆形结节（考虑霍奇金氏病）"},
    {"扫查见皮下mm处一椭圆形低回声结节，大小mmXmmXmm，边界清楚，表面光滑，隐约可见包膜，中央回声略高周边回声极低而均匀，可见类似肾门样结构",
     "，CDFI内部血流信号极丰富，可见门区进入的动脉分支向结节内四周爪样放射，支尖大多到达包膜区，Vmax13.1±1.02cm/s，RI0.8±0.03。",
     "皮下椭圆形结节（考虑非霍奇金淋巴瘤）"},
    {"扫查见皮下mm处一近圆形形态不规整低回声结节，大小mmXmmXmm，边界不光滑，被膜断续可见，内部回声较低，可见类似肾门样结构",
     "，CDFI结节内中央及周边血流信号都丰富，门区小动脉可见，Vmax9.0±0.28cm/s，RI0.66±0.03。",
     "皮下形态不规整结节（考虑淋巴结转移Ca）"},
    {"膝关节滑车软骨厚度正常/变薄/厚薄不均/局部缺损，呈均匀弱回声/内部回声增强，软骨表面回声变模糊，关节腔、内侧隐窝、外侧隐窝无积液/积液厚mm，内外侧半月板无突出/向外突出mm，半月板内部回声连续/内见裂隙样低回声/内见mmXmm无回声区伴后方回声增强，膝关节边缘骨皮质规整/见骨骨赘形成。",
     nullptr,
     "膝关节退行性变\\未见异常，关节腔、内侧隐窝、外侧隐窝积液，半月板突出\\撕裂\\囊肿"},
    {"髌骨上方皮下mm处见一mmXmmXmm囊性无回声区，囊壁清晰光滑/囊壁滑膜增厚呈低回声结节状或绒毛状在无回声区内飘动，囊内容物透声好/囊腔内见一mmXmm可移动高回声游离体",
     "，CDFI囊壁未见血流信号/可见点条状血流信号。",
     "髌上囊积液，伴滑膜增生/滑膜炎/游离体"},
    {"腘窝皮下mm处见一圆形或者椭圆形囊性无回声区，大小mmXmmXmm，囊壁清晰光滑，囊内容物透声好，可/未见囊肿有蒂状管道与深部膝关节腔相连",
     "，CDFI无回声区未见血流信号。",
     "腘窝囊肿"},
    {"扫查见皮下mm处一椭圆形无回声区，大小mmXmmXmm，边界清楚，壁薄无搏动，后方回声增强",
     "，CDFI无回声区内未见血流信号。",
     "囊性占位（考虑滑膜囊肿/腱鞘囊肿）"},
    {"扫查见皮下mm处一类圆形高/等/低回声肿物，大小mmXmmXmm，边界清楚，有完整包膜，内部可见散在分布或交织的线样、短线样强回声，活动度大，挤压可变形",
     "，CDFI未见明显血流信号。",
     "皮下实质性占位（考虑脂肪瘤）"},
    {"扫查见皮下mm处一形态不规则肿物，大小mmXmmXmm，边界尚清，团块内可见点、条状及迂曲管状无回声，呈蜂窝状",
     "，CDFI肿物内偶见血流信号。//CDFI肿物内血流信号丰富。",
     "皮下实质性占位（考虑血管瘤）"},
    {"扫查见皮下mm处一类圆形低回肿物，大小mmXmmXmm，与周围组织分界清晰，有包膜，内部回声分布均匀",
     "，CDFI肿物内无血流信号。",
     "皮下实质性占位（考虑纤维瘤）"},
    {"扫查见皮下mm处一不均质中高回声肿物，大小mmXmmXmm，边界不清，无包膜，内部条索样高低回声相间",
     "，CDFI肿物内无血流信号。",
     "皮下实质性占位（考虑弹力纤维瘤）"},
    {"扫查见皮下mm处一类圆形低回肿物，大小mmXmmXmm，有包膜，边界清晰光滑，内部呈均质低回声，后方回声无增强，（肿物长轴两端可见逐渐变细的鼠尾状低回声带）",
     "，CDFI肿物内可见少许血流信号。",
     "皮下实质性占位（考虑神经纤维瘤）"},
    {"扫查见皮下mm处一类圆形低回肿物，大小mmXmmXmm，有包膜，边界清晰光滑，内部呈均质低回声，（发生坏死出血时内见小的低回声暗区），后方回声增强，（肿物长轴两端可见逐渐变细的鼠尾状低回声带）",
     "，CDFI肿物内可见少许血流信号。",
     "皮下实质性占位（考虑神经鞘瘤）"},
    {"扫查见皮下一与表皮相接的类圆形肿物，大小mmXmmXmm，边界清晰光滑有完整包膜，内部呈不均匀密集点状回声，加压见内部光点流动，后方回声增强",
     "，CDFI肿物内部无血流信号。",
     "皮下实质性占位（考虑皮脂腺囊肿）"},
    {"扫查见皮下mm处一类圆形低/无回声肿物，大小mmXmmXmm，壁薄边界清晰，内部回声不均，（典型的呈洋葱皮样层状改变），加压见内部光点流动，后方回声增强",
     "，CDFI肿物内部无血流信号。",
     "皮下实质性占位（考虑表皮样囊肿）"},
    {"扫查见皮下mm处一类圆形博动性囊样无回声区通过一欠光滑窦道与其旁的动脉相通，无回声区大小mmXmmXmm，囊壁为周围组织，内见细小流沙样回声随动脉博动而往返流动",
     "，CDFI见囊腔内呈红蓝相间的涡流，窦道内见鲜亮的红色和蓝色交替血流束，PW窦道内呈往返交替的血流频谱。",
     "皮下博动性囊性回声（考虑假性动脉瘤）"},
    {"扫查见皮下软组织肿胀回声减低不均，组织层次欠清，皮下脂肪小叶被不规则裂隙样弱回声带包绕呈弥漫性实性岛状回声，呈铺路石征，病变区与正常组织分界不清",
     "，CDFI病灶内部及周边血流信号增多。",
     "皮下软组织肿胀回声不均（考虑蜂窝组织炎）"},
    {"扫查见皮下mm处一不规则不均质低/弱回声区，边界模糊/边界清晰/壁厚而毛糙，大小mmXmmXmm，加压压痛明显，可见内部光点流动，后方回声稍增强，周边软组织肿胀不均",
     "，CDFI病灶内未探及血流信号，周边软组织血流信号增多。",
     "皮下不规则弱回声区（考虑皮下软组织脓肿）"},
    {"扫查见皮下mm处一不均质低回声区，大小mmXmmXmm，边界尚清",
     "，CDFI病灶内未探及血流信号，周边软组织偶见血流信号。",
     "皮下不均质低回声区（考虑皮下软组织血肿）"},
    {"皮下层明显增厚，内可见不规则条形无回声，管径不一，呈蛇行状广泛分布于皮下层",
     "，CDFI未见血流信号。",
     "皮下组织增厚（考虑淋巴水肿）"},
    {"乳头后方可见以乳头为中心的盘状低回声组织，无包膜，内部回声欠均呈粗大条状或斑片状，厚约4—13mm，其深部为胸大肌，界限分明",
     "，CDFI未见血流信号。",
     "乳头后方低回声组织（考虑男性乳腺增生）"},
    {"乳头后方可见以乳头为中心的近似扇形分布的不均质低回声组织，边缘不清，最厚处约mm，其深部为胸大肌",
     "，CDFI未见血流信号。",
     "乳头后方低回声组织（考虑乳腺腺体早发育）"},
    {"腹股沟区肿物扫查见皮下mm处一mmXmmXmm囊实混合性包块，位于腹股沟韧带上方，呈囊袋状，内可见肠管蠕动、液体气体回声，用力鼓肚增腹压时可见其内容物增多，有一通道与腹腔相通，其内口位于腹股沟韧带中点外侧",
     "，CDFI可见腹壁下动脉绕行于包块后内侧，包块内肠管壁可探及少许斑点状血流信号。",
     "腹股沟区囊实混合性肿物（考虑腹股沟斜疝）"},
    {"腹股沟区肿物扫查见皮下mm处一mmXmmXmm囊实混合性包块，位于腹股沟韧带上方，呈囊袋状，内可见肠管蠕动、液体气体回声，用力鼓肚增腹压时可见其内容物增多，有一通道与腹腔相通，其内口位于腹股沟韧带中点内侧",
     "，CDFI可见腹壁下动脉绕行于包块外侧，包块内肠管壁可探及少许斑点状血流信号。",
     "腹股沟区囊实混合性肿物（考虑腹股沟直疝）"},
    {"大腿根部腹股沟区肿物扫查见皮下mm处一mmXmmXmm囊实混合性包块，位于腹股沟韧带下方，股静脉内上方，呈囊袋状，内偶见肠管蠕动",
     "，CDFI可见包块位于股静脉内上方，包块内容物可探及少许斑点状血流信号。",
     "腹股沟区囊实混合性肿物（考虑股疝）"},
};

ComposerOutput describeBodySurface(const ComposerInput &in)
{
    ComposerOutput out;
    // Entries are visited in number order, and BodySurface[e - 1] holds entry e. The fragments of
    // all ticked entries are concatenated without separators.
    for (int e = 1; e <= 29; ++e) {
        if (!ticked(in.codes, e))
            continue;
        const SurfaceEntry &entry = BodySurface[e - 1];
        out.text += QString::fromUtf8(entry.fragment);
        if (entry.colourClause) {
            out.text += clause(in.colour, entry.colourClause);
            // Only entries with a colour clause set the flag. For example, entry 8, the knee,
            // ticked alone leaves the flag unset.
            out.flag = true;
        }
    }
    return out;
}

// Every ticked entry's term is listed in number order and joined by "，". This includes the knee,
// whose fragment has no colour clause.
ComposerOutput concludeBodySurface(const ComposerInput &in)
{
    QStringList terms;
    for (int e = 1; e <= 29; ++e)
        if (ticked(in.codes, e))
            terms << QString::fromUtf8(BodySurface[e - 1].term);
    ComposerOutput out;
    out.text = joined(terms, "，");
    out.flag = !terms.isEmpty();
    return out;
}

// ---------------------------------------------------------------- leg vessels
// Side word "右" or "左". Arteries and veins form two parts; every paragraph
// is indented by four spaces and begins with the side word.

ComposerOutput describeLeg(const ComposerInput &in)
{
    const QString &c = in.codes;
    const QString &s = in.side;
    const bool colour = in.colour;

    // body and colourClause are QStrings because entries 11 and 10 splice the side word into their
    // text.
    struct Paragraph { int entry; QString body; QString colourClause; };
    const Paragraph arteries[] = {
        {1, "动脉内膜粗糙，管壁增厚，回声增强，血管呈不规则扭曲，在动脉管腔内见一高/低回声附壁斑块，大小mmXmmXmm，形态不规则，表面不光滑，内部回声不均，斑块处管腔变窄，内径mm//斑块处管腔闭塞",
         "，CDFI斑块处血流形态不规则，血流变细，局部血流色彩明亮呈五彩镶嵌血流，PW频带增宽，峰值流速cm/s，RI，舒张期反向血流消失。//CDFI闭塞处彩色血流信号中断，PW闭塞处及下端未见血流信号。"},
        {2, "动脉血管内膜呈弥漫性不均匀性增厚，呈节段性细窄，正常部分与病变部分界限分明，与其伴行的静脉内膜粗糙不光滑，在动脉腔内见一异常实质性低、等回声团，大小mmXmmXmm，形态不规则，表面不光滑，管腔闭塞",
         "，CDFI彩色血流呈节段形态不规则，血流变细，PW峰值流速减慢，cm/s，RI，舒张期反向血流消失。//CDFI闭塞处彩色血流信号中断，PW闭塞处及下端未见血流信号。"},
        {3, "动脉管腔内见一实性低、高回声团块填塞血管腔，大小mmXmmXmm，近心端较整齐，内部回声不均",
         "，CDFI（团块完全栓塞血管）彩色血流于栓塞部位突然中断，于中断处出现红蓝血流，PW血管栓塞处及远端无血流频谱。//CDFI（团块不完全栓塞血管）团块边缘见彩色血流呈不规则细条状或红蓝色点状，远端动脉通畅可见彩色血流，但充盈欠佳，色彩暗淡，血流变细，PW栓塞区域内血流速度快，频窗消失，远端血流呈低速低阻，单相连续性，酷似静脉血流频谱。"},
        {4, "动脉血管腔局部膨大呈梭形/囊球形，大小mmXmmXmm，膨大处内膜粗糙，管壁连续性尚好，腔内未见异常实质性回声//腔内见一mmXmm异常实质性回声附于管壁",
         "，CDFI膨大的血管腔内可见红蓝相间的涡流，PW检测为杂乱无章的低速血流，cm/s。"},
        {5, "动脉旁见一类圆形博动性囊样无回声区通过一欠光滑窦道与动脉相通，无回声区大小mmXmmXmm，囊壁为周围组织，囊腔内血流呈云雾状随动脉博动而往返流动",
         "，CDFI见囊腔内呈红蓝各半的旋流/稀疏血流，窦道内见鲜亮的红色和蓝色交替血流束，PW窦道内呈往返运动的双相血流频谱。"},
        {6, "动脉局部动脉壁内膜分离，分离的内膜呈线状回声将管腔分隔成真假两个腔，分离的内膜回声随心动周期不停地摆动，收缩期摆动的方向指向假腔",
         "，CDFI真腔中血流正常/轻度紊乱，假腔内呈紊乱血流信号，假腔入口处血流收缩期由真腔流向假腔，舒张期由假腔流向真腔，PW真腔血流速度与正常基本相同，为层流频谱，假腔中血流缓慢/测不到血流信号，入口处探及收缩期由真腔流向假腔和舒张期由假腔流入真腔的血流频谱。"},
        {7, "动脉血管形态结构失常，动、静脉局限性扩张呈梭形，内径分别为mm、mm，血管内呈一致性暗区，动静脉之间见一洞口状/管状异常瘘口连通动静脉",
         "，CDFI见色彩明亮的血流柱从动脉通过瘘口进入静脉，PW瘘口内呈收缩期大于舒张期的全心动周期连续性血流频谱，峰值流速cm/s。"},
    };
    // Thrombosis and thrombophlebitis come before the valve insufficiencies.
    const Paragraph veins[] = {
        {11, "静脉管径增宽，静脉至静脉水平段管腔内可见实质性回声低、等回声团部分/完全占据血管腔，探头加压管腔不能被压瘪。" + s
                 + "侧下肢及足部皮下浅筋膜层增厚，回声轻度增强，深浅筋膜之间可探及不规则低回声带，散布于增厚的浅筋膜层的深面，以小腿下端及足背部为重",
         "。CDFI(完全栓塞时)病变处及其近端无彩色血流信号，PW病变区及其近、远端未取到血流频谱信号。//CDFI(部分栓塞时)于低、等回声团边缘或中间有条带状或点状彩色血流，血流束明显变细，粗细不一，PW非病变部位取样时可探及连续性血流频谱，不随呼吸运动而变化。"},
        {12, "静脉局部曲张，管径增宽明显，管壁不均匀增厚，管壁回声增强，血管腔内可见实质性低、等回声团部分/完全占据血管腔，探头加压管腔不能被压瘪",
         "，CDFI病变区域内无明显血流信号//呈一侧充盈缺损样改变。"},
        {8, "静脉管径增宽，内径约mm，管壁光滑，静脉瓣相对短小，边缘较模糊，探头加压后管腔能被完全压瘪，",
         "，CDFI增宽的静脉血流信号充盈完整，瓦氏试验、远端肢体挤压试验静脉内探及持续反流信号约秒。"},
        {9, "下肢处探及扩张的穿静脉，内径约mm，扩张的穿静脉相对应的皮下浅筋膜层增厚，回声减低，其内可见扩张的浅静脉",
         "，挤压肢体近段/远段可见扩张的穿静脉内逆流信号显示。"},
        {10, "隐静脉增宽，内径约mm，其远端浅静脉扩张纡曲，探头加压后管腔能被完全压瘪，内膜光滑，管腔内透声好",
         "，CDFI " + s + "隐静脉及其远端浅静脉血流信号充盈完整，瓦氏试验、远端肢体挤压试验隐静脉探及持续反流信号约秒。"},
    };
    // part writes one line per ticked paragraph, in array order. Each line is indented by four
    // spaces and starts with the side word. A B-mode report ends the line with "。" instead of the
    // colour clause. CRLF goes only between lines.
    auto part = [&](const Paragraph *begin, const Paragraph *end) {
        QString text;
        for (const Paragraph *p = begin; p != end; ++p) {
            if (!ticked(c, p->entry))
                continue;
            if (!text.isEmpty())
                text += "\r\n";
            text += "    " + s + p->body + (colour ? p->colourClause : QStringLiteral("。"));
        }
        return text;
    };

    // The closing sentences keep their Doppler wording in either report type.
    QString a = part(std::begin(arteries), std::end(arteries));
    // When any artery finding is written, a closing line declares the other arteries normal.
    // Otherwise a single all-normal line listing each named artery stands alone.
    if (!a.isEmpty())
        a += "\r\n    " + s + "下肢其他动脉走行正常，血管管壁不厚，管腔内径正常，内膜连续性完整光滑，血管腔内透声好，CDFI管腔内血流信号充盈完整，PW频谱形态、流速等在正常范围。";
    else
        a = "    " + s + "股总、股深、股浅、腘、胫前、胫后、足背动脉走行正常，血管管壁不厚，管腔内径正常，内膜连续性完整光滑，血管腔内透声好，CDFI管腔内血流信号充盈完整，PW频谱形态、流速等在正常范围。";
    QString v = part(std::begin(veins), std::end(veins));
    // The veins follow the same rule as the arteries, with their own closing and all-normal lines.
    if (!v.isEmpty())
        v += "\r\n    " + s + "下肢其他静脉走行正常，内膜显示清晰，深静脉瓣膜显示清晰，开启自然，血管腔内无异常回声，探头加压后管腔能被完全压瘪，血流信号充盈良好。CDFI示血流回流通畅，瓦氏试验、远端肢体挤压试验未见异常反流。";
    else
        v = "    " + s + "股总、股深、股浅、腘、胫前、胫后、大隐、小隐静脉走行正常，内膜显示清晰，深静脉瓣膜显示清晰，开启自然，血管腔内无异常回声，探头加压后管腔能被完全压瘪，血流信号充盈良好。CDFI示血流回流通畅，瓦氏试验、远端肢体挤压试验未见异常反流。";

    ComposerOutput out;
    // The artery part and the vein part are joined by CRLF, and a CRLF ends the text. The flag is
    // always set.
    out.text = a + "\r\n" + v + "\r\n";
    out.flag = true;
    return out;
}

ComposerOutput concludeLeg(const ComposerInput &in)
{
    // The terms stay in list order, with entries 11 and 12 ahead of entries 8 to 10. This matches
    // the order of the vein paragraphs.
    QStringList terms = termsOf(in.codes, {
        {1, "下肢动脉硬化闭塞症"}, {2, "下肢血栓闭塞性脉管炎"}, {3, "下肢急性动脉栓塞"}, {4, "下肢真性动脉瘤"},
        {5, "下肢假性动脉瘤"}, {6, "下肢夹层动脉瘤"}, {7, "下肢动静脉瘘"}, {11, "下肢深静脉血栓形成"},
        {12, "下肢血栓性静脉炎"}, {8, "下肢深静脉瓣功能不全"}, {9, "下肢穿静脉瓣功能不全"}, {10, "下肢浅静脉瓣功能不全"},
    });
    // The side word is put before each term in place, so the list must not be const. For example,
    // with side word "左" and ticks 1 and 11, the text is "左下肢动脉硬化闭塞症，左下肢深静脉血栓形成".
    for (QString &term : terms)
        term.prepend(in.side);
    ComposerOutput out;
    out.text = joined(terms, "，");
    // Unlike the other conclusions, the flag is set even when no entry is ticked and the text is
    // empty.
    out.flag = true;
    return out;
}

} // namespace

void registerHeadNeckChestComposers(ComposerRegistry &registry)
{
    // Each right and left organ shares one pair of composers; the side comes only from in.side.
    // The carotid, thyroid, heart and body surface each register a single organ.
    registry.add(Organ::RightEye, describeEye, concludeEye);
    registry.add(Organ::LeftEye, describeEye, concludeEye);
    registry.add(Organ::Carotid, describeCarotid, concludeCarotid);
    registry.add(Organ::Thyroid, describeThyroid, concludeThyroid);
    registry.add(Organ::RightBreast, describeBreast, concludeBreast);
    registry.add(Organ::LeftBreast, describeBreast, concludeBreast);
    registry.add(Organ::Heart, describeHeart, concludeHeart);
    registry.add(Organ::BodySurface, describeBodySurface, concludeBodySurface);
    registry.add(Organ::RightLeg, describeLeg, concludeLeg);
    registry.add(Organ::LeftLeg, describeLeg, concludeLeg);
}
