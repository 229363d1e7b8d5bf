// The settings page's models on a real profile file: the name lists, the
// report options, and what a fresh start reads back from them.

#include "Profile.h"
#include "ReportOptions.h"
#include "SettingsLists.h"
#include "WorkstationSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Outcome = SettingsLists::Outcome;

// Registers Outcome with Qt's meta-type system so it can serve as a QTest data column and be
// checked with QTEST.
Q_DECLARE_METATYPE(Outcome)

namespace {

// Each test builds its own Fixture, with a fresh temporary folder and profile file. Fields are
// built in declaration order: dir before profile, whose path lies inside it, then settings, then
// lists and options, which take both. Reordering the fields would use members before they exist.
struct Fixture
{
    QTemporaryDir dir;
    Profile profile{dir.filePath(QStringLiteral("set.dll"))};
    WorkstationSettings settings = WorkstationSettings::load(profile);
    SettingsLists lists{profile, settings};
    ReportOptions options{profile, settings};

    // What the next start of the workstation reads.
    WorkstationSettings reloaded() const
    {
        // Opens a second Profile on the same path instead of reusing the one in memory, so only
        // what reached the file shows.
        Profile again(profile.path());
        return WorkstationSettings::load(again);
    }
};

// "+name" adds, "-name" removes.
SettingsLists::Change apply(SettingsLists &lists, const QString &step, bool departments)
{
    // Any first character other than '+' means removal. The rest of the step is passed on
    // untrimmed, so blanks reach SettingsLists exactly as typed.
    const bool add = step.startsWith(QLatin1Char('+'));
    const QString name = step.mid(1);
    if (departments)
        return add ? lists.addDepartment(name) : lists.removeDepartment(name);
    return add ? lists.addExaminingDoctor(name) : lists.removeExaminingDoctor(name);
}

} // namespace

class TestSettingsModels : public QObject
{
    Q_OBJECT
private slots:
    void examiningDoctors_data();
    void examiningDoctors();
    void departments_data();
    void departments();
    void departmentLeavesWithItsDoctors();
    void referringDoctors_data();
    void referringDoctors();
    void titleAndMark();
    void flagsAndSizes();
    void unwritableFileIsReported_data();
    void unwritableFileIsReported();
};

// Each row applies its steps in order. It then checks the outcome and index of the last step only,
// plus the exact profile value expected afterwards.
void TestSettingsModels::examiningDoctors_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<Outcome>("last");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("stored");

    // An add reports where the name landed, so the second name gets index 1. Every stored name is
    // followed by §.
    QTest::newRow("two added keep both") << QStringList{"+张医生", "+李医生"} << Outcome::Added << 1
                                         << QStringLiteral("张医生§李医生§");
    QTest::newRow("second of three removed") << QStringList{"+甲", "+乙", "+丙", "-乙"} << Outcome::Removed << 1
                                             << QStringLiteral("甲§丙§");
    QTest::newRow("blanks of both widths go") << QStringList{"+ 王\u3000医生 "} << Outcome::Added << 0
                                              << QStringLiteral("王医生§");
    // Names are compared after blanks are removed, so the spaced form counts as listed. A step
    // that changes nothing reports index -1.
    QTest::newRow("listed with other spacing") << QStringList{"+王医生", "+王 医生"} << Outcome::AlreadyListed << -1
                                               << QStringLiteral("王医生§");
    QTest::newRow("remove unlisted") << QStringList{"+甲", "-乙"} << Outcome::NotListed << -1 << QStringLiteral("甲§");
    // A name made only of blanks gives EmptyName and stores nothing.
    QTest::newRow("empty name") << QStringList{"+ \u3000"} << Outcome::EmptyName << -1 << QString();
    // A § inside a typed name is dropped, so it cannot split one name into two.
    QTest::newRow("separator cannot split a name") << QStringList{"+张§三"} << Outcome::Added << 0
                                                   << QStringLiteral("张三§");
    // Removing the only name leaves an empty value, not a lone separator.
    QTest::newRow("last one removed") << QStringList{"+甲", "-甲"} << Outcome::Removed << 0 << QString();
}

