/*
 * Runs a DCMTK storage provider on its own QThread. start configures the provider and opens the
 * port on the caller's thread, then hands the provider to the thread's accept loop. Each C-STORE
 * is written to a fresh arrival file, checked by StoredObjectCheck, committed to the spool and
 * answered. The outcome is posted back as stored or refused on the service's thread. stop raises
 * an atomic flag that the loop reads, waits for the thread, and only then frees the provider.
 */
#include "StorageService.h"

#include "DicomAssociation.h"
#include "StorageClasses.h"
#include "StoredObjectCheck.h"

#include <dcmtk/dcmnet/scp.h>

#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>

class StorageService::Provider : public DcmSCP
{
public:
    // Written by stop on the owner's thread and read by the accept loop on the listener thread,
    // hence atomic.
    std::atomic<bool> stopping{false};
    QStringList callers;
    ReceivedSpool *spool = nullptr;
    std::function<void(const QString &)> onStored;
    std::function<void(const QString &)> onRefused;

protected:
    OFBool checkCallingAETitleAccepted(const OFString &callingAE) override
    {
        const QString caller = QString::fromLatin1(callingAE.c_str()).trimmed();
        // An empty caller list accepts any calling AE title.
        if (callers.isEmpty() || callers.contains(caller))
            return OFTrue;
        onRefused(QStringLiteral("拒绝了未登记的设备“%1”的连接").arg(caller));
        return OFFalse;
    }

    // Returning true ends acceptAssociations. With the one-second connection timeout, an idle loop
    // sees the flag within about a second.
    OFBool stopAfterConnectionTimeout() override { return stopping.load(); }
    OFBool stopAfterCurrentAssociation() override { return stopping.load(); }

    OFCondition handleIncomingCommand(T_DIMSE_Message *message, const DcmPresentationContextInfo &info) override
    {
        // Other commands, such as the verification echo, go to the base class.
        if (message->CommandField != DIMSE_C_STORE_RQ)
            return DcmSCP::handleIncomingCommand(message, info);
        T_DIMSE_C_StoreRQ &request = message->msg.CStoreRQ;
        T_ASC_PresentationContextID id = info.presentationContextID;
        const QString arriving = spool->incomingPath();
        OFCondition cond = receiveSTORERequest(request, id, OFString(QFile::encodeName(arriving).constData()));
        if (cond.bad()) {
            // Broken off in the middle: nothing of it stays.
            QFile::remove(arriving);
            onRefused(QStringLiteral("接收中断，未保存：%1").arg(DicomAssociation::describe(cond)));
            return cond;
        }
        QString reason;
        Uint16 status = StoredObjectCheck::check(arriving, QString::fromLatin1(request.AffectedSOPClassUID),
                                                 QString::fromLatin1(request.AffectedSOPInstanceUID), &reason);
        QString stored;
        if (status == STATUS_Success) {
            stored = spool->commit(arriving, QString::fromLatin1(request.AffectedSOPInstanceUID), &reason);
            // A file that checked out but could not be committed is answered as out of resources.
            if (stored.isEmpty())
                status = STATUS_STORE_Refused_OutOfResources;
        }
        // Covers both a refused object and a failed commit, so no arrival file outlives its
        // request.
        if (stored.isEmpty())
            QFile::remove(arriving);
        // The answer goes out before the signal. A success answer therefore always means the
        // object is already in the spool.
        cond = sendSTOREResponse(id, request, status);
        if (!stored.isEmpty())
            onStored(stored);
        else
            onRefused(reason);
        return cond;
    }
};

StorageService::StorageService(const QString &spoolFolder, QObject *parent)
    : QObject(parent)
    , m_spool(spoolFolder)
{
}

StorageService::~StorageService()
{
    stop();
}

bool StorageService::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

bool StorageService::start(const QString &stationAeTitle, const DicomReceiver &settings, QString *error)
{
    // Stopping first matters: prepare deletes arrival files, which a running provider could be
    // writing.
    stop();
    DicomAssociation::initialise();
    if (!m_spool.prepare(error))
        return false;
    auto provider = std::make_unique<Provider>();
    provider->spool = &m_spool;
    provider->callers = settings.callers;
    QPointer<StorageService> self(this);
    // These callbacks run on the listener thread. invokeMethod with self as context queues the
    // emit onto the service's thread. The QPointer turns to null if the service is destroyed
    // before the queued call runs.
    provider->onStored = [self](const QString &path) {
        QMetaObject::invokeMethod(self, [self, path] { if (self) emit self->stored(path); }, Qt::QueuedConnection);
    };
    provider->onRefused = [self](const QString &reason) {
        QMetaObject::invokeMethod(self, [self, reason] { if (self) emit self->refused(reason); }, Qt::QueuedConnection);
    };
    provider->setAETitle(stationAeTitle.trimmed().toLatin1().constData());
    provider->setPort(Uint16(settings.port));
    // Short waits, so that stopping never keeps the window waiting long.
    provider->setConnectionBlockingMode(DUL_NOBLOCK);
    provider->setConnectionTimeout(1);
    provider->setDIMSEBlockingMode(DIMSE_NONBLOCKING);
    provider->setDIMSETimeout(30);
    provider->setACSETimeout(30);
    provider->setHostLookupEnabled(OFFalse);
    provider->setEnableVerification();
    OFList<OFString> syntaxes;
    for (const QString &uid : StorageClasses::transferSyntaxes())
        syntaxes.push_back(uid.toLatin1().constData());
    // Every image and report class gets one presentation context carrying the whole
    // transfer-syntax list, in its order.
    for (const QString &uid : StorageClasses::images() + StorageClasses::reports())
        provider->addPresentationContext(uid.toLatin1().constData(), syntaxes);
    const OFCondition cond = provider->openListenPort();
    // The port is opened before the thread exists, so a failure reaches the caller. The provider
    // is then freed by its unique_ptr.
    if (cond.bad()) {
        *error = QStringLiteral("DICOM接收服务无法在端口 %1 上监听：%2")
                     .arg(settings.port)
                     .arg(DicomAssociation::describe(cond));
        return false;
    }
    m_provider = std::move(provider);
    Provider *p = m_provider.get();
    // The raw pointer stays valid because stop waits for this thread before resetting m_provider.
    m_thread = QThread::create([p] { p->acceptAssociations(); });
    m_thread->setObjectName(QStringLiteral("DICOM接收"));
    m_thread->start();
    return true;
}

void StorageService::stop()
{
    if (!m_thread)
        return;
    // The order matters: the flag first, then wait, then the thread and finally the provider,
    // which the thread uses until it ends.
    m_provider->stopping = true;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_provider.reset();
}
