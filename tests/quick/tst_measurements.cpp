// The machine's measurements on their way into the findings text: the code
// table and its units, the choice among several values of one concept, and
// the blanks of the template texts they fill.

#include "BlankFiller.h"
#include "MeasurementSet.h"
#include "MeasurementTable.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using D = ReceivedMeasurement::Derivation;

// Builds a received measurement: codes starting with "G-" get scheme SRT, all others LN, and the
// meaning is set to the code itself; by default there is no derivation, no machine choice, fetus 0
// and an empty side.
ReceivedMeasurement num(const char *code, double value, const char *unit, D derivation = D::None, bool chosen = false,
                        int fetus = 0, const QString &side = {})
{
    ReceivedMeasurement m;
    m.scheme = QString::fromLatin1(code).startsWith(u"G-"_s) ? u"SRT"_s : u"LN"_s;
    m.code = QString::fromLatin1(code);
    m.meaning = m.code;
    m.value = value;
    m.unit = QString::fromLatin1(unit);
    m.derivation = derivation;
    m.chosen = chosen;
    m.fetus = fetus;
    m.laterality = side;
    return m;
}

// Loads the measurements into a fresh set and fills the text in two steps: plan finds blanks and
// values, apply writes them in.
QString filled(const QString &text, const ReceivedMeasurements &ms)
{
    MeasurementSet set;
    set.add(ms);
    return BlankFiller::apply(text, BlankFiller::plan(text, set.values()));
}

} // namespace

// Lets a ReceivedMeasurements list travel as a QtTest data column.
Q_DECLARE_METATYPE(ReceivedMeasurements)

class TestMeasurements : public QObject
{
    Q_OBJECT

private slots:
    void units_data();
    void units();
    void blanks_data();
    void blanks();
    void severalValuesOfOneConcept_data();
    void severalValuesOfOneConcept();
    void insertedNumbersAreReported();
};

void TestMeasurements::units_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("unit");
    // The empty-number rows expect the unit to be rejected rather than converted.
    QTest::addColumn<QString>("number");   // empty: not convertible
    // 45.24 mm is kept in mm and shown with one decimal, 45.2.
    QTest::newRow("mm stays") << u"11820-8"_s << 45.24 << u"mm"_s << u"45.2"_s;
    // 4.52 cm times 10 gives 45.2 mm.
    QTest::newRow("cm to mm") << u"11820-8"_s << 4.52 << u"cm"_s << u"45.2"_s;
    // 0.031 m times 1000 gives 31 mm, printed without ".0".
    QTest::newRow("m to mm, no trailing zero") << u"11963-6"_s << 0.031 << u"m"_s << u"31"_s;
    // 0.853 m/s times 100 gives 85.3 cm/s.
    QTest::newRow("m/s to cm/s") << u"11726-7"_s << 0.853 << u"m/s"_s << u"85.3"_s;
    // Rates are whole numbers: 142.6 rounds to 143.
    QTest::newRow("heart rate whole") << u"11948-7"_s << 142.6 << u"/min"_s << u"143"_s;
    // 0.654 keeps two decimals as 0.65; the next row shows 1.2 is not padded to 1.20.
    QTest::newRow("index keeps two decimals") << u"12023-8"_s << 0.654 << u"1"_s << u"0.65"_s;
    QTest::newRow("index in an annotation unit") << u"12008-9"_s << 1.2 << u"{ratio}"_s << u"1.2"_s;
    // 87 days is 12 weeks (84 days) plus 3 days.
    QTest::newRow("age in days") << u"18185-9"_s << 87.0 << u"d"_s << u"孕12周3天"_s;
    QTest::newRow("age in weeks") << u"11888-5"_s << 20.0 << u"wk"_s << u"孕20周"_s;
    QTest::newRow("length in inches") << u"11820-8"_s << 1.8 << u"[in_i]"_s << QString();
    // A length unit on this code is rejected although mm is accepted for another code.
    QTest::newRow("velocity in mm") << u"11726-7"_s << 85.0 << u"mm"_s << QString();
    // 2 per second times 60 gives 120 per minute.
    QTest::newRow("rate per second") << u"11948-7"_s << 2.0 << u"/s"_s << u"120"_s;
}

void TestMeasurements::units()
{
    QFETCH(QString, code);
    QFETCH(double, value);
    QFETCH(QString, unit);
    QFETCH(QString, number);
    MeasurementSet set;
    // The QByteArray temporaries live until the end of the full expression, so the const char
    // pointers stay valid inside num.
    set.add({num(code.toLatin1().constData(), value, unit.toLatin1().constData())});
    QCOMPARE(set.rows().size(), 1);
    const MeasurementSet::Row &row = set.rows().first();
    // A rejected unit must leave the row UnknownUnit and contribute nothing to values(), so it can
    // never fill a blank.
    if (number.isEmpty()) {
        QCOMPARE(row.state, MeasurementSet::State::UnknownUnit);
        QVERIFY(set.values().isEmpty());
    } else {
        QCOMPARE(row.state, MeasurementSet::State::Ready);
        QCOMPARE(row.number, number);
    }
}

