// Drains a send queue to an archive until nothing is pending: the sending
// side of the kill test, run as a process of its own so that it can be killed.
#include "PacsQueue.h"
#include "PacsSender.h"

#include <QCoreApplication>
#include <QThread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    DicomSettings settings;
    settings.stationAeTitle = QStringLiteral("QCWS");
    settings.pacs = {true, QStringLiteral("ARCHIVE"), QStringLiteral("127.0.0.1"), QString::fromLatin1(argv[2]).toInt()};
    const QString folder = QString::fromLocal8Bit(argv[1]);
    PacsQueue queue(folder);
    queue.removeLeftovers();
    PacsSender sender(folder, settings);
    for (;;) {
        sender.drainOnce();
        bool pending = false;
        for (const PacsQueue::Job &job : queue.jobs())
            pending = pending || job.state == PacsQueue::State::Pending;
        if (!pending)
            return 0;
        QThread::msleep(20);
    }
}
