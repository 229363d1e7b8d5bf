/*
 * Reads and writes the station's DICOM settings as string keys in one section of a Profile, and
 * validates AE titles. load falls back to the struct's defaults for each missing or invalid value,
 * so a blank profile still gives complete settings. save writes the keys in turn and stops at the
 * first write that fails. The two peers share one key layout told apart by a prefix, and the
 * receiver's callers are kept as one backslash-joined string that aeTitleList splits again on
 * load.
 */
#include "DicomSettings.h"

#include "Profile.h"

#include <QRegularExpression>

namespace {

const QString Section = QStringLiteral("dicom");

DicomPeer loadPeer(const Profile &profile, const QString &prefix, int defaultPort)
{
    DicomPeer peer;
    // Only the exact text "1" enables a peer; save writes an empty value for off, and any other
    // text also reads as off.
    peer.enabled = profile.read(Section, prefix + QStringLiteral("on")) == QLatin1String("1");
    peer.aeTitle = profile.read(Section, prefix + QStringLiteral("aet")).trimmed();
    peer.host = profile.read(Section, prefix + QStringLiteral("host")).trimmed();
    bool ok = false;
    const int port = profile.read(Section, prefix + QStringLiteral("port")).toInt(&ok);
    // A missing, non-numeric or out-of-range port falls back to defaultPort; e.g. "0" or "70000"
    // give the default.
    peer.port = ok && port > 0 && port < 65536 ? port : defaultPort;
    return peer;
}

bool savePeer(Profile &profile, const QString &prefix, const DicomPeer &peer)
{
    // Keys are the prefix plus a suffix, e.g. "wlaet" or "pacsport"; && stops at the first failed
    // write, so the keys after it keep their old values.
    return profile.write(Section, prefix + QStringLiteral("on"), peer.enabled ? QStringLiteral("1") : QString())
        && profile.write(Section, prefix + QStringLiteral("aet"), peer.aeTitle)
        && profile.write(Section, prefix + QStringLiteral("host"), peer.host)
        && profile.write(Section, prefix + QStringLiteral("port"), QString::number(peer.port));
}

} // namespace

DicomSettings DicomSettings::load(const Profile &profile)
{
    DicomSettings settings;
    const QString station = profile.read(Section, QStringLiteral("aet")).trimmed();
    // A blank or invalid stored title leaves the default station title in place.
    if (isValidAeTitle(station))
        settings.stationAeTitle = station;
    settings.worklist = loadPeer(profile, QStringLiteral("wl"), 104);
    settings.pacs = loadPeer(profile, QStringLiteral("pacs"), 104);
    settings.receiver.enabled = profile.read(Section, QStringLiteral("rxon")) == QLatin1String("1");
    bool ok = false;
    const int port = profile.read(Section, QStringLiteral("rxport")).toInt(&ok);
    if (ok && port > 0 && port < 65536)
        settings.receiver.port = port;
    // The backslash that save joins callers with is one of the separators aeTitleList splits on;
    // invalid titles are dropped.
    settings.receiver.callers = aeTitleList(profile.read(Section, QStringLiteral("rxcallers")));
    return settings;
}

bool DicomSettings::save(Profile &profile) const
{
    return profile.write(Section, QStringLiteral("aet"), stationAeTitle)
        && savePeer(profile, QStringLiteral("wl"), worklist)
        && savePeer(profile, QStringLiteral("pacs"), pacs)
        && profile.write(Section, QStringLiteral("rxon"), receiver.enabled ? QStringLiteral("1") : QString())
        && profile.write(Section, QStringLiteral("rxport"), QString::number(receiver.port))
        && profile.write(Section, QStringLiteral("rxcallers"), receiver.callers.join(QLatin1Char('\\')));
}

bool isValidAeTitle(const QString &title)
{
    const QString t = title.trimmed();
    // Length is checked after trimming, so "  CT1  " is valid and counts as three characters.
    if (t.isEmpty() || t.size() > 16)
        return false;
    for (QChar c : t) {
        // Only printable ASCII 0x20 to 0x7E other than backslash passes, so inner spaces are kept
        // while tabs and non-ASCII characters fail.
        if (c.unicode() < 0x20 || c.unicode() > 0x7E || c == QLatin1Char('\\'))
            return false;
    }
    return true;
}

QStringList aeTitleList(const QString &typed, QStringList *invalid)
{
    // Whitespace, ASCII and full-width commas, the enumeration comma and backslash all separate; a
    // run of them counts as one.
    static const QRegularExpression separators(QStringLiteral("[\\s,，、\\\\]+"));
    QStringList titles;
    // Duplicates are compared exactly, case included, so "CT1" and "ct1" both stay; the first
    // appearance fixes the order.
    for (const QString &part : typed.split(separators, Qt::SkipEmptyParts)) {
        if (!isValidAeTitle(part)) {
            if (invalid)
                invalid->append(part);
        } else if (!titles.contains(part)) {
            titles.append(part);
        }
    }
    return titles;
}
