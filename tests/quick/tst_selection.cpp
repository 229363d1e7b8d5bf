// The quick-template panel without widgets: the disease lists, the
// exclusion groups and the pop-up's tick and colour rules, driven by
// scripts of user actions.

#include "DiseaseCodeAlphabet.h"
#include "DiseaseLists.h"
#include "QuickPanel.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestSelection : public QObject
{
    Q_OBJECT

private slots:
    void diseaseLists_data();
    void diseaseLists();
    void panelRules_data();
    void panelRules();
    void publicSetters();
};

// One row per organ number from 1 to 32, with its caption, list size and first and last entry.
// Each row is named by its caption.
void TestSelection::diseaseLists_data()
{
    QTest::addColumn<int>("organ");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    const auto row = [](int organ, const QString &caption, int count, const QString &first, const QString &last) {
        QTest::newRow(qPrintable(caption)) << organ << caption << count << first << last;
    };
    row(1, u"右眼"_s, 13, u"白内障"_s, u"脉络膜黑色素瘤"_s);
    row(2, u"左眼"_s, 13, u"白内障"_s, u"脉络膜黑色素瘤"_s);
    row(3, u"颈动脉"_s, 18, u"右颈动脉IMT增厚"_s, u"左锁骨下动脉盗血"_s);
    row(4, u"甲状腺"_s, 8, u"单纯性甲状腺肿"_s, u"甲状腺癌"_s);
    row(5, u"右乳房"_s, 13, u"乳腺小叶增生"_s, u"右乳腺淋巴瘤"_s);
    row(6, u"左乳房"_s, 13, u"乳腺小叶增生"_s, u"左乳腺淋巴瘤"_s);
    row(7, u"心脏"_s, 1, u"心脏疾病通用模板"_s, u"心脏疾病通用模板"_s);
    row(8, u"肝脏"_s, 25, u"肝增大"_s, u"壶腹部癌"_s);
    row(9, u"胆囊"_s, 15, u"胆囊增大"_s, u"胆囊未探及"_s);
    row(10, u"胰腺"_s, 10, u"水肿型胰腺炎"_s, u"胰腺显示不清"_s);
    row(11, u"脾脏"_s, 13, u"脾肿大"_s, u"脾未探及"_s);
    row(12, u"右肾"_s, 24, u"右输尿管结石"_s, u"右肾未探及"_s);
    row(13, u"左肾"_s, 24, u"左输尿管结石"_s, u"左肾未探及"_s);
    row(14, u"膀胱"_s, 10, u"膀胱高度充盈"_s, u"膀胱显示不清"_s);
    row(15, u"前列腺"_s, 9, u"急性前列腺炎"_s, u"前列腺显示不清"_s);
    row(16, u"精囊"_s, 14, u"急性右精囊炎"_s, u"左精囊未探及"_s);
    row(17, u"右睾丸"_s, 5, u"睾丸炎"_s, u"精索静脉曲张"_s);
    row(18, u"左睾丸"_s, 5, u"睾丸炎"_s, u"精索静脉曲张"_s);
    row(19, u"胃"_s, 14, u"胃下垂"_s, u"胃底静脉曲张"_s);
    row(20, u"肠"_s, 6, u"空肠梗阻"_s, u"系膜淋巴结肿大"_s);
    row(21, u"阑尾"_s, 5, u"单纯性阑尾炎"_s, u"阑尾粪石"_s);
    row(22, u"子宫"_s, 25, u"双子宫"_s, u"子宫附件显示不清"_s);
    row(23, u"右附件"_s, 16, u"卵泡囊肿"_s, u"显示不清"_s);
    row(24, u"左附件"_s, 16, u"卵泡囊肿"_s, u"显示不清"_s);
    // 测排卵 has an empty list. Count 0 makes the last index -1, and value() of an out-of-range index
    // returns a null QString, which matches the null first and last given here.
    row(25, u"测排卵"_s, 0, QString(), QString());
    row(26, u"早早孕"_s, 11, u"双子宫"_s, u"子宫直肠窝积液"_s);
    row(27, u"早孕"_s, 16, u"双子宫"_s, u"过期流产"_s);
    row(28, u"早中孕"_s, 11, u"脐带绕颈"_s, u"胎死宫内"_s);
    row(29, u"中晚孕"_s, 23, u"脐带绕颈"_s, u"胎死宫内"_s);
    row(30, u"右腿血管"_s, 12, u"动脉硬化闭塞症"_s, u"血栓性静脉炎"_s);
    row(31, u"左腿血管"_s, 12, u"动脉硬化闭塞症"_s, u"血栓性静脉炎"_s);
    row(32, u"体表检查"_s, 29, u"淋巴结反应性增生"_s, u"股疝"_s);
}

