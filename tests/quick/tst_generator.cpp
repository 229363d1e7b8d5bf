// The quick findings, conclusion and note: the fixed texts, the flags and
// the assembly rules, with the workstation's composers (digestive organs and
// normal organs) and with stand-in composers that echo their input, so the
// joining of paired and dependent organs is seen whatever their wording.

#include "DiseaseLists.h"
#include "OrganComposer.h"
#include "QuickGenerator.h"
#include "SelectionSpec.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestGenerator : public QObject
{
    Q_OBJECT

private slots:
    void description_data();
    void description();
    void conclusion_data();
    void conclusion();
    void echoedDescription_data();
    void echoedDescription();
    void echoedConclusion_data();
    void echoedConclusion();
    void note_data();
    void note();
    // Runs all three generators on one selection and then checks that the selection itself is
    // unchanged.
    void generationLeavesSelectionAlone();
    void reportTypeFromProfile_data();
    void reportTypeFromProfile();

private:
    // Declares the selection, colour and expected columns, which the description, conclusion, echo
    // and note tables all share.
    static void columns();
};

// Stand-in composers: the findings "[caption side:codes]" with a CDFI
// statement of their own, the conclusion "<caption side:codes>" with a
// finding. Entry 1 of a kidney (ureter stone) leaves its ureter unclear;
// entry 3 of an adnexa (polycystic ovaries) speaks of both sides.
static const ComposerRegistry &echoRegistry()
{
    // The lambda builds the registry once, on the first call, and every later call returns the
    // same object.
    static const ComposerRegistry registry = [] {
        ComposerRegistry r;
        // Registers an echoing description and conclusion for every organ from 1 to OrganCount, so
        // no organ falls back to real wording.
        for (int n = 1; n <= OrganCount; ++n) {
            const QString caption = DiseaseLists::caption(n);
            r.add(
                Organ(n),
                [caption](const ComposerInput &in) {
                    ComposerOutput out;
                    // The side word shows how the generator merged paired organs. Both testes with
                    // codes "a" give one call with side 双, which echoes "[右睾丸双:a]".
                    out.text = u"["_s + caption + in.side + u":"_s + in.codes + u"]"_s;
                    out.flag = true;
                    // Entry 3 has code 'c', so ticking it marks the output bilateral. "右附件:3 左附件"
                    // then drops the left normal text and keeps only "[右附件:c]".
                    out.bilateral = in.codes.contains(u'c');
                    return out;
                },
                [caption](const ComposerInput &in) {
                    ComposerOutput out;
                    out.text = u"<"_s + caption + in.side + u":"_s + in.codes + u">"_s;
                    out.flag = true;
                    out.bilateral = in.codes.contains(u'c');
                    // Entry 1 has code 'a', so ticking it reports the ureter as unclear. The
                    // kidney rows show this changing the normal neighbour's ureter wording.
                    out.ureterClear = !in.codes.contains(u'a');
                    return out;
                });
        }
        return r;
    }();
    return registry;
}

void TestGenerator::columns()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<QString>("expected");
}

