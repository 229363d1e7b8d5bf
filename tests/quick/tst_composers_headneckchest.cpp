// Findings and conclusion texts of the eyes, carotid and vertebral arteries,
// thyroid, breasts, heart, body surface and leg vessels, compared character
// for character.

#include <QtTest>

#include "ComposerTestSupport.h"

// Qt Test case for the eye, neck artery, thyroid, breast, heart, body-surface and leg-vessel
// composers, driven by data tables like the gynaecology case.
class TestHeadNeckChestComposers : public QObject
{
    Q_OBJECT

private slots:
    // Unlike the gynaecology table, these rows carry the side word passed to the composer and no
    // bilateral column.
    void description_data();
    void description();
    void conclusion_data();
    void conclusion();
    // One row checks both the findings and the conclusion of the body-surface composers.
    void bodySurface_data();
    void bodySurface();
    // Verifies registration for every organ here and equal output for the right and left organ of
    // each pair.
    void pairedOrgansShareTheirComposers();
};

// The side column becomes the side field of ComposerInput; the eye and leg texts start with it,
// the other organs take an empty string.
void TestHeadNeckChestComposers::description_data()
{
    QTest::addColumn<Organ>("organ");
    // Held as QString, so the narrow string literals in the rows are converted when streamed into
    // the row.
    QTest::addColumn<QString>("side");
    QTest::addColumn<QList<int>>("entries");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<QString>("text");
    // Compared with out.flag; every row in this table but the first breast row and the breast
    // cystic-hyperplasia row expects it true.
    QTest::addColumn<bool>("cdfiCovered");

    // Eyes
    QTest::newRow("eye tumour without vitreous finding") << Organ::RightEye << "右" << QList<int>{12} << true
        << "右眼轴长mm，晶状体厚mm，虹膜对称，晶状体呈凸透镜样无回声，玻璃体呈无回声，眼底呈光滑带状回声，视神经位于眼底中央后方，呈带状低回声，CDFI眼球壁无血流信号，视网膜中央动静脉可见。"
        << true;
    // B mode drops the closing CDFI clause; as in the colour row, entry 12 alone writes no
    // vitreous sentence and leaves the normal vitreous wording.
    QTest::newRow("eye tumour without vitreous finding, B mode") << Organ::RightEye << "右" << QList<int>{12} << false
        << "右眼轴长mm，晶状体厚mm，虹膜对称，晶状体呈凸透镜样无回声，玻璃体呈无回声，眼底呈光滑带状回声，视神经位于眼底中央后方，呈带状低回声。"
        << true;
    // With the haemorrhage ticked, the retinoblastoma sentence is written after the vitreous
    // finding, replacing the normal vitreous and fundus wording.
    QTest::newRow("eye haemorrhage and retinoblastoma") << Organ::LeftEye << "左" << QList<int>{4, 12} << true
        << "左眼轴长mm，晶状体厚mm，虹膜对称，晶状体呈凸透镜样无回声，玻璃体内可见点片状、絮状弱回声，与眼底带状回声不相连，有后运动，玻璃体内见一mmXmmXmm与眼底相连的不规则高回声团块，回声不均，CDFI其内可见红蓝伴行的血流信号，与视网膜中央动静脉相连续，视神经位于眼底中央后方，呈带状低回声，CDFI眼球壁无血流信号，视网膜中央动静脉可见。"
        << true;
    QTest::newRow("eye cataract") << Organ::RightEye << "右" << QList<int>{1} << true
        << "右眼轴长mm，晶状体厚mm，虹膜对称，晶状体囊透明膜回声增强，晶状体内可见斑片状强回声，玻璃体呈无回声，眼底呈光滑带状回声，视神经位于眼底中央后方，呈带状低回声，CDFI眼球壁无血流信号，视网膜中央动静脉可见。"
        << true;
    // In B mode no clause of any finding keeps its CDFI part.
    QTest::newRow("eye lens, detachment, membrane, melanoma, B mode") << Organ::RightEye << "右" << QList<int>{2, 3, 1, 6, 7, 5, 13} << false
        << "右眼轴长mm，晶状体厚mm，虹膜对称，玻璃体前方未见晶状体回声，玻璃体后壁见椭圆形晶状体回声，晶状体囊透明膜回声增强，晶状体内可见斑片状强回声，玻璃体区域内见长弧形连续光滑的中高回声带，不与眼底相连，运动度大，后运动明显，玻璃体内可见形态不规则中高回声带，运动度及后运动明显，玻璃体内见一mmXmmXmm与眼球后壁相连的蘑菇样实性团块，表面光滑，前方回声高，后方逐渐衰减，视神经位于眼底中央后方，呈带状低回声。"
        << true;
    // In colour each vitreous clause carries its own CDFI part, and the closing CDFI clause is
    // still appended.
    QTest::newRow("eye subluxation and every vitreous clause") << Organ::LeftEye << "左" << QList<int>{2, 6, 8, 9, 10, 11, 13} << true
        << "左眼轴长mm，晶状体厚mm，虹膜对称，晶状体位置的异常，一侧悬空位于玻璃体内，一侧相连悬挂职于睫状突上，玻璃体区域内见与眼球壁相连的连续光滑的中高回声带，不与视盘相连，运动度大，后运动明显，CDFI中高回声带内未见血流信号，玻璃体内见不规则不均质中高回声，无明确边界，(一般)不与眼底光带相连，CDFI中高回声区内未见血流信号，玻璃体无回声区内见一强回声带，薄而整齐，凹面向前，后端连接视乳头，(前端可达锯齿缘，)有轻度运动，无后运动，CDFI强回声带可见红蓝伴行的血流信号，与视网膜中央动静脉相连续，玻璃体无回声区内见强回声带呈V字，薄而整齐，凹面向前，后端连接视乳头，(前端可达锯齿缘，)有轻度运动，无后运动，CDFI强回声带可见红蓝伴行的血流信号，与视网膜中央动静脉相连续，玻璃体内见多个弧形高回声带，与球壁相连，不与视盘相连，其凸面均指向玻璃体中轴，呈玫瑰花征，有轻度运动，无后运动，CDFI高回声带可见血流信号，为动脉频谱，玻璃体内见一mmXmmXmm与眼球后壁相连的蘑菇样实性团块，表面光滑，前方回声高，后方逐渐衰减，CDFI其内血流信号丰富，呈动脉动频谱，与睫后短动脉相延续，视神经位于眼底中央后方，呈带状低回声，CDFI眼球壁无血流信号，视网膜中央动静脉可见。"
        << true;

    // Carotid and vertebral arteries
    QTest::newRow("carotid right common plaque") << Organ::Carotid << "" << QList<int>{3} << true
        << "    双侧颈总动脉、颈内动脉、颈外动脉结构管径大体正常，双侧颈动脉内-中膜无增厚，右颈总动脉、右颈内动脉、右颈外动脉内膜大体尚光滑，右颈总动脉壁见一形态欠不规则欠不均质回声附壁斑块，大小mmXmmXmm，表面欠不平整，纤维帽不完整，CDFI斑块处彩色血流充盈缺损，PW血流速度、频谱形态无明显改变。//斑块狭窄处管腔内径mm，狭窄率%，CDFI斑块处彩色血流充盈缺损，狭窄处见多彩血流，PW峰值流速cm/s，RI。//斑块处血管完全闭塞，CDFI远端无血流信号。左颈总动脉、左颈内动脉、左颈外动脉内膜表面光滑，CDFI彩色血流充盈良好，PW频谱形态正常，血流速度、阻力指数、搏动指数等在正常范围。\r\n"
           "    双侧椎动脉管径大小正常，两侧椎动脉走行正常，CDFI两侧椎动脉血流色彩与同侧颈总动脉相同。\r\n"
        << true;
    // Each carotid paragraph starts with four spaces and ends with CRLF. In B mode each plaque
    // sentence ends with a full stop before the alternatives marked by //.
    QTest::newRow("carotid right IMT, rough left with plaques, B mode") << Organ::Carotid << "" << QList<int>{1, 9, 11, 12} << false
        << "    双侧颈总动脉、颈内动脉、颈外动脉结构管径大体正常，右侧颈动脉内-中膜非均匀性增厚，厚mm，左颈动脉内-中膜无增厚，右颈总动脉、右颈内动脉、右颈外动脉内膜表面光滑。左颈动脉内膜局部粗糙不平，左颈内动脉壁见一形态欠不规则欠不均质回声附壁斑块，大小mmXmmXmm，表面欠不平整，纤维帽不完整。//斑块狭窄处管腔内径mm，狭窄率%。//斑块处血管完全闭塞。左颈外动脉壁见一形态欠不规则欠不均质回声附壁斑块，大小mmXmmXmm，表面欠不平整，纤维帽不完整。//斑块狭窄处管腔内径mm，狭窄率%。//斑块处血管完全闭塞。\r\n"
           "    双侧椎动脉管径大小正常，两侧椎动脉走行正常。\r\n"
        << true;
    // A finding on one side splits the shared wording into a right clause and a left clause; the
    // steal entry reverses the flow-colour wording on that side only.
    QTest::newRow("carotid left IMT, right rough, right vertebral, right steal") << Organ::Carotid << "" << QList<int>{8, 2, 6, 7, 17} << true
        << "    双侧颈总动脉、颈内动脉、颈外动脉结构管径大体正常，右颈动脉内-中膜无增厚，左侧颈动脉内-中膜非均匀性增厚，厚mm，右颈动脉内膜局部粗糙不平，CDFI彩色血流充盈良好，PW频谱形态正常，血流速度、阻力指数、搏动指数等在正常范围。左颈总动脉、左颈内动脉、左颈外动脉内膜表面光滑，CDFI彩色血流充盈良好，PW频谱形态正常，血流速度、阻力指数、搏动指数等在正常范围。\r\n"
           "    右椎动脉管径全程细小，内径mm（参考值3.2—4.2mm），左椎动脉管径大小正常，右侧椎动脉走行迂曲，左侧椎动脉走行正常，CDFI右侧椎动脉血流色彩与同侧颈总动脉相反呈倒流状态，左侧椎动脉血流色彩与同侧颈总动脉相同。\r\n"
        << true;
    // Inside the vertebral paragraph, plaque sentences and their // alternatives are joined with
    // commas rather than full stops.
    QTest::newRow("carotid both IMT, left vertebral, left steal, vertebral plaques") << Organ::Carotid << "" << QList<int>{1, 8, 13, 14, 18, 15, 16} << true
        << "    双侧颈总动脉、颈内动脉、颈外动脉结构管径大体正常，双侧颈动脉内-中膜非均匀性增厚，右侧厚mm，左侧厚mm，右颈总动脉、右颈内动脉、右颈外动脉内膜表面光滑，CDFI彩色血流充盈良好，PW频谱形态正常，血流速度、阻力指数、搏动指数等在正常范围。左颈总动脉、左颈内动脉、左颈外动脉内膜表面光滑，CDFI彩色血流充盈良好，PW频谱形态正常，血流速度、阻力指数、搏动指数等在正常范围。\r\n"
           "    右椎动脉管径大小正常，左椎动脉管径全程细小，内径mm（参考值3.4—4.2mm），右侧椎动脉走行正常，左侧椎动脉走行迂曲，CDFI右侧椎动脉血流色彩与同侧颈总动脉相同，左侧椎动脉血流色彩与同侧颈总动脉相反呈倒流状态，右椎动脉壁见一形态欠不规则欠不均质回声附壁斑块，大小mmXmmXmm，表面欠不平整，纤维帽不完整，CDFI斑块处彩色血流充盈缺损，PW血流速度、频谱形态无明显改变，//斑块狭窄处管腔内径mm，狭窄率%，CDFI斑块处彩色血流充盈缺损，狭窄处见多彩血流，PW峰值流速cm/s，RI，//斑块处血管完全闭塞，CDFI远端无血流信号，左椎动脉壁见一形态欠不规则欠不均质回声附壁斑块，大小mmXmmXmm，表面欠不平整，纤维帽不完整，CDFI斑块处彩色血流充盈缺损，PW血流速度、频谱形态无明显改变，//斑块狭窄处管腔内径mm，狭窄率%，CDFI斑块处彩色血流充盈缺损，狭窄处见多彩血流，PW峰值流速cm/s，RI，//斑块处血管完全闭塞，CDFI远端无血流信号。\r\n"
        << true;
    // Both sides ticked merge into one 双侧 hypoplasia clause that still lists each side's diameter,
    // and one clause for the tortuous course.
    QTest::newRow("carotid both vertebral hypoplastic and tortuous, B mode") << Organ::Carotid << "" << QList<int>{6, 13, 7, 14} << false
        << "    双侧颈总动脉、颈内动脉、颈外动脉结构管径大体正常，双侧颈动脉内-中膜无增厚，右颈总动脉、右颈内动脉、右颈外动脉内膜表面光滑。左颈总动脉、左颈内动脉、左颈外动脉内膜表面光滑。\r\n"
           "    双侧椎动脉管径全程细小，右椎动脉内径mm（参考值3.2—4.2mm），左椎动脉内径mm（参考值3.4—4.2mm），两侧椎动脉走行迂曲。\r\n"
        << true;

    // Thyroid
    QTest::newRow("thyroid only the last diffuse pattern") << Organ::Thyroid << "" << QList<int>{1, 3} << true
        << "甲状腺呈弥漫对称增大，包膜规整，右侧叶mmXmmXmm，左侧叶mmXmmXmm，峡部厚mm，腺体回声尚均匀/弥漫性减低，CDFI腺体内血流极其丰富，呈搏动性闪烁的火海征，甲状腺上下动脉增宽呈高速低阻动脉频谱，Vmax>70cm/s。"
        << true;
    // Ticked 8, 6, 7, the focal lesions are written in the fixed order 7, 6, 8.
    QTest::newRow("thyroid nodular goitre with focal lesions in order 7, 6, 8") << Organ::Thyroid << "" << QList<int>{2, 8, 6, 7} << true
        << "甲状腺两侧叶呈非对称性增大，表面不平，右侧叶mmXmmXmm，左侧叶mmXmmXmm，峡部厚mm，侧甲状腺回声不均匀，内见多个形态不规则大小不等不均质低/中高回声结节，边界模糊，无包膜，一些结节内见薄壁无回声区，CDFI结节内血流信号明显少于其周边，侧叶内探及一类圆形低回声团块，大小mmXmmXmm，边界清晰，周围有光滑低回声晕圈，团块内见不规则无回声区/囊壁见乳头状或团块状突起伴粗大强回声钙化斑，CDFI见团块周围血管环绕，并从周边进入团块内部，侧叶内探及一类圆形无回声区，大小mmXmmXmm，边界清晰，内见数个条状分隔，CDFI无回声区内部未见血流信号，侧叶内探及一形态不规则实质性低回声区，大小mmXmmXmm，纵横比>1，边缘模糊，内见多粒点状强回声，CDFI见病灶内有多而弯曲、混乱的彩色血流。"
        << true;
    // As in the row above, only one diffuse pattern is written and it is the higher-numbered
    // entry, here 5, even though 5 was ticked first.
    QTest::newRow("thyroid Hashimoto after subacute, B mode") << Organ::Thyroid << "" << QList<int>{5, 4} << false
        << "甲状腺呈弥漫对称增大，包膜规整，右侧叶mmXmmXmm，左侧叶mmXmmXmm，峡部厚mm，实质内条状高回声与小的低回声区相间呈网格状改变。"
        << true;
    // Entry 4 alone keeps the normal size opening and adds its own lesion sentence.
    QTest::newRow("thyroid subacute, B mode") << Organ::Thyroid << "" << QList<int>{4} << false
        << "甲状腺大小形态正常，右侧叶mmXmmXmm，左侧叶mmXmmXmm，峡部厚mm，侧甲状腺回声不均匀，见数个形态不规则低回声区，边界模糊，无包膜。"
        << true;
    // The cyst alone keeps the normal size opening too; B mode drops its Doppler clause.
    QTest::newRow("thyroid cyst, B mode") << Organ::Thyroid << "" << QList<int>{6} << false
        << "甲状腺大小形态正常，右侧叶mmXmmXmm，左侧叶mmXmmXmm，峡部厚mm，侧叶内探及一类圆形无回声区，大小mmXmmXmm，边界清晰，内见数个条状分隔。"
        << true;

    // Breasts
    QTest::newRow("breast fibroadenosis wins over lobular") << Organ::RightBreast << "" << QList<int>{1, 2} << true
        << "乳房形态正常，组织层次清，腺体层边缘不平整，腺体层增厚，约15-20mm，腺体层结构紊乱，可见高回声区夹杂不规则低回区，呈粗网状/蜂窝状结构，乳头下导管无增宽。"
        << false;
    // The cystic-hyperplasia sentence here starts with 腺体层内另见, unlike its wording when ticked
    // alone in the next row.
    QTest::newRow("breast sclerosing adenosis, cystic hyperplasia, cyst, B mode") << Organ::LeftBreast << "" << QList<int>{3, 4, 9} << false
        << "乳房形态正常，组织层次清，腺体层边缘不平整，腺体层明显增厚，局部厚度＞20mm，腺体层结构杂乱回声增强，可见粗大的高回声团夹杂着少量杂乱低回区呈无包膜结节状/簇状结构，边界不清，后方回声衰减，腺体层内另见散在分布短管状或小囊肿样无回声区，无回声区后方回声增强，腺体层见一类圆形无回声区，位于点钟方向距乳头约mm皮下mm处，大小mmXmmXmm，边界清晰光滑，内部透声好，后壁回声增强，乳头下导管无增宽。"
        << true;
    // Alone, this entry leaves cdfiCovered false even in colour.
    QTest::newRow("breast cystic hyperplasia alone") << Organ::RightBreast << "" << QList<int>{4} << true
        << "乳房形态正常，组织层次清，腺体层结构紊乱，回声分布不均，腺体层散在分布短管状或小囊肿样无回声区，无回声区后方回声增强，乳头下导管无增宽。"
        << false;
    // The plasma-cell-mastitis sentence replaces the opening and the lobular wording of entry 1.
    QTest::newRow("breast plasma cell mastitis replaces the base") << Organ::RightBreast << "" << QList<int>{1, 7} << true
        << "乳房饱满，腺体层增厚，最厚处厚mm，回声增粗，乳头、乳晕下方见多个明显扩张的乳腺导管，导管内透声欠佳，CDFI局部可见点条状彩色血流，PW呈高速低阻型动脉频谱。"
        << true;
    // Every lesion sentence starts with the clock-position and depth clause and is joined by
    // commas; the duct clause still closes the text.
    QTest::newRow("breast lesions in order") << Organ::LeftBreast << "" << QList<int>{13, 12, 11, 5, 10, 8, 6} << true
        << "乳房饱满，腺体层增厚，最厚处厚mm，回声增粗，点钟方向距乳头约mm皮下mm处，局部组织回声减低/增高，范围约mmXmmXmm，边界模糊，内部回声不均，CDFI病灶区内部及周边彩色血流信号增多，PW呈高速低阻型动脉频谱，点钟方向距乳头约mm皮下mm处，见一不规则混合性回声，大小mmXmmXmm，压痛明显，其无回声区内见密集点状回声，加压见液体流动征，CDFI见局灶边缘有丰富彩色血流信号，PW呈高速低阻型动脉频谱，点钟方向距乳头约mm皮下mm处，见一类圆形囊实混合性回声，大小mmXmmXmm，囊壁局部增厚，实质部分呈不均质高回声，无回声区内有漂浮絮状回声，CDFI显示周边囊壁增厚处有血流信号，点钟方向距乳头约mm皮下mm处，探及一欠均质低回声结节，大小mmXmmXmm，纵横比＜1，无分叶，边界清楚，无包膜，CDFI低回声结节内部及周边未见血流信号，点钟方向距乳头约mm皮下mm处，探及一类圆形均质低回声团块，大小mmXmmXmm，边界清晰有包膜，后方回声略增强，CDFI显示周边极少血流信号，内部未见明显血流信号，点钟方向距乳头约mm皮下mm处，探及一形态不规则低回声团块，大小mmXmmXmm，纵横比＞1，边界毛糙，内部回声不均，内可见多粒沙粒样点状高回声，后方声衰减，CDFI团块边缘及内部血流信号丰富，PW呈高速高阻型动脉频谱，RI，Vmaxcm/s，点钟方向距乳头约mm皮下mm处，探及一类圆形均质低回声团块，大小mmXmmXmm，CDFI团块内见点条状彩色血流，RI≥0.7，乳头下导管无增宽。"
        << true;
    // A lone nodule brings a third opening wording, and B mode removes its Doppler clause.
    QTest::newRow("breast solid nodule, B mode") << Organ::RightBreast << "" << QList<int>{5} << false
        << "乳房大体形态正常，层次清晰，腺体层腺体分布均匀，点钟方向距乳头约mm皮下mm处，探及一欠均质低回声结节，大小mmXmmXmm，纵横比＜1，无分叶，边界清楚，无包膜，乳头下导管无增宽。"
        << true;

    // Heart
    QTest::newRow("heart, colour") << Organ::Heart << "" << QList<int>{1} << true
        << "心脏超声检查：\r\n"
           "    二维侧量值：左心室舒张末期内径mm，左心室收缩末期内径mm，右心室舒张末期内径mm，右心室流出道内径mm，室间隔舒张期厚mm，室间隔收缩期厚mm，左室后壁舒张期厚mm，左室后壁收缩期厚mm，主动脉根部内径mm，左室射血分数%，左室短轴缩短率%，左心房内径mm，右心房内径mm。\r\n"
           "    频谱多谱勒：二尖瓣E峰最大流速cm/s，二尖瓣A峰最大流速cm/s，三尖瓣最大流速cm/s，主动脉根部最大流速cm/s，主肺动脉最大流速cm/s。\r\n"
           "    彩色多谱勒：二尖瓣返流，三尖瓣返流，主动脉瓣返流，肺动脉瓣返流，心房水平分流，心室水平分流，大动脉水平分流。\r\n"
           "    二维声像图：左房不大，左室不大，室间隔无增厚，左室后壁无增厚，室间隔与左室后壁运动协调，二尖瓣回声纤细柔软，开放幅度正常，关闭活动未见异常；右房不大，右室不大，三尖瓣回声纤细柔软，开放幅度正常，关闭活动未见异常；房间隔回声无中断，室间隔回声无中断；主动脉位置正常，形态正常，主动脉瓣开放活动正常，关闭活动未见异常；肺动脉位置正常，形态正常，肺动脉瓣开放活动正常，关闭活动未见异常；左肺动脉根部与降主动脉之间未见异常通道；心包腔未见积液。"
        << true;
    // B mode drops the spectral and colour Doppler paragraphs and keeps the header, the
    // measurement paragraph and the two-dimensional paragraph.
    QTest::newRow("heart, B mode") << Organ::Heart << "" << QList<int>{1} << false
        << "心脏超声检查：\r\n"
           "    二维侧量值：左心室舒张末期内径mm，左心室收缩末期内径mm，右心室舒张末期内径mm，右心室流出道内径mm，室间隔舒张期厚mm，室间隔收缩期厚mm，左室后壁舒张期厚mm，左室后壁收缩期厚mm，主动脉根部内径mm，左室射血分数%，左室短轴缩短率%，左心房内径mm，右心房内径mm。\r\n"
           "    二维声像图：左房不大，左室不大，室间隔无增厚，左室后壁无增厚，室间隔与左室后壁运动协调，二尖瓣回声纤细柔软，开放幅度正常，关闭活动未见异常；右房不大，右室不大，三尖瓣回声纤细柔软，开放幅度正常，关闭活动未见异常；房间隔回声无中断，室间隔回声无中断；主动脉位置正常，形态正常，主动脉瓣开放活动正常，关闭活动未见异常；肺动脉位置正常，形态正常，肺动脉瓣开放活动正常，关闭活动未见异常；左肺动脉根部与降主动脉之间未见异常通道；心包腔未见积液。"
        << true;

    // Leg vessels
    QTest::newRow("leg thrombosis before deep valve insufficiency") << Organ::RightLeg << "右" << QList<int>{8, 11} << true
        << "    右股总、股深、股浅、腘、胫前、胫后、足背动脉走行正常，血管管壁不厚，管腔内径正常，内膜连续性完整光滑，血管腔内透声好，CDFI管腔内血流信号充盈完整，PW频谱形态、流速等在正常范围。\r\n"
           "    右静脉管径增宽，静脉至静脉水平段管腔内可见实质性回声低、等回声团部分/完全占据血管腔，探头加压管腔不能被压瘪。右侧下肢及足部皮下浅筋膜层增厚，回声轻度增强，深浅筋膜之间可探及不规则低回声带，散布于增厚的浅筋膜层的深面，以小腿下端及足背部为重。CDFI(完全栓塞时)病变处及其近端无彩色血流信号，PW病变区及其近、远端未取到血流频谱信号。//CDFI(部分栓塞时)于低、等回声团边缘或中间有条带状或点状彩色血流，血流束明显变细，粗细不一，PW非病变部位取样时可探及连续性血流频谱，不随呼吸运动而变化。\r\n"
           "    右静脉管径增宽，内径约mm，管壁光滑，静脉瓣相对短小，边缘较模糊，探头加压后管腔能被完全压瘪，，CDFI增宽的静脉血流信号充盈完整，瓦氏试验、远端肢体挤压试验静脉内探及持续反流信号约秒。\r\n"
           "    右下肢其他静脉走行正常，内膜显示清晰，深静脉瓣膜显示清晰，开启自然，血管腔内无异常回声，探头加压后管腔能被完全压瘪，血流信号充盈良好。CDFI示血流回流通畅，瓦氏试验、远端肢体挤压试验未见异常反流。\r\n"
        << true;
    // Each finding paragraph is followed by an "other arteries" or "other veins" paragraph, and
    // those closing paragraphs keep their CDFI wording in B mode.
    QTest::newRow("leg arteries and veins, B mode") << Organ::LeftLeg << "左" << QList<int>{1, 3, 10, 9} << false
        << "    左动脉内膜粗糙，管壁增厚，回声增强，血管呈不规则扭曲，在动脉管腔内见一高/低回声附壁斑块，大小mmXmmXmm，形态不规则，表面不光滑，内部回声不均，斑块处管腔变窄，内径mm//斑块处管腔闭塞。\r\n"
           "    左动脉管腔内见一实性低、高回声团块填塞血管腔，大小mmXmmXmm，近心端较整齐，内部回声不均。\r\n"
           "    左下肢其他动脉走行正常，血管管壁不厚，管腔内径正常，内膜连续性完整光滑，血管腔内透声好，CDFI管腔内血流信号充盈完整，PW频谱形态、流速等在正常范围。\r\n"
           "    左下肢处探及扩张的穿静脉，内径约mm，扩张的穿静脉相对应的皮下浅筋膜层增厚，回声减低，其内可见扩张的浅静脉。\r\n"
           "    左隐静脉增宽，内径约mm，其远端浅静脉扩张纡曲，探头加压后管腔能被完全压瘪，内膜光滑，管腔内透声好。\r\n"
           "    左下肢其他静脉走行正常，内膜显示清晰，深静脉瓣膜显示清晰，开启自然，血管腔内无异常回声，探头加压后管腔能被完全压瘪，血流信号充盈良好。CDFI示血流回流通畅，瓦氏试验、远端肢体挤压试验未见异常反流。\r\n"
        << true;
    // The side word is repeated inside the CDFI clause, after a space.
    QTest::newRow("leg superficial valves, side word in the clause") << Organ::LeftLeg << "左" << QList<int>{10} << true
        << "    左股总、股深、股浅、腘、胫前、胫后、足背动脉走行正常，血管管壁不厚，管腔内径正常，内膜连续性完整光滑，血管腔内透声好，CDFI管腔内血流信号充盈完整，PW频谱形态、流速等在正常范围。\r\n"
           "    左隐静脉增宽，内径约mm，其远端浅静脉扩张纡曲，探头加压后管腔能被完全压瘪，内膜光滑，管腔内透声好，CDFI 左隐静脉及其远端浅静脉血流信号充盈完整，瓦氏试验、远端肢体挤压试验隐静脉探及持续反流信号约秒。\r\n"
           "    左下肢其他静脉走行正常，内膜显示清晰，深静脉瓣膜显示清晰，开启自然，血管腔内无异常回声，探头加压后管腔能被完全压瘪，血流信号充盈良好。CDFI示血流回流通畅，瓦氏试验、远端肢体挤压试验未见异常反流。\r\n"
        << true;
    // With no vein finding ticked, the vein paragraph names each vein in full instead of the
    // "other veins" wording.
    QTest::newRow("leg fistula, B mode keeps the closing Doppler wording") << Organ::RightLeg << "右" << QList<int>{7} << false
        << "    右动脉血管形态结构失常，动、静脉局限性扩张呈梭形，内径分别为mm、mm，血管内呈一致性暗区，动静脉之间见一洞口状/管状异常瘘口连通动静脉。\r\n"
           "    右下肢其他动脉走行正常，血管管壁不厚，管腔内径正常，内膜连续性完整光滑，血管腔内透声好，CDFI管腔内血流信号充盈完整，PW频谱形态、流速等在正常范围。\r\n"
           "    右股总、股深、股浅、腘、胫前、胫后、大隐、小隐静脉走行正常，内膜显示清晰，深静脉瓣膜显示清晰，开启自然，血管腔内无异常回声，探头加压后管腔能被完全压瘪，血流信号充盈良好。CDFI示血流回流通畅，瓦氏试验、远端肢体挤压试验未见异常反流。\r\n"
        << true;
}

