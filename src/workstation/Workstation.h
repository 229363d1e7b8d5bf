#pragma once

#include "ActiveExamStore.h"
#include "DepartmentOutbox.h"
#include "DepartmentStore.h"
#include "ErasureSweeper.h"
#include "IntegrityWatch.h"
#include "OrganSelection.h"
#include "OutboxSender.h"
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

    // Everything of the start routine the window needs: working files,
    // settings, scratch database.
    bool prepare();
    // What the start leaves for after the window's first picture: the desktop
    // launcher and its icon (drawing and comparing the icon costs more than
    // anything the first picture waits for).
    void finishStart();
    // Closes every database and deletes the scratch and sort databases.
    void shutDown();
    // Closes the examination database: its background check stopped, what
    // deletes left to erase erased within reason (the rest at its next opening).
    void closeExamDatabase();

    const WorkstationPaths &paths() const { return m_paths; }
    Profile &profile() { return m_profile; }
    WorkstationSettings &settings() { return m_settings; }
    // The examination database every page reads and writes: the room's
    // own file pair, or the department's database when the login opened that.
    ExamStore &examDatabase() { return m_active; }
    // The room's own file pair, for opening, creating and checking it.
    RecordStore &localExamDatabase() { return m_examDatabase; }
    // The department's database on a server, shared by every room.
    DepartmentStore &departmentDatabase() { return m_department; }
    // Files into the department's database, through the room's outbox
    // (工作站附属文件/科室待发送) while its server cannot be reached.
    OutboxSender &departmentSender() { return m_sender; }
    bool usesDepartmentDatabase() const { return &m_active.target() == &m_department; }
    // Which of the two examDatabase() is from now on; only while both are closed.
    void useDepartmentDatabase(bool department);
    RecordStore &scratchDatabase() { return m_scratch; }
    // The background integrity check of the examination database.
    IntegrityWatch &integrityWatch() { return m_integrity; }
    // Starts the full check of the open examination database when it is due
    // (see IntegrityWatch::fullCheckDue): leftOpen as IntegrityWatch::leftOpen
    // said before it was opened. The time of the last check that passed is
    // kept in the profile, one key per database. True when it started.
    bool checkExamDatabaseWhenDue(bool leftOpen, const QDateTime &now = QDateTime::currentDateTime());
    // When the last full check of the database at path passed; invalid when none did.
    QDateTime lastFullCheck(const QString &path) const;
    // Erases deleted examinations' pictures and texts after the delete.
    ErasureSweeper &erasureSweeper() { return m_erasure; }
    OrganSelection &organSelection() { return m_organs; }
    // The logo picture of the current logo kind (none for "不显").
    const QImage &logoImage() const { return m_logo; }
    void setLogoImage(const QImage &image) { m_logo = image; }

    Layout layout() const { return m_layout; }
    void setLayout(Layout layout) { m_layout = layout; }
    int thumbnailSize() const { return m_layout == Layout::Small ? 64 : 75; }

    // The filed examination shown on the record page: its record number (0
    // for none) and what tells it from another examination that a delete may
    // have moved to that number.
    struct LoadedExamination
    {
        int record = 0;
        int itemNumber = 0;   // 项目编号
        QString itemName;     // 项目名称
        // One waiting in the department's outbox (record 0): its picture.
        QByteArray waitingPicture;
    };
    int loadedRecord() const { return m_loaded.record; }
    const LoadedExamination &loadedExamination() const { return m_loaded; }
    void setLoadedExamination(const LoadedExamination &loaded) { m_loaded = loaded; }
    void clearLoadedExamination() { m_loaded = {}; }

    bool loggedIn() const { return m_loggedIn; }
    void setLoggedIn(bool on) { m_loggedIn = on; }

private:
    WorkstationPaths m_paths;
    Profile m_profile;
    WorkstationSettings m_settings;
    RecordStore m_examDatabase;
    DepartmentStore m_department;
    DepartmentOutbox m_outbox;
    OutboxSender m_sender{m_department, m_outbox};
    ActiveExamStore m_active{m_examDatabase};
    RecordStore m_scratch;
    ErasureSweeper m_erasure{m_examDatabase};
    IntegrityWatch m_integrity;
    OrganSelection m_organs;
    QImage m_logo;
    Layout m_layout = Layout::Large;
    bool m_loggedIn = false;
    LoadedExamination m_loaded;
    bool m_shutDown = false;
};
