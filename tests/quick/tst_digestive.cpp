// The digestive-organ composers: for each organ, tick sets that cover its
// slot replacements, its colour clauses and their B-mode replacements, and
// its conclusion terms.

#include "DiseaseCodeAlphabet.h"
#include "OrganComposer.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Each organ has a _data slot that fills the shared table and a test slot that runs check for that
// organ. Qt Test calls the _data slot first and then runs the test slot once per row.
class TestDigestive : public QObject
{
    Q_OBJECT

private slots:
    void stomach_data();
    // The slot only picks the organ: check reads every input and expectation from the current row,
    // so one body serves all seven organs.
    void stomach() { check(Organ::Stomach); }
    void liver_data();
    void liver() { check(Organ::Liver); }
    void gallbladder_data();
    void gallbladder() { check(Organ::Gallbladder); }
    void pancreas_data();
    void pancreas() { check(Organ::Pancreas); }
    void spleen_data();
    void spleen() { check(Organ::Spleen); }
    void appendix_data();
    void appendix() { check(Organ::Appendix); }
    void intestine_data();
    void intestine() { check(Organ::Intestine); }

private:
    // Declares the six columns that every organ table shares. It must run at the top of each _data
    // slot, before any row is added.
    static void columns();
    // Wraps QTest::newRow so that each table line is a single call. The argument order and types
    // must match the columns declared in columns(), one for one.
    static void row(const char *name, const QList<int> &entries, bool colour, const QString &description,
                    bool covered, const QString &conclusion, bool finding);
    // Turns the row's entries into a code string, runs both of the organ's composers from the
    // standard registry on that one input, and compares their four outputs with the row.
    static void check(Organ organ);
};

void TestDigestive::columns()
{
    // Entries are 1-based positions in DiseaseCodeAlphabet, so entry 1 becomes "a" and entry 26
    // becomes "z".
    QTest::addColumn<QList<int>>("entries");  // ticked in this order
    // True asks for the colour-Doppler wording. Each B-mode twin expects the same text with its
    // CDFI and PW clauses removed.
    QTest::addColumn<bool>("colour");
    QTest::addColumn<QString>("description");
    // This is the description composer's flag. The two gallbladder "not seen" rows expect the same
    // text and differ only in this value.
    QTest::addColumn<bool>("covered");
    QTest::addColumn<QString>("conclusion");
    // This is the conclusion composer's flag, and it is independent of the text. The first
    // pancreas row expects a non-empty conclusion with this flag false.
    QTest::addColumn<bool>("finding");
}

void TestDigestive::row(const char *name, const QList<int> &entries, bool colour, const QString &description,
                        bool covered, const QString &conclusion, bool finding)
{
    // The values are streamed in column order, so each one lands in the column of the same
    // position.
    QTest::newRow(name) << entries << colour << description << covered << conclusion << finding;
}

void TestDigestive::check(Organ organ)
{
    QFETCH(QList<int>, entries);
    QFETCH(bool, colour);
    // Codes are concatenated in tick order. For example, {2, 5, 6} gives "bef", and {13, 11} gives
    // "mk".
    QString codes;
    // An entry above 63 gets an empty code, as the alphabet test shows for 64, so it would drop
    // out of the input without notice.
    for (int k : entries)
        codes += DiseaseCodeAlphabet::codeOf(k);
    // The side field is left empty here. The generator tests show paired organs passing a side
    // word through this field.
    const ComposerInput in{codes, QString(), colour};

    const ComposerRegistry &registry = ComposerRegistry::standard();
    // Both composers must be registered. A missing one fails the row here instead of dereferencing
    // a null pointer below.
    QVERIFY(registry.description(organ));
    QVERIFY(registry.conclusion(organ));
    // Both composers receive the same input. The description output feeds the "description" and
    // "covered" columns, and the conclusion output feeds "conclusion" and "finding".
    const ComposerOutput described = (*registry.description(organ))(in);
    const ComposerOutput concluded = (*registry.conclusion(organ))(in);
    QTEST(described.text, "description");
    QTEST(described.flag, "covered");
    QTEST(concluded.text, "conclusion");
    QTEST(concluded.flag, "finding");
}

