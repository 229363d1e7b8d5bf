// Findings and conclusion texts of the kidneys, bladder, prostate, seminal
// vesicles and testes, compared character for character.

#include <QtTest>

#include "ComposerTestSupport.h"

// Holds the data-driven text checks for the kidneys, bladder, prostate, seminal vesicles and
// testes. It sits in the .cpp itself, so the Q_OBJECT metadata comes from the .moc include at the
// end of the file.
class TestUrinaryGenitalComposers : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs each slot with the slot of the same name plus _data. It runs description once
    // for every row that description_data adds, and conclusion works the same way.
    void description_data();
    void description();
    void conclusion_data();
    void conclusion();
    // This slot has no _data partner, so it runs once. It checks the registry directly rather than
    // going through runComposer.
    void pairedOrgansShareTheirComposers();
};

void TestUrinaryGenitalComposers::description_data()
{
    // The columns are fetched by name and type in description(). Every newRow must stream its
    // values in exactly this order (organ, side, entries, colour, text, cdfiCovered), or the row
    // fails when it is built.
    QTest::addColumn<Organ>("organ");
    QTest::addColumn<QString>("side");
    QTest::addColumn<QList<int>>("entries");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cdfiCovered");

    // Kidneys
    QTest::newRow("kidney not found") << Organ::RightKidney << "右" << QList<int>{24, 8} << true
        << "右肾未探及。" << false;
    // The expected texts keep the measurement slots empty ("mm", "mmXmm"), so a composer must emit
    // the template wording with no numbers filled in.
    QTest::newRow("kidney mild hydronephrosis, stone at the bladder entry") << Organ::RightKidney << "右" << QList<int>{4, 2} << true
        << "右肾大小正常，轮廓光滑规整，皮质髓质结构清晰，肾窦分离mm呈带状/鹿角状/菱角状无回声区，右输尿管膀胱入口处见一强回声团伴声影，大小mmXmm，不随体位移动，强回声团以上输尿管扩张，内径mm。"
        << false;
    // This row and the next share the organ, side and entries and differ only in colour. The
    // B-mode text is the colour text with each clause starting "CDFI" removed, and both rows
    // expect the same flag.
    QTest::newRow("kidney severe hydronephrosis and cyst, colour") << Organ::LeftKidney << "左" << QList<int>{6, 8} << true
        << "左肾增大，大小mmXmmXmm，肾实质明显变薄/菲薄，实质内见一类圆形无回声区凸出肾表面，大小mmXmmXmm，壁薄光滑，后方回声增强，CDFI其内未见血流信号，肾窦分离mm呈巨大囊腔，内见残存肾柱形成的不完全分隔，CDFI见沿分隔走行的血流信号，左输尿管无扩张。"
        << true;
    // The flag stays true with colour off, so cdfiCovered does not follow the colour switch alone;
    // each row states it explicitly.
    QTest::newRow("kidney severe hydronephrosis and cyst, B mode") << Organ::LeftKidney << "左" << QList<int>{6, 8} << false
        << "左肾增大，大小mmXmmXmm，肾实质明显变薄/菲薄，实质内见一类圆形无回声区凸出肾表面，大小mmXmmXmm，壁薄光滑，后方回声增强，肾窦分离mm呈巨大囊腔，内见残存肾柱形成的不完全分隔，左输尿管无扩张。"
        << true;
    // A single entry still produces the full sentence, ending with the ureter clause, even though
    // no ureter finding is listed.
    QTest::newRow("kidney atrophy, B mode") << Organ::RightKidney << "右" << QList<int>{23} << false
        << "右肾缩小，长径mm，厚径mm，轮廓尚规整，皮质回声增强，皮质髓质结构不清晰，肾窦未见分离，右输尿管无扩张。"
        << true;
    // The kidney-size wording of this row differs from the row below, which has the same first
    // entry. This shows that the companion entry changes the opening clause.
    QTest::newRow("kidney failure, ureter stone") << Organ::RightKidney << "右" << QList<int>{22, 1} << true
        << "右肾增明显大，大小mmXmm，轮廓尚规整，肾实质增厚，回声增高，肾锥体肿大，回声极低，肾窦面积缩小，右输尿管段探及一强回声团伴声影，大小mmXmm，距肾盂口mm，强回声团以上输尿管扩张，内径mm。"
        << false;
    // Compared with the row above, entry 22 paired with 5 gives a different opening, and the text
    // has no stone or dilated-ureter clause.
    QTest::newRow("kidney moderate hydronephrosis after failure") << Organ::RightKidney << "右" << QList<int>{22, 5} << true
        << "右肾稍增大，大小mmXmmXmm，轮廓饱满，肾实质轻度变薄/厚度尚正常，肾窦分离mm呈手套状/花朵状/烟斗状无回声区，右输尿管无扩张。"
        << false;
    // The clauses appear in the order the row name lists the findings. The sinus-separation clause
    // "肾窦未见分离" is inserted before the sinus stone, and the dilated-ureter clause closes the
    // sentence.
    QTest::newRow("kidney sponge, parapelvic cyst, calcification, milk of calcium, stone, dilated ureter")
        << Organ::LeftKidney << "左" << QList<int>{13, 9, 11, 12, 7, 3} << true
        << "左肾大小正常，轮廓光滑规整，肾髓质轮廓增大，肾锥体呈均匀一致高回声，呈花瓣样放射状排列，肾锥体内可见成簇点状强回声，肾窦边缘见一类圆形无回声区，大小mmXmmXmm，内壁光滑，后方回声增强，CDFI其内未见血流信号，肾皮质内见一强回声团伴声影，大小mmXmm，实质内见一类圆形无回声区，大小mmXmm，内壁光滑，后方回声增强，内见一mmXmm强回声团伴声影，CDFI无回声区未见血流信号，肾窦未见分离，肾窦见一强回声团伴声影，大小mmXmm，左输尿管近段扩张mm，远段因肠气干扰未显示。"
        << true;
    // Even with the kidney structure disrupted, the default "肾窦未见分离" and "右输尿管无扩张" clauses are
    // still appended.
    QTest::newRow("kidney polycystic, B mode") << Organ::RightKidney << "右" << QList<int>{10} << false
        << "右肾增大，大小mmXmmXmm，表面凹凸不平，肾结构紊乱，内见许多大小不等互不连通的囊泡样无回声区，壁薄光滑，后方回声增强，最大的无回声区大小mmXmm，肾窦回声受挤压变形，肾窦未见分离，右输尿管无扩张。"
        << true;
    // Two trauma entries merge into one sentence sharing a single capsule clause, and the flag
    // stays false with colour on.
    QTest::newRow("kidney contusion and partial laceration") << Organ::RightKidney << "右" << QList<int>{18, 19} << true
        << "右肾大小正常，包膜局部连续性中断，皮质髓质结构清晰，局部肾实质回声不规则增强，内见小片回声减低区，局部肾实质见带状低回声区，肾窦未见分离，局部肾包膜外见无/低回声区包绕，右输尿管无扩张。"
        << false;
    // The full-laceration wording replaces "肾窦未见分离" with "肾窦分离", followed by the hypoechoic
    // content clause.
    QTest::newRow("kidney full laceration") << Organ::LeftKidney << "左" << QList<int>{20} << true
        << "左肾大小正常，包膜局部连续性中断，皮质髓质结构清晰，局部肾实质见带状低回声区，肾窦分离，内见不规则低回声，肾包膜外见无/低回声区包绕，左输尿管无扩张。"
        << false;
    // Four entries give one sentence in which the duplex-sinus clause sits between the two
    // parenchymal masses and the sinus mass.
    QTest::newRow("kidney tumours and duplex, colour") << Organ::RightKidney << "右" << QList<int>{14, 15, 16, 21} << true
        << "右肾大小正常，轮廓光滑规整，皮质髓质结构清晰，实质内见一类圆形欠均质高回声区，大小mmXmmXmm，边缘光整，CDFI病灶内未见明显血流信号，实质内见一类圆形欠均质高/低回声区，大小mmXmmXmm，边界欠清，CDFI其周边及内部见较多血流信号，PW呈高速低阻动脉血流，Vmaxcm/s，内部见两组肾窦回声，两者互不相通，上位肾窦较小，肾窦未见分离，肾窦内见一不规则形不均质低回声区，大小mmXmmXmm，边界欠清，后方无声衰减，CDFI其内见较多血流信号，右输尿管无扩张。"
        << true;
    // This is the same as the colour row above with each CDFI and PW clause stripped; the flag is
    // unchanged.
    QTest::newRow("kidney tumours and duplex, B mode") << Organ::RightKidney << "右" << QList<int>{14, 15, 16, 21} << false
        << "右肾大小正常，轮廓光滑规整，皮质髓质结构清晰，实质内见一类圆形欠均质高回声区，大小mmXmmXmm，边缘光整，实质内见一类圆形欠均质高/低回声区，大小mmXmmXmm，边界欠清，内部见两组肾窦回声，两者互不相通，上位肾窦较小，肾窦未见分离，肾窦内见一不规则形不均质低回声区，大小mmXmmXmm，边界欠清，后方无声衰减，右输尿管无扩张。"
        << true;
    // The expected text has no clause from the cyst wording seen in the earlier cyst rows, so this
    // combination is pinned to the tuberculosis text alone.
    QTest::newRow("kidney tuberculosis after cyst") << Organ::LeftKidney << "左" << QList<int>{17, 8} << false
        << "左肾大小正常，肾包膜不规则，实质回声不均，内见一形态不规则无回声区，大小mmXmmXmm，无回声区内可见点状高回声，肾窦扩张，内壁增厚粗糙，内见多个形态不规则高回声伴声影，左输尿管无扩张。"
        << true;

    // Bladder
    QTest::newRow("bladder no urine") << Organ::Bladder << "" << QList<int>{10, 1} << true
        << "膀胱无尿显示不清。" << false;
    // Only the filling phrase changes to "高度充盈"; the default wall and lumen clauses stay.
    QTest::newRow("bladder overfilled") << Organ::Bladder << "" << QList<int>{1} << true
        << "膀胱高度充盈，壁光滑连续，腔内未见异常回声。" << false;
    // Both the stone and the clot report "可随体位移动". The clot's CDFI clause is present because
    // colour is on.
    QTest::newRow("bladder stone and clot") << Organ::Bladder << "" << QList<int>{2, 5} << true
        << "膀胱充盈，壁光滑连续，膀胱内见一强回声团伴声影，大小mmXmm，可随体位移动，膀胱内见一形态欠规则低回声团块，大小mmXmmXmm，可随体位移动，CDFI团块内无血流信号。"
        << true;
    // The ureterocele clause begins "侧输尿管" with no side in front of it, since bladder rows pass an
    // empty side string.
    QTest::newRow("bladder cancer and ureterocele, colour") << Organ::Bladder << "" << QList<int>{9, 3} << true
        << "膀胱充盈，膀胱后壁见一菜花状欠均质低回声肿块，大小mmXmmXmm，基底部较宽，不随体位移动，该处膀胱壁粘膜层强回声连续性中断，肌层显示不清，膀胱外壁连续性尚可，CDFI肿块内见较丰富血流信号，Vmaxcm/s，RI，侧输尿管膀胱入口处见一囊肿样膨出，大小mmXmmXmm，大小随喷尿呈周期性变化，CDFI喷尿时囊肿变小。"
        << true;
    // The B-mode twin drops the tumour's CDFI/Vmax/RI clause and the ureterocele's CDFI clause,
    // but keeps every other clause word for word.
    QTest::newRow("bladder cancer and ureterocele, B mode") << Organ::Bladder << "" << QList<int>{9, 3} << false
        << "膀胱充盈，膀胱后壁见一菜花状欠均质低回声肿块，大小mmXmmXmm，基底部较宽，不随体位移动，该处膀胱壁粘膜层强回声连续性中断，肌层显示不清，膀胱外壁连续性尚可，侧输尿管膀胱入口处见一囊肿样膨出，大小mmXmmXmm，大小随喷尿呈周期性变化。"
        << true;
    // Three wall findings follow one another after "膀胱充盈", and the default "腔内未见异常回声" still closes
    // the text.
    QTest::newRow("bladder trabeculation, diverticulum, cystitis, B mode") << Organ::Bladder << "" << QList<int>{6, 4, 8} << false
        << "膀胱充盈，膀胱后壁不规则增厚，最厚处约mm，粘膜层可见数个强回声隆起，肌层浆膜层清晰完整，其余部分膀胱壁略厚，约mm，膀胱壁见一囊肿样无回声区向外膨出，大小mmXmmXmm，与膀胱相通，内壁光滑，膀胱三角区粘膜增厚隆起，增厚区域mmXmmXmm，肌层回声未见异常，腔内未见异常回声。"
        << true;
    // The neck finding is placed after the default smooth-wall clause and before the default lumen
    // clause, rather than replacing either.
    QTest::newRow("bladder neck after the default wall") << Organ::Bladder << "" << QList<int>{7} << true
        << "膀胱充盈，壁光滑连续，膀胱无回声区与阴道前壁间探及一椭圆形低回声区，大小mmXmmXmm，形如前列腺样，略向膀胱内突出，边缘不清晰，CDFI低回声区内未见血流信号，腔内未见异常回声。"
        << true;

    // Prostate
    QTest::newRow("prostate not shown") << Organ::Prostate << "" << QList<int>{9} << true
        << "因膀胱无尿，前列腺显示不清。" << false;
    // Colour is on and the text ends with the CDFI clause, so a colour prostate text includes its
    // blood-flow sentence.
    QTest::newRow("prostate acute") << Organ::Prostate << "" << QList<int>{1} << true
        << "前列腺大小mmXmmXmm，包膜完整清晰，形态饱满，左右侧不完全对称，实质回声均匀减低，CDFI前列腺内血流信号丰富。"
        << true;
    QTest::newRow("prostate chronic") << Organ::Prostate << "" << QList<int>{2} << true
        << "前列腺大小mmXmmXmm，包膜完整清晰，左右侧基本对称，实质回声欠均匀，CDFI前列腺内血流信号不多。" << true;
    // The expected string contains "//CDFI" literally. QCOMPARE matches it character for
    // character, so the composer must emit that exact text.
    QTest::newRow("prostate hyperplasia, colour") << Organ::Prostate << "" << QList<int>{3} << true
        << "前列腺大小mmXmmXmm，包膜完整，形态饱满左右对称，向膀胱腔凸出，内腺呈球形增大，外腺受压变薄，内腺与全腺横径比>0.5，内外腺境界清晰回声尚均匀，CDFI前列腺内未探及明显血流信号，//CDFI内腺血流增多对称分布。"
        << true;
    // With both entries present, only the hyperplasia wording appears and no clause from the
    // chronic row.
    QTest::newRow("prostate hyperplasia wins over chronic, B mode") << Organ::Prostate << "" << QList<int>{3, 2} << false
        << "前列腺大小mmXmmXmm，包膜完整，形态饱满左右对称，向膀胱腔凸出，内腺呈球形增大，外腺受压变薄，内腺与全腺横径比>0.5，内外腺境界清晰回声尚均匀。"
        << true;
    // The clauses follow the order cancer, cyst, inner-gland calcification, stone between the
    // glands, urethral stone. This order differs from the order in which the entries are listed.
    QTest::newRow("prostate cancer with cyst and stones") << Organ::Prostate << "" << QList<int>{8, 6, 5, 4, 7} << true
        << "前列腺大小mmXmmXmm，内腺前后径mm，形态不规则，腺区见一不规则不均质低回声团块，大小mmXmmXmm，边缘不清，CDFI其内血流信号丰富，Vmaxcm/s，RI，前列腺内探及一类圆形无回声区，大小mmXmm，壁薄光滑，边界清楚，后方回声增强，CDFI其内未见血流信号，前列腺内腺见一强回声不伴声影，大小mmXmm，前列腺内外腺之间见一强回声伴声影，大小mmXmm，前列腺内位于尿道区域见一强回声团伴声影，大小mmXmm，CDFI强回声团后方有快闪伪像。"
        << true;
    // The calcification clause is appended to the default normal-prostate wording, and this row
    // expects the flag to be false.
    QTest::newRow("prostate calcification, B mode") << Organ::Prostate << "" << QList<int>{4} << false
        << "前列腺形态规则，大小mmXmmXmm，包膜连续，实质回声均匀，内外腺比例正常，前列腺内腺见一强回声不伴声影，大小mmXmm。"
        << false;

    // Seminal vesicles
    QTest::newRow("vesicles both not found") << Organ::SeminalVesicle << "" << QList<int>{7, 14} << true
        << "前列腺基底部后外侧、膀胱后方扫查未探及精囊声像。" << false;
    // Only the right side has a finding here, so the left side is described with the default
    // normal-vesicle wording.
    QTest::newRow("vesicles right stone") << Organ::SeminalVesicle << "" << QList<int>{3} << true
        << "右精囊大小mmXmm，呈梭形囊样结构，囊壁光滑完整，囊内呈低回声，右精囊内可见一强回声斑伴声影，大小mmXmm，左精囊大小mmXmm，呈梭形囊样结构，囊壁光滑完整，囊内呈低回声。"
        << false;
    // The left side is reduced to "左侧精囊未探及" and receives no size or wall clauses.
    QTest::newRow("vesicles right acute, left not found") << Organ::SeminalVesicle << "" << QList<int>{1, 14} << true
        << "右精囊大小mmXmm，呈类似椭圆形囊样结构，囊壁模糊，囊内回声减低，CDFI囊壁血流信号增多，左侧精囊未探及。" << true;
    // The right side is missing, so all findings go to the left description and the "右侧精囊未探及"
    // clause comes last.
    QTest::newRow("vesicles right not found, left chronic stone cyst tumour, B mode") << Organ::SeminalVesicle << "" << QList<int>{7, 9, 10, 11, 12} << false
        << "左精囊大小mmXmm，呈梭形囊样结构，囊壁僵直稍增厚，囊内点状回声增多，左精囊内可见一强回声斑伴声影，大小mmXmm，左精囊局部另见一类圆形囊性无回声区，大小mmXmm，壁菲薄，后方回声增强，左精囊局部另见一欠规则不均质低回声团，大小mmXmmXmm，边界不清，右侧精囊未探及。"
        << true;
    // Neither side has chronic wording. Both sides take the dysplasia text, each with its own CDFI
    // clause.
    QTest::newRow("vesicles dysplasia wins over chronic") << Organ::SeminalVesicle << "" << QList<int>{2, 6, 13} << true
        << "右精囊大小mmXmm，呈带状低回声区，内部结构不清，CDFI右精囊未探及血流信号，左精囊大小mmXmm，呈带状低回声区，内部结构不清，CDFI左精囊未探及血流信号。"
        << true;
    // In B mode the dysplasia side loses its CDFI clause, while the other side keeps the full
    // default wording.
    QTest::newRow("vesicles dysplasia, B mode") << Organ::SeminalVesicle << "" << QList<int>{13} << false
        << "右精囊大小mmXmm，呈梭形囊样结构，囊壁光滑完整，囊内呈低回声，左精囊大小mmXmm，呈带状低回声区，内部结构不清。"
        << true;
    // The tumour's CDFI clause keeps both alternatives separated by "/", which matches how the
    // other templates offer choices.
    QTest::newRow("vesicles right tumour, left acute") << Organ::SeminalVesicle << "" << QList<int>{5, 8} << true
        << "右精囊大小mmXmm，呈梭形囊样结构，囊壁光滑完整，囊内呈低回声，右精囊局部另见一欠规则不均质低回声团，大小mmXmmXmm，边界不清，CDFI低回声团内未见血流信号/血流信号丰富，左精囊大小mmXmm，呈类似椭圆形囊样结构，囊壁模糊，囊内回声减低，CDFI囊壁血流信号增多。"
        << true;

    // Testes
    QTest::newRow("testis orchitis") << Organ::RightTestis << "右" << QList<int>{1} << true
        << "右侧睾丸增大，大小mmXmmXmm，包膜完整，内部回声不均匀，可见多个形态不规则片状回声减低区，CDFI睾丸内可见丰富彩色血流信号，PW呈高速低阻血流，附睾头大小形态正常，内未见明显占位性回声。"
        << true;
    // Unlike the orchitis row, the torsion text has no epididymis-head clause and ends with the
    // tunica clause.
    QTest::newRow("testis torsion") << Organ::RightTestis << "右" << QList<int>{3} << true
        << "右侧睾丸稍增大，大小mmXmmXmm，包膜完整，内部回声减低，可见多个形态不规则片状回声减低区，CDFI睾丸及附睾内未见血流信号，鞘膜腔内见少量无回声区包绕睾丸。"
        << true;
    // The hydrocele clause replaces torsion's small-fluid clause rather than adding to it.
    QTest::newRow("testis torsion with hydrocele, B mode") << Organ::LeftTestis << "左" << QList<int>{3, 2} << false
        << "左侧睾丸稍增大，大小mmXmmXmm，包膜完整，内部回声减低，可见多个形态不规则片状回声减低区，鞘膜腔内见无回声区，最宽达mm。"
        << true;
    // The side string "双" turns the text into "双侧睾丸" and "双附睾" even though the organ is
    // RightTestis, so the wording follows the side and not the organ.
    QTest::newRow("testes both, epididymitis and varicocele") << Organ::RightTestis << "双" << QList<int>{4, 5} << true
        << "双侧睾丸大小形态正常，包膜完整，实质回声细密均匀，内未见明显异常回声，双附睾增大，以头尾部为重，表面尚光滑，头尾部实质回声减低不均，CDFI附睾内低回声区可见丰富彩色血流信号，PW呈高速低阻血流，精索走行区见多发迂曲管状无回声，内径≥2mm，CDFI无回声内见彩色血流信号。"
        << true;
    // A hydrocele alone keeps the normal testis and epididymis-head clauses and expects the flag
    // to be false.
    QTest::newRow("testis hydrocele") << Organ::LeftTestis << "左" << QList<int>{2} << true
        << "左侧睾丸大小形态正常，包膜完整，实质回声细密均匀，内未见明显异常回声，附睾头大小形态正常，内未见明显占位性回声，鞘膜腔内见无回声区，最宽达mm。"
        << false;
}

