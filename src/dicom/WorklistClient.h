#pragma once

#include "DicomSettings.h"
#include "WorklistItem.h"

// C-FIND on the Modality Worklist: the ultrasound procedures scheduled for
// this station on a day. Blocks for at most about `timeoutSeconds` of
// silence; call it off the widget thread.
WorklistAnswer queryWorklist(const DicomSettings &settings, const WorklistQuery &query, int timeoutSeconds = 5);

// A text already decoded, without the ISO 2022 escape sequences (ESC, its
// intermediate characters and its final character) left in it.
QString withoutIso2022Escapes(const QString &value);