void TestDigestive::stomach_data()
{
    columns();
    // Codes "bef" yield no CDFI clause even in colour mode, so covered stays false.
    row("2,5,6: wall emptied, entry 5's mucosa, bulb of entry 6", {2, 5, 6}, true,
        u"胃饮水600mm扫查，贲门形态规整，液体通过顺利，胃内未见潴留食物，胃壁层次均匀清晰连续，粘膜层增厚回声粗糙，可见粘膜呈绒球样中高回声团突入胃腔，肌层回声正常，未见明显肿块和溃疡灶，胃壁蠕动减弱，幽门管关闭欠佳，十二指肠球部形态尚规则，面积变小，粘膜增厚水肿，未见明显溃疡灶，球部充盈有激惹征象。"_s,
        false, u"急性糜烂性胃炎伴慢性肥厚性胃炎伴十二指肠球炎。"_s, true);
    // Six lesions are ticked as 10, 14, 12, 1, 6, 8. The conclusion does not follow that order:
    // the varices term ends the list even though entry 14 was ticked second.
    row("cardia, varices, retention, ptosis, pylorus cancer, bulb 8 wins (colour)", {10, 14, 12, 1, 6, 8}, true,
        u"胃饮水600mm扫查，贲门管壁增厚形态失常层次不清，局部见一不均质低回声包块突向管腔，大小mmXmmXmm，管腔明显变窄，液体通过缓慢或受阻，CDFI增厚管壁内见多条细条状彩色血流，贲门胃底部粘膜下见多条管状无回声，管径约mm，部分扭曲成团，向胃腔内突起，CDFI内见丰富的血流信号，PW为低速静脉频谱，胃内见大量潴留食物，胃小弯位于脐下mm，胃下界位于脐下mm，胃壁层次均匀清晰连续，胃壁厚度正常，粘膜皱襞无明显增粗，幽门管处胃壁不规则增厚，呈一mmXmmXmm包块，层次不清，粘膜破溃，表面高低不平，管腔明显变窄，CDFI增厚胃壁内见多条细条状彩色血流，病灶胃壁蠕动僵硬，十二指肠球部形态欠规则，面积偏小，其前壁可见mmXmm的附壁强回声斑，局部壁呈低回声增厚，球壁粘膜皱襞略增粗。"_s,
        true,
        u"胃下垂伴十二指肠球炎伴十二指肠溃疡声像伴贲门部实质性肿块伴贲门狭窄（贲门Ca可能）伴幽门管实质性肿块伴幽门梗阻（幽门Ca可能）伴贲门胃底静脉曲张。"_s,
        true);
    // This is the same tick set in B mode. Every CDFI and PW clause leaves the description, while
    // the conclusion and both flags stay exactly as in colour mode.
    row("the same in B mode", {10, 14, 12, 1, 6, 8}, false,
        u"胃饮水600mm扫查，贲门管壁增厚形态失常层次不清，局部见一不均质低回声包块突向管腔，大小mmXmmXmm，管腔明显变窄，液体通过缓慢或受阻，CDFI增厚管壁内见多条细条状彩色血流，贲门胃底部粘膜下见多条管状无回声，管径约mm，部分扭曲成团，向胃腔内突起，胃内见大量潴留食物，胃小弯位于脐下mm，胃下界位于脐下mm，胃壁层次均匀清晰连续，胃壁厚度正常，粘膜皱襞无明显增粗，幽门管处胃壁不规则增厚，呈一mmXmmXmm包块，层次不清，粘膜破溃，表面高低不平，管腔明显变窄，病灶胃壁蠕动僵硬，十二指肠球部形态欠规则，面积偏小，其前壁可见mmXmm的附壁强回声斑，局部壁呈低回声增厚，球壁粘膜皱襞略增粗。"_s,
        true,
        u"胃下垂伴十二指肠球炎伴十二指肠溃疡声像伴贲门部实质性肿块伴贲门狭窄（贲门Ca可能）伴幽门管实质性肿块伴幽门梗阻（幽门Ca可能）伴贲门胃底静脉曲张。"_s,
        true);
    // The ticks run from 13 down to 3, yet the description opens with the mucosa clauses and ends
    // with the submucosal mass.
    row("lesions in order, mucosa of entry 4 after 3 (colour)", {13, 11, 9, 7, 3, 4}, true,
        u"胃饮水600mm扫查，贲门形态规整，液体通过顺利，胃内未见潴留食物，胃壁层次均匀清晰连续，胃壁厚度正常，粘膜层变薄，皱襞稀少，以胃体部或胃窦部改变明显，胃局部胃壁呈低回声增厚，范围约mmXmm，粘膜面可见一mmXmm凹陷，表面附着少量不规则强回声斑，局部壁层次不清，病灶周边粘膜皱襞增粗，胃部见一中/低回声小肿块，大小mmXmm，自粘膜面向胃腔内隆起，表面尚光滑，随蠕动而移动但不消失，胃壁局限性不规则增厚，最厚达mm，范围达mm，层次紊乱回声减低，其粘膜面见一mm深的火山口状凹陷，表面见强回声斑块附着，浆膜连续（或不连续，和周围组织粘连浸润），CDFI增厚胃壁内见多条细条状彩色血流，胃部胃壁粘膜下见一欠类圆形低回声实性团块，大小mmXmmXmm，边界清晰，局部粘膜完整//局部粘膜表面见一mm溃疡凹陷，周围胃壁层次清晰，CDFI病灶内血流信号丰富，病灶胃壁蠕动僵硬，幽门开放自然，十二指肠球形态大小及内部回声未见异常。"_s,
        true,
        u"慢性浅表性胃炎伴慢性萎缩性胃炎伴胃溃疡声像伴胃粘腊隆起样病变（胃息肉可能）伴胃壁实质性肿块（胃Ca可能）伴粘膜下实质性占位（胃间质瘤可能）。"_s,
        true);
    // With only entry 13 ticked, the other slots fall back to their normal wording around the
    // single lesion clause.
    row("stromal tumour in B mode", {13}, false,
        u"胃饮水600mm扫查，贲门形态规整，液体通过顺利，胃内未见潴留食物，胃壁层次均匀清晰连续，胃壁厚度正常，粘膜皱襞无明显增粗，胃部胃壁粘膜下见一欠类圆形低回声实性团块，大小mmXmmXmm，边界清晰，局部粘膜完整//局部粘膜表面见一mm溃疡凹陷，周围胃壁层次清晰，胃蠕动正常，幽门开放自然，十二指肠球形态大小及内部回声未见异常。"_s,
        true, u"粘膜下实质性占位（胃间质瘤可能）。"_s, true);
}

