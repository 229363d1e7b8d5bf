#pragma once

#include <QList>
#include <QRect>
#include <QString>

// Where the quick-template boxes and buttons stand in the two layouts.
// Boxes are numbered as in QuickPanel: organs 1..32, then the pleural (33)
// and abdominal (34) effusion boxes.
namespace QuickPanelLayout {

struct BoxPlace
{
    int box;
    int page;  // small layout: 0 or 1 of 小模板高级选择夹; large layout: 0
    int x;
    int y;
};

struct ButtonPlace
{
    const char *name;  // control name without the 大/小 prefix
    const char *caption;
    QRect large;
    QRect small;
};

// Control name of a box without the layout prefix, e.g. "肝脏选择框".
QString boxName(int box);
// The box's caption, e.g. "肝脏", "胸腔积液".
QString boxCaption(int box);

const QList<BoxPlace> &largeBoxes();  // LargeBoxWidth x 28 each, on the page "快捷模板"
const QList<BoxPlace> &smallBoxes();  // 48 x 24 each, on the two pages
const QList<ButtonPlace> &buttons();  // 清空选择, 快速描述, 快速结论, 快速备注

// The large layout's boxes keep their columns (74 pixels apart) and are wide
// enough for a four-character caption on one line; the last column ends at
// the page's edge.
constexpr int LargeBoxWidth = 72, LargeBoxHeight = 28;
constexpr int LargePageWidth = 611;  // inside 大模板高级选择夹's frame
constexpr int SmallBoxWidth = 48, SmallBoxHeight = 24;
constexpr QRect SmallGroup{10, 517, 460, 154};       // 快捷分组框
constexpr QRect SmallTabs{67, 7, 388, 136};          // 小模板高级选择夹 in the group
constexpr QRect SmallPageButton{362, 118, 18, 18};   // 图形按钮1 / 图形按钮2 on each page
constexpr QRect LargeTabs{10, 522, 617, 281};        // 大模板高级选择夹
constexpr QRect PopupFrame{0, 0, 216, 240};          // 大/小疾病选择外形框
constexpr QRect PopupList{1, 1, 214, 206};
constexpr QRect PopupClearButton{6, 211, 80, 24};
constexpr QRect PopupConfirmButton{130, 211, 80, 24};

} // namespace QuickPanelLayout