void TestMeasurements::blanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ReceivedMeasurements>("measurements");
    QTest::addColumn<QString>("expected");

    // A blank is a label followed directly by its unit with no number in between.
    const QString foetus = u"宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径mm，头围mm，脊柱排列规整，顶臀长mm，股骨长mm，"
                           "可见胎心博动及胎动，心率次/分，律齐，羊水深径mm。"_s;
    // 4.52 cm fills as 45.2 and 168.0 as 168; labels with no received value keep their empty
    // blanks.
    QTest::newRow("obstetric text, blanks without a value stay")
        << foetus
        << ReceivedMeasurements{num("11820-8", 4.52, "cm"), num("11984-2", 168.0, "mm"), num("11963-6", 31.0, "mm"),
                                num("11948-7", 142.0, "/min")}
        << u"宫内可见1个胎儿，胎方位位，颅骨光环完整，双顶径45.2mm，头围168mm，脊柱排列规整，顶臀长mm，股骨长31mm，"
           "可见胎心博动及胎动，心率142次/分，律齐，羊水深径mm。"_s;
    // The word between label and unit does not stop filling; 85 days fills the weeks-and-days
    // blank as 12 weeks 1 day.
    QTest::newRow("connector words and gestational age")
        << u"股骨长约mm，肱骨长约mm。顶臀长mm（相当于孕周天），可见胎心搏动。"_s
        << ReceivedMeasurements{num("11963-6", 2.1, "cm"), num("11957-8", 52.0, "mm"), num("18185-9", 85, "d")}
        << u"股骨长约21mm，肱骨长约mm。顶臀长52mm（相当于孕12周1天），可见胎心搏动。"_s;
    // One velocity value fills both velocity blanks as 62; PI already has 0.8 and "RI<0.4" has a
    // number, so neither is filled.
    QTest::newRow("vascular: velocity and indices, not after a number")
        << u"PW呈高速低阻动脉血流，Vmaxcm/s，RI，PI0.8，峰值流速cm/s。CDFI：RI<0.4，"_s
        << ReceivedMeasurements{num("11726-7", 0.62, "m/s"), num("12023-8", 0.58, "1"), num("12008-9", 1.1, "1")}
        << u"PW呈高速低阻动脉血流，Vmax62cm/s，RI0.58，PI0.8，峰值流速62cm/s。CDFI：RI<0.4，"_s;
    // The second BPD value is not written into the blank that already holds 45.
    QTest::newRow("a filled blank is no blank")
        << u"双顶径45mm，头围mm。"_s
        << ReceivedMeasurements{num("11820-8", 46.0, "mm"), num("11984-2", 170.0, "mm")}
        << u"双顶径45mm，头围170mm。"_s;
    // 1.1 cm fills only the second clause as 11; the first clause's diameter stays empty.
    QTest::newRow("vessel diameter only in a vessel's clause")
        << u"肝外胆管内径mm。门静脉主干内径mm，"_s
        << ReceivedMeasurements{num("G-0364", 1.1, "cm")}
        << u"肝外胆管内径mm。门静脉主干内径11mm，"_s;
    // Values of fetus 1 go to the first labelled foetus and fetus 2 to the second; the second
    // femur blank stays empty because only fetus 1 has that code.
    QTest::newRow("twins: each fetus its own blank")
        << u"胎儿A：双顶径mm，股骨长mm。胎儿B：双顶径mm，股骨长mm。"_s
        << ReceivedMeasurements{num("11820-8", 45.0, "mm", D::None, false, 2), num("11820-8", 44.0, "mm", D::None, false, 1),
                                num("11963-6", 30.0, "mm", D::None, false, 1)}
        << u"胎儿A：双顶径44mm，股骨长30mm。胎儿B：双顶径45mm，股骨长mm。"_s;
    // Each value goes to the clause naming its side; the left RI stays empty because only a right
    // RI was received.
    QTest::newRow("sides: each value where its side is named")
        << u"右侧子宫动脉峰值流速cm/s，RI。左侧子宫动脉峰值流速cm/s，RI。"_s
        << ReceivedMeasurements{num("11726-7", 70.0, "cm/s", D::None, false, 0, u"左"_s),
                                num("11726-7", 80.0, "cm/s", D::None, false, 0, u"右"_s),
                                num("12023-8", 0.6, "1", D::None, false, 0, u"右"_s)}
        << u"右侧子宫动脉峰值流速80cm/s，RI0.6。左侧子宫动脉峰值流速70cm/s，RI。"_s;
    // 0.8 cm fills the first blank as 8, while the BPD blank stays empty because its only value is
    // in inches.
    QTest::newRow("unknown code and unit are not used")
        << u"内膜厚mm，双顶径mm。"_s
        << ReceivedMeasurements{num("99999-9", 8.0, "mm"), num("11820-8", 2.0, "[in_i]"), num("12145-9", 0.8, "cm")}
        << u"内膜厚8mm，双顶径mm。"_s;
}