void TestDigestive::liver_data()
{
    columns();
    // The description and conclusion of entry 19 both disappear next to entry 2. Compare the "19
    // alone" row, which adds a coarse-echo clause that is absent here.
    row("2 and 19: fatty liver wins, term of 19 left out", {2, 19}, true,
        u"肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，被膜光滑连续，实质回声细密增强，深部肝组织回声衰减，肝脏管状结构无扩张/不欠清晰，门静脉主干内径mm，肝外胆管内径mm。"_s,
        false, u"脂肪肝。"_s, true);
    // With entry 3 instead of 2, both conclusion terms survive. In B mode no CDFI clause exists,
    // so covered is false.
    row("3 and 19 (B mode)", {3, 19}, false,
        u"肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，被膜光滑连续，实质回声细密增强，深部肝组织回声衰减，肝叶实质内见一不规则均匀低回声区，范围mmXmm，边缘清晰无声晕，低回声区无血管绕行或中断现象，肝脏管状结构无扩张/不欠清晰，门静脉主干内径mm，肝外胆管内径mm。"_s,
        false, u"非均匀性脂肪肝（脂肪肝中存在局部相对正常肝组织）伴肝实质回声弥漫性增粗（慢性肝病可能）。"_s,
        true);
    row("19 alone", {19}, true,
        u"肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，被膜光滑连续，实质回声弥漫性增粗，肝脏管状结构无扩张，门静脉主干内径mm，肝外胆管内径mm。"_s,
        false, u"肝实质回声弥漫性增粗（慢性肝病可能）。"_s, true);
    // Entry 1 changes the opening slot to the enlarged wording instead of adding a clause. The
    // three terms come out in a fixed order, not in tick order.
    row("cirrhosis over congestion, enlarged", {20, 4, 1}, true,
        u"肝脏增大，左叶前后径mm，右叶最大斜径mm，表面不光滑呈波浪状，肝缘钝，实质回声粗糙增强，肝静脉变细走行迂曲，门静脉主干内径mm，肝外胆管内径mm。"_s,
        false, u"肝硬化伴肝淤血伴肝增大。"_s, true);
    // The expected text keeps an ASCII comma after the vein diameter. The comparison is exact, so
    // the test fixes that punctuation too.
    row("congestion keeps its ASCII comma", {4}, true,
        u"肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，被膜光滑连续，实质回声减低均匀，肝静脉增宽，内径mm,门静脉主干内径mm，肝外胆管内径mm。"_s,
        false, u"肝淤血。"_s, true);
    // The stone clause takes over the bile-duct slot and removes the plain dilatation wording. The
    // conclusion keeps only the stone.
    row("13 with 10: stone only", {13, 10}, true,
        u"肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，被膜光滑连续，实质回声均匀，门静脉主干内径mm，肝外胆管管腔增宽，内径mm，内探及一等/高回声团伴声影，大小mmXmm。"_s,
        false, u"肝外胆管结石。"_s, true);
    row("13 alone", {13}, true,
        u"肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，被膜光滑连续，实质回声均匀，门静脉主干内径mm，肝外胆管增宽，内径mm，远端因胃肠气体干扰未显示。"_s,
        false, u"肝外胆管扩张（可见于部分正常老年人，不排除肝外胆管远端梗阻可能）。"_s, true);
    // Entry 11's clause replaces the stone clause in the description, but the conclusion still
    // names both the stone and the ascaris. The ampulla clause is appended last.
    row("ascaris replaces stone, ampulla appended (B mode)", {11, 10, 25}, false,
        u"肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，被膜光滑连续，实质回声均匀，门静脉主干内径mm，肝外胆管内探及一条平行双线状强回声带，宽2—5mm，前端圆钝，有蠕动，近端胆管轻度扩张，肝外胆管扩张，内径mm，胆总管末端见一不规则不均质低回声团块，大小mmXmmXmm，边缘模糊。"_s,
        true, u"肝外胆管结石伴肝外胆管蛔虫伴壶腹部实质性占位（壶腹部Ca可能）。"_s, true);
    // Next to entry 25, entry 13 adds no dilatation term to the conclusion. In the description its
    // dilatation merges into the ampulla's duct clause.
    row("ampulla with 13 (colour)", {25, 13}, true,
        u"肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，被膜光滑连续，实质回声均匀，门静脉主干内径mm，肝外胆管扩张，内径mm，胆总管末端见一不规则不均质低回声团块，大小mmXmmXmm，边缘模糊，CDFI内部见点状血流信号。"_s,
        true, u"壶腹部实质性占位（壶腹部Ca可能）。"_s, true);
    // The hepatic-duct stone clause already mentions the dilatation above the blockage, so entry
    // 12's own clause and term are left out.
    row("hepatic duct stone hides the dilatation", {9, 12}, true,
        u"肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，被膜光滑连续，实质回声均匀，左右肝管内探及一等/高回声团伴声影，大小mmXmm，阻塞部位以上肝管扩张，门静脉主干内径mm，肝外胆管内径mm。"_s,
        false, u"左右肝管结石。"_s, true);
    row("intrahepatic dilatation alone", {12}, true,
        u"肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，被膜光滑连续，实质回声均匀，肝内胆管树叉样扩张，门静脉主干内径mm，肝外胆管内径mm。"_s,
        false, u"肝内胆管扩张。"_s, true);
    // The ticks arrive as 24, 5, 7, 8, 6. The description follows table order, while the
    // conclusion puts entry 24's term first.
    row("lesions 5 6 7 8 24 in table order (colour)", {24, 5, 7, 8, 6}, true,
        u"肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，被膜光滑连续，实质回声均匀，肝叶实质内探及一类圆形薄壁囊肿，大小mmXmmXmm，内透声好，后方回声增强，CDFI囊肿内无彩色血流信号，肝叶实质内探及一类圆形低中高回声团块，大小mmXmmXmm，内部回声欠均匀，边缘回声清晰略增强无声晕，CDFI病灶内部及周边未见血流信号，肝叶实质内探及一强回声团伴声影，大小mmXmm，肝叶探及沿肝内胆管走行方向分布的斑点样、串珠样、条带样强回声，肝叶实质内探及多个类圆形欠均质高/等/低回声团块，最大的mmXmmXmm，边界欠清有声晕呈靶环征，内部回声不均，CDFI团块周边见彩色血流绕行，内部未见明显血流信号，肝脏管状结构无扩张，门静脉主干内径mm，肝外胆管内径mm。"_s,
        true, u"肝实质性占位（肝转移Ca可能）伴肝囊肿伴肝实质性占位（肝血管瘤可能）伴肝内钙化块伴肝内胆管结石。"_s,
        true);
    // These are five liver lesions in B mode. None of them has a CDFI clause to drop, yet covered
    // is expected true.
    row("lesions 14-18 (B mode)", {14, 15, 16, 17, 18}, false,
        u"肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，被膜光滑连续，实质回声均匀，肝叶实质内探及一不均质低回声区，大小mmXmmXmm，边缘模糊，后方回声无明显改变，肝叶实质内探及一混合回声区，大小mmXmmXmm，边缘模糊，周围有mm宽环形低回声带，内部不规则无回声区内散在斑片状高回声，肝叶实质内探及一无回声区，大小mmXmmXmm，边缘模糊，周围有mm宽环形低回声带，内壁不整，无回声区内漂浮点状低回声，肝叶见一类圆形/不规则形欠均质低回声区，大小mmXmmXmm，边界欠/清晰，无包膜无声晕，后方回声无明显改变，肝叶见一形态欠规则高/低/等回声区，大小mmXmmXmm，边界清晰，无声晕，病灶中央可见星芒样发出细条索样高回声向周围放射状分布，肝脏管状结构无扩张，门静脉主干内径mm，肝外胆管内径mm。"_s,
        true,
        u"肝内低回声病灶（肝脓肿早期可能）伴肝内混合回声病灶（肝脓肿不全液化可能）伴肝内囊性病灶（肝脓肿完全液化可能性大）伴肝内低回声病灶（肝炎性假瘤可能）伴肝实质性占位（肝局灶性增生可能）。"_s,
        true);
    // Entry 22's clause keeps a literal "//" between its two CDFI alternatives. In this row the
    // tumour clauses also replace the tubular-structure slot.
    row("tumours 21-23 (colour)", {21, 22, 23}, true,
        u"肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，被膜光滑连续，实质回声均匀，肝叶见一类圆形低/等/高回声区，大小mmXmmXmm，内部回声均匀细密，边界清晰有包膜，后方回声无改变，CDFI：病灶内见丰富点条状血流信号，其周边可见彩色血流环绕或分支进入病灶内，PW可探及持续低速静脉频谱及低速低阻动脉频谱，肝叶实质内探及一类圆形欠均质回声团块，大小mmXmmXmm，边缘有低回声晕，CDFI团块周边见彩色血流绕行，内部未见明显血流信号，//CDFI团块周边见彩色血流环绕，内部血流信号丰富，呈高速高阻频谱，肝叶实质内探及一类圆形欠均质回声团块，大小mmXmmXmm，边界模糊，团块周围肝内胆管壁增厚向管腔隆起，病灶阻塞胆管致远端小胆管扩张，CDFI团块内部血流稀少，门静脉主干内径mm，肝外胆管内径mm。"_s,
        true, u"肝实质性占位（肝腺瘤可能）伴肝实质性占位（肝细胞Ca可能）伴肝实质性占位（肝胆管Ca可能）。"_s, true);
}

