// The quick-template panel's widgets in both layouts, found by their
// control names: exclusion rules and the pop-up's tick and colour rules as
// the user meets them, the pop-up's placement, the small layout's pages and
// the buttons' texts.

#include "DiseasePopup.h"
#include "LargeQuickPage.h"
#include "OrganCheckBox.h"
#include "QuickPanel.h"
#include "QuickPanelLayout.h"
#include "SmallQuickGroup.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

// One layout's panel in a host standing for the main window's page.
struct Panel
{
    // Builds one layout over its own selection and model. The prefix "大" puts a LargeQuickPage
    // into a tab widget on the host, and any other prefix builds a SmallQuickGroup straight on the
    // host. The model is handed the selection member, which is declared before it and so is
    // already constructed.
    explicit Panel(const QString &layoutPrefix) : prefix(layoutPrefix), model(selection)
    {
        host.resize(1260, 820);
        if (prefix == u"大") {
            auto *tabs = new QTabWidget(&host);
            tabs->setObjectName(u"大模板高级选择夹"_s);
            // The tab widget's place on the host decides where the large page and its boxes sit in
            // host coordinates. Those are the coordinates the pop-up corners in placement are read
            // in.
            tabs->setGeometry(10, 522, 617, 281);
            large = new LargeQuickPage(model, tabs, &host);
            tabs->addTab(large, u"快捷模板"_s);
        } else {
            small = new SmallQuickGroup(model, &host);
        }
        // The isVisible() checks need the host shown. A child reports visible only when every
        // ancestor up to the window is shown, so without this call the pop-up and the boxes would
        // all read hidden.
        host.show();
    }

