// The paired organs end to end: a selection of the quick-template panel goes
// through the generator and the standard composers, and the findings and the
// conclusion come out as the report boxes receive them.

#include <QtTest>

#include "ComposerTestSupport.h"
#include "OrganSelection.h"
#include "QuickGenerator.h"

// One ticked organ box: the organ and the entries ticked in its list (none: normal).
struct Box
{
    // The organ enum value; selectionOf passes it to setOrgan cast to int.
    Organ organ;
    // Entry numbers of the organ's list in the order ticked; selectionOf hands them to codesOf, so
    // {4, 2} carries two findings for one organ.
    QList<int> entries;
};
// Needed so QTest::addColumn<QList<Box>> and QFETCH can carry a list of boxes in a data row.
Q_DECLARE_METATYPE(QList<Box>)

namespace {

// Ticks every box in list order with setOrgan(organ, true, codes), so a box with an empty entry
// list is still selected and yields the organ's normal text.
OrganSelection selectionOf(const QList<Box> &boxes)
{
    OrganSelection selection;
    for (const Box &box : boxes)
        selection.setOrgan(int(box.organ), true, codesOf(box.entries));
    // A fresh selection per call, which lets conclusion() build one for each of its two generator
    // calls.
    return selection;
}

} // namespace

// Each private slot pair runs as data table plus test: QtTest calls description once per row added
// by description_data, likewise for conclusion.
class TestGeneratorPairs : public QObject
{
    Q_OBJECT

private slots:
    void description_data();
    void description();
    void conclusion_data();
    void conclusion();
};