void TestDigestive::gallbladder_data()
{
    columns();
    // Entry 14 replaces the whole description. The conclusion is empty and finding is false, even
    // with a stone ticked.
    row("not seen after a meal overrides everything", {14, 6}, true, u"餐后胆囊显示不清。"_s, false,
        QString(), false);
    // This row expects the same text as the previous one and flips only covered, because entry 3
    // is ticked.
    row("not seen: the CDFI of a ticked acute inflammation still counts", {3, 14}, true,
        u"餐后胆囊显示不清。"_s, true, QString(), false);
    // Entry 15 puts the same sentence in both outputs, and unlike entry 14 it counts as a finding.
    row("not found", {15, 1}, true, u"胆囊未探及。"_s, false, u"胆囊未探及。"_s, true);
    // Entries 3 and 9 produce a doubled full-width comma, and in colour mode the CDFI clause
    // appears twice. The exact comparison fixes both.
    row("acute with wall stone: the clause twice (colour)", {3, 9}, true,
        u"胆囊增大，长径mm，横径mm，囊壁增厚呈双边影，回声粗乱，厚mm，CDFI囊壁有短条状血流信号，胆囊壁内见一强回声斑伴慧尾征，大小mmXmm，不随体位改变而移动，，CDFI囊壁有短条状血流信号，胆汁透声差充满细点状回声，囊腔内未见异常回声。"_s,
        true, u"胆囊壁胆固醇结晶伴急性胆囊炎。"_s, true);
    row("acute with wall stone (B mode)", {3, 9}, false,
        u"胆囊增大，长径mm，横径mm，囊壁增厚呈双边影，回声粗乱，厚mm，胆囊壁内见一强回声斑伴慧尾征，大小mmXmm，不随体位改变而移动，，胆汁透声差充满细点状回声，囊腔内未见异常回声。"_s,
        true, u"胆囊壁胆固醇结晶伴急性胆囊炎。"_s, true);
    // Entry 8 empties the wall slot before entry 11's clause. The expected description ends with a
    // comma, not a full stop.
    row("filled with stones empties the wall before entry 11", {8, 10, 11, 2}, true,
        u"胆囊窝正常无回声的胆囊腔消失，前方胆囊壁可见，囊壁后方见宽大弧形强回声伴声影。囊壁弥漫性/局部/节段性增厚达mm，增厚的囊壁回声不均内见多个微小无回声区，小囊腔内有斑点状高回声伴慧尾征，"_s,
        true,
        u"胆囊壁水肿(见于右心衰、肝硬化、急性肝炎等)伴胆囊息肉伴胆囊壁增厚（胆囊腺肌增生症可能）伴胆囊充满结石。"_s,
        true);
    // In this row the small-gallbladder wording of entry 4 opens the text. Entry 4's conclusion
    // term, chronic inflammation, comes last.
    row("small, tumours, sediment (B mode)", {4, 12, 13, 5}, false,
        u"胆囊较正常偏小，囊壁增厚毛糙，厚mm，胆囊壁见一等回声团块向腔内突出，大小mmXmmXmm，无声影，基底部较窄，胆囊壁见不规则低回声团块突向囊腔内，基底宽，大小mmXmmXmm，胆囊内见结构松散的细小点状/絮状弱回声沉积于胆囊低位，所占范围mmXmm，后方无声影，可随体位改变而移动或飘浮。"_s,
        true, u"胆囊实质性占位（胆囊腺瘤可能）伴胆囊实质性占位（胆囊Ca可能）伴胆囊沉积物伴慢性胆囊炎。"_s, true);
    row("polyp and tumours (colour)", {10, 12, 13}, true,
        u"胆囊形态大小正常，壁薄光滑，胆囊壁见一等回声团块向腔内突出，大小mmXmm，无声影，不随体位移动，CDFI团块内无明显血流信号，胆囊壁见一等回声团块向腔内突出，大小mmXmmXmm，无声影，基底部较窄，CDFI：未见明显血流信号，胆囊壁见不规则低回声团块突向囊腔内，基底宽，大小mmXmmXmm，CDFI低回声团块内有血流信号，PW呈动脉频谱，Vmaxcm/s，RI，胆汁透声性好，囊腔内未见异常回声。"_s,
        true, u"胆囊息肉伴胆囊实质性占位（胆囊腺瘤可能）伴胆囊实质性占位（胆囊Ca可能）。"_s, true);
    row("stone", {6}, true,
        u"胆囊形态大小正常，壁薄光滑，胆汁透声性好，胆囊内见一等高回声团不伴声影，大小mmXmm，随体位移动。"_s, false,
        u"胆囊结石。"_s, true);
    // The sand clause replaces the stone clause in the description, while the conclusion names
    // both.
    row("sand replaces stone", {6, 7}, true,
        u"胆囊形态大小正常，壁薄光滑，胆汁透声性好，胆囊内见少许/较多/一堆碎屑状、小颗粒状等/高回声位于胆囊低位，随体位移动，总大小mmXmm，后方无明显/有声影。"_s,
        false, u"胆囊结石伴胆囊泥沙样结石。"_s, true);
}

