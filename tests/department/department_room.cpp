// One examination room filing into the department's database: the
// concurrency cases start several of these at once.
// Usage: department_room SOCKET_DIR PORT DATABASE USER FILINGS ROOM
#include "DepartmentStore.h"
#include "RoomProgram.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 7)
        return 2;
    const Postgres::Address address = roomAddress(a);
    const int filings = a[5].toInt();
    const QString room = a[6];
    DepartmentStore store;
    if (!store.open(address)) {
        std::fprintf(stderr, "open: %s\n", qPrintable(DepartmentStore::openErrorText(store.openError())));
        return 3;
    }
    std::printf("open\n");
    std::fflush(stdout);
    for (int i = 0; i < filings; ++i) {
        ExamForm f = roomExamination(room, i);
        f.findings = QStringLiteral("肝脏形态大小正常。");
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
