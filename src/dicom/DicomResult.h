#pragma once

#include <QString>

// How a conversation with a DICOM peer ended, in words for the user.
struct DicomResult
{
    bool ok = false;
    QString message;
    // The peer's DIMSE status when it answered with one (0 = success).
    int status = -1;
    // True when the peer could not be reached at all (worth retrying later),
    // false when it answered and refused.
    bool transient = false;
};
