#pragma once

#include "WorkstationPaths.h"

// The working files of the workstation, laid down before any window exists:
// migration of files older versions kept beside the program, the default
// personal files, removal of stale scratch files, the desktop launcher.
namespace StartRoutine {

void migrateOldFiles(const WorkstationPaths &paths);
void writeDefaultPersonalFiles(const WorkstationPaths &paths);
void removeStaleFiles(const WorkstationPaths &paths);
void ensureDesktopLauncher(const WorkstationPaths &paths);
// The launcher's picture: our icon as a PNG beside the working files.
QString launcherIconPath(const WorkstationPaths &paths);
// Deletes the sort and scratch databases (both files each), in that order.
void removeScratchDatabases(const WorkstationPaths &paths);

// The small layout is used below 900 pixels of screen height or when forced.
bool useSmallLayout(int screenHeight, bool forceSmall);

} // namespace StartRoutine
