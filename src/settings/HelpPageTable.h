#pragma once

#include <QList>
#include <QString>

// The radio buttons above the two browsers of the 知识 and 帮助 pages, in
// their on-screen order, and the page of the help file each one names.
struct HelpPageButton
{
    QString control;  // without the layout prefix
    QString caption;
    QString page;     // inner path of the help file
};

namespace HelpPageTable {

const QList<HelpPageButton> &knowledge();
const QList<HelpPageButton> &help();

} // namespace HelpPageTable
