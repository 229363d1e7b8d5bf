#pragma once

#include "OrganSelection.h"
#include "Profile.h"
#include "RecordStore.h"
#include "WorkstationPaths.h"
#include "WorkstationSettings.h"

#include <QImage>

#include <memory>

// Owner of the process-wide state: paths, settings, the settings profile,
// the open databases, the layout and the logged-in flag.
class Workstation
{
public:
    enum class Layout { Small = 1, Large = 2 };

    explicit Workstation(const WorkstationPaths &paths);
    ~Workstation();

    // Everything of the start routine that needs no window: working files,
    // settings, desktop launcher, scratch database.
    bool prepare();
    // Closes every database and deletes the scratch and sort databases.
    void shutDown();

    const WorkstationPaths &paths() const { return m_paths; }
    Profile &profile() { return m_profile; }
    WorkstationSettings &settings() { return m_settings; }
    RecordStore &examDatabase() { return m_examDatabase; }
    RecordStore &scratchDatabase() { return m_scratch; }
    OrganSelection &organSelection() { return m_organs; }
    // The logo picture of the current logo kind (none for "不显").
    const QImage &logoImage() const { return m_logo; }
    void setLogoImage(const QImage &image) { m_logo = image; }

    Layout layout() const { return m_layout; }
    void setLayout(Layout layout) { m_layout = layout; }
    int thumbnailSize() const { return m_layout == Layout::Small ? 64 : 75; }

    // The filed examination shown on the record page (record number, 0 for none).
    int loadedRecord() const { return m_loadedRecord; }
    void setLoadedRecord(int number) { m_loadedRecord = number; }

    bool loggedIn() const { return m_loggedIn; }
    void setLoggedIn(bool on) { m_loggedIn = on; }

private:
    WorkstationPaths m_paths;
    Profile m_profile;
    WorkstationSettings m_settings;
    RecordStore m_examDatabase;
    RecordStore m_scratch;
    OrganSelection m_organs;
    QImage m_logo;
    Layout m_layout = Layout::Large;
    bool m_loggedIn = false;
    int m_loadedRecord = 0;
    bool m_shutDown = false;
};
