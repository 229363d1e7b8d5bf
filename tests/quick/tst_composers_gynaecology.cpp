// Findings and conclusion texts of the uterus, the adnexa, 早早孕, 早孕,
// 早中孕 and 中晚孕, compared character for character.

#include <QtTest>

#include "ComposerTestSupport.h"

// Qt Test case for the gynaecology and obstetric composers; each data-driven slot pairs with its
// _data slot, which Qt Test runs first so that the test slot executes once per row it adds.
class TestGynaecologyComposers : public QObject
{
    Q_OBJECT

private slots:
    // Rows give an organ, the entries ticked, the report type, and the exact findings text with
    // the two flags expected from the description composer.
    void description_data();
    void description();
    void conclusion_data();
    void conclusion();
    // Checks that every composer in this group is registered, and that the right and left adnexa
    // produce the same text for the same ticks.
    void bothAdnexaShareTheirComposers();
};

// Entries in each row are written in ticking order; codesOf turns them into the code string the
// composer reads, so ticking order is part of the input under test.
void TestGynaecologyComposers::description_data()
{
    // Every row must push its values in the order these columns are added, or QFETCH reads the
    // wrong type or value.
    QTest::addColumn<Organ>("organ");
    QTest::addColumn<QList<int>>("entries");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<QString>("text");
    // Compared with the output's flag field. B mode rows still expect it set wherever colour rows
    // with the same ticks do, so it follows the ticked entries, not the report type.
    QTest::addColumn<bool>("cdfiCovered");
    QTest::addColumn<bool>("bilateral");

    // Uterus
    QTest::newRow("uterus not shown") << Organ::Uterus << QList<int>{25, 8} << true
        << "膀胱不充盈，子宫及双附件图象模糊难辨，建议充盈膀胱后复查。" << false << false;
    // Only the infantile sentence survives: the cervical cyst ticked first adds nothing, and the
    // normal wall sentence is not written either.
    QTest::newRow("uterus infantile replaces the cervical cyst too") << Organ::Uterus << QList<int>{7, 22} << true
        << "子宫前位，大小mmXmmXmm，体积较小，内膜线居中，宫颈相对较长，宫体与宫颈长度比小于1。" << false << false;
    // The primordial sentence replaces the uterus description, yet the pouch sentence is still
    // appended after it.
    QTest::newRow("uterus primordial keeps the pouch") << Organ::Uterus << QList<int>{23, 24} << true
        << "膀胱后方未见典型子宫图像，仅见条索状低回声，其内未见宫腔线，可见阴道气线，子宫直肠窝可见片状无回声区，范围mmXmm。" << false << false;
    // Three entries are ticked but only the removed-uterus sentence is written; the primordial
    // entry and the thirteenth entry leave no text.
    QTest::newRow("uterus removed wins over primordial") << Organ::Uterus << QList<int>{23, 21, 13} << true
        << "盆腔正中、膀胱后方无子宫结构，仅见阴道闭合气线回声。" << false << false;
    QTest::newRow("uterus double, subserous and submucous fibroids") << Organ::Uterus << QList<int>{1, 8, 10} << true
        << "子宫前位，大小mmXmmXmm，子宫横切面见两个宫腔，可见两个宫颈及两条阴道气体回声，子宫表面局部隆起，子宫壁浆膜下见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内部回声不均/内呈旋涡样，CDFI低回声区内部及边缘未见血流信号/低回声区边缘可见血流信号，，宫腔区域间见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内部回声不均/内呈旋涡样，CDFI病灶内部及边缘未见血流信号/病灶边缘可见血流信号。"
        << true << false;
    // With colour off, every CDFI clause is dropped, yet cdfiCovered stays true. The fibroid
    // sentences come out in a fixed order that is not the ticking order 2, 11, 12, 9, 4.
    QTest::newRow("uterus bicornuate, fibroids, adenomyosis, device, B mode") << Organ::Uterus << QList<int>{2, 11, 12, 9, 4} << false
        << "子宫前位，大小mmXmmXmm，子宫横面见宫底有一凹陷，子宫中段至宫底可见两个宫腔，只见单个宫颈，形态失常，表面凹凸不平，形态饱满，表面光滑，子宫肌层内见多个大小不等的类圆形不均质低回声区，边缘欠清晰，内部回声不均/内呈旋涡样，最大的大小mmXmmXmm，子宫壁肌层增厚，回声粗糙，内见多个小无回声区，子宫壁肌壁间见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内部回声不均/内呈旋涡样，宫腔线偏离中心/居中，内膜厚mm，宫腔线居中/偏离中心，内膜厚mm，宫腔正中探及节育环强回声。"
        << true << false;
    QTest::newRow("uterus septate, moles, polyp") << Organ::Uterus << QList<int>{3, 17, 18, 14} << true
        << "子宫前位，大小mmXmmXmm，子宫横切面见宫底平滑，横径增宽，其内可见两个宫腔内膜回声，中央有一条状等回声的隔，子宫肌层内见一蜂窝状回声不均区，大小mmXmmXmm，内充满大小不等的无回声区，CDFI蜂窝状回声区可见五彩血流信号，RI<0.4，子宫肌层见一回声极度不均区，大小mmXmmXmm，内可见不规则强回声、弱回声、无回声，CDFI病灶可见五彩血流信号，RI<0.4，子宫内膜厚mm，子宫内膜局部回声增强不均匀，内见一椭圆形/舌状/乳头状高回声团，大小mmXmmXmmm，边界清无包膜，CDFI高回声团内未见血流信号。"
        << true << false;
    // Ticking both entries writes only the cancer sentence; compare the next row, where entry 13
    // alone produces its own thickened-endometrium sentence.
    QTest::newRow("uterus endometrial cancer hides the thick endometrium") << Organ::Uterus << QList<int>{13, 15} << true
        << "子宫前位，大小mmXmmXmm，轮廓规整，前后壁对称，子宫肌壁回声均匀，内膜不规则增厚，最厚处约mm，CDFI示可见少量血流信号。"
        << true << false;
    QTest::newRow("uterus thick endometrium") << Organ::Uterus << QList<int>{13} << true
        << "子宫前位，大小mmXmmXmm，轮廓规整，前后壁对称，子宫肌壁回声均匀，子宫内膜均匀性增厚，边缘规整，最厚处达mm，呈均匀高回声，宫腔线居中，CDFI子宫内膜未探及流信号。"
        << true << false;
    QTest::newRow("uterus thick endometrium and low device, B mode") << Organ::Uterus << QList<int>{13, 5} << false
        << "子宫前位，大小mmXmmXmm，轮廓规整，前后壁对称，子宫肌壁回声均匀，子宫内膜均匀性增厚，边缘规整，最厚处达mm，呈均匀高回声，宫腔线居中，宫内探及节育环强回声，下缘位于宫颈内口，上缘距宫腔底>20mm。"
        << true << false;
    // The stump sentence replaces the size and wall sentences. The two cervix findings follow it,
    // while entries 13 and 16 (each written alone in other rows) add nothing here.
    QTest::newRow("uterus cervical stump with cervix findings") << Organ::Uterus << QList<int>{20, 7, 19, 13, 16} << true
        << "子宫次全切除手术后宫颈残端大小mmXmm，形态规则，实质回声尚均匀，子宫颈部探及一小囊样无回声区，大小mmXmm，宫颈外口处见一欠规则低回声区，大小mmXmmXmm，边界尚清，内部回声尚均匀，CDFI病灶可见丰富血流信号，频谱为呈高速低阻型动脉血流。"
        << true << false;
    // This uterus row expects cdfiCovered false, as the cervical-cyst rows in the loop below do;
    // the embedded-device and pouch sentences are appended after the endometrium clause.
    QTest::newRow("uterus cervical cyst, embedded device, pouch fluid, B mode") << Organ::Uterus << QList<int>{7, 6, 24} << false
        << "子宫前位，大小mmXmmXmm，轮廓规整，子宫颈部探及一小囊样无回声区，大小mmXmm，宫腔线居中，内膜厚mm，宫内探及节育环强回声，节育环偏离子宫内膜，位于子宫肌壁低回声内，子宫直肠窝可见片状无回声区，范围mmXmm。"
        << false << false;
    QTest::newRow("uterus hydatidiform mole, B mode") << Organ::Uterus << QList<int>{16} << false
        << "子宫前位，大小mmXmmXmm，轮廓规整，前后壁对称，子宫肌壁回声均匀，宫腔内呈蜂窝状充满大小不等的无回声区。" << true << false;

    // The plain wall sentence stands only where nothing else is said of the
    // wall, the cervix included: a cervical finding alone replaces it, and
    // follows a wall finding. Both report types.
    for (const bool colour : {true, false}) {
        // Appended to each row name so that the two passes of the loop add rows with distinct
        // names.
        const char *mode = colour ? "colour" : "B mode";
        // The text between a fibroid sentence and the cervical cyst that follows it: in colour the
        // fibroid's CDFI clause and a comma, in B mode a comma only.
        const QString g = colour ? "，CDFI病灶内部及边缘未见血流信号/病灶边缘可见血流信号，" : "，";
        // The cyst alone produces the same text in both report types and leaves cdfiCovered false,
        // so a cyst sentence by itself never sets the flag.
        QTest::addRow("uterus cervical cyst alone, %s", mode) << Organ::Uterus << QList<int>{7} << colour
            << "子宫前位，大小mmXmmXmm，轮廓规整，子宫颈部探及一小囊样无回声区，大小mmXmm，宫腔线居中，内膜厚mm。"
            << false << false;
        // Unlike the cyst, the cervical mass carries a colour clause and sets cdfiCovered in both
        // report types.
        QTest::addRow("uterus cervical mass alone, %s", mode) << Organ::Uterus << QList<int>{19} << colour
            << "子宫前位，大小mmXmmXmm，轮廓规整，宫颈外口处见一欠规则低回声区，大小mmXmmXmm，边界尚清，内部回声尚均匀"
                   + QString(colour ? "，CDFI病灶可见丰富血流信号，频谱为呈高速低阻型动脉血流，" : "，") + "宫腔线居中，内膜厚mm。"
            << true << false;
        // Ticked mass first, cyst second, yet the cyst sentence comes first, so cervix sentences
        // keep a fixed order rather than the ticking order.
        QTest::addRow("uterus both cervical entries, %s", mode) << Organ::Uterus << QList<int>{19, 7} << colour
            << "子宫前位，大小mmXmmXmm，轮廓规整，子宫颈部探及一小囊样无回声区，大小mmXmm，宫颈外口处见一欠规则低回声区，大小mmXmmXmm，边界尚清，内部回声尚均匀"
                   + QString(colour ? "，CDFI病灶可见丰富血流信号，频谱为呈高速低阻型动脉血流，" : "，") + "宫腔线居中，内膜厚mm。"
            << true << false;
        // The fibroid, ticked after the cyst, is written before it, and the closing cavity clause
        // turns into the two-choice wording that a wall finding brings.
        QTest::addRow("uterus intramural fibroid, then the cervical cyst, %s", mode) << Organ::Uterus << QList<int>{7, 9} << colour
            << "子宫前位，大小mmXmmXmm，轮廓规整，子宫壁肌壁间见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内部回声不均/内呈旋涡样" + g
                   + "子宫颈部探及一小囊样无回声区，大小mmXmm，宫腔线居中/偏离中心，内膜厚mm。"
            << true << false;
        // Entry numbers belong to each organ's own list: the cervical cyst is entry 6 for this
        // organ but entry 7 for the uterus, and the cyst sentence here carries three dimensions.
        QTest::addRow("very early: cervical cyst alone, %s", mode) << Organ::VeryEarlyPregnancy << QList<int>{6} << colour
            << "子宫增大，大小mmXmmXmm，子宫颈部探及一小囊样无回声区，大小mmXmmXmm，宫腔内见一囊状暗区，大小mmXmmXmm，囊壁厚呈高回声，其内未见胎芽及卵黄囊。"
            << false << false;
        QTest::addRow("very early: intramural fibroid, then the cervical cyst, %s", mode) << Organ::VeryEarlyPregnancy << QList<int>{6, 5} << colour
            << "子宫增大，大小mmXmmXmm，子宫壁肌壁间见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内呈旋涡样" + g
                   + "子宫颈部探及一小囊样无回声区，大小mmXmmXmm，宫腔内见一囊状暗区，大小mmXmmXmm，囊壁厚呈高回声，其内未见胎芽及卵黄囊。"
            << true << false;
        // Same pattern for the early-pregnancy list: the cyst alone stays the same in both report
        // types and leaves the flag false.
        QTest::addRow("early: cervical cyst alone, %s", mode) << Organ::EarlyPregnancy << QList<int>{6} << colour
            << "子宫增大，大小mmXmmXmm，子宫颈部探及一小囊样无回声区，大小mmXmmXmm，宫内见一孕囊，大小mmXmmXmm，孕囊内可见胚胎及卵黄囊，顶臀长mm（相当于孕周天），可见胎心搏动。"
            << false << false;
        QTest::addRow("early: subserous fibroid, then the cervical cyst, %s", mode) << Organ::EarlyPregnancy << QList<int>{6, 4} << colour
            << "子宫增大，大小mmXmmXmm，子宫表面局部隆起，子宫壁浆膜下见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内呈旋涡样" + g
                   + "子宫颈部探及一小囊样无回声区，大小mmXmmXmm，宫内见一孕囊，大小mmXmmXmm，孕囊内可见胚胎及卵黄囊，顶臀长mm（相当于孕周天），可见胎心搏动。"
            << true << false;
    }

    // Adnexa
    QTest::newRow("adnexa not shown") << Organ::RightAdnexa << QList<int>{16, 3} << true
        << "附件显示不清。" << false << true;
    // Only the right adnexa was ticked, yet bilateral is expected true, so this entry marks the
    // result as affecting both sides.
    QTest::newRow("adnexa polycystic ovaries") << Organ::RightAdnexa << QList<int>{3} << true
        << "双侧卵巢增大，包膜增厚回声增强，双侧卵巢均可见12个以上卵泡，直径在2—9mm左右，分布于卵巢周边呈蜂窝状或项链状，卵巢髓质面积增大回声增强，CDFI卵巢间质血流信号丰富。"
        << true << true;
    // A colour row that still writes no CDFI clause and leaves cdfiCovered false: this entry's
    // sentence has no Doppler part.
    QTest::newRow("adnexa solid mass has no Doppler") << Organ::LeftAdnexa << QList<int>{13} << true
        << "附件区探及一类圆形低回声实质性占位，大小mmXmmXmm，边界清晰。" << false << false;
    QTest::newRow("adnexa mucinous cystadenocarcinoma, B mode") << Organ::LeftAdnexa << QList<int>{11} << false
        << "附件区探及一囊实混合性包块，大小mmXmmXmm，内见增厚分隔，囊壁不规则增厚，包块内可见较大实质性结节，囊腔无回区有胶冻样点状回声。" << true << false;
    // Ticked 14, 1, 2 but written in list order 1, 2, 14; the sentences are joined directly, with
    // no separator after each closing full stop.
    QTest::newRow("adnexa fragments in list order") << Organ::RightAdnexa << QList<int>{14, 1, 2} << true
        << "卵巢探及一类圆形无回声区，大小mmXmmXmm，壁薄光滑，内部透声好，后方回声增强，CDFI其内部及边缘未见血流信号。卵巢/附件区探及一类圆形无回声区，大小mmXmmXmm，壁薄/偏厚尚光滑，内部透声欠佳/内见网状回声，后方回声增强，CDFI其内部及边缘未见血流信号。//CDFI周边见血流信号环绕，其内未见血流信号。附件区见一类圆形厚壁嚢状暗区，大小mmXmmXmm，边界清楚，内未见明显卵黄嚢及胎芽声像，CDFI病灶周边可见半环形低阻动脉血流。"
        << true << false;
    // The theca-lutein entry sets bilateral even beside a one-sided mass, and B mode keeps
    // cdfiCovered true.
    QTest::newRow("adnexa theca-lutein cysts and solid mass, B mode") << Organ::RightAdnexa << QList<int>{4, 13} << false
        << "双侧卵巢增大，大小mmXmmXmm，双侧卵巢内探及类圆形多房无回声区，壁薄光滑，分隔纤细，透声好，后方回声增强。附件区探及一类圆形低回声实质性占位，大小mmXmmXmm，边界清晰。"
        << true << true;

    // 早早孕
    QTest::newRow("very early: twin sacs, fluid, device, pouch") << Organ::VeryEarlyPregnancy << QList<int>{9, 10, 7, 11} << true
        << "子宫增大，大小mmXmmXmm，子宫肌壁回声均匀，宫腔内见两个独立的囊状暗区，大小分别为mmXmmXmm、mmXmmXmm，囊壁厚呈高回声，其内未见胎芽及卵黄囊，囊状暗区旁可见无回声区，范围mmXmm，囊状暗区旁可见节育环强回声，子宫直肠窝可见片状无回声区，范围mmXmm。"
        << false << false;
    // Both fibroid sentences keep their colour clauses, and the device sentence for this entry is
    // written last, after the sac sentence.
    QTest::newRow("very early: bicornuate, fibroids, cervical cyst, low device") << Organ::VeryEarlyPregnancy << QList<int>{2, 4, 5, 6, 8} << true
        << "子宫增大，大小mmXmmXmm，子宫横面见宫底有一凹陷，子宫中段至宫底可见两个宫腔，只见单个宫颈，子宫表面局部隆起，子宫壁浆膜下见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内呈旋涡样，CDFI病灶内部及边缘未见血流信号/病灶边缘可见血流信号，子宫壁肌壁间见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内呈旋涡样，CDFI病灶内部及边缘未见血流信号/病灶边缘可见血流信号，子宫颈部探及一小囊样无回声区，大小mmXmmXmm，宫腔内见一囊状暗区，大小mmXmmXmm，囊壁厚呈高回声，其内未见胎芽及卵黄囊，子宫处探及节育环强回声。"
        << true << false;
    QTest::newRow("very early: double uterus, fibroid, B mode") << Organ::VeryEarlyPregnancy << QList<int>{1, 5} << false
        << "子宫增大，大小mmXmmXmm，子宫横切面见两个宫腔，可见两个宫颈及两条阴道气体回声，子宫壁肌壁间见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内呈旋涡样，宫腔内见一囊状暗区，大小mmXmmXmm，囊壁厚呈高回声，其内未见胎芽及卵黄囊。"
        << true << false;

    // 早孕
    QTest::newRow("early: twin sacs, fluid, pouch") << Organ::EarlyPregnancy << QList<int>{10, 12, 9} << true
        << "子宫增大，大小mmXmmXmm，子宫肌壁回声均匀，宫腔内见两个独立孕囊，大小分别为mmXmmXmm、mmXmmXmm，两孕囊内均可见胚胎及胎心搏动，顶臀长分别为mm（相当于孕周天）、mm（相当于孕周天），孕囊旁可见无回声区，范围mmXmm，子宫直肠窝可见片状无回声区，范围mmXmm。"
        << false << false;
    // The abortion sentence brings the fluid clause itself, so ticking the fluid entry beside it
    // adds nothing more.
    QTest::newRow("early: inevitable abortion already names the fluid, B mode") << Organ::EarlyPregnancy << QList<int>{12, 13} << false
        << "子宫增大，大小mmXmmXmm，子宫肌壁回声均匀，宫内见一皱缩变形孕囊，边缘缺损，胎囊位置下移，胚胎长mm，CDFI未探及胎心搏动，孕囊旁可见无回声区，范围mmXmm。"
        << true << false;
    // The incomplete-abortion sentence replaces the twin-sac description entirely.
    QTest::newRow("early: incomplete abortion replaces the twin sac") << Organ::EarlyPregnancy << QList<int>{11, 14} << true
        << "子宫增大，大小mmXmmXmm，子宫肌壁回声均匀，宫腔内未见正常孕囊，宫腔内见不规则高回声组织，大小mmXmmXmm，内可见少量无回声区，CDFI高回声内未探及血流信号。"
        << true << false;
    QTest::newRow("early: arrested embryo with fluid") << Organ::EarlyPregnancy << QList<int>{15, 12} << true
        << "子宫增大，大小mmXmmXmm，子宫肌壁回声均匀，宫内见一形态欠规整孕囊，大小mmXmmXmm，胚胎萎小，长mm，CDFI无心管搏动，卵黄囊结构不清，孕囊旁可见无回声区，范围mmXmm。"
        << true << false;
    // Compared with the row above, B mode drops only the heartbeat clause of the arrested-embryo
    // sentence.
    QTest::newRow("early: arrested embryo, B mode") << Organ::EarlyPregnancy << QList<int>{15} << false
        << "子宫增大，大小mmXmmXmm，子宫肌壁回声均匀，宫内见一形态欠规整孕囊，大小mmXmmXmm，胚胎萎小，长mm，卵黄囊结构不清。"
        << true << false;
    // This entry replaces the size sentence as well, so no dimensions are written, and the device
    // clause follows at the end.
    QTest::newRow("early: missed abortion with device, B mode") << Organ::EarlyPregnancy << QList<int>{16, 7} << false
        << "子宫小于停经孕周，子宫肌壁回声均匀，宫腔内回声杂乱，孕囊变形/结构不清，残存胚胎呈不规则形高回声，可见宫腔积液，囊状暗区旁可见节育环强回声。"
        << true << false;
    QTest::newRow("early: septate uterus, fibroid, low device") << Organ::EarlyPregnancy << QList<int>{3, 4, 8} << true
        << "子宫增大，大小mmXmmXmm，子宫横切面见宫底平滑，横径增宽，其内可见两个宫腔内膜回声，中央有一条状等回声的隔，子宫表面局部隆起，子宫壁浆膜下见一类圆形欠均质低回声区，大小mmXmmXmm，边缘欠清晰，内呈旋涡样，CDFI病灶内部及边缘未见血流信号/病灶边缘可见血流信号，宫内见一孕囊，大小mmXmmXmm，孕囊内可见胚胎及卵黄囊，顶臀长mm（相当于孕周天），可见胎心搏动，子宫处探及节育环强回声。"
        << true << false;

    // 早中孕
    QTest::newRow("early-mid: cord round the neck") << Organ::EarlyMidPregnancy << QList<int>{1} << true
        << "宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，可见脐带绕颈圈，脊柱排列规整，头臀长mm，股骨长mm，可见胎心博动及胎动，心率次/分，律齐，腹部未见明显异常回声，胎盘0级附着于壁，厚mm，羊水深径mm。"
        << false << false;
    // Eight entries ticked out of list order. The text follows a fixed anatomical order, and
    // colour adds CDFI clauses in the heart and cord parts while cdfiCovered stays false.
    QTest::newRow("early-mid: anomalies and placenta, colour") << Organ::EarlyMidPregnancy << QList<int>{2, 6, 8, 9, 10, 3, 5, 4} << true
        << "宫内可见1个胎儿，胎方位位，颅骨光环连续性中断，宽约cm，缺口处可见囊实性包块向外突出，双顶径mm，脊柱失去正常平行结构，腰骶部回声紊乱，向外突起一包块，大小约mmXmmXmm，股骨长mm，心脏四腔结构消失，仅见一个心房一个心室，CDFI只显示一条房室血流，心率次/分，律齐，腹壁连续性中断，腹腔脏器由此脱入羊水中，在羊水中漂浮，胎盘0级附着于壁，厚mm，胎盘下缘达到\\覆盖宫颈内口，胎盘侧局部呈柱状体样横越羊膜腔与对侧胎盘相连，柱体内部回声与胎盘实质回声相似，胎盘与子宫壁间见形态不规则边缘粗糙的无回声区，内散在斑点状强回声，胎盘明显增厚达mm，向羊膜腔膨出，羊水深径mm，羊水指数mm，羊水中散在点状高回声，CDFI仅见一条脐动脉一条脐静脉。"
        << false << false;
    // Same ticks in B mode: the heart's CDFI clause is dropped and the cord clause starts with the
    // cord word instead of CDFI, so the two texts differ only there.
    QTest::newRow("early-mid: anomalies and placenta, B mode") << Organ::EarlyMidPregnancy << QList<int>{2, 6, 8, 9, 10, 3, 5, 4} << false
        << "宫内可见1个胎儿，胎方位位，颅骨光环连续性中断，宽约cm，缺口处可见囊实性包块向外突出，双顶径mm，脊柱失去正常平行结构，腰骶部回声紊乱，向外突起一包块，大小约mmXmmXmm，股骨长mm，心脏四腔结构消失，仅见一个心房一个心室，心率次/分，律齐，腹壁连续性中断，腹腔脏器由此脱入羊水中，在羊水中漂浮，胎盘0级附着于壁，厚mm，胎盘下缘达到\\覆盖宫颈内口，胎盘侧局部呈柱状体样横越羊膜腔与对侧胎盘相连，柱体内部回声与胎盘实质回声相似，胎盘与子宫壁间见形态不规则边缘粗糙的无回声区，内散在斑点状强回声，胎盘明显增厚达mm，向羊膜腔膨出，羊水深径mm，羊水指数mm，羊水中散在点状高回声，脐带仅见一条脐动脉一条脐静脉。"
        << false << false;
    QTest::newRow("early-mid: anencephaly") << Organ::EarlyMidPregnancy << QList<int>{7} << true
        << "宫内可见1个胎儿，胎方位位，头部未见圆形颅骨光环，仅见一团强回声，大小约mmXmmXmm，脊柱排列规整，头臀长mm，股骨长mm，可见胎心博动及胎动，心率次/分，律齐，腹部未见明显异常回声，胎盘0级附着于壁，厚mm，羊水深径mm。"
        << false << false;
    // The death-in-utero wording replaces the anencephaly head sentence ticked beside it; colour
    // appends the missing cord-flow clause.
    QTest::newRow("early-mid: death in utero, colour") << Organ::EarlyMidPregnancy << QList<int>{7, 11} << true
        << "宫内可见1个胎儿，胎方位位，颅骨呈叠瓦状，双顶径mm，颅内结构不清，脊柱排列规整，头臀长mm，股骨长mm，胸廓塌陷，胎心胎动消失，胸腹部及肢体皮下组织层呈双层回声，胎盘肿胀厚达mm，羊水减少，羊水无回声区内悬浮斑点状回声，深径mm，未探及脐带血流信号。"
        << false << false;
    QTest::newRow("early-mid: death in utero, B mode") << Organ::EarlyMidPregnancy << QList<int>{11} << false
        << "宫内可见1个胎儿，胎方位位，颅骨呈叠瓦状，双顶径mm，颅内结构不清，脊柱排列规整，头臀长mm，股骨长mm，胸廓塌陷，胎心胎动消失，胸腹部及肢体皮下组织层呈双层回声，胎盘肿胀厚达mm，羊水减少，羊水无回声区内悬浮斑点状回声，深径mm。"
        << false << false;

    // 中晚孕
    QTest::newRow("mid-late: single umbilical artery, colour") << Organ::MidLatePregnancy << QList<int>{2} << true
        << "宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室未见扩张，后颅窝池未见增宽，无脐带绕颈，脊柱连续整齐，股骨长mm，四腔心切面可见，心率次/分，律齐，双侧胎肺呈均匀中等回声，腹壁完整，肝脏、胃泡、肾、膀胱可见，腹围mm，胎盘位于子宫壁，厚mm，成熟度级，下缘距宫颈内口mm，羊水深径mm，羊水指数mm，脐带横切面呈“吕”字形，CDFI仅见一条脐动脉一条脐静脉，脐动脉血流S/D=，受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。"
        << false << false;
    // Every early-mid and mid-late pregnancy row expects cdfiCovered false in both report types.
    QTest::newRow("mid-late: single umbilical artery, B mode") << Organ::MidLatePregnancy << QList<int>{2} << false
        << "宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室未见扩张，后颅窝池未见增宽，无脐带绕颈，脊柱连续整齐，股骨长mm，四腔心切面可见，心率次/分，律齐，双侧胎肺呈均匀中等回声，腹壁完整，肝脏、胃泡、肾、膀胱可见，腹围mm，胎盘位于子宫壁，厚mm，成熟度级，下缘距宫颈内口mm，羊水深径mm，羊水指数mm，脐带横切面呈“吕”字形，受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。"
        << false << false;
    // In colour the cord sentence ends with the S/D clause and a full stop, which B mode below
    // leaves out.
    QTest::newRow("mid-late: low placenta changes nothing, colour") << Organ::MidLatePregnancy << QList<int>{5} << true
        << "宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室未见扩张，后颅窝池未见增宽，无脐带绕颈，脊柱连续整齐，股骨长mm，四腔心切面可见，心率次/分，律齐，双侧胎肺呈均匀中等回声，腹壁完整，肝脏、胃泡、肾、膀胱可见，腹围mm，胎盘位于子宫壁，厚mm，成熟度级，下缘距宫颈内口mm，羊水深径mm，羊水指数mm，脐带可见2根脐动脉及1根脐静脉，脐动脉血流S/D=。受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。"
        << false << false;
    QTest::newRow("mid-late: low placenta changes nothing, B mode") << Organ::MidLatePregnancy << QList<int>{5} << false
        << "宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室未见扩张，后颅窝池未见增宽，无脐带绕颈，脊柱连续整齐，股骨长mm，四腔心切面可见，心率次/分，律齐，双侧胎肺呈均匀中等回声，腹壁完整，肝脏、胃泡、肾、膀胱可见，腹围mm，胎盘位于子宫壁，厚mm，成熟度级，下缘距宫颈内口mm，羊水深径mm，羊水指数mm，脐带可见2根脐动脉及1根脐静脉。受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。"
        << false << false;
    QTest::newRow("mid-late: many anomalies, colour") << Organ::MidLatePregnancy << QList<int>{1, 12, 14, 18, 17, 19, 20, 21, 3, 4, 7, 9, 10, 11} << true
        << "宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室无扩张，两侧小脑半球分开，蚓部缺如，颅后窝池明显增大，第四脑室增大，两者呈管状连通，面部冠状切面见唇弓回声中断，呈溃堤状，上唇结节回声消失，脐带绕颈圈，脊柱失去正常平行结构，腰骶部回声紊乱，向外突起一包块，大小约mmXmmXmm，股骨长mm，心脏四腔结构消失，仅见一个心房一个心室，CDFI只显示一条房室血流，心率次/分，律齐，双侧胎肺呈均匀中等回声，腹壁连续性中断，腹腔脏器由此脱入羊水中，在羊水中漂浮，左上腹见两个相通的无回声区，大小分别为mmXmm、mmXmm，腹腔见肠袢扩张内径大于23mm，右肾窦分离mm，左肾窦分离mm，腹围mm，胎盘位于子宫壁，厚mm，成熟度级，胎盘部分实质回声覆盖子宫颈内口，胎盘边缘呈环状/片/柱状突向羊膜腔，胎盘边缘突起处的内部回声与胎盘实质回声相似，胎盘部明显增厚，内见多个不规则无回声区，其内呈翻滚云雾状，内未见血流信号，胎盘后间隙消失，胎盘附着处子宫肌层菲薄/消失，血流信号丰富，胎盘与子宫壁间见形态不规则边缘粗糙的无回声区，内散在斑点状强回声，胎盘明显增厚达mm，向羊膜腔膨出，羊水深径mm，羊水指数mm，羊水中散在点状高回声，脐带可见2根脐动脉及1根脐静脉，脐动脉血流S/D=。受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。"
        << false << false;
    QTest::newRow("mid-late: many anomalies, B mode") << Organ::MidLatePregnancy << QList<int>{1, 12, 14, 18, 17, 19, 20, 21, 3, 4, 7, 9, 10, 11} << false
        << "宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，脑中线居中，侧脑室无扩张，两侧小脑半球分开，蚓部缺如，颅后窝池明显增大，第四脑室增大，两者呈管状连通，面部冠状切面见唇弓回声中断，呈溃堤状，上唇结节回声消失，脐带绕颈圈，脊柱失去正常平行结构，腰骶部回声紊乱，向外突起一包块，大小约mmXmmXmm，股骨长mm，心脏四腔结构消失，仅见一个心房一个心室，心率次/分，律齐，双侧胎肺呈均匀中等回声，腹壁连续性中断，腹腔脏器由此脱入羊水中，在羊水中漂浮，左上腹见两个相通的无回声区，大小分别为mmXmm、mmXmm，腹腔见肠袢扩张内径大于23mm，右肾窦分离mm，左肾窦分离mm，腹围mm，胎盘位于子宫壁，厚mm，成熟度级，胎盘部分实质回声覆盖子宫颈内口，胎盘边缘呈环状/片/柱状突向羊膜腔，胎盘边缘突起处的内部回声与胎盘实质回声相似，胎盘部明显增厚，内见多个不规则无回声区，其内呈翻滚云雾状，胎盘后间隙消失，胎盘附着处子宫肌层菲薄/消失，胎盘与子宫壁间见形态不规则边缘粗糙的无回声区，内散在斑点状强回声，胎盘明显增厚达mm，向羊膜腔膨出，羊水深径mm，羊水指数mm，羊水中散在点状高回声，脐带可见2根脐动脉及1根脐静脉。受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。"
        << false << false;
    // The central-previa entry moves the placenta location to the lower segment and replaces the
    // distance-to-os clause.
    QTest::newRow("mid-late: dysplasia, central previa") << Organ::MidLatePregnancy << QList<int>{22, 8, 13} << true
        << "宫内可见1个胎儿，胎方位位，颅骨光环增大，双顶径mm，头围mm，脑中线居中，侧脑室未见扩张，无脐带绕颈，脊柱连续整齐，四肢长骨明显缩短，股骨长约mm，肱骨长约mm，胸围明显缩小，约mm，四腔心切面可见，心率次/分，律齐，双侧胎肺呈均匀中等回声，腹部明显膨隆，腹壁完整，肝脏、胃泡、肾、膀胱可见，腹围mm，胎盘位于子宫下段，厚mm，成熟度级，胎盘实质回声完全覆盖子宫颈内口，羊水深径mm，羊水指数mm，脐带可见2根脐动脉及1根脐静脉，脐动脉血流S/D=。受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。"
        << false << false;
    // The dysplasia sentences are kept beside the death-in-utero wording, while entries 6 and 15
    // leave no text.
    QTest::newRow("mid-late: death in utero, colour") << Organ::MidLatePregnancy << QList<int>{23, 22, 6, 15} << true
        << "宫内可见1个胎儿，胎方位位，颅骨呈叠瓦状，双顶径mm，颅内结构不清，无脐带绕颈，脊柱连续整齐，四肢长骨明显缩短，股骨长约mm，肱骨长约mm，胸围明显缩小，约mm，胸廓塌陷，胎心胎动消失，胸腹部及肢体皮下组织层呈双层回声，腹部明显膨隆，腹壁完整，肝脏、胃泡、肾、膀胱可见，腹围mm，胎盘肿胀厚达mm，羊水减少，羊水无回声区内悬浮斑点状回声，深径mm，脐带未探及血流信号。受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。"
        << false << false;
    QTest::newRow("mid-late: death in utero, B mode") << Organ::MidLatePregnancy << QList<int>{23} << false
        << "宫内可见1个胎儿，胎方位位，颅骨呈叠瓦状，双顶径mm，颅内结构不清，无脐带绕颈，脊柱连续整齐，股骨长mm，胸廓塌陷，胎心胎动消失，胸腹部及肢体皮下组织层呈双层回声，腹壁完整，肝脏、胃泡、肾、膀胱可见，腹围mm，胎盘肿胀厚达mm，羊水减少，羊水无回声区内悬浮斑点状回声，深径mm，脐带可见2根脐动脉及1根脐静脉。受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。"
        << false << false;
    // The anencephaly head sentence replaces the normal head and brain clauses, and entry 6 again
    // adds nothing.
    QTest::newRow("mid-late: anencephaly wins, marginal previa, B mode") << Organ::MidLatePregnancy << QList<int>{13, 16, 6} << false
        << "宫内可见1个胎儿，胎方位位，头部未见圆形颅骨光环，仅见一团强回声，大小约mmXmmXmm，无脐带绕颈，脊柱连续整齐，股骨长mm，四腔心切面可见，心率次/分，律齐，双侧胎肺呈均匀中等回声，腹壁完整，肝脏、胃泡、肾、膀胱可见，腹围mm，胎盘位于子宫壁，厚mm，成熟度级，下缘紧靠子宫颈内口，未覆盖子宫颈内口，羊水深径mm，羊水指数mm，脐带可见2根脐动脉及1根脐静脉。受胎儿体位所限，部分颜面部、四肢及腹壁脐带入口处显示不清。"
        << false << false;
}

