#pragma once

#include "DepartmentKeys.h"
#include "ExamHistory.h"
#include "ExamStore.h"
#include "Postgres.h"

#include <QObject>

#include <vector>

class QSocketNotifier;
class QTimer;

// The examination database of a department, on a PostgreSQL server that
// every room shares. The same records, tree and texts as a room's local
// file pair; what differs is that other rooms write at the same time.
//
// Every write holds the department's write lock (a transaction-level
// advisory lock) from its start to its commit, reads the others' changes
// first, and raises the database's version when it commits; so filings of
// several rooms never interleave, a year or month node is never made twice,
// and every room sees one order. Positions are derived from order keys as
// in the local pair; this connection follows the others' appends and
// deletes by the version (the deleted key ranges are kept by version), and
// hears of them at once by LISTEN / NOTIFY.
class DepartmentStore : public QObject, public ExamStore
{
    Q_OBJECT
public:
    explicit DepartmentStore(QObject *parent = nullptr);
    ~DepartmentStore() override;

    enum class OpenError { None, Unreachable, Refused, WrongPassword, NoRights, NoDatabase, NewerSchema, OlderSchema, Other };
    // Connects, brings the layout up to date when the role may, and reads
    // the order of the records.
    bool open(const Postgres::Address &address);
    OpenError openError() const { return m_openError; }
    // The migration the administrator must run when the role may not.
    const QString &pendingMigration() const { return m_pendingMigration; }
    // The server's own words for the last failure.
    QString serverMessage() const { return m_db.lastMessage(); }
    // What the login says, in words for the user.
    static QString openErrorText(OpenError error, const QString &pendingMigration = {});
    // What a login at the address would meet, changing nothing: None when
    // it would open (upgradeDue: after bringing the layout up to date).
    static OpenError probe(const Postgres::Address &address, QString *pendingMigration = nullptr, bool *upgradeDue = nullptr);
    const Postgres::Address &address() const { return m_address; }

    void close() override;
    bool isOpen() const override { return m_open; }
    const QString &path() const override { return m_display; }
    bool isReadOnly() const override { return false; }
    bool isDamaged() const override { return false; }
    const QString &damagedFile() const override { return m_none; }
    void setDamageHandler(std::function<void(const QString &)> handler) override { m_damageHandler = std::move(handler); }
    void setRefusalHandler(std::function<void()> handler) override { m_refusalHandler = std::move(handler); }

    QList<FieldDef> fields() const override { return examFields(); }
    bool fieldExists(const QString &name) const override;

    int recordCount() const override;
    std::optional<ExamRecord> record(int number) const override;
    QVariant field(int number, const QString &name) const override;
    bool setField(int number, const QString &name, const QVariant &value) override;
    bool setFields(int number, const QList<std::pair<QString, QVariant>> &values) override;
    int append(const ExamRecord &record) override;
    bool removeRange(int first, int last) override;

    int findFirst(const Condition &condition) const override;
    int count(const Condition &condition = {}) const override;
    int maxValue(const QString &field, const Condition &condition = {}) const override;
    int minValue(const QString &field, const Condition &condition = {}) const override;
    int locate(int number, int itemNumber, const QString &itemName) const override;

    int recordNumberOfIndex(int itemIndex) const override;
    int subtreeEnd(int itemIndex) const override;
    int newItemNumber() const override;
    int appendNode(const QString &name, int parentIndex, int icon) override;
    int deleteSubtree(int itemIndex) override;
    bool setExpanded(int itemIndex, bool expanded) override;
    QList<TreeRow> treeRows() const override;
    // The login reads the years and months with their counts (kept by the
    // database), a month's examinations are read when it is opened.
    std::optional<QList<TreeRow>> folderRows() const override;
    QList<TreeRow> treeRowsBetween(int first, int last) const override;
    bool holdsRoomUid(const QString &roomUid) const override;

    QList<ExamRecord> records(int first, int last, const QStringList &fields, const Condition &condition = {}) const override;
    std::pair<int, int> examinationSpan(const QDate &first, const QDate &last) const override;

    // Pictures leave with their record: nothing waits for erasure.
    int erasuresPending() const override { return 0; }
    bool copyTo(const QString &path) override;

    QString failureReason() const override;
    bool beginWrite() override;
    bool commitWrite() override;
    void rollBackWrite() override;

    // Identities in their own table, going with their records (ON DELETE
    // CASCADE); the statistics on a connection of their own, summed by the
    // server.
    std::unique_ptr<ExamIdentities> identities() override;
    std::shared_ptr<ExamStatisticsSource> statisticsSource() const override;
    // The room this workstation files and is traced as: the machine's name
    // unless told.
    const QString &roomName() const { return m_author.room; }
    void setRoomName(const QString &room) { m_author.room = room; }

    // Reads what other rooms changed since this connection last looked;
    // true when anything changed.
    bool refresh();
    // The last statement or connection failed because no server answered
    // (network down, server stopped, the primary gone).
    bool serverAway() const;
    // The last write failed on what it held: the server refused a value or
    // a constraint (not the connection, the lock or the role), so sending
    // it again would fail the same way.
    bool refusedWhatWasWritten() const;
    // Connects again after a break (to whichever listed server now accepts
    // writes) and reads the order anew; true when the server answers.
    bool reconnect();
    // A write scope is open (a caller waits in it, perhaps on a question).
    bool inWrite() const { return m_depth > 0; }