void TestSettingsModels::examiningDoctors()
{
    QFETCH(QStringList, steps);
    Fixture f;
    // This placeholder is always overwritten, because every row has at least one step.
    SettingsLists::Change change{Outcome::EmptyName, {}};
    for (const QString &step : steps)
        change = apply(f.lists, step, false);
    QTEST(change.outcome, "last");
    QTEST(change.index, "index");
    QFETCH(QString, stored);
    // The raw profile value, the live settings and a fresh load from the file must all agree on
    // the same list.
    QCOMPARE(f.profile.read(QStringLiteral("jcys"), QStringLiteral("jcysxm")), stored);
    QCOMPARE(f.settings.examiningDoctors, splitNameList(stored));
    QCOMPARE(f.reloaded().examiningDoctors, splitNameList(stored));
}

void TestSettingsModels::departments_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<Outcome>("last");
    // Here listed is checked against the live settings, the key names of the department group and
    // a reload.
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("spacing removed") << QStringList{"+外 科"} << Outcome::Added << QStringList{"外科"};
    QTest::newRow("again with other spacing") << QStringList{"+外 科", "+ 外科\u3000"} << Outcome::AlreadyListed
                                              << QStringList{"外科"};
    QTest::newRow("in file order") << QStringList{"+外科", "+内科", "+儿科"} << Outcome::Added
                                   << QStringList{"外科", "内科", "儿科"};
    QTest::newRow("middle removed") << QStringList{"+外科", "+内科", "+儿科", "-内科"} << Outcome::Removed
                                    << QStringList{"外科", "儿科"};
    QTest::newRow("unlisted") << QStringList{"+外科", "-内科"} << Outcome::NotListed << QStringList{"外科"};
    QTest::newRow("empty does nothing") << QStringList{"+ "} << Outcome::EmptyName << QStringList{};
    // Characters the profile reads as structure are listed as it stores them.
    QTest::newRow("profile characters") << QStringList{"+[外科]", "+;儿=科", "+［外科］"} << Outcome::AlreadyListed
                                        << QStringList{"［外科］", "；儿＝科"};
    // Removal maps the typed name the same way, so removing "[外科]" finds the stored "［外科］".
    QTest::newRow("removed as typed") << QStringList{"+[外科]", "-[外科]"} << Outcome::Removed << QStringList{};
    // One profile key cannot hold both: the second would empty the first's doctors.
    QTest::newRow("other letter case is the same key") << QStringList{"+ICU", "+icu"} << Outcome::AlreadyListed
                                                       << QStringList{"ICU"};
}

void TestSettingsModels::departments()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, listed);
    Fixture f;
    SettingsLists::Change change{Outcome::EmptyName, {}};
    for (const QString &step : steps)
        change = apply(f.lists, step, true);
    QTEST(change.outcome, "last");
    QCOMPARE(f.settings.departments, listed);
    // The department names are the key names of that group, in the order they were added.
    QCOMPARE(f.profile.keyNames(QStringLiteral("sjks")), listed);
    QCOMPARE(f.reloaded().departments, listed);
}

void TestSettingsModels::departmentLeavesWithItsDoctors()
{
    Fixture f;
    f.lists.addDepartment(QStringLiteral("外科"));
    f.lists.addDepartment(QStringLiteral("内科"));
    f.lists.addReferringDoctor(QStringLiteral("外科"), QStringLiteral("赵医生"));
    f.lists.addReferringDoctor(QStringLiteral("内科"), QStringLiteral("钱医生"));
    // Removing the first department reports index 0. Its key and its doctors must both go, while
    // the other department's doctors stay.
    const SettingsLists::Change change = f.lists.removeDepartment(QStringLiteral("外科"));
    QCOMPARE(change.outcome, Outcome::Removed);
    QCOMPARE(change.index, 0);
    QVERIFY(!f.profile.contains(QStringLiteral("sjks"), QStringLiteral("外科")));
    QVERIFY(f.lists.referringDoctors(QStringLiteral("外科")).isEmpty());
    // Added again, it starts without doctors.
    f.lists.addDepartment(QStringLiteral("外科"));
    QVERIFY(f.lists.referringDoctors(QStringLiteral("外科")).isEmpty());
    QCOMPARE(f.lists.referringDoctors(QStringLiteral("内科")), QStringList{"钱医生"});
}

