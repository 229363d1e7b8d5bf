// The 知识 and 帮助 pages of the real main window: the help file restored
// when they come to the front, each radio button showing its page from
// inside the .chm, links and pictures resolved inside the browser.

#include "FileBytes.h"
#include "HelpBrowser.h"
#include "HelpFile.h"
#include "HelpFileKeeper.h"
#include "HelpPageTable.h"
#include "HelpPages.h"
#include "WorkstationFixture.h"

#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Queues the database path on the scripted prompt before 新建数据库按钮 is clicked, so the prompt has a
// file name to give when the button asks for one. Only then is 确定登录按钮 clicked, and the QVERIFY
// checks that the workstation reports a login.
void logIn(WorkstationFixture &f)
{
    f.prompt.fileNames.enqueue(f.db(QStringLiteral("exams")));
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("新建数据库按钮")), Qt::LeftButton);
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
    QVERIFY(f.ws->loggedIn());
}

// Every picture of the shown page, loaded the way the browser loads it.
int loadedPictures(HelpBrowser *browser)
{
    // Walks every fragment of every block and sends each image name back through the browser's own
    // loadResource, the path the browser uses to draw it. A page with two pictures that both load
    // gives 2; a page where any picture fails gives -1.
    int count = 0;
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QVariant image = browser->loadResource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
            // Returns -1 at once instead of skipping the picture. Otherwise a page with one
            // missing picture could still match a smaller count, and the failure would go unseen.
            if (image.userType() != QMetaType::QImage || qvariant_cast<QImage>(image).isNull())
                return -1;
            ++count;
        }
    }
    return count;
}

} // namespace

class TestHelpPages : public QObject
{
    Q_OBJECT
private slots:
    void eachButtonShowsItsPage_data()
    {
        // Each row is one layout, one tab and one button. Tab 4 takes its buttons from
        // HelpPageTable::knowledge() and tab 5 from help(), so the rows cover both layouts of both
        // tables.
        QTest::addColumn<bool>("small");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("page");
        for (bool small : {true, false}) {
            for (int tab : {4, 5}) {
                for (const HelpPageButton &b : tab == 4 ? HelpPageTable::knowledge() : HelpPageTable::help()) {
                    QTest::addRow("%s %s", small ? "small" : "large", qPrintable(b.caption))
                        << small << tab << b.control << b.page;
                }
            }
        }
    }
    void eachButtonShowsItsPage()
    {
        QFETCH(bool, small);
        QFETCH(int, tab);
        QFETCH(QString, control);
        QFETCH(QString, page);
        // The flag picks the small or large layout. The layout decides the 小/大 prefix on every
        // control and browser name checked below.
        WorkstationFixture f(small);
        logIn(f);
        // The window is shown and exposed first because the click below is aimed at a point inside
        // the radio button, which needs real geometry.
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->setCurrentWidget(f.get<QWidget>(tab == 4 ? QStringLiteral("知识页") : QStringLiteral("帮助页")));
        auto *radio = f.get<QRadioButton>(control);
        QVERIFY(radio);
        // The table gives the control name without its layout prefix. get() resolves it to the
        // widget named 小 or 大 plus that name, and this check relies on that.
        QCOMPARE(radio->objectName(), (small ? QStringLiteral("小") : QStringLiteral("大")) + control);
        // On the indicator: a radio button takes clicks on its indicator and caption only.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
        QVERIFY(radio->isChecked());

        // The browser name is built the same way as the control name: the layout prefix, then the
        // browser of the chosen tab.
        const QString browserName = (small ? QStringLiteral("小") : QStringLiteral("大"))
            + (tab == 4 ? QStringLiteral("知识超文本浏览框") : QStringLiteral("帮助超文本浏览框"));
        auto *browser = f.window->findChild<HelpBrowser *>(browserName);
        QVERIFY(browser);
        // The source is the its: scheme, the help file path, "::" and the page. For the page
        // /帮助首页.htm that gives its:<help file>::/帮助首页.htm.
        QCOMPARE(browser->source().toString(), QStringLiteral("its:") + f.paths.helpFile + QStringLiteral("::") + page);
        // The page's own title, read from inside the .chm, and its style sheet applied.
        const QString html = QString::fromUtf8(*HelpFile(f.paths.helpFile).read(page));
        // Takes the text of the first <h1> only. A page without one leaves the title empty, and
        // the next check fails.
        const QString title = QRegularExpression(QStringLiteral("<h1>([^<]+)</h1>")).match(html).captured(1);
        QVERIFY(!title.isEmpty());
        QVERIFY2(browser->toPlainText().contains(title), qPrintable(title));
        // A fixed text that every page in both tables is expected to contain.
        QVERIFY(browser->toPlainText().contains(QStringLiteral("晴川超声工作站")));
        // The number of pictures loaded must equal the number of "<img " tags in the raw HTML. A
        // -1 from a failed load never matches.
        QCOMPARE(loadedPictures(browser), int(html.count(QStringLiteral("<img "))));
    }