    // Looks up a control by object name anywhere below the host. A missing name stops the whole
    // run with qFatal, so a renamed control fails loudly instead of giving a null pointer to the
    // caller.
    template<typename T = QWidget>
    T *find(const QString &name) const
    {
        T *w = host.findChild<T *>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    // Control names are the layout prefix followed by the name, e.g. "大" + "肝脏选择框", so one table
    // of names serves both layouts.
    OrganCheckBox *box(const QString &name) const { return find<OrganCheckBox>(prefix + name); }
    QWidget *popup() const { return find(prefix + u"疾病选择外形框"_s); }
    QListWidget *list() const { return find<QListWidget>(prefix + u"疾病选择列表框"_s); }
    QPushButton *button(const QString &name) const { return find<QPushButton>(prefix + name); }

    QString prefix;
    OrganSelection selection;
    // Members are built in declaration order and destroyed in reverse. So selection exists before
    // model takes it, and host is destroyed before model, deleting the layout widgets, its
    // children, with it.
    QuickPanel model;
    QWidget host;
    // Only one of these two is set, chosen by the prefix. The tests branch on whether large is
    // null.
    LargeQuickPage *large = nullptr;
    SmallQuickGroup *small = nullptr;
};

// Box control names with their captions, in organ order, then the two
// effusion boxes.
static const QList<QPair<QString, QString>> BoxNames = {
    {u"右眼选择框"_s, u"右眼"_s}, {u"左眼选择框"_s, u"左眼"_s}, {u"颈动脉选择框"_s, u"颈动脉"_s},
    {u"甲状腺选择框"_s, u"甲状腺"_s}, {u"右乳房选择框"_s, u"右乳房"_s}, {u"左乳房选择框"_s, u"左乳房"_s},
    {u"心脏选择框"_s, u"心脏"_s}, {u"肝脏选择框"_s, u"肝脏"_s}, {u"胆囊选择框"_s, u"胆囊"_s},
    {u"胰腺选择框"_s, u"胰腺"_s}, {u"脾脏选择框"_s, u"脾脏"_s}, {u"右肾选择框"_s, u"右肾"_s},
    {u"左肾选择框"_s, u"左肾"_s}, {u"膀胱选择框"_s, u"膀胱"_s}, {u"前列腺选择框"_s, u"前列腺"_s},
    {u"精囊选择框"_s, u"精囊"_s}, {u"右睾丸选择框"_s, u"右睾丸"_s}, {u"左睾丸选择框"_s, u"左睾丸"_s},
    {u"胃选择框"_s, u"胃"_s}, {u"肠选择框"_s, u"肠"_s}, {u"阑尾选择框"_s, u"阑尾"_s},
    {u"子宫选择框"_s, u"子宫"_s}, {u"右附件选择框"_s, u"右附件"_s}, {u"左附件选择框"_s, u"左附件"_s},
    {u"排卵选择框"_s, u"测排卵"_s}, {u"早早孕选择框"_s, u"早早孕"_s}, {u"早孕选择框"_s, u"早孕"_s},
    {u"早中孕选择框"_s, u"早中孕"_s}, {u"中晚孕选择框"_s, u"中晚孕"_s}, {u"右腿选择框"_s, u"右腿血管"_s},
    {u"左腿选择框"_s, u"左腿血管"_s}, {u"体表选择框"_s, u"体表检查"_s}, {u"胸水选择框"_s, u"胸腔积液"_s},
    {u"腹水选择框"_s, u"腹腔积液"_s},
};

// Maps a caption back to its control name by a linear search of BoxNames. For some boxes the two
// differ beyond the suffix, e.g. "测排卵" is "排卵选择框" and "胸腔积液" is "胸水选择框". An unknown caption is
// fatal.
static QString nameOf(const QString &caption)
{
    for (const auto &[name, c] : BoxNames)
        if (c == caption)
            return name;
    qFatal("no box %s", qPrintable(caption));
}

// Actions as in the model's tests: +X / -X left click leaving X ticked /
// unticked, ?X right click, #k+ / #k- tick / untick list entry k, OK, CLR,
// and CL for the layout's "清空选择" button.
static void play(const Panel &p, const QString &script)
{
    // Tokens are split on single spaces with empty parts dropped, so extra spaces are harmless. A
    // token that matches no branch does nothing.
    for (const QString &action : script.split(u' ', Qt::SkipEmptyParts)) {
        if (action == u"OK") {
            QTest::mouseClick(p.button(u"确认并退出按钮"_s), Qt::LeftButton);
        } else if (action == u"CLR") {
            QTest::mouseClick(p.button(u"清空所有项按钮"_s), Qt::LeftButton);
        } else if (action == u"CL") {
            // CL clicks the same-named button in either layout. How clearing treats the pop-up
            // differs by layout, and that difference is what the rules rows check.
            QTest::mouseClick(p.button(u"清空选择按钮"_s), Qt::LeftButton);
        } else if (action.startsWith(u'+') || action.startsWith(u'-')) {
            OrganCheckBox *box = p.box(nameOf(action.mid(1)));
            QTest::mouseClick(box, Qt::LeftButton);
            // Each +/- step checks that the click left the box in the stated state. So "+肝脏" on an
            // already ticked box fails the row instead of passing as a no-op.
            QCOMPARE(box->isChecked(), action.startsWith(u'+'));
        } else if (action.startsWith(u'?')) {
            QTest::mouseClick(p.box(nameOf(action.mid(1))), Qt::RightButton);
        } else if (action.startsWith(u'#')) {
            // "#12+" becomes "12+" after mid(1) and "12" after chopped(1), so k is 12 and row 11
            // is set: entries are numbered from 1. The state is set on the item directly, not by a
            // click.
            const int k = action.mid(1).chopped(1).toInt();
            p.list()->item(k - 1)->setCheckState(action.endsWith(u'+') ? Qt::Checked : Qt::Unchecked);
        }
    }
}

// "ticked: 肝脏 | blue: 肝脏 | pop-up: shown 脂肪肝 肝囊肿", read off the widgets.
static QString stateOf(const Panel &p)
{
    // A box counts as blue only if its WindowText colour is exactly (0, 0, 255). Any colour other
    // than that or pure black is listed with a "?", so an unexpected colour shows up in the
    // compared string instead of passing.
    QStringList ticked, blue;
    for (const auto &[name, caption] : BoxNames) {
        const OrganCheckBox *box = p.box(name);
        if (box->isChecked())
            ticked << caption;
        const QColor text = box->palette().color(QPalette::WindowText);
        if (text == QColor(0, 0, 255))
            blue << caption;
        else if (text != QColor(0, 0, 0))
            blue << caption + u"?"_s;
    }
    // Ticked entries are listed by their texts, in row order, after "shown" or "hidden".
    QString popup = p.popup()->isVisible() ? u"shown"_s : u"hidden"_s;
    for (int row = 0; row < p.list()->count(); ++row)
        if (p.list()->item(row)->checkState() == Qt::Checked)
            popup += u' ' + p.list()->item(row)->text();
    // An empty list prints "-", so every field always has a value.
    const auto list = [](const QStringList &l) { return l.isEmpty() ? u"-"_s : l.join(u' '); };
    return u"ticked: "_s + list(ticked) + u" | blue: "_s + list(blue) + u" | pop-up: "_s + popup;
}

class TestPanelWidgets : public QObject
{
    Q_OBJECT

private slots:
    void controlNames_data();
    void controlNames();
    void rules_data();
    void rules();
    void placement_data();
    void placement();
    void smallPages();
    void largeCaptionsOnOneLine();
    void generatedTexts_data();
    void generatedTexts();
};

// Every caption of the large layout, four characters included, fits beside
// its indicator on one line, and every box lies inside the page.
void TestPanelWidgets::largeCaptionsOnOneLine()
{
    // Covers the large layout only. It walks the layout's own table rather than BoxNames, so it
    // checks exactly the boxes that table places.
    const Panel p(u"大"_s);
    for (const QuickPanelLayout::BoxPlace &place : QuickPanelLayout::largeBoxes()) {
        OrganCheckBox *box = p.box(QuickPanelLayout::boxName(place.box));
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        // The contents rect is the area the style gives the caption beside the indicator. It is
        // computed from an option filled the way the box paints itself.
        const QRect label = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        // The label rect is first clipped to the box's own rect. A caption therefore passes only
        // if it fits inside the widget, not merely inside the area the style asks for.
        QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) <= label.intersected(box->rect()).width(),
                 qPrintable(box->text()));
        QVERIFY2(p.large->rect().contains(box->geometry()), qPrintable(box->text()));
    }
    // A click anywhere in the cell ticks it.
    OrganCheckBox *stomach = p.box(u"胃选择框"_s);
    // The click lands 3 pixels inside the cell's right edge at mid-height, far from the indicator.
    QTest::mouseClick(stomach, Qt::LeftButton, {}, QPoint(stomach->width() - 3, stomach->height() / 2));
    QVERIFY(stomach->isChecked());
}