void TestDigestive::pancreas_data()
{
    columns();
    // Entry 10 hides every other description, yet entry 8's conclusion term still appears with
    // finding false.
    row("hidden by gas whatever else", {8, 10}, true, u"胰腺因胃肠气干扰显示不清。"_s, true, u"胰腺Ca。"_s, false);
    // With nothing else ticked, the conclusion is a lone full stop and not an empty string.
    row("hidden by gas alone", {10}, true, u"胰腺因胃肠气干扰显示不清。"_s, false, u"。"_s, false);
    row("oedematous", {1}, true,
        u"胰腺弥漫性增大，胰头mm，胰体mm，胰尾mm，边缘光滑清晰，实质回声均匀减低，主胰管无扩张，胰周未见异常回声。"_s,
        false, u"水肿型胰腺炎。"_s, true);
    row("necrotic (B mode)", {2}, false,
        u"胰腺增大形态失常，胰头mm，胰体mm，胰尾mm，边缘模糊不规则，实质回声不均，主胰管扩张，内径mm，胰周可见环绕胰腺的低/无回声带。"_s,
        false, u"坏死型胰腺炎。"_s, true);
    // Entry 3's description wins over entry 1's, while the conclusion lists both terms in entry
    // order.
    row("chronic after oedematous: the later row wins", {3, 1}, true,
        u"胰腺稍增大/大小正常/体积缩小，胰头mm，胰体mm，胰尾mm，形态疆硬，边缘欠清晰不规整，实质回声增强/减低不均匀，主胰管扭曲扩张，内径mm，胰周未见异常回声。"_s,
        false, u"水肿型胰腺炎伴慢性胰腺炎。"_s, true);
    row("focal with stones", {4, 5}, true,
        u"胰腺实质回声增粗，表面欠光滑，胰部见一形态较规整较均质低回声肿块，大小mmXmmXmm，边缘不清，内见一斑点状钙化灶，肿块内有胰管贯穿，肿块后方回声增强/无衰减，主胰管无/轻度扩张，内径mm，胰管内见数个强回声团，胰周未见异常回声。"_s,
        false, u"胰腺低回声肿物（局限性胰腺炎可能）伴胰腺结石。"_s, true);
    // The ticks 8, 9, 6, 7 are described in that sequence, but the conclusion puts the cysts (6,
    // 7) first.
    row("cancer, insulinoma, cysts (colour)", {8, 9, 6, 7}, true,
        u"胰腺不规则增大形态失常，胰头mm，胰体mm，胰尾mm，胰部见一形态不规则不均质低回声团块，大小mmXmmXmm，边缘不清，后方回声衰减，CDFI内部可见少许点状血流信号，胰部实质内见一类圆形均质低回声团块，大小mmXmmXmm，边界清晰光滑，CDFI团块内血流信号丰富，胰部实质内见一类圆形无回声区，大小mmXmmXmm，内壁光滑，透声性好，胰部见一类圆形无回声区，大小mmXmmXmm，内壁不光滑，内部回声不清晰，可见碎屑样回声，CDFI无回声区内无彩色血流，主胰管扩张，内径mm，胰周未见异常回声。"_s,
        true, u"胰腺真性囊肿伴胰腺假性囊肿伴胰腺Ca伴胰岛素瘤。"_s, true);
    row("cancer, insulinoma, cysts (B mode)", {8, 9, 6, 7}, false,
        u"胰腺不规则增大形态失常，胰头mm，胰体mm，胰尾mm，胰部见一形态不规则不均质低回声团块，大小mmXmmXmm，边缘不清，后方回声衰减，胰部实质内见一类圆形均质低回声团块，大小mmXmmXmm，边界清晰光滑，胰部实质内见一类圆形无回声区，大小mmXmmXmm，内壁光滑，透声性好，胰部见一类圆形无回声区，大小mmXmmXmm，内壁不光滑，内部回声不清晰，可见碎屑样回声，主胰管扩张，内径mm，胰周未见异常回声。"_s,
        true, u"胰腺真性囊肿伴胰腺假性囊肿伴胰腺Ca伴胰岛素瘤。"_s, true);
}

