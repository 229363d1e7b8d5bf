/*
 * Drives the personal template and note views through their widgets on a WorkstationFixture, then
 * compares the bytes of the two personal files. The views are the large layout's pages and the
 * separate window. Views holds the fixture and the open window. It finds a control by one shared
 * name in either view, so each test can run against the page or the window. The helpers pick tree
 * rows, run tree-menu commands by their text and rename in place, much as a user would. Prompts
 * are read from the fixture's prompt record. Yes/no answers are queued on that record before the
 * command that asks.
 */
#include "NotePane.h"
#include "PersonalFiles.h"
#include "PersonalIcons.h"
#include "HintLine.h"
#include "PersonalTemplateWindow.h"
#include "PersonalTemplates.h"
#include "PersonalView.h"
#include "Profile.h"
#include "TemplatePane.h"
#include "WorkstationFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

using namespace PersonalFiles;

// Both views of the personal files driven through their real widgets; the
// file's bytes are compared after each change.
class TestPersonalViews : public QObject
{
    Q_OBJECT

    // The view under test: the large layout's pages, or the separate window.
    struct Views
    {
        // A fixture made with small set has no large personal page, only the window.
        WorkstationFixture f;
        // Null until openWindow succeeds; view(true) and get(true, …) dereference it.
        PersonalTemplateWindow *window = nullptr;

        explicit Views(bool small = false)
            : f(small)
        {
            // As after the login: the 诊断 page and its controls are enabled.
            f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->setTabEnabled(1, true);
        }
        PersonalTemplates &personal() { return f.window->personalTemplates(); }
        // Returns null when the window cannot be opened or does not become active, so callers wrap
        // it in QVERIFY.
        PersonalTemplateWindow *openWindow()
        {
            personal().openWindow();
            window = personal().window();
            if (window && !QTest::qWaitForWindowActive(window))
                return nullptr;
            return window;
        }
        // The large page is null in the small layout, so the false branch needs the large fixture.
        PersonalView &view(bool inWindow) { return inWindow ? window->view() : *personal().page(); }
        // One name reaches either view's control: for example, "个人模板树型框" finds the page's 大个人模板树型框
        // or the window's 窗个人模板树型框. The cast gives null if the control is of another type.
        template<class T>
        T *get(bool inWindow, const char *name)
        {
            const QString n = QString::fromUtf8(name);
            return qobject_cast<T *>(inWindow ? window->control(n) : f.window->controls().widget(n));
        }
        QByteArray templates() const { return PersonalFiles::read(f.paths.personalTemplateFile); }
        QByteArray notes() const { return PersonalFiles::read(f.paths.personalNoteFile); }
    };

