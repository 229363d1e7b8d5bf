/*
 * Setters for the report options. Each one first updates the shared WorkstationSettings in memory,
 * then writes one key of the profile's "set" section, and returns whether that write succeeded.
 * The font-size table ties each point size to its combo text and its menu text. fontSizeIndex
 * finds a size's row by a linear search, so a size outside the five entries gives -1.
 */
#include "ReportOptions.h"

#include "Profile.h"
#include "TextCodec.h"
#include "WorkstationSettings.h"

namespace {
const QString SetSection = QStringLiteral("set");
}

const ReportOptions::FontSize ReportOptions::FontSizes[FontSizeCount] = {
    {"小五 9磅", "小五9磅", 9}, {"默认 10磅", "默认10磅", 10}, {"五号 11磅", "五号11磅", 11},
    {"小四 12磅", "小四12磅", 12}, {"四号 14磅", "四号14磅", 14},
};

const QString ReportOptions::ClearedTitle = QStringLiteral("超声影像报告单");

int ReportOptions::fontSizeIndex(int points)
{
    for (int i = 0; i < FontSizeCount; ++i) {
        if (FontSizes[i].points == points)
            return i;
    }
    return -1;
}

ReportOptions::ReportOptions(Profile &profile, WorkstationSettings &settings)
    : m_profile(profile)
    , m_settings(settings)
{
}

bool ReportOptions::setColourReport(bool colour)
{
    m_settings.colourReport = colour;
    // The key is stored with the opposite sense: a colour report writes an empty value, and a
    // black-and-white report writes "1".
    return m_profile.write(SetSection, QStringLiteral("bgdlx"), colour ? QString() : QStringLiteral("1"));
}

ReportOptions::TextSet ReportOptions::setTitle(const QString &typed)
{
    const QString title = TextCodec::removeAllSpaces(typed);
    // A cleared title prints as the bare "超声影像报告单" for the rest of the
    // run; the empty key gives the start-up default again next time.
    m_settings.reportTitleSetting = title.isEmpty() ? ClearedTitle : title;
    // A cleared title is written empty, while memory holds ClearedTitle instead. set tells the
    // caller whether a title remained after blanks were removed; for example, typing only "  "
    // gives written as the write result and set false.
    return {m_profile.write(SetSection, QStringLiteral("bgdbt"), title), !title.isEmpty()};
}

ReportOptions::TextSet ReportOptions::setMark(const QString &typed)
{
    m_settings.mark = TextCodec::removeAllSpaces(typed);
    return {m_profile.write(SetSection, QStringLiteral("hrbs"), m_settings.mark), !m_settings.mark.isEmpty()};
}

bool ReportOptions::setReportFontSize(int points)
{
    m_settings.reportFontSize = points;
    return m_profile.write(SetSection, QStringLiteral("ztdx"), QString::number(points));
}

bool ReportOptions::setReviewLine(bool on)
{
    m_settings.reviewLine = on;
    return m_profile.write(SetSection, QStringLiteral("qybgsh"), on ? QStringLiteral("真") : QString());
}

bool ReportOptions::setClearCapturedOnNew(bool on)
{
    m_settings.clearCapturedOnNew = on;
    return m_profile.write(SetSection, QStringLiteral("xjqktp"), on ? QStringLiteral("1") : QString());
}

bool ReportOptions::setTemplateButtonShown(bool shown)
{
    // Stored as text rather than a bool; the settings page shows the button only when the value
    // equals "显示".
    m_settings.templateButton = shown ? QStringLiteral("显示") : QStringLiteral("默认");
    return m_profile.write(SetSection, QStringLiteral("xsanniu"), m_settings.templateButton);
}