void TestPanelWidgets::controlNames_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::newRow("large") << u"大"_s;
    QTest::newRow("small") << u"小"_s;
}

void TestPanelWidgets::controlNames()
{
    QFETCH(QString, prefix);
    const Panel p(prefix);
    // 34 boxes: the 32 organ boxes plus the two effusion boxes, the same count as BoxNames.
    QCOMPARE(p.host.findChildren<OrganCheckBox *>().size(), 34);
    for (const auto &[name, caption] : BoxNames)
        QCOMPARE(p.box(name)->text(), caption);
    QCOMPARE(p.button(u"清空选择按钮"_s)->text(), u"清空选择"_s);
    QCOMPARE(p.button(u"快速描述按钮"_s)->text(), u"快速描述"_s);
    QCOMPARE(p.button(u"快速结论按钮"_s)->text(), u"快速结论"_s);
    QCOMPARE(p.button(u"快速备注按钮"_s)->text(), u"快速备注"_s);
    QCOMPARE(p.button(u"清空所有项按钮"_s)->text(), u"清空所有项"_s);
    QCOMPARE(p.button(u"确认并退出按钮"_s)->text(), u"确认并退出"_s);
    // The pop-up has a fixed 216 by 240 size, starts hidden and is a child of the host rather than
    // a window of its own. Its position is therefore in host coordinates.
    QCOMPARE(p.popup()->size(), QSize(216, 240));
    QVERIFY(!p.popup()->isVisible());
    QCOMPARE(p.popup()->parentWidget(), &p.host);
}