void TestSelection::diseaseLists()
{
    QFETCH(int, organ);
    QFETCH(int, count);
    // Caption and disease list are both looked up by organ number.
    QTEST(DiseaseLists::caption(organ), "caption");
    QStringList list = DiseaseLists::diseases(organ);
    QCOMPARE(list.size(), count);
    QTEST(list.value(0), "first");
    QTEST(list.value(count - 1), "last");
    // removeDuplicates() returns the number of entries it removed, so 0 means no disease appears
    // twice in one organ's list. It runs last because it changes the list.
    QCOMPARE(list.removeDuplicates(), 0);
}

// Boxes are named by caption. Actions, separated by spaces:
//   +X / -X   left click leaving box X ticked / unticked
//   ?X        right click on box X
//   #k+ #k-   tick / untick entry k of the pop-up's list
//   OK        "确认并退出"      CLR  "清空所有项"
//   CL / CS   "清空选择" in the large / small layout
static int boxOf(const QString &caption)
{
    // Maps a caption to a box number. The two effusion captions give their own box constants, any
    // other caption is searched for among organs 1 to OrganCount, and an unknown one is fatal.
    if (caption == DiseaseLists::pleuralEffusionCaption())
        return QuickPanel::PleuralBox;
    if (caption == DiseaseLists::abdominalEffusionCaption())
        return QuickPanel::AbdominalBox;
    for (int organ = 1; organ <= OrganCount; ++organ)
        if (DiseaseLists::caption(organ) == caption)
            return organ;
    qFatal("no box %s", qPrintable(caption));
}

static QString captionOf(int box)
{
    if (box == QuickPanel::PleuralBox)
        return DiseaseLists::pleuralEffusionCaption();
    if (box == QuickPanel::AbdominalBox)
        return DiseaseLists::abdominalEffusionCaption();
    // Any other box number is taken as an organ number.
    return DiseaseLists::caption(box);
}

// Drives QuickPanel directly, with no widgets. Each token becomes one call, and an unknown token
// stops the run with qFatal.
static void play(QuickPanel &panel, const QString &script)
{
    for (const QString &action : script.split(u' ', Qt::SkipEmptyParts)) {
        if (action == u"OK")
            panel.confirmPopup();
        else if (action == u"CLR")
            panel.clearPopupEntries();
        else if (action == u"CL")
            panel.clearSelection(false);
        else if (action == u"CS")
            panel.clearSelection(true);
        else if (action.startsWith(u'+') || action.startsWith(u'-'))
            panel.boxClicked(boxOf(action.mid(1)), action.startsWith(u'+'));
        else if (action.startsWith(u'?'))
            panel.openPopup(boxOf(action.mid(1)));
        else if (action.startsWith(u'#'))
            panel.setEntryTicked(action.mid(1).chopped(1).toInt(), action.endsWith(u'+'));
        else
            qFatal("bad action %s", qPrintable(action));
    }
}

// "ticked: 肝脏(be) 胸腔积液 | blue: 肝脏 胸腔积液 | pop-up: 肝脏 shown 2 5"
static QString stateOf(const QuickPanel &panel)
{
    // Walks every box from 1 to BoxCount. Only organ boxes, up to OrganCount, have disease codes,
    // so effusion boxes are listed by caption alone.
    QStringList ticked, blue;
    for (int box = 1; box <= QuickPanel::BoxCount; ++box) {
        if (panel.isTicked(box)) {
            // Codes letter the ticked entries by position, as the expected rows show. Entries 2
            // and 5 of the liver give "be", and entry 9 of early pregnancy gives "i".
            const QString codes = box <= OrganCount ? panel.selection().codes(box) : QString();
            ticked << captionOf(box) + (codes.isEmpty() ? QString() : u"("_s + codes + u")"_s);
        }
        if (panel.isBlue(box))
            blue << captionOf(box);
    }
    // A popupOrgan() of 0 means no list has been opened yet. Once one has, its organ stays after
    // the pop-up is hidden and prints as "hidden" with its ticks.
    QString popup = u"none"_s;
    if (panel.popupOrgan() != 0) {
        popup = captionOf(panel.popupOrgan()) + (panel.isPopupVisible() ? u" shown"_s : u" hidden"_s);
        // Entries are numbered from 1 up to the list's size, as the #k actions use them.
        for (int k = 1; k <= panel.popupEntries().size(); ++k)
            if (panel.isEntryTicked(k))
                popup += u' ' + QString::number(k);
    }
    const auto list = [](const QStringList &l) { return l.isEmpty() ? u"-"_s : l.join(u' '); };
    return u"ticked: "_s + list(ticked) + u" | blue: "_s + list(blue) + u" | pop-up: "_s + popup;
}

