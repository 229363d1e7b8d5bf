/*
 * Drives the report actions of the workstation window through a WorkstationFixture. It covers
 * printing the current and the filed examination, the question asked before printing overlong
 * text, a preview that must match the printed PDF, PDF and JPEG export naming, and the paper and
 * logo settings written to the profile. Setting QCWS_PRINT_TO_PDF sends a print job to a PDF file,
 * which the external pdftotext tool then reads back for checking. Answers for the fixture's
 * prompts are queued on f.prompt before the click that raises them, and f.prompt records each
 * message shown as "kind|text". Each test builds its own fixture, and several call logInAndFill
 * first.
 */
#include "CanvasWidget.h"
#include "ExamFormPage.h"
#include "ReportActions.h"
#include "ReportExporter.h"
#include "ReportPreview.h"
#include "ReportRenderer.h"
#include "WorkstationFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

// Opens a new database and logs in, then sets the name 张三 and the exam date 2024-03-05 09:00,
// which later checks rely on (the name in the PDF, the 24年3月5日 export folder).
void logInAndFill(WorkstationFixture &f)
{
    // The file name must be queued before the click, because the new-database button takes its
    // path from the next queued file-name prompt.
    f.prompt.fileNames.enqueue(f.db(QStringLiteral("exams")));
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("新建数据库按钮")), Qt::LeftButton);
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
    f.get<QLineEdit>(QStringLiteral("姓名编辑框"))->setText(QStringLiteral("张三"));
    f.get<QDateTimeEdit>(QStringLiteral("检查日期框"))->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
}

