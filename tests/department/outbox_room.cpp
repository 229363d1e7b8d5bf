// One examination room filing into the department's database through its
// outbox, as the form page does: what meets no server waits in the outbox
// folder and goes when the server answers. With 0 filings it only sends
// what waits (a room started again after a kill). With a GATE file named,
// the room files half, says "half", and files the rest once the file exists.
// Usage: outbox_room HOSTS PORT DATABASE USER FILINGS ROOM OUTBOX_FOLDER [GATE]
#include "DepartmentOutbox.h"
#include "DepartmentStore.h"
#include "OutboxSender.h"
#include "RoomProgram.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 8 && a.size() != 9)
        return 2;
    const QString gate = a.size() == 9 ? a[8] : QString();
    Postgres::Address address = roomAddress(a);
    address.connectTimeout = 2;
    const int filings = a[5].toInt();
    const QString room = a[6];
    DepartmentStore store;
    // The room logs in while the server answers.
    QDeadlineTimer opening(60000);
    while (!store.open(address)) {
        if (opening.hasExpired()) {
            std::fprintf(stderr, "open: %s\n", qPrintable(DepartmentStore::openErrorText(store.openError())));
            return 3;
        }
        QThread::msleep(100);
    }
    DepartmentOutbox outbox(a[7]);
    OutboxSender sender(store, outbox);
    sender.setRetryInterval(100);
    sender.start();
    std::printf("open\n");
    std::fflush(stdout);
    for (int i = 0; i < filings; ++i) {
        if (!gate.isEmpty() && i == filings / 2) {
            std::printf("half\n");
            std::fflush(stdout);
            QDeadlineTimer waiting(240000);
            while (!QFile::exists(gate)) {
                if (waiting.hasExpired())
                    return 6;
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                QThread::msleep(20);
            }
        }
        const FilingOutcome o = sender.file(RecordFiler::examinationOf(roomExamination(room, i)));
        if (!o.ok) {
            std::fprintf(stderr, "filing %d: %s\n", i, qPrintable(o.error));
            return 4;
        }
        std::printf("%s %d\n", o.queued ? "queued" : "filed", i);
        std::fflush(stdout);
        QCoreApplication::processEvents();
    }
    // What waits goes on the sender's timer.
    QDeadlineTimer sending(240000);
    while (!sender.waiting().isEmpty()) {
        if (sending.hasExpired()) {
            std::fprintf(stderr, "still waiting: %d\n", int(sender.waiting().size()));
            return 5;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
