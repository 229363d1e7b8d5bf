#pragma once

#include "LayoutTable.h"

// The picture-taking controls of both layouts that the window's own table
// does not hold: the video group with its buttons, the region bars, the
// failure labels, the list buttons and the capture-mode choice on 设置页.
namespace CaptureControlsTable {
const QList<ControlSpec> &controls();
}
