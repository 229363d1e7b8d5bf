#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file's whole content through a temporary file in the same
// folder, flushed to disk and renamed over the target, so that a crash leaves
// either the old or the new content, never a mixture. Written through a
// symbolic link, the link stays and its target is replaced.
namespace AtomicFile {

bool write(const QString &path, const QByteArray &content);

} // namespace AtomicFile