void TestGenerator::description_data()
{
    columns();
    // An empty selection gives an empty text and no CDFI sentence.
    QTest::newRow("nothing") << QString() << true << QString();
    // Colour mode appends the general CDFI sentence once, after the organ texts. B mode leaves it
    // out.
    QTest::newRow("liver alone, colour") << u"肝脏"_s << true
        << u"肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。CDFI：上述脏器未探及异常血流信号。"_s;
    QTest::newRow("liver alone, B mode") << u"肝脏"_s << false
        << u"肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。"_s;
    // The selection order does not matter: the four organs are written as liver, gallbladder,
    // pancreas, spleen, and the CDFI sentence comes once at the end.
    QTest::newRow("liver, gallbladder, pancreas, spleen") << u"脾脏 胰腺 胆囊 肝脏"_s << true
        << u"肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。胆囊形态大小正常，壁薄光滑，胆汁透声性好，囊腔内未见异常回声。胰腺形态大小正常，轮廓规整，实质回声均匀，主胰管无扩张，胰周动静脉走行正常。脾脏形态大小正常，实质回声均匀，脾门处脾静脉内径未见增宽。CDFI：上述脏器未探及异常血流信号。"_s;
    // The heart goes first and carries its own CDFI clause, so the general sentence is dropped for
    // the whole text.
    QTest::newRow("heart and liver: the heart's CDFI only") << u"肝脏 心脏"_s << true
        << u"心脏各房室不大，心室壁不厚，室间隔与左室后壁运动协调，各瓣膜形态运动未见明显异常，心包腔未见异常，CDFI各瓣口未探及异常血流信号。肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。"_s;
    QTest::newRow("heart and liver, B mode") << u"肝脏 心脏"_s << false
        << u"心脏各房室不大，心室壁不厚，室间隔与左室后壁运动协调，各瓣膜形态运动未见明显异常，心包腔未见异常。肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。"_s;
    QTest::newRow("mid-late pregnancy alone") << u"中晚孕"_s << true
        << u"宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室未见扩张，后颅窝池未见增宽，无脐带绕颈，脊柱连续整齐，股骨长mm，四腔心切面可见，心率次/分，律齐，双侧胎肺呈均匀中等回声，腹壁完整，肝脏、胃泡、肾、膀胱可见，腹围mm，胎盘位于子宫壁，厚mm，成熟度级，下缘距宫颈内口mm，羊水深径mm，羊水指数mm，脐带可见2根脐动脉及1根脐静脉，脐动脉血流S/D=。受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。"_s;
    // With another organ selected, a pregnancy splits the text into a foetus section and a mother
    // section, separated by a CRLF blank line.
    QTest::newRow("mid-late pregnancy and liver") << u"中晚孕 肝脏"_s << true
        << u"胎儿：\r\n宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室未见扩张，后颅窝池未见增宽，无脐带绕颈，脊柱连续整齐，股骨长mm，四腔心切面可见，心率次/分，律齐，双侧胎肺呈均匀中等回声，腹壁完整，肝脏、胃泡、肾、膀胱可见，腹围mm，胎盘位于子宫壁，厚mm，成熟度级，下缘距宫颈内口mm，羊水深径mm，羊水指数mm，脐带可见2根脐动脉及1根脐静脉，脐动脉血流S/D=。受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。\r\n\r\n母体：\r\n肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。"_s;
    QTest::newRow("mid-late pregnancy and liver, B mode") << u"中晚孕 肝脏"_s << false
        << u"胎儿：\r\n宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室未见扩张，后颅窝池未见增宽，无脐带绕颈，脊柱连续整齐，股骨长mm，四腔心切面可见，心率次/分，律齐，双侧胎肺呈均匀中等回声，腹壁完整，肝脏、胃泡、肾、膀胱可见，腹围mm，胎盘位于子宫壁，厚mm，成熟度级，下缘距宫颈内口mm，羊水深径mm，羊水指数mm，脐带可见2根脐动脉及1根脐静脉。受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。\r\n\r\n母体：\r\n肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。"_s;
    // Early-mid pregnancy lets the mother's section take the general CDFI sentence. Mid-late
    // pregnancy, two rows up, does not.
    QTest::newRow("early-mid pregnancy and liver: general CDFI") << u"早中孕 肝脏"_s << true
        << u"胎儿：\r\n宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，脊柱排列规整，顶臀长mm，股骨长mm，可见胎心博动及胎动，心率次/分，律齐，胎盘0级附着于壁，厚mm，羊水深径mm。\r\n\r\n母体：\r\n肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。CDFI：上述脏器未探及异常血流信号。"_s;
    QTest::newRow("pleural effusion alone") << u"胸腔积液"_s << true
        << u"胸腔/肺底/肋膈角探及片状无回声区，范围mmXmmXmm，内部透声好。标记穿刺点进针深度不宜超过皮下mm。"_s;
    // Both effusions follow the organs, pleural before abdominal, whatever the order of the
    // selection.
    QTest::newRow("both effusions after the liver, B mode") << u"腹腔积液 胸腔积液 肝脏"_s << false
        << u"肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。胸腔/肺底/肋膈角探及片状无回声区，范围mmXmmXmm，内部透声好。标记穿刺点进针深度不宜超过皮下mm。腹部探及片状无回声区，范围mmXmmXmm，内部透声好，可见肠管飘浮其间。标记穿刺点进针深度不宜超过皮下mm。"_s;
    // A selection string lists organ names separated by spaces. Each name may be followed by ':'
    // and comma-separated entry numbers, which are passed on to that organ's composers.
    QTest::newRow("stomach normal, liver fatty, the rest not shown") << u"胃 肝脏:2 胆囊:14 胰腺:10 脾脏:12"_s << true
        << u"胃饮水600ml扫查，贲门形态规整，液体通过顺利，胃内未见潴留食物，胃壁层次均匀清晰连续，胃壁厚度正常，粘膜皱襞无明显增粗，未见明显肿块和溃疡灶，胃小弯高于脐，胃蠕动正常，幽门开放自然，十二指肠球形态大小及内部回声未见异常。肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，被膜光滑连续，实质回声细密增强，深部肝组织回声衰减，肝脏管状结构无扩张/不欠清晰，门静脉主干内径mm，肝外胆管内径mm。餐后胆囊显示不清。胰腺因胃肠气干扰显示不清。脾被肺下界掩盖显示不清。CDFI：上述脏器未探及异常血流信号。"_s;
    QTest::newRow("pancreas hidden by gas describes nothing") << u"胰腺:10"_s << true
        << u"胰腺因胃肠气干扰显示不清。"_s;
    // Entry 14 alone keeps the general CDFI sentence. Adding entry 3 below drops it, which matches
    // the covered flag that pair expects in the composer tests.
    QTest::newRow("gallbladder not shown still takes the CDFI sentence") << u"胆囊:14"_s << true
        << u"餐后胆囊显示不清。CDFI：上述脏器未探及异常血流信号。"_s;
    QTest::newRow("gallbladder not shown with a ticked CDFI entry") << u"胆囊:14,3 肝脏"_s << true
        << u"肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。餐后胆囊显示不清。"_s;
    QTest::newRow("spleen with its vein measured") << u"脾脏:2"_s << true
        << u"脾脏形态大小正常，厚径mm,长径mm，实质回声均匀，脾门处脾静脉内径mm。CDFI：上述脏器未探及异常血流信号。"_s;
    // The appendix alone takes no CDFI sentence, but next to the liver the sentence appears.
    QTest::newRow("appendix alone takes no CDFI sentence") << u"阑尾"_s << true
        << u"右下腹扫查未见典型阑尾肿大声像，肠管未见扩张，肠蠕动可。"_s;
    QTest::newRow("liver, appendix, intestine") << u"肠 阑尾 肝脏"_s << true
        << u"肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。右下腹扫查未见典型阑尾肿大声像，肠管未见扩张，肠蠕动可。肠区扫查未见明显异常声像。CDFI：上述脏器未探及异常血流信号。"_s;
    // Entry 1 brings the appendix's own CDFI clause, and the general sentence is no longer added.
    QTest::newRow("appendicitis covers the CDFI") << u"肝脏 阑尾:1"_s << true
        << u"肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。右下腹阑尾区探及一低回声盲管样结构，盲端游离，另一端接盲肠，无蠕动，长约mm，直径7-10mm，管壁层次清晰，纵切呈多层管壁征，横切呈同心圆征，管腔内呈均匀弱回声，CDFI管壁内有点条状血流信号，周边血流信号增多。"_s;
    QTest::newRow("ovulation alone") << u"测排卵"_s << true
        << u"双侧卵巢可见大小不等的卵泡回声，右侧卵巢最大卵泡mmXmm，左侧卵巢最大卵泡mmXmm。"_s;
    // The normal carotid text ends with CRLF even when it stands alone.
    QTest::newRow("carotid normal, B mode") << u"颈动脉"_s << false
        << u"双侧颈总动脉、颈内动脉及颈外动脉和椎动脉走行正常，管腔内径测值正常，管壁光滑，内中膜不厚，管腔内未见明显异常回声。\r\n"_s;
    // Two normal eyes share one text opening with 双眼. A single eye repeats its side word inside
    // the sentence.
    QTest::newRow("both eyes normal") << u"左眼 右眼"_s << true
        << u"双眼大小形态及结构正常，层次清晰，晶状体和玻璃体透声好，球后组织及视神经显示清晰，CDFI眼球壁无血流信号，视网膜中央动静脉可见。"_s;
    QTest::newRow("right eye alone, B mode") << u"右眼"_s << false
        << u"右眼大小形态及结构正常，右眼层次清晰，晶状体和玻璃体透声好，球后组织及视神经显示清晰。"_s;
    QTest::newRow("thyroid, breasts") << u"甲状腺 左乳房 右乳房"_s << false
        << u"甲状腺大小形态正常，右侧叶mmXmmXmm，甲状腺左侧叶mmXmmXmm，峡部mm，腺体组织回声均匀，未见占位性病变。双乳形态正常，结构层次清晰，Cooper氏韧带走行正常，腺体回声规整，乳头下导管不宽，未见明确囊、实性占位。"_s;
    QTest::newRow("left breast alone") << u"左乳房"_s << false
        << u"左乳房形态正常，结构层次清晰，Cooper氏韧带走行正常，腺体回声规整，乳头下导管不宽，未见明确囊、实性占位。"_s;
    // Paired organs merge into 双 wording, and the kidneys add a ureter sentence of their own.
    QTest::newRow("urinary and genital organs") << u"右肾 左肾 膀胱 前列腺 精囊 右睾丸 左睾丸"_s << false
        << u"双肾形态大小正常，轮廓光滑规整，皮质髓质结构清晰，实质回声分布均匀，肾窦未见分离。双输尿管无扩张。膀胱充盈，壁光滑连续，腔内未见异常回声。前列腺形态规则，大小mmXmmXmm，包膜连续，实质回声均匀，内外腺比例正常。精囊位于前列腺基底部后外侧膀胱后方，呈梭形低回声囊样结构，大小正常，囊壁光滑完整。双侧睾丸大小形态正常，包膜完整，实质回声细密，分布均匀，内未见明显异常回声，附睾头大小形态正常，内未见明显占位性回声。"_s;
    QTest::newRow("left kidney and left testis alone") << u"左肾 左睾丸"_s << false
        << u"左肾形态大小正常，轮廓光滑规整，皮质髓质结构清晰，实质回声分布均匀，肾窦未见分离。左输尿管无扩张。左侧睾丸大小形态正常，包膜完整，实质回声细密，分布均匀，内未见明显异常回声，附睾头大小形态正常，内未见明显占位性回声。"_s;
    QTest::newRow("uterus, adnexa, ovulation") << u"子宫 右附件 左附件 测排卵"_s << false
        << u"子宫前位，大小mmXmmXmm，轮廓规整，前后壁对称，子宫肌壁回声均匀，宫腔线居中，内膜厚mm。双侧附件区未见明显异常回声。双侧卵巢可见大小不等的卵泡回声，右侧卵巢最大卵泡mmXmm，左侧卵巢最大卵泡mmXmm。"_s;
    QTest::newRow("very early pregnancy, left adnexa") << u"早早孕 左附件"_s << true
        << u"子宫增大，大小mmXmmXmm，宫内见一mmXmmXmm囊状暗区，囊壁厚呈高回声，其内未见胎芽及卵黄囊。左侧附件区未见明显异常回声。CDFI：上述脏器未探及异常血流信号。"_s;
    QTest::newRow("early pregnancy") << u"早孕"_s << false
        << u"子宫增大，大小mmXmmXmm，宫内见一孕囊，大小mmXmmXmm，孕囊内可见胚胎及卵黄囊，顶臀长mm（相当于孕周天），可见胎心搏动。"_s;
    QTest::newRow("body surface after the liver") << u"体表检查 肝脏"_s << true
        << u"肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。CDFI：上述脏器未探及异常血流信号。肿胀处扫查见皮下各层组织层次清晰规整，未探及明显囊、实性占位，CDFI未见异常血流信号。"_s;
    QTest::newRow("body surface, B mode") << u"体表检查"_s << false
        << u"肿胀处扫查见皮下各层组织层次清晰规整，未探及明显囊、实性占位。"_s;
    // A leg text starts with four spaces of indent. It gets a CRLF in front only when text
    // precedes it, as in the next row.
    QTest::newRow("right leg alone: no leading line break") << u"右腿血管"_s << false
        << u"    右侧股总、股深、股浅、腘、胫前、胫后、足背动脉走行正常，血管管壁不厚，管腔内径正常，内膜连续性完整光滑，血管腔内透声好，CDFI管腔内血流信号充盈完整，PW频谱形态、流速、阻力指数等在正常范围。\r\n    右侧股总、股深、股浅、腘、胫前、胫后、大隐、小隐静脉走行正常，内膜显示清晰，深静脉瓣膜显示清晰，开启自然，血管腔内无异常回声，探头加压后管腔能被完全压瘪，血流信号充盈良好。CDFI示血流回流通畅，瓦氏试验、远端肢体挤压试验未见异常反流。"_s;
    QTest::newRow("both legs after the liver") << u"左腿血管 右腿血管 肝脏"_s << false
        << u"肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。\r\n    双侧股总、股深、股浅、腘、胫前、胫后、足背动脉走行正常，血管管壁不厚，管腔内径正常，内膜连续性完整光滑，血管腔内透声好，CDFI管腔内血流信号充盈完整，PW频谱形态、流速、阻力指数等在正常范围。\r\n    双侧股总、股深、股浅、腘、胫前、胫后、大隐、小隐静脉走行正常，内膜显示清晰，深静脉瓣膜显示清晰，开启自然，血管腔内无异常回声，探头加压后管腔能被完全压瘪，血流信号充盈良好。CDFI示血流回流通畅，瓦氏试验、远端肢体挤压试验未见异常反流。"_s;
}

