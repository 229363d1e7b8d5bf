#pragma once

#include <QString>

// Whether the examination database is near a limit it really has, asked at
// login. The old record engine stopped at about 2 GB of pictures; our store
// does not, so a size alone says nothing. Two things do: the disk running out
// of room for another year of filings at the current rate, and a file
// nearing the largest size the store allows.
namespace StorageCheck {

struct Figures
{
    qint64 freeBytes = -1;        // free space on the database's disk; -1 unknown
    qint64 bytesForAYear = 0;     // what a year of filings takes at the current rate
    qint64 largestFile = 0;       // the larger of the two files
    qint64 maximumFile = 0;       // the largest size a file may grow to; 0 unknown
};

// The question to ask, or an empty text when nothing is near.
QString question(const Figures &figures);

// Sizes in the question: gigabytes with one decimal ("1.5 GB").
QString gigabytes(qint64 bytes);

} // namespace StorageCheck
