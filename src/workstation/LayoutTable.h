#pragma once

#include <QList>
#include <QRect>
#include <QString>

// The controls of the main window in both layouts: their kinds, parents,
// positions and captions. Names carry no layout prefix here; the window
// gives them 小 or 大. A null rectangle leaves the control out of that layout.
// Children of a tab page are placed in the tab control's coordinates.
struct ControlSpec
{
    enum class Kind {
        Page, Label, Edit, Button, Combo, FixedCombo, Check, Radio, TextBox, DateTime,
        Picture, Canvas, Tree, List, Group, Tabs, Hidden,
        UpDown,  // a spinner's two arrows
        Report   // a list of rows with column headers
    };
    QString name;
    Kind kind;
    QString parent;  // empty: the main window
    QRect small;
    QRect large;
    QString text;
    QString smallName;  // when the small layout's name is not 小 + name
    QString largeName;  // when the large layout's name is not 大 + name
};

namespace LayoutTable {

// Client size of the main window.
QSize clientSize(bool small);
// Top-left of a tab page's area in the tab control's coordinates.
QPoint pageOrigin();
const QList<ControlSpec> &controls();
// Full control name for a layout.
QString fullName(const ControlSpec &spec, bool small);
QString prefixed(const QString &name, bool small);

} // namespace LayoutTable