void TestGenerator::description()
{
    QFETCH(QString, selection);
    QFETCH(bool, colour);
    QTEST(generateQuickDescription(selectionFrom(selection), colour), "expected");
}

void TestGenerator::conclusion_data()
{
    columns();
    QTest::newRow("nothing") << QString() << true << QString();
    // A normal-only conclusion is the same in both modes and ends in one shared phrase.
    QTest::newRow("liver alone, colour") << u"肝脏"_s << true << u"肝未见明显异常声像。"_s;
    QTest::newRow("liver alone, B mode") << u"肝脏"_s << false << u"肝未见明显异常声像。"_s;
    // The normal organ names run together in a fixed order, liver first, before a single phrase.
    QTest::newRow("liver, gallbladder, pancreas, spleen") << u"脾脏 胰腺 胆囊 肝脏"_s << true
        << u"肝胆胰脾未见明显异常声像。"_s;
    QTest::newRow("heart and liver") << u"肝脏 心脏"_s << true << u"心脏肝未见明显异常声像。"_s;
    QTest::newRow("mid-late pregnancy alone") << u"中晚孕"_s << true << u"单活胎头位中晚孕。"_s;
    QTest::newRow("mid-late pregnancy and liver") << u"中晚孕 肝脏"_s << true
        << u"单活胎头位中晚孕。母体肝未见明显异常声像。"_s;
    QTest::newRow("early-mid pregnancy and liver") << u"早中孕 肝脏"_s << false
        << u"单活胎头位中孕（相当于孕周天）。母体肝未见明显异常声像。"_s;
    // An effusion turns the conclusion into a numbered list. The effusion comes first, and items
    // are joined by CRLF.
    QTest::newRow("mid-late pregnancy with pleural effusion") << u"中晚孕 胸腔积液"_s << true
        << u"1、胸腔积液。\r\n2、单活胎头位中晚孕。"_s;
    // A list with a single item still ends with CRLF.
    QTest::newRow("pleural effusion alone") << u"胸腔积液"_s << true << u"1、胸腔积液。\r\n"_s;
    QTest::newRow("both effusions and the liver") << u"腹腔积液 胸腔积液 肝脏"_s << false
        << u"1、胸腔积液。\r\n2、腹腔积液。\r\n3、肝未见明显异常声像。"_s;
    QTest::newRow("very early pregnancy alone") << u"早早孕"_s << true << u"宫内早早孕。"_s;
    // Pouch fluid alone counts as a numbered finding. Its entry number is 11 here, 9 for early
    // pregnancy and 24 for the uterus.
    QTest::newRow("very early pregnancy with only pouch fluid") << u"早早孕:11"_s << true
        << u"1、子宫直肠窝积液。\r\n2、宫内早早孕。"_s;
    QTest::newRow("very early pregnancy and liver") << u"早早孕 肝脏"_s << true << u"宫内早早孕。肝未见明显异常声像。"_s;
    QTest::newRow("early pregnancy with only pouch fluid, stomach") << u"早孕:9 胃"_s << true
        << u"1、子宫直肠窝积液。\r\n2、宫内早孕。胃未见明显异常声像。"_s;
    QTest::newRow("uterus with only pouch fluid") << u"子宫:24"_s << true
        << u"1、子宫直肠窝积液。\r\n2、子宫未见明显异常声像。"_s;
    // The abnormal liver becomes item 1. Every normal or not-shown phrase is gathered into item 2,
    // joined by commas.
    QTest::newRow("stomach normal, liver fatty, the rest not shown") << u"胃 肝脏:2 胆囊:14 胰腺:10 脾脏:12"_s << true
        << u"1、脂肪肝。\r\n2、胃未见明显异常声像，餐后胆囊显示不清，胰腺因胃肠气干扰显示不清，脾因肺下界掩盖显示不清。"_s;
    QTest::newRow("pancreas hidden by gas alone") << u"胰腺:10"_s << true << u"胰腺因胃肠气干扰显示不清。"_s;
    QTest::newRow("gallbladder not shown with liver") << u"胆囊:14 肝脏"_s << true
        << u"肝未见明显异常声像，餐后胆囊显示不清。"_s;
    QTest::newRow("appendix alone") << u"阑尾"_s << true << u"右下腹未见典型阑尾肿大声像。"_s;
    QTest::newRow("intestine alone") << u"肠"_s << true << u"肠区扫查未见明显异常声像。"_s;
    // Combined with other organs, the intestine phrase uses 未发现 instead of the 未见 it has alone.
    QTest::newRow("liver, appendix, intestine") << u"肠 阑尾 肝脏"_s << true
        << u"肝未见明显异常声像，右下腹未见典型阑尾肿大声像，肠区扫查未发现明显异常声像。"_s;
    QTest::newRow("appendicitis and liver") << u"肝脏 阑尾:1"_s << true
        << u"1、阑尾区腊肠样盲管——考虑单纯性阑尾炎。\r\n2、肝未见明显异常声像。"_s;
    // With two findings and no normal organ, the list ends on CRLF and has no closing normal item.
    QTest::newRow("stomach and liver abnormal") << u"胃:1 肝脏:5"_s << true << u"1、胃下垂。\r\n2、肝囊肿。\r\n"_s;
    QTest::newRow("spleen vein") << u"脾脏:2"_s << true << u"1、脾静脉扩张。\r\n"_s;
    QTest::newRow("intrahepatic dilatation") << u"肝脏:12"_s << true << u"1、肝内胆管扩张。\r\n"_s;
    QTest::newRow("ovulation alone") << u"测排卵"_s << true << u"侧卵巢见发展/优势/成熟卵泡。"_s;
    // The ovulation phrase follows the normal sentence. Both adnexa merge into 双侧附件 after the
    // liver.
    QTest::newRow("ovulation with adnexa and liver") << u"测排卵 右附件 左附件 肝脏"_s << true
        << u"肝双侧附件未见明显异常声像。侧卵巢见发展/优势/成熟卵泡。"_s;
    QTest::newRow("carotid, eyes, thyroid, breasts") << u"颈动脉 右眼 左眼 甲状腺 右乳房 左乳房"_s << true
        << u"双侧颈动脉双眼甲状腺双侧乳房未见明显异常声像。"_s;
    QTest::newRow("single eye and breast") << u"左眼 右乳房"_s << true << u"左眼右乳房未见明显异常声像。"_s;
    QTest::newRow("kidneys, bladder, prostate, vesicles, testes") << u"右肾 左肾 膀胱 前列腺 精囊 右睾丸 左睾丸"_s << true
        << u"双肾双输尿管膀胱前列腺双侧精囊双侧睾丸未见明显异常声像。"_s;
    QTest::newRow("right kidney, left testis") << u"右肾 左睾丸"_s << true << u"右肾右输尿管左睾丸未见明显异常声像。"_s;
    QTest::newRow("uterus and right adnexa") << u"子宫 右附件"_s << true << u"子宫右附件未见明显异常声像。"_s;
    QTest::newRow("body surface after the liver") << u"体表检查 肝脏"_s << true
        << u"肝未见明显异常声像。肿胀处扫查未见明显异常声像。"_s;
    QTest::newRow("legs") << u"右腿血管 左腿血管"_s << true << u"双下肢血管扫查未见明显异常声像。"_s;
    // A normal leg joins the numbered list as the final item.
    QTest::newRow("right leg after pleural effusion") << u"右腿血管 胸腔积液"_s << true
        << u"1、胸腔积液。\r\n2、右下肢血管扫查未见明显异常声像。"_s;
}

