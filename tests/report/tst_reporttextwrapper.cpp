#include "ReportTextWrapper.h"
#include "TextCodec.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTest>

namespace {

// 100 different Chinese characters without punctuation, so a misplaced
// break shows in the expected text.
const QString Hanzi = QStringLiteral(
    "肝脏大小形态正常包膜光滑实质回声均匀血管走行清晰胆囊壁毛糙内见强光团后伴声影"
    "胰腺头体尾未见异常脾厚度长径门处静脉双肾集合系统分离输尿管扩张膀胱充盈良好前列"
    "甲状腺左右叶峡部乳房子宫附件卵巢盆腔积液心室间隔运动幅度减低彩色多普勒血流信号丰富");

QString han(int from, int to) { return Hanzi.mid(from, to - from); }
QString rep(QChar c, int n) { return QString(n, c); }

const QString CRLF = QStringLiteral("\r\n");
const QString Closing = QStringLiteral("》）”〉，。？：’；、");

} // namespace

class TestReportTextWrapper : public QObject
{
    Q_OBJECT
private slots:
    void wraps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");

        QVERIFY(Hanzi.size() >= 100);
        const QString h80 = han(0, 80);

        QTest::newRow("short text unchanged") << han(0, 37) << 74 << han(0, 37);
        QTest::newRow("80 characters break after 37 and 74")
            << h80 << 74 << han(0, 37) + CRLF + han(37, 74) + CRLF + han(74, 80);
        {
            QString t = h80;
            t[36] = QChar(0xFF08); // "（" as the 37th character
            QTest::newRow("opening mark as 37th moves down")
                << t << 74 << t.left(36) + CRLF + t.mid(36, 37) + CRLF + t.mid(73);
        }
        {
            QString t = h80;
            t[37] = QChar(0xFF0C); // "，" as the 38th character
            QTest::newRow("comma as 38th takes the 37th along")
                << t << 74 << t.left(36) + CRLF + t.mid(36, 37) + CRLF + t.mid(73);
        }
        for (const QString &mark : {QStringLiteral("》"), QStringLiteral("”"), QStringLiteral("。"),
                                    QStringLiteral("？"), QStringLiteral("："), QStringLiteral("、")}) {
            QString t = han(0, 37) + mark + han(37, 50);
            QTest::addRow("closing %s never begins a line", qPrintable(mark))
                << t << 74 << han(0, 36) + CRLF + han(36, 37) + mark + han(37, 50);
        }
        for (const QString &mark : {QStringLiteral("《"), QStringLiteral("“"), QStringLiteral("〈"),
                                    QStringLiteral("‘")}) {
            QString t = han(0, 36) + mark + han(36, 50);
            QTest::addRow("opening %s never ends a line", qPrintable(mark))
                << t << 74 << han(0, 36) + CRLF + mark + han(36, 50);
        }

