/*
 * Holds the workstation's process-wide state and runs its start and stop steps: prepare before the
 * window, finishStart after its first picture, shutDown once at the end, also from the destructor.
 * Each integrity check that ends Sound has its time written to the profile under the checked
 * database's key; lastFullCheck reads that time back, and checkExamDatabaseWhenDue uses it to
 * decide whether a new check starts.
 */
#include "Workstation.h"

#include "DiseaseCodeAlphabet.h"
#include "StartRoutine.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// Shared by the write in the constructor and the read in lastFullCheck; if the format changed,
// times already stored would read back as invalid.
const QString ChecksSection = QStringLiteral("数据库完整检查");
const QString CheckTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A path as a profile key: no '=', ';' or brackets, whatever the folder names.
QString checkKey(const QString &path)
{
    // Absolute, so two spellings of one file share a key; everything but unreserved characters and
    // '/' is percent-encoded, so "a b=c" becomes "a%20b%3Dc".
    return QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/"));
}

} // namespace

Workstation::Workstation(const WorkstationPaths &paths)
    : m_paths(paths)
    , m_profile(paths.settingsFile)
    , m_outbox(QDir(paths.accessoryDir).filePath(QStringLiteral("科室待发送")))
{
    m_examDatabase.setErasureHandler([this] { m_erasure.sweepSoon(); });
    // Keyed by m_integrity.path() when the check finishes, which is the database that check ran
    // on.
    QObject::connect(&m_integrity, &IntegrityWatch::finished, &m_integrity, [this](const IntegrityFinding &finding) {
        // A time not kept costs only the check again at the next login.
        if (finding.outcome == IntegrityFinding::Outcome::Sound) {
            [[maybe_unused]] const bool kept =
                m_profile.write(ChecksSection, checkKey(m_integrity.path()), QDateTime::currentDateTime().toString(CheckTimeFormat));
        }
    });
}

QDateTime Workstation::lastFullCheck(const QString &path) const
{
    return QDateTime::fromString(m_profile.read(ChecksSection, checkKey(path)), CheckTimeFormat);
}

bool Workstation::checkExamDatabaseWhenDue(bool leftOpen, const QDateTime &now)
{
    // No start when no room database is open or the check is not yet due.
    if (!m_examDatabase.isOpen() || !IntegrityWatch::fullCheckDue(lastFullCheck(m_examDatabase.path()), now, leftOpen))
        return false;
    m_integrity.start(m_examDatabase);
    return true;
}

Workstation::~Workstation()
{
    shutDown();
}

bool Workstation::prepare()
{
    // The file steps run before the settings are loaded, so load reads the profile after them.
    StartRoutine::migrateOldFiles(m_paths);
    StartRoutine::writeDefaultPersonalFiles(m_paths);
    StartRoutine::removeStaleFiles(m_paths);
    DiseaseCodeAlphabet::characters();
    m_settings = WorkstationSettings::load(m_profile);
    // A scratch database left by an interrupted run is replaced by an empty one.
    return RecordStore::create(m_paths.scratchDatabase) && m_scratch.open(m_paths.scratchDatabase);
}

void Workstation::finishStart()
{
    StartRoutine::ensureDesktopLauncher(m_paths);
}

void Workstation::closeExamDatabase()
{
    // The background check and the sweeper are stopped before the database they work on is closed.
    m_integrity.stop();
    m_erasure.finish(2000);
    m_examDatabase.close();
    m_department.close();
}

void Workstation::useDepartmentDatabase(bool department)
{
    if (department)
        m_active.setTarget(m_department);
    else
        m_active.setTarget(m_examDatabase);
}

void Workstation::shutDown()
{
    // A second call, such as the destructor's after an explicit shutDown, does nothing.
    if (m_shutDown)
        return;
    m_shutDown = true;
    closeExamDatabase();
    m_scratch.close();
    // The scratch database is closed before its files are removed.
    StartRoutine::removeScratchDatabases(m_paths);
}