// Runs the description composer with the row's side and compares only the text and the flag.
void TestHeadNeckChestComposers::description()
{
    QFETCH(Organ, organ);
    QFETCH(QString, side);
    QFETCH(QList<int>, entries);
    QFETCH(bool, colour);
    QFETCH(QString, text);
    QFETCH(bool, cdfiCovered);

    // true selects the description composer.
    const ComposerOutput out = runComposer(true, organ, entries, side, colour);
    QCOMPARE(out.text, text);
    QCOMPARE(out.flag, cdfiCovered);
}

// Conclusion rows carry the expected normal remainder besides the text and the finding flag.
void TestHeadNeckChestComposers::conclusion_data()
{
    QTest::addColumn<Organ>("organ");
    QTest::addColumn<QString>("side");
    QTest::addColumn<QList<int>>("entries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("finding");
    // Compared with normalRemainder: the carotid rows expect the wording for the side left without
    // findings, and empty when both sides have one.
    QTest::addColumn<QString>("remainder");

    // Eyes
    QTest::newRow("eye retinoblastoma") << Organ::RightEye << "右" << QList<int>{12}
        << "右眼视网膜母细胞瘤。" << true << "";
    // The side word comes from the input, so a left eye with side 双 yields 双眼 terms; thirteen
    // entries ticked in reverse come out in list order.
    QTest::newRow("eyes both, every term in list order") << Organ::LeftEye << "双" << QList<int>{13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}
        << "双眼白内障伴晶状体半脱位伴晶状体完全脱位伴玻璃体出血伴玻璃体机化膜伴部分性玻璃体后脱离伴完全性玻璃体后脱离伴玻璃体脓肿伴部分性视网膜脱离伴完全性视网膜脱离伴脉络膜脱离伴视网膜母细胞瘤伴脉络膜黑色素瘤。"
        << true << "";

    // Carotid: pairs merged, the normal remainder
    QTest::newRow("carotid both IMT") << Organ::Carotid << "" << QList<int>{1, 8}
        << "双侧颈动脉内中膜增厚。" << true << "";
    // Only a right finding was ticked, so the remainder names the left side.
    QTest::newRow("carotid right common plaque") << Organ::Carotid << "" << QList<int>{3}
        << "右颈总动脉附壁斑块。" << true << "左侧颈动脉";
    QTest::newRow("carotid both vertebral hypoplastic first") << Organ::Carotid << "" << QList<int>{6, 13}
        << "双椎动脉发育细小。" << true << "";
    // When the vertebral term follows another term, it is written 双侧椎动脉, not 双椎动脉 as in the row
    // above.
    QTest::newRow("carotid both vertebral hypoplastic appended") << Organ::Carotid << "" << QList<int>{9, 6, 13}
        << "左颈动脉内膜粗糙，双侧椎动脉发育细小。" << true << "";
    // Steal on both sides writes only the right-side term.
    QTest::newRow("carotid steal on both sides reports the right") << Organ::Carotid << "" << QList<int>{17, 18}
        << "右锁骨下动脉盗血。" << true << "";
    // The order follows neither ticking nor entry number: the steal term comes before the tortuous
    // and vertebral-plaque terms, and the remainder names the right side.
    QTest::newRow("carotid left only") << Organ::Carotid << "" << QList<int>{18, 16, 14, 12, 11, 10}
        << "左颈总动脉附壁斑块，左颈内动脉附壁斑块，左颈外动脉附壁斑块，左锁骨下动脉盗血，左椎动脉走行扭曲，左椎动脉附壁斑块。"
        << true << "右侧颈动脉";
    // Each right and left pair merges into one 双侧 term; steal again reports only the right side,
    // and the remainder is empty.
    QTest::newRow("carotid both sides") << Organ::Carotid << "" << QList<int>{2, 9, 3, 10, 4, 11, 5, 12, 7, 14, 15, 16, 17}
        << "双侧颈动脉内膜粗糙，双侧颈总动脉附壁斑块，双侧颈内动脉附壁斑块，双侧颈外动脉附壁斑块，右锁骨下动脉盗血，双侧椎动脉走行扭曲，双侧椎动脉附壁斑块。"
        << true << "";
    // Right-only terms leave the left side in the remainder.
    QTest::newRow("carotid right only") << Organ::Carotid << "" << QList<int>{1, 6, 7, 15}
        << "右颈动脉内中膜增厚，右椎动脉发育细小，右椎动脉走行扭曲，右椎动脉附壁斑块。" << true << "左侧颈动脉";
    // A left finding alone sends the remainder to the right side.
    QTest::newRow("carotid left IMT and hypoplasia") << Organ::Carotid << "" << QList<int>{8, 13}
        << "左颈动脉内中膜增厚，左椎动脉发育细小。" << true << "右侧颈动脉";

    // Thyroid
    QTest::newRow("thyroid diffuse terms") << Organ::Thyroid << "" << QList<int>{3, 1}
        << "单纯性甲状腺肿伴毒性弥漫性甲状腺肿。" << true << "";
    // Six entries ticked in reverse come out in list order joined with 伴.
    QTest::newRow("thyroid cancer term") << Organ::Thyroid << "" << QList<int>{8, 7, 6, 5, 4, 2}
        << "结节性甲状腺肿伴亚急性甲状腺炎伴慢性淋巴性甲状腺炎伴甲状腺囊肿伴甲状腺腺瘤伴甲状腺Ca。" << true << "";

    // Breasts: one hyperplasia term by priority, then the rest
    QTest::newRow("breast fibroadenosis over lobular") << Organ::RightBreast << "" << QList<int>{1, 2}
        << "乳腺纤维腺病型增生。" << true << "";
    // Entry 1 alone writes the lobular term.
    QTest::newRow("breast lobular") << Organ::LeftBreast << "" << QList<int>{1}
        << "乳腺小叶增生。" << true << "";
    // Only one hyperplasia term is written: entry 3 outranks 2, which itself outranks 1 in the
    // first breast row, and entry 4 is joined after it.
    QTest::newRow("breast sclerosing first, cystic hyperplasia joined") << Organ::RightBreast << "" << QList<int>{4, 2, 3}
        << "乳腺硬化腺病型增生伴乳腺囊性增生。" << true << "";
    // The remaining breast terms follow list order regardless of ticking order.
    QTest::newRow("breast other terms in order") << Organ::LeftBreast << "" << QList<int>{13, 12, 11, 10, 9, 8, 7, 6, 5}
        << "乳腺低回声实性结节（BI-RADS分类3类）伴乳腺炎伴浆细胞乳腺炎伴乳腺脓肿伴乳腺积乳囊肿伴乳腺囊肿伴乳腺实性占位（考虑乳腺纤维腺瘤可能）伴乳腺实性占位（考虑乳腺Ca可能）伴乳腺实性占位（考虑乳腺淋巴瘤可能）。"
        << true << "";

    // Heart
    QTest::newRow("heart") << Organ::Heart << "" << QList<int>{1} << "心。" << true << "";

    // Leg vessels
    QTest::newRow("leg every term in order") << Organ::RightLeg << "右" << QList<int>{10, 9, 8, 12, 11, 7, 6, 5, 4, 3, 2, 1}
        << "右下肢动脉硬化闭塞症，右下肢血栓闭塞性脉管炎，右下肢急性动脉栓塞，右下肢真性动脉瘤，右下肢假性动脉瘤，右下肢夹层动脉瘤，右下肢动静脉瘘，右下肢深静脉血栓形成，右下肢血栓性静脉炎，右下肢深静脉瓣功能不全，右下肢穿静脉瓣功能不全，右下肢浅静脉瓣功能不全。"
        << true << "";
    // The side word prefixes each leg term.
    QTest::newRow("leg thrombosis") << Organ::LeftLeg << "左" << QList<int>{11}
        << "左下肢深静脉血栓形成。" << true << "";
}

// Runs both report types and checks the conclusion text, the finding flag and the normal
// remainder.
void TestHeadNeckChestComposers::conclusion()
{
    QFETCH(Organ, organ);
    QFETCH(QString, side);
    QFETCH(QList<int>, entries);
    QFETCH(QString, text);
    QFETCH(bool, finding);
    QFETCH(QString, remainder);

    // The conclusion wording has no colour clauses: both report types agree.
    for (bool colour : {true, false}) {
        // The row's side is passed through unchanged for both passes.
        const ComposerOutput out = runComposer(false, organ, entries, side, colour);
        QCOMPARE(out.text, text);
        QCOMPARE(out.flag, finding);
        QCOMPARE(out.normalRemainder, remainder);
    }
}

// Body-surface rows give one tick set and the expected text of both composers, so one row covers
// both.
void TestHeadNeckChestComposers::bodySurface_data()
{
    QTest::addColumn<QList<int>>("entries");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<QString>("findings");
    QTest::addColumn<QString>("conclusion");

    // Findings sentences are joined directly after each full stop, conclusion terms with a comma,
    // both in list order for entries 8 and 1.
    QTest::newRow("lymph node and knee in list order") << QList<int>{8, 1} << true
        << "扫查见皮下mm处一椭圆形低回声结节，大小mmXmmXmm，边界清楚，表面光滑，内部回声尚均，中央回声略高周边回声略低，可见类似肾门样结构，CDFI结节内及门区未见明显血流信号。//CDFI结节内见点状血流信号，结节门区可见点条状血流信号，Vmax4.2±0.21cm/s，RI0.50±0.03。膝关节滑车软骨厚度正常/变薄/厚薄不均/局部缺损，呈均匀弱回声/内部回声增强，软骨表面回声变模糊，关节腔、内侧隐窝、外侧隐窝无积液/积液厚mm，内外侧半月板无突出/向外突出mm，半月板内部回声连续/内见裂隙样低回声/内见mmXmm无回声区伴后方回声增强，膝关节边缘骨皮质规整/见骨骨赘形成。"
        << "皮下椭圆形结节（考虑淋巴结反应性增生），膝关节退行性变\\未见异常，关节腔、内侧隐窝、外侧隐窝积液，半月板突出\\撕裂\\囊肿。";
    // B mode drops the node's Doppler sentence together with its // alternative, while the
    // conclusion stays the same.
    QTest::newRow("lymph node and knee, B mode") << QList<int>{8, 1} << false
        << "扫查见皮下mm处一椭圆形低回声结节，大小mmXmmXmm，边界清楚，表面光滑，内部回声尚均，中央回声略高周边回声略低，可见类似肾门样结构。膝关节滑车软骨厚度正常/变薄/厚薄不均/局部缺损，呈均匀弱回声/内部回声增强，软骨表面回声变模糊，关节腔、内侧隐窝、外侧隐窝无积液/积液厚mm，内外侧半月板无突出/向外突出mm，半月板内部回声连续/内见裂隙样低回声/内见mmXmm无回声区伴后方回声增强，膝关节边缘骨皮质规整/见骨骨赘形成。"
        << "皮下椭圆形结节（考虑淋巴结反应性增生），膝关节退行性变\\未见异常，关节腔、内侧隐窝、外侧隐窝积液，半月板突出\\撕裂\\囊肿。";
    // Ticked 29 then 10, the popliteal-cyst sentence and term still come first.
    QTest::newRow("femoral hernia and popliteal cyst") << QList<int>{29, 10} << true
        << "腘窝皮下mm处见一圆形或者椭圆形囊性无回声区，大小mmXmmXmm，囊壁清晰光滑，囊内容物透声好，可/未见囊肿有蒂状管道与深部膝关节腔相连，CDFI无回声区未见血流信号。大腿根部腹股沟区肿物扫查见皮下mm处一mmXmmXmm囊实混合性包块，位于腹股沟韧带下方，股静脉内上方，呈囊袋状，内偶见肠管蠕动，CDFI可见包块位于股静脉内上方，包块内容物可探及少许斑点状血流信号。"
        << "腘窝囊肿，腹股沟区囊实混合性肿物（考虑股疝）。";
}

void TestHeadNeckChestComposers::bodySurface()
{
    QFETCH(QList<int>, entries);
    QFETCH(bool, colour);
    QFETCH(QString, findings);
    QFETCH(QString, conclusion);

    // Only the findings text is checked; the findings flag is not asserted for body surface.
    QCOMPARE(runComposer(true, Organ::BodySurface, entries, QString(), colour).text, findings);
    // The same entries run through the conclusion composer for the same report type.
    const ComposerOutput out = runComposer(false, Organ::BodySurface, entries, QString(), colour);
    QCOMPARE(out.text, conclusion);
    // Every body-surface conclusion row must set the finding flag.
    QVERIFY(out.flag);
}

// Carotid, thyroid, heart and body surface are only checked for registration; the pair comparisons
// cover eyes, breasts and legs.
void TestHeadNeckChestComposers::pairedOrgansShareTheirComposers()
{
    const ComposerRegistry &registry = ComposerRegistry::standard();
    for (Organ organ : {Organ::RightEye, Organ::LeftEye, Organ::Carotid, Organ::Thyroid, Organ::RightBreast,
                        Organ::LeftBreast, Organ::Heart, Organ::BodySurface, Organ::RightLeg, Organ::LeftLeg}) {
        QVERIFY(registry.description(organ));
        QVERIFY(registry.conclusion(organ));
    }
    // One input with the side word 右 and entry 4 in colour, given to both composers of each pair.
    const ComposerInput input{codesOf({4}), QStringLiteral("右"), true};
    // Equal text shows the side word comes from the input, not from which eye was chosen.
    QCOMPARE((*registry.description(Organ::RightEye))(input).text, (*registry.description(Organ::LeftEye))(input).text);
    QCOMPARE((*registry.description(Organ::RightBreast))(input).text, (*registry.description(Organ::LeftBreast))(input).text);
    QCOMPARE((*registry.description(Organ::RightLeg))(input).text, (*registry.description(Organ::LeftLeg))(input).text);
}

// Runs the slots without creating an application object.
QTEST_APPLESS_MAIN(TestHeadNeckChestComposers)
#include "tst_composers_headneckchest.moc"