void TestDigestive::spleen_data()
{
    columns();
    // The vein slot alone changes. The thickness keeps an ASCII comma, which appears in every
    // spleen text that has normal size.
    row("splenic vein alone keeps its unit", {2}, true,
        u"脾脏形态大小正常，厚径mm,长径mm，实质回声均匀，脾门处脾静脉内径mm。"_s, false, u"脾静脉扩张。"_s, true);
    // Entry 12 hides the spleen and leaves a null conclusion with finding false, unlike entry 13,
    // which repeats its sentence as a finding.
    row("hidden by the lung", {12, 4}, true, u"脾被肺下界掩盖显示不清。"_s, false, QString(), false);
    row("not found", {13, 1}, true, u"脾未探及。"_s, false, u"脾未探及。"_s, true);
    // Six entries are ticked. The calcification, cyst, mass and infarct clauses are described in
    // table order, and the conclusion ends with the enlargement term.
    row("enlarged with focal lesions and accessory spleen (colour)", {1, 3, 4, 5, 8, 6}, true,
        u"脾脏增大，厚径mm，长径mm，实质回声均匀，脾实质内见一强回声团伴声影，大小mmXmm，脾实质内见一类圆形无回声区，大小mmXmmXmm，内壁光滑，后方回声增强，CDFI病灶内无血流信号，脾实质内见一类圆形高回声团块，大小mmXmmXmm，边界清晰，CDFI病灶内无血流信号，脾实质内见一楔形低回声区，大小mmXmmXmm，底部宽朝向包膜，尖端指向脾门，CDFI病灶内无血流信号，脾内树枝状血流到达病灶前中断，脾门处脾静脉内径未见增宽，脾脏旁近脾门处另见一类圆形肿物，大小mmXmmXmm，内部回声与脾回声相同，包膜光滑，CDFI见肿物血管与脾血管相通。"_s,
        true, u"脾钙化灶伴脾囊肿伴脾实质性占位伴副脾伴脾梗死伴脾肿大。"_s, true);
    row("enlarged with focal lesions and accessory spleen (B mode)", {1, 3, 4, 5, 8, 6}, false,
        u"脾脏增大，厚径mm，长径mm，实质回声均匀，脾实质内见一强回声团伴声影，大小mmXmm，脾实质内见一类圆形无回声区，大小mmXmmXmm，内壁光滑，后方回声增强，脾实质内见一类圆形高回声团块，大小mmXmmXmm，边界清晰，脾实质内见一楔形低回声区，大小mmXmmXmm，底部宽朝向包膜，尖端指向脾门，脾门处脾静脉内径未见增宽，脾脏旁近脾门处另见一类圆形肿物，大小mmXmmXmm，内部回声与脾回声相同，包膜光滑。"_s,
        true, u"脾钙化灶伴脾囊肿伴脾实质性占位伴副脾伴脾梗死伴脾肿大。"_s, true);
    // Entry 7 removes every other description clause, but entry 2's term is still concluded.
    row("ectopic spleen empties the rest", {7, 2}, true,
        u"脾区未探及脾，腹部发现一轮廓形状及内部回声与脾相似的肿块，大小mmXmmXmm，有类似脾门结构，CDFI血流分布与脾相似。"_s,
        true, u"异位脾伴脾静脉扩张。"_s, true);
    // Of the three rupture clauses, only entry 11's wording is described, and all three terms are
    // concluded.
    row("ruptures: the true rupture wins (B mode)", {9, 10, 11}, false,
        u"脾脏形态大小正常，厚径mm,长径mm，脾包膜连续性中断，实质内见一回声不均区，大小mmXmmXmm，脾门处脾静脉内径未见增宽，脾周可见无回声区。"_s,
        true, u"包膜下脾破裂伴中央型脾破裂伴真性脾破裂。"_s, true);
    row("subcapsular rupture (colour)", {9}, true,
        u"脾脏形态大小正常，厚径mm,长径mm，大部分实质回声均匀，包膜下见一梭形/不规则形低回声区，大小mmXmmXmm，CDFI低回声区未见彩色血流信号，脾门处脾静脉内径未见增宽。"_s,
        true, u"包膜下脾破裂。"_s, true);
    row("central rupture (colour)", {10}, true,
        u"脾脏形态大小正常，厚径mm,长径mm，脾包膜完整，实质内见一不规则形/片状/线状高回声区，大小mmXmmXmm，CDFI高回声区未见血流信号，脾门处脾静脉内径未见增宽。"_s,
        true, u"中央型脾破裂。"_s, true);
    row("true rupture (colour)", {11}, true,
        u"脾脏形态大小正常，厚径mm,长径mm，脾包膜连续性中断，实质内见一回声不均区，大小mmXmmXmm，CDFI回声不均区未见血流信号，脾门处脾静脉内径未见增宽，脾周可见无回声区。"_s,
        true, u"真性脾破裂。"_s, true);
}