void TestPanelWidgets::rules_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("state");
    // Adds each row twice, once per layout, with the layout named in the row's title.
    const auto both = [](const char *name, const QString &script, const QString &state) {
        QTest::newRow(qPrintable(u"large: "_s + QString::fromUtf8(name))) << u"大"_s << script << state;
        QTest::newRow(qPrintable(u"small: "_s + QString::fromUtf8(name))) << u"小"_s << script << state;
    };
    // Pop-up entries are shown by text. In the liver's list entry 2 is 脂肪肝 and entry 5 is 肝囊肿, so
    // "#2+" ticks 脂肪肝 while the box itself stays unticked but turns blue.
    both("first tick turns the box blue", u"?肝脏 #2+"_s, u"ticked: - | blue: 肝脏 | pop-up: shown 脂肪肝"_s);
    both("confirm ticks; reopening shows the ticks", u"?肝脏 #2+ #5+ OK ?肝脏"_s,
         u"ticked: 肝脏 | blue: 肝脏 | pop-up: shown 脂肪肝 肝囊肿"_s);
    both("left click unticks, blackens and forgets", u"?肝脏 #2+ #5+ OK -肝脏 ?肝脏"_s,
         u"ticked: - | blue: - | pop-up: shown"_s);
    both("unticking the open organ clears its list", u"+胆囊 ?胆囊 #6+ -胆囊"_s,
         u"ticked: - | blue: - | pop-up: shown"_s);
    // After a pregnancy box resets the uterus, the pop-up is hidden, but its list still shows the
    // uterus's ticked entry 宫内节育环.
    both("early pregnancy resets a blue uterus", u"?子宫 #4+ OK +早孕"_s,
         u"ticked: 早孕 | blue: - | pop-up: hidden 宫内节育环"_s);
    both("ovulation resets both adnexa", u"+右附件 ?左附件 #3+ OK +测排卵"_s,
         u"ticked: 测排卵 | blue: - | pop-up: hidden 多囊卵巢"_s);
    both("an adnexa unticks ovulation only", u"+测排卵 ?左附件 #3+ OK +右附件"_s,
         u"ticked: 右附件 左附件 | blue: 左附件 | pop-up: hidden 多囊卵巢"_s);
    both("ovulation closes the adnexa's list", u"?右附件 #1+ +测排卵"_s,
         u"ticked: 测排卵 | blue: - | pop-up: hidden 卵泡囊肿"_s);
    // CLR empties the list but leaves the box ticked, and the box goes back to black.
    both("clear all entries keeps the tick", u"+胆囊 ?胆囊 #1+ CLR"_s, u"ticked: 胆囊 | blue: - | pop-up: shown"_s);
    both("confirming nothing leaves the box unticked", u"?胆囊 OK"_s, u"ticked: - | blue: - | pop-up: hidden"_s);
    both("no list for ovulation", u"?测排卵"_s, u"ticked: - | blue: - | pop-up: hidden"_s);
    // The second right click changes nothing. The list stays the liver's, so "#1+" ticks the
    // liver's first entry, 肝增大.
    both("right click while open is ignored", u"?肝脏 ?胆囊 #1+"_s, u"ticked: - | blue: 肝脏 | pop-up: shown 肝增大"_s);
    // From here on, rows differ by layout, so each is added for one layout only. The two layouts
    // treat "清空选择" differently while the pop-up is open.
    QTest::newRow("large: clearing keeps the pop-up open") << u"大"_s << u"+胃 ?肝脏 #2+ CL"_s
        << u"ticked: - | blue: - | pop-up: shown 脂肪肝"_s;
    QTest::newRow("large: confirming after clearing ticks nothing") << u"大"_s << u"?肝脏 #2+ CL OK"_s
        << u"ticked: - | blue: - | pop-up: hidden 脂肪肝"_s;
    QTest::newRow("small: clearing closes the pop-up") << u"小"_s << u"+胃 ?肝脏 #2+ CL"_s
        << u"ticked: - | blue: - | pop-up: hidden 脂肪肝"_s;
    // Effusion boxes turn blue when ticked, and a right click on one opens no pop-up.
    QTest::newRow("large: effusion boxes turn blue") << u"大"_s << u"+胸腔积液 +腹腔积液 -腹腔积液 ?胸腔积液"_s
        << u"ticked: 胸腔积液 | blue: 胸腔积液 | pop-up: hidden"_s;
}

void TestPanelWidgets::rules()
{
    QFETCH(QString, prefix);
    QFETCH(QString, script);
    const Panel p(prefix);
    play(p, script);
    // Each row gets a fresh panel. The script's end state is compared with the row's "state"
    // column.
    QTEST(stateOf(p), "state");
}

void TestPanelWidgets::placement_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QPoint>("corner");
    // Expected top-left corners of the pop-up, in host coordinates, after right-clicking the box,
    // for three boxes in each layout.
    QTest::newRow("large 肝脏") << u"大"_s << u"肝脏"_s << QPoint(39, 326);
    QTest::newRow("large 体表检查") << u"大"_s << u"体表检查"_s << QPoint(409, 406);
    QTest::newRow("large 中晚孕") << u"大"_s << u"中晚孕"_s << QPoint(557, 446);
    QTest::newRow("small 肝脏") << u"小"_s << u"肝脏"_s << QPoint(91, 294);
    QTest::newRow("small 左乳房") << u"小"_s << u"左乳房"_s << QPoint(406, 361);
    QTest::newRow("small 中晚孕") << u"小"_s << u"中晚孕"_s << QPoint(280, 394);
}

void TestPanelWidgets::placement()
{
    QFETCH(QString, prefix);
    QFETCH(QString, caption);
    const Panel p(prefix);
    play(p, u"?"_s + caption);
    QVERIFY(p.popup()->isVisible());
    // pos() is relative to the host, the pop-up's parent.
    QTEST(p.popup()->pos(), "corner");
}