void TestGenerator::conclusion()
{
    QFETCH(QString, selection);
    QFETCH(bool, colour);
    QTEST(generateQuickConclusion(selectionFrom(selection), colour), "expected");
}

void TestGenerator::echoedDescription_data()
{
    columns();
    // Both testes with equal codes produce one composer call with side 双 and one text.
    QTest::newRow("testes with the same codes: one text for both") << u"右睾丸:1 左睾丸:1"_s << true
        << u"[右睾丸双:a]"_s;
    // Different code strings produce two calls, each carrying its own side word, with the texts
    // concatenated.
    QTest::newRow("testes with different codes") << u"右睾丸:1,2 左睾丸:2,1"_s << true
        << u"[右睾丸右:ab][左睾丸左:ba]"_s;
    // The right kidney's echoed text is followed by the left kidney's normal wording, which names
    // only the left ureter.
    QTest::newRow("right kidney abnormal beside a normal left") << u"右肾:1 左肾"_s << true
        << u"[右肾右:a]左肾形态大小正常，轮廓光滑规整，皮质髓质结构清晰，实质回声分布均匀，肾窦未见分离。左输尿管无扩张。"_s;
    QTest::newRow("left eye abnormal beside a normal right") << u"右眼 左眼:2"_s << false
        << u"右眼大小形态及结构正常，层次清晰，晶状体和玻璃体透声好，球后组织及视神经显示清晰。[左眼左:b]"_s;
    // Breast texts get 右侧 and 左侧 prefixes from the generator, with an empty side passed to the
    // composer.
    QTest::newRow("both breasts abnormal") << u"右乳房:1 左乳房:4"_s << true << u"右侧[右乳房:a]左侧[左乳房:d]"_s;
    // Uterus entry 25 (code "y") removes the adnexa and ovulation texts entirely.
    QTest::newRow("uterus not shown hides the adnexa and ovulation") << u"子宫:25 右附件 左附件:1 测排卵"_s << true
        << u"[子宫:y]"_s;
    QTest::newRow("one adnexa bilateral: its text alone") << u"右附件:3 左附件"_s << true << u"[右附件:c]"_s;
    // An abnormal right adnexa gets the prefix 右, and the left adnexa keeps its normal sentence.
    QTest::newRow("right adnexa abnormal beside a normal left") << u"右附件:1 左附件"_s << true
        << u"右[右附件:a]左侧附件区未见明显异常回声。"_s;
    QTest::newRow("left adnexa abnormal beside a normal right") << u"右附件 左附件:2"_s << true
        << u"右侧附件区未见明显异常回声。左[左附件:b]"_s;
    QTest::newRow("a single adnexa keeps its side word") << u"左附件:3"_s << true << u"左[左附件:c]"_s;
    // The bilateral left adnexa replaces the right adnexa's abnormal text.
    QTest::newRow("both adnexa, the left bilateral") << u"右附件:1 左附件:3"_s << true << u"[左附件:c]"_s;
    QTest::newRow("both adnexa, neither bilateral") << u"右附件:1 左附件:2"_s << true
        << u"右[右附件:a]左[左附件:b]"_s;
    // An abnormal heart text is set off by a CRLF blank line before the next organ.
    QTest::newRow("abnormal heart stands in a paragraph") << u"心脏:1 肝脏"_s << true
        << u"[心脏:a]\r\n\r\n肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。"_s;
    // The foetus output sets its flag, yet the mother's section still takes the general CDFI
    // sentence.
    QTest::newRow("abnormal foetus gives no CDFI to the mother") << u"中晚孕:1 肝脏"_s << true
        << u"胎儿：\r\n[中晚孕:a]\r\n\r\n母体：\r\n肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。CDFI：上述脏器未探及异常血流信号。"_s;
    // Two abnormal legs are joined by one CRLF, with no line break before the first.
    QTest::newRow("both legs abnormal, nothing before") << u"右腿血管:1 左腿血管:1"_s << true
        << u"[右腿血管右:a]\r\n[左腿血管左:a]"_s;
}

