#pragma once

#include <QString>
#include <QStringList>

class Profile;

// One DICOM peer of the station: a worklist server or a picture archive.
struct DicomPeer
{
    bool enabled = false;
    QString aeTitle;
    QString host;
    int port = 104;

    bool usable() const { return enabled && !aeTitle.isEmpty() && !host.isEmpty() && port > 0; }
    bool operator==(const DicomPeer &) const = default;
};

// The station's own storage service, to which the ultrasound machine sends
// its pictures and measurements.
struct DicomReceiver
{
    bool enabled = false;
    int port = 11112;
    // The calling AE titles it takes objects from; empty takes any caller.
    QStringList callers;

    bool operator==(const DicomReceiver &) const = default;
};

// The station's DICOM settings, kept in the [dicom] section of the settings
// profile.
struct DicomSettings
{
    QString stationAeTitle = QStringLiteral("QCWS");
    DicomPeer worklist;
    DicomPeer pacs;
    DicomReceiver receiver;

    bool operator==(const DicomSettings &) const = default;

    static DicomSettings load(const Profile &profile);
    // Writes every key at once; false when the profile could not be written.
    bool save(Profile &profile) const;
};

// An AE title is 1 to 16 characters of the default repertoire without
// backslash or control characters; leading and trailing spaces do not count.
bool isValidAeTitle(const QString &title);

// The AE titles of a typed list (separated by blanks, commas or "\\"),
// each valid and each once; `invalid` receives what was not a title.
QStringList aeTitleList(const QString &typed, QStringList *invalid = nullptr);
