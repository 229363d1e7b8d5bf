// Build step: the program's own icon drawn at the sizes the desktop's icon
// theme holds, for the install tree. `qcws_icon_pngs <folder> <size>...`
// writes <folder>/<size>x<size>/qcws.png for each size.

#include "WorkstationIcon.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: qcws_icon_pngs <folder> <size>...\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int size = QByteArray(argv[i]).toInt(&ok);
        const QString dir = folder + QStringLiteral("/%1x%1").arg(size);
        if (!ok || size <= 0 || !QDir().mkpath(dir) || !WorkstationIcon::writePng(dir + QStringLiteral("/qcws.png"), size)) {
            std::fprintf(stderr, "qcws_icon_pngs: cannot draw the %s pixel icon\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
