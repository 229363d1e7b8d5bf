/*
 * Turns the outcomes of list edits, report-text setters and the password change into the title,
 * text and icon shown to the user. List outcomes are looked up in one table per list. An outcome
 * missing from its table gives an empty Message, which the settings page does not show. The other
 * messages are built directly, and the two file messages insert the settings path with native
 * separators.
 */
#include "SettingsMessages.h"

#include <QDir>

namespace SettingsMessages {

namespace {

using Outcome = SettingsLists::Outcome;
using Icon = UserPrompt::Icon;

const QString Notice = QStringLiteral("提示");
const QString DoneMessage = QStringLiteral("操作成功");

struct Row
{
    Outcome outcome;
    const char *title;
    const char *text;
    Icon icon;
};

// Has a row for every outcome except NoDepartment, which the examining-doctor edits never return.
const Row DoctorRows[] = {
    {Outcome::EmptyName, "提示", "请指定具体名单再操作。", Icon::None},
    {Outcome::AlreadyListed, "提示", "此名单于已存在于列表中，无需添加。", Icon::None},
    {Outcome::NotListed, "提示", "此名单并不在列表中，无需删除。", Icon::None},
    {Outcome::Added, "操作成功", "此名单已加入检查医师列表中。", Icon::Information},
    {Outcome::Removed, "操作成功", "此名单已从列表中删除。", Icon::Information},
};

// An empty department name does nothing.
const Row DepartmentRows[] = {
    {Outcome::AlreadyListed, "提示", "此科室已存在于送检科室列表中，无需添加。", Icon::None},
    {Outcome::NotListed, "提示", "此科室不在送检科室列表中，无需删除。", Icon::None},
    {Outcome::Added, "操作成功", "此科室已加入送检科室列表中。", Icon::Information},
    {Outcome::Removed, "操作成功", "此科室已从送检科室列表中删除。", Icon::Information},
};

// Adding a listed doctor again, or removing one that is not listed, does nothing.
const Row ReferringRows[] = {
    {Outcome::NoDepartment, "提示", "请选择一个科室。", Icon::None},
    {Outcome::EmptyName, "提示", "请选择或填写医师姓名。", Icon::None},
    {Outcome::Added, "操作成功", "此名单已添加到当前科室中。", Icon::Information},
    {Outcome::Removed, "操作成功", "此名单已从当前科室中删除。", Icon::Information},
};

// Searches the fixed-size table linearly; the template takes N from the array so each table can
// have its own length. When no row matches, it returns a default Message with empty text.
template<std::size_t N>
Message find(const Row (&rows)[N], Outcome outcome)
{
    for (const Row &r : rows) {
        if (r.outcome == outcome)
            return {QString::fromUtf8(r.title), QString::fromUtf8(r.text), r.icon};
    }
    return {};
}

} // namespace

Message examiningDoctor(Outcome outcome)
{
    return find(DoctorRows, outcome);
}

Message department(Outcome outcome)
{
    return find(DepartmentRows, outcome);
}

Message referringDoctor(Outcome outcome)
{
    return find(ReferringRows, outcome);
}

Message title(bool set)
{
    // A cleared title has no success wording; the message instead names the title that now prints.
    return {Notice, set ? QStringLiteral("报告单标题设置成功") : QStringLiteral("报告单标题：超声影像报告单 ")};
}

Message mark(bool set)
{
    return {Notice, set ? QStringLiteral("互认标识设置成功") : QStringLiteral("取消互认标识成功")};
}

Message password(Password outcome)
{
    switch (outcome) {
    case Password::WrongOld:
        return {Notice, QStringLiteral("原密码不正确，请重新输入。"), Icon::Information};
    case Password::Mismatch:
        return {Notice, QStringLiteral("新密码与确认码不一致，请重新填写。"), Icon::Information};
    case Password::Changed:
        // Success leaves the icon at its default None, while the three failures carry Information.
        return {Notice, QStringLiteral("修改密码成功")};
    case Password::Failed:
        return {Notice, QStringLiteral("密码未能保存，原密码仍然有效。"), Icon::Information};
    }
    return {};
}

// Used when one setting could not be written; the change still holds in memory until the program
// closes.
Message notSaved(const QString &path)
{
    return {Notice,
            QStringLiteral("设置未能保存：设置文件“%1”无法写入。本次的更改只在软件关闭前有效。")
                .arg(QDir::toNativeSeparators(path)),
            Icon::Exclamation};
}

Message unusable(const QString &path)
{
    return {Notice,
            QStringLiteral("设置文件“%1”不是可读写的文件（可能是文件夹或失效的链接），软件使用默认设置，设置的更改不能保存。")
                .arg(QDir::toNativeSeparators(path)),
            Icon::Exclamation};
}

} // namespace SettingsMessages
