#pragma once

#include <QString>

// A name typed by the user (a patient's name) turned into one file or folder
// name that stays inside the folder it is used in: path separators and
// control characters become "_", and "." or ".." alone become "_".
QString safeFileName(const QString &name);
