// On a real X server: the pointer is moved over every named control of both
// layouts and the hint line must show that control's text from the hint
// tables; the quick panel's buttons are pressed with real clicks and keys.
// Screenshots of the settings page in both layouts.

#include "HintLine.h"
#include "HintTexts.h"
#include "WorkstationFixture.h"

#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

using HintTexts::Action;

namespace {

bool xdo(const QStringList &args)
{
    // True only when xdotool starts and exits with 0. A missing binary or a crash gives a negative
    // code and so false.
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// A real button press at a point of a widget.
bool click(QWidget *w, QPoint at, const QString &button = QStringLiteral("1"))
{
    const QPoint g = w->mapToGlobal(at);
    // Moves the real pointer to the widget point in global coordinates, then presses the X button:
    // "1" is left, "3" right.
    return xdo({QStringLiteral("mousemove"), QString::number(g.x()), QString::number(g.y()), QStringLiteral("click"), button});
}

// The control whose hint a pointer at that global point gives.
QWidget *speaker(QWidget *window, QPoint global)
{
    // Walks up from the widget under the point, stopping before the window, and returns the
    // innermost widget with a hint rule. A child without a rule therefore speaks for its named
    // ancestor; the result is null when none has one.
    for (QWidget *w = QApplication::widgetAt(global); w && w != window; w = w->parentWidget()) {
        if (HintTexts::ruleFor(w->objectName()))
            return w;
    }
    return nullptr;
}

// A point of the control where the pointer reaches it and not another one.
std::optional<QPoint> reachable(QWidget *window, QWidget *control)
{
    const QRect r = control->rect();
    // Tries a 5×5 grid at 50, 30, 70, 10 and 90 % of each side, centre first, and returns the
    // first point whose speaker is the control itself.
    for (int fy : {2, 1, 3, 0, 4}) {
        for (int fx : {2, 1, 3, 0, 4}) {
            // Integer division rounds down: for a width of 101, fx 2 gives 100*5/10 = 50 and fx 0
            // gives 10.
            const QPoint local(r.left() + (r.width() - 1) * (2 * fx + 1) / 10, r.top() + (r.height() - 1) * (2 * fy + 1) / 10);
            const QPoint g = control->mapToGlobal(local);
            if (speaker(window, g) == control)
                return g;
        }
    }
    // Reached when every grid point speaks for another control, for example where a sibling covers
    // this one.
    return std::nullopt;
}

struct Walk
{
    // Counts the controls whose hint was verified.
    int walked = 0;
    // Names the controls that no grid point reached in some pass. They may still be walked later.
    QStringList unreachable;
};

} // namespace

class TestHintWalk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs a real X server");
    }

    void everyNamedControl_data()
    {
        QTest::addColumn<bool>("small");
        QTest::newRow("small") << true;
        QTest::newRow("large") << false;
    }
    void everyNamedControl()
    {
        QFETCH(bool, small);
        WorkstationFixture f(small);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        auto *tabs = f.get<QTabWidget>(QStringLiteral("主高级选择夹"));
        // Every tab except the first and the last is enabled, so their pages can be walked without
        // logging in.
        for (int i = 1; i < tabs->count() - 1; ++i)
            tabs->setTabEnabled(i, true);
        auto *line = f.get<QLabel>(QStringLiteral("提示透明标签"));
        QLabel *templateLine = f.get<QLabel>(QStringLiteral("模板夹提示透明标签"));
        Walk walk;
        QSet<QString> seen;

        // Each pass checks only visible controls with a rule, skipping Own actions and any name
        // already in seen. A control verified in an earlier pass is therefore not walked again.
        const auto walkVisible = [&] {
            QTest::qWait(50);
            for (QWidget *w : f.window->findChildren<QWidget *>()) {
                const HintTexts::Rule *rule = HintTexts::ruleFor(w->objectName());
                if (!rule || rule->action == Action::Own || !w->isVisible() || seen.contains(w->objectName()))
                    continue;
                const std::optional<QPoint> at = reachable(f.window.get(), w);
                if (!at) {
                    walk.unreachable << w->objectName();
                    continue;
                }
                // Each rule names which of the two hint labels it writes to.
                QLabel *target = rule->line == HintTexts::Line::Main ? line : templateLine;
                QVERIFY(target);
                QString expected;
                // The expected text comes from the action. It is the rule's text, the print-button
                // text for the a4Paper setting, a caption from 地址标签's current text, or a
                // search-scope text from the control's name and 关键字标签. Every other action expects
                // an empty line.
                switch (rule->action) {
                case Action::Show:
                    expected = rule->text;
                    break;
                case Action::PrintButton:
                    expected = HintTexts::printButton(f.ws->settings().a4Paper);
                    break;
                case Action::AddressCaption:
                    expected = HintTexts::addressCaption(f.get<QLabel>(QStringLiteral("地址标签"))->text());
                    break;
                case Action::FindingsLabel:
                    // Where the label is reached here the button stays away.
                    QVERIFY(w->mapFromGlobal(*at).x() < (small ? 438 : 570));
                    expected = HintTexts::findingsLabelClears();
                    break;
                case Action::SearchScope:
                    expected = HintTexts::searchScope(w->objectName(), f.get<QLabel>(QStringLiteral("关键字标签"))->text());
                    break;
                case Action::TemplateMode:
                    continue;  // depends on the personal pages' check boxes: tested offscreen
                default:
                    break;  // the controls that clear
                }
                // The line is set to a dash first, so an old matching text cannot satisfy the
                // comparison early, and an empty expectation proves the line was cleared.
                target->setText(QStringLiteral("—"));
                // QCursor::setPos moves the real X pointer, so the window receives genuine enter
                // and move events.
                QCursor::setPos(*at);
                QTRY_COMPARE_WITH_TIMEOUT(target->text(), expected, 2000);
                // A non-empty hint must also be the control's tool tip; the findings label is
                // exempt.
                if (!expected.isEmpty() && rule->action != Action::FindingsLabel)
                    QCOMPARE(w->toolTip(), expected);
                seen.insert(w->objectName());
                ++walk.walked;
            }
        };
        // On the small layout, page 1 is walked again after 图形按钮1 is clicked, so controls visible
        // only after that click are checked too.
        for (int page : {1, 2, 3}) {
            tabs->setCurrentIndex(page);
            walkVisible();
            if (page == 1 && small) {
                QTest::mouseClick(f.window->findChild<QWidget *>(QStringLiteral("图形按钮1")), Qt::LeftButton);
                walkVisible();
            }
        }
        qInfo("%s layout: %d controls walked; not reachable by the pointer: %s", small ? "small" : "large", walk.walked,
              qPrintable(walk.unreachable.join(QLatin1Char(' '))));
        QVERIFY(walk.walked >= (small ? 75 : 70));
        // An unreachable entry passes if the same name was walked in another pass or on another
        // page. A name never reached fails.
        for (const QString &name : std::as_const(walk.unreachable))
            QVERIFY2(seen.contains(name), qPrintable(name + QStringLiteral(" cannot be reached by the pointer")));

        const QString shots = QStringLiteral(QCWS_SCREENSHOT_DIR);
        QDir().mkpath(shots);
        // On demand, the personal template button over the findings label's right end.
        tabs->setCurrentIndex(1);
        QWidget *findings = f.get<QWidget>(QStringLiteral("超声所见透明标签"));
        QWidget *button = f.get<QWidget>(QStringLiteral("个人模板按钮"));
        // The pointer is placed near the findings label's right end to bring up the personal
        // template button, then moved into the findings edit box, which must hide it again.
        QCursor::setPos(findings->mapToGlobal(QPoint(small ? 450 : 590, findings->height() / 2)));
        QTRY_VERIFY(button->isVisible());
        QTRY_COMPARE(line->text(), QStringLiteral("单击个人模板按钮可弹出个人模板窗口。"));
        QVERIFY(f.window->grab().save(shots + (small ? QStringLiteral("/small-hint-button.png") : QStringLiteral("/large-hint-button.png"))));
        QCursor::setPos(f.get<QWidget>(QStringLiteral("超声所见编辑框"))->mapToGlobal(QPoint(100, 50)));
        QTRY_VERIFY(!button->isVisible());

        tabs->setCurrentWidget(f.get<QWidget>(QStringLiteral("设置页")));
        QTest::qWait(100);
        QVERIFY(f.window->grab().save(shots + (small ? QStringLiteral("/small-settings.png") : QStringLiteral("/large-settings.png"))));
    }

    // A real click on "快速描述" and then Space must not add the findings a
    // second time: the button does not keep the keyboard focus.
    void quickButtonsGiveTheFocusAway_data()
    {
        QTest::addColumn<bool>("small");
        QTest::addColumn<QString>("button");
        // Four buttons times two layouts gives eight rows, named like "small 快速描述按钮".
        for (const char *name : {"清空选择按钮", "快速描述按钮", "快速结论按钮", "快速备注按钮"}) {
            QTest::addRow("small %s", name) << true << QString::fromUtf8(name);
            QTest::addRow("large %s", name) << false << QString::fromUtf8(name);
        }
    }
    void quickButtonsGiveTheFocusAway()
    {
        QFETCH(bool, small);
        QFETCH(QString, button);
        WorkstationFixture f(small);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        auto *tabs = f.get<QTabWidget>(QStringLiteral("主高级选择夹"));
        // Only tab 1 is enabled, so the form page is used without logging in.
        tabs->setTabEnabled(1, true);
        tabs->setCurrentIndex(1);
        const QString p = small ? QStringLiteral("小") : QStringLiteral("大");
        auto *liver = f.window->findChild<QWidget *>(p + QStringLiteral("肝脏选择框"));
        // A real left click 6 px from the liver box's left edge, half way down. QTRY_VERIFY waits
        // until organ entry 8 reports selected.
        QVERIFY(click(liver, QPoint(6, liver->height() / 2)));
        QTRY_VERIFY(f.ws->organSelection().isSelected(8));

        auto *pressed = f.window->findChild<QPushButton *>(p + button);
        QVERIFY(pressed);
        QVERIFY(click(pressed, pressed->rect().center()));
        // Waiting until the button is no longer down makes sure the release has been processed
        // before the focus is checked.
        QTRY_VERIFY(!pressed->isDown());
        QTest::qWait(100);
        // Reads the three edit boxes, so their contents before and after Space can be compared.
        const auto texts = [&] {
            QStringList out;
            for (const char *box : {"超声所见编辑框", "超声提示编辑框", "备注编辑框"})
                out << f.get<QPlainTextEdit>(QString::fromUtf8(box))->toPlainText();
            return out;
        };
        const QStringList after = texts();
        QVERIFY2(QApplication::focusWidget() != pressed, qPrintable(button));
        QVERIFY(QApplication::focusWidget());
        // Space goes to the focus widget. Had the button kept the focus, Space would press it
        // again and change the boxes.
        QVERIFY(xdo({QStringLiteral("key"), QStringLiteral("space")}));
        QTest::qWait(200);
        QCOMPARE(texts(), after);
        // The liver stays selected after every button except 清空选择按钮.
        QCOMPARE(f.ws->organSelection().isSelected(8), button != QStringLiteral("清空选择按钮"));
    }

    void smallPagesKeepStillUnderCtrlTab()
    {
        WorkstationFixture f(true);
        f.window->show();
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        auto *tabs = f.get<QTabWidget>(QStringLiteral("主高级选择夹"));
        tabs->setTabEnabled(1, true);
        tabs->setCurrentIndex(1);
        auto *pages = f.window->findChild<QStackedWidget *>(QStringLiteral("小模板高级选择夹"));
        QVERIFY(pages);
        auto *liver = f.window->findChild<QWidget *>(QStringLiteral("小肝脏选择框"));
        // Button "3" is a right click, which opens the small disease pop-up.
        QVERIFY(click(liver, QPoint(6, liver->height() / 2), QStringLiteral("3")));
        auto *popup = f.window->findChild<QWidget *>(QStringLiteral("小疾病选择外形框"));
        QTRY_VERIFY(popup->isVisible());
        // With the stacked pages focused, Ctrl+Tab must leave page 0 current.
        pages->setFocus();
        QVERIFY(xdo({QStringLiteral("key"), QStringLiteral("ctrl+Tab")}));
        QTest::qWait(200);
        QCOMPARE(pages->currentIndex(), 0);
        // (Ctrl+Tab still turns the main tab control's pages.)
        tabs->setCurrentIndex(1);
        QTRY_VERIFY(popup->isVisible());

        // A click on a disease's name ticks it; on its square too, once.
        auto *list = popup->findChild<QListWidget *>();
        QVERIFY(list && list->count() > 2);
        QListWidgetItem *first = list->item(0);
        const QRect r = list->visualItemRect(first);
        // The click lands 10 px inside the item's right edge, on the name rather than the check
        // square.
        QVERIFY(click(list->viewport(), QPoint(r.right() - 10, r.center().y())));
        QTRY_COMPARE(first->checkState(), Qt::Checked);
        // A second click, not a double click (which, on the name as on the square, counts once).
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QVERIFY(click(list->viewport(), QPoint(r.right() - 10, r.center().y())));
        QTRY_COMPARE(first->checkState(), Qt::Unchecked);
        QListWidgetItem *second = list->item(1);
        const QRect r2 = list->visualItemRect(second);
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = r2;
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        // The check square is located through the active style, using an item option with a check
        // indicator, so the click hits it whatever style is in use.
        const QRect square = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        QVERIFY(click(list->viewport(), square.center()));
        QTRY_COMPARE(second->checkState(), Qt::Checked);
        // Checking again after 200 ms shows that the click on the square ticked the item once and
        // nothing unticked it afterwards.
        QTest::qWait(200);
        QCOMPARE(second->checkState(), Qt::Checked);
    }
};

QTEST_MAIN(TestHintWalk)
#include "tst_hintwalk.moc"