// The second comparison checks that filling is idempotent.
void TestMeasurements::blanks()
{
    QFETCH(QString, text);
    QFETCH(ReceivedMeasurements, measurements);
    QFETCH(QString, expected);
    QCOMPARE(filled(text, measurements), expected);
    // Filling again changes nothing: the blanks are gone.
    QCOMPARE(filled(expected, measurements), expected);
}

void TestMeasurements::severalValuesOfOneConcept_data()
{
    QTest::addColumn<ReceivedMeasurements>("measurements");
    // An empty expected value means the set cannot pick a value by itself.
    QTest::addColumn<QString>("expected");   // empty: the user has to pick
    // A value flagged as the machine's choice wins over a mean and a plain reading.
    QTest::newRow("the machine's choice") << ReceivedMeasurements{num("11820-8", 44.0, "mm", D::Mean),
                                                                  num("11820-8", 45.0, "mm", D::None, true),
                                                                  num("11820-8", 46.0, "mm")}
                                          << u"双顶径45mm"_s;
    // Without a chosen value the mean wins: 4.55 cm becomes 45.5 mm, beating 44 and the maximum
    // 46.
    QTest::newRow("else its mean") << ReceivedMeasurements{num("11820-8", 44.0, "mm"), num("11820-8", 4.55, "cm", D::Mean),
                                                           num("11820-8", 46.0, "mm", D::Maximum)}
                                   << u"双顶径45.5mm"_s;
    // 45 mm and 4.5 cm are equal after conversion, so no choice is needed.
    QTest::newRow("equal values need no choice") << ReceivedMeasurements{num("11820-8", 45.0, "mm"), num("11820-8", 4.5, "cm")}
                                                 << u"双顶径45mm"_s;
    QTest::newRow("else ask") << ReceivedMeasurements{num("11820-8", 44.0, "mm"), num("11820-8", 46.0, "mm")} << QString();
}

void TestMeasurements::severalValuesOfOneConcept()
{
    QFETCH(ReceivedMeasurements, measurements);
    QFETCH(QString, expected);
    MeasurementSet set;
    set.add(measurements);
    const QString text = u"双顶径mm"_s;
    const QString out = BlankFiller::apply(text, BlankFiller::plan(text, set.values()));
    if (!expected.isEmpty()) {
        QCOMPARE(out, expected);
        return;
    }
    // Undecided values leave the blank untouched and mark every row NeedsChoice.
    QCOMPARE(out, text);
    for (const MeasurementSet::Row &row : set.rows())
        QCOMPARE(row.state, MeasurementSet::State::NeedsChoice);
    // Choosing row 1 fills 46 and marks row 0 Superseded.
    set.choose(1);
    QCOMPARE(BlankFiller::apply(text, BlankFiller::plan(text, set.values())), u"双顶径46mm"_s);
    QCOMPARE(set.rows().at(0).state, MeasurementSet::State::Superseded);
    // A later choose call replaces the earlier one, so the blank now takes 44.
    set.choose(0);
    QCOMPARE(BlankFiller::apply(text, BlankFiller::plan(text, set.values())), u"双顶径44mm"_s);
}

// apply can report each inserted number as a (position, length) pair in the output, and the plan's
// source fields give the row indices that markUsed and unmarkUsed switch between Used and Ready.
void TestMeasurements::insertedNumbersAreReported()
{
    MeasurementSet set;
    set.add({num("11820-8", 45.2, "mm"), num("11948-7", 140, "/min")});
    const QString text = u"双顶径mm，心率次/分。"_s;
    const QList<BlankFiller::Replacement> plan = BlankFiller::plan(text, set.values());
    QList<QPair<int, int>> inserted;
    const QString out = BlankFiller::apply(text, plan, &inserted);
    QCOMPARE(inserted.size(), 2);
    // Positions index into the filled output, not into the original text, and follow text order.
    QCOMPARE(out.mid(inserted[0].first, inserted[0].second), u"45.2"_s);
    QCOMPARE(out.mid(inserted[1].first, inserted[1].second), u"140"_s);
    QList<int> rows;
    for (const BlankFiller::Replacement &r : plan)
        rows << r.source;
    set.markUsed(rows);
    QCOMPARE(set.rows().at(0).state, MeasurementSet::State::Used);
    set.unmarkUsed(rows);
    QCOMPARE(set.rows().at(0).state, MeasurementSet::State::Ready);
}

// Creates only a QCoreApplication, so none of this code may need a GUI.
QTEST_GUILESS_MAIN(TestMeasurements)
#include "tst_measurements.moc"
