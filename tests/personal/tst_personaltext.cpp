/*
 * Checks the text rules for personal templates and notes. A template's description and conclusion
 * are joined into one line around the ★◎◆ separator, and each line break is written as the △▲
 * marker. Reading splits that line back into the two texts, with CR LF line breaks. Values are cut
 * to fit a read buffer of ValueByteLimit bytes without splitting a character. Typed names are
 * turned into a stored form that cannot break the bracketed organ line or the name=value line of
 * the files.
 */
#include "PersonalText.h"
#include "TextCodec.h"

#include <QTest>

using namespace PersonalText;

class TestPersonalText : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the two texts and the single-line value expected from them.
    void valueIsWrittenOnOneLine_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("conclusion");
        QTest::addColumn<QString>("value");
        // With both texts empty the value is the separator alone, so reading it back still yields
        // two empty parts.
        QTest::newRow("both empty keep the separator") << "" << "" << "★◎◆";
        // Only trailing half-width and full-width (U+3000) spaces are trimmed. Each part is
        // trimmed on its own, before the two are joined.
        QTest::newRow("trailing half and full-width spaces go") << "描述 　 " << "结论　" << "描述★◎◆结论";
        QTest::newRow("leading spaces stay") << "　　描述" << " 结论" << "　　描述★◎◆ 结论";
        // A CR LF pair becomes one marker, not two. A trailing line break is kept as a marker,
        // because only spaces are trimmed.
        QTest::newRow("cr lf") << "一\r\n二" << "三\r\n" << "一△▲二★◎◆三△▲";
        QTest::newRow("a text box's lone lf") << "一\n二\n" << "三" << "一△▲二△▲★◎◆三";
        // In "\r\r\n" the first CR stands alone and gives one marker; the CR LF after it gives a
        // second marker.
        QTest::newRow("pasted lone cr") << "一\r二" << "\r\r\n" << "一△▲二★◎◆△▲△▲";
    }
    void valueIsWrittenOnOneLine()
    {
        QFETCH(QString, description);
        QFETCH(QString, conclusion);
        QFETCH(QString, value);
        QCOMPARE(templateValue(description, conclusion), value);
        // Once the comparison has passed, checking the expected value shows that the stored value
        // has no raw CR or LF left.
        QVERIFY(!value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')));
    }

    void valueIsSplitAtTheSeparator_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("conclusion");
        QTest::newRow("separator only") << "★◎◆" << "" << "";
        // With no separator the whole value is the description and the conclusion is empty.
        QTest::newRow("no separator: all description") << "只有描述" << "只有描述" << "";
        QTest::newRow("starts with the separator") << "★◎◆结论" << "" << "结论";
        // Only the text between the first and second separator is the conclusion; anything after
        // the second one (丙 here) is dropped.
        QTest::newRow("a second separator ends the conclusion") << "甲★◎◆乙★◎◆丙" << "甲" << "乙";
        // Markers turn back into CR LF, so a line written from LF-only text reads back with CR LF.
        QTest::newRow("line breaks come back as cr lf") << "一△▲二★◎◆三△▲" << "一\r\n二" << "三\r\n";
    }
    void valueIsSplitAtTheSeparator()
    {
        QFETCH(QString, value);
        QFETCH(QString, description);
        QFETCH(QString, conclusion);
        const TemplateTexts t = splitTemplateValue(value);
        QCOMPARE(t.description, description);
        QCOMPARE(t.conclusion, conclusion);
    }

    void readBufferKeepsWholeCharacters_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("bytes");
        // 100 copies of U+80DD count 200 bytes, which shows that TextCodec counts this character
        // as two bytes.
        QTest::newRow("short value untouched") << QString(100, QChar(0x80DD)) << 200;
        QTest::newRow("exactly the limit") << QString(ValueByteLimit, QLatin1Char('a')) << ValueByteLimit;
        // The limit is odd: 6000 two-byte characters are cut at the last whole character, leaving
        // ValueByteLimit - 1 bytes.
        QTest::newRow("two-byte characters stop one short") << QString(6000, QChar(0x80DD)) << ValueByteLimit - 1;
        // One leading single-byte 'a' makes the two-byte run end exactly on the odd limit.
        QTest::newRow("odd start fills the buffer") << QLatin1Char('a') + QString(6000, QChar(0x80DD)) << ValueByteLimit;
        // A four-byte character that would cross the limit is left out whole.
        QTest::newRow("four-byte character at the edge")
            << QString(ValueByteLimit - 2, QLatin1Char('a')) + QString::fromUcs4(U"\U00020000") + QStringLiteral("b")
            << ValueByteLimit - 2;
    }
    void readBufferKeepsWholeCharacters()
    {
        QFETCH(QString, value);
        QFETCH(int, bytes);
        const QString cut = limitToReadBuffer(value);
        QCOMPARE(TextCodec::byteLength(cut), bytes);
        // The cut is always a prefix, so the 'b' after a character that was left out is dropped as
        // well.
        QVERIFY(value.startsWith(cut));
    }

    // Each row gives a typed name and its stored form. Stored forms are applied again to show they
    // do not change.
    void namesAreStoredInASafeForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Spaces of either width are removed anywhere in the name, not just trimmed at its ends.
        QTest::newRow("spaces of both widths removed") << " 肝 　脏 " << "肝脏";
        // '=' and the square brackets become their full-width forms, so a name cannot split a
        // name=value line or look like a bracketed organ line.
        QTest::newRow("equals sign") << "a=b" << "a＝b";
        QTest::newRow("brackets") << "[急诊]" << "［急诊］";
        // Only a leading ';' is replaced, since only at the start of a line is it the INI comment
        // mark.
        QTest::newRow("leading semicolon") << ";注释" << "；注释";
        QTest::newRow("inner semicolon stays") << "甲;乙" << "甲;乙";
        QTest::newRow("already safe stays") << "a＝b" << "a＝b";
    }
    void namesAreStoredInASafeForm()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(storedName(typed), stored);
        // storedName must be idempotent: a name already in stored form comes back unchanged.
        QCOMPARE(storedName(stored), stored);
    }
};

QTEST_GUILESS_MAIN(TestPersonalText)
#include "tst_personaltext.moc"