void TestGenerator::echoedDescription()
{
    QFETCH(QString, selection);
    QFETCH(bool, colour);
    QTEST(generateQuickDescription(selectionFrom(selection), colour, echoRegistry()), "expected");
}

void TestGenerator::echoedConclusion_data()
{
    columns();
    QTest::newRow("testes with the same codes: one line for both") << u"右睾丸:1 左睾丸:1"_s << true
        << u"1、<右睾丸双:a>\r\n"_s;
    // Different testes still share a single numbered line.
    QTest::newRow("testes with different codes: one line") << u"右睾丸:1,2 左睾丸:2,1"_s << true
        << u"1、<右睾丸右:ab><左睾丸左:ba>\r\n"_s;
    // The unclear right ureter leaves the normal left kidney naming only its own ureter. The next
    // row, with a clear ureter, says 双输尿管.
    QTest::newRow("right ureter unclear beside a normal left kidney") << u"右肾:1 左肾"_s << true
        << u"1、<右肾右:a>\r\n2、左肾左输尿管未见明显异常声像。"_s;
    QTest::newRow("right kidney clear ureter beside a normal left") << u"右肾:2 左肾"_s << true
        << u"1、<右肾右:b>\r\n2、左肾双输尿管未见明显异常声像。"_s;
    // Equal kidney codes merge into one 双 call, and only the ureter phrase stays in the normal
    // item.
    QTest::newRow("kidneys with the same codes") << u"右肾:2 左肾:2"_s << true
        << u"1、<右肾双:b>\r\n2、双输尿管未见明显异常声像。"_s;
    QTest::newRow("both breasts abnormal, different") << u"右乳房:1 左乳房:4"_s << true
        << u"1、右<右乳房:a>左<左乳房:d>\r\n"_s;
    // Equal breast codes give one call, prefixed by 双 in the conclusion.
    QTest::newRow("both breasts the same") << u"右乳房:1 左乳房:1"_s << true << u"1、双<右乳房:a>\r\n"_s;
    QTest::newRow("uterus not shown hides the adnexa") << u"子宫:25 右附件 左附件:1"_s << true
        << u"1、<子宫:y>\r\n"_s;
    // Uterus entry 23 (code "w") drops the ovulation phrase from the conclusion.
    QTest::newRow("rudimentary uterus drops the ovulation phrase") << u"子宫:23 测排卵"_s << true
        << u"1、<子宫:w>\r\n"_s;
    // A bilateral adnexa result takes the prefix 双附件 and absorbs the other side.
    QTest::newRow("one adnexa bilateral") << u"右附件:3 左附件"_s << true << u"1、双附件<右附件:c>\r\n"_s;
    QTest::newRow("right adnexa abnormal beside a normal left") << u"右附件:1 左附件"_s << true
        << u"1、右附件<右附件:a>\r\n2、左附件未见明显异常声像。"_s;
    // When the left adnexa is bilateral, the right adnexa's text is the one kept, under the 双附件
    // prefix. The description row above kept the left adnexa's text instead.
    QTest::newRow("both adnexa, the left bilateral") << u"右附件:1 左附件:3"_s << true
        << u"1、双附件<右附件:a>\r\n"_s;
    QTest::newRow("both adnexa, neither bilateral") << u"右附件:1 左附件:2"_s << true
        << u"1、右附件<右附件:a>左附件<左附件:b>\r\n"_s;
    QTest::newRow("both adnexa the same") << u"右附件:2 左附件:2"_s << true << u"1、双附件<右附件:b>\r\n"_s;
    QTest::newRow("single adnexa bilateral") << u"左附件:3"_s << true << u"1、双附件<左附件:c>\r\n"_s;
    // Carotid and vesicles each take a numbered line of their own.
    QTest::newRow("carotid and vesicles with their remainders") << u"颈动脉:1 精囊:1"_s << true
        << u"1、<颈动脉:a>\r\n2、<精囊:a>\r\n"_s;
    QTest::newRow("abnormal foetus and the liver") << u"中晚孕:1 肝脏"_s << true
        << u"1、<中晚孕:a>\r\n2、肝未见明显异常声像。"_s;
    QTest::newRow("legs both abnormal") << u"右腿血管:1 左腿血管:2"_s << true
        << u"1、<右腿血管右:a><左腿血管左:b>\r\n"_s;
    // An abnormal right leg leaves the normal left leg as a separate normal item.
    QTest::newRow("right leg abnormal beside a normal left") << u"右腿血管:1 左腿血管"_s << true
        << u"1、<右腿血管右:a>\r\n2、左下肢血管扫查未见明显异常声像。"_s;
}

