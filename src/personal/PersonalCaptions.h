#pragma once

#include "PendingMove.h"

#include <QList>
#include <QString>

// The fixed texts of the personal template and note views: messages and the
// hint texts of their controls. Control names are given without the layout
// prefix (大 on the main window's pages, 窗 in the separate window).
namespace PersonalCaptions {

QString title();  // "提示", the title of every message below

QString emptyOrgan();        // "器官名称不能为空！"
QString emptyDisease();      // "疾病名称不能为空！"
QString organTaken();        // "不可与其他器官同名"
QString diseaseTaken();      // "不可与同组其他疾病同名"
QString emptyNoteName();     // "备注名称不能为空！"
QString noteTaken();         // "不可与其他项同名"
// The question before an organ goes with the templates under it:
// "确定删除器官“<organ>”及其下的<count>个模板？"
QString deleteOrganQuestion(const QString &organ, int templates);
// The refusal a move outcome is told with; empty for the silent outcomes.
QString moveMessage(MoveOutcome outcome);

// One control's hint in call mode (edit check box clear) and in edit mode.
struct Hint
{
    const char *control;
    bool notePage;  // decided by the note page's check box, else the template page's
    const char *call;
    const char *edit;
};

// The separate window's own hint label 提示标签. (The large layout's pages
// are served by the main window's hint lines, like every other control.)
const QList<Hint> &windowHints();

// The text for a control of a table, or an empty text (labels, background,
// controls not in the table).
QString hintFor(const QList<Hint> &table, const QString &control, bool templateEditing, bool noteEditing);

} // namespace PersonalCaptions