    // Finds the first top-level row whose text is the organ. If a disease is given, it returns
    // that organ's child with the disease text. It returns an invalid index when either is
    // missing.
    static QModelIndex item(QTreeView *tree, const QString &organ, const QString &disease = QString())
    {
        const QAbstractItemModel *m = tree->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex o = m->index(r, 0);
            if (o.data().toString() != organ)
                continue;
            if (disease.isEmpty())
                return o;
            for (int c = 0; c < m->rowCount(o); ++c) {
                if (m->index(c, 0, o).data().toString() == disease)
                    return m->index(c, 0, o);
            }
        }
        return QModelIndex();
    }
    // Setting the current index with ClearAndSelect is what fills the view's boxes from the row,
    // as a click would.
    static void choose(QTreeView *tree, const QModelIndex &index)
    {
        tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    // Triggers the first tree-menu action whose text matches exactly. It returns false when there
    // is none, which callers check with QVERIFY.
    static bool command(PersonalPane &pane, const char *text)
    {
        for (QAction *a : pane.treeMenu()->actions()) {
            if (a->text() == QString::fromUtf8(text)) {
                a->trigger();
                return true;
            }
        }
        return false;
    }
    static QStringList names(const QTreeView *tree, const QModelIndex &parent = QModelIndex())
    {
        QStringList out;
        for (int r = 0; r < tree->model()->rowCount(parent); ++r)
            out << tree->model()->index(r, 0, parent).data().toString();
        return out;
    }
    // In-place rename: the menu command, then the label typed and Enter.
    static void rename(PersonalPane &pane, const QString &text)
    {
        QVERIFY(command(pane, "重命名"));
        // The in-place editor is the only QLineEdit inside the tree's viewport while a rename is
        // open.
        auto *editor = pane.tree()->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Waits until the editor has closed, which shows Enter was taken.
        QTRY_VERIFY(!pane.tree()->viewport()->findChild<QLineEdit *>());
        QCoreApplication::processEvents();  // the edited name is answered after the editor closed
    }

private slots:
    // A fresh fixture writes the default template and note files, and the large layout shows them
    // on its pages.
    void startsFromTheDefaultFiles()
    {
        Views v;
        QCOMPARE(v.templates(), bytesOf(defaultTemplates()));
        QCOMPARE(v.notes(), bytesOf(defaultNotes()));
        auto *tabs = v.f.get<QTabWidget>(QStringLiteral("模板高级选择夹"));
        // 快捷模板, the two personal pages, and the received measurements' page last.
        QCOMPARE(tabs->count(), 4);
        QCOMPARE(tabs->tabText(1), QStringLiteral("个人模板"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("个人备注"));
        QCOMPARE(tabs->tabText(3), QStringLiteral("测量值"));
        auto *tree = v.get<QTreeView>(false, "个人模板树型框");
        QCOMPARE(tree->objectName(), QStringLiteral("大个人模板树型框"));
        QCOMPARE(names(tree), QStringList({"肝脏", "胆囊", "胰腺"}));
        QCOMPARE(names(tree, item(tree, "胰腺")), QStringList({"正常", "胰腺未显示", "水肿型胰腺炎"}));
        // The third disease under 胰腺 holds 3 in role UserRole + 1.
        QCOMPARE(item(tree, "胰腺", "水肿型胰腺炎").data(Qt::UserRole + 1).toInt(), 3);
        QCOMPARE(names(v.get<QTreeView>(false, "个人备注树型框")), QStringList({"普通器官备注", "中、晚孕备注"}));
        QCOMPARE(v.get<QPushButton>(false, "个人模板确认按钮")->text(), QStringLiteral("调用"));
        QVERIFY(!v.get<QCheckBox>(false, "个人模板编辑选择框")->isChecked());
    }

    void windowOpensFromEitherLayout_data()
    {
        QTest::addColumn<bool>("small");
        QTest::newRow("large") << false;
        QTest::newRow("small") << true;
    }
    void windowOpensFromEitherLayout()
    {
        QFETCH(bool, small);
        Views v(small);
        // The small layout builds no personal page, so only the window shows the files there.
        QCOMPARE(v.personal().page() == nullptr, small);
        v.f.window->show();
        v.f.get<QPushButton>(QStringLiteral("个人模板按钮"))->click();
        PersonalTemplateWindow *w = v.personal().window();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("个人模板"));
        // The window opens at a fixed size, with its frame at the top of the screen's available
        // area.
        QCOMPARE(w->size(), QSize(923, 375));
        QCOMPARE(w->frameGeometry().top(), w->screen()->availableGeometry().top());
        auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("窗高级选择夹"));
        QVERIFY(tabs);
        QCOMPARE(tabs->tabText(0), QStringLiteral("个人模板"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("个人备注"));
        QVERIFY(w->findChild<QLabel *>(QStringLiteral("提示标签")));
        QVERIFY(w->loaded());
        QCOMPARE(names(w->findChild<QTreeView *>(QStringLiteral("窗个人模板树型框"))), QStringList({"肝脏", "胆囊", "胰腺"}));
        QCOMPARE(names(w->findChild<QTreeView *>(QStringLiteral("窗个人备注树型框"))).size(), 2);
        // Closing ends the window and its state; the button opens a new one.
        w->close();
        // QTRY because the window is gone only after the close has been processed.
        QTRY_VERIFY(!v.personal().window());
        v.personal().openWindow();
        QVERIFY(v.personal().window() && v.personal().window() != nullptr);
    }

    // "调用" appends the description and the conclusion without their
    // trailing spaces, nothing between old and new text.
    void insertAppendsToTheReport_data()
    {
        QTest::addColumn<bool>("inWindow");
        QTest::newRow("large page") << false;
        QTest::newRow("window") << true;
    }
    void insertAppendsToTheReport()
    {
        QFETCH(bool, inWindow);
        Views v;
        if (inWindow)
            QVERIFY(v.openWindow());
        auto *tree = v.get<QTreeView>(inWindow, "个人模板树型框");
        choose(tree, item(tree, "肝脏", "肝囊肿"));
        QCOMPARE(v.get<QLineEdit>(inWindow, "个人模板器官编辑框")->text(), QStringLiteral("肝脏"));
        QCOMPARE(v.get<QLineEdit>(inWindow, "个人模板疾病编辑框")->text(), QStringLiteral("肝囊肿"));
        QCOMPARE(v.get<QPlainTextEdit>(inWindow, "个人模板结论编辑框")->toPlainText(), QStringLiteral("肝囊肿。"));
        auto *findings = v.f.get<QPlainTextEdit>(QStringLiteral("超声所见编辑框"));
        auto *conclusion = v.f.get<QPlainTextEdit>(QStringLiteral("超声提示编辑框"));
        findings->setPlainText(QStringLiteral("原有所见"));
        conclusion->setPlainText(QStringLiteral("原有提示\n"));
        v.get<QPlainTextEdit>(inWindow, "个人模板描述编辑框")->setPlainText(QStringLiteral("第一行\n新描述  "));
        v.get<QPushButton>(inWindow, "个人模板确认按钮")->click();
        // The description is appended right after the existing findings with no separator. Its
        // inner LF is kept and its two trailing spaces are dropped.
        QCOMPARE(findings->toPlainText(), QStringLiteral("原有所见第一行\n新描述"));
        // The conclusion follows the report's existing line break unchanged.
        QCOMPARE(conclusion->toPlainText(), QStringLiteral("原有提示\n肝囊肿。"));
        // Inserting never saves: the texts edited in the box leave the template file as it was.
        QCOMPARE(v.templates(), bytesOf(defaultTemplates()));

        // A note replaces the report's note.
        auto *notes = v.get<QTreeView>(inWindow, "个人备注树型框");
        // Row 1 of the note tree is the 中、晚孕备注 note.
        choose(notes, notes->model()->index(1, 0));
        auto *note = v.f.get<QPlainTextEdit>(QStringLiteral("备注编辑框"));
        note->setPlainText(QStringLiteral("旧备注"));
        v.get<QPushButton>(inWindow, "个人备注确认按钮")->click();
        // The report's note is replaced by the text after the first '=' of the stored note line.
        QCOMPARE(note->toPlainText(), pregnancyNoteLine().section(QLatin1Char('='), 1));
    }

    // Saving through one view writes the file and refills the other view,
    // which takes the saved texts when it shows the same template.
    void saveKeepsBothViewsCurrent_data()
    {
        QTest::addColumn<bool>("inWindow");
        QTest::newRow("from the large page") << false;
        QTest::newRow("from the window") << true;
    }
    // Runs once from each view, with the other view checked.
    void saveKeepsBothViewsCurrent()
    {
        QFETCH(bool, inWindow);
        Views v;
        QVERIFY(v.openWindow());
        auto *check = v.get<QCheckBox>(inWindow, "个人模板编辑选择框");
        auto *button = v.get<QPushButton>(inWindow, "个人模板确认按钮");
        check->click();
        QCOMPARE(button->text(), QStringLiteral("保存"));
        // In edit mode the check box and the description label turn red.
        QCOMPARE(check->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QCOMPARE(v.get<QLabel>(inWindow, "个人模板描述标签")->palette().color(QPalette::WindowText), QColor(255, 0, 0));

        auto *organ = v.get<QLineEdit>(inWindow, "个人模板器官编辑框");
        auto *disease = v.get<QLineEdit>(inWindow, "个人模板疾病编辑框");
        button->click();
        // The prompt record keeps entries as kind|message. An empty organ is refused before the
        // disease is looked at.
        QCOMPARE(v.f.prompt.last(), QStringLiteral("提示|器官名称不能为空！"));
        // The spaces are dropped on save, so " 胆 囊" is stored as 胆囊.
        organ->setText(QStringLiteral(" 胆 囊"));
        button->click();
        QCOMPARE(v.f.prompt.last(), QStringLiteral("提示|疾病名称不能为空！"));
        QCOMPARE(v.templates(), bytesOf(defaultTemplates()));

        // The other view shows the same template: it takes the new texts.
        auto *otherTree = v.get<QTreeView>(!inWindow, "个人模板树型框");
        // The other view is made to show 胆囊/正常, the same template the save will overwrite.
        choose(otherTree, item(otherTree, "胆囊", "正常"));
        disease->setText(QStringLiteral("正常 "));
        v.get<QPlainTextEdit>(inWindow, "个人模板描述编辑框")->setPlainText(QStringLiteral("一\n二 "));
        v.get<QPlainTextEdit>(inWindow, "个人模板结论编辑框")->setPlainText(QStringLiteral("胆囊未见异常　"));
        button->click();
        // Saving an existing organ and disease replaces that line in place. The new texts become
        // "一△▲二★◎◆…" after trailing half-width and full-width spaces are trimmed.
        QCOMPARE(v.templates(), bytesOf(liver() + QStringList{"[胆囊]", "正常=一△▲二★◎◆胆囊未见异常", gallbladder()[2]} + pancreas()));
        // The editing view's boxes take the stored names, without the typed spaces.
        QCOMPARE(organ->text(), QStringLiteral("胆囊"));
        QCOMPARE(disease->text(), QStringLiteral("正常"));
        auto *tree = v.get<QTreeView>(inWindow, "个人模板树型框");
        QVERIFY(tree->isExpanded(item(tree, "胆囊")));
        // The other view, which showed the same template, takes the saved texts as trimmed and
        // read back.
        QCOMPARE(v.get<QPlainTextEdit>(!inWindow, "个人模板描述编辑框")->toPlainText(), QStringLiteral("一\n二"));
        QCOMPARE(v.get<QPlainTextEdit>(!inWindow, "个人模板结论编辑框")->toPlainText(), QStringLiteral("胆囊未见异常"));

        // A new organ appears at the end of both trees.
        organ->setText(QStringLiteral("脾脏"));
        button->click();
        // The new organ's section is appended after all existing ones in the file.
        QCOMPARE(v.templates(), bytesOf(liver() + QStringList{"[胆囊]", "正常=一△▲二★◎◆胆囊未见异常", gallbladder()[2]} + pancreas()
                                        + QStringList{"[脾脏]", "正常=一△▲二★◎◆胆囊未见异常"}));
        QCOMPARE(names(otherTree), QStringList({"肝脏", "胆囊", "胰腺", "脾脏"}));

        // "还原" reads the current template again.
        v.get<QPlainTextEdit>(inWindow, "个人模板描述编辑框")->setPlainText(QStringLiteral("改过"));
        // 还原 discards the edit and reads the saved template again.
        v.get<QPushButton>(inWindow, "个人模板还原按钮")->click();
        QCOMPARE(v.get<QPlainTextEdit>(inWindow, "个人模板描述编辑框")->toPlainText(), QStringLiteral("一\n二"));
        check->click();
        QCOMPARE(button->text(), QStringLiteral("调用"));
        // Leaving edit mode restores the 调用 text and a grey check box.
        QCOMPARE(check->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    }

    void renameThroughTheTree()
    {
        Views v;
        v.f.window->show();
        QVERIFY(v.openWindow());
        // Page index 1 is the 个人模板 page of the large layout.
        v.f.get<QTabWidget>(QStringLiteral("模板高级选择夹"))->setCurrentIndex(1);
        TemplatePane &pane = v.view(false).templates();
        QTreeView *tree = pane.tree();
        choose(tree, item(tree, "胆囊"));
        // Renaming an organ to another organ's name is refused; the tree and the file stay as they
        // were.
        rename(pane, QStringLiteral("肝脏"));
        QCOMPARE(v.f.prompt.last(), QStringLiteral("提示|不可与其他器官同名"));
        QCOMPARE(item(tree, "胆囊").isValid(), true);
        QCOMPARE(v.templates(), bytesOf(defaultTemplates()));

        // The spaces are dropped on rename as well. Only the bracketed organ line changes, and the
        // organ's template lines stay below it.
        rename(pane, QStringLiteral("胆 道"));
        QCOMPARE(v.templates(), bytesOf(liver() + QStringList{"[胆道]"} + gallbladder().mid(1) + pancreas()));
        QCOMPARE(names(tree), QStringList({"肝脏", "胆道", "胰腺"}));
        // The pane's organ list, both trees and the organ box all follow the new name.
        QCOMPARE(pane.organList(), QStringList({"肝脏", "胆道", "胰腺"}));
        QCOMPARE(v.get<QLineEdit>(false, "个人模板器官编辑框")->text(), QStringLiteral("胆道"));
        QCOMPARE(names(v.window->view().templates().tree()), QStringList({"肝脏", "胆道", "胰腺"}));

        choose(tree, item(tree, "胰腺", "正常"));
        // A disease may not take the name of another disease under the same organ.
        rename(pane, QStringLiteral("胰腺未显示"));
        QCOMPARE(v.f.prompt.last(), QStringLiteral("提示|不可与同组其他疾病同名"));
        rename(pane, QStringLiteral("胰腺正常"));
        // Only the renamed disease's line changes: 胰腺 is prefixed to pancreas()[1], which begins
        // with 正常=.
        QCOMPARE(v.templates(), bytesOf(liver() + QStringList{"[胆道]"} + gallbladder().mid(1)
                                        + QStringList{pancreas()[0], "胰腺" + pancreas()[1], pancreas()[2], pancreas()[3]}));
        QCOMPARE(v.get<QLineEdit>(false, "个人模板疾病编辑框")->text(), QStringLiteral("胰腺正常"));
        // After the rename, the row is not left editable.
        QVERIFY(!tree->model()->flags(item(tree, "胰腺", "胰腺正常")).testFlag(Qt::ItemIsEditable));
    }

    void organAndDiseaseMovesThroughTheMenu()
    {
        Views v;
        QVERIFY(v.openWindow());
        TemplatePane &pane = v.window->view().templates();
        QTreeView *tree = pane.tree();
        choose(tree, item(tree, "肝脏"));
        QVERIFY(command(pane, "平移此项"));
        // Marking an organ stores its whole section as text: its lines joined with CR LF, plus a
        // final CR LF.
        QCOMPARE(pane.pendingMove().text, liver().join("\r\n") + "\r\n");
        choose(tree, item(tree, "胆囊"));
        // Moving 肝脏 before 胆囊, where it already is, leaves the file as it was but still clears the
        // mark.
        QVERIFY(command(pane, "移动到此项前"));
        QCOMPARE(v.templates(), bytesOf(defaultTemplates()));
        QVERIFY(pane.pendingMove().isEmpty());

        choose(tree, item(tree, "肝脏"));
        QVERIFY(command(pane, "平移此项"));
        choose(tree, item(tree, "胰腺"));
        QVERIFY(command(pane, "移动到此项后"));
        // Moving 肝脏 after 胰腺 moves its whole section to the end of the file.
        QCOMPARE(v.templates(), bytesOf(gallbladder() + pancreas() + liver()));
        QCOMPARE(names(tree), QStringList({"胆囊", "胰腺", "肝脏"}));
        QCOMPARE(names(v.view(false).templates().tree()), QStringList({"胆囊", "胰腺", "肝脏"}));
        // After a move, the target row is the current one.
        QCOMPARE(tree->currentIndex(), item(tree, "胰腺"));

        // Refusals are told and clear the mark.
        choose(tree, item(tree, "胆囊", "正常"));
        QVERIFY(command(pane, "平移此项"));
        choose(tree, item(tree, "胰腺"));
        QVERIFY(command(pane, "移动到此项前"));
        // Each refused move prompts the reason, clears the mark and leaves the file unchanged.
        QCOMPARE(v.f.prompt.last(), QStringLiteral("提示|疾病项不能移动到器官项，本次平移取消。"));
        choose(tree, item(tree, "胆囊", "正常"));
        QVERIFY(command(pane, "平移此项"));
        choose(tree, item(tree, "胰腺", "水肿型胰腺炎"));
        QVERIFY(command(pane, "移动到此项后"));
        // 胰腺 already has a 正常, so moving 胆囊's 正常 there is refused.
        QCOMPARE(v.f.prompt.last(), QStringLiteral("提示|同一器官项内不许有两个同名疾病，本次平移取消。"));
        choose(tree, item(tree, "肝脏"));
        QVERIFY(command(pane, "平移此项"));
        choose(tree, item(tree, "胰腺", "正常"));
        QVERIFY(command(pane, "移动到此项后"));
        QCOMPARE(v.f.prompt.last(), QStringLiteral("提示|器官项不能移动到疾病项，本次平移取消。"));
        QCOMPARE(v.templates(), bytesOf(gallbladder() + pancreas() + liver()));

        // 胆囊结石 is gallbladder()[2].
        choose(tree, item(tree, "胆囊", "胆囊结石"));
        QVERIFY(command(pane, "平移此项"));
        choose(tree, item(tree, "胰腺", "正常"));
        QVERIFY(command(pane, "移动到此项后"));
        // A disease moved after another disease leaves its old organ and is inserted right below
        // the target line, here pancreas()[1].
        QCOMPARE(v.templates(), bytesOf(gallbladder().mid(0, 2) + QStringList{pancreas()[0], pancreas()[1], gallbladder()[2]}
                                        + pancreas().mid(2) + liver()));
        // The receiving organ is expanded, and the window's disease box shows the target disease.
        QVERIFY(tree->isExpanded(item(tree, "胰腺")));
        QCOMPARE(v.get<QLineEdit>(true, "个人模板疾病编辑框")->text(), QStringLiteral("正常"));
    }

    // Marking, then clicking into a box, then moving does nothing: the mark
    // went with the tree's focus.
    void markIsLostWithTheFocus()
    {
        Views v;
        QVERIFY(v.openWindow());
        TemplatePane &pane = v.window->view().templates();
        QTreeView *tree = pane.tree();
        tree->setFocus();
        QTRY_VERIFY(tree->hasFocus());
        choose(tree, item(tree, "肝脏"));
        QVERIFY(command(pane, "平移此项"));
        QVERIFY(!pane.pendingMove().isEmpty());
        // Focus leaving the tree clears the mark, so a move command that follows has nothing to
        // move.
        v.get<QLineEdit>(true, "个人模板器官编辑框")->setFocus();
        QTRY_VERIFY(pane.pendingMove().isEmpty());
        choose(tree, item(tree, "胆囊"));
        QVERIFY(command(pane, "移动到此项后"));
        QCOMPARE(v.templates(), bytesOf(defaultTemplates()));
    }

    void deleteEmptiesTheBoxesThatShowedIt()
    {
        Views v;
        QVERIFY(v.openWindow());
        TemplatePane &pane = v.view(false).templates();
        QTreeView *tree = pane.tree();
        choose(tree, item(tree, "胰腺", "胰腺未显示"));
        QVERIFY(command(pane, "删除此项"));
        // Deleting a disease removes just its line. The organ box keeps the organ, and the disease
        // and conclusion boxes are emptied.
        QCOMPARE(v.templates(), bytesOf(liver() + gallbladder() + QStringList{pancreas()[0], pancreas()[1], pancreas()[3]}));
        QCOMPARE(v.get<QLineEdit>(false, "个人模板器官编辑框")->text(), QStringLiteral("胰腺"));
        QVERIFY(v.get<QLineEdit>(false, "个人模板疾病编辑框")->text().isEmpty());
        QVERIFY(v.get<QPlainTextEdit>(false, "个人模板结论编辑框")->toPlainText().isEmpty());

        choose(tree, item(tree, "胆囊", "胆囊结石"));
        // Choosing the organ row after a disease keeps that disease's texts. The description box
        // shows gallbladder()[2]'s text between '=' and the first ★.
        choose(tree, item(tree, "胆囊"));
        QCOMPARE(v.get<QPlainTextEdit>(false, "个人模板描述编辑框")->toPlainText(), gallbladder()[2].section("=", 1).section("★", 0, 0));
        // An organ with its templates goes only after a 是.
        v.f.prompt.answers.enqueue(true);
        QVERIFY(command(pane, "删除此项"));
        QCOMPARE(v.f.prompt.last(), QStringLiteral("询问|确定删除器官“胆囊”及其下的2个模板？"));
        // Yes removes the organ's header line and both of its template lines.
        QCOMPARE(v.templates(), bytesOf(liver() + QStringList{pancreas()[0], pancreas()[1], pancreas()[3]}));
        for (const char *box : {"个人模板器官编辑框", "个人模板疾病编辑框"})
            QVERIFY(v.get<QLineEdit>(false, box)->text().isEmpty());
        QVERIFY(v.get<QPlainTextEdit>(false, "个人模板描述编辑框")->toPlainText().isEmpty());
        QCOMPARE(names(tree), QStringList({"肝脏", "胰腺"}));
        QCOMPARE(names(v.window->view().templates().tree()), QStringList({"肝脏", "胰腺"}));
    }

    void notesThroughTheWidgets()
    {
        Views v;
        v.f.window->show();
        QVERIFY(v.openWindow());
        // Window page index 1 is the 个人备注 page.
        v.window->findChild<QTabWidget *>(QStringLiteral("窗高级选择夹"))->setCurrentIndex(1);
        NotePane &pane = v.window->view().notes();
        QTreeView *tree = pane.tree();
        auto *check = v.get<QCheckBox>(true, "个人备注编辑选择框");
        auto *button = v.get<QPushButton>(true, "个人备注确认按钮");
        auto *name = v.get<QLineEdit>(true, "个人备注名称编辑框");
        auto *content = v.get<QPlainTextEdit>(true, "个人备注内容编辑框");
        check->click();
        QCOMPARE(button->text(), QStringLiteral("保存"));
        // Entering edit mode moves the focus to the content box.
        QTRY_VERIFY(content->hasFocus());
        button->click();
        QCOMPARE(v.f.prompt.last(), QStringLiteral("提示|备注名称不能为空！"));
        name->setText(QStringLiteral("早 孕"));
        content->setPlainText(QStringLiteral("第一行\n第二行 "));
        button->click();
        // A new note is appended after the existing ones. Its name loses its spaces, its line
        // break becomes the marker and its trailing space is trimmed.
        QStringList lines = defaultNotes() + QStringList{"早孕=第一行△▲第二行"};
        QCOMPARE(v.notes(), bytesOf(lines));
        QCOMPARE(names(v.view(false).notes().tree()), QStringList({"普通器官备注", "中、晚孕备注", "早孕"}));

        // A to B, C to B refused, C to A accepted.
        choose(tree, tree->model()->index(0, 0));
        rename(pane, QStringLiteral("乙"));
        // The default note lines start with one line before the notes, so note row r is lines[r +
        // 1].
        lines[1].replace("普通器官备注=", "乙=");
        QCOMPARE(v.notes(), bytesOf(lines));
        choose(tree, tree->model()->index(2, 0));
        rename(pane, QStringLiteral("乙"));
        QCOMPARE(v.f.prompt.last(), QStringLiteral("提示|不可与其他项同名"));
        QCOMPARE(v.notes(), bytesOf(lines));
        // The old name 普通器官备注 is free after the first rename, so row 2 may now take it.
        rename(pane, QStringLiteral("普通器官备注"));
        lines[3].replace("早孕=", "普通器官备注=");
        QCOMPARE(v.notes(), bytesOf(lines));
        QCOMPARE(names(v.view(false).notes().tree()), QStringList({"乙", "中、晚孕备注", "普通器官备注"}));

        // Moves: the first after the second swaps them, before it does nothing.
        choose(tree, tree->model()->index(0, 0));
        QVERIFY(command(pane, "平移此项"));
        choose(tree, tree->model()->index(1, 0));
        // Row 0 already stands before row 1, so moving it there leaves the file unchanged.
        QVERIFY(command(pane, "移动到此项前"));
        QCOMPARE(v.notes(), bytesOf(lines));
        choose(tree, tree->model()->index(0, 0));
        QVERIFY(command(pane, "平移此项"));
        choose(tree, tree->model()->index(1, 0));
        // Moving row 0 after row 1 swaps their lines. The target, 中、晚孕备注, stays the current row
        // and is shown in the name box.
        QVERIFY(command(pane, "移动到此项后"));
        QCOMPARE(v.notes(), bytesOf({lines[0], lines[2], lines[1], lines[3]}));
        QCOMPARE(name->text(), QStringLiteral("中、晚孕备注"));

        // The delete takes the current row, 中、晚孕备注, whose line is now lines[2]. Both boxes are
        // then emptied.
        QVERIFY(command(pane, "删除此项"));
        QCOMPARE(v.notes(), bytesOf({lines[0], lines[1], lines[3]}));
        QVERIFY(name->text().isEmpty() && content->toPlainText().isEmpty());
        QCOMPARE(names(v.view(false).notes().tree()), QStringList({"乙", "普通器官备注"}));
    }

    // menuPlace(top, mouse) keeps x and puts the menu 25 pixels below the top of the mouse's
    // 30-pixel row band. For example, y 175 with top 100 is in band 2 (75 / 30), giving 100 + 60 +
    // 25 = 185.
    void menuOpensBelowTheRowBand_data()
    {
        QTest::addColumn<int>("mouseY");
        QTest::addColumn<int>("menuY");
        QTest::newRow("top edge") << 100 << 125;
        QTest::newRow("end of the first band") << 129 << 125;
        QTest::newRow("second band") << 130 << 155;
        QTest::newRow("third band") << 175 << 185;
    }
    void menuOpensBelowTheRowBand()
    {
        QFETCH(int, mouseY);
        QFETCH(int, menuY);
        QCOMPARE(PersonalPane::menuPlace(100, QPoint(40, mouseY)), QPoint(40, menuY));
    }

    void rightPressSelectsAndOpensTheMenu()
    {
        Views v;
        QVERIFY(v.openWindow());
        TemplatePane &pane = v.window->view().templates();
        QTreeView *tree = pane.tree();
        const QRect row = tree->visualRect(item(tree, "胆囊"));
        // The right press alone must make the row current and fill the boxes. The context-menu
        // event then opens the menu.
        QTest::mousePress(tree->viewport(), Qt::RightButton, {}, row.center());
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, row.center(), tree->viewport()->mapToGlobal(row.center()));
        QCoreApplication::sendEvent(tree->viewport(), &menuEvent);
        QCOMPARE(tree->currentIndex(), item(tree, "胆囊"));
        QCOMPARE(v.get<QLineEdit>(true, "个人模板器官编辑框")->text(), QStringLiteral("胆囊"));
        QTRY_VERIFY(pane.treeMenu()->isVisible());
        const QPoint mouse = tree->viewport()->mapToGlobal(row.center());
        // The menu sits where menuPlace puts it for the tree's global top and the mouse's global
        // position.
        QCOMPARE(pane.treeMenu()->pos(), PersonalPane::menuPlace(tree->mapToGlobal(QPoint()).y(), mouse));
        QStringList texts;
        for (QAction *a : pane.treeMenu()->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(texts, QStringList({"重命名", "-", "平移此项", "移动到此项前", "移动到此项后", "-", "删除此项"}));
        pane.treeMenu()->close();
    }

    // The window's hint label follows the mouse and the edit mode.
    void windowHints()
    {
        Views v;
        QVERIFY(v.openWindow());
        auto *hint = v.window->findChild<QLabel *>(QStringLiteral("提示标签"));
        // Text edits and trees take mouse events on their viewport, so the move is sent there.
        const auto moveOver = [](QWidget *w) {
            auto *area = qobject_cast<QAbstractScrollArea *>(w);
            QWidget *target = area ? area->viewport() : w;
            QMouseEvent e(QEvent::MouseMove, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &e);
        };
        const auto move = [&](const char *control) {
            moveOver(v.window->control(QString::fromUtf8(control)));
            return hint->text();
        };
        QCOMPARE(move("个人模板描述编辑框"), QStringLiteral("当前调用状态下修改文字不影响原模板。双击可清空其内容，右击描述输入框可弹出菜单。"));
        // A control with no hint clears the hint label.
        QCOMPARE(move("个人模板器官标签"), QString());
        QCOMPARE(move("个人模板确认按钮"), QStringLiteral("点击<调用>按钮把当前描述和结论分别加到主界面超声所见及超声提示中"));
        v.get<QCheckBox>(true, "个人模板编辑选择框")->click();
        // In edit mode the button's hint and the edit boxes' hints change.
        QCOMPARE(move("个人模板确认按钮"), QStringLiteral("保存上述模板"));
        QCOMPARE(move("个人模板疾病编辑框"), QStringLiteral("每个模板保存后，模板树没有的项目会自动添加，同名的项目将覆盖更新。"));
        QCOMPARE(move("个人备注内容编辑框"), QStringLiteral("当前调用状态下修改文字不影响原备注。双击可清空其内容，右击描述输入框可弹出菜单。"));
        // Moving over the window outside any control clears the hint.
        moveOver(v.window);
        QCOMPARE(hint->text(), QString());
        // The large page's controls are told on the main window's
        // template-folder hint line, in the mode of the page's check box.
        const QLabel *line = v.f.window->hintLine().templateLabel();
        QVERIFY(line);
        moveOver(v.get<QPushButton>(false, "个人备注确认按钮"));
        QCOMPARE(line->text(), QStringLiteral("点击<调用>按钮把当前备注加到主界面备注中"));
        moveOver(v.get<QPlainTextEdit>(false, "个人模板描述编辑框"));
        // The page's description hint leaves out the menu mention that the window's hint has.
        QCOMPARE(line->text(), QStringLiteral("当前调用状态下修改文字不影响原模板。双击描述输入框可清空其内容。"));
        // The page's hints follow the page's own check box, not the window's.
        v.get<QCheckBox>(false, "个人备注编辑选择框")->setChecked(true);
        moveOver(v.get<QPushButton>(false, "个人备注确认按钮"));
        QCOMPARE(line->text(), QStringLiteral("保存上述备注"));
    }

    void boxConveniencesAndFontSize()
    {
        Views v;
        QVERIFY(v.openWindow());
        auto *organ = v.get<QLineEdit>(true, "个人模板器官编辑框");
        organ->setText(QStringLiteral("肝脏"));
        QTest::mouseDClick(organ, Qt::LeftButton);
        QVERIFY(organ->text().isEmpty());
        auto *description = v.get<QPlainTextEdit>(true, "个人模板描述编辑框");
        auto *conclusion = v.get<QPlainTextEdit>(true, "个人模板结论编辑框");
        description->setPlainText(QStringLiteral("d"));
        conclusion->setPlainText(QStringLiteral("c"));
        // The box menu is shared by the window's boxes. It shows one visible 清空, for the box that
        // asked, so only the conclusion is cleared.
        emit conclusion->customContextMenuRequested(QPoint(4, 4));
        QMenu *menu = v.window->view().boxMenu();
        QCOMPARE(menu->objectName(), QStringLiteral("窗夹输入右键"));
        QList<QAction *> clears;
        for (QAction *a : menu->actions()) {
            if (a->text() == QStringLiteral("清空") && a->isVisible())
                clears << a;
        }
        QCOMPARE(clears.size(), 1);
        clears.first()->trigger();
        QVERIFY(conclusion->toPlainText().isEmpty());
        QCOMPARE(description->toPlainText(), QStringLiteral("d"));
        menu->close();
        // Option 3 of the first action's submenu sets the window's font to 12 points. It applies
        // to the template and note boxes and is saved to the settings file under set/mbcztdx.
        menu->actions()[0]->menu()->actions()[3]->trigger();
        QCOMPARE(description->font().pointSize(), 12);
        QCOMPARE(v.get<QLineEdit>(true, "个人备注名称编辑框")->font().pointSize(), 12);
        QCOMPARE(Profile(v.f.paths.settingsFile).read("set", "mbcztdx"), QStringLiteral("12"));
        // The large page keeps its own 10-point font.
        QCOMPARE(v.get<QPlainTextEdit>(false, "个人模板描述编辑框")->font().pointSize(), 10);
    }

    void filingAndExportCollapseTheOrgans()
    {
        Views v;
        QVERIFY(v.openWindow());
        QTreeView *page = v.view(false).templates().tree();
        QTreeView *win = v.window->view().templates().tree();
        page->expand(item(page, "胆囊"));
        win->expand(item(win, "肝脏"));
        // Icons are compared by cacheKey: an expanded organ shows the open-folder icon.
        QCOMPARE(page->model()->data(item(page, "胆囊"), Qt::DecorationRole).value<QIcon>().cacheKey(),
                 PersonalIcons::openFolder().cacheKey());
        // One call collapses the organs in both trees and switches them back to the closed-folder
        // icon.
        v.personal().collapseTemplateOrgans();
        QVERIFY(!page->isExpanded(item(page, "胆囊")));
        QVERIFY(!win->isExpanded(item(win, "肝脏")));
        QCOMPARE(page->model()->data(item(page, "胆囊"), Qt::DecorationRole).value<QIcon>().cacheKey(),
                 PersonalIcons::closedFolder().cacheKey());
    }
};

QTEST_MAIN(TestPersonalViews)
#include "tst_personalviews.moc"