void TestDigestive::appendix_data()
{
    columns();
    // Every appendix description carries CDFI wording in colour mode, so each row expects covered
    // true.
    row("simple (colour)", {1}, true,
        u"右下腹阑尾区探及一低回声盲管样结构，盲端游离，另一端接盲肠，无蠕动，长约mm，直径7-10mm，管壁层次清晰，纵切呈多层管壁征，横切呈同心圆征，管腔内呈均匀弱回声，CDFI管壁内有点条状血流信号，周边血流信号增多。"_s,
        true, u"阑尾区腊肠样盲管——考虑单纯性阑尾炎。"_s, true);
    // The fecalith clause sits inside the simple-appendicitis text, and its term is appended to
    // both halves of the conclusion.
    row("simple with fecalith (B mode)", {1, 5}, false,
        u"右下腹阑尾区探及一低回声盲管样结构，盲端游离，另一端接盲肠，无蠕动，长约mm，直径7-10mm，管壁层次清晰，纵切呈多层管壁征，横切呈同心圆征，管腔内呈均匀弱回声，管腔内另见一强回声团伴声影，大小mmXmm。"_s,
        true, u"阑尾区腊肠样盲管伴管腔强回声团——考虑单纯性阑尾炎伴阑尾粪石。"_s, true);
    row("suppurative with fecalith (colour)", {2, 5}, true,
        u"右下腹阑尾区探及一低回声盲管样结构，盲端游离，另一端接盲肠，无蠕动，长约mm，直径>10mm，管壁毛糙呈强弱相间回声，厚mm，管腔内呈弱回声散在点状回声，管腔内另见一强回声团伴声影，大小mmXmm，管壁周围见少许无回声区，周边见增厚的高回声脂肪组织聚集，CDFI管壁及周边血流信号增多。"_s,
        true, u"阑尾区腊肠样肿物伴管腔强回声团——考虑化脓性阑尾炎伴阑尾粪石。"_s, true);
    row("suppurative (B mode)", {2}, false,
        u"右下腹阑尾区探及一低回声盲管样结构，盲端游离，另一端接盲肠，无蠕动，长约mm，直径>10mm，管壁毛糙呈强弱相间回声，厚mm，管腔内呈弱回声散在点状回声，管壁周围见少许无回声区，周边见增厚的高回声脂肪组织聚集。"_s,
        true, u"阑尾区腊肠样肿物——考虑化脓性阑尾炎。"_s, true);
    row("gangrenous with fecalith (B mode)", {3, 5}, false,
        u"右下腹阑尾区探及一形态失常的低回声盲管样结构，盲端游离，另一端接盲肠，长约mm，直径>15mm，管壁轮廓层次模糊，厚薄不均，最厚处达mm，局部连续性中断，管腔内呈密集点状弱回声，管腔内见一强回声团伴声影，大小mmXmm，管壁周围见不规则无回声区，周边见增厚的高回声脂肪组织聚集包裹。"_s,
        true, u"阑尾区肿物伴强回声团——考虑坏疽性阑尾炎伴阑尾粪石。"_s, true);
    row("gangrenous (colour)", {3}, true,
        u"右下腹阑尾区探及一形态失常的低回声盲管样结构，盲端游离，另一端接盲肠，长约mm，直径>15mm，管壁轮廓层次模糊，厚薄不均，最厚处达mm，局部连续性中断，管腔内呈密集点状弱回声，管壁周围见不规则无回声区，周边见增厚的高回声脂肪组织聚集包裹，CDFI病灶周边血流信号增多。"_s,
        true, u"阑尾区肿物——考虑坏疽性阑尾炎。"_s, true);
    // The abscess text keeps parentheses around its optional tube clause, which the test fixes
    // exactly.
    row("abscess (colour)", {4}, true,
        u"右下腹阑尾区探及一mmXmmXmm形态不规则杂乱不均的弱回声区，位置固定，边界模糊，(内见一管壁粗糙模糊的低回声盲管样结构，管径mm，长约mm，)弱回声区周边见增厚的高回声脂肪组织聚集包裹，CDFI病灶周边可见血流信号。"_s,
        true, u"阑尾区混合回声包块——考虑阑尾周围脓肿。"_s, true);
    row("abscess with fecalith (colour)", {5, 4}, true,
        u"右下腹阑尾区探及一mmXmmXmm形态不规则杂乱不均的弱回声区，位置固定，边界模糊，(内见一管壁粗糙模糊的低回声盲管样结构，管径mm，长约mm，)其内见一强回声团伴声影，大小mmXmm，弱回声区周边见增厚的高回声脂肪组织聚集包裹，CDFI病灶周边可见血流信号。"_s,
        true, u"阑尾区混合回声包块——考虑阑尾周围脓肿伴阑尾粪石。"_s, true);
    // Ticking 3 and then 1 still yields entry 1's simple form. The lowest entry wins, not the
    // first ticked.
    row("the first form wins", {3, 1}, true,
        u"右下腹阑尾区探及一低回声盲管样结构，盲端游离，另一端接盲肠，无蠕动，长约mm，直径7-10mm，管壁层次清晰，纵切呈多层管壁征，横切呈同心圆征，管腔内呈均匀弱回声，CDFI管壁内有点条状血流信号，周边血流信号增多。"_s,
        true, u"阑尾区腊肠样盲管——考虑单纯性阑尾炎。"_s, true);
    // Entry 5 on its own brings in the simple-appendicitis wording, and its conclusion names both
    // terms.
    row("fecalith alone (colour)", {5}, true,
        u"右下腹阑尾区探及一低回声盲管样结构，盲端游离，另一端接盲肠，无蠕动，长约mm，直径7-10mm，管壁层次清晰，纵切呈多层管壁征，横切呈同心圆征，管腔内呈均匀弱回声，管腔内见一强回声团伴声影，大小mmXmm，CDFI管壁内有点条状血流信号，周边血流信号增多。"_s,
        true, u"阑尾区腊肠样盲管伴管腔强回声团——考虑单纯性阑尾炎伴阑尾粪石。"_s, true);
}