void TestSettingsModels::referringDoctors_data()
{
    // The department is given separately from the steps. An empty or unadded department must give
    // NoDepartment.
    QTest::addColumn<QString>("department");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<Outcome>("last");
    QTest::addColumn<QString>("stored");

    QTest::newRow("two added") << "外科" << QStringList{"+赵医生", "+孙 医生"} << Outcome::Added
                               << QStringLiteral("赵医生§孙医生§");
    QTest::newRow("first of two removed") << "外科" << QStringList{"+赵", "+孙", "-赵"} << Outcome::Removed
                                          << QStringLiteral("孙§");
    QTest::newRow("listed again") << "外科" << QStringList{"+赵", "+赵"} << Outcome::AlreadyListed
                                  << QStringLiteral("赵§");
    QTest::newRow("remove unlisted") << "外科" << QStringList{"+赵", "-孙"} << Outcome::NotListed
                                     << QStringLiteral("赵§");
    QTest::newRow("no doctor") << "外科" << QStringList{"+ "} << Outcome::EmptyName << QString();
    QTest::newRow("no department") << "" << QStringList{"+赵"} << Outcome::NoDepartment << QString();
    // Only 外科 is ever added, so naming 儿科 must fail without creating it.
    QTest::newRow("unlisted department") << "儿科" << QStringList{"+赵"} << Outcome::NoDepartment << QString();
}

void TestSettingsModels::referringDoctors()
{
    QFETCH(QString, department);
    QFETCH(QStringList, steps);
    QFETCH(QString, stored);
    Fixture f;
    f.lists.addDepartment(QStringLiteral("外科"));
    SettingsLists::Change change{Outcome::EmptyName, {}};
    for (const QString &step : steps) {
        change = step.startsWith(QLatin1Char('+')) ? f.lists.addReferringDoctor(department, step.mid(1))
                                                   : f.lists.removeReferringDoctor(department, step.mid(1));
    }
    QTEST(change.outcome, "last");
    // A department's referring doctors are stored as the value of its key, each followed by §.
    QCOMPARE(f.profile.read(QStringLiteral("sjks"), QStringLiteral("外科")), stored);
    // A failed add must not create the department as a side effect.
    QVERIFY(!f.profile.contains(QStringLiteral("sjks"), QStringLiteral("儿科")));
}

void TestSettingsModels::titleAndMark()
{
    Fixture f;
    // A fresh profile starts with the default title.
    QCOMPARE(f.settings.reportTitle(), QStringLiteral("XX医院超声影像报告单"));
    // written reports that the file was saved, and set reports that a non-empty value is now
    // stored. Blanks are removed from the whole title.
    const auto title = f.options.setTitle(QStringLiteral(" 晴川市人民医院 超声影像报告单"));
    QVERIFY(title.written && title.set);
    QCOMPARE(f.settings.reportTitle(), QStringLiteral("晴川市人民医院超声影像报告单"));
    QCOMPARE(f.profile.read(QStringLiteral("set"), QStringLiteral("bgdbt")), QStringLiteral("晴川市人民医院超声影像报告单"));
    QCOMPARE(f.reloaded().reportTitle(), QStringLiteral("晴川市人民医院超声影像报告单"));

    // Cleared: the bare title for this run, the default again at the next start.
    const auto cleared = f.options.setTitle(QStringLiteral("\u3000 "));
    QVERIFY(cleared.written && !cleared.set);
    QCOMPARE(f.settings.reportTitle(), QStringLiteral("超声影像报告单"));
    QCOMPARE(f.profile.read(QStringLiteral("set"), QStringLiteral("bgdbt"), QStringLiteral("unset")), QString());
    QCOMPARE(f.reloaded().reportTitle(), QStringLiteral("XX医院超声影像报告单"));

    // Blanks inside the mark are removed as in the title.
    const auto mark = f.options.setMark(QStringLiteral("互 认"));
    QVERIFY(mark.written && mark.set);
    QCOMPARE(f.settings.mark, QStringLiteral("互认"));
    QCOMPARE(f.reloaded().mark, QStringLiteral("互认"));
    // An empty mark is still saved, so written is true, but set is false.
    const auto unmarked = f.options.setMark(QString());
    QVERIFY(unmarked.written && !unmarked.set);
    QCOMPARE(f.reloaded().mark, QString());
}