void TestGenerator::echoedConclusion()
{
    QFETCH(QString, selection);
    QFETCH(bool, colour);
    QTEST(generateQuickConclusion(selectionFrom(selection), colour, echoRegistry()), "expected");
}

void TestGenerator::note_data()
{
    // The general note covers non-obstetric selections, including the empty one and early
    // pregnancy.
    const QString general = u"肥胖者及部分老年人组织透声性差可能明显影响图象清晰度。消瘦、畸形、胃肠胀气、腹肌紧张、行动不便、不配合等可增加超声扫查盲区。某些脏器如胆囊管、输尿管、输卵管、阑尾通常不能显示，仅明显肿大扩张时方可能显示。含气空腔脏器如胃肠多不能显示，填充液体排空气体后方可显示。胆囊、胰腺建议空腹检查。膀胱、前列腺、子宫附件建议充盈膀胱后检查。"_s;
    const QString obstetric = u"胎方位、胎心、脐带绕颈、羊水量仅反映探查时的情况。受胎儿体位、透声条件等因素限制未能完全探查到胎儿颅内细微结构及五官（双眼、双耳、鼻、口唇）、手指、脚指等小器官细微结构情况。胆脾胰尚未能清楚显示。双肾受体位、遮挡等因素影响不能保证同时探及。孕18周后因各种影响因素不能保证所检查项目均能完整检查到。孕30周后因宫内拥挤等因素，未能保证完整探查到四肢情况。心脏畸形不能完全排出。"_s;
    columns();
    QTest::newRow("nothing") << QString() << true << general;
    QTest::newRow("liver") << u"肝脏"_s << false << general;
    QTest::newRow("early pregnancy") << u"早孕"_s << true << general;
    // Early-mid and mid-late pregnancy switch to the obstetric note. Colour mode has no effect on
    // the note.
    QTest::newRow("early-mid pregnancy") << u"早中孕"_s << true << obstetric;
    QTest::newRow("mid-late pregnancy and liver") << u"中晚孕 肝脏"_s << false << obstetric;
}

