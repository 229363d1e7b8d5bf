#pragma once

// The association helpers of this folder's DCMTK code. The header names
// DCMTK's types without including DCMTK, so another folder that reaches it
// never sees a DCMTK header; the .cpp files here include what they use.

#include "DicomResult.h"
#include "DicomSettings.h"

#include <QStringList>

#include <memory>

class DcmSCU;
class OFCondition;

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
