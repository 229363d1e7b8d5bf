/*
 * Holds the single table of personal template and note controls and derives from it the rows the
 * main window's layout table takes. Each row gives a name, a kind, a page (0 template, 1 note), a
 * rectangle in the large layout's tab control and one in the separate window. largeLayoutSpecs
 * turns this into two page rows plus one row per control, keeping only the large-layout rectangle;
 * the separate window reads the inWindow rectangles from controls() directly.
 */
#include "PersonalLayout.h"

namespace PersonalLayout {

using K = ControlSpec::Kind;

const QList<Control> &controls()
{
    // Built once on the first call and returned by reference; both pages place the check box and
    // the two buttons at the same rectangles.
    static const QList<Control> table = {
        // name, kind, page, in 大模板高级选择夹, in 窗高级选择夹, text
        {"个人模板树型框", K::Tree, 0, {6, 28, 200, 244}, {6, 28, 260, 302}, ""},
        {"个人模板器官标签", K::Label, 0, {214, 30, 56, 24}, {276, 30, 60, 24}, "器官名称"},
        {"个人模板器官编辑框", K::Edit, 0, {272, 30, 130, 24}, {338, 30, 200, 24}, ""},
        {"个人模板疾病标签", K::Label, 0, {410, 30, 56, 24}, {550, 30, 60, 24}, "疾病名称"},
        {"个人模板疾病编辑框", K::Edit, 0, {468, 30, 140, 24}, {612, 30, 295, 24}, ""},
        {"个人模板描述标签", K::Label, 0, {214, 58, 40, 20}, {276, 58, 40, 20}, "描述"},
        {"个人模板描述编辑框", K::TextBox, 0, {214, 78, 394, 96}, {276, 78, 631, 134}, ""},
        {"个人模板结论标签", K::Label, 0, {214, 176, 40, 20}, {276, 214, 40, 20}, "结论"},
        {"个人模板结论编辑框", K::TextBox, 0, {214, 196, 394, 46}, {276, 234, 631, 64}, ""},
        {"个人模板编辑选择框", K::Check, 0, {214, 248, 200, 22}, {276, 304, 220, 24}, "修改或添加个人模板"},
        {"个人模板确认按钮", K::Button, 0, {446, 247, 76, 24}, {745, 304, 76, 24}, "调用"},
        {"个人模板还原按钮", K::Button, 0, {532, 247, 76, 24}, {831, 304, 76, 24}, "还原"},

        {"个人备注树型框", K::Tree, 1, {6, 28, 200, 244}, {6, 28, 260, 302}, ""},
        {"个人备注名称标签", K::Label, 1, {214, 30, 56, 24}, {276, 30, 60, 24}, "备注名称"},
        {"个人备注名称编辑框", K::Edit, 1, {272, 30, 336, 24}, {338, 30, 569, 24}, ""},
        {"个人备注内容标签", K::Label, 1, {214, 58, 40, 20}, {276, 58, 40, 20}, "备注"},
        {"个人备注内容编辑框", K::TextBox, 1, {214, 78, 394, 164}, {276, 78, 631, 220}, ""},
        {"个人备注编辑选择框", K::Check, 1, {214, 248, 200, 22}, {276, 304, 220, 24}, "修改或添加个人备注"},
        {"个人备注确认按钮", K::Button, 1, {446, 247, 76, 24}, {745, 304, 76, 24}, "调用"},
        {"个人备注还原按钮", K::Button, 1, {532, 247, 76, 24}, {831, 304, 76, 24}, "还原"},
    };
    return table;
}

QString pageName(int page)
{
    // Any page other than 0 maps to the note page, so only 0 and 1 give distinct names.
    return page == 0 ? QStringLiteral("个人模板页") : QStringLiteral("个人备注页");
}

QString pageCaption(int page)
{
    return page == 0 ? QStringLiteral("个人模板") : QStringLiteral("个人备注");
}

QList<ControlSpec> largeLayoutSpecs()
{
    QList<ControlSpec> specs;
    // The two page rows come first, each under 模板高级选择夹, followed by every control row naming its
    // page through pageName.
    for (int page = 0; page < 2; ++page)
        specs.append({pageName(page), K::Page, QStringLiteral("模板高级选择夹"), {}, {}, pageCaption(page)});
    for (const Control &c : controls())
        specs.append({QString::fromUtf8(c.name), c.kind, pageName(c.page), {}, c.onPage, QString::fromUtf8(c.text)});
    return specs;
}

} // namespace PersonalLayout
