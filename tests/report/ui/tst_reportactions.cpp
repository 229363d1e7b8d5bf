#include "CanvasWidget.h"
#include "ExamFormPage.h"
#include "ReportActions.h"
#include "ReportExporter.h"
#include "WorkstationFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QApplication>
#include <QProcess>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

void logInAndFill(WorkstationFixture &f)
{
    f.prompt.fileNames.enqueue(f.db(QStringLiteral("exams")));
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("新建数据库按钮")), Qt::LeftButton);
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
    f.get<QLineEdit>(QStringLiteral("姓名编辑框"))->setText(QStringLiteral("张三"));
    f.get<QDateTimeEdit>(QStringLiteral("检查日期框"))->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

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
    void printsTheCurrentAndTheFiledExamination()
    {
        WorkstationFixture f;
        f.window->show();
        logInAndFill(f);
        const QString pdf = f.db(QStringLiteral("out.pdf"));
        qputenv("QCWS_PRINT_TO_PDF", pdf.toLocal8Bit());
        QSignalSpy done(&f.window->reportActions(), &ReportActions::printFinished);
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("打印诊断报告按钮")), Qt::LeftButton);
        QTRY_COMPARE(done.count(), 1);
        QVERIFY(pdfText(pdf).contains(QStringLiteral("张三")));

        // The filed picture comes from the database, not from the canvas.
        f.get<CanvasWidget>(QStringLiteral("模拟诊断画板"))->setImage(filled(Qt::red));
        QVERIFY(f.window->examForm().fileExamination());
        f.get<CanvasWidget>(QStringLiteral("模拟诊断画板"))->setImage(filled(Qt::blue));
        f.get<QLineEdit>(QStringLiteral("姓名编辑框"))->setText(QStringLiteral("李四"));
        const ReportData filed = f.window->reportActions().snapshot(ReportActions::Source::FiledRecord);
        QCOMPARE(filed.name, QStringLiteral("张三"));
        QVERIFY(qRed(filed.picture.pixel(10, 10)) > 200 && qBlue(filed.picture.pixel(10, 10)) < 60);
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("打印记录报告按钮")), Qt::LeftButton);
        QTRY_COMPARE(done.count(), 2);
        QVERIFY(pdfText(pdf).contains(QStringLiteral("张三")));
        qunsetenv("QCWS_PRINT_TO_PDF");
    }

    void noPrinterIsSaidOnTheHintLine()
    {
        WorkstationFixture f;
        logInAndFill(f);
        qunsetenv("QCWS_PRINT_TO_PDF");
        QSignalSpy done(&f.window->reportActions(), &ReportActions::printFinished);
        f.window->reportActions().print(ReportActions::Source::CurrentExam);
        QTRY_COMPARE(done.count(), 1);
        const auto result = done.first().first().value<ReportPrinter::Result>();
        if (result == ReportPrinter::Result::Printed)
            QSKIP("this machine has a printer");
        QCOMPARE(f.get<QLabel>(QStringLiteral("提示透明标签"))->text(), ReportPrinter::message(result));
        QVERIFY(!ReportPrinter::message(result).isEmpty());
    }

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
        QCOMPARE(texts, QStringList({"导出报告到桌面", "导出报告到桌面", "导出PDF到桌面", "导出PDF到桌面", "",
                                     "用16开纸打印", "用A4纸打印"}));
        menu->actions()[6]->trigger();
        Profile profile(f.paths.settingsFile);
        QCOMPARE(profile.read(QStringLiteral("set"), QStringLiteral("bgdzz")), QStringLiteral("1"));
        QCOMPARE(f.get<QComboBox>(QStringLiteral("报告纸张组合框"))->currentIndex(), 1);
        QVERIFY(f.ws->settings().a4Paper);
        QCOMPARE(f.get<QLabel>(QStringLiteral("提示透明标签"))->text(),
                 QStringLiteral("当前用A4纸打印报告，若需16开纸打印请右击<打印报告>按钮或到设置标签页进行设置。"));
        auto *combo = f.get<QComboBox>(QStringLiteral("报告纸张组合框"));
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        QCOMPARE(profile.read(QStringLiteral("set"), QStringLiteral("bgdzz"), QStringLiteral("?")), QString());
        QVERIFY(!f.ws->settings().a4Paper);
        // Right button on a print button shows only that button's export entry.
        auto *button = f.get<QPushButton>(QStringLiteral("打印记录报告按钮"));
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &release);
        QVERIFY(!menu->actions()[0]->isVisible());
        QVERIFY(menu->actions()[1]->isVisible());
        menu->hide();
    }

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
        QVERIFY(QFile::exists(f.paths.accessoryDir + QStringLiteral("/导出.mp3")));
    }

    void logoCheckBoxHidesTheLogo()
    {
        WorkstationFixture f;
        QVERIFY(!f.ws->logoImage().isNull());
        auto *check = f.get<QCheckBox>(QStringLiteral("显示标志选择框"));
        QVERIFY(check->isChecked());
        f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->setTabEnabled(f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->indexOf(f.get<QWidget>(QStringLiteral("设置页"))), true);
        check->click();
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
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("选择医疗标志"))
                window = w;
        }
        QVERIFY(window && window->isVisible());
        auto *builtIn = window->findChild<QRadioButton *>(QStringLiteral("默认标志单选框"));
        auto *custom = window->findChild<QRadioButton *>(QStringLiteral("自选标志单选框"));
        QVERIFY(builtIn->isChecked());
        window->close();

        check->click(); // unchecked: 不显
        QCOMPARE(Profile(f.paths.settingsFile).read(QStringLiteral("BZTP"), QStringLiteral("bztp")), QStringLiteral("不显"));
        check->click(); // checked: the window opens
        QVERIFY(window->isVisible());
        QVERIFY(!builtIn->isChecked());
        QVERIFY(!custom->isChecked());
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

QTEST_MAIN(TestReportActions)
#include "tst_reportactions.moc"