// The colour column is passed straight to generateQuickDescription; in every row with colour false
// the expected text contains no CDFI sentence.
void TestGeneratorPairs::description_data()
{
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<QString>("findings");

    // Identical codes on both eyes still give two side texts, each with its own CDFI clause and no
    // shared CDFI sentence after them.
    QTest::newRow("eyes both abnormal") << QList<Box>{{Organ::RightEye, {12}}, {Organ::LeftEye, {12}}} << true
        << "右眼轴长mm，晶状体厚mm，虹膜对称，晶状体呈凸透镜样无回声，玻璃体呈无回声，眼底呈光滑带状回声，视神经位于眼底中央后方，呈带状低回声，CDFI眼球壁无血流信号，视网膜中央动静脉可见。"
           "左眼轴长mm，晶状体厚mm，虹膜对称，晶状体呈凸透镜样无回声，玻璃体呈无回声，眼底呈光滑带状回声，视神经位于眼底中央后方，呈带状低回声，CDFI眼球壁无血流信号，视网膜中央动静脉可见。";
    // An empty left list gives the left eye's normal text, and with colour off no CDFI clause
    // appears anywhere.
    QTest::newRow("eyes right abnormal, B mode") << QList<Box>{{Organ::RightEye, {1}}, {Organ::LeftEye, {}}} << false
        << "右眼轴长mm，晶状体厚mm，虹膜对称，晶状体囊透明膜回声增强，晶状体内可见斑片状强回声，玻璃体呈无回声，眼底呈光滑带状回声，视神经位于眼底中央后方，呈带状低回声。"
           "左眼大小形态及结构正常，层次清晰，晶状体和玻璃体透声好，球后组织及视神经显示清晰。";

    // Different codes give one text per side in right-then-left order; the left text holds its own
    // CDFI clause, so nothing is appended.
    QTest::newRow("breasts both abnormal") << QList<Box>{{Organ::RightBreast, {1}}, {Organ::LeftBreast, {9}}} << true
        << "右侧乳房形态正常，组织层次清晰，腺体层厚度正常/局部轻度增厚约10-15mm，边缘欠平整，腺体层间质回声增强，小叶数目增多，呈粗大斑点状、条纹状低回声，分布欠均，乳头下导管无增宽。"
           "左侧乳房大体形态正常，层次清晰，腺体层腺体分布均匀，腺体层见一类圆形无回声区，位于点钟方向距乳头约mm皮下mm处，大小mmXmmXmm，边界清晰光滑，内部透声好，后壁回声增强，CDFI内部及边缘未见血流信号，乳头下导管无增宽。";
    // Neither the right code 4 text nor the left normal text has a CDFI clause, so the shared CDFI
    // sentence is appended once at the end.
    QTest::newRow("breasts right abnormal without its own Doppler") << QList<Box>{{Organ::RightBreast, {4}}, {Organ::LeftBreast, {}}} << true
        << "右侧乳房形态正常，组织层次清，腺体层结构紊乱，回声分布不均，腺体层散在分布短管状或小囊肿样无回声区，无回声区后方回声增强，乳头下导管无增宽。"
           "左侧乳房形态正常，结构层次清晰，Cooper氏韧带走行正常，腺体回声规整，乳头下导管不宽，未见明确囊、实性占位。"
           "CDFI：上述脏器未探及异常血流信号。";

    // Entries {4, 2} merge into one right kidney sentence, and the left normal text names the left
    // ureter before the shared CDFI sentence.
    QTest::newRow("kidneys right abnormal with a ureter stone") << QList<Box>{{Organ::RightKidney, {4, 2}}, {Organ::LeftKidney, {}}} << true
        << "右肾大小正常，轮廓光滑规整，皮质髓质结构清晰，肾窦分离mm呈带状/鹿角状/菱角状无回声区，右输尿管膀胱入口处见一强回声团伴声影，大小mmXmm，不随体位移动，强回声团以上输尿管扩张，内径mm。"
           "左肾形态大小正常，轮廓光滑规整，皮质髓质结构清晰，实质回声分布均匀，肾窦未见分离。左输尿管无扩张。"
           "CDFI：上述脏器未探及异常血流信号。";

    // Contrast with the testes row below: identical kidney codes keep two side texts, each naming
    // its own ureter.
    QTest::newRow("kidneys identical codes: each side its own text") << QList<Box>{{Organ::RightKidney, {8}}, {Organ::LeftKidney, {8}}} << true
        << "右肾大小正常，皮质髓质结构清晰，实质内见一类圆形无回声区凸出肾表面，大小mmXmmXmm，壁薄光滑，后方回声增强，CDFI其内未见血流信号，肾窦未见分离，右输尿管无扩张。"
           "左肾大小正常，皮质髓质结构清晰，实质内见一类圆形无回声区凸出肾表面，大小mmXmmXmm，壁薄光滑，后方回声增强，CDFI其内未见血流信号，肾窦未见分离，左输尿管无扩张。";
    // Only the left kidney is ticked, so only its text and its ureter sentence appear; colour off
    // adds nothing after them.
    QTest::newRow("kidney single left, normal") << QList<Box>{{Organ::LeftKidney, {}}} << false
        << "左肾形态大小正常，轮廓光滑规整，皮质髓质结构清晰，实质回声分布均匀，肾窦未见分离。"
           "左输尿管无扩张。";

    // Identical testis codes collapse into a single both-sides text followed by the shared CDFI
    // sentence.
    QTest::newRow("testes identical codes: one text for both") << QList<Box>{{Organ::RightTestis, {2}}, {Organ::LeftTestis, {2}}} << true
        << "双侧睾丸大小形态正常，包膜完整，实质回声细密均匀，内未见明显异常回声，附睾头大小形态正常，内未见明显占位性回声，鞘膜腔内见无回声区，最宽达mm。"
           "CDFI：上述脏器未探及异常血流信号。";
    // Compare with the next row: code 5 with colour off lacks the trailing CDFI clause that the
    // same code carries there with colour on.
    QTest::newRow("testes right abnormal, B mode") << QList<Box>{{Organ::RightTestis, {5}}, {Organ::LeftTestis, {}}} << false
        << "右侧睾丸大小形态正常，包膜完整，实质回声细密均匀，内未见明显异常回声，附睾头大小形态正常，内未见明显占位性回声，精索走行区见多发迂曲管状无回声，内径≥2mm。"
           "左侧睾丸大小形态正常，包膜完整，实质回声细密，分布均匀，内未见明显异常回声，附睾头大小形态正常，内未见明显占位性回声。";

    // Different codes keep separate texts; the left code 5 text ends in its own CDFI clause, so no
    // shared sentence follows.
    QTest::newRow("testes both abnormal, different codes") << QList<Box>{{Organ::RightTestis, {2}}, {Organ::LeftTestis, {5}}} << true
        << "右侧睾丸大小形态正常，包膜完整，实质回声细密均匀，内未见明显异常回声，附睾头大小形态正常，内未见明显占位性回声，鞘膜腔内见无回声区，最宽达mm。"
           "左侧睾丸大小形态正常，包膜完整，实质回声细密均匀，内未见明显异常回声，附睾头大小形态正常，内未见明显占位性回声，精索走行区见多发迂曲管状无回声，内径≥2mm，CDFI无回声内见彩色血流信号。";
    // A lone normal organ with colour on still gets the shared CDFI sentence.
    QTest::newRow("testis single right, normal") << QList<Box>{{Organ::RightTestis, {}}} << true
        << "右侧睾丸大小形态正常，包膜完整，实质回声细密，分布均匀，内未见明显异常回声，附睾头大小形态正常，内未见明显占位性回声。"
           "CDFI：上述脏器未探及异常血流信号。";

    // The right code 3 text already covers both ovaries, so the empty left box adds no normal
    // text.
    QTest::newRow("adnexa right bilateral finding stands alone") << QList<Box>{{Organ::RightAdnexa, {3}}, {Organ::LeftAdnexa, {}}} << true
        << "双侧卵巢增大，包膜增厚回声增强，双侧卵巢均可见12个以上卵泡，直径在2—9mm左右，分布于卵巢周边呈蜂窝状或项链状，卵巢髓质面积增大回声增强，CDFI卵巢间质血流信号丰富。";
    // Right code 1 and left code 4 produce a single both-ovaries text; the right finding does not
    // appear separately.
    QTest::newRow("adnexa both abnormal, left bilateral") << QList<Box>{{Organ::RightAdnexa, {1}}, {Organ::LeftAdnexa, {4}}} << true
        << "双侧卵巢增大，大小mmXmmXmm，双侧卵巢内探及类圆形多房无回声区，壁薄光滑，分隔纤细，透声好，后方回声增强，CDFI边缘可见血流信号。";
    // Both side texts are kept and the shared CDFI sentence closes them.
    QTest::newRow("adnexa both abnormal with side words") << QList<Box>{{Organ::RightAdnexa, {13}}, {Organ::LeftAdnexa, {16}}} << true
        << "右附件区探及一类圆形低回声实质性占位，大小mmXmmXmm，边界清晰。左附件显示不清。"
           "CDFI：上述脏器未探及异常血流信号。";
    // The "//" inside the expected text is part of the entry's wording and is passed through
    // unchanged.
    QTest::newRow("adnexa single left") << QList<Box>{{Organ::LeftAdnexa, {2}}} << true
        << "左卵巢/附件区探及一类圆形无回声区，大小mmXmmXmm，壁薄/偏厚尚光滑，内部透声欠佳/内见网状回声，后方回声增强，CDFI其内部及边缘未见血流信号。//CDFI周边见血流信号环绕，其内未见血流信号。";

    // Leg texts use a different layout: each paragraph starts with four spaces and ends with \r\n,
    // and an empty \r\n line separates the right leg from the left.
    QTest::newRow("legs right abnormal, nothing before them") << QList<Box>{{Organ::RightLeg, {11}}, {Organ::LeftLeg, {}}} << true
        << "    右股总、股深、股浅、腘、胫前、胫后、足背动脉走行正常，血管管壁不厚，管腔内径正常，内膜连续性完整光滑，血管腔内透声好，CDFI管腔内血流信号充盈完整，PW频谱形态、流速等在正常范围。\r\n"
           "    右静脉管径增宽，静脉至静脉水平段管腔内可见实质性回声低、等回声团部分/完全占据血管腔，探头加压管腔不能被压瘪。右侧下肢及足部皮下浅筋膜层增厚，回声轻度增强，深浅筋膜之间可探及不规则低回声带，散布于增厚的浅筋膜层的深面，以小腿下端及足背部为重。CDFI(完全栓塞时)病变处及其近端无彩色血流信号，PW病变区及其近、远端未取到血流频谱信号。//CDFI(部分栓塞时)于低、等回声团边缘或中间有条带状或点状彩色血流，血流束明显变细，粗细不一，PW非病变部位取样时可探及连续性血流频谱，不随呼吸运动而变化。\r\n"
           "    右下肢其他静脉走行正常，内膜显示清晰，深静脉瓣膜显示清晰，开启自然，血管腔内无异常回声，探头加压后管腔能被完全压瘪，血流信号充盈良好。CDFI示血流回流通畅，瓦氏试验、远端肢体挤压试验未见异常反流。\r\n"
           "\r\n"
           "    左侧股总、股深、股浅、腘、胫前、胫后、足背动脉走行正常，血管管壁不厚，管腔内径正常，内膜连续性完整光滑，血管腔内透声好，CDFI管腔内血流信号充盈完整，PW频谱形态、流速、阻力指数等在正常范围。\r\n"
           "    左侧股总、股深、股浅、腘、胫前、胫后、大隐、小隐静脉走行正常，内膜显示清晰，深静脉瓣膜显示清晰，开启自然，血管腔内无异常回声，探头加压后管腔能被完全压瘪，血流信号充盈良好。CDFI示血流回流通畅，瓦氏试验、远端肢体挤压试验未见异常反流。";
    // The thyroid text and the shared CDFI sentence come first, then \r\n, then the both-normal
    // leg block, which gets no CDFI sentence after it.
    QTest::newRow("legs both normal after the thyroid") << QList<Box>{{Organ::Thyroid, {}}, {Organ::RightLeg, {}}, {Organ::LeftLeg, {}}} << true
        << "甲状腺大小形态正常，右侧叶mmXmmXmm，甲状腺左侧叶mmXmmXmm，峡部mm，腺体组织回声均匀，未见占位性病变。"
           "CDFI：上述脏器未探及异常血流信号。\r\n"
           "    双侧股总、股深、股浅、腘、胫前、胫后、足背动脉走行正常，血管管壁不厚，管腔内径正常，内膜连续性完整光滑，血管腔内透声好，CDFI管腔内血流信号充盈完整，PW频谱形态、流速、阻力指数等在正常范围。\r\n"
           "    双侧股总、股深、股浅、腘、胫前、胫后、大隐、小隐静脉走行正常，内膜显示清晰，深静脉瓣膜显示清晰，开启自然，血管腔内无异常回声，探头加压后管腔能被完全压瘪，血流信号充盈良好。CDFI示血流回流通畅，瓦氏试验、远端肢体挤压试验未见异常反流。";

    // A pregnancy selection splits the findings into a foetus section and a mother section, each
    // headed by its label and separated by \r\n\r\n.
    QTest::newRow("pregnancy: foetus and mother, B mode") << QList<Box>{{Organ::MidLatePregnancy, {1}}, {Organ::Liver, {}}} << false
        << "胎儿：\r\n"
           "宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室未见扩张，后颅窝池未见增宽，脐带绕颈圈，脊柱连续整齐，股骨长mm，四腔心切面可见，心率次/分，律齐，双侧胎肺呈均匀中等回声，腹壁完整，肝脏、胃泡、肾、膀胱可见，腹围mm，胎盘位于子宫壁，厚mm，成熟度级，下缘距宫颈内口mm，羊水深径mm，羊水指数mm，脐带可见2根脐动脉及1根脐静脉。受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。"
           "\r\n\r\n母体：\r\n"
           "肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。";
    // The adnexa normal text follows the pregnancy text, and the shared CDFI sentence is appended
    // after both.
    QTest::newRow("pregnancy: early with pouch fluid and an adnexa") << QList<Box>{{Organ::EarlyPregnancy, {9}}, {Organ::RightAdnexa, {}}} << true
        << "子宫增大，大小mmXmmXmm，子宫肌壁回声均匀，宫内见一孕囊，大小mmXmmXmm，孕囊内可见胚胎及卵黄囊，顶臀长mm（相当于孕周天），可见胎心搏动，子宫直肠窝可见片状无回声区，范围mmXmm。"
           "右侧附件区未见明显异常回声。"
           "CDFI：上述脏器未探及异常血流信号。";
}