// Compares one composed description with its row; the first runComposer argument is true here and
// false in conclusion().
void TestUrinaryGenitalComposers::description()
{
    QFETCH(Organ, organ);
    QFETCH(QString, side);
    QFETCH(QList<int>, entries);
    QFETCH(bool, colour);
    QFETCH(QString, text);
    QFETCH(bool, cdfiCovered);

    // The composer receives the row's entries and side exactly as given; colour picks between the
    // colour and B-mode variants.
    const ComposerOutput out = runComposer(true, organ, entries, side, colour);
    QCOMPARE(out.text, text);
    QCOMPARE(out.flag, cdfiCovered);
}

// The conclusion rows have no colour column, because conclusion() runs every row with both colour
// values.
void TestUrinaryGenitalComposers::conclusion_data()
{
    QTest::addColumn<Organ>("organ");
    QTest::addColumn<QString>("side");
    QTest::addColumn<QList<int>>("entries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("finding");
    // ureterClear and remainder are compared against separate ComposerOutput fields, so each row
    // pins three results besides the text.
    QTest::addColumn<bool>("ureterClear");
    QTest::addColumn<QString>("remainder");

    // Kidneys: the hydronephrosis / ureter term and whether the ureter is clear
    QTest::newRow("kidney bladder-entry stone with mild hydronephrosis") << Organ::RightKidney << "右" << QList<int>{4, 2}
        << "右输尿管末端结石伴右肾轻度积液。" << true << false << "";
    // The stone term comes first and "伴" joins it to the hydronephrosis grade. A ureter stone
    // makes ureterClear false.
    QTest::newRow("kidney ureter stone with severe hydronephrosis") << Organ::LeftKidney << "左" << QList<int>{6, 1}
        << "左输尿管段结石伴左肾重度积液。" << true << false << "";
    // Entries 5 and 4 are both present. The row below shows 5 alone yields 中度, yet the text says
    // 轻度, so the mild grade is checked before the moderate one.
    QTest::newRow("kidney dilated ureter, mild grade looked for first") << Organ::RightKidney << "右" << QList<int>{5, 4, 3}
        << "右输尿管近段扩张伴右肾轻度积液(考虑右输尿管远段结石可能)。" << true << false << "";
    // A kidney stone joins the grade but, unlike the ureter terms above, leaves ureterClear true.
    QTest::newRow("kidney stone joins the moderate grade") << Organ::RightKidney << "右" << QList<int>{5, 7}
        << "右肾结石伴右肾中度积液。" << true << true << "";
    QTest::newRow("kidney grade alone") << Organ::RightKidney << "右" << QList<int>{6}
        << "右肾重度积液。" << true << true << "";
    // Two stone entries yield only the bladder-wall term, so only one ureter-stone term is
    // reported.
    QTest::newRow("kidney bladder-wall stone without grade") << Organ::LeftKidney << "左" << QList<int>{1, 2}
        << "左输尿管膀胱壁内段结石。" << true << false << "";
    QTest::newRow("kidney ureter stone without grade") << Organ::RightKidney << "右" << QList<int>{1}
        << "右输尿管段结石。" << true << false << "";
    // The output order is duplex, atrophy, failure, parapelvic cyst, polycystic, sponge, then
    // dilated ureter. It is fixed and ignores the order of the entries.
    QTest::newRow("kidney first group, then dilated ureter") << Organ::LeftKidney << "左" << QList<int>{3, 21, 23, 22, 9, 10, 13}
        << "左肾重复肾伴左肾萎缩伴左肾急性肾衰竭可能伴左肾盂旁囊肿伴左肾多囊肾伴左肾髓质海绵肾伴左输尿管段扩张。" << true << false << "";
    // The entries are given in descending order, but the text follows the composer's own sequence.
    // Every term gets the "右肾" prefix and is joined by "伴".
    QTest::newRow("kidney third group") << Organ::RightKidney << "右" << QList<int>{20, 19, 18, 17, 16, 15, 14, 7, 12, 11}
        << "右肾皮质内钙化灶伴右肾钙乳症伴右肾结石伴右肾实质性占位（肾错构瘤可能）伴右肾实质性占位（肾细胞Ca可能）伴右肾实质性占位（肾盂Ca）伴右肾结核伴右肾挫伤伴右肾部分裂伤伴右肾全层裂伤。"
        << true << true << "";
    // Side "双" produces "双肾" instead of a per-side prefix.
    QTest::newRow("kidneys both with the same cyst") << Organ::RightKidney << "双" << QList<int>{8}
        << "双肾囊肿。" << true << true << "";
    // Entry 24 wipes out the cyst and the ureter term, yet ureterClear remains false.
    QTest::newRow("kidney not found replaces everything") << Organ::LeftKidney << "左" << QList<int>{8, 24, 2}
        << "左肾未探及。" << true << false << "";

    // Bladder
    QTest::newRow("bladder no urine") << Organ::Bladder << "" << QList<int>{2, 10}
        << "膀胱无尿显示不清。" << false << true << "";
    // Nine entries in scrambled order come out in one fixed order joined by "伴", with "高度充盈"
    // leading.
    QTest::newRow("bladder every finding in order") << Organ::Bladder << "" << QList<int>{6, 9, 8, 7, 5, 4, 2, 3, 1}
        << "膀胱高度充盈伴输尿管末端囊肿伴膀胱结石伴膀胱憩室伴膀胱血凝块伴膀胱颈肥厚伴腺性膀胱炎伴膀胱Ca伴膀胱小梁形成。"
        << true << true << "";

    // Prostate
    QTest::newRow("prostate not shown") << Organ::Prostate << "" << QList<int>{1, 9}
        << "因膀胱无尿，前列腺显示不清。" << false << true << "";
    // "前列腺度良性增生" keeps an empty grade slot before "度", in the same way the descriptions keep empty
    // "mm" slots.
    QTest::newRow("prostate every finding in order") << Organ::Prostate << "" << QList<int>{6, 5, 4, 8, 7, 3, 2, 1}
        << "急性前列腺炎伴慢性前列腺炎可能伴前列腺度良性增生伴前列腺囊肿伴前列腺Ca伴前列腺钙化灶伴前列腺内外腺间结石伴尿道前列腺部结石。"
        << true << true << "";

    // Seminal vesicles: pairs merged, a missing side reports nothing else
    QTest::newRow("vesicles right acute, left not found") << Organ::SeminalVesicle << "" << QList<int>{1, 14}
        << "右侧精囊急性精囊炎，左精囊未探及。" << true << true << "";
    // Entry 4 contributes nothing because its side is reported as not found.
    QTest::newRow("vesicles left finding on a missing right side") << Organ::SeminalVesicle << "" << QList<int>{11, 4, 7}
        << "左精囊囊肿，右精囊未探及。" << true << true << "";
    // When both sides are missing, a single "双侧精囊未探及" replaces every other entry, including the
    // acute finding.
    QTest::newRow("vesicles both not found") << Organ::SeminalVesicle << "" << QList<int>{7, 14, 1}
        << "双侧精囊未探及。" << true << true << "";
    // A finding present on both sides merges into one "双侧" term. Terms are joined with "，" rather
    // than "伴", in table order.
    QTest::newRow("vesicles mixed pairs in table order") << Organ::SeminalVesicle << "" << QList<int>{12, 4, 10, 3, 9, 1, 13, 6}
        << "双侧精囊发育不良，右侧精囊急性精囊炎，左侧精囊慢性精囊炎，双侧精囊结石，右精囊囊肿，左精囊实性占位（考虑精囊肿瘤）。"
        << true << true << "";
    // Eight entries collapse into four bilateral terms.
    QTest::newRow("vesicles both sides") << Organ::SeminalVesicle << "" << QList<int>{2, 9, 5, 12, 4, 11, 8, 1}
        << "双侧精囊急性精囊炎，双侧精囊慢性精囊炎，双侧精囊囊肿，双侧精囊实性占位（考虑精囊肿瘤）。" << true << true << "";
    // When only the left side has a finding, normalRemainder names the right side as "右侧精囊".
    QTest::newRow("vesicles left only: right remains normal") << Organ::SeminalVesicle << "" << QList<int>{9}
        << "左侧精囊慢性精囊炎。" << true << true << "右侧精囊";
    // This is the mirror of the row above: the remainder names the left side.
    QTest::newRow("vesicles right only: left remains normal") << Organ::SeminalVesicle << "" << QList<int>{5}
        << "右精囊实性占位（考虑精囊肿瘤）。" << true << true << "左侧精囊";
    // Both sides have findings, so the remainder is empty.
    QTest::newRow("vesicles right dysplasia, left stone") << Organ::SeminalVesicle << "" << QList<int>{10, 6}
        << "右精囊发育不良，左精囊结石。" << true << true << "";

    // Testes
    QTest::newRow("testis every finding in order") << Organ::RightTestis << "右" << QList<int>{5, 2, 4, 3, 1}
        << "右睾丸炎伴睾丸扭转伴附睾炎伴睾丸鞘膜积液伴精索静脉曲张。" << true << true << "";
    // The side "双" controls the prefix even with LeftTestis as the organ.
    QTest::newRow("testes both") << Organ::LeftTestis << "双" << QList<int>{2}
        << "双睾丸鞘膜积液。" << true << true << "";
}

void TestUrinaryGenitalComposers::conclusion()
{
    QFETCH(Organ, organ);
    QFETCH(QString, side);
    QFETCH(QList<int>, entries);
    QFETCH(QString, text);
    QFETCH(bool, finding);
    QFETCH(bool, ureterClear);
    QFETCH(QString, remainder);

    // The conclusion wording has no colour clauses: both report types agree.
    for (bool colour : {true, false}) {
        const ComposerOutput out = runComposer(false, organ, entries, side, colour);
        QCOMPARE(out.text, text);
        QCOMPARE(out.flag, finding);
        QCOMPARE(out.ureterClear, ureterClear);
        QCOMPARE(out.normalRemainder, remainder);
    }
}

// Checks that every organ has both composers and that the left and right organs produce the same
// output for the same input.
void TestUrinaryGenitalComposers::pairedOrgansShareTheirComposers()
{
    const ComposerRegistry &registry = ComposerRegistry::standard();
    for (Organ organ : {Organ::RightKidney, Organ::LeftKidney, Organ::Bladder, Organ::Prostate,
                        Organ::SeminalVesicle, Organ::RightTestis, Organ::LeftTestis}) {
        // QVERIFY returns from the test on failure, so the dereferences below are never reached
        // with a null composer.
        QVERIFY(registry.description(organ));
        QVERIFY(registry.conclusion(organ));
    }
    // The input carries the side "左", so the right-kidney composer has to take its side from the
    // input to match the left-kidney text.
    const ComposerInput input{codesOf({8}), QStringLiteral("左"), true};
    QCOMPARE((*registry.description(Organ::RightKidney))(input).text,
             (*registry.description(Organ::LeftKidney))(input).text);
    QCOMPARE((*registry.conclusion(Organ::RightTestis))(input).text,
             (*registry.conclusion(Organ::LeftTestis))(input).text);
}

// The main function runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestUrinaryGenitalComposers)
#include "tst_composers_urinarygenital.moc"
