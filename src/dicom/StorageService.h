#pragma once

#include "DicomSettings.h"
#include "ReceivedSpool.h"

#include <QObject>
#include <QString>

#include <memory>

class QThread;

// The station's DICOM storage service: the ultrasound machine sends its
// pictures and structured reports here. It listens on a thread of its own,
// takes the storage classes and transfer syntaxes of StorageClasses from the
// callers the settings allow, checks each object whole before it answers
// success, and puts it into the spool; a refusal carries the DICOM status
// that says why.
class StorageService : public QObject
{
    Q_OBJECT
public:
    explicit StorageService(const QString &spoolFolder, QObject *parent = nullptr);
    ~StorageService() override;

    // Starts listening (again) with these settings; false with a reason in
    // Chinese when the port cannot be opened.
    bool start(const QString &stationAeTitle, const DicomReceiver &settings, QString *error);
    // Stops listening, after the association in progress.
    void stop();
    bool isRunning() const;

    ReceivedSpool &spool() { return m_spool; }

signals:
    // A whole object is in the spool (on the thread the service lives on).
    void stored(const QString &path);
    // Something was refused or broke off, in words for the user.
    void refused(const QString &reason);

private:
    class Provider;
    ReceivedSpool m_spool;
    std::unique_ptr<Provider> m_provider;
    QThread *m_thread = nullptr;
};