void TestPanelWidgets::smallPages()
{
    const Panel p(u"小"_s);
    // The small layout's page container and page buttons carry no layout prefix, so they are found
    // by their full names.
    QStackedWidget *tabs = p.find<QStackedWidget>(u"小模板高级选择夹"_s);
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(p.box(u"肝脏选择框"_s)->isVisible());
    QVERIFY(!p.box(u"肠选择框"_s)->isVisible());

    // 图形按钮1 shows page 1, where the 肠 box lives; page 0 holds the 肝脏 box.
    QTest::mouseClick(p.find<QToolButton>(u"图形按钮1"_s), Qt::LeftButton);
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(p.box(u"肠选择框"_s)->isVisible());
    // After the switch, the other page button does not hold the keyboard focus.
    QVERIFY(!p.find<QToolButton>(u"图形按钮2"_s)->hasFocus());

    play(p, u"?肠"_s);
    // While the 肠 pop-up is open, the page button is ignored and page 1 stays. Once OK closes the
    // pop-up, the same click goes back to page 0.
    QTest::mouseClick(p.find<QToolButton>(u"图形按钮2"_s), Qt::LeftButton);
    QCOMPARE(tabs->currentIndex(), 1);  // ignored while the pop-up is open
    play(p, u"OK"_s);
    QTest::mouseClick(p.find<QToolButton>(u"图形按钮2"_s), Qt::LeftButton);
    QCOMPARE(tabs->currentIndex(), 0);
}

void TestPanelWidgets::generatedTexts_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::newRow("large") << u"大"_s;
    QTest::newRow("small") << u"小"_s;
}

// Each press sends the text generated at that moment, so two presses of
// "快速描述" add the findings twice to the box.
void TestPanelWidgets::generatedTexts()
{
    QFETCH(QString, prefix);
    Panel p(prefix);
    // The lambda captures colour by reference, so flipping it between presses changes the next
    // text without a new setColourReportMode call. The first description ends with the CDFI
    // sentence and the second does not.
    bool colour = true;
    const auto source = [&colour] { return colour; };
    if (p.large)
        p.large->setColourReportMode(source);
    else
        p.small->setColourReportMode(source);
    // Picks whichever layout exists. The spies use the string SIGNAL form, so the same signal
    // names are looked up on either class.
    QWidget *panelWidget = p.large ? static_cast<QWidget *>(p.large) : p.small;
    QSignalSpy described(panelWidget, SIGNAL(descriptionGenerated(QString)));
    QSignalSpy concluded(panelWidget, SIGNAL(conclusionGenerated(QString)));
    QSignalSpy noted(panelWidget, SIGNAL(noteGenerated(QString)));

    play(p, u"+肝脏"_s);
    QTest::mouseClick(p.button(u"快速描述按钮"_s), Qt::LeftButton);
    colour = false;
    QTest::mouseClick(p.button(u"快速描述按钮"_s), Qt::LeftButton);
    QTest::mouseClick(p.button(u"快速结论按钮"_s), Qt::LeftButton);
    QTest::mouseClick(p.button(u"快速备注按钮"_s), Qt::LeftButton);
    // Pressing a generate button does not leave it holding the keyboard focus.
    QVERIFY(!p.button(u"快速备注按钮"_s)->hasFocus());

    QCOMPARE(described.size(), 2);
    QCOMPARE(described[0][0].toString(),
             u"肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。CDFI：上述脏器未探及异常血流信号。"_s);
    QCOMPARE(described[1][0].toString(), u"肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。"_s);
    QCOMPARE(concluded.size(), 1);
    QCOMPARE(concluded[0][0].toString(), u"肝未见明显异常声像。"_s);
    QCOMPARE(noted.size(), 1);
    // Only the start of the note is checked.
    QVERIFY(noted[0][0].toString().startsWith(u"肥胖者及部分老年人"_s));

    // The selection is not changed by generating; "清空选择" empties it.
    QVERIFY(p.box(u"肝脏选择框"_s)->isChecked());
    QTest::mouseClick(p.button(u"清空选择按钮"_s), Qt::LeftButton);
    QVERIFY(!p.box(u"肝脏选择框"_s)->isChecked());
    // With nothing selected, a press still emits, with an empty description.
    QTest::mouseClick(p.button(u"快速描述按钮"_s), Qt::LeftButton);
    QCOMPARE(described.size(), 3);
    QCOMPARE(described[2][0].toString(), QString());
}

QTEST_MAIN(TestPanelWidgets)
#include "tst_panelwidgets.moc"
