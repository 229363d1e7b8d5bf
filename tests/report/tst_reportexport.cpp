#include "ReportExporter.h"
#include "ReportRenderer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

ReportData sample()
{
    ReportData d;
    d.title = QStringLiteral("晴川市第一人民医院超声报告"); // 26 bytes
    d.name = QStringLiteral("张三");
    d.sex = QStringLiteral("女");
    d.age = QStringLiteral("32");
    d.ageUnit = QStringLiteral("岁");
    d.addressCaption = QStringLiteral("门诊号");
    d.address = QStringLiteral("A1024");
    d.department = QStringLiteral("妇产科");
    d.date = QDate(2024, 3, 5);
    d.findings = QStringLiteral("子宫前位，大小形态正常，肌层回声均匀。");
    d.conclusion = QStringLiteral("子宫及双附件未见明显异常。");
    d.logo.kind = LogoKind::Hidden;
    QImage picture(472, 184, QImage::Format_RGB32);
    picture.fill(Qt::black);
    d.picture = picture;
    return d;
}

bool dark(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 96;
}

// The first column at or right of `from` with a dark pixel in rows y0..y1.
int firstDarkColumn(const QImage &image, int from, int y0, int y1)
{
    for (int x = from; x < image.width(); ++x) {
        for (int y = y0; y <= y1; ++y) {
            if (dark(image, x, y))
                return x;
        }
    }
    return -1;
}

} // namespace

class TestReportExport : public QObject
{
    Q_OBJECT

private slots:
    void folderNoteIsWrittenOnce()
    {
        QTemporaryDir desktop;
        const QString first = ReportExporter::exportReport(sample(), desktop.path());
        QVERIFY(!first.isEmpty());
        QFile note(desktop.filePath(QStringLiteral("导出报告/说明.txt")));
        QVERIFY(note.open(QIODevice::ReadOnly));
        const QByteArray expected = QStringLiteral(
            "说明：\r\n\r\n"
            "     如果导出报告到桌面，都会保存在当前文件夹中一个以检查日期命名的子文件夹中。\r\n"
            "     删除此文件夹及此文件夹中任意文件或文件夹都不影响数据库已经记录的数据。\r\n"
            "          \r\n     ").toUtf8();
        QStringDecoder gbk("GB18030");
        const QByteArray bytes = note.readAll();
        QCOMPARE(QString(gbk.decode(bytes)).toUtf8(), expected);
        QCOMPARE(bytes.left(6), QByteArray("\xCB\xB5\xC3\xF7\xA3\xBA")); // 说明： in GBK
        QCOMPARE(bytes.size(), 185);
        note.close();

        // A note the user has edited is left alone by later exports.
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("x");
        note.close();
        QVERIFY(!ReportExporter::exportReport(sample(), desktop.path()).isEmpty());
        QCOMPARE(QFileInfo(note.fileName()).size(), 1);
    }

    void namesAndFolders()
    {
        QTemporaryDir desktop;
        const QString base = desktop.filePath(QStringLiteral("导出报告/"));
        ReportData d = sample();
        QCOMPARE(ReportExporter::exportReport(d, desktop.path()), base + QStringLiteral("24年3月5日/张三1.jpg"));
        QCOMPARE(ReportExporter::exportReport(d, desktop.path()), base + QStringLiteral("24年3月5日/张三2.jpg"));
        d.name = QStringLiteral(" 张\u3000三 ");
        QCOMPARE(ReportExporter::exportReport(d, desktop.path()), base + QStringLiteral("24年3月5日/张三3.jpg"));
        d.date = QDate(2023, 12, 25);
        QCOMPARE(ReportExporter::exportReport(d, desktop.path()), base + QStringLiteral("23年12月25日/张三1.jpg"));
        d.date = QDate(2005, 1, 9);
        d.name.clear();
        QCOMPARE(ReportExporter::exportReport(d, desktop.path()), base + QStringLiteral("05年1月9日/1.jpg"));
        QCOMPARE(ReportExporter::exportReport(d, desktop.path()), base + QStringLiteral("05年1月9日/2.jpg"));
        // A name that looks like a path stays a file name inside the dated folder.
        d.name = QStringLiteral("../../x/y");
        QCOMPARE(ReportExporter::exportReport(d, desktop.path()), base + QStringLiteral("05年1月9日/.._.._x_y1.jpg"));
    }

