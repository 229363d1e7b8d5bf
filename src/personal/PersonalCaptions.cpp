/*
 * Supplies the fixed message texts of the personal template and note views and the hint table of
 * the separate window. Messages are built on each call. The hint table is built once and looked up
 * by control name; its text follows whichever page's edit check box governs that control.
 */
#include "PersonalCaptions.h"

namespace PersonalCaptions {

QString title() { return QStringLiteral("提示"); }
QString emptyOrgan() { return QStringLiteral("器官名称不能为空！"); }
QString emptyDisease() { return QStringLiteral("疾病名称不能为空！"); }
QString organTaken() { return QStringLiteral("不可与其他器官同名"); }
// Arguments fill in order: the organ replaces %1 and the template count %2, so organ 肝 with 3
// gives the question naming 肝 and 3 templates.
QString deleteOrganQuestion(const QString &organ, int templates)
{
    return QStringLiteral("确定删除器官“%1”及其下的%2个模板？").arg(organ).arg(templates);
}
QString diseaseTaken() { return QStringLiteral("不可与同组其他疾病同名"); }
QString emptyNoteName() { return QStringLiteral("备注名称不能为空！"); }
QString noteTaken() { return QStringLiteral("不可与其他项同名"); }

// Only the three refusals have a text. Moved, unchanged and failed outcomes fall through to the
// empty string, which a caller can take as nothing to show.
QString moveMessage(MoveOutcome outcome)
{
    switch (outcome) {
    case MoveOutcome::DiseaseOntoOrgan:
        return QStringLiteral("疾病项不能移动到器官项，本次平移取消。");
    case MoveOutcome::OrganOntoDisease:
        return QStringLiteral("器官项不能移动到疾病项，本次平移取消。");
    case MoveOutcome::DuplicateDisease:
        return QStringLiteral("同一器官项内不许有两个同名疾病，本次平移取消。");
    case MoveOutcome::Moved:
    case MoveOutcome::Unchanged:
    case MoveOutcome::Failed:
        break;
    }
    return QString();
}

const QList<Hint> &windowHints()
{
    // A function-local static, built on the first call and shared by every later call; the strings
    // stay UTF-8 literals and are converted at lookup.
    static const QList<Hint> table = {
        // control, note page, call mode, edit mode
        {"个人模板树型框", false, "单击个人模板树某项可显示其模板内容，右击某项可弹出菜单进行指定操作。",
         "单击个人模板树某项可显示其模板内容，右击某项可弹出菜单进行指定操作。"},
        {"个人模板编辑选择框", false, "勾选用于修改或添加个人模板。取消勾选即恢复到个人模板日常调用状态。",
         "勾选用于修改或添加个人模板。取消勾选即恢复到个人模板日常调用状态。"},
        {"个人模板器官编辑框", false, "当前调用状态下修改文字不影响原模板。双击可清空其内容。",
         "每个模板保存后，模板树没有的项目会自动添加，同名的项目将覆盖更新。"},
        {"个人模板疾病编辑框", false, "当前调用状态下修改文字不影响原模板。双击可清空其内容。",
         "每个模板保存后，模板树没有的项目会自动添加，同名的项目将覆盖更新。"},
        {"个人模板描述编辑框", false, "当前调用状态下修改文字不影响原模板。双击可清空其内容，右击描述输入框可弹出菜单。",
         "双击描述输入框可清空其内容，右击描述输入框可弹出菜单。"},
        {"个人模板结论编辑框", false, "当前调用状态下修改文字不影响原模板。双击可清空其内容，右击结论输入框可弹出菜单。",
         "双击结论输入框可清空其内容，右击结论输入框可弹出菜单。"},
        {"个人模板确认按钮", false, "点击<调用>按钮把当前描述和结论分别加到主界面超声所见及超声提示中", "保存上述模板"},
        {"个人模板还原按钮", false, "恢复到器官、疾病原模板内容", "恢复到器官、疾病原模板内容"},
        {"个人备注树型框", true, "单击个人备注树某项可显示其备注内容，右击某项可弹出菜单进行指定操作。",
         "单击个人备注树某项可显示其备注内容，右击某项可弹出菜单进行指定操作。"},
        {"个人备注编辑选择框", true, "勾选用于修改或添加个人备注。取消勾选即恢复到个人备注日常调用状态。",
         "勾选用于修改或添加个人备注。取消勾选即恢复到个人备注日常调用状态。"},
        {"个人备注名称编辑框", true, "当前调用状态下修改文字不影响原备注。双击可清空其内容。",
         "每个备注保存后，备注树没有的项目会自动添加，同名的项目将覆盖更新。"},
        {"个人备注内容编辑框", true, "当前调用状态下修改文字不影响原备注。双击可清空其内容，右击描述输入框可弹出菜单。",
         "双击备注输入框可清空其内容，右击备注输入框可弹出菜单。"},
        {"个人备注确认按钮", true, "点击<调用>按钮把当前备注加到主界面备注中", "保存上述备注"},
        {"个人备注还原按钮", true, "恢复到原备注内容", "恢复到原备注内容"},
    };
    return table;
}

// Linear scan where the first exact, case-sensitive match wins. A note-page control follows
// noteEditing and any other follows templateEditing, e.g. 个人备注确认按钮 with noteEditing true gives
// 保存上述备注.
QString hintFor(const QList<Hint> &table, const QString &control, bool templateEditing, bool noteEditing)
{
    for (const Hint &h : table) {
        if (control == QString::fromUtf8(h.control)) {
            const bool editing = h.notePage ? noteEditing : templateEditing;
            return QString::fromUtf8(editing ? h.edit : h.call);
        }
    }
    return QString();
}

} // namespace PersonalCaptions
