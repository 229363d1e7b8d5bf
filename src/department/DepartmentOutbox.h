#pragma once

#include "ExamSchema.h"
#include "RecordFiler.h"

#include <QList>
#include <QString>

class DepartmentStore;

// The room's outbox for the department's database: examinations filed
// while the server could not be reached, one file each in a queue folder,
// sent in the order they were filed when the server answers again.
//
// A folder of files rather than a local database: each examination (with
// its picture) is written whole through a temporary file and a rename, and
// taken out only after the server has confirmed it; nothing else holds a
// lock on the folder, and what waits can be seen and counted in it. A file
// read after a kill is either whole or not there. The examination keeps the
// room identity it was given at filing, so one that reached the server
// just before a kill or a lost answer is found there and not filed twice.
class DepartmentOutbox
{
public:
    explicit DepartmentOutbox(const QString &folder = {});

    void setFolder(const QString &folder) { m_folder = folder; }
    const QString &folder() const { return m_folder; }

    struct Entry
    {
        QString file;
        QString target;   // the department's database it is for
        ExamRecord examination;
        QString refusal;  // set aside: the server's words
    };

    // Keeps the examination (positions are left to the filing) for the
    // database named target; false with why when it could not be written.
    bool put(const ExamRecord &examination, const QString &target, QString *error = nullptr);
    // What waits for target, oldest first (all targets when empty).
    QList<Entry> entries(const QString &target = {}) const;
    int count(const QString &target) const { return int(entries(target).size()); }
    bool remove(const Entry &entry);

    // Sends what waits for target in order, each as one filing. One the
    // server refuses for what it holds is set aside (refused()) and the
    // rest go on; any other failure (the connection lost, the lock) stops
    // the sending, the order kept. Returns how many went (resends found
    // already filed count as gone); *error says why the rest waits.
    struct Sent
    {
        int sent = 0;
        QList<FilingOutcome> filed;   // the filings made, in order
        QList<Entry> refused;         // set aside by this sending
        QString error;                // why the rest waits
    };
    Sent send(DepartmentStore &store, const QString &target);
    // What the server refused, set aside in the sub-folder "refused" with
    // the server's words beside each, oldest first.
    QList<Entry> refused(const QString &target = {}) const;

    // The file's form, for a reader that checks it.
    static QByteArray encode(const ExamRecord &examination, const QString &target);
    static bool decode(const QByteArray &bytes, ExamRecord *examination, QString *target);

private:
    QList<Entry> entriesIn(const QString &folder, const QString &target) const;
    bool setAside(const Entry &entry, const QString &why);

    QString m_folder;
};