void TestSelection::panelRules_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("state");
    const auto row = [](const char *name, const QString &script, const QString &state) {
        QTest::newRow(name) << script << state;
    };
    row("start", QString(), u"ticked: - | blue: - | pop-up: none"_s);
    row("left click ticks a normal organ", u"+肝脏"_s, u"ticked: 肝脏 | blue: - | pop-up: none"_s);
    row("the first tick in the list turns the box blue", u"?肝脏 #2+"_s,
        u"ticked: - | blue: 肝脏 | pop-up: 肝脏 shown 2"_s);
    row("confirm ticks the organ; reopening shows the ticks", u"?肝脏 #2+ #5+ OK ?肝脏"_s,
        u"ticked: 肝脏(be) | blue: 肝脏 | pop-up: 肝脏 shown 2 5"_s);
    row("unticking an entry removes its code", u"?肝脏 #2+ #5+ #2- OK"_s,
        u"ticked: 肝脏(e) | blue: 肝脏 | pop-up: 肝脏 hidden 5"_s);
    row("left click unticks and forgets the diseases", u"?肝脏 #2+ #5+ OK -肝脏 ?肝脏"_s,
        u"ticked: - | blue: - | pop-up: 肝脏 shown"_s);
    row("unticking the open organ clears the list, the pop-up stays", u"+肝脏 ?肝脏 #2+ -肝脏"_s,
        u"ticked: - | blue: - | pop-up: 肝脏 shown"_s);
    // Ticking the box after choosing diseases keeps them: the liver shows code b and stays blue.
    row("ticking an organ keeps diseases chosen before", u"?肝脏 #2+ +肝脏"_s,
        u"ticked: 肝脏(b) | blue: 肝脏 | pop-up: 肝脏 shown 2"_s);
    row("early pregnancy resets the uterus and its diseases", u"?子宫 #1+ OK +早孕"_s,
        u"ticked: 早孕 | blue: - | pop-up: 子宫 hidden 1"_s);
    row("very early pregnancy resets the uterus colour", u"?子宫 #4+ OK +早早孕"_s,
        u"ticked: 早早孕 | blue: - | pop-up: 子宫 hidden 4"_s);
    // The uterus and pregnancy boxes tick one at a time. Each left click unticks the box before,
    // leaving only 中晚孕.
    row("one box of the uterus group at a time", u"+子宫 +早早孕 +早中孕 +中晚孕"_s,
        u"ticked: 中晚孕 | blue: - | pop-up: none"_s);
    row("confirming a pregnancy list resets the uterus", u"?子宫 #1+ OK ?早孕 #9+ OK"_s,
        u"ticked: 早孕(i) | blue: 早孕 | pop-up: 早孕 hidden 9"_s);
    // Ticking a pregnancy box hides an open uterus list, but the list keeps its tick on entry 2.
    row("an open uterus list closes when a pregnancy box is ticked", u"?子宫 #2+ +中晚孕"_s,
        u"ticked: 中晚孕 | blue: - | pop-up: 子宫 hidden 2"_s);
    row("ovulation resets both adnexa", u"+右附件 ?左附件 #3+ OK +测排卵"_s,
        u"ticked: 测排卵 | blue: - | pop-up: 左附件 hidden 3"_s);
    // 右附件 unticks 测排卵 but leaves 左附件 ticked, blue and with its code c.
    row("an adnexa resets ovulation, not the other adnexa", u"+测排卵 +左附件 ?左附件 #3+ OK +右附件"_s,
        u"ticked: 右附件 左附件(c) | blue: 左附件 | pop-up: 左附件 hidden 3"_s);
    row("ovulation closes an open adnexa list", u"?右附件 #1+ +测排卵"_s,
        u"ticked: 测排卵 | blue: - | pop-up: 右附件 hidden 1"_s);
    // Ticking ovulation closes only adnexa lists; the liver's list stays shown.
    row("an unrelated open list stays when ovulation is ticked", u"?肝脏 #1+ +测排卵"_s,
        u"ticked: 测排卵 | blue: 肝脏 | pop-up: 肝脏 shown 1"_s);
    row("clearing the list leaves the organ ticked and normal", u"+胆囊 ?胆囊 #1+ #6+ CLR"_s,
        u"ticked: 胆囊 | blue: - | pop-up: 胆囊 shown"_s);
    row("confirming an empty list leaves the organ unticked", u"?胆囊 OK"_s,
        u"ticked: - | blue: - | pop-up: 胆囊 hidden"_s);
    // Confirming an empty list leaves the box with whatever tick it had before.
    row("confirming an empty list leaves a ticked organ ticked", u"+胆囊 ?胆囊 OK"_s,
        u"ticked: 胆囊 | blue: - | pop-up: 胆囊 hidden"_s);
    // These three boxes have no list, so the pop-up stays "none".
    row("no list for ovulation and the effusions", u"?测排卵 ?胸腔积液 ?腹腔积液"_s,
        u"ticked: - | blue: - | pop-up: none"_s);
    row("a right click while the pop-up is open is ignored", u"?肝脏 ?胆囊 #1+"_s,
        u"ticked: - | blue: 肝脏 | pop-up: 肝脏 shown 1"_s);
    row("effusion boxes are blue while ticked", u"+胸腔积液 +腹腔积液 -腹腔积液"_s,
        u"ticked: 胸腔积液 | blue: 胸腔积液 | pop-up: none"_s);
    // In the large layout, clearing unticks every box, the effusion included, and turns the liver
    // black, yet the pop-up stays shown with entry 2 ticked.
    row("large layout: clearing leaves the pop-up with its ticks", u"+胃 ?肝脏 #2+ +胸腔积液 CL"_s,
        u"ticked: - | blue: - | pop-up: 肝脏 shown 2"_s);
    row("large layout: confirming after clearing leaves the organ unticked", u"?肝脏 #2+ CL OK"_s,
        u"ticked: - | blue: - | pop-up: 肝脏 hidden 2"_s);
    // In the small layout, the same clearing hides the pop-up, which keeps its tick.
    row("small layout: clearing closes the pop-up", u"+胃 ?肝脏 #2+ CS"_s,
        u"ticked: - | blue: - | pop-up: 肝脏 hidden 2"_s);
}

