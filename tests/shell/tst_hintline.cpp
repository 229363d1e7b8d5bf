// The hint line of the real main window, offscreen: pointer moves sent to
// the window, the texts built from the state of the moment, the on-demand
// personal template button, the template-folder line and the tooltips.

#include "HintLine.h"
#include "HintTexts.h"
#include "ReportActions.h"
#include "WorkstationFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using HintTexts::Line;

namespace {

struct Window : WorkstationFixture
{
    explicit Window(bool small = false, const QByteArray &profile = {})
        : WorkstationFixture(small, profile)
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *tabs = get<QTabWidget>(QStringLiteral("主高级选择夹"));
        for (int i = 1; i < tabs->count() - 1; ++i)
            tabs->setTabEnabled(i, true);
        tabs->setCurrentIndex(1);
    }
    QString hint() const { return get<QLabel>(QStringLiteral("提示透明标签"))->text(); }
    QWidget *control(const QString &name) const { return get<QWidget>(name); }
    void moveOver(const QString &name, QPoint at = {-1, -1}) const
    {
        QWidget *w = control(name);
        QVERIFY2(w && w->isVisible(), qPrintable(name));
        QTest::mouseMove(w, at.x() < 0 ? w->rect().center() : at);
    }
};

} // namespace

class TestHintLine : public QObject
{
    Q_OBJECT
private slots:
    // Seven moves at x = 2, 6, … 26, all at y 10 inside the same label, must emit written only
    // once; staying on one control does not rewrite the line.
    void writtenOnceWhileMovingOverOneControl()
    {
        Window f;
        QSignalSpy written(&f.window->hintLine(), &HintLine::written);
        for (int x = 2; x < 28; x += 4)
            f.moveOver(QStringLiteral("性别标签"), QPoint(x, 10));
        QCOMPARE(written.count(), 1);
        QCOMPARE(f.hint(), QStringLiteral("单击<性别>标签，性别输入框内容在男/女之间互换，双击<性别>标签只显示“女”。"));
        // Over the patient name the line empties, and once more over the label.
        f.moveOver(QStringLiteral("姓名编辑框"));
        // An empty text is still a write: the name edit and then the label again bring the count
        // from 1 to 3.
        QCOMPARE(f.hint(), QString());
        f.moveOver(QStringLiteral("性别标签"));
        QCOMPARE(written.count(), 3);
    }

    void paperAndAddressAtTheMomentOfTheMove_data()
    {
        QTest::addColumn<bool>("small");
        QTest::newRow("small") << true;
        QTest::newRow("large") << false;
    }
    // Runs in both layouts. The paper text is built when the pointer arrives, not when the window
    // is made: after setPaper(true) the button gives the A4 text, after setPaper(false) the 16开
    // text.
    void paperAndAddressAtTheMomentOfTheMove()
    {
        QFETCH(bool, small);
        Window f(small);
        f.window->reportActions().setPaper(true);
        f.moveOver(QStringLiteral("打印诊断报告按钮"));
        QCOMPARE(f.hint(), QStringLiteral("当前按A4纸规格打印，右击<打印报告>按钮可以设置打印纸张大小。"));
        f.window->reportActions().setPaper(false);
        // A second point on the same button (3, 3) makes a fresh move, so the new paper setting
        // shows even though the control under the pointer has not changed.
        f.moveOver(QStringLiteral("打印诊断报告按钮"), QPoint(3, 3));
        QCOMPARE(f.hint(), QStringLiteral("当前按16开纸规格打印，右击<打印报告>按钮可以设置打印纸张大小。"));
        // The button's tooltip is rewritten to the same text as the line.
        QCOMPARE(f.control(QStringLiteral("打印诊断报告按钮"))->toolTip(), f.hint());

        auto *menu = f.window->findChild<QMenu *>(QStringLiteral("地址标识右键"));
        QVERIFY(menu);
        // Action 1 of the address caption menu selects 住院号, and the hint over the address edit
        // then names that caption.
        menu->actions().at(1)->trigger();
        f.moveOver(QStringLiteral("地址编辑框"));
        QCOMPARE(f.hint(), QStringLiteral("右击<住院号>标签，可选择“地址/住院号/门诊号/床号/部位”等标题。"));
    }

