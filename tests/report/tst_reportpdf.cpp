#include "DiseaseLists.h"
#include "PdfTextLayer.h"
#include "ReportPdf.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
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
    void textLayerGivesTheTemplatesCharacters();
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

void TestReportPdf::textLayerGivesTheTemplatesCharacters()
{
    // Every character of the built-in templates (the default personal
    // templates, the organ captions and disease lists), in reports of a
    // hundred characters each: pdftotext gives each one back as itself, not
    // as a radical that shares its glyph (大 U+2F24, 见 U+2EC5 ...), read
    // without any normalisation, as an archive's search reads it.
    QFile templates(QStringLiteral(QCWS_TEST_SUPPORT_DIR "/../../src/resources/defaults/个人模板.txt"));
    QVERIFY(templates.open(QIODevice::ReadOnly));
    QStringDecoder gb18030("GB18030");
    QVERIFY(gb18030.isValid());
    QString all = gb18030.decode(templates.readAll());
    QVERIFY(!gb18030.hasError());
    for (int organ = 1; organ <= 32; ++organ)
        all += DiseaseLists::caption(organ) + DiseaseLists::diseases(organ).join(QString());
    QList<char32_t> characters;
    QSet<char32_t> seen;
    for (const char32_t c : all.toUcs4()) {
        if (c > 0x7F && c != 0x3000 && !QChar::isSpace(c) && !seen.contains(c)) {
            seen.insert(c);
            characters << c;
        }
    }
    QVERIFY(characters.size() > 200);
    QTemporaryDir dir;
    int radicalsMended = 0;
    for (qsizetype start = 0; start < characters.size(); start += 100) {
        const QList<char32_t> chunk = characters.mid(start, 100);
        ReportData data;
        data.paper = ReportPaper::A4;
        data.name = QStringLiteral("王小明");
        data.date = QDate(2026, 12, 13);
        data.findings = QString::fromUcs4(chunk.constData(), chunk.size());
        data.conclusion = QStringLiteral("超声提示：胆囊结石。12月13日");
        const QByteArray pdf = ReportPdf::render(data);
        const QString path = dir.filePath(QStringLiteral("chunk.pdf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(pdf);
        f.close();
        const QString text = tool(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
        QString missing;
        for (const char32_t c : chunk) {
            if (!text.contains(QString::fromUcs4(&c, 1)))
                missing += QString::fromUcs4(&c, 1);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the text layer: ") + missing));
        QVERIFY(text.contains(QStringLiteral("超声提示")));
        for (const char32_t c : text.toUcs4())
            QVERIFY2(!PdfTextLayer::isRadical(c), qPrintable(QString::number(uint(c), 16)));
        for (const char32_t c : chunk)
            radicalsMended += PdfTextLayer::radicalReadings({QFont(QStringLiteral("Noto Sans Mono CJK SC"))}, QString::fromUcs4(&c, 1)).size();
    }
    // The face does share glyphs with radicals: the test looked where the fault was.
    QVERIFY(radicalsMended > 0);
}

QTEST_MAIN(TestReportPdf)
#include "tst_reportpdf.moc"
