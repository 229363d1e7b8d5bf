#pragma once

#include "LayoutTable.h"

// The DICOM controls of both layouts: the worklist button on "诊断" and
// the connection group on "设置".
namespace DicomControlsTable {

const QList<ControlSpec> &controls();

} // namespace DicomControlsTable
