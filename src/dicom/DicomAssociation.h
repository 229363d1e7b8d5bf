#pragma once

// DCMTK stays behind this header: only the .cpp files of this folder include it.

#include "DicomResult.h"
#include "DicomSettings.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/scu.h>

#include <QStringList>

#include <memory>

namespace DicomAssociation {

// Loads the data dictionary and quietens DCMTK's own logging once.
void initialise();

// An SCU set up for one peer with the station's title and the timeouts;
// `abstractSyntaxes` are offered with explicit and implicit little endian.
std::unique_ptr<DcmSCU> makeScu(const QString &stationAeTitle, const DicomPeer &peer,
                                const QStringList &abstractSyntaxes, int timeoutSeconds);

// Connects and negotiates; on failure a result that says why in Chinese.
DicomResult open(DcmSCU &scu, const DicomPeer &peer);

QString describe(const OFCondition &condition);
QString peerText(const DicomPeer &peer);

} // namespace DicomAssociation
