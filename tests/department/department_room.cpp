// One examination room filing into the department's database: the
// concurrency cases start several of these at once.
// Usage: department_room SOCKET_DIR PORT DATABASE USER FILINGS ROOM
#include "DepartmentStore.h"
#include "RecordFiler.h"

#include <QCoreApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 7)
        return 2;
    Postgres::Address address;
    address.host = a[1];
    address.port = a[2].toInt();
    address.database = a[3];
    address.user = a[4];
    address.sslMode = QStringLiteral("disable");
    const int filings = a[5].toInt();
    const QString room = a[6];
    DepartmentStore store;
    if (!store.open(address)) {
        std::fprintf(stderr, "open: %s\n", qPrintable(DepartmentStore::openErrorText(store.openError())));
        return 3;
    }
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
        f.findings = QStringLiteral("肝脏形态大小正常。");
        f.conclusion = room;
        // Two months, so that rooms also race for the month node.
        f.date = QDateTime(QDate(2026, 11 + (i / 3) % 2, 1 + i % 28), QTime(9, 0));
        picture.fill(QColor(i % 256, 80, 120));
        f.picture = picture;
        const FilingOutcome o = RecordFiler::file(store, f);
        if (!o.ok) {
            std::fprintf(stderr, "filing %d: %s\n", i, qPrintable(o.error));
            return 4;
        }
        std::printf("filed %d\n", i);
        std::fflush(stdout);
    }
    return 0;
}
