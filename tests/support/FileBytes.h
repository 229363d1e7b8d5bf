#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The bytes of the file at `path`, empty when it cannot be read: a test
// compares what the workstation wrote.
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
