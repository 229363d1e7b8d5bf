#include "ReportPdf.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// The report as an archived PDF: its text layer must give back every
// character that was printed, measurements included, so that a search or a
// copy from the archive loses nothing.
class TestReportPdf : public QObject
{
    Q_OBJECT

private slots:
    void textLayerHoldsEveryCharacter_data();
    void textLayerHoldsEveryCharacter();
};

void TestReportPdf::textLayerHoldsEveryCharacter_data()
{
    QTest::addColumn<int>("paper");
    QTest::newRow("16K") << int(ReportPaper::Sixteenmo);
    QTest::newRow("A4") << int(ReportPaper::A4);
}

void TestReportPdf::textLayerHoldsEveryCharacter()
{
    QFETCH(int, paper);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext (poppler-utils) is missing");
    ReportData data;
    data.paper = ReportPaper(paper);
    data.name = QStringLiteral("张三");
    data.sex = QStringLiteral("男");
    data.age = QStringLiteral("45");
    data.ageUnit = QStringLiteral("岁");
    data.addressCaption = QStringLiteral("住院号");
    data.address = QStringLiteral("ZY2026120");
    data.department = QStringLiteral("外科");
    data.date = QDate(2026, 12, 13);
    data.findings = QStringLiteral("甲状腺：右侧叶12mmX8mmX9mm，RI 0.65，PSV 35cm/s。");
    data.conclusion = QStringLiteral("1、甲状腺右侧叶结节（TI-RADS 3类）");
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    data.picture = picture;

    const QByteArray pdf = ReportPdf::render(data);
    QVERIFY(pdf.startsWith("%PDF-1.4"));
    // PDF/A-1b identification in the document's metadata.
    QVERIFY(pdf.contains("pdfaid:part") && pdf.contains("pdfaid:conformance"));
    QTemporaryDir dir;
    const QString path = qEnvironmentVariableIsSet("KEEP_PDF") ? qEnvironmentVariable("KEEP_PDF") : dir.filePath(QStringLiteral("report.pdf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();

    const QString text = tool(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                                            QStringLiteral("-")})
                             .normalized(QString::NormalizationForm_KC);
    QString compact = text;
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    for (const char *expected : {"12mmX8mmX9mm", "RI0.65", "PSV35cm/s", "ZY2026120", "45", "TI-RADS3"})
        QVERIFY2(compact.contains(QString::fromUtf8(expected)), qPrintable(expected + QStringLiteral(" not in: ") + text));
    QVERIFY2(compact.contains(QStringLiteral("张三")), qPrintable(text));

    // Every font is embedded, as PDF/A asks.
    const QString fonts = tool(QStringLiteral("pdffonts"), {path});
    const QStringList lines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QVERIFY(!lines.isEmpty());
    for (const QString &line : lines)
        QVERIFY2(line.contains(QStringLiteral(" yes ")), qPrintable(line));
}

QTEST_MAIN(TestReportPdf)
#include "tst_reportpdf.moc"
