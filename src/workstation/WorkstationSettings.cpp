/*
 * Reads the workstation's settings from the profile into a WorkstationSettings value and provides
 * small text helpers for captions, paper hints and name lists. Missing keys get the default text
 * passed to read, and unreadable integers fall back to a default. The four capture-region values
 * are clamped, and the clamped number is written back whenever it differs from the stored text, so
 * the next load reads it unchanged. Name lists are one string with "§" after each name.
 */
#include "WorkstationSettings.h"

#include "Profile.h"

namespace {

const QString SetSection = QStringLiteral("set");

// Integer text as the profile holds it; anything unreadable gives the default.
int toInt(const QString &text, int defaultValue)
{
    bool ok = false;
    // Spaces around the number are allowed: " 12 " gives 12, while "12a" or "" gives the default.
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

int clampRegion(Profile &profile, const QString &key, int defaultValue, int low, int high)
{
    // The default is also the read default, so a missing key reads as its own number and is not
    // written.
    const QString stored = profile.read(SetSection, key, QString::number(defaultValue));
    int v = toInt(stored, defaultValue);
    if (v < low)
        v = low;
    // A high of -1 means no upper bound; for example jtqkd "500" is clamped to 458 and "458" is
    // written back.
    if (high >= 0 && v > high)
        v = high;
    // Text that is not the clamped number's own form is rewritten too: "abc" for jtqkd gives 458,
    // and " 12" is stored again as "12".
    if (QString::number(v) != stored)
        // A setting the file did not take is told by the profile's failure handler.
        (void)profile.write(SetSection, key, QString::number(v));
    return v;
}

} // namespace

QString paperHint(bool a4)
{
    return a4 ? QStringLiteral("当前用A4纸打印报告，若需16开纸打印请右击<打印报告>按钮或到设置标签页进行设置。")
              : QStringLiteral("当前用16开纸打印报告，若需A4纸打印请右击<打印报告>按钮或到设置标签页进行设置。");
}

QString addressCaptionFor(int kind)
{
    static const QStringList captions = {QStringLiteral("地址"), QStringLiteral("住院号"), QStringLiteral("门诊号"),
                                         QStringLiteral("床号"), QStringLiteral("部位")};
    // Valid kinds are 0 to 4; -1 or 5 give an empty caption.
    return kind >= 0 && kind < captions.size() ? captions[kind] : QString();
}

QStringList splitNameList(const QString &value)
{
    QStringList names;
    // "张三§李四§" splits into two names and a trailing empty part, which is dropped; joinNameList
    // writes the trailing "§" back.
    for (const QString &n : value.split(QStringLiteral("§"))) {
        if (!n.isEmpty())
            names << n;
    }
    return names;
}

QString joinNameList(const QStringList &names)
{
    QString out;
    for (const QString &n : names)
        out += n + QStringLiteral("§");
    return out;
}

QString WorkstationSettings::reportTitle() const
{
    // An empty setting means the default title.
    return reportTitleSetting.isEmpty() ? QStringLiteral("XX医院超声影像报告单") : reportTitleSetting;
}

WorkstationSettings WorkstationSettings::load(Profile &profile)
{
    WorkstationSettings s;
    s.reportFontSize = toInt(profile.read(SetSection, QStringLiteral("ztdx"), QStringLiteral("10")), 10);
    s.templateBoxFontSize = toInt(profile.read(SetSection, QStringLiteral("mbjztdx"), QStringLiteral("10")), 10);
    s.templateWindowFontSize = toInt(profile.read(SetSection, QStringLiteral("mbcztdx"), QStringLiteral("10")), 10);
    s.reportTitleSetting = profile.read(SetSection, QStringLiteral("bgdbt"));
    s.mark = profile.read(SetSection, QStringLiteral("hrbs"));
    // Only the exact text "1" selects A4; a missing key or any other value means 16开.
    s.a4Paper = profile.read(SetSection, QStringLiteral("bgdzz")) == QStringLiteral("1");
    // Colour is on while the key is empty or missing; any text turns it off.
    s.colourReport = profile.read(SetSection, QStringLiteral("bgdlx")).isEmpty();
    // The region lies within the 458 × 343 video area.
    s.regionLeft = clampRegion(profile, QStringLiteral("jtqzb"), 0, 0, -1);
    s.regionWidth = clampRegion(profile, QStringLiteral("jtqkd"), 458, INT_MIN, 458);
    s.regionTop = clampRegion(profile, QStringLiteral("jtqdb"), 0, 0, -1);
    s.regionHeight = clampRegion(profile, QStringLiteral("jtqgd"), 343, INT_MIN, 343);
    s.cardCapture = profile.read(SetSection, QStringLiteral("cjfs")).isEmpty();
    s.reviewLine = !profile.read(SetSection, QStringLiteral("qybgsh")).isEmpty();
    s.templateButton = profile.read(SetSection, QStringLiteral("xsanniu"), QStringLiteral("默认"));
    s.forceSmallLayout = profile.read(SetSection, QStringLiteral("zxsxjm")) == QStringLiteral("只显示小界面");
    // Only the section's key names count, not their values; empty names are skipped.
    for (const QString &k : profile.keyNames(QStringLiteral("sjks"))) {
        if (!k.isEmpty())
            s.departments << k;
    }
    s.examiningDoctors = splitNameList(profile.read(QStringLiteral("jcys"), QStringLiteral("jcysxm")));
    s.storedPassword = profile.read(QStringLiteral("jcys"), QStringLiteral("dlmm"));
    s.lastExaminingDoctor = profile.read(QStringLiteral("jcys"), QStringLiteral("scjcys"));
    s.clearCapturedOnNew = profile.read(SetSection, QStringLiteral("xjqktp")) == QStringLiteral("1");
    s.databasePath = profile.read(QStringLiteral("sjk"), QStringLiteral("sjkdz"));
    const QString sjk = QStringLiteral("sjk");
    s.departmentChosen = profile.read(sjk, QStringLiteral("sjklx")) == QStringLiteral("科室");
    s.departmentServer = profile.read(sjk, QStringLiteral("ksfwq"));
    // An unreadable port falls back to 5432 as well.
    s.departmentPort = toInt(profile.read(sjk, QStringLiteral("ksdk"), QStringLiteral("5432")), 5432);
    s.departmentDatabase = profile.read(sjk, QStringLiteral("kssjk"));
    s.departmentUser = profile.read(sjk, QStringLiteral("ksyh"));
    s.departmentSslMode = profile.read(sjk, QStringLiteral("ksjm"), QStringLiteral("prefer"));
    s.departmentCaFile = profile.read(sjk, QStringLiteral("kszs"));
    const QString dzh = profile.read(QStringLiteral("dz"), QStringLiteral("dzh"), QStringLiteral("0"));
    // An unreadable dzh gives -1 and so an empty caption, while a missing key reads as "0", the
    // first caption.
    s.addressKind = toInt(dzh, -1);
    s.addressCaption = addressCaptionFor(s.addressKind);
    s.logoChoice = profile.read(QStringLiteral("BZTP"), QStringLiteral("bztp"), QStringLiteral("默认"));
    s.logoOffsetX = toInt(profile.read(QStringLiteral("BZTP"), QStringLiteral("tbhy"), QStringLiteral("0")), 0);
    s.logoOffsetY = toInt(profile.read(QStringLiteral("BZTP"), QStringLiteral("tbzy"), QStringLiteral("0")), 0);
    s.logoExtraWidth = toInt(profile.read(QStringLiteral("BZTP"), QStringLiteral("tbzk"), QStringLiteral("0")), 0);
    s.logoExtraHeight = toInt(profile.read(QStringLiteral("BZTP"), QStringLiteral("tbzg"), QStringLiteral("0")), 0);
    return s;
}
