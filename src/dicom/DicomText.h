#pragma once

// Text of DICOM objects in this folder's DCMTK code; the header names
// DCMTK's type without including DCMTK.

#include <QString>

class DcmDataset;

// Brings a dataset's texts to UTF-8 from its declared character set. A
// dataset without one is taken as UTF-8 only when its bytes are valid
// UTF-8; anything else is not guessed at, so a name never shows as a wrong
// character. False, with the reason, when the texts could not be converted.
bool convertDatasetToUtf8(DcmDataset &dataset, QString *problem);
