#pragma once

#include "PacsExamination.h"

// Writes the two DICOM files of an examination: the report as an
// Encapsulated PDF and the report picture as a Secondary Capture image, in
// one study, texts in UTF-8 (ISO_IR 192). Each file is complete or absent.
namespace PacsObjectWriter {

bool writeReportDocument(const QString &path, const PacsExamination &exam, const PacsIdentities &ids,
                         const QString &stationAeTitle, QString *error);
bool writePictureImage(const QString &path, const PacsExamination &exam, const PacsIdentities &ids,
                       const QString &stationAeTitle, QString *error);

} // namespace PacsObjectWriter