// Runs pdftotext with "-" as the output, so the extracted text arrives on standard output and is
// returned as UTF-8.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdftotext gives 见 as the radical of the supplement block.
QString pdfWord(QString text)
{
    // NFKC folds compatibility forms into their standard characters so that PDF words compare
    // equal to the report's element texts.
    text = text.normalized(QString::NormalizationForm_KC);
    text.replace(QChar(0x2EC5), QStringLiteral("见"));
    // The -bbox output is HTML, so an ampersand in a word arrives escaped and is turned back here.
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// A solid image of one colour for the canvas; later tests tell pictures apart by this colour.
QImage filled(const QColor &c)
{
    QImage img(592, 231, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

} // namespace

class TestReportActions : public QObject
{
    Q_OBJECT
private slots:
    // Prints once from the live form, then files the examination and prints the filed record after
    // the form has changed, checking that the filed copy keeps the old name and picture.
    void printsTheCurrentAndTheFiledExamination()
    {
        WorkstationFixture f;
        f.window->show();
        logInAndFill(f);
        const QString pdf = f.db(QStringLiteral("out.pdf"));
        // With this variable set, printing writes to this PDF path instead of a printer; it is
        // cleared again at the end of the test.
        qputenv("QCWS_PRINT_TO_PDF", pdf.toLocal8Bit());
        QSignalSpy done(&f.window->reportActions(), &ReportActions::printFinished);
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("打印诊断报告按钮")), Qt::LeftButton);
        // Printing finishes asynchronously, so the test waits for printFinished instead of
        // checking at once.
        QTRY_COMPARE(done.count(), 1);
        QVERIFY(pdfText(pdf).contains(QStringLiteral("张三")));

        // The filed picture comes from the database, not from the canvas.
        f.get<CanvasWidget>(QStringLiteral("模拟诊断画板"))->setImage(filled(Qt::red));
        // Filing stores the red picture and the name 张三; the canvas then turns blue and the name
        // becomes 李四, so a snapshot of the filed record must still give red and 张三.
        QVERIFY(f.window->examForm().fileExamination());
        f.get<CanvasWidget>(QStringLiteral("模拟诊断画板"))->setImage(filled(Qt::blue));
        f.get<QLineEdit>(QStringLiteral("姓名编辑框"))->setText(QStringLiteral("李四"));
        const ReportData filed = f.window->reportActions().snapshot(ReportActions::Source::FiledRecord);
        QCOMPARE(filed.name, QStringLiteral("张三"));
        // Threshold checks instead of exact equality allow the stored pixel to differ slightly
        // from pure red.
        QVERIFY(qRed(filed.picture.pixel(10, 10)) > 200 && qBlue(filed.picture.pixel(10, 10)) < 60);
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("打印记录报告按钮")), Qt::LeftButton);
        QTRY_COMPARE(done.count(), 2);
        // The second job writes to the same PDF path, so this check reads the filed print's
        // output.
        QVERIFY(pdfText(pdf).contains(QStringLiteral("张三")));
        qunsetenv("QCWS_PRINT_TO_PDF");
    }

    // Without the PDF variable, printing goes to the real printer path; on a machine with no
    // printer, the failure message must appear on the hint line and in a message box.
    void noPrinterIsSaidOnTheHintLine()
    {
        WorkstationFixture f;
        logInAndFill(f);
        qunsetenv("QCWS_PRINT_TO_PDF");
        QSignalSpy done(&f.window->reportActions(), &ReportActions::printFinished);
        f.window->reportActions().print(ReportActions::Source::CurrentExam);
        QTRY_COMPARE(done.count(), 1);
        // The first argument of printFinished carries the ReportPrinter::Result.
        const auto result = done.first().first().value<ReportPrinter::Result>();
        if (result == ReportPrinter::Result::Printed)
            QSKIP("this machine has a printer");
        QCOMPARE(f.get<QLabel>(QStringLiteral("提示透明标签"))->text(), ReportPrinter::message(result));
        QVERIFY(!ReportPrinter::message(result).isEmpty());
        // Not only the small hint line: a message box says it.
        QCOMPARE(f.prompt.last(), QStringLiteral("提示|") + ReportPrinter::message(result));
    }

    // 打印报告 with a text longer than its box: the question names the box
    // and what it would be printed over; 否 prints nothing, 是 prints.
    void overlongTextIsAskedBeforePrinting_data()
    {
        // findingsLines and noteLines set the text sizes; question is the expected prompt, empty
        // when the texts fit and nothing should be asked.
        QTest::addColumn<int>("findingsLines");
        QTest::addColumn<int>("noteLines");
        QTest::addColumn<QString>("question");
        QTest::newRow("texts fit: no question") << 5 << 1 << QString();
        // Twenty findings lines reach the 超声提示： label, so the question names that box.
        QTest::newRow("findings over 超声提示：") << 20 << 1
            << QStringLiteral("询问|“超声所见”的文字过长，打印时会压住“超声提示：”。\n是否仍然打印？（选“否”返回修改）");
        // Sixty note lines both cover 检查日期 and run past the paper, so the question adds that
        // printing continues on the next page.
        QTest::newRow("note over 检查日期 and past the paper") << 5 << 60
            << QStringLiteral("询问|“备注”的文字过长，打印时会压住“检查日期”，并超出纸张，续印到下一页。\n是否仍然打印？（选“否”返回修改）");
    }

    void overlongTextIsAskedBeforePrinting()
    {
        QFETCH(int, findingsLines);
        QFETCH(int, noteLines);
        QFETCH(QString, question);
        WorkstationFixture f;
        logInAndFill(f);
        // Prompts from logging in are cleared so that only the print questions are counted.
        f.prompt.shown.clear();
        QStringList findings, note;
        for (int i = 0; i < findingsLines; ++i)
            findings << QStringLiteral("肝脏形态大小正常，包膜光滑，实质回声均匀。");
        for (int i = 0; i < noteLines; ++i)
            note << QStringLiteral("请结合临床。");
        f.get<QPlainTextEdit>(QStringLiteral("超声所见编辑框"))->setPlainText(findings.join(QLatin1Char('\n')));
        f.get<QPlainTextEdit>(QStringLiteral("备注编辑框"))->setPlainText(note.join(QLatin1Char('\n')));
        const QString pdf = f.db(QStringLiteral("asked.pdf"));
        qputenv("QCWS_PRINT_TO_PDF", pdf.toLocal8Bit());
        QSignalSpy done(&f.window->reportActions(), &ReportActions::printFinished);
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("打印诊断报告按钮")), Qt::LeftButton);
        // On the first click, no answer is queued, and the question, shown once with 否
        // preselected, ends the print without output.
        if (!question.isEmpty()) {
            QCOMPARE(f.prompt.shown, QStringList{question});
            QCOMPARE(f.prompt.noPreselected, QList<bool>{true});
            // Waiting for print jobs and events first ensures that a wrongly started job would
            // already have signalled or written the file.
            ReportPrinter::waitForJobs();
            QCoreApplication::processEvents();
            QCOMPARE(done.count(), 0);
            QVERIFY(!QFile::exists(pdf));
            // Answering 是 and clicking again asks the same question a second time, which is why
            // two prompts are expected.
            f.prompt.answers.enqueue(true);
            QTest::mouseClick(f.get<QPushButton>(QStringLiteral("打印诊断报告按钮")), Qt::LeftButton);
        }
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 30000);
        qunsetenv("QCWS_PRINT_TO_PDF");
        QCOMPARE(done.first().first().value<ReportPrinter::Result>(), ReportPrinter::Result::Printed);
        QCOMPARE(f.prompt.shown.size(), question.isEmpty() ? 0 : 2);
        QVERIFY(QFile::exists(pdf));
    }

    // The preview's page is the printed page: the same paper, every text at
    // the place the PDF has it, and ink where the PDF has its words.
    void previewShowsThePageAsPrinted_data()
    {
        QTest::addColumn<bool>("a4");
        QTest::addColumn<bool>("filed");
        QTest::newRow("16K, current examination") << false << false;
        QTest::newRow("A4, filed examination") << true << true;
    }

    // Opens the preview from the print button's menu, prints from it, then compares the PDF page
    // size and each word's place with the preview's page and its rendered pixels.
    void previewShowsThePageAsPrinted()
    {
        QFETCH(bool, a4);
        QFETCH(bool, filed);
        WorkstationFixture f;
        f.window->show();
        logInAndFill(f);
        f.window->reportActions().setPaper(a4);
        f.get<QPlainTextEdit>(QStringLiteral("超声所见编辑框"))->setPlainText(QStringLiteral("肝脏形态大小正常。"));
        f.get<QPlainTextEdit>(QStringLiteral("超声提示编辑框"))->setPlainText(QStringLiteral("肝脏未见异常。"));
        // The filed case files the examination first, so the preview shows the stored record.
        if (filed)
            QVERIFY(f.window->examForm().fileExamination());
        const QString pdf = f.db(QStringLiteral("preview.pdf"));
        qputenv("QCWS_PRINT_TO_PDF", pdf.toLocal8Bit());

        // Opened from the print button's menu of its page.
        auto *button = f.get<QPushButton>(filed ? QStringLiteral("打印记录报告按钮") : QStringLiteral("打印诊断报告按钮"));
        // A right-button release on the print button opens the print menu for that button's
        // source.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &release);
        QMenu *menu = f.window->reportActions().printMenu();
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("打印预览"));
        menu->hide();
        menu->actions()[0]->trigger();
        auto *preview = qobject_cast<ReportPreview *>(f.window->reportActions().previewWindow());
        QVERIFY(preview);
        QVERIFY(preview->isVisible());
        QCOMPARE(preview->windowTitle(), QStringLiteral("打印预览"));
        // The page holds the paper size, the origin and the drawing elements, all in 0.01 mm, as
        // the comparisons below use them.
        const ReportPrinter::Page page = preview->page();
        QCOMPARE(page.drawing.pageCount, 1);

        QSignalSpy done(&f.window->reportActions(), &ReportActions::printFinished);
        QTest::mouseClick(preview->findChild<QPushButton *>(QStringLiteral("预览打印按钮")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 30000);
        qunsetenv("QCWS_PRINT_TO_PDF");
        // Printing from the preview closes it.
        QVERIFY(!f.window->reportActions().previewWindow());

        QProcess p;
        // -bbox makes pdftotext output HTML giving the page size and each word's box in points.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        const auto size = QRegularExpression(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\"")).match(html);
        QVERIFY(size.hasMatch());
        // Points are 1/72 inch and an inch is 2540 hundredths of a millimetre, so 595.28 pt (A4
        // width) becomes about 21000; the tolerance of 50 is half a millimetre.
        const double toUnits = 2540.0 / 72.0;
        QVERIFY(qAbs(size.captured(1).toDouble() * toUnits - page.paper.width()) < 50);
        QVERIFY(qAbs(size.captured(2).toDouble() * toUnits - page.paper.height()) < 50);

        // The PDF's words, in 0.01 mm from the paper's corner.
        QHash<QString, QRectF> words;
        static const QRegularExpression wordRe(QStringLiteral(
            "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
        for (auto it = wordRe.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            const QRectF r(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) * toUnits,
                           QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()) * toUnits);
            // A word that occurs twice keeps only its last box.
            words.insert(pdfWord(m.captured(5)), r);
        }
        // Metrics of the report font at pixel size 1000 give its ascent and descent as fractions
        // of an em.
        QFont face(ReportRenderer::fontFamily());
        face.setPixelSize(1000);
        const QFontMetricsF fm(face);
        const double ascent = fm.ascent() / 1000.0, descent = fm.descent() / 1000.0;

        const QImage sheet = ReportPreview::renderSheet(page, 0, 4.0); // 4 pixels a millimetre
        // Paper in 0.01 mm times 0.04 gives pixels at 4 per millimetre: 21000 becomes 840.
        QCOMPARE(sheet.size(), (page.paper * 0.04).toSize());
        int compared = 0;
        for (const ReportElement &e : page.drawing.elements) {
            const auto *text = std::get_if<ReportTextElement>(&e.item);
            // Only text elements that pdftotext reports as one whole word can be matched.
            if (!text || !words.contains(text->text))
                continue;
            const QRectF word = words.value(text->text);
            // The cell's top from the word's box: the face's ascent above
            // the baseline, the cell's top 0.88 em above it.
            const double em = word.height() / (ascent + descent);
            // The baseline lies ascent × em below the word's top, and the cell's top lies 0.88 em
            // above the baseline; with ascent 0.9 and em 400, cellTop = top + 8.
            const double cellTop = word.top() + (ascent - 0.88) * em;
            const QPointF expected = page.origin + text->topLeft;
            // 25 units is a quarter of a millimetre.
            QVERIFY2(qAbs(word.left() - expected.x()) < 25 && qAbs(cellTop - expected.y()) < 25,
                     qPrintable(QStringLiteral("%1: PDF %2,%3, preview %4,%5").arg(text->text)
                                    .arg(word.left()).arg(cellTop).arg(expected.x()).arg(expected.y())));
            // Ink in the preview where the PDF has the word.
            const QRect box = QRectF(word.topLeft() * 0.04, word.bottomRight() * 0.04).toAlignedRect() & sheet.rect();
            int dark = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    dark += qGray(sheet.pixel(x, y)) < 128;
            // At least one pixel in twenty of the box must be darker than mid-grey.
            QVERIFY2(dark > box.width() * box.height() / 20, qPrintable(text->text));
            ++compared;
        }
        // Requiring ten matched words keeps the test from passing on a page where almost nothing
        // matched.
        QVERIFY2(compared >= 10, qPrintable(QString::number(compared)));
    }

    // Without logging in, two PDF exports of 张三 get the counters 1 and 2 under the desktop's 导出报告
    // folder; the hint line names the last file.
    void pdfExportGoesBesideThePictures()
    {
        WorkstationFixture f;
        f.get<QLineEdit>(QStringLiteral("姓名编辑框"))->setText(QStringLiteral("张三"));
        const QString first = f.window->reportActions().exportPdf(ReportActions::Source::CurrentExam);
        const QString second = f.window->reportActions().exportPdf(ReportActions::Source::CurrentExam);
        QVERIFY(first.endsWith(QStringLiteral("/张三1.pdf")));
        QVERIFY(second.endsWith(QStringLiteral("/张三2.pdf")));
        QVERIFY(first.startsWith(QDir(f.paths.desktopDir).filePath(QStringLiteral("导出报告"))));
        QFile pdf(first);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().startsWith("%PDF-1.4"));
        QCOMPARE(f.get<QLabel>(QStringLiteral("提示透明标签"))->text(), QStringLiteral("报告已导出为PDF：") + second);
    }

    void paperMenuAndComboWriteTheSetting()
    {
        WorkstationFixture f;
        QMenu *menu = f.window->reportActions().printMenu();
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text();
        // Each export entry appears twice, once per print button, and the empty text is the
        // separator before the two paper choices.
        QCOMPARE(texts, QStringList({"打印预览", "导出报告到桌面", "导出报告到桌面", "导出PDF到桌面", "导出PDF到桌面", "",
                                     "用16开纸打印", "用A4纸打印"}));
        // Entry 7 is 用A4纸打印, which writes bgdzz=1, moves the combo box to index 1 and sets the A4
        // flag.
        menu->actions()[7]->trigger();
        Profile profile(f.paths.settingsFile);
        QCOMPARE(profile.read(QStringLiteral("set"), QStringLiteral("bgdzz")), QStringLiteral("1"));
        QCOMPARE(f.get<QComboBox>(QStringLiteral("报告纸张组合框"))->currentIndex(), 1);
        QVERIFY(f.ws->settings().a4Paper);
        QCOMPARE(f.get<QLabel>(QStringLiteral("提示透明标签"))->text(),
                 QStringLiteral("当前用A4纸打印报告，若需16开纸打印请右击<打印报告>按钮或到设置标签页进行设置。"));
        auto *combo = f.get<QComboBox>(QStringLiteral("报告纸张组合框"));
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        // 16K is stored as an empty value: the read returns an empty string and not the default
        // "?".
        QCOMPARE(profile.read(QStringLiteral("set"), QStringLiteral("bgdzz"), QStringLiteral("?")), QString());
        QVERIFY(!f.ws->settings().a4Paper);
        // Right button on a print button shows only that button's export entry.
        auto *button = f.get<QPushButton>(QStringLiteral("打印记录报告按钮"));
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        // The right-click on the filed-record button shows entry 2 and hides entry 1, the current
        // examination's entry.
        QApplication::sendEvent(button, &release);
        QVERIFY(menu->actions()[0]->isVisible());
        QVERIFY(!menu->actions()[1]->isVisible());
        QVERIFY(menu->actions()[2]->isVisible());
        menu->hide();
    }

    // Two JPEG exports started back to back both get written, numbered 1 and 2 in a folder named
    // after the exam date, and each one's animation signals completion.
    void twoExportsInARowBothComplete()
    {
        WorkstationFixture f;
        f.window->show();
        logInAndFill(f);
        QSignalSpy finished(&f.window->reportActions(), &ReportActions::exportAnimationFinished);
        const QString a = f.window->reportActions().exportReport(ReportActions::Source::CurrentExam);
        const QString b = f.window->reportActions().exportReport(ReportActions::Source::CurrentExam);
        const QString folder = f.paths.desktopDir + QStringLiteral("/导出报告/24年3月5日/");
        QCOMPARE(a, folder + QStringLiteral("张三1.jpg"));
        QCOMPARE(b, folder + QStringLiteral("张三2.jpg"));
        QCOMPARE(QImage(b).size(), QSize(570, 770));
        QTRY_COMPARE(finished.count(), 2);
        // Exporting also leaves the sound file in the accessory directory.
        QVERIFY(QFile::exists(f.paths.accessoryDir + QStringLiteral("/导出.mp3")));
    }

    void logoCheckBoxHidesTheLogo()
    {
        WorkstationFixture f;
        QVERIFY(!f.ws->logoImage().isNull());
        auto *check = f.get<QCheckBox>(QStringLiteral("显示标志选择框"));
        QVERIFY(check->isChecked());
        // The settings tab is enabled first so that the check box on it can be used.
        f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->setTabEnabled(f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->indexOf(f.get<QWidget>(QStringLiteral("设置页"))), true);
        check->click();
        // Unchecking writes 不显 as bztp in the BZTP section and drops the logo from the snapshot.
        QCOMPARE(Profile(f.paths.settingsFile).read(QStringLiteral("BZTP"), QStringLiteral("bztp")), QStringLiteral("不显"));
        QVERIFY(f.ws->logoImage().isNull());
        QCOMPARE(f.window->reportActions().snapshot(ReportActions::Source::CurrentExam).logo.kind, LogoKind::Hidden);
    }

    // Findings too long for the picture: the picture is still written and
    // the hint line says what it could not show.
    void overlongExportIsSaidOnTheHintLine()
    {
        WorkstationFixture f;
        logInAndFill(f);
        auto *findings = f.get<QPlainTextEdit>(QStringLiteral("超声所见编辑框"));
        findings->setPlainText(QStringLiteral("胆囊大小形态正常，壁光滑。"));
        QVERIFY(!f.window->reportActions().exportReport(ReportActions::Source::CurrentExam).isEmpty());
        QVERIFY(f.get<QLabel>(QStringLiteral("提示透明标签"))->text() != ReportExporter::incompleteHint());
        findings->setPlainText(QStringLiteral("胆囊大小形态正常，壁光滑。\n").repeated(60));
        const QString file = f.window->reportActions().exportReport(ReportActions::Source::CurrentExam);
        QCOMPARE(QImage(file).size(), QSize(570, 770));
        QCOMPARE(f.get<QLabel>(QStringLiteral("提示透明标签"))->text(),
                 QStringLiteral("报告内容较长，导出图片未能完整显示，请打印或缩短文字。"));
    }

    // The logo window shows the kind as it is now each time it opens: after
    // "显示医疗标志" was unchecked it shows no kind, and its buttons then
    // leave the logo hidden.
    void logoWindowShowsTheKindAsItIsNow()
    {
        WorkstationFixture f;
        f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->setTabEnabled(f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->indexOf(f.get<QWidget>(QStringLiteral("设置页"))), true);
        auto *check = f.get<QCheckBox>(QStringLiteral("显示标志选择框"));
        f.window->reportActions().openLogoWindow();
        QWidget *window = nullptr;
        // The logo window is a top-level widget, found by its object name.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("选择医疗标志"))
                window = w;
        }
        QVERIFY(window && window->isVisible());
        auto *builtIn = window->findChild<QRadioButton *>(QStringLiteral("默认标志单选框"));
        auto *custom = window->findChild<QRadioButton *>(QStringLiteral("自选标志单选框"));
        // With the default setting, the built-in kind is the one checked.
        QVERIFY(builtIn->isChecked());
        window->close();

        check->click(); // unchecked: 不显
        QCOMPARE(Profile(f.paths.settingsFile).read(QStringLiteral("BZTP"), QStringLiteral("bztp")), QStringLiteral("不显"));
        check->click(); // checked: the window opens
        // Checking the box again reopens the same window object, now with neither kind checked.
        QVERIFY(window->isVisible());
        QVERIFY(!builtIn->isChecked());
        QVERIFY(!custom->isChecked());
        // Moving right stores the offset 100 in tbhy, while bztp stays 不显 and the logo stays
        // hidden in the snapshot.
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("右移按钮")), Qt::LeftButton);
        QCOMPARE(Profile(f.paths.settingsFile).read(QStringLiteral("BZTP"), QStringLiteral("tbhy")), QStringLiteral("100"));
        QCOMPARE(Profile(f.paths.settingsFile).read(QStringLiteral("BZTP"), QStringLiteral("bztp")), QStringLiteral("不显"));
        const ReportData data = f.window->reportActions().snapshot(ReportActions::Source::CurrentExam);
        QCOMPARE(data.logo.kind, LogoKind::Hidden);
        QCOMPARE(data.logo.offsetX, 100);
        QVERIFY(data.logoImage.isNull());

        // Unchecked while the window is open: the window follows.
        builtIn->click();
        QVERIFY(check->isChecked());
        check->click();
        QVERIFY(!builtIn->isChecked());
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("左移按钮")), Qt::LeftButton);
        QCOMPARE(f.window->reportActions().snapshot(ReportActions::Source::CurrentExam).logo.kind, LogoKind::Hidden);
        window->close();
    }
};

// QTEST_MAIN creates a full QApplication, which the widgets, menus and preview rendering here
// need.
QTEST_MAIN(TestReportActions)
#include "tst_reportactions.moc"
