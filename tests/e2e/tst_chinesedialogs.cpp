// Qt's own dialogs, buttons and context menus in Chinese over the real main
// window: the 新建 file dialog, a message box, the text box menu; the file
// filter written once. Screenshots of each.

#include "ChineseTranslations.h"
#include "MainWindow.h"
#include "QtUserPrompt.h"
#include "Workstation.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs check on the first modal dialog (or pop-up menu) of type T once it is
// shown; check must close it.
template<class T>
void whenShown(std::function<void(T *)> check, bool popup = false)
{
    // The timer has no parent and deletes itself with deleteLater once it finds the widget.
    // Polling every 50 ms from the event loop lets the check run while the dialog's own exec loop
    // is spinning.
    auto *timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [timer, check, popup] {
        // Menus are pop-ups rather than modal widgets, so popup selects activePopupWidget.
        // qobject_cast gives null for a widget of another class, which leaves the timer polling
        // until a T appears.
        QWidget *w = popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
        if (T *t = qobject_cast<T *>(w); t && t->isVisible()) {
            // The timer is stopped before check runs. check closes the widget, and both it and the
            // qWait below spin the event loop, which could otherwise fire the timer again on the
            // same still-visible widget.
            timer->stop();
            timer->deleteLater();
            // The 150 ms wait lets the dialog lay out and paint before its texts are read and the
            // screen is grabbed.
            QTest::qWait(150);
            check(t);
        }
    });
    timer->start();
}

// Collects every button caption in the box's order, with mnemonic ampersands still in them.
QStringList buttonTexts(QDialogButtonBox *box)
{
    QStringList out;
    for (QAbstractButton *b : box->buttons())
        out << b->text();
    return out;
}

bool hasLatinWords(const QString &text)
{
    // Only two or more ASCII letters in a row count as a word, so a single letter left after
    // stripping an accelerator passes. The pattern is static and compiled once.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    return word.match(text).hasMatch();
}

bool hasChinese(const QString &text)
{
    // True when any UTF-16 unit lies in U+4E00–U+9FFF. Full-width punctuation such as "（" alone
    // does not count.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

void shoot(const QString &name)
{
    const QString shots = QStringLiteral(QCWS_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    // grabWindow(0) takes the whole primary screen, so dialogs and pop-up menus, which are
    // top-level windows of their own, appear in the picture.
    QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QLatin1Char('/') + name);
}

} // namespace

