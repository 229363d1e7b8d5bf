#pragma once

#include "PendingMove.h"

#include <QMetaType>

// The outcomes of the personal files' moves and renames as columns of a
// test's data table.
Q_DECLARE_METATYPE(MovePlace)
Q_DECLARE_METATYPE(MoveOutcome)
Q_DECLARE_METATYPE(RenameOutcome)
