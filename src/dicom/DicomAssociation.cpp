/*
 * Builds and opens DCMTK SCU associations for the station, and turns DCMTK conditions into
 * messages in Chinese for the user. makeScu calls initialise before any SCU exists, then sets up a
 * DcmSCU for one peer with one timeout for connecting, ACSE and DIMSE. open then initialises the
 * network and negotiates, and returns a DicomResult whose transient flag separates a peer that
 * could not be reached from one that refused. describe and peerText build the texts that open and
 * its callers return.
 */
#include "DicomAssociation.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/scu.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/oflog/oflog.h>

#include <mutex>

namespace DicomAssociation {

void initialise()
{
    // call_once runs the setup once even when several threads build SCUs at the same time; a
    // concurrent caller waits until the first run has finished.
    static std::once_flag once;
    std::call_once(once, [] {
        // Only fatal-level log messages remain; failures still come back to callers as OFCondition
        // values.
        OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
        // Touch the dictionary so that it is loaded before any thread needs it.
        (void)dcmDataDict.isDictionaryLoaded();
    });
}

std::unique_ptr<DcmSCU> makeScu(const QString &stationAeTitle, const DicomPeer &peer,
                                const QStringList &abstractSyntaxes, int timeoutSeconds)
{
    initialise();
    auto scu = std::make_unique<DcmSCU>();
    // AE titles are trimmed and sent as Latin-1 bytes, while the host name goes as UTF-8.
    scu->setAETitle(stationAeTitle.trimmed().toLatin1().constData());
    scu->setPeerAETitle(peer.aeTitle.trimmed().toLatin1().constData());
    scu->setPeerHostName(peer.host.trimmed().toUtf8().constData());
    // The port is narrowed to 16 bits, so callers keep it within 1 to 65535, as echoDicomPeer
    // checks.
    scu->setPeerPort(Uint16(peer.port));
    scu->setConnectionTimeout(Sint32(timeoutSeconds));
    scu->setACSETimeout(Uint32(timeoutSeconds));
    // Non-blocking DIMSE mode is what lets the DIMSE timeout apply, so a silent peer ends the wait
    // after timeoutSeconds.
    scu->setDIMSEBlockingMode(DIMSE_NONBLOCKING);
    scu->setDIMSETimeout(Uint32(timeoutSeconds));
    OFList<OFString> transferSyntaxes;
    // Explicit little endian is listed first and implicit little endian second, and every abstract
    // syntax is proposed with both.
    transferSyntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
    transferSyntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
    for (const QString &syntax : abstractSyntaxes)
        scu->addPresentationContext(syntax.toLatin1().constData(), transferSyntaxes);
    return scu;
}

QString peerText(const DicomPeer &peer)
{
    return QStringLiteral("%1（%2:%3）").arg(peer.aeTitle, peer.host).arg(peer.port);
}

QString describe(const OFCondition &condition)
{
    // DCMTK's own words stay in brackets for whoever looks after the network.
    const QString detail = QString::fromLocal8Bit(condition.text());
    QString words;
    // Known conditions map to a short reason: both timeout conditions share one wording and the
    // three broken-connection conditions another; a TCP init error is matched by its code within
    // the dcmnet module, whatever its text.
    if (condition == DUL_PEERABORTEDASSOCIATION)
        words = QStringLiteral("对方中止了连接");
    else if (condition == DUL_PEERREQUESTEDRELEASE)
        words = QStringLiteral("对方提前结束了连接");
    else if (condition == DIMSE_NODATAAVAILABLE || condition == DUL_READTIMEOUT)
        words = QStringLiteral("对方在规定时间内没有应答");
    else if (condition == DUL_NETWORKCLOSED || condition == DIMSE_READPDVFAILED || condition == DIMSE_SENDFAILED)
        words = QStringLiteral("网络连接已断开");
    else if (condition == DUL_ASSOCIATIONREJECTED)
        words = QStringLiteral("对方拒绝了连接");
    else if (condition == NET_EC_NoAcceptablePresentationContexts)
        words = QStringLiteral("对方不接受所提议的对象类型");
    else if (condition.code() == DULC_TCPINITERROR && condition.module() == OFM_dcmnet)
        words = QStringLiteral("无法建立网络连接");
    else
        words = QStringLiteral("网络错误");
    // An empty DCMTK text leaves only the reason; otherwise the text follows in full-width
    // brackets, e.g. 网络错误（text）.
    return detail.isEmpty() ? words : QStringLiteral("%1（%2）").arg(words, detail);
}

DicomResult open(DcmSCU &scu, const DicomPeer &peer)
{
    // A default result has ok and transient false, so each early return sets only what differs.
    DicomResult result;
    OFCondition cond = scu.initNetwork();
    if (cond.bad()) {
        result.message = QStringLiteral("无法初始化网络：%1").arg(describe(cond));
        // A network layer that cannot be initialised counts as worth retrying later.
        result.transient = true;
        return result;
    }
    cond = scu.negotiateAssociation();
    if (cond.bad()) {
        // A rejection, or no accepted presentation context, means the peer answered and refused,
        // so the message points to the AE titles and transient stays false; any other failure is
        // transient.
        const bool rejected = cond == DUL_ASSOCIATIONREJECTED
            || cond == NET_EC_NoAcceptablePresentationContexts;
        result.message = rejected
            ? QStringLiteral("%1 拒绝了连接（请检查双方的AE标题）：%2").arg(peerText(peer), describe(cond))
            : QStringLiteral("无法连接 %1：%2").arg(peerText(peer), describe(cond));
        result.transient = !rejected;
        return result;
    }
    // On success, message stays empty and status stays -1; the caller fills them after its own
    // DIMSE exchange.
    result.ok = true;
    return result;
}

} // namespace DicomAssociation
