#pragma once

#include <QString>

// The desktop shortcut of the workstation: a freedesktop launcher (.desktop
// file) whose Exec line starts the program.
namespace DesktopLauncher {

// The program of a launcher file's Exec line (first word, quotes removed), or empty.
QString targetOf(const QString &launcherPath);

// True when some launcher in desktopDir already starts program.
bool existsFor(const QString &desktopDir, const QString &program);

// Writes desktopDir/<name>.desktop starting program in workingDir, with the
// picture file icon when one is given; false on failure.
bool create(const QString &desktopDir, const QString &name, const QString &program, const QString &workingDir,
            const QString &icon = {});

} // namespace DesktopLauncher
