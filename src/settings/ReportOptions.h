#pragma once

#include <QString>

class Profile;
struct WorkstationSettings;

// The report options of the settings page: report type, title, mark,
// input font size, review line and the personal template button. Each
// setter changes the value in memory and writes its key at once.
class ReportOptions
{
public:
    struct FontSize
    {
        const char *comboText;  // 字体大小组合框
        const char *menuText;   // the "字体大小" menus of the text boxes
        int points;
    };
    static constexpr int FontSizeCount = 5;
    static const FontSize FontSizes[FontSizeCount];
    // Entry of a size in FontSizes, -1 when none has it.
    static int fontSizeIndex(int points);

    ReportOptions(Profile &profile, WorkstationSettings &settings);

    // Each setter gives whether its key reached the settings file; the value
    // holds for this run either way.
    [[nodiscard]] bool setColourReport(bool colour);
    struct TextSet
    {
        bool written = false;
        bool set = false;  // a text was set, not cleared
    };
    [[nodiscard]] TextSet setTitle(const QString &typed);
    [[nodiscard]] TextSet setMark(const QString &typed);
    [[nodiscard]] bool setReportFontSize(int points);
    [[nodiscard]] bool setReviewLine(bool on);
    [[nodiscard]] bool setTemplateButtonShown(bool shown);
    // 新建 empties the captured-image list (the files stay on the desktop).
    [[nodiscard]] bool setClearCapturedOnNew(bool on);

    static const QString ClearedTitle;  // "超声影像报告单"

private:
    Profile &m_profile;
    WorkstationSettings &m_settings;
};
