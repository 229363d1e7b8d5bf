// Work that was never filed is not lost without a question, on a real X
// server: closing the window, 新建 (both buttons), filing the same form a
// second time, and deleting a personal-template organ with its templates.
// Each is asked with 否 preselected; 否 keeps everything, 是 goes on. An
// empty or filed form, and the system ending the program, ask nothing.

#include "CapturePage.h"
#include "ExamFormPage.h"
#include "PersonalTemplates.h"
#include "PersonalView.h"
#include "TemplatePane.h"
#include "WorkstationFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

namespace {

// The exact question the scripted prompt must record, its kind and message joined by '|'.
const QString Discard = QStringLiteral("询问|当前报告尚未记录备案，是否放弃？");
const QString FileAgain = QStringLiteral("询问|此报告已记录备案，是否再次备案为一份新的检查记录？");

// Creates a database through the scripted file dialog, then logs in, so the form can be typed into
// and filed.
void logIn(WorkstationFixture &f)
{
    f.prompt.fileNames.enqueue(f.db(QStringLiteral("exams")));
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("新建数据库按钮")), Qt::LeftButton);
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
    QVERIFY(f.ws->loggedIn());
    f.prompt.shown.clear(); // the file dialog of 新建
}

// Text arrives as key events after focus, not through `setText`, as a user would type it.
void type(WorkstationFixture &f, const char *box, const QString &text)
{
    QWidget *w = f.get<QWidget>(QString::fromUtf8(box));
    w->setFocus();
    QTest::keyClicks(w, text);
}

// Counts the exam records whose `ImageIndex` is below 4. It is used here as the number of filed
// examinations.
int examinations(WorkstationFixture &f)
{
    return f.ws->examDatabase().count({{ExamField::ImageIndex, FieldTerm::Op::Lt, 4}});
}

QString findings(WorkstationFixture &f)
{
    return f.get<QPlainTextEdit>(QStringLiteral("超声所见编辑框"))->toPlainText();
}

// The right button is sent as a lone press at (5, 5) with no release, so the button must react to
// the press itself.
void pressNew(WorkstationFixture &f, Qt::MouseButton button)
{
    auto *b = f.get<QPushButton>(QStringLiteral("新建按钮"));
    if (button == Qt::LeftButton) {
        QTest::mouseClick(b, Qt::LeftButton);
        return;
    }
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(b, &press);
}

QTreeView *templateTree(WorkstationFixture &f)
{
    return f.window->personalTemplates().page()->templates().tree();
}

// Only top-level rows are searched. An invalid index means no organ has that name, which the tests
// use to prove a deletion.
QModelIndex organ(WorkstationFixture &f, const QString &name)
{
    const QAbstractItemModel *m = templateTree(f)->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->index(r, 0).data().toString() == name)
            return m->index(r, 0);
    }
    return {};
}

// Makes the organ current and selected, then triggers the tree menu's delete action. If no action
// has that text, nothing happens.
void deleteOrgan(WorkstationFixture &f, const QString &name)
{
    QTreeView *tree = templateTree(f);
    tree->selectionModel()->setCurrentIndex(organ(f, name), QItemSelectionModel::ClearAndSelect);
    for (QAction *a : f.window->personalTemplates().page()->templates().treeMenu()->actions()) {
        if (a->text() == QStringLiteral("删除此项"))
            a->trigger();
    }
}

} // namespace