void TestDigestive::intestine_data()
{
    columns();
    row("jejunal obstruction", {1}, true,
        u"腹部扫查见腹部肠管扩张积液，内径mm，扩张肠壁变薄/水肿增厚，粘膜皱襞呈长鱼刺状，肠管蠕动增强/减弱，可见肠腔内液体往返流动或漩涡样流动。"_s,
        false, u"考虑空肠梗阻可能。"_s, true);
    // The ticks 3, 2 are described and concluded in entry order: 2 comes before 3.
    row("ileal and colonic, list order", {3, 2}, false,
        u"腹部扫查见腹部肠管扩张积液，内径mm，扩张肠壁变薄/水肿增厚，粘膜皱襞短而稀疏，肠管蠕动增强/减弱，可见肠腔内液体往返流动或漩涡样流动，腹部扫查见腹部肠管扩张积液，内径mm，扩张肠壁变薄/水肿增厚，扩张肠管呈较大的分节袋状，皱襞粗大呈火柴头状，肠管蠕动增强/减弱，可见肠腔内液体往返流动或漩涡样流动。"_s,
        false, u"考虑回肠梗可能伴考虑结肠梗阻可能。"_s, true);
    // The ticks 6, 5, 4 come out as 4, 5, 6. The B-mode twin below ticks them in order and expects
    // the same sequence.
    row("masses and nodes (colour)", {6, 5, 4}, true,
        u"右下腹部探及一包块样回声，大小mmXmmXmm，纵切面中央为带状高回声，两侧呈对称的多层结构，呈套袖征，横切面呈同心圆征，外圆轮廓光滑完整，外圆内呈较厚的环状低回声，部分肠管扩张蠕动亢进，CDFI包块内可见星点状血流信号，腹部探及一mmXmmXmm低回声包块，包块近中心部位可见气体强回声，纵切面呈假肾征，横切面呈靶环，CDFI低回声内血流信号丰富，腹部扫查见腹部肠系膜间多个大小不等的椭圆形低回声结节，最大的大小mmXmmXmm，纵横比＞2，边界清楚，表面光滑，内部回声尚均，中央回声略高周边回声略低，可见类似肾门样结构，CDFI结节内及门区未见明显血流信号，//CDFI结节内见点状血流信号，结节门区可见点条状血流信号。"_s,
        true, u"腹部包块（考虑肠套叠可能）伴腹部包块（结肠Ca可能）伴肠系膜间低回声结节（考虑肠系膜淋巴结肿大）。"_s,
        true);
    row("masses and nodes (B mode)", {4, 5, 6}, false,
        u"右下腹部探及一包块样回声，大小mmXmmXmm，纵切面中央为带状高回声，两侧呈对称的多层结构，呈套袖征，横切面呈同心圆征，外圆轮廓光滑完整，外圆内呈较厚的环状低回声，部分肠管扩张蠕动亢进，腹部探及一mmXmmXmm低回声包块，包块近中心部位可见气体强回声，纵切面呈假肾征，横切面呈靶环，腹部扫查见腹部肠系膜间多个大小不等的椭圆形低回声结节，最大的大小mmXmmXmm，纵横比＞2，边界清楚，表面光滑，内部回声尚均，中央回声略高周边回声略低，可见类似肾门样结构。"_s,
        true, u"腹部包块（考虑肠套叠可能）伴腹部包块（结肠Ca可能）伴肠系膜间低回声结节（考虑肠系膜淋巴结肿大）。"_s,
        true);
}

// QTEST_GUILESS_MAIN supplies main() without a GUI application. The moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestDigestive)
#include "tst_digestive.moc"
