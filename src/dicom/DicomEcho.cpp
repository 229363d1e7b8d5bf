/*
 * Tests the connection to one peer: it checks the settings, opens an association that offers only
 * the Verification SOP class, sends one C-ECHO and reports the outcome in a DicomResult.
 */
#include "DicomEcho.h"

#include "DicomAssociation.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/scu.h>

DicomResult echoDicomPeer(const QString &stationAeTitle, const DicomPeer &peer, int timeoutSeconds)
{
    // Incomplete or invalid settings fail before any network work, with transient left false.
    if (!isValidAeTitle(stationAeTitle) || !isValidAeTitle(peer.aeTitle) || peer.host.trimmed().isEmpty()
        || peer.port <= 0 || peer.port > 65535) {
        DicomResult bad;
        bad.message = QStringLiteral("设置不完整：请填写本机AE标题、对方AE标题、地址和端口。");
        return bad;
    }
    auto scu = DicomAssociation::makeScu(stationAeTitle, peer, {QString::fromLatin1(UID_VerificationSOPClass)},
                                         timeoutSeconds);
    DicomResult result = DicomAssociation::open(*scu, peer);
    if (!result.ok)
        return result;
    // Verification is the only proposed class, so any accepted context for it serves the echo.
    const T_ASC_PresentationContextID id = scu->findAnyPresentationContextID(UID_VerificationSOPClass, "");
    OFCondition cond = scu->sendECHORequest(id);
    if (cond.good()) {
        result.ok = true;
        result.status = 0;
        result.message = QStringLiteral("连接成功：%1 已应答。").arg(DicomAssociation::peerText(peer));
        // A successful echo ends with an orderly release; a failed one aborts the association
        // instead.
        scu->releaseAssociation();
    } else {
        result.ok = false;
        result.transient = true;
        result.message = QStringLiteral("%1 没有应答：%2").arg(DicomAssociation::peerText(peer),
                                                                DicomAssociation::describe(cond));
        scu->abortAssociation();
    }
    return result;
}
