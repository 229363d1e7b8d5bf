// Composers of the kidneys, bladder, prostate, seminal vesicles and testes.
//
// Every fragment below is the workstation's fixed report wording; measurements
// stay as bare units for the sonographer to fill in. Entry numbers are the
// positions in the organ's disease list of the quick-template panel.

#include "OrganPhrasing.h"
#include "OrganComposer.h"

using OrganPhrasing::clause;
using OrganPhrasing::finished;
using OrganPhrasing::joined;
using OrganPhrasing::termsOf;
using OrganPhrasing::ticked;

namespace {

// ---------------------------------------------------------------- kidneys
// Side word "右" or "左" (the conclusion also "双") opens the text and
// every conclusion term.

ComposerOutput describeKidney(const ComposerInput &in)
{
    const QString &c = in.codes;
    const QString &s = in.side;
    const bool colour = in.colour;
    auto has = [&](int e) { return ticked(c, e); };

    ComposerOutput out;
    // Entry 24 (kidney not seen) returns at once with only the side word and the not-found
    // sentence. `out.flag` is left as constructed here, whereas `concludeKidney` sets it for the
    // same entry.
    if (has(24)) {
        out.text = s + "肾未探及。";
        return out;
    }

    // The slots start with the normal wording and are concatenated in a fixed order at the end.
    // Later ifs overwrite or append, so a later entry wins over an earlier one for the same slot:
    // with 22 and 23 both ticked, the atrophy size and parenchyma are reported because 23 runs
    // second.
    QString size = "肾大小正常，";
    QString contour = "轮廓光滑规整，";
    QString parenchyma = "皮质髓质结构清晰，";
    QString sinus = "肾窦未见分离。";
    QString capsule;
    QString ureter = "输尿管无扩张。";

    // Acute renal failure and atrophy change the whole organ.
    if (has(22)) {
        // Acute failure rewrites all four organ slots, so any wording it sets can still be
        // replaced by the entries checked after it.
        size = "肾增明显大，大小mmXmm，";
        contour = "轮廓尚规整，";
        parenchyma = "肾实质增厚，回声增高，肾锥体肿大，回声极低，";
        sinus = "肾窦面积缩小。";
    }
    if (has(23)) {
        size = "肾缩小，长径mm，厚径mm，";
        contour = "轮廓尚规整，";
        parenchyma = "皮质回声增强，皮质髓质结构不清晰，";
        // `colour` decides whether the CDFI wording becomes part of the sentence. The same pattern
        // is used for every Doppler fragment in this file.
        sinus = "肾窦未见分离" + clause(colour, "，CDFI肾内血流信号稀少。");
    }

    // Hydronephrosis, mild to severe.
    if (has(4))
        sinus = "肾窦分离mm呈带状/鹿角状/菱角状无回声区，";
    // Hydronephrosis grades overwrite the sinus in order 4, 5, 6, so with 4 and 6 ticked the
    // description shows the severe wording. Grades 5 and 6 also replace size and parenchyma set by
    // 22 or 23.
    if (has(5)) {
        sinus = "肾窦分离mm呈手套状/花朵状/烟斗状无回声区，";
        parenchyma = "肾实质轻度变薄/厚度尚正常，";
        contour = "轮廓饱满，";
        size = "肾稍增大，大小mmXmmXmm，";
    }
    if (has(6)) {
        sinus = "肾窦分离mm呈巨大囊腔，内见残存肾柱形成的不完全分隔" + clause(colour, "，CDFI见沿分隔走行的血流信号。");
        parenchyma = "肾实质明显变薄/菲薄，";
        // An empty contour slot simply drops out of the final concatenation; severe hydronephrosis
        // has no contour phrase.
        contour.clear();
        size = "肾增大，大小mmXmmXmm，";
    }

    // Parenchymal findings.
    if (has(13))
        parenchyma = "肾髓质轮廓增大，肾锥体呈均匀一致高回声，呈花瓣样放射状排列，肾锥体内可见成簇点状强回声，";
    // One shared ending keeps the cyst sentences of entries 8 and 9 consistent. Unlike the ending
    // used for entry 12, it ends with a comma in both colour modes.
    const QString cystClause = clause(colour, "，CDFI其内未见血流信号，", "，");
    if (has(8)) {
        // `+=` keeps earlier parenchyma wording, such as the medullary sponge text from 13, and
        // adds the cyst after it.
        parenchyma += "实质内见一类圆形无回声区凸出肾表面，大小mmXmmXmm，壁薄光滑，后方回声增强" + cystClause;
        contour.clear();
    }
    if (has(9))
        parenchyma += "肾窦边缘见一类圆形无回声区，大小mmXmmXmm，内壁光滑，后方回声增强" + cystClause;
    if (has(10)) {
        // Polycystic kidney assigns rather than appends, so cyst text added by 8 or 9 just above
        // is discarded. The sinus is mentioned inside this parenchyma sentence.
        parenchyma = "肾结构紊乱，内见许多大小不等互不连通的囊泡样无回声区，壁薄光滑，后方回声增强，最大的无回声区大小mmXmm"
                     + clause(colour, "，CDFI无回声区边缘可见血流信号。", "，") + "肾窦回声受挤压变形，";
        contour = "表面凹凸不平，";
        size = "肾增大，大小mmXmmXmm，";
    }
    if (has(11))
        parenchyma += "肾皮质内见一强回声团伴声影，大小mmXmm，";
    if (has(12))
        parenchyma += "实质内见一类圆形无回声区，大小mmXmm，内壁光滑，后方回声增强，内见一mmXmm强回声团伴声影"
                      + clause(colour, "，CDFI无回声区未见血流信号，", "，");
    // Contusion appends to parenchyma but replaces contour with the subcapsular haematoma phrase.
    // The later laceration entries 19 and 20 replace that contour again.
    if (has(18)) {
        parenchyma += "局部肾实质回声不规则增强，内见小片回声减低区，";
        contour = "包膜连续，局部见包膜下与肾实质之间有一梭形低回声区，大小mmXmm，";
    }
    if (has(19)) {
        parenchyma += "局部肾实质见带状低回声区，";
        capsule = "局部肾包膜外见无/低回声区包绕。";
        contour = "包膜局部连续性中断，";
    }
    // Full laceration also sets the sinus, so a hydronephrosis grade ticked together with 20 loses
    // its sinus sentence.
    if (has(20)) {
        parenchyma += "局部肾实质见带状低回声区，";
        capsule = "肾包膜外见无/低回声区包绕。";
        sinus = "肾窦分离，内见不规则低回声。";
        contour = "包膜局部连续性中断，";
    }

    // The sinus stone is appended after hydronephrosis and trauma have set the sinus. For 4 plus 7
    // the text reads the mild-dilatation sentence followed by the stone sentence.
    if (has(7))
        sinus += "肾窦见一强回声团伴声影，大小mmXmm。";

    // Tumours, tuberculosis, duplex kidney.
    if (has(14))
        parenchyma += "实质内见一类圆形欠均质高回声区，大小mmXmmXmm，边缘光整" + clause(colour, "，CDFI病灶内未见明显血流信号，", "，");
    if (has(15))
        parenchyma += "实质内见一类圆形欠均质高/低回声区，大小mmXmmXmm，边界欠清"
                      + clause(colour, "，CDFI其周边及内部见较多血流信号，PW呈高速低阻动脉血流，Vmaxcm/s，", "，");
    if (has(16))
        sinus += "肾窦内见一不规则形不均质低回声区，大小mmXmmXmm，边界欠清，后方无声衰减" + clause(colour, "，CDFI其内见较多血流信号。");
    // Tuberculosis reassigns sinus, parenchyma and contour. Stone, cyst and tumour text appended
    // earlier to those slots is lost when 17 is ticked.
    if (has(17)) {
        sinus = "肾窦扩张，内壁增厚粗糙，内见多个形态不规则高回声伴声影。";
        parenchyma = "实质回声不均，内见一形态不规则无回声区，大小mmXmmXmm，无回声区内可见点状高回声，";
        contour = "肾包膜不规则，";
    }
    // Duplex kidney prefixes whatever sinus text is current at this point, so it must stay after
    // every other sinus edit.
    if (has(21))
        sinus = "内部见两组肾窦回声，两者互不相通，上位肾窦较小，" + sinus;

    // Ureter: a stone at the bladder entry outranks one higher up, which
    // outranks plain dilatation.
    if (has(2))
        ureter = "输尿管膀胱入口处见一强回声团伴声影，大小mmXmm，不随体位移动，强回声团以上输尿管扩张，内径mm。";
    else if (has(1))
        ureter = "输尿管段探及一强回声团伴声影，大小mmXmm，距肾盂口mm，强回声团以上输尿管扩张，内径mm。";
    else if (has(3))
        ureter = "输尿管近段扩张mm，远段因肠气干扰未显示。";

    // The side word appears twice so that the ureter sentence also begins with it. Capsule text
    // sits between sinus and ureter.
    out.text = finished(s + size + contour + parenchyma + sinus + capsule + s + ureter);
    // The description is flagged only for these entries: cysts, severe hydronephrosis, tumours and
    // atrophy. Stones, mild or moderate hydronephrosis, trauma and ureter entries leave the flag
    // as constructed.
    for (int e : {6, 8, 9, 10, 12, 14, 15, 16, 23})
        out.flag = out.flag || has(e);
    return out;
}

ComposerOutput concludeKidney(const ComposerInput &in)
{
    const QString &c = in.codes;
    const QString &s = in.side;
    auto has = [&](int e) { return ticked(c, e); };

    ComposerOutput out;
    // In the conclusion a missing kidney counts as a finding and marks the ureter as not clear.
    if (has(24)) {
        out.text = s + "肾未探及。";
        out.flag = true;
        out.ureterClear = false;
        return out;
    }

    QStringList terms;
    // Terms are emitted in array order, not entry order, each prefixed with the side word. Duplex
    // kidney therefore leads the conclusion.
    const struct { int entry; const char *term; } first[] = {
        {21, "肾重复肾"}, {23, "肾萎缩"}, {22, "肾急性肾衰竭可能"}, {8, "肾囊肿"},
        {9, "肾盂旁囊肿"}, {10, "肾多囊肾"}, {13, "肾髓质海绵肾"},
    };
    for (const auto &t : first)
        if (has(t.entry))
            terms << s + t.term;

    // One hydronephrosis / ureter term; the grade is looked for from mild to severe.
    const char *grade = has(4) ? "肾轻度积液" : has(5) ? "肾中度积液" : has(6) ? "肾重度积液" : nullptr;
    bool stoneUsed = false;
    bool ureterInvolved = false;
    // At most one combined term is written. A ureter stone or dilatation is joined to the
    // hydronephrosis grade. For side "右" with entries 5 and 1 the term is "右输尿管段结石伴右肾中度积液".
    if (grade && (has(2) || has(1))) {
        terms << s + (has(2) ? "输尿管末端结石伴" : "输尿管段结石伴") + s + grade;
        ureterInvolved = true;
    } else if (grade && has(3)) {
        terms << s + "输尿管近段扩张伴" + s + grade + "(考虑" + s + "输尿管远段结石可能)";
        ureterInvolved = true;
    } else if (grade && has(7)) {
        terms << s + "肾结石伴" + s + grade;
        stoneUsed = true;
    } else if (grade) {
        terms << s + grade;
    } else if (has(2)) {
        terms << s + "输尿管膀胱壁内段结石";
        ureterInvolved = true;
    } else if (has(1)) {
        terms << s + "输尿管段结石";
        ureterInvolved = true;
    } else if (has(3)) {
        terms << s + "输尿管段扩张";
        ureterInvolved = true;
    }

    const struct { int entry; const char *term; } rest[] = {
        {11, "肾皮质内钙化灶"}, {12, "肾钙乳症"}, {7, "肾结石"},
        {14, "肾实质性占位（肾错构瘤可能）"}, {15, "肾实质性占位（肾细胞Ca可能）"},
        {16, "肾实质性占位（肾盂Ca）"}, {17, "肾结核"}, {18, "肾挫伤"},
        {19, "肾部分裂伤"}, {20, "肾全层裂伤"},
    };
    // Entry 7 is skipped here only when it was already merged with a hydronephrosis grade.
    for (const auto &t : rest)
        if (has(t.entry) && !(t.entry == 7 && stoneUsed))
            terms << s + t.term;

    // `ureterClear` is false whenever any ureter term was written, with or without hydronephrosis.
    out.text = joined(terms, "伴");
    out.flag = !terms.isEmpty();
    out.ureterClear = !ureterInvolved;
    return out;
}

// ---------------------------------------------------------------- bladder

ComposerOutput describeBladder(const ComposerInput &in)
{
    const QString &c = in.codes;
    const bool colour = in.colour;
    auto has = [&](int e) { return ticked(c, e); };

    ComposerOutput out;
    // Entry 10 (empty bladder) returns the not-visible sentence alone, with the flag left as
    // constructed.
    if (has(10)) {
        out.text = "膀胱无尿显示不清。";
        return out;
    }

    const QString filling = has(1) ? "膀胱高度充盈，" : "膀胱充盈，";

    QString lumen;
    // Stone and clot are the lumen contents; clot appends so both can appear in one text.
    if (has(2))
        lumen = "膀胱内见一强回声团伴声影，大小mmXmm，可随体位移动。";
    if (has(5))
        lumen += "膀胱内见一形态欠规则低回声团块，大小mmXmmXmm，可随体位移动" + clause(colour, "，CDFI团块内无血流信号。");
    // A tumour is described on the wall; the empty-lumen sentence would contradict it.
    if (lumen.isEmpty() && !has(9))
        lumen = "腔内未见异常回声。";

    QString ureterocele;
    if (has(3))
        ureterocele = "侧输尿管膀胱入口处见一囊肿样膨出，大小mmXmmXmm，大小随喷尿呈周期性变化" + clause(colour, "，CDFI喷尿时囊肿变小，", "，");

    QString wall;
    // Trabeculation (6) assigns the wall, and 4, 8 and 9 append after it. The wall thus lists
    // findings in the order 6, 4, 8, 9.
    if (has(6))
        wall = "膀胱后壁不规则增厚，最厚处约mm，粘膜层可见数个强回声隆起，肌层浆膜层清晰完整，其余部分膀胱壁略厚，约mm，";
    if (has(4))
        wall += "膀胱壁见一囊肿样无回声区向外膨出，大小mmXmmXmm，与膀胱相通，内壁光滑" + clause(colour, "，CDFI挤压膀胱时连通处见彩色信号。");
    if (has(8))
        wall += "膀胱三角区粘膜增厚隆起，增厚区域mmXmmXmm，肌层回声未见异常" + clause(colour, "，CDFI隆起内部未见血流信号，", "，");
    if (has(9))
        wall += "膀胱后壁见一菜花状欠均质低回声肿块，大小mmXmmXmm，基底部较宽，不随体位移动，该处膀胱壁粘膜层强回声连续性中断，肌层显示不清，膀胱外壁连续性尚可"
                + clause(colour, "，CDFI肿块内见较丰富血流信号，Vmaxcm/s，RI，", "，");
    // The smooth-wall default applies only when no wall finding was ticked.
    if (wall.isEmpty())
        wall = "壁光滑连续，";
    // The bladder neck follows the wall sentence, whether described or default.
    if (has(7))
        wall += "膀胱无回声区与阴道前壁间探及一椭圆形低回声区，大小mmXmmXmm，形如前列腺样，略向膀胱内突出，边缘不清晰" + clause(colour, "，CDFI低回声区内未见血流信号。");

    // The sentence order is filling, wall (including the neck), ureterocele, then lumen. It
    // differs from the order in which the slots were built.
    out.text = finished(filling + wall + ureterocele + lumen);
    // Overfilling (1), stone (2) and trabeculation (6) do not flag the bladder description.
    for (int e : {3, 4, 5, 7, 8, 9})
        out.flag = out.flag || has(e);
    return out;
}

ComposerOutput concludeBladder(const ComposerInput &in)
{
    ComposerOutput out;
    // Same not-visible sentence as the description, flag left as constructed.
    if (ticked(in.codes, 10)) {
        out.text = "膀胱无尿显示不清。";
        return out;
    }
    // The pairs list trabeculation last and ureterocele before stone, matching neither entry order
    // nor description order.
    const QStringList terms = termsOf(in.codes, {
        {1, "膀胱高度充盈"}, {3, "输尿管末端囊肿"}, {2, "膀胱结石"}, {4, "膀胱憩室"},
        {5, "膀胱血凝块"}, {7, "膀胱颈肥厚"}, {8, "腺性膀胱炎"}, {9, "膀胱Ca"}, {6, "膀胱小梁形成"},
    });
    out.text = joined(terms, "伴");
    out.flag = !terms.isEmpty();
    return out;
}

// ---------------------------------------------------------------- prostate

ComposerOutput describeProstate(const ComposerInput &in)
{
    const QString &c = in.codes;
    const bool colour = in.colour;
    auto has = [&](int e) { return ticked(c, e); };

    ComposerOutput out;
    // The flag is computed before the no-urine return. Unlike the bladder, a ticked prostate
    // finding still flags when the gland is reported as not visible.
    for (int e : {1, 2, 3, 6, 7, 8})
        out.flag = out.flag || has(e);

    if (has(9)) {
        out.text = "因膀胱无尿，前列腺显示不清。";
        return out;
    }

    QString size = "前列腺形态规则，大小mmXmmXmm，";
    QString capsule = "包膜连续，";
    QString content = "实质回声均匀，内外腺比例正常。";
    // Entries 1, 2, 3 and 8 each reassign all three slots, so the last ticked of them wins: 8 over
    // 3 over 2 over 1.
    if (has(1)) {
        size = "前列腺大小mmXmmXmm，";
        capsule = "包膜完整清晰，形态饱满，左右侧不完全对称，";
        content = "实质回声均匀减低" + clause(colour, "，CDFI前列腺内血流信号丰富。");
    }
    if (has(2)) {
        size = "前列腺大小mmXmmXmm，";
        capsule = "包膜完整清晰，左右侧基本对称，";
        content = "实质回声欠均匀" + clause(colour, "，CDFI前列腺内血流信号不多。");
    }
    if (has(3)) {
        size = "前列腺大小mmXmmXmm，";
        capsule = "包膜完整，形态饱满左右对称，向膀胱腔凸出，";
        content = "内腺呈球形增大，外腺受压变薄，内腺与全腺横径比>0.5，内外腺境界清晰回声尚均匀"
                  + clause(colour, "，CDFI前列腺内未探及明显血流信号。//CDFI内腺血流增多对称分布。");
    }
    if (has(8)) {
        size = "前列腺大小mmXmmXmm，内腺前后径mm，";
        capsule = "形态不规则，";
        content = "腺区见一不规则不均质低回声团块，大小mmXmmXmm，边缘不清" + clause(colour, "，CDFI其内血流信号丰富，Vmaxcm/s，RI。");
    }
    // Cyst and calcification entries append to content after the reassignments, so they survive
    // whichever of 1, 2, 3 or 8 was ticked.
    if (has(7))
        content += "前列腺内探及一类圆形无回声区，大小mmXmm，壁薄光滑，边界清楚，后方回声增强" + clause(colour, "，CDFI其内未见血流信号。");
    if (has(4))
        content += "前列腺内腺见一强回声不伴声影，大小mmXmm。";
    if (has(5))
        content += "前列腺内外腺之间见一强回声伴声影，大小mmXmm。";
    if (has(6))
        content += "前列腺内位于尿道区域见一强回声团伴声影，大小mmXmm" + clause(colour, "，CDFI强回声团后方有快闪伪像。");

    out.text = finished(size + capsule + content);
    return out;
}

ComposerOutput concludeProstate(const ComposerInput &in)
{
    ComposerOutput out;
    if (ticked(in.codes, 9)) {
        out.text = "因膀胱无尿，前列腺显示不清。";
        return out;
    }
    const QStringList terms = termsOf(in.codes, {
        {1, "急性前列腺炎"}, {2, "慢性前列腺炎可能"}, {3, "前列腺度良性增生"}, {7, "前列腺囊肿"},
        {8, "前列腺Ca"}, {4, "前列腺钙化灶"}, {5, "前列腺内外腺间结石"}, {6, "尿道前列腺部结石"},
    });
    out.text = joined(terms, "伴");
    out.flag = !terms.isEmpty();
    return out;
}

// ---------------------------------------------------------------- seminal vesicles
// One organ; entries 1-7 are the right vesicle, 8-14 the left one in the
// same order, so the left entry is the right entry + 7.

enum VesicleEntry { Acute = 1, Chronic, Stone, Cyst, Tumour, Dysplasia, NotFound };
// Example: the left-side stone is entry `Stone + LeftOffset` = 3 + 7 = 10.
constexpr int LeftOffset = 7;

// Builds one vesicle's sentence. `x` is the side word, and `offset` shifts every entry to that
// side's block.
QString describeOneVesicle(const QString &codes, const QString &x, int offset, bool colour)
{
    auto has = [&](int e) { return ticked(codes, e + offset); };

    // The stone phrase is computed once and embedded in whichever content variant is finally
    // chosen, so it survives the acute, chronic and dysplasia rewrites.
    const QString stone = has(Stone) ? "，" + x + "精囊内可见一强回声斑伴声影，大小mmXmm" : QString();
    QString shape = "呈梭形囊样结构，囊壁光滑完整，";
    QString content = "囊内呈低回声" + stone + "。";
    if (has(Acute)) {
        shape = "呈类似椭圆形囊样结构，囊壁模糊，";
        content = "囊内回声减低" + stone + clause(colour, "，CDFI囊壁血流信号增多。");
    }
    if (has(Chronic)) {
        shape = "呈梭形囊样结构，囊壁僵直稍增厚，";
        content = "囊内点状回声增多" + stone + clause(colour, "，CDFI囊壁可见散在分布的点状血流信号。");
    }
    // Dysplasia is checked last among the shape rewrites and overrides acute or chronic for the
    // same side.
    if (has(Dysplasia)) {
        shape = "呈带状低回声区，";
        content = "内部结构不清" + stone + (colour ? "，CDFI" + x + "精囊未探及血流信号。" : QStringLiteral("。"));
    }
    QString extra;
    if (has(Cyst))
        extra = x + "精囊局部另见一类圆形囊性无回声区，大小mmXmm，壁菲薄，后方回声增强。";
    if (has(Tumour))
        extra += x + "精囊局部另见一欠规则不均质低回声团，大小mmXmmXmm，边界不清" + clause(colour, "，CDFI低回声团内未见血流信号/血流信号丰富。");
    return x + "精囊大小mmXmm，" + shape + content + extra;
}

ComposerOutput describeSeminalVesicles(const ComposerInput &in)
{
    const QString &c = in.codes;
    // `NotFound` is entry 7 for the right vesicle and 14 for the left.
    const bool rightMissing = ticked(c, NotFound);
    const bool leftMissing = ticked(c, NotFound + LeftOffset);

    QString text;
    if (rightMissing && leftMissing)
        text = "前列腺基底部后外侧、膀胱后方扫查未探及精囊声像。";
    else if (rightMissing)
        text = describeOneVesicle(c, "左", LeftOffset, in.colour) + "右侧精囊未探及。";
    else if (leftMissing)
        text = describeOneVesicle(c, "右", 0, in.colour) + "左侧精囊未探及。";
    else
        text = describeOneVesicle(c, "右", 0, in.colour) + describeOneVesicle(c, "左", LeftOffset, in.colour);

    ComposerOutput out;
    out.text = finished(text);
    // Acute, chronic, tumour and dysplasia on either side set the flag, even for a side ticked as
    // not found. Stones and cysts do not.
    for (int e : {1, 2, 5, 6, 8, 9, 12, 13})
        out.flag = out.flag || ticked(c, e);
    return out;
}

ComposerOutput concludeSeminalVesicles(const ComposerInput &in)
{
    const QString &c = in.codes;
    const bool rightMissing = ticked(c, NotFound);
    const bool leftMissing = ticked(c, NotFound + LeftOffset);

    // A finding is reported only for a vesicle that was found.
    const struct { int entry; const char *both, *right, *left; } pairs[] = {
        {Dysplasia, "双侧精囊发育不良", "右精囊发育不良", "左精囊发育不良"},
        {Acute, "双侧精囊急性精囊炎", "右侧精囊急性精囊炎", "左侧精囊急性精囊炎"},
        {Chronic, "双侧精囊慢性精囊炎", "右侧精囊慢性精囊炎", "左侧精囊慢性精囊炎"},
        {Stone, "双侧精囊结石", "右精囊结石", "左精囊结石"},
        {Cyst, "双侧精囊囊肿", "右精囊囊肿", "左精囊囊肿"},
        {Tumour, "双侧精囊实性占位（考虑精囊肿瘤）", "右精囊实性占位（考虑精囊肿瘤）", "左精囊实性占位（考虑精囊肿瘤）"},
    };
    QStringList terms;
    for (const auto &p : pairs) {
        // Findings ticked for a missing vesicle are ignored. A finding on both found sides
        // collapses into one "双侧" term.
        const bool right = !rightMissing && ticked(c, p.entry);
        const bool left = !leftMissing && ticked(c, p.entry + LeftOffset);
        if (right && left)
            terms << QString::fromUtf8(p.both);
        else if (right)
            terms << QString::fromUtf8(p.right);
        else if (left)
            terms << QString::fromUtf8(p.left);
    }
    // Not-found terms are always placed after the finding terms.
    if (rightMissing && leftMissing)
        terms << "双侧精囊未探及";
    else if (rightMissing)
        terms << "右精囊未探及";
    else if (leftMissing)
        terms << "左精囊未探及";

    ComposerOutput out;
    out.text = joined(terms, "，");
    out.flag = !terms.isEmpty();
    // Scans entries 1 to 7 on each side, not-found included. An untouched right side is named
    // first; the left is named only when the right has some tick. If both sides have ticks,
    // `normalRemainder` is left as constructed.
    bool anyRight = false, anyLeft = false;
    for (int e = Acute; e <= NotFound; ++e) {
        anyRight = anyRight || ticked(c, e);
        anyLeft = anyLeft || ticked(c, e + LeftOffset);
    }
    if (!anyRight)
        out.normalRemainder = "右侧精囊";
    else if (!anyLeft)
        out.normalRemainder = "左侧精囊";
    return out;
}

// ---------------------------------------------------------------- testes
// Side word "右", "左" or "双"; the size sentence begins with "侧" so that the
// side word forms "右侧" / "左侧" / "双侧".

ComposerOutput describeTestis(const ComposerInput &in)
{
    const QString &c = in.codes;
    const QString &s = in.side;
    const bool colour = in.colour;
    auto has = [&](int e) { return ticked(c, e); };

    QString size = "侧睾丸大小形态正常，";
    QString parenchyma = "实质回声细密均匀，内未见明显异常回声，";
    QString epididymis = "附睾头大小形态正常，内未见明显占位性回声。";
    QString hydrocele;
    QString varicocele;
    if (has(1)) {
        size = "侧睾丸增大，大小mmXmmXmm，";
        parenchyma = "内部回声不均匀，可见多个形态不规则片状回声减低区" + clause(colour, "，CDFI睾丸内可见丰富彩色血流信号，PW呈高速低阻血流。");
    }
    // Torsion clears the epididymis sentence and adds a small hydrocele. The later entries 4 and 2
    // replace those slots again when ticked.
    if (has(3)) {
        size = "侧睾丸稍增大，大小mmXmmXmm，";
        parenchyma = "内部回声减低，可见多个形态不规则片状回声减低区" + clause(colour, "，CDFI睾丸及附睾内未见血流信号。");
        epididymis.clear();
        hydrocele = "鞘膜腔内见少量无回声区包绕睾丸。";
    }
    // The epididymis sentence carries the side word itself. The default sentence and the one set
    // by torsion do not.
    if (has(4))
        epididymis = s + "附睾增大，以头尾部为重，表面尚光滑，头尾部实质回声减低不均" + clause(colour, "，CDFI附睾内低回声区可见丰富彩色血流信号，PW呈高速低阻血流。");
    if (has(2))
        hydrocele = "鞘膜腔内见无回声区，最宽达mm。";
    if (has(5))
        varicocele = "精索走行区见多发迂曲管状无回声，内径≥2mm" + clause(colour, "，CDFI无回声内见彩色血流信号。");

    ComposerOutput out;
    out.text = finished(s + size + "包膜完整，" + parenchyma + epididymis + hydrocele + varicocele);
    // Hydrocele (2) alone does not flag the testis description.
    for (int e : {1, 3, 4, 5})
        out.flag = out.flag || has(e);
    return out;
}

ComposerOutput concludeTestis(const ComposerInput &in)
{
    const QStringList terms = termsOf(in.codes, {
        {1, "睾丸炎"}, {3, "睾丸扭转"}, {4, "附睾炎"}, {2, "睾丸鞘膜积液"}, {5, "精索静脉曲张"},
    });
    ComposerOutput out;
    out.flag = !terms.isEmpty();
    // The side word is prefixed only when there are terms, so a normal testis yields empty text.
    if (out.flag)
        out.text = in.side + joined(terms, "伴");
    return out;
}

} // namespace

// Both kidneys and both testes share one composer pair each; the side word in the input is what
// separates them in the text. The seminal vesicles register once because both sides live in one
// entry list.
void registerUrinaryGenitalComposers(ComposerRegistry &registry)
{
    registry.add(Organ::RightKidney, describeKidney, concludeKidney);
    registry.add(Organ::LeftKidney, describeKidney, concludeKidney);
    registry.add(Organ::Bladder, describeBladder, concludeBladder);
    registry.add(Organ::Prostate, describeProstate, concludeProstate);
    registry.add(Organ::SeminalVesicle, describeSeminalVesicles, concludeSeminalVesicles);
    registry.add(Organ::RightTestis, describeTestis, concludeTestis);
    registry.add(Organ::LeftTestis, describeTestis, concludeTestis);
}
