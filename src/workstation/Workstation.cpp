#include "Workstation.h"

#include "DiseaseCodeAlphabet.h"
#include "StartRoutine.h"

Workstation::Workstation(const WorkstationPaths &paths)
    : m_paths(paths)
    , m_profile(paths.settingsFile)
{
    m_examDatabase.setErasureHandler([this] { m_erasure.sweepSoon(); });
}

Workstation::~Workstation()
{
    shutDown();
}

bool Workstation::prepare()
{
    StartRoutine::migrateOldFiles(m_paths);
    StartRoutine::writeDefaultPersonalFiles(m_paths);
    StartRoutine::removeStaleFiles(m_paths);
    DiseaseCodeAlphabet::characters();
    m_settings = WorkstationSettings::load(m_profile);
    StartRoutine::ensureDesktopLauncher(m_paths);
    // A scratch database left by an interrupted run is replaced by an empty one.
    return RecordStore::create(m_paths.scratchDatabase) && m_scratch.open(m_paths.scratchDatabase);
}

void Workstation::closeExamDatabase()
{
    m_integrity.stop();
    m_erasure.finish(2000);
    m_examDatabase.close();
}

void Workstation::shutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    closeExamDatabase();
    m_scratch.close();
    StartRoutine::removeScratchDatabases(m_paths);
}