    // How many runs of the order (a year or month node and what follows it)
    // this connection has read the keys of since the tree was last read.
    int runsRead() const { return m_keys.runsRead(); }

    // The version of the database this connection's order follows.
    qint64 version() const { return m_version; }

    // Who this connection's writes are traced as from now on. The room is
    // the machine's host name until it is set.
    void setChangeAuthor(const ChangeAuthor &author) { m_author = author; }
    const ChangeAuthor &changeAuthor() const { return m_author; }
    // The traces of the examination at that record number, oldest first.
    // ok (when given) is false when the traces could not be read.
    QList<ExamChange> history(int number, bool *ok = nullptr) const;
    // The traces of every deleted examination, oldest first.
    QList<ExamChange> deletions(bool *ok = nullptr) const;

    // A room's local pair brought in (LocalPairImport), inside a write: the
    // item numbers of the source already filed here, and the record just
    // appended noted as the source's examination of that item number.
    bool importedAlready(const QString &source, const QList<int> &itemNumbers, QList<int> *found) const;
    bool noteImported(const QString &source, int itemNumber);

signals:
    // Another room filed, edited or deleted.
    void changedElsewhere();
    // The server closed the connection or could not be reached any more.
    void connectionLost();

private:
    friend class DepartmentIdentities;

    static OpenError connectAndCheck(Postgres::Connection &db, const Postgres::Address &address, bool apply,
                                     QString *pendingMigration, bool *upgradeDue);
    bool follow() const;
    bool reloadKeys() const;
    // The years and months of one snapshot, the order held as their runs.
    bool readFolders(QList<TreeRow> *rows) const;
    bool connectAgain();
    bool writeStep();
    bool writeDone(bool ok);
    void notificationsArrived();
    qint64 keyOf(int number) const;
    int positionOfKey(qint64 key) const;
    int parentPosition(qint64 parentKey) const;
    qint64 parentKeyOf(qint64 key) const;
    qint64 onKeyScale(qint64 position, bool parent) const;
    qint64 parentKeyFor(const QVariant &parentIndex, qint64 ownKey) const;
    QString termSql(const FieldTerm &term, const QString &field, QList<QVariant> *params) const;
    QString wordsIndexTerm(const FieldTerm &term, const QStringList &fields, QList<QVariant> *params) const;
    QString where(const Condition &condition, QList<QVariant> *params) const;
    int extremeValue(const char *function, const QString &field, const Condition &condition) const;
    bool insertRecord(const ExamRecord &record, const QStringList &only = {});
    // The rows (columns cols, the pictures joined when asked) of the records meeting a condition with keys
    // fromKey..toKey, newest first, handed to take. A search asks for them
    // a stretch at a time from the newest down: one statement finds them
    // all by the server's indexes, and each stretch takes its share of the
    // answer as it comes. False when that cannot serve (inside a write, the
    // server away): the stretch is read by itself then.
    bool scanMatching(const Condition &condition, const QStringList &cols, bool pictures, qint64 fromKey, qint64 toKey,
                      const std::function<void(const Postgres::Result &, int)> &take) const;
    void endScan() const;
    bool removeKeys(qint64 from, qint64 to);

    mutable Postgres::Connection m_db;
    Postgres::Address m_address;
    QString m_display;
    QString m_none;
    bool m_open = false;
    OpenError m_openError = OpenError::None;
    QString m_pendingMigration;
    // The order keys of all records at m_version (read a month at a time),
    // and the largest key ever given.
    mutable DepartmentKeys m_keys;
    mutable qint64 m_version = -1;
    // The runs did not match the records: every key is read at once.
    mutable bool m_wholeOrder = false;
    // The search under way: its statement's answer kept by the server (a
    // cursor held past its transaction) and fetched a batch at a time.
    struct MatchingScan
    {
        bool valid = false;
        bool held = false;      // the server holds the cursor
        bool exhausted = false; // the last batch has been fetched
        QString signature;
        qint64 version = -1;
        qint64 below = 0;       // every row with a key >= below is handed out
        Postgres::Result batch;
        int next = 0;           // the next row of batch to hand out
    };
    mutable MatchingScan m_scan;
    mutable qint64 m_lastKey = 0;
    // The write under way: how deep its scopes are, whether it wrote, and
    // the key ranges it took out.
    int m_depth = 0;
    bool m_wrote = false;
    bool m_failed = false;
    std::vector<std::pair<qint64, qint64>> m_removed;
    std::vector<size_t> m_removedMarks; // m_removed's length at each savepoint
    QSocketNotifier *m_notifier = nullptr;
    // Looks for notifications that came in with the answers to this room's
    // own statements, of which the socket says nothing.
    QTimer *m_queuedCheck = nullptr;
    std::function<void(const QString &)> m_damageHandler;
    std::function<void()> m_refusalHandler;
    ChangeAuthor m_author;
};
