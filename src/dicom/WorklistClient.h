#pragma once

#include "DicomSettings.h"
#include "WorklistItem.h"

// C-FIND on the Modality Worklist: the ultrasound procedures scheduled for
// this station on a day. Blocks for at most about `timeoutSeconds` of
// silence; call it off the widget thread.
WorklistAnswer queryWorklist(const DicomSettings &settings, const WorklistQuery &query, int timeoutSeconds = 5);
