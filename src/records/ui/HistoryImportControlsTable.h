#pragma once

#include "LayoutTable.h"

// The record page's buttons for the department's database: a record's
// history and bringing the room's own pair in. Both layouts.
namespace HistoryImportControlsTable {
const QList<ControlSpec> &controls();
} // namespace HistoryImportControlsTable