class TestChineseDialogs : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Workstation> m_ws;
    std::unique_ptr<QtUserPrompt> m_prompt;
    std::unique_ptr<MainWindow> m_window;

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs a real X server");
        // The catalogue must be installed before any dialog is built. Otherwise Qt's standard
        // buttons and labels come out in English and every Latin-word check fails.
        QVERIFY2(ChineseTranslations::install(qApp), "Qt's zh_CN catalogue is missing: install qt6-translations-l10n");
        QDir().mkpath(m_dir.filePath(QStringLiteral("prog")));
        // The program, data and desktop paths all lie inside m_dir. Only the program's parent
        // directory is created beforehand.
        const WorkstationPaths paths = WorkstationPaths::resolve(m_dir.filePath(QStringLiteral("prog/qcws")),
                                                                 m_dir.filePath(QStringLiteral("data")),
                                                                 m_dir.filePath(QStringLiteral("Desktop")));
        m_ws = std::make_unique<Workstation>(paths);
        m_ws->prepare();
        m_ws->setLayout(Workstation::Layout::Large);
        m_prompt = std::make_unique<QtUserPrompt>();
        m_window = std::make_unique<MainWindow>(*m_ws, *m_prompt);
        // currentHour is pinned to 12, so whatever the window derives from the time of day is the
        // same in every run.
        m_window->currentHour = [] { return 12; };
        m_prompt->setParent(m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanupTestCase()
    {
        // The window is destroyed before the workstation is shut down. m_ws stays null when
        // initTestCase skipped, hence the check.
        m_window.reset();
        if (m_ws)
            m_ws->shutDown();
    }

    // Each row pairs a filter in the program's "description|patterns|description|patterns" form
    // with the string qtFilter must produce for QFileDialog.
    void filters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        // Full-width brackets around the patterns become " (…)", so "数据库文件（*.edb）" becomes "数据库文件
        // (*.edb)".
        QTest::newRow("database") << QStringLiteral("数据库文件（*.edb）|*.edb") << QStringLiteral("数据库文件 (*.edb)");
        QTest::newRow("half-width brackets") << QStringLiteral("表格 (*.xls)|*.xls") << QStringLiteral("表格 (*.xls)");
        // A bare description gets its patterns appended in half-width brackets.
        QTest::newRow("plain description") << QStringLiteral("电子表格|*.xls") << QStringLiteral("电子表格 (*.xls)");
        // Semicolons between patterns become spaces, as QFileDialog expects.
        QTest::newRow("two patterns") << QStringLiteral("图片（*.bmp;*.jpg）|*.bmp;*.jpg") << QStringLiteral("图片 (*.bmp *.jpg)");
        // Each description|patterns pair becomes one filter, and the filters are joined with ";;".
        QTest::newRow("two filters") << QStringLiteral("数据库文件（*.edb）|*.edb|所有文件|*")
                                     << QStringLiteral("数据库文件 (*.edb);;所有文件 (*)");
        // Full-width brackets that do not hold the patterns are kept as written, and the patterns
        // are still appended.
        QTest::newRow("other brackets kept") << QStringLiteral("报告（旧版）|*.rpt") << QStringLiteral("报告（旧版） (*.rpt)");
    }
    void filters()
    {
        QFETCH(QString, filter);
        QTEST(QtUserPrompt::qtFilter(filter), "qt");
    }

    // 新建 on the login page: the save dialog's labels and buttons are Chinese
    // and the filter reads once.
    void newDatabaseDialog()
    {
        QStringList filters, buttons, labels;
        // The check is armed before the click because the click runs the dialog modally; the
        // captured lists are read only after it has been rejected.
        whenShown<QFileDialog>([&](QFileDialog *d) {
            filters = d->nameFilters();
            for (auto *box : d->findChildren<QDialogButtonBox *>())
                buttons << buttonTexts(box);
            for (auto *label : d->findChildren<QLabel *>())
                labels << label->text();
            shoot(QStringLiteral("large-newdb-dialog.png"));
            d->reject();
        });
        QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("大新建数据库按钮")), Qt::LeftButton);
        // Exactly one entry proves the filter is not written twice, for example once by the
        // description and once by the patterns.
        QCOMPARE(filters, QStringList{QStringLiteral("数据库文件 (*.edb)")});
        QVERIFY(!buttons.isEmpty());
        const QStringList shown = buttons + labels;
        for (const QString &text : shown) {
            // "(&S)"-style accelerators and stray ampersands are removed first, so "保存(&S)" leaves
            // only Chinese.
            QVERIFY2(!hasLatinWords(QString(text).remove(QRegularExpression(QStringLiteral("\\(&\\w\\)|&")))), qPrintable(text));
        }
        // startsWith allows text after 保存, such as an accelerator.
        QVERIFY(std::any_of(buttons.cbegin(), buttons.cend(), [](const QString &t) { return t.startsWith(QStringLiteral("保存")); }));
    }

    // A refusal on the login page: one button, "确定".
    void messageBox()
    {
        QStringList buttons;
        whenShown<QMessageBox>([&](QMessageBox *box) {
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            shoot(QStringLiteral("large-message-box.png"));
            // The first button is clicked, whichever it is; the comparison below expects only one.
            box->buttons().first()->click();
        });
        QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("大确定登录按钮")), Qt::LeftButton);
        QCOMPARE(buttons, QStringList{QStringLiteral("确定")});
    }

    void question()
    {
        QStringList buttons;
        whenShown<QMessageBox>([&](QMessageBox *box) {
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            box->button(QMessageBox::No)->click();
        });
        // The prompt is called directly. Clicking No inside whenShown must make question return
        // false.
        QVERIFY(!m_prompt->question(QStringLiteral("询问"), QStringLiteral("是否继续？"), UserPrompt::Icon::None, true));
        // Both lists are sorted so the order of the buttons in the box does not matter.
        buttons.sort();
        QStringList expected{QStringLiteral("是"), QStringLiteral("否")};
        expected.sort();
        QCOMPARE(buttons, expected);
    }

    // The name prompt says what it asks for and answers in Chinese.
    void textPrompt()
    {
        QString label;
        QStringList buttons;
        whenShown<QInputDialog>([&](QInputDialog *d) {
            label = d->labelText();
            for (auto *box : d->findChildren<QDialogButtonBox *>())
                buttons << buttonTexts(box);
            // The answer is typed into the dialog before it is accepted. askText must return true
            // and hand the answer back through its out-pointer.
            d->setTextValue(QStringLiteral("张三"));
            d->accept();
        });
        QString text;
        QVERIFY(m_prompt->askText(QStringLiteral("填写图片所属患者姓名"), QString(), &text));
        QCOMPARE(text, QStringLiteral("张三"));
        // The label only has to contain Chinese; it is not compared with the text passed to
        // askText.
        QVERIFY(hasChinese(label));
        buttons.sort();
        QStringList expected{QStringLiteral("确定"), QStringLiteral("取消")};
        expected.sort();
        QCOMPARE(buttons, expected);
    }

    // The right-click menu of a text box.
    void contextMenu()
    {
        auto *edit = m_window->findChild<QLineEdit *>(QStringLiteral("大数据库编辑框"));
        QVERIFY(edit);
        QStringList texts;
        whenShown<QMenu>([&](QMenu *menu) {
            for (QAction *a : menu->actions()) {
                if (!a->isSeparator())
                    texts << a->text();
            }
            shoot(QStringLiteral("large-context-menu.png"));
            menu->close();
        }, true);
        const QPoint at(20, edit->height() / 2);
        // The event carries the local point 20 px from the left, half way down, and its global
        // position. Sending it opens the line edit's standard menu without moving the real
        // pointer.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
        // The menu pops up without blocking.
        QApplication::sendEvent(edit, &event);
        // Separators are not collected, so at least six real actions must have been read.
        QTRY_VERIFY(texts.size() >= 6);
        for (const QString &t : std::as_const(texts)) {
            QVERIFY2(hasChinese(t), qPrintable(t));
            // Everything from a tab onward is also dropped. The shortcut after the tab, such as
            // "Ctrl+C", is Latin by nature.
            QVERIFY2(!hasLatinWords(QString(t).remove(QRegularExpression(QStringLiteral("\\(&\\w\\)|\\t.*$")))), qPrintable(t));
        }
    }
};

QTEST_MAIN(TestChineseDialogs)
#include "tst_chinesedialogs.moc"
