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

    void setColourReport(bool colour);
    // True when a title was set, false when it was cleared.
    bool setTitle(const QString &typed);
    // True when a mark was set, false when it was cleared.
    bool setMark(const QString &typed);
    void setReportFontSize(int points);
    void setReviewLine(bool on);
    void setTemplateButtonShown(bool shown);
    // 新建 empties the captured-image list (the files stay on the desktop).
    void setClearCapturedOnNew(bool on);

    static const QString ClearedTitle;  // "超声影像报告单"

private:
    Profile &m_profile;
    WorkstationSettings &m_settings;
};
