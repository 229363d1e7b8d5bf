#pragma once

#include <QIcon>

// The tree pictures of the personal views: a closed folder (an organ item
// while collapsed), an open folder (expanded) and a leaf (a disease or a
// note), each with its highlighted form for the selected item.
namespace PersonalIcons {

const QIcon &closedFolder();
const QIcon &openFolder();
const QIcon &leaf();

} // namespace PersonalIcons