// Runs the description composer for one row and checks the text and both flags; a composer missing
// from the registry would return a default output and fail the text comparison.
void TestGynaecologyComposers::description()
{
    QFETCH(Organ, organ);
    QFETCH(QList<int>, entries);
    QFETCH(bool, colour);
    QFETCH(QString, text);
    QFETCH(bool, cdfiCovered);
    QFETCH(bool, bilateral);

    // The side argument is always empty for these organs; the side words come from the organ's own
    // wording.
    const ComposerOutput out = runComposer(true, organ, entries, QString(), colour);
    QCOMPARE(out.text, text);
    QCOMPARE(out.flag, cdfiCovered);
    QCOMPARE(out.bilateral, bilateral);
}

// Rows for the conclusion composers; each expected text ends with a full stop and joins terms with
// 伴 unless a rule replaces them.
void TestGynaecologyComposers::conclusion_data()
{
    QTest::addColumn<Organ>("organ");
    QTest::addColumn<QList<int>>("entries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("finding");
    QTest::addColumn<bool>("bilateral");
    // Compared with the output's pouchFluid field, which reports the pouch entry without writing
    // it into the conclusion text.
    QTest::addColumn<bool>("pouchFluid");

    // Uterus
    QTest::newRow("uterus not shown clears the pouch") << Organ::Uterus << QList<int>{25, 24}
        << "膀胱不充盈，子宫附件图象模糊难辨。" << true << false << false;
    // The infantile term replaces every other term, including the entry ticked first.
    QTest::newRow("uterus infantile replaces everything") << Organ::Uterus << QList<int>{8, 22}
        << "幼稚子宫。" << true << false << false;
    QTest::newRow("uterus primordial") << Organ::Uterus << QList<int>{23, 7}
        << "始基子宫。" << true << false << false;
    QTest::newRow("uterus removed wins") << Organ::Uterus << QList<int>{21, 23}
        << "子宫全切术后，仅见阴道闭合气线回声。" << true << false << false;
    QTest::newRow("uterus thick endometrium not named beside cancer") << Organ::Uterus << QList<int>{13, 15}
        << "子宫实质性占位（子宫内膜Ca可能）。" << true << false << false;
    // Ticked in reverse, the body terms still come out in list order 1 to 14. The pouch entry
    // writes no term but sets pouchFluid.
    QTest::newRow("uterus body terms in order, pouch fluid") << Organ::Uterus << QList<int>{24, 13, 12, 11, 10, 9, 8, 6, 5, 4, 3, 2, 1, 14}
        << "双子宫伴双角子宫伴纵隔子宫伴带环子宫伴宫内节育环下移伴宫内节育环嵌顿伴子宫浆膜下肌瘤伴子宫肌壁间肌瘤伴子宫粘膜下肌瘤伴子宫多发肌瘤伴子宫腺肌症伴子宫内膜增厚伴子宫内膜高回声团（子宫内膜息肉可能）。"
        << true << false << true;
    QTest::newRow("uterus moles") << Organ::Uterus << QList<int>{18, 17, 16}
        << "完全性葡萄胎伴子宫壁不均质占位（侵袭性葡萄胎可能）伴子宫壁不均质占位（绒毛膜Ca可能）。" << true << false << false;
    // Entry 9 leaves no term beside the stump, while the two cervix terms follow it joined with 伴.
    QTest::newRow("uterus stump, then cervix terms") << Organ::Uterus << QList<int>{9, 20, 19, 7}
        << "宫颈残端伴宫颈囊肿伴宫颈实质性占位（宫颈Ca可能）。" << true << false << false;
    // With the stump ticked, the thickened-endometrium term is dropped as well.
    QTest::newRow("uterus stump hides the thick endometrium") << Organ::Uterus << QList<int>{13, 20}
        << "宫颈残端。" << true << false << false;

    // Adnexa
    QTest::newRow("adnexa not shown") << Organ::LeftAdnexa << QList<int>{16, 1}
        << "附件显示不清。" << false << false << false;
    // All fifteen entries ticked in reverse come out in list order; bilateral is true because at
    // least one of them is a two-sided finding.
    QTest::newRow("adnexa every term in order") << Organ::RightAdnexa << QList<int>{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}
        << "囊性回声（卵泡囊肿可能）伴囊性回声（黄体囊肿可能）伴多囊卵巢伴黄素囊肿伴囊性占位（巧克力囊肿可能）伴囊性占位（卵巢冠囊肿可能）伴囊性占位（浆液性囊腺瘤可能）伴囊性占位（浆液性乳头状囊腺瘤可能）伴囊性占位（浆液性囊腺Ca可能）伴囊性占位（粘液性囊腺瘤可能）伴囊性占位（粘液性囊腺Ca可能）伴囊性占位（囊性畸胎瘤可能）伴实质性占位伴厚壁囊样包块（宫外孕待排，请结合临床，进一步检查。）伴混合性包块（宫外孕破裂可能，请结合临床，进一步检查。）。"
        << true << true << false;
    // As in the findings rows, this entry alone sets bilateral on a left adnexa.
    QTest::newRow("adnexa theca-lutein cysts are bilateral") << Organ::LeftAdnexa << QList<int>{4}
        << "黄素囊肿。" << true << true << false;
    QTest::newRow("adnexa ectopic pregnancy") << Organ::RightAdnexa << QList<int>{14}
        << "厚壁囊样包块（宫外孕待排，请结合临床，进一步检查。）。" << true << false << false;

    // 早早孕
    QTest::newRow("very early: pouch fluid only") << Organ::VeryEarlyPregnancy << QList<int>{11}
        << "宫内早早孕。" << true << false << true;
    // Terms follow list order except the cervical cyst, entry 6 for this organ, which is moved to
    // the end.
    QTest::newRow("very early: every term in order") << Organ::VeryEarlyPregnancy << QList<int>{6, 10, 9, 8, 7, 5, 4, 3, 2, 1}
        << "双子宫伴双角子宫伴纵隔子宫伴子宫浆膜下肌瘤伴子宫肌壁间肌瘤伴宫内节育环伴宫内节育环下移伴宫内双孕囊早早孕（双胎？）伴孕囊旁积液伴宫颈囊肿。"
        << true << false << false;

    // 早孕: the first pregnancy rule that holds
    QTest::newRow("early: pouch fluid only") << Organ::EarlyPregnancy << QList<int>{9}
        << "宫内早孕。" << true << false << true;
    // The rows below trace the pregnancy rules: only one pregnancy term is written per conclusion,
    // chosen from the ticked entries.
    QTest::newRow("early: twin sacs first") << Organ::EarlyPregnancy << QList<int>{11, 10}
        << "宫内双孕囊双胎早孕。" << true << false << false;
    // Entries 13 and 11 together yield the one-sac twin term, not the two-sac term of the row
    // above.
    QTest::newRow("early: twins in one sac") << Organ::EarlyPregnancy << QList<int>{13, 11}
        << "宫内单孕囊双胎早孕。" << true << false << false;
    QTest::newRow("early: fluid beside the sac") << Organ::EarlyPregnancy << QList<int>{12}
        << "宫内早孕伴孕囊旁少量积液。" << true << false << false;
    // Here the abortion term stands alone: the fluid entry adds no fluid suffix beside it.
    QTest::newRow("early: inevitable abortion") << Organ::EarlyPregnancy << QList<int>{12, 13}
        << "孕囊皱缩变形下移无胎心（考虑难免流产）。" << true << false << false;
    // With 15 and 14 ticked, the incomplete-abortion term is written and the arrested-embryo term
    // is not.
    QTest::newRow("early: incomplete abortion") << Organ::EarlyPregnancy << QList<int>{15, 14}
        << "宫腔不规则性高回声组织（考虑不全流产可能）。" << true << false << false;
    // Unlike the abortion row, the arrested-embryo term does take the fluid suffix.
    QTest::newRow("early: arrested embryo with fluid") << Organ::EarlyPregnancy << QList<int>{15, 12}
        << "胚胎萎小未见胎心（考虑胚胎停止发育）伴孕囊旁少量积液。" << true << false << false;
    QTest::newRow("early: arrested embryo") << Organ::EarlyPregnancy << QList<int>{15}
        << "胚胎萎小未见胎心（考虑胚胎停止发育）。" << true << false << false;
    // The missed-abortion term sits among the uterus terms in list position, and the cervical cyst
    // is still moved last.
    QTest::newRow("early: missed abortion among the uterus terms") << Organ::EarlyPregnancy << QList<int>{16, 6, 8, 7, 5, 4, 3, 2, 1}
        << "双子宫伴双角子宫伴纵隔子宫伴子宫浆膜下肌瘤伴子宫肌壁间肌瘤伴宫内节育环伴宫内节育环下移伴子宫小于停经孕周，孕囊变形/结构不清无胎心（考虑过期流产可能）伴宫颈囊肿。"
        << true << false << false;

    // 早中孕
    QTest::newRow("early-mid: suffixes in order") << Organ::EarlyMidPregnancy << QList<int>{1, 2, 4, 5, 3, 10, 9, 8, 7, 6}
        << "单活胎头位中孕（相当于孕周天），脑膨出，无脑儿，单腔心，脊柱裂，腹裂，胎盘前置状态，轮状胎盘，胎盘早剥，单脐动脉，脐带绕颈圈。"
        << true << false << false;
    // Death in utero changes the opening term from 单活胎 to 单胎 as well as appending its own term.
    QTest::newRow("early-mid: death in utero") << Organ::EarlyMidPregnancy << QList<int>{11}
        << "单胎头位中孕（相当于孕周天），胎死宫内。" << true << false << false;

    // 中晚孕
    QTest::newRow("mid-late: suffixes in order") << Organ::MidLatePregnancy << QList<int>{1, 2, 11, 10, 9, 8, 7, 6, 5, 22, 4, 3, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12}
        << "单活胎头位晚孕，唇裂，脑积液，Dandy-Walker综合征，脑膨出，无脑儿，单腔心，脊柱裂，腹裂，十二指肠闭锁可能，结肠扩张，双侧肾窦分离，致死性软骨发育不全可能，低置胎盘，边缘性前置胎盘，部分性前置胎盘，中央性前置胎盘，轮状胎盘，胎盘植入，胎盘早剥，单脐动脉，脐带绕颈圈。"
        << true << false << false;
    // Same opening change for the later pregnancy stage; the right renal-pelvis term follows the
    // death term.
    QTest::newRow("mid-late: death in utero, right renal pelvis") << Organ::MidLatePregnancy << QList<int>{23, 3}
        << "单胎头位晚孕，胎死宫内，右侧肾窦分离。" << true << false << false;
    QTest::newRow("mid-late: left renal pelvis") << Organ::MidLatePregnancy << QList<int>{4}
        << "单活胎头位晚孕，左侧肾窦分离。" << true << false << false;
}

// Each row is checked twice, once per report type, so any colour-dependent conclusion text fails
// one of the two passes.
void TestGynaecologyComposers::conclusion()
{
    QFETCH(Organ, organ);
    QFETCH(QList<int>, entries);
    QFETCH(QString, text);
    QFETCH(bool, finding);
    QFETCH(bool, bilateral);
    QFETCH(bool, pouchFluid);

    // The conclusion wording has no colour clauses: both report types agree.
    for (bool colour : {true, false}) {
        // false selects the conclusion composer from the registry instead of the description
        // composer.
        const ComposerOutput out = runComposer(false, organ, entries, QString(), colour);
        QCOMPARE(out.text, text);
        QCOMPARE(out.flag, finding);
        QCOMPARE(out.bilateral, bilateral);
        QCOMPARE(out.pouchFluid, pouchFluid);
    }
}

// The adnexa comparison uses a single input, entry 5 in colour, so it checks equal output for that
// tick set only.
void TestGynaecologyComposers::bothAdnexaShareTheirComposers()
{
    const ComposerRegistry &registry = ComposerRegistry::standard();
    for (Organ organ : {Organ::Uterus, Organ::RightAdnexa, Organ::LeftAdnexa, Organ::VeryEarlyPregnancy,
                        Organ::EarlyPregnancy, Organ::EarlyMidPregnancy, Organ::MidLatePregnancy}) {
        QVERIFY(registry.description(organ));
        QVERIFY(registry.conclusion(organ));
    }
    // The ovulation organ has no description composer, so description returns null for it;
    // runComposer turns that case into an empty output.
    QVERIFY(!registry.description(Organ::Ovulation));
    // An empty side, as in the table-driven slots.
    const ComposerInput input{codesOf({5}), QString(), true};
    // Dereferences both composers; the earlier QVERIFY calls stop the test first if either is
    // null.
    QCOMPARE((*registry.description(Organ::RightAdnexa))(input).text,
             (*registry.description(Organ::LeftAdnexa))(input).text);
}

// No application object is created, so the composers must work without one.
QTEST_APPLESS_MAIN(TestGynaecologyComposers)
#include "tst_composers_gynaecology.moc"
