// The personal template pages and window on a real X server: drawn and
// saved as screenshots, every control inside its page and clear of the
// others, and the tree's menu opened by a right press at its place.

#include "NotePane.h"
#include "PersonalPane.h"
#include "PersonalTemplateWindow.h"
#include "PersonalTemplates.h"
#include "PersonalView.h"
#include "TemplatePane.h"
#include "WorkstationFixture.h"

#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

// Each test drives the fixture's main window, screenshots go to the build's screenshot directory,
// and every test is skipped off the X11 (xcb) platform.
class TestPersonalScreen : public QObject
{
    Q_OBJECT

    // Every named control of a page lies inside the page and overlaps none of the others.
    static void checkPage(QWidget *page)
    {
        // Only direct children with an object name count, so unnamed helpers such as layout
        // spacers or internal widgets are ignored.
        QList<QWidget *> controls;
        for (QWidget *w : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!w->objectName().isEmpty())
                controls << w;
        }
        // A page with fewer than eight named controls fails, so an empty or unbuilt page cannot
        // pass trivially.
        QVERIFY(controls.size() >= 8);
        for (QWidget *w : controls) {
            // Direct children's geometry is in page coordinates, which is why it can be compared
            // with the page's own rect.
            QVERIFY2(page->rect().contains(w->geometry()), qPrintable(w->objectName()));
            for (QWidget *other : controls) {
                // Each pair is checked from both sides, and the failure message names both
                // controls.
                if (other != w)
                    QVERIFY2(!w->geometry().intersects(other->geometry()), qPrintable(w->objectName() + " / " + other->objectName()));
            }
        }
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs a real X server");
    }

    void pagesAndWindow()
    {
        WorkstationFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        const QString shots = QStringLiteral(QCWS_SCREENSHOT_DIR);
        QDir().mkpath(shots);
        // Main tab 1 is enabled before being made current, so the personal-template view can be
        // shown.
        auto *main = f.get<QTabWidget>(QStringLiteral("主高级选择夹"));
        main->setTabEnabled(1, true);
        main->setCurrentIndex(1);
        auto *tabs = f.get<QTabWidget>(QStringLiteral("模板高级选择夹"));
        PersonalView *page = f.window->personalTemplates().page();
        QTreeView *tree = page->templates().tree();
        tabs->setCurrentIndex(1);
        tree->expand(tree->model()->index(0, 0));
        // The current row is the first template under the first organ, which is why the organ is
        // expanded first.
        tree->setCurrentIndex(tree->model()->index(0, 0, tree->model()->index(0, 0)));
        // Shown: the page is up and the chosen template's text is in its box.
        QTRY_VERIFY(tabs->widget(1)->isVisible() && !page->templates().tree()->visualRect(tree->currentIndex()).isEmpty());
        checkPage(tabs->widget(1));
        QVERIFY(f.window->grab().save(shots + QStringLiteral("/large-personal-templates.png")));
        tabs->setCurrentIndex(2);
        QTRY_VERIFY(tabs->widget(2)->isVisible());
        page->notes().tree()->setCurrentIndex(page->notes().tree()->model()->index(0, 0));
        QTRY_VERIFY(!page->notes().tree()->visualRect(page->notes().tree()->currentIndex()).isEmpty());
        checkPage(tabs->widget(2));
        QVERIFY(f.window->grab().save(shots + QStringLiteral("/large-personal-notes.png")));

        // The button is shown first so that the click reaches a visible widget.
        f.get<QPushButton>(QStringLiteral("个人模板按钮"))->show();
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("个人模板按钮")), Qt::LeftButton);
        PersonalTemplateWindow *w = f.window->personalTemplates().window();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        // The template window must open at exactly 923 × 375.
        QCOMPARE(w->size(), QSize(923, 375));
        auto *windowTabs = w->findChild<QTabWidget *>(QStringLiteral("窗高级选择夹"));
        windowTabs->setCurrentIndex(1);
        // Each page is checked only after it is visible, once its layout has settled.
        QTRY_VERIFY(windowTabs->widget(1)->isVisible());
        checkPage(windowTabs->widget(1));
        windowTabs->setCurrentIndex(0);
        QTRY_VERIFY(windowTabs->widget(0)->isVisible());
        checkPage(windowTabs->widget(0));
        TemplatePane &pane = w->view().templates();
        QTreeView *wtree = pane.tree();
        wtree->expand(wtree->model()->index(2, 0));
        // The target is the second template under the third organ.
        const QModelIndex target = wtree->model()->index(1, 0, wtree->model()->index(2, 0));
        // The visual rect is in viewport coordinates, so the point is mapped through the viewport
        // below.
        const QPoint at = wtree->visualRect(target).center();
        // A real right click of the X server's pointer.
        const QPoint global = wtree->viewport()->mapToGlobal(at);
        // Button 3 is the right button. A nonzero exit, including `xdotool` not starting, fails
        // the comparison.
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(global.x()),
                                                              QString::number(global.y()), QStringLiteral("click"), QStringLiteral("3")}),
                 0);
        QTRY_VERIFY(pane.treeMenu()->isVisible());
        // The right press also makes the pressed row current.
        QCOMPARE(wtree->currentIndex(), target);
        const QPoint mouse = wtree->viewport()->mapToGlobal(at);
        // The menu's place must equal `menuPlace` given the tree's global top edge and the
        // pointer's global position.
        QCOMPARE(pane.treeMenu()->pos(), PersonalPane::menuPlace(wtree->mapToGlobal(QPoint()).y(), mouse));
        QVERIFY(QTest::qWaitForWindowExposed(pane.treeMenu()));
        QVERIFY(w->grab().save(shots + QStringLiteral("/personal-window.png")));
        // The menu is closed so it does not outlive the window.
        pane.treeMenu()->close();
    }
};

QTEST_MAIN(TestPersonalScreen)
#include "tst_personalscreen.moc"