        // Runs of letters and digits at the end of a line.
        const QString digits20 = QStringLiteral("12345678901234567890");
        QTest::newRow("digit run reaching byte 74 moves whole")
            << han(0, 30) + digits20 + han(30, 40) << 74
            << han(0, 30) + CRLF + digits20 + han(30, 40);
        QTest::newRow("digit run ending at byte 74 before a Chinese character stays")
            << han(0, 30) + digits20.left(14) + han(30, 40) << 74
            << han(0, 30) + digits20.left(14) + CRLF + han(30, 40);
        // A run that ends exactly at the width is not cut: it stays, the
        // blank begins the next line, the author's CR LF ends this one.
        QTest::newRow("run ending at byte 74 before a blank stays")
            << han(0, 30) + digits20.left(14) + QStringLiteral(" ") + han(30, 40) << 74
            << han(0, 30) + digits20.left(14) + CRLF + QStringLiteral(" ") + han(30, 40);
        QTest::newRow("肝脏大小10 正常 at width 10")
            << QStringLiteral("肝脏大小10 正常") << 10 << QStringLiteral("肝脏大小10\r\n 正常");
        QTest::newRow("肝脏大小10, the author's CR LF, 正常 at width 10")
            << QStringLiteral("肝脏大小10\r\n正常") << 10 << QStringLiteral("肝脏大小10\r\n正常");
        QTest::newRow("run at the width before CR LF, then more lines")
            << han(0, 30) + digits20.left(14) + CRLF + han(30, 70) << 74
            << han(0, 30) + digits20.left(14) + CRLF + han(30, 67) + CRLF + han(67, 70);
        QTest::newRow("run the width cuts still moves")
            << QStringLiteral("肝脏大小101") << 10 << QStringLiteral("肝脏大小\r\n101");
        QTest::newRow("measurement before a closing mark moves whole")
            << han(0, 35) + QStringLiteral("10mm。") + han(35, 40) << 74
            << han(0, 35) + CRLF + QStringLiteral("10mm。") + han(35, 40);
        // A closing mark that goes down with the character before it takes
        // the one before that too while it is a closing mark: "）。" is never
        // split and no line begins with "）" or "。".
        QTest::newRow("）。 after the width: both go down with the character before")
            << han(0, 35) + QStringLiteral("石）。") + han(35, 40) << 74
            << han(0, 35) + CRLF + QStringLiteral("石）。") + han(35, 40);
        QTest::newRow("）。 across the width")
            << han(0, 36) + QStringLiteral("）。") + han(36, 40) << 74
            << han(0, 35) + CRLF + han(35, 36) + QStringLiteral("）。") + han(36, 40);
        QTest::newRow("（考虑结石）。 at the end of a line")
            << han(0, 31) + QStringLiteral("（考虑结石）。") + han(31, 40) << 74
            << han(0, 31) + QStringLiteral("（考虑结") + CRLF + QStringLiteral("石）。") + han(31, 40);
        QTest::newRow("three closing marks in a row")
            << han(0, 34) + QStringLiteral("“结石”）。") + han(34, 40) << 74
            << han(0, 34) + QStringLiteral("“结") + CRLF + QStringLiteral("石”）。") + han(34, 40);
        QTest::newRow("measurement before ）。 moves whole")
            << han(0, 35) + QStringLiteral("10mm）。") + han(35, 40) << 74
            << han(0, 35) + CRLF + QStringLiteral("10mm）。") + han(35, 40);
        QTest::newRow("closing mark after a run filling the line takes one letter")
            << rep(u'a', 74) + QStringLiteral("。") << 74 << rep(u'a', 73) + CRLF + QStringLiteral("a。");
        QTest::newRow("run filling the line from its start is cut at the width")
            << rep(u'a', 80) << 74 << rep(u'a', 74) + CRLF + rep(u'a', 6);
        QTest::newRow("run after a blank moves, the blank stays")
            << QStringLiteral("mm") + rep(u' ', 66) + QStringLiteral("mmXmmXmm") + han(0, 3) << 74
            << QStringLiteral("mm") + rep(u' ', 66) + CRLF + QStringLiteral("mmXmmXmm") + han(0, 3);
        QTest::newRow("opening mark before a run, then the author's CR LF")
            << QStringLiteral("《") + rep(u'x', 72) + CRLF + han(0, 2) << 74
            << QStringLiteral("《") + rep(u'x', 72) + CRLF + han(0, 2);
        QTest::newRow("character wider than the width before CR LF")
            << han(0, 1) + CRLF + han(1, 2) << 1 << han(0, 1) + CRLF + han(1, 2);

        // A Chinese character starting at byte 73 goes to the next line.
        QTest::newRow("double-byte character at width - 1")
            << QStringLiteral("a") + han(0, 40) << 74
            << QStringLiteral("a") + han(0, 36) + CRLF + han(36, 40);

        // The author's own breaks.
        QTest::newRow("author's CR LF kept, no extra break")
            << han(0, 5) + CRLF + han(0, 40) << 74 << han(0, 5) + CRLF + han(0, 37) + CRLF + han(37, 40);
        QTest::newRow("full line followed by the author's CR LF")
            << han(0, 37) + CRLF + han(37, 77) << 74
            << han(0, 37) + CRLF + han(37, 74) + CRLF + han(74, 77);
        QTest::newRow("CR LF at width - 1 ends the line")
            << QStringLiteral("a") + han(0, 36) + CRLF + han(36, 76) << 74
            << QStringLiteral("a") + han(0, 36) + CRLF + han(36, 73) + CRLF + han(73, 76);
        QTest::newRow("closing mark after the author's CR LF stays put")
            << han(0, 10) + CRLF + QStringLiteral("，") + han(10, 50) << 74
            << han(0, 10) + CRLF + QStringLiteral("，") + han(10, 46) + CRLF + han(46, 50);

        // A GBK character whose second byte is a letter (镕 = E9 46) is
        // removed whole when a closing mark follows the line.
        QTest::newRow("closing mark after 镕 moves the whole character")
            << han(0, 36) + QStringLiteral("镕，") + han(36, 50) << 74
            << han(0, 36) + CRLF + QStringLiteral("镕，") + han(36, 50);
        QTest::newRow("镕 does not open a word")
            << QStringLiteral("镕") + rep(u'8', 80) << 74
            << QStringLiteral("镕") + CRLF + rep(u'8', 74) + CRLF + rep(u'8', 6);

        // An opening mark before a run that fills the width would leave an
        // empty line; the line is cut at the width instead.
        QTest::newRow("opening mark before a long run")
            << QStringLiteral("《") + rep(u'x', 80) + QStringLiteral("》") << 74
            << QStringLiteral("《") + rep(u'x', 72) + CRLF + rep(u'x', 8) + QStringLiteral("》");
        // Widths below 2 still finish, one character a line.
        for (const int width : {1, 0, -1, -74}) {
            QTest::addRow("width %d takes one character a line", width)
                << han(0, 3) << width << han(0, 1) + CRLF + han(1, 2) + CRLF + han(2, 3);
            QTest::addRow("width %d with letters, marks and CR LF", width)
                << QStringLiteral("ab（，") + CRLF + QStringLiteral("c") << width
                << QStringLiteral("a\r\nb\r\n（\r\n，\r\nc");
        }

