#pragma once

#include "LayoutTable.h"

// The search group and the export group beside the record tree, both layouts.
namespace SearchExportControlsTable {
const QList<ControlSpec> &searchControls();
const QList<ControlSpec> &exportControls();
} // namespace SearchExportControlsTable