    // 帮助 is usable before the first login: the file is laid down on the
    // first visit, altered bytes are replaced on the next one, an identical
    // file is not written.
    void helpTabRestoresTheFile()
    {
        WorkstationFixture f(false);
        auto *tabs = f.get<QTabWidget>(QStringLiteral("主高级选择夹"));
        // The file must be absent beforehand, so that Written on the first visit is a real write
        // and not a report on an existing copy. No login happens in this test.
        QVERIFY(!QFile::exists(f.paths.helpFile));
        tabs->setCurrentWidget(f.get<QWidget>(QStringLiteral("帮助页")));
        QCOMPARE(f.window->helpPages().lastRestore(), HelpFileKeeper::Outcome::Written);
        QCOMPARE(readAll(f.paths.helpFile), HelpFileKeeper::builtIn(false).data);
        auto *browser = f.window->helpPages().browser(HelpPages::Page::Help);
        QVERIFY(browser->source().toString().endsWith(QStringLiteral("::/帮助首页.htm")));
        QVERIFY(browser->toPlainText().contains(QStringLiteral("欢迎使用晴川超声工作站")));

        // Leaving the tab and coming back triggers another restore. The file is untouched, so the
        // outcome must be Unchanged.
        tabs->setCurrentIndex(0);
        tabs->setCurrentWidget(f.get<QWidget>(QStringLiteral("帮助页")));
        QCOMPARE(f.window->helpPages().lastRestore(), HelpFileKeeper::Outcome::Unchanged);

        QByteArray bytes = readAll(f.paths.helpFile);
        // XOR with 0x20 changes exactly one byte and keeps the length. Only a comparison of the
        // contents can catch the change.
        bytes[100] = char(bytes[100] ^ 0x20);
        QFile out(f.paths.helpFile);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        // 技术支持 is checked before the next visit. The browser must then show that page from the
        // rewritten file, not the home page.
        f.get<QRadioButton>(QStringLiteral("技术支持单选框"))->setChecked(true);
        tabs->setCurrentIndex(0);
        tabs->setCurrentWidget(f.get<QWidget>(QStringLiteral("帮助页")));
        QCOMPARE(f.window->helpPages().lastRestore(), HelpFileKeeper::Outcome::Written);
        QCOMPARE(readAll(f.paths.helpFile), HelpFileKeeper::builtIn(false).data);
        QVERIFY(browser->source().toString().endsWith(QStringLiteral("::/技术支持.htm")));

        // Deleting the file outright is a third case: the next visit lays it down again and shows
        // a page from it.
        QVERIFY(QFile::remove(f.paths.helpFile));
        tabs->setCurrentIndex(0);
        tabs->setCurrentWidget(f.get<QWidget>(QStringLiteral("帮助页")));
        QCOMPARE(readAll(f.paths.helpFile), HelpFileKeeper::builtIn(false).data);
        QVERIFY(browser->toPlainText().contains(QStringLiteral("常见问题")));
    }

    // The other layout's copy left by an earlier run is replaced by the
    // running layout's on the first visit to 知识.
    void layoutSwitchRewritesTheFile_data()
    {
        QTest::addColumn<bool>("small");
        QTest::newRow("small after large") << true;
        QTest::newRow("large after small") << false;
    }
    void layoutSwitchRewritesTheFile()
    {
        QFETCH(bool, small);
        WorkstationFixture f(small);
        QFile out(f.paths.helpFile);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Writes the other layout's built-in copy first, so the file exists but holds the wrong
        // bytes for the running layout.
        out.write(HelpFileKeeper::builtIn(!small).data);
        out.close();
        logIn(f);
        f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->setCurrentWidget(f.get<QWidget>(QStringLiteral("知识页")));
        // The bytes differ from builtIn(small), so the visit reports Written and not Unchanged.
        QCOMPARE(f.window->helpPages().lastRestore(), HelpFileKeeper::Outcome::Written);
        QCOMPARE(readAll(f.paths.helpFile), HelpFileKeeper::builtIn(small).data);
        // 参考值.htm is the page the knowledge browser shows after the restore.
        QVERIFY(f.window->helpPages().browser(HelpPages::Page::Knowledge)->source().toString().endsWith(QStringLiteral("::/参考值.htm")));
    }

    // A click on a link inside a page opens the linked page from the same file.
    void linksWorkInsideTheBrowser()
    {
        WorkstationFixture f(false);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->setCurrentWidget(f.get<QWidget>(QStringLiteral("帮助页")));
        auto *browser = f.window->helpPages().browser(HelpPages::Page::Help);
        // find returns a cursor that selects the first occurrence of the link text. A null cursor
        // means the text is not on the page.
        QTextCursor link = browser->document()->find(QStringLiteral("设备连接"));
        QVERIFY(!link.isNull());
        QVERIFY(link.charFormat().isAnchor());
        // Moves the cursor one character into the link. Its rectangle then lies inside the anchor
        // and not on the boundary with the text before it.
        link.setPosition(link.selectionStart() + 1);
        const QPoint at = browser->cursorRect(link).center();
        // The click goes to the viewport, the widget that receives a text browser's mouse events.
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
        // QTRY_VERIFY polls, because the linked page may load after the click returns.
        QTRY_VERIFY(browser->source().toString().endsWith(QStringLiteral("::/物理连接.htm")));
        QVERIFY(browser->source().toString().startsWith(QStringLiteral("its:") + f.paths.helpFile + QStringLiteral("::")));
        QVERIFY(browser->toPlainText().contains(QStringLiteral("连接视频")));
        // The linked page carries exactly one picture, and it must load through the same help
        // file.
        QCOMPARE(loadedPictures(browser), 1);
    }
};

// QTEST_MAIN supplies main() and runs every private slot of TestHelpPages in turn.
QTEST_MAIN(TestHelpPages)
#include "tst_helppages.moc"
