#pragma once

#include "DicomResult.h"
#include "DicomSettings.h"

// "测试连接": a C-ECHO from the station to one peer. Blocks for at most
// about `timeoutSeconds`; call it off the widget thread.
DicomResult echoDicomPeer(const QString &stationAeTitle, const DicomPeer &peer, int timeoutSeconds = 5);