        // The notes width (97, odd): 48 characters and a half.
        QTest::newRow("notes width 97")
            << han(0, 60) << 97 << han(0, 48) + CRLF + han(48, 60);
        QTest::newRow("export widths 72 and 86")
            << han(0, 40) << 72 << han(0, 36) + CRLF + han(36, 40);
        QTest::newRow("export notes width 86")
            << han(0, 50) << 86 << han(0, 43) + CRLF + han(43, 50);
        QTest::newRow("four-byte character is not split")
            << rep(u'a', 2) + QStringLiteral(" ") + QStringLiteral("𠀀𠀀") << 4
            << QStringLiteral("aa ") + CRLF + QStringLiteral("𠀀") + CRLF + QStringLiteral("𠀀");
    }
    void wraps()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(wrapReportText(text, width), expected);
    }

    // Random texts of every kind of piece the wrapper treats specially.
    void randomTextsWrapSoundly()
    {
        const QStringList pieces = {
            han(0, 1), han(17, 18), han(60, 61), QStringLiteral("镕"), QStringLiteral("丂"),
            QStringLiteral("𠀀"), QStringLiteral("abc"), QStringLiteral("mmXmmXmm"),
            QStringLiteral("0123456789"), QStringLiteral("x"), QStringLiteral(" "), QStringLiteral("\u3000"),
            QStringLiteral("《"), QStringLiteral("（"), QStringLiteral("“"), QStringLiteral("〈"),
            QStringLiteral("‘"), QStringLiteral("》"), QStringLiteral("）"), QStringLiteral("”"),
            QStringLiteral("〉"), QStringLiteral("，"), QStringLiteral("。"), QStringLiteral("？"),
            QStringLiteral("："), QStringLiteral("’"), QStringLiteral("；"), QStringLiteral("、"),
            CRLF, QStringLiteral("\r"), QStringLiteral("\n"),
        };
        const int widths[] = {74, 97, 72, 86, 1, 2, 3, 5, 8, 13, 0, -3};
        QRandomGenerator rng(20240305);
        for (int round = 0; round < 3000; ++round) {
            QString text;
            const int count = rng.bounded(0, 160);
            for (int i = 0; i < count; ++i) {
                // Long runs of one piece make runs of letters and digits
                // and rows of marks more likely.
                const QString &piece = pieces[rng.bounded(pieces.size())];
                const int repeat = rng.bounded(8) == 0 ? rng.bounded(1, 40) : 1;
                text += piece.repeated(repeat);
            }
            const int width = widths[rng.bounded(int(std::size(widths)))];
            const QByteArray in = TextCodec::encode(text);
            const QByteArray out = wrapReportTextBytes(in, width);

            // Removing the inserted CR LFs gives back the input; every line
            // is valid GB18030, non-empty, and no wider than the width
            // unless a single character is.
            qsizetype i = 0, j = 0, lineStart = 0;
            auto checkLine = [&](qsizetype end, bool inserted) {
                const QByteArray line = out.mid(lineStart, end - lineStart);
                QStringDecoder decoder("GB18030");
                const QString decoded = decoder.decode(line);
                QVERIFY2(!decoder.hasError() && !decoded.contains(QChar::ReplacementCharacter),
                         qPrintable(text));
                if (inserted) {
                    QVERIFY2(!line.isEmpty(), qPrintable(text));
                    QVERIFY2(line.size() <= width || decoded.size() <= 2, qPrintable(text));
                    // A closing mark begins a line only where no shorter
                    // line could avoid it (a row of marks, a mark after a
                    // run that fills the line) and the line was cut at the
                    // width instead.
                    const QString rest = TextCodec::decode(out.mid(end + 2, 2));
                    if (width > 0 && !rest.isEmpty() && Closing.contains(rest.front()))
                        QVERIFY2(line.size() > width - 4 || decoded.size() == 1, qPrintable(text));
                }
            };
            while (j < out.size()) {
                const bool outBreak = out.mid(j, 2) == "\r\n";
                if (outBreak && in.mid(i, 2) == "\r\n") {
                    checkLine(j, false);
                    i += 2;
                    j += 2;
                    lineStart = j;
                } else if (outBreak) {
                    checkLine(j, true);
                    j += 2;
                    lineStart = j;
                } else {
                    QVERIFY2(i < in.size() && in[i] == out[j], qPrintable(text));
                    ++i;
                    ++j;
                }
            }
            QCOMPARE(i, in.size());
            checkLine(out.size(), false);
            const QByteArray lastLine = out.mid(lineStart);
            QVERIFY2(lastLine.size() <= width || TextCodec::decode(lastLine).size() <= 2, qPrintable(text));
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_GUILESS_MAIN(TestReportTextWrapper)
#include "tst_reporttextwrapper.moc"
