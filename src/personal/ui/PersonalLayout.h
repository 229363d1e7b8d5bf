#pragma once

#include "LayoutTable.h"

#include <QList>
#include <QRect>
#include <QString>

// The controls of the personal template and note pages. The same pages
// stand in the large layout's 大模板高级选择夹 and in the separate window's
// 窗高级选择夹, each place with its own geometry, given in its tab control's
// coordinates. Names carry no prefix: 大 on the main window, 窗 in the window.
namespace PersonalLayout {

struct Control
{
    const char *name;
    ControlSpec::Kind kind;
    int page;        // 0: "个人模板", 1: "个人备注"
    QRect onPage;    // in 大模板高级选择夹
    QRect inWindow;  // in 窗高级选择夹
    const char *text;
};

const QList<Control> &controls();

// The page names ("个人模板页", "个人备注页") and their tab captions.
QString pageName(int page);
QString pageCaption(int page);

// The table as rows of the main window's layout table, for the large
// layout's template tab control (absent from the small layout).
QList<ControlSpec> largeLayoutSpecs();

// The separate window: client size, its hint label and its tab control.
constexpr QSize WindowClient{923, 375};
constexpr QRect WindowHint{8, 4, 907, 20};
constexpr QRect WindowTabs{4, 28, 915, 343};

} // namespace PersonalLayout