// Each row starts from a new selection and a new panel built over it.
void TestSelection::panelRules()
{
    QFETCH(QString, script);
    OrganSelection selection;
    QuickPanel panel(selection);
    play(panel, script);
    QTEST(stateOf(panel), "state");
}

// The interface other parts use: any state can be set as it is, without the
// panel's exclusion rules.
void TestSelection::publicSetters()
{
    OrganSelection s;
    // setOrgan bypasses the panel's rules. Uterus (22) and early pregnancy (27) end up selected
    // together, which the panel's one-at-a-time rule never allows.
    s.setOrgan(22, true, u"x"_s);
    s.setOrgan(27, true, u"ai"_s);
    // Organ numbers 0 and 33 lie outside 1 to 32 and are not selected, as checked below.
    s.setOrgan(0, true, u"a"_s);
    s.setOrgan(33, true, u"a"_s);
    s.setPleuralEffusion(true);
    QVERIFY(s.isSelected(22));
    QVERIFY(s.isSelected(27));
    QCOMPARE(s.codes(27), u"ai"_s);
    // Codes "ai" mark diseases 1 and 9, since 'i' is the ninth letter. Disease 2 would be 'b' and
    // is absent.
    QVERIFY(s.hasDisease(27, 9));
    QVERIFY(!s.hasDisease(27, 2));
    QVERIFY(!s.isSelected(0));
    QVERIFY(!s.isSelected(33));
    QVERIFY(s.pleuralEffusion());
    QVERIFY(!s.abdominalEffusion());
    s.clear();
    // clear() returns the selection to one equal to a default-constructed one, effusion flags
    // included.
    QVERIFY(s == OrganSelection());
}

QTEST_GUILESS_MAIN(TestSelection)
#include "tst_selection.moc"
