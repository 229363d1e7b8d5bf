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
const QList<BoxPlace> &smallBoxes();  // SmallBoxWidth x 24 each, on the two pages
// The names of the small layout's two pages: "常用器官", "其他器官".
QString smallPageName(int page);
const QList<ButtonPlace> &buttons();  // 清空选择, 快速描述, 快速结论, 快速备注

// The large layout's boxes keep their columns (74 pixels apart) and are wide
// enough for a four-character caption on one line; the last column ends at
// the page's edge.
constexpr int LargeBoxWidth = 72, LargeBoxHeight = 28;
constexpr int LargePageWidth = 611;  // inside 大模板高级选择夹's frame
// The small layout's boxes keep their columns (63 pixels apart) and reach
// to the next column, the last one to the page's edge; a caption still too
// wide for its box is drawn narrower on one line.
constexpr int SmallBoxWidth = 62, SmallBoxHeight = 24;
constexpr int SmallPageWidth = 385;  // inside 小模板高级选择夹's frame
constexpr QRect SmallGroup{10, 517, 460, 154};       // 快捷分组框
constexpr QRect SmallTabs{67, 7, 388, 136};          // 小模板高级选择夹 in the group
// 图形按钮1 / 图形按钮2: the other page's name and an arrow, in the free
// right end of the fourth row.
constexpr QRect SmallPageButton{290, 112, 92, 22};
constexpr QRect LargeTabs{10, 522, 617, 281};        // 大模板高级选择夹
constexpr QRect PopupFrame{0, 0, 216, 240};          // 大/小疾病选择外形框
constexpr QRect PopupList{1, 1, 214, 206};
constexpr QRect PopupClearButton{6, 211, 80, 24};
constexpr QRect PopupConfirmButton{130, 211, 80, 24};

} // namespace QuickPanelLayout
