#pragma once

#include <QString>
#include <QStringList>

// What the station's storage service takes from the ultrasound machine: its
// pictures (single and multi-frame ultrasound, secondary capture) and its
// structured reports, uncompressed or in the compressed transfer syntaxes
// a machine sends.
namespace StorageClasses {

QStringList images();
QStringList reports();
// The transfer syntaxes the service accepts, the preferred first.
QStringList transferSyntaxes();

bool isImage(const QString &sopClassUid);
bool isReport(const QString &sopClassUid);

} // namespace StorageClasses

namespace DicomDecoders {

// Makes JPEG and RLE pixel data readable; once per process.
void registerOnce();

} // namespace DicomDecoders