void TestSettingsModels::flagsAndSizes()
{
    Fixture f;
    // Turning colour off stores "1". Turning it back on leaves the value reading back empty, and a
    // reload again shows colour.
    QVERIFY(f.options.setColourReport(false));
    QCOMPARE(f.profile.read(QStringLiteral("set"), QStringLiteral("bgdlx")), QStringLiteral("1"));
    QVERIFY(!f.reloaded().colourReport);
    QVERIFY(f.options.setColourReport(true));
    QCOMPARE(f.profile.read(QStringLiteral("set"), QStringLiteral("bgdlx"), QStringLiteral("unset")), QString());
    QVERIFY(f.reloaded().colourReport);

    QVERIFY(f.options.setReviewLine(true));
    // The review line is stored as text, not as "1".
    QCOMPARE(f.profile.read(QStringLiteral("set"), QStringLiteral("qybgsh")), QStringLiteral("真"));
    QVERIFY(f.options.setReviewLine(false));
    QVERIFY(!f.reloaded().reviewLine);

    QVERIFY(f.options.setTemplateButtonShown(true));
    // The template button flag reloads as one of two text values.
    QCOMPARE(f.reloaded().templateButton, QStringLiteral("显示"));
    QVERIFY(f.options.setTemplateButtonShown(false));
    QCOMPARE(f.reloaded().templateButton, QStringLiteral("默认"));

    // The FontSizes table must list these points in order, and fontSizeIndex must invert it, so 12
    // maps to 3.
    const int sizes[] = {9, 10, 11, 12, 14};
    for (int i = 0; i < ReportOptions::FontSizeCount; ++i) {
        QCOMPARE(ReportOptions::FontSizes[i].points, sizes[i]);
        QCOMPARE(ReportOptions::fontSizeIndex(sizes[i]), i);
    }
    // A size not in the table, such as 13, gives -1.
    QCOMPARE(ReportOptions::fontSizeIndex(13), -1);
    QVERIFY(f.options.setReportFontSize(14));
    // The size is stored as decimal text.
    QCOMPARE(f.profile.read(QStringLiteral("set"), QStringLiteral("ztdx")), QStringLiteral("14"));
    QCOMPARE(f.reloaded().reportFontSize, 14);
}

// A settings file that cannot be replaced (here a folder under its name):
// every change says it was not saved, and the profile's failure handler
// hears of each, so that the page can tell the user.
void TestSettingsModels::unwritableFileIsReported_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("examining doctor") << "doctor";
    QTest::newRow("department") << "department";
    QTest::newRow("referring doctor") << "referring";
    QTest::newRow("title") << "title";
    QTest::newRow("mark") << "mark";
    QTest::newRow("report type") << "colour";
    QTest::newRow("font size") << "size";
}

void TestSettingsModels::unwritableFileIsReported()
{
    QFETCH(QString, change);
    Fixture f;
    // The department is created while the file is still writable, so the department and referring
    // rows have something to act on.
    QVERIFY(f.lists.addDepartment(QStringLiteral("外科")).saved);
    QVERIFY(!f.profile.isUnusable());
    QVERIFY(QFile::remove(f.profile.path()));
    // A folder under the profile's file name keeps the file from being replaced.
    QVERIFY(QDir().mkdir(f.profile.path()));
    QVERIFY(f.profile.isUnusable());
    QStringList heard;
    // The handler is installed after setup, so it hears only the change that fails.
    f.profile.setFailureHandler([&](const QString &path) { heard << path; });
    bool saved = true;
    if (change == QStringLiteral("doctor"))
        saved = f.lists.addExaminingDoctor(QStringLiteral("张三")).saved;
    else if (change == QStringLiteral("department"))
        saved = f.lists.removeDepartment(QStringLiteral("外科")).saved;
    else if (change == QStringLiteral("referring"))
        saved = f.lists.addReferringDoctor(QStringLiteral("外科"), QStringLiteral("李四")).saved;
    else if (change == QStringLiteral("title"))
        saved = f.options.setTitle(QStringLiteral("晴川市人民医院")).written;
    else if (change == QStringLiteral("mark"))
        saved = f.options.setMark(QStringLiteral("互认")).written;
    else if (change == QStringLiteral("colour"))
        saved = f.options.setColourReport(false);
    else if (change == QStringLiteral("size"))
        saved = f.options.setReportFontSize(12);
    QVERIFY(!saved);
    // The handler must be called exactly once, with the profile's path.
    QCOMPARE(heard, QStringList{f.profile.path()});
    QVERIFY(f.profile.hasFailed());
}

QTEST_GUILESS_MAIN(TestSettingsModels)
#include "tst_settingsmodels.moc"