    // from is the x inside the findings label where the template button takes over: 438 in the
    // small layout, 570 in the large one.
    void templateButtonOnDemand_data()
    {
        QTest::addColumn<bool>("small");
        QTest::addColumn<int>("from");
        QTest::newRow("small") << true << 438;
        QTest::newRow("large") << false << 570;
    }
    void templateButtonOnDemand()
    {
        QFETCH(bool, small);
        QFETCH(int, from);
        Window f(small);
        QWidget *button = f.control(QStringLiteral("个人模板按钮"));
        const QString clears = QStringLiteral("双击<超声所见>标签可清空超声所见输入框中的内容。");
        QVERIFY(!button->isVisible());
        // One pixel short of from, the label keeps its clearing hint and the button stays hidden.
        f.moveOver(QStringLiteral("超声所见透明标签"), QPoint(from - 1, 5));
        QCOMPARE(f.hint(), clears);
        QVERIFY(!button->isVisible());
        f.moveOver(QStringLiteral("超声所见透明标签"), QPoint(from, 5));
        QVERIFY(button->isVisible());
        QCOMPARE(f.hint(), QStringLiteral("单击个人模板按钮可弹出个人模板窗口。"));
        // The button covers the right end of the label it came from.
        const QPoint atButton = button->mapFromGlobal(f.control(QStringLiteral("超声所见透明标签"))->mapToGlobal(QPoint(from, 5)));
        // The pointer that called the button up lies inside it once shown, so the button covers
        // that right end of the label.
        QVERIFY(button->rect().contains(atButton));
        f.moveOver(QStringLiteral("超声所见编辑框"));
        // Moving onto the findings edit hides the on-demand button and gives the edit's own hint.
        QVERIFY(!button->isVisible());
        QCOMPARE(f.hint(), QStringLiteral("右击<超声所见输入框>可设置输入字体大小，或选择清空其内容。"));

        f.moveOver(QStringLiteral("超声所见透明标签"), QPoint(from + 2, 5));
        QVERIFY(button->isVisible());
        f.moveOver(QStringLiteral("诊断画板"));
        QVERIFY(!button->isVisible());
        f.moveOver(QStringLiteral("超声所见透明标签"), QPoint(from + 2, 5));
        // Leaving for the canvas or for the tab bar hides the button again; the tab bar also
        // empties the line.
        QTest::mouseMove(f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->tabBar());
        QVERIFY(!button->isVisible());
        QCOMPARE(f.hint(), QString());
    }

    void templateButtonAlwaysShown()
    {
        // A profile whose [set] xsanniu key holds these bytes keeps the button shown from the
        // start: the label's left end still gives the clearing hint, and moving to the edit does
        // not hide it.
        Window f(false, QByteArray("[set]\r\nxsanniu=\xcf\xd4\xca\xbe\r\n"));
        QWidget *button = f.control(QStringLiteral("个人模板按钮"));
        QVERIFY(button->isVisible());
        f.moveOver(QStringLiteral("超声所见透明标签"), QPoint(10, 5));
        QCOMPARE(f.hint(), QStringLiteral("双击<超声所见>标签可清空超声所见输入框中的内容。"));
        f.moveOver(QStringLiteral("超声所见编辑框"));
        QVERIFY(button->isVisible());
    }