// Compares the whole generated string exactly, so any change in spacing, \r\n or punctuation fails
// the row.
void TestGeneratorPairs::description()
{
    QFETCH(QList<Box>, boxes);
    QFETCH(bool, colour);
    QFETCH(QString, findings);

    QCOMPARE(generateQuickDescription(selectionOf(boxes), colour), findings);
}

// No colour column: conclusion() checks both report types against the same expected string.
void TestGeneratorPairs::conclusion_data()
{
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<QString>("conclusion");

    // Abnormal findings form one numbered line ending in \r\n; identical codes merge into a single
    // both-sides statement.
    QTest::newRow("eyes identical codes: one line with 双") << QList<Box>{{Organ::RightEye, {12}}, {Organ::LeftEye, {12}}}
        << "1、双眼视网膜母细胞瘤。\r\n";
    // Normal organs go on a separate numbered line after the abnormal ones, and that last line has
    // no trailing \r\n.
    QTest::newRow("eyes right abnormal") << QList<Box>{{Organ::RightEye, {1}}, {Organ::LeftEye, {}}}
        << "1、右眼白内障。\r\n2、左眼未见明显异常声像。";

    // Two different abnormal sides share one numbered line, right sentence before left.
    QTest::newRow("breasts both abnormal, different") << QList<Box>{{Organ::RightBreast, {1}}, {Organ::LeftBreast, {9}}}
        << "1、右乳腺小叶增生。左乳腺囊肿。\r\n";
    QTest::newRow("breasts identical") << QList<Box>{{Organ::RightBreast, {5}}, {Organ::LeftBreast, {5}}}
        << "1、双乳腺低回声实性结节（BI-RADS分类3类）。\r\n";
    QTest::newRow("breasts right abnormal") << QList<Box>{{Organ::RightBreast, {4}}, {Organ::LeftBreast, {}}}
        << "1、右乳腺囊性增生。\r\n2、左侧乳房未见明显异常声像。";

    // Only the organs not covered by the right finding are listed as normal: the left kidney and
    // the left ureter.
    QTest::newRow("kidneys right ureter stone: only the left ureter is normal") << QList<Box>{{Organ::RightKidney, {4, 2}}, {Organ::LeftKidney, {}}}
        << "1、右输尿管末端结石伴右肾轻度积液。\r\n2、左肾左输尿管未见明显异常声像。";
    // With both kidneys abnormal and no ureter entry, the normal line names both ureters.
    QTest::newRow("kidneys both abnormal, both ureters clear") << QList<Box>{{Organ::RightKidney, {5, 7}}, {Organ::LeftKidney, {8}}}
        << "1、右肾结石伴右肾中度积液。左肾囊肿。\r\n2、双输尿管未见明显异常声像。";
    QTest::newRow("kidneys identical") << QList<Box>{{Organ::RightKidney, {8}}, {Organ::LeftKidney, {8}}}
        << "1、双肾囊肿。\r\n2、双输尿管未见明显异常声像。";
    // A left kidney with entry 1 yields only the stone line; no normal kidney or ureter line
    // follows.
    QTest::newRow("kidney single left with a ureter stone") << QList<Box>{{Organ::LeftKidney, {1}}}
        << "1、左输尿管段结石。\r\n";

    QTest::newRow("testes identical") << QList<Box>{{Organ::RightTestis, {2}}, {Organ::LeftTestis, {2}}}
        << "1、双睾丸鞘膜积液。\r\n";
    QTest::newRow("testes right abnormal") << QList<Box>{{Organ::RightTestis, {5}}, {Organ::LeftTestis, {}}}
        << "1、右精索静脉曲张。\r\n2、左睾丸未见明显异常声像。";

    // The right entry already covers both sides, so no normal line is written for the left.
    QTest::newRow("adnexa right bilateral: no normal left") << QList<Box>{{Organ::RightAdnexa, {3}}, {Organ::LeftAdnexa, {}}}
        << "1、双附件多囊卵巢。\r\n";
    QTest::newRow("adnexa both abnormal, left bilateral") << QList<Box>{{Organ::RightAdnexa, {1}}, {Organ::LeftAdnexa, {4}}}
        << "1、双附件囊性回声（卵泡囊肿可能）。\r\n";
    // The left code 16 statement goes on its own numbered second line, as the normal statements do
    // elsewhere.
    QTest::newRow("adnexa left not shown") << QList<Box>{{Organ::RightAdnexa, {13}}, {Organ::LeftAdnexa, {16}}}
        << "1、右附件实质性占位。\r\n2、左附件显示不清。";
    QTest::newRow("adnexa single left") << QList<Box>{{Organ::LeftAdnexa, {2}}}
        << "1、左附件囊性回声（黄体囊肿可能）。\r\n";

    QTest::newRow("legs right abnormal") << QList<Box>{{Organ::RightLeg, {11}}, {Organ::LeftLeg, {}}}
        << "1、右下肢深静脉血栓形成。\r\n2、左下肢血管扫查未见明显异常声像。";
    // Both legs abnormal with different codes give one numbered line and no normal line.
    QTest::newRow("legs both abnormal") << QList<Box>{{Organ::RightLeg, {12}}, {Organ::LeftLeg, {1}}}
        << "1、右下肢血栓性静脉炎。左下肢动脉硬化闭塞症。\r\n";
    // When nothing is abnormal the sentences are concatenated with no numbering and no \r\n.
    QTest::newRow("legs both normal after the thyroid") << QList<Box>{{Organ::Thyroid, {}}, {Organ::RightLeg, {}}, {Organ::LeftLeg, {}}}
        << "甲状腺未见明显异常声像。双下肢血管扫查未见明显异常声像。";

    // The pregnancy finding is item 1 and the normal liver item 2.
    QTest::newRow("pregnancy: abnormal foetus and a normal liver") << QList<Box>{{Organ::MidLatePregnancy, {1}}, {Organ::Liver, {}}}
        << "1、单活胎头位晚孕，脐带绕颈圈。\r\n2、肝未见明显异常声像。";
    // The entry 9 finding leads as item 1; the pregnancy statement and the normal right adnexa
    // share item 2.
    QTest::newRow("pregnancy: early with only pouch fluid") << QList<Box>{{Organ::EarlyPregnancy, {9}}, {Organ::RightAdnexa, {}}}
        << "1、子宫直肠窝积液。\r\n2、宫内早孕。右附件未见明显异常声像。";
    // Entries {11, 1} give two numbered lines, each ending in \r\n, with the fluid line second.
    QTest::newRow("pregnancy: very early, pouch fluid from the composer") << QList<Box>{{Organ::VeryEarlyPregnancy, {11, 1}}}
        << "1、双子宫伴宫内早早孕。\r\n2、子宫直肠窝积液。\r\n";
}

void TestGeneratorPairs::conclusion()
{
    QFETCH(QList<Box>, boxes);
    QFETCH(QString, conclusion);

    // The conclusion wording is the same in both report types.
    QCOMPARE(generateQuickConclusion(selectionOf(boxes), true), conclusion);
    // A second, freshly built selection with colour off must give the identical string.
    QCOMPARE(generateQuickConclusion(selectionOf(boxes), false), conclusion);
}

// No QApplication is created, so the generator must work without one.
QTEST_APPLESS_MAIN(TestGeneratorPairs)
#include "tst_generator_pairs.moc"