void TestGenerator::note()
{
    QFETCH(QString, selection);
    QFETCH(bool, colour);
    QTEST(generateQuickNote(selectionFrom(selection), colour), "expected");
}

void TestGenerator::generationLeavesSelectionAlone()
{
    // The selection mixes findings, a not-shown entry, pouch fluid and an effusion, so that every
    // assembly path runs over it.
    const OrganSelection before = selectionFrom(u"肝脏:2,5 胆囊:14 子宫:24 早早孕:11 胸腔积液"_s);
    OrganSelection selection = before;
    generateQuickDescription(selection, true);
    generateQuickConclusion(selection, true);
    generateQuickNote(selection, true);
    // The generators take the selection by reference, and this comparison catches any of the three
    // changing it.
    QVERIFY(selection == before);
}

void TestGenerator::reportTypeFromProfile_data()
{
    // An empty profile value maps to a colour report, and "1" maps to a B-mode report.
    QTest::addColumn<QString>("bgdlx");
    QTest::addColumn<bool>("colour");
    QTest::newRow("彩超报告") << QString() << true;
    QTest::newRow("B超报告") << u"1"_s << false;
}

void TestGenerator::reportTypeFromProfile()
{
    QFETCH(QString, bgdlx);
    QTEST(colourReportModeFromProfile(bgdlx), "colour");
}

QTEST_GUILESS_MAIN(TestGenerator)
#include "tst_generator.moc"
