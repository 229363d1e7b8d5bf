// The hint tables: the texts built from the state at the moment of the
// move, and the tables' coverage of both layouts.

#include "HintTexts.h"

#include <QTest>

using HintTexts::Action;
using HintTexts::Line;

// Declaring the enums as metatypes lets Action and Line be QTest data columns compared with QTEST
// in rulesOfTheSpecialControls.
Q_DECLARE_METATYPE(HintTexts::Action)
Q_DECLARE_METATYPE(HintTexts::Line)

class TestHintTexts : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs a text already built by HintTexts with the exact text expected; the
    // searchScope rows mix label and edit box, both prefixes, and the captions 关键字, 诊断 and 描述.
    void builtTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("A4") << HintTexts::printButton(true)
                            << QStringLiteral("当前按A4纸规格打印，右击<打印报告>按钮可以设置打印纸张大小。");
        QTest::newRow("16K") << HintTexts::printButton(false)
                             << QStringLiteral("当前按16开纸规格打印，右击<打印报告>按钮可以设置打印纸张大小。");
        QTest::newRow("住院号") << HintTexts::addressCaption(QStringLiteral("住院号"))
                               << QStringLiteral("右击<住院号>标签，可选择“地址/住院号/门诊号/床号/部位”等标题。");
        QTest::newRow("keyword label, all") << HintTexts::searchScope(QStringLiteral("大关键字标签"), QStringLiteral("关键字"))
                                           << QStringLiteral("当前搜索范围为全部项目，可点击调节钮切换搜索范围。");
        QTest::newRow("keyword box, conclusion") << HintTexts::searchScope(QStringLiteral("小关键字编辑框"), QStringLiteral("诊断"))
                                                << QStringLiteral("搜索范围为诊断内容，双击搜索内容输入框可清空其文字。");
        QTest::newRow("exclusion label, findings") << HintTexts::searchScope(QStringLiteral("大排除标签"), QStringLiteral("描述"))
                                                  << QStringLiteral("搜索不含有后面关键字的报告单，当前搜索范围为描述内容。");
        QTest::newRow("exclusion box, all") << HintTexts::searchScope(QStringLiteral("小排除字编辑框"), QStringLiteral("关键字"))
                                           << QStringLiteral("当前搜索范围为全部项目，双击搜索内容输入框可清空其文字。");
        // A caption outside those three makes searchScope give an empty string.
        QTest::newRow("other caption") << HintTexts::searchScope(QStringLiteral("大关键字标签"), QStringLiteral("姓名"))
                                      << QString();
    }
    void builtTexts()
    {
        QFETCH(QString, text);
        QTEST(text, "expected");
    }

    // Rows sit on either side of a threshold in x that differs by layout: 569 and 570 for the
    // large one, 437 and 438 for the small one, where the button goes from hidden to shown.
    void findingsLabel_data()
    {
        QTest::addColumn<bool>("onDemand");
        QTest::addColumn<bool>("small");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("button");  // -1 left alone, 0 hidden, 1 shown
        // With onDemand false, showButton has no value at all, even at x 600.
        QTest::newRow("shown always, right end") << false << false << 600 << -1;
        QTest::newRow("large 569") << true << false << 569 << 0;
        QTest::newRow("large 570") << true << false << 570 << 1;
        QTest::newRow("small 437") << true << true << 437 << 0;
        QTest::newRow("small 438") << true << true << 438 << 1;
    }
    void findingsLabel()
    {
        QFETCH(bool, onDemand);
        QFETCH(bool, small);
        QFETCH(int, x);
        QFETCH(int, button);
        const HintTexts::FindingsHint hint = HintTexts::findingsLabel(onDemand, small, x);
        // An empty optional maps to -1, so one int column covers all three outcomes.
        QCOMPARE(hint.showButton.has_value() ? int(*hint.showButton) : -1, button);
        // The text follows the button: the template text only when it is shown, the findings text
        // when hidden or left alone.
        QCOMPARE(hint.text, button == 1 ? QStringLiteral("单击个人模板按钮可弹出个人模板窗口。")
                                        : QStringLiteral("双击<超声所见>标签可清空超声所见输入框中的内容。"));
    }

    // Every control of one layout has its twin in the other, apart from
    // the few each layout has alone.
    void bothLayoutsCovered()
    {
        // The organ count below dereferences ruleFor for every listed name, so each entry of
        // names() is expected to have a rule.
        const QStringList names = HintTexts::names();
        const QStringList alone = {
            "小模板高级选择夹", "图形按钮1", "图形按钮2", "小导出调节标签", "快捷分组框", "大模板高级选择夹",
            "大个人模板编辑选择框", "大个人备注编辑选择框", "大个人模板树型框", "大个人备注树型框",
            "大个人模板器官编辑框", "大个人模板疾病编辑框", "大个人模板描述编辑框", "大个人模板结论编辑框",
            "大个人模板确认按钮", "大个人模板还原按钮", "大个人备注名称编辑框", "大个人备注内容编辑框",
            "大个人备注确认按钮", "大个人备注还原按钮", "大个人模板器官标签", "大个人模板疾病标签",
            "大个人模板描述标签", "大个人模板结论标签", "大个人备注名称标签", "大个人备注内容标签",
        };
        for (const QString &name : names) {
            if (alone.contains(name))
                continue;
            // Every name outside the list must start with 大 or 小; its twin swaps that first
            // character and keeps the rest, so 大姓名编辑框 pairs with 小姓名编辑框.
            const QChar prefix = name.at(0);
            QVERIFY2(prefix == QChar(u'大') || prefix == QChar(u'小'), qPrintable(name));
            const QString twin = QString(prefix == QChar(u'大') ? u'小' : u'大') + name.mid(1);
            QVERIFY2(HintTexts::ruleFor(twin), qPrintable(name + QStringLiteral(" has no twin")));
        }
        // Controls without a twin still need a rule of their own.
        for (const QString &name : alone)
            QVERIFY2(HintTexts::ruleFor(name), qPrintable(name));

        // Only names beginning with 大 are counted, so the small twins of the same organ controls
        // are not counted a second time; 31 large controls must carry a text beginning with
        // 器官正常单击勾选.
        int organs = 0;
        for (const QString &name : names) {
            const HintTexts::Rule *rule = HintTexts::ruleFor(name);
            if (name.startsWith(u'大') && rule->text.startsWith(QStringLiteral("器官正常单击勾选")))
                ++organs;
        }
        QCOMPARE(organs, 31);
    }

    // Each row names one control, from either layout, and the action, hint line and
    // hidesTemplateButton flag its rule must carry.
    void rulesOfTheSpecialControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Action>("action");
        QTest::addColumn<Line>("line");
        QTest::addColumn<bool>("hidesButton");
        QTest::newRow("name box") << "小姓名编辑框" << Action::Clear << Line::Main << false;
        QTest::newRow("result list") << "大搜索结果超级列表框" << Action::Clear << Line::Main << false;
        QTest::newRow("diagnosis group") << "小诊断分组框" << Action::Clear << Line::Main << true;
        QTest::newRow("findings box") << "大超声所见编辑框" << Action::Show << Line::Main << true;
        QTest::newRow("canvas") << "小诊断画板" << Action::Show << Line::Main << true;
        QTest::newRow("conclusion box") << "大超声提示编辑框" << Action::Show << Line::Main << false;
        QTest::newRow("print") << "小打印记录报告按钮" << Action::PrintButton << Line::Main << false;
        QTest::newRow("address box") << "大地址编辑框" << Action::AddressCaption << Line::Main << false;
        QTest::newRow("main tabs") << "小主高级选择夹" << Action::MainTabs << Line::Main << false;
        QTest::newRow("template tree") << "大个人模板树型框" << Action::Show << Line::Template << false;
        QTest::newRow("note button") << "大个人备注确认按钮" << Action::TemplateMode << Line::Template << false;
        QTest::newRow("note caption") << "大个人备注名称标签" << Action::Clear << Line::Template << false;
        QTest::newRow("picture list") << "大截图超级列表框" << Action::Own << Line::Main << false;
    }
    void rulesOfTheSpecialControls()
    {
        QFETCH(QString, name);
        const HintTexts::Rule *rule = HintTexts::ruleFor(name);
        QVERIFY(rule);
        QTEST(rule->action, "action");
        QTEST(rule->line, "line");
        QTEST(rule->hidesTemplateButton, "hidesButton");
        // A name with no rule gives a null pointer rather than a default rule.
        QVERIFY(!HintTexts::ruleFor(QStringLiteral("大设置页")));
    }
};

QTEST_GUILESS_MAIN(TestHintTexts)
#include "tst_hinttexts.moc"
