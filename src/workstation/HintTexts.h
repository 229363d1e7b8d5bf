#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the hint line says over each named control of the main window. The
// tables in HintTexts.cpp list the controls by their full names (large and
// small twins side by side) with the words shown for them, so they can be
// read line by line against the list of hints the workstation promises.
namespace HintTexts {

enum class Action {
    Show,           // the row's fixed text
    Clear,          // empties the line
    PrintButton,    // the paper in use, then how to change it
    AddressCaption, // names the address label's current caption
    SearchScope,    // depends on the caption of the keyword label
    TemplateMode,   // depends on the edit check box of its page
    FindingsLabel,  // the on-demand personal template button
    MainTabs,       // clears; on 诊断 also the template line and the button
    TemplateTabs,   // clears; on 个人模板 also the template line
    Own,            // the control writes hints of its own: left alone
};

enum class Line { Main, Template };

struct Rule
{
    Action action = Action::Show;
    Line line = Line::Main;
    QString text;                      // Show; TemplateMode: the edit-mode text
    QString callText;                  // TemplateMode: the call-mode text
    QString modeBox;                   // TemplateMode: the check box that decides the mode
    bool hidesTemplateButton = false;  // on-demand mode: the button goes away
};

// The rule of a control by its full object name, or null when it has none.
const Rule *ruleFor(const QString &objectName);
// Every control name the tables know, for tests and for the tooltips.
QStringList names();

QString printButton(bool a4);
QString addressCaption(const QString &caption);
// Empty when the keyword label shows none of "关键字", "诊断", "描述".
QString searchScope(const QString &objectName, const QString &keywordCaption);

// The findings label "超声所见：": where the pointer is decides, in
// on-demand mode, whether the personal template button is shown.
inline constexpr int FindingsButtonFromLarge = 570;
inline constexpr int FindingsButtonFromSmall = 438;
struct FindingsHint
{
    QString text;
    std::optional<bool> showButton;  // unset: the button is left as it is
};
FindingsHint findingsLabel(bool onDemand, bool small, int x);
// The label's own words, also its tooltip.
QString findingsLabelClears();

} // namespace HintTexts
