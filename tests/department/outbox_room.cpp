// One examination room filing into the department's database through its
// outbox, as the form page does: what meets no server waits in the outbox
// folder and goes when the server answers. With 0 filings it only sends
// what waits (a room started again after a kill).
// Usage: outbox_room HOSTS PORT DATABASE USER FILINGS ROOM OUTBOX_FOLDER
#include "DepartmentOutbox.h"
#include "DepartmentStore.h"
#include "OutboxSender.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 8)
        return 2;
    Postgres::Address address;
    address.host = a[1];
    address.port = a[2].toInt();
    address.database = a[3];
    address.user = a[4];
    address.sslMode = QStringLiteral("disable");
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
    QImage picture(64, 48, QImage::Format_RGB32);
    for (int i = 0; i < filings; ++i) {
        ExamForm f;
        f.name = QStringLiteral("%1号病人%2").arg(room).arg(i);
        f.sexText = i % 2 ? QStringLiteral("男") : QStringLiteral("女");
        f.age = QStringLiteral("40");
        f.ageUnitCaption = QStringLiteral("岁");
        f.addressCaption = QStringLiteral("床号");
        f.conclusion = room;
        f.date = QDateTime(QDate(2026, 11 + (i / 3) % 2, 1 + i % 28), QTime(9, 0));
        picture.fill(QColor(i % 256, 80, 120));
        f.picture = picture;
        const FilingOutcome o = sender.file(RecordFiler::examinationOf(f));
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