    // The personal template pages bring their controls by name; the
    // template-folder line speaks for them by the page's edit check box.
    void templateFolderLine()
    {
        Window f;
        QLabel *line = f.get<QLabel>(QStringLiteral("模板夹提示透明标签"));
        QVERIFY(line);
        QCOMPARE(line->objectName(), QStringLiteral("模板夹提示透明标签"));
        QWidget *page = f.control(QStringLiteral("诊断页"));
        // The check box and organ edit are made here on 诊断页 with the names the template pages use;
        // the folder line picks them up by name alone.
        auto *edit = new QCheckBox(QStringLiteral("修改或添加个人模板"), page);
        edit->setObjectName(QStringLiteral("大个人模板编辑选择框"));
        // Tristate lets the test try the partial state, which reads like checked.
        edit->setTristate(true);
        edit->setGeometry(20, 600, 150, 20);
        auto *organ = new QLineEdit(page);
        organ->setObjectName(QStringLiteral("大个人模板器官编辑框"));
        organ->setGeometry(200, 600, 100, 20);
        edit->show();
        organ->show();
        f.moveOver(QStringLiteral("性别标签"));
        // The main line's text over 性别标签 is kept to show that the folder line's moves leave it
        // alone.
        const QString mainText = f.hint();

        QTest::mouseMove(organ);
        // Unchecked, the organ edit gives the everyday-calling text.
        QCOMPARE(line->text(), QStringLiteral("当前调用状态下修改文字不影响原模板。双击器官输入框可清空其内容。"));
        edit->setCheckState(Qt::Checked);
        // Each move uses a new point, so the edit check box's state is read again at every move
        // over the same edit.
        QTest::mouseMove(organ, QPoint(4, 4));
        QCOMPARE(line->text(), QStringLiteral("每个模板保存后，模板树没有的项目会自动添加，同名的项目将覆盖更新。"));
        edit->setCheckState(Qt::PartiallyChecked);
        QTest::mouseMove(organ, QPoint(8, 4));
        QCOMPARE(line->text(), QStringLiteral("每个模板保存后，模板树没有的项目会自动添加，同名的项目将覆盖更新。"));
        QTest::mouseMove(edit);
        QCOMPARE(line->text(), QStringLiteral("勾选用于修改或添加个人模板。取消勾选即恢复到个人模板日常调用状态。"));
        QCOMPARE(f.hint(), mainText);
        // The main tab control on 诊断 empties both lines.
        QTest::mouseMove(f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->tabBar());
        QCOMPARE(line->text(), QString());
        // Over the main tab bar both lines end empty.
        QCOMPARE(f.hint(), QString());

        Window small(true);
        // The small layout has no folder line.
        QVERIFY(!small.get<QLabel>(QStringLiteral("模板夹提示透明标签")));
    }

    void pictureListKeepsItsOwnHint()
    {
        Window f;
        // Text set through showHint stays while the pointer is over the picture list, and is
        // cleared only by a control whose rule empties it.
        f.window->showHint(QStringLiteral("图片列表中的图片可以直接拖放到诊断图片框中。双击图片列表框中某图片，可展开查看该图片。"));
        f.moveOver(QStringLiteral("截图超级列表框"));
        QVERIFY(f.hint().startsWith(QStringLiteral("图片列表中的图片")));
        f.moveOver(QStringLiteral("姓名标签"));
        QCOMPARE(f.hint(), QString());
    }

    void everyFixedHintIsAlsoATooltip_data()
    {
        QTest::addColumn<bool>("small");
        QTest::newRow("small") << true;
        QTest::newRow("large") << false;
    }
    // Walks every child widget in both layouts; each widget whose name has a rule with
    // Action::Show must carry the rule's text as its tooltip.
    void everyFixedHintIsAlsoATooltip()
    {
        QFETCH(bool, small);
        Window f(small);
        int checked = 0;
        for (QWidget *w : f.window->findChildren<QWidget *>()) {
            const HintTexts::Rule *rule = HintTexts::ruleFor(w->objectName());
            if (!rule || rule->action != HintTexts::Action::Show)
                continue;
            QCOMPARE(w->toolTip(), rule->text);
            ++checked;
        }
        // 31 organ boxes and 3 more of the panel, 11 of the form, 9 of the
        // capture controls, the logo check box, the search name.
        QVERIFY2(checked >= 55, qPrintable(QString::number(checked)));
        // The findings label's tooltip is the clearing text, not the template-button text that its
        // right end can show.
        QCOMPARE(f.control(QStringLiteral("超声所见透明标签"))->toolTip(),
                 QStringLiteral("双击<超声所见>标签可清空超声所见输入框中的内容。"));
    }
};

QTEST_MAIN(TestHintLine)
#include "tst_hintline.moc"