class TestUnfiledWork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs a real X server");
    }

    // Each way of losing work: the question, 否 keeping the form (or the
    // organ), then 是 doing what was asked.
    void askedBeforeWorkIsLost_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("question");
        // The three ways of dropping an unfiled form ask the same question.
        for (const char *action : {"close", "新建 left", "新建 right"})
            QTest::newRow(action) << QString::fromUtf8(action) << Discard;
        QTest::newRow("second filing") << QStringLiteral("file again") << FileAgain;
        // The organ question names the organ and the count of its templates, 2 here.
        QTest::newRow("organ delete") << QStringLiteral("delete organ")
                                      << QStringLiteral("询问|确定删除器官“胆囊”及其下的2个模板？");
    }

    void askedBeforeWorkIsLost()
    {
        QFETCH(QString, action);
        QFETCH(QString, question);
        WorkstationFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        logIn(f);
        type(f, "姓名编辑框", QStringLiteral("wu"));
        type(f, "超声所见编辑框", QStringLiteral("gan"));
        // The first filing must pass without any question, leaving one record that the second
        // filing would duplicate.
        if (action == QStringLiteral("file again")) {
            QTest::mouseClick(f.get<QPushButton>(QStringLiteral("记录备案按钮")), Qt::LeftButton);
            QCOMPARE(examinations(f), 1);
            QVERIFY(f.prompt.shown.isEmpty());
        }
        // The organ count is kept to show that 否 deleted nothing and 是 deleted exactly one organ.
        const int organs = templateTree(f)->model()->rowCount();
        QVERIFY(organ(f, QStringLiteral("胆囊")).isValid());

        // The same action runs twice: first answered 否, then 是.
        auto act = [&] {
            if (action == QStringLiteral("close"))
                f.window->close();
            else if (action == QStringLiteral("新建 left"))
                pressNew(f, Qt::LeftButton);
            else if (action == QStringLiteral("新建 right"))
                pressNew(f, Qt::RightButton);
            else if (action == QStringLiteral("file again"))
                QTest::mouseClick(f.get<QPushButton>(QStringLiteral("记录备案按钮")), Qt::LeftButton);
            else
                deleteOrgan(f, QStringLiteral("胆囊"));
        };

        act(); // 否: the scripted prompt's answer when none is queued
        // Exactly one question, and it had 否 preselected.
        QCOMPARE(f.prompt.shown, QStringList{question});
        QCOMPARE(f.prompt.noPreselected, QList<bool>{true});
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.get<QLineEdit>(QStringLiteral("姓名编辑框"))->text(), QStringLiteral("wu"));
        QCOMPARE(findings(f), QStringLiteral("gan"));
        // The refused action added no record; only the earlier filing, if any, remains.
        QCOMPARE(examinations(f), action == QStringLiteral("file again") ? 1 : 0);
        QCOMPARE(templateTree(f)->model()->rowCount(), organs);

        // Queues 是 for the next question only.
        f.prompt.answers.enqueue(true);
        act();
        // The second action asked once more, for two questions in all.
        QCOMPARE(f.prompt.shown.size(), 2);
        if (action == QStringLiteral("close")) {
            QVERIFY(!f.window->isVisible());
        } else if (action.startsWith(QStringLiteral("新建"))) {
            QVERIFY(f.get<QLineEdit>(QStringLiteral("姓名编辑框"))->text().isEmpty());
            QVERIFY(findings(f).isEmpty());
        } else if (action == QStringLiteral("file again")) {
            QCOMPARE(examinations(f), 2);
        } else {
            QCOMPARE(templateTree(f)->model()->rowCount(), organs - 1);
            QVERIFY(!organ(f, QStringLiteral("胆囊")).isValid());
        }
    }

    // Nothing to lose, or nobody to ask: no question.
    void nothingAskedWithoutUnfiledWork_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("empty form, close") << QStringLiteral("empty");
        QTest::newRow("filed form, close") << QStringLiteral("filed");
        // The department and doctor fields survive 新建, so text in them alone is not unfiled work.
        QTest::newRow("only the department and doctors kept by 新建, close") << QStringLiteral("lists");
        QTest::newRow("typed form, the system ends the program") << QStringLiteral("terminated");
    }

    void nothingAskedWithoutUnfiledWork()
    {
        QFETCH(QString, state);
        WorkstationFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        logIn(f);
        // Only the filed and terminated rows type a name. The empty and lists rows close an
        // untyped form.
        if (state == QStringLiteral("filed") || state == QStringLiteral("terminated"))
            type(f, "姓名编辑框", QStringLiteral("wu"));
        if (state == QStringLiteral("filed"))
            QTest::mouseClick(f.get<QPushButton>(QStringLiteral("记录备案按钮")), Qt::LeftButton);
        if (state == QStringLiteral("lists")) {
            f.get<QComboBox>(QStringLiteral("送检科室组合框"))->setEditText(QStringLiteral("内科"));
            f.get<QComboBox>(QStringLiteral("检查医师组合框"))->setEditText(QStringLiteral("赵医生"));
        }
        // `closeWithoutQuestion` stands for the system ending the program: the typed form closes
        // without a prompt.
        if (state == QStringLiteral("terminated"))
            f.window->closeWithoutQuestion();
        else
            f.window->close();
        QVERIFY(!f.window->isVisible());
        // On failure, the message lists every question that was asked.
        QVERIFY2(f.prompt.shown.isEmpty(), qPrintable(f.prompt.shown.join(QLatin1Char('\n'))));
    }

    // A single template goes at once, as before; an organ without templates too.
    void aSingleTemplateIsNotAsked()
    {
        WorkstationFixture f;
        f.window->show();
        TemplatePane &pane = f.window->personalTemplates().page()->templates();
        QTreeView *tree = pane.tree();
        const QModelIndex gallbladder = organ(f, QStringLiteral("胆囊"));
        const int diseases = tree->model()->rowCount(gallbladder);
        // The organ needs more than one template, so deleting one leaves a non-empty organ, unlike
        // the organ deletion that asks.
        QVERIFY(diseases > 1);
        tree->selectionModel()->setCurrentIndex(tree->model()->index(0, 0, gallbladder), QItemSelectionModel::ClearAndSelect);
        for (QAction *a : pane.treeMenu()->actions()) {
            if (a->text() == QStringLiteral("删除此项"))
                a->trigger();
        }
        QVERIFY(f.prompt.shown.isEmpty());
        // Exactly one template is gone, and no question was asked.
        QCOMPARE(tree->model()->rowCount(organ(f, QStringLiteral("胆囊"))), diseases - 1);
    }

    // 新建 keeps the day's captured-image list unless 设置 says otherwise.
    void newEmptiesTheCapturedImagesOnlyWhenChosen_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("default: kept") << false;
        QTest::newRow("新建时清空采集图片") << true;
    }

    void newEmptiesTheCapturedImagesOnlyWhenChosen()
    {
        QFETCH(bool, chosen);
        WorkstationFixture f;
        f.window->show();
        logIn(f);
        auto *check = f.get<QCheckBox>(QStringLiteral("新建清空图片选择框"));
        // The option starts unchecked.
        QVERIFY(!check->isChecked());
        if (chosen)
            check->click();
        // Checking the box writes "1" under section `set`, key `xjqktp`, of the settings file.
        // Left unchecked, the key reads empty.
        QCOMPARE(Profile(f.paths.settingsFile).read(QStringLiteral("set"), QStringLiteral("xjqktp")),
                 chosen ? QStringLiteral("1") : QString());
        const QString still = f.db(QStringLiteral("still.jpg"));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkGray);
        QVERIFY(picture.save(still));
        f.window->capturePage().images().add(still);
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("新建按钮")), Qt::LeftButton);
        // 新建 empties the list only when the option is set; otherwise the one image stays.
        QCOMPARE(f.window->capturePage().images().count(), chosen ? 0 : 1);
        // The image file stays on disk either way; only the list is emptied.
        QVERIFY(QFile::exists(still));
    }
};

QTEST_MAIN(TestUnfiledWork)
#include "tst_unfiledwork.moc"