    // Checked by an independent reader: ImageMagick's identify.
    void jpegSizeAndQuality()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("identify")).isEmpty())
            QSKIP("ImageMagick is not installed");
        QTemporaryDir desktop;
        const QString path = ReportExporter::exportReport(sample(), desktop.path());
        QProcess identify;
        identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h %Q"), path});
        QVERIFY(identify.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(identify.readAllStandardOutput()).trimmed(), QStringLiteral("JPEG 570 770 100"));
    }

    void unwritableDesktopGivesNoFile()
    {
        QTemporaryDir desktop;
        QFile blocker(desktop.filePath(QStringLiteral("导出报告")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        QCOMPARE(ReportExporter::exportReport(sample(), desktop.path()), QString());
    }

    // What the saved picture shows, read back from the JPEG.
    void pictureContent_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("titleX");
        QTest::newRow("26-byte title at size 19 from 129") << QStringLiteral("晴川市第一人民医院超声报告") << 129;
        QTest::newRow("27-byte title at size 16 from 156") << QStringLiteral("晴川市第一人民医院超声报告B") << 156;
    }
    void pictureContent()
    {
        QFETCH(QString, title);
        QFETCH(int, titleX);
        QTemporaryDir desktop;
        ReportData d = sample();
        d.title = title;
        const QImage image(ReportExporter::exportReport(d, desktop.path()));
        QCOMPARE(image.size(), QSize(570, 770));

        // Title: nothing left of its x on its rows, ink within 3 pixels of it.
        const int ink = firstDarkColumn(image, 0, 40, 66);
        QVERIFY2(ink >= titleX && ink <= titleX + 3, qPrintable(QString::number(ink)));
        // Picture box (48, 109) 472 × 184, white around it.
        QVERIFY(dark(image, 50, 111) && dark(image, 517, 290));
        QVERIFY(!dark(image, 45, 200) && !dark(image, 523, 200) && !dark(image, 284, 296 - 1 + 30));
        // One-pixel rules: under the name at y = 104, the date at y = 711.
        QVERIFY(dark(image, 120, 104) && !dark(image, 120, 106) && !dark(image, 165, 104));
        QVERIFY(dark(image, 150, 711) && !dark(image, 150, 713));
        // "超声所见：" starts at x = 48 on the row of y = 295.
        const int label = firstDarkColumn(image, 0, 296, 308);
        QVERIFY2(label >= 48 && label <= 50, qPrintable(QString::number(label)));
    }

    // Measurement-heavy texts and overlong values, read back from the JPEG:
    // the ink of the texts ends inside the right margin (522), the date and
    // the address keep clear of the labels after them.
    void textStaysInsideThePicture()
    {
        QTemporaryDir desktop;
        ReportData d = sample();
        d.addressCaption = QStringLiteral("地址");
        d.address = QStringLiteral("住院部三楼十二病区三十六床");
        d.date = QDate(2026, 12, 13);
        d.findings = QStringLiteral(
            "甲状腺：右侧叶45mmX18mmX16mm，左侧叶43mmX17mmX15mm，峡部厚3mm，右侧叶中部见一大小约12mmX9mm的圆形低回声结节，"
            "边界清，内部回声均匀（TI-RADS 3类），CDFI：结节周边见环状血流信号，RI 0.62，PSV 23cm/s。WWWWWWWWWWWWWWWWWWWW"
            "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW胆囊大小约65mmX25mm，壁厚约3mm，毛糙，囊内见数个强回声光团。");
        d.notes = QStringLiteral("建议3-6个月后复查甲状腺超声（必要时行细针穿刺活检FNA），胆囊结石请至肝胆外科就诊；如有腹痛、发热、黄疸等不适，请及时就诊。");
        int leftOut = -1;
        const QImage image(ReportExporter::exportReport(d, desktop.path(), &leftOut));
        QCOMPARE(image.size(), QSize(570, 770));
        QCOMPARE(leftOut, 0);
        auto lastDarkColumn = [&](int x0, int x1, int y0, int y1) {
            for (int x = x1; x >= x0; --x) {
                for (int y = y0; y <= y1; ++y) {
                    if (dark(image, x, y))
                        return x;
                }
            }
            return -1;
        };
        // Findings, conclusion and notes: ink up to the margin, never past it.
        const int findingsEnd = lastDarkColumn(300, 569, 313, 514);
        QVERIFY2(findingsEnd > 500 && findingsEnd <= 522, qPrintable(QString::number(findingsEnd)));
        const int notesEnd = lastDarkColumn(300, 569, 633, 690);
        QVERIFY2(notesEnd > 490 && notesEnd <= 522, qPrintable(QString::number(notesEnd)));
        // The date ends before its rule's end (201), clear of "送检医师" at 204.
        const int dateEnd = lastDarkColumn(114, 203, 696, 709);
        QVERIFY2(dateEnd > 180 && dateEnd <= 201, qPrintable(QString::number(dateEnd)));
        QCOMPARE(firstDarkColumn(image, 204, 696, 709) >= 204, true);
        // The address ends before its rule's end (414), clear of "科室" at 417.
        const int addressEnd = lastDarkColumn(340, 416, 89, 102);
        QVERIFY2(addressEnd > 380 && addressEnd <= 414, qPrintable(QString::number(addressEnd)));
    }

    // Findings longer than the picture: it is written all the same, and the
    // number of lines without room is told.
    void overlongReportIsCounted()
    {
        QTemporaryDir desktop;
        ReportData d = sample();
        int leftOut = -1;
        QVERIFY(!ReportExporter::exportReport(d, desktop.path(), &leftOut).isEmpty());
        QCOMPARE(leftOut, 0);
        d.findings = QStringLiteral("肝脏大小形态正常，包膜光滑，实质回声均匀。").repeated(70);
        const QString file = ReportExporter::exportReport(d, desktop.path(), &leftOut);
        QVERIFY(!file.isEmpty());
        QCOMPARE(QImage(file).size(), QSize(570, 770));
        QVERIFY2(leftOut > 10, qPrintable(QString::number(leftOut)));
        QCOMPARE(ReportExporter::incompleteHint(), QStringLiteral("报告内容较长，导出图片未能完整显示，请打印或缩短文字。"));
    }

    void customLogoOffset()
    {
        QTemporaryDir desktop;
        ReportData d = sample();
        QImage logo(20, 20, QImage::Format_RGB32);
        logo.fill(Qt::black);
        d.logoImage = logo;
        d.logo = {LogoKind::Custom, 300, 0, 0, 0}; // 3 mm right: 9 pixels
        QImage image(ReportExporter::exportReport(d, desktop.path()));
        QCOMPARE(firstDarkColumn(image, 0, 31, 36), 57);
        QVERIFY(dark(image, 99, 71) && !dark(image, 101, 50) && !dark(image, 70, 74));

        d.logo.kind = LogoKind::BuiltIn;
        image = QImage(ReportExporter::exportReport(d, desktop.path()));
        QCOMPARE(firstDarkColumn(image, 0, 31, 36), 48);
    }
};

QTEST_MAIN(TestReportExport)
#include "tst_reportexport.moc"
