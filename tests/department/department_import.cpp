// A room importing its local pair into the department's database, one
// line on stdout per batch: the import cases kill it between and inside
// batches and take the import up again.
// Usage: department_import SOCKET_DIR PORT DATABASE USER EDB BATCH_SIZE
#include "DepartmentStore.h"
#include "LocalPairImport.h"
#include "RecordStore.h"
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
    DepartmentStore target;
    RecordStore source;
    if (!target.open(address) || !source.open(a[5]))
        return 3;
    LocalPairImport importer(source, target);
    importer.setBatchSize(a[6].toInt());
    importer.setProgress([](int done, int total) {
        std::printf("batch %d %d\n", done, total);
        std::fflush(stdout);
        return true;
    });
    const ImportSummary s = importer.run();
    if (!s.complete()) {
        std::fprintf(stderr, "import: %s\n", qPrintable(s.error));
        return 4;
    }
    return 0;
}
