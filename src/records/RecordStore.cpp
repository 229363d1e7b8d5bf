#include "RecordStore.h"

#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>
#include <QUuid>
#include <QtEndian>

#include <limits>

#include <unistd.h>

using Sqlite::quoteIdentifier;
using Sqlite::Statement;
using Sqlite::Transaction;

namespace {

const QString kRecords = QStringLiteral("记录");
const QString kFields = QStringLiteral("字段");
// One row in each file: the identity of the pair, given at creation, and a
// stamp that every change of the companion's records renews in both files.
// Equal rows tell that the two files were written together.
// The companion's table has a name of its own: a trigger's statements name
// tables without their file.
const QString kPair = QStringLiteral("配对");
const QString kEdtPair = QStringLiteral("附属配对");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// Companion rows of deleted records, waiting to be erased. A delete takes
// the records out of the main file at once and lists their companion rows
// here; erasing the pictures (zeroing every page they held) follows in short
// steps, so a month's delete does not hold the window while megabytes of
// pictures are overwritten.
const QString kErased = QStringLiteral("待擦除");

// 项目索引 and 父项索引 are positions, derived from these two columns: the
// record's order key and its parent's order key (0 for a year node).
const QString kKey = QStringLiteral("rec");
const QString kParentKey = QStringLiteral("parent");

bool isPositionField(const QString &name)
{
    return name == ExamField::ItemIndex || name == ExamField::ParentIndex;
}

QString typeName(FieldType t)
{
    switch (t) {
    case FieldType::Integer: return QStringLiteral("INTEGER");
    case FieldType::Logical: return QStringLiteral("LOGICAL");
    case FieldType::DateTime: return QStringLiteral("DATETIME");
    case FieldType::Text: return QStringLiteral("TEXT");
    case FieldType::Memo: return QStringLiteral("MEMO");
    case FieldType::Bytes: return QStringLiteral("BYTES");
    }
    return QStringLiteral("TEXT");
}

std::optional<FieldType> typeFromName(const QString &name)
{
    for (FieldType t : {FieldType::Integer, FieldType::Logical, FieldType::DateTime, FieldType::Text,
                        FieldType::Memo, FieldType::Bytes}) {
        if (typeName(t) == name)
            return t;
    }
    return std::nullopt;
}

// Column declaration; blank values are the type's default so that conditions
// on blank fields behave like conditions on 0, false or empty text.
QString columnDecl(const FieldDef &f)
{
    QString decl = quoteIdentifier(f.name) + QLatin1Char(' ');
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::Logical:
        return decl + QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    case FieldType::Text:
    case FieldType::Memo:
        return decl + QStringLiteral("TEXT NOT NULL DEFAULT ''");
    case FieldType::DateTime:
        return decl + QStringLiteral("TEXT");
    case FieldType::Bytes:
        return decl + QStringLiteral("BLOB");
    }
    return decl;
}

QVariant blankValue(FieldType t)
{
    switch (t) {
    case FieldType::Integer: return 0;
    case FieldType::Logical: return false;
    case FieldType::Text:
    case FieldType::Memo: return QString(QLatin1String(""));
    case FieldType::DateTime: return QDateTime();
    case FieldType::Bytes: return QByteArray();
    }
    return {};
}

// The indexes of the records table: filing, the tree and the date searches
// look records up by these. The tree index holds every column the login reads,
// so the login reads the index alone, not the whole table.
QStringList indexStatements(const QList<FieldDef> &fields, const QString &schema)
{
    const QString t = quoteIdentifier(kRecords);
    QStringList sql;
    sql << QStringLiteral("CREATE INDEX IF NOT EXISTS %1.idx_parent ON %2(parent, rec)").arg(schema, t);
    bool treeFields = true;
    for (const QString &name : {ExamField::ImageIndex, ExamField::ItemName}) {
        treeFields = treeFields && std::any_of(fields.begin(), fields.end(), [&](const FieldDef &f) { return f.name == name; });
    }
    if (treeFields)
        sql << QStringLiteral("CREATE INDEX IF NOT EXISTS %1.idx_tree ON %2(rec, parent, %3, %4)")
                   .arg(schema, t, quoteIdentifier(ExamField::ImageIndex), quoteIdentifier(ExamField::ItemName));
    const QList<std::pair<QString, QString>> indexed = {
        {ExamField::ItemNumber, QStringLiteral("idx_item_number")},
        {ExamField::Time, QStringLiteral("idx_time")},
    };
    for (const auto &[field, index] : indexed) {
        for (const FieldDef &f : fields) {
            if (f.name == field && !f.inCompanion())
                sql << QStringLiteral("CREATE INDEX IF NOT EXISTS %1.%2 ON %3(%4)").arg(schema, index, t, quoteIdentifier(field));
        }
    }
    return sql;
}

// DDL of both tables for a field list, for the schema names given.
QStringList schemaStatements(const QList<FieldDef> &fields, const QString &mainSchema, const QString &edtSchema)
{
    QStringList mainCols{QStringLiteral("id INTEGER PRIMARY KEY"), QStringLiteral("rec INTEGER NOT NULL UNIQUE"),
                         QStringLiteral("parent INTEGER NOT NULL DEFAULT 0")};
    QStringList edtCols{QStringLiteral("id INTEGER PRIMARY KEY")};
    for (const FieldDef &f : fields) {
        if (!isPositionField(f.name))
            (f.inCompanion() ? edtCols : mainCols).append(columnDecl(f));
    }
    QStringList sql;
    sql << QStringLiteral("CREATE TABLE %1.%2(pos INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, type TEXT NOT NULL, length INTEGER NOT NULL)")
               .arg(mainSchema, quoteIdentifier(kFields));
    sql << QStringLiteral("CREATE TABLE %1.%2(%3)").arg(mainSchema, quoteIdentifier(kRecords), mainCols.join(QStringLiteral(", ")));
    sql << QStringLiteral("CREATE TABLE %1.%2(%3)").arg(edtSchema, quoteIdentifier(kRecords), edtCols.join(QStringLiteral(", ")));
    sql << QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2(id INTEGER PRIMARY KEY)").arg(edtSchema, quoteIdentifier(kErased));
    return sql + indexStatements(fields, mainSchema);
}

bool insertFieldRows(Sqlite::Connection &db, const QList<FieldDef> &fields, const QString &schema)
{
    Statement st(db, QStringLiteral("INSERT INTO %1.%2(pos, name, type, length) VALUES(?, ?, ?, ?)").arg(schema, quoteIdentifier(kFields)));
    for (int i = 0; i < fields.size(); ++i) {
        st.reset();
        st.bindInt(1, i + 1).bindText(2, fields[i].name).bindText(3, typeName(fields[i].type)).bindInt(4, fields[i].length);
        if (!st.run())
            return false;
    }
    return true;
}

bool createPair(Sqlite::Connection &db, const QString &mainSchema, const QString &edtSchema)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const qint64 stamp = qint64(QRandomGenerator::system()->generate64() >> 1);
    for (const auto &[schema, table] : {std::pair{mainSchema, kPair}, std::pair{edtSchema, kEdtPair}}) {
        if (!db.exec(QStringLiteral("CREATE TABLE %1.%2(id TEXT NOT NULL, stamp INTEGER NOT NULL)").arg(schema, quoteIdentifier(table))))
            return false;
        Statement st(db, QStringLiteral("INSERT INTO %1.%2(id, stamp) VALUES(?, ?)").arg(schema, quoteIdentifier(table)));
        st.bindText(1, id).bindInt(2, stamp);
        if (!st.run())
            return false;
    }
    return true;
}

bool tableExists(Sqlite::Connection &db, const QString &schema, const QString &table)
{
    Statement st(db, QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ?").arg(schema));
    st.bindText(1, table);
    return st.step();
}

// A super-journal beside the database names the journals of one commit
// over several files. Once this connection holds both files and SQLite has
// rolled back whatever was hot, one whose journals are gone or are ours is
// an orphan a kill left behind.
void removeOrphanSuperJournals(const QString &path, const QString &edt)
{
    const QFileInfo info(path);
    const QStringList ours = {path + QStringLiteral("-journal"), edt + QStringLiteral("-journal")};
    const QDir dir = info.dir();
    for (const QString &name : dir.entryList({info.fileName() + QStringLiteral("-mj*")}, QDir::Files | QDir::Hidden)) {
        const QString super = dir.filePath(name);
        QFile f(super);
        if (!f.open(QIODevice::ReadOnly) || f.size() > 65536)
            continue;
        bool orphan = true;
        for (const QByteArray &child : f.readAll().split('\0')) {
            const QString journal = QFile::decodeName(child);
            if (!child.isEmpty() && !ours.contains(journal) && QFileInfo::exists(journal))
                orphan = false;
        }
        f.close();
        if (orphan)
            QFile::remove(super);
    }
}

QString uriFor(const QString &path)
{
    return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/"))
        + QStringLiteral("?mode=rw");
}

bool attach(Sqlite::Connection &db, const QString &path, const QString &alias)
{
    Statement st(db, QStringLiteral("ATTACH DATABASE ? AS ") + alias);
    st.bindText(1, uriFor(path));
    return st.run();
}

// A journal or super-journal beside the pair, left by a commit that did not
// finish: SQLite puts the files back as they were when it first reads them,
// which may make them longer than they are now.
bool hasJournal(const QString &path, const QString &edt)
{
    for (const QString &p : {path, edt}) {
        if (QFileInfo(p + QStringLiteral("-journal")).size() > 0)
            return true;
    }
    const QFileInfo info(path);
    return !info.dir().entryList({info.fileName() + QStringLiteral("-mj*")}, QDir::Files | QDir::Hidden).isEmpty();
}

// The file starts like an SQLite database and, with checkLength, is at least
// as long as its header says: a truncated copy is refused before SQLite ever
// touches it. The length says nothing while a journal may restore it.
bool looksComplete(const QString &path, bool checkLength = true)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return false;
    const auto *h = reinterpret_cast<const uchar *>(header.constData());
    qint64 pageSize = qFromBigEndian<quint16>(h + 16);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return false;
    // The file format's write and read versions: any other value makes SQLite
    // open the file read-only or not at all, and only damage writes one.
    if (h[18] < 1 || h[18] > 2 || h[19] < 1 || h[19] > 2)
        return false;
    if (!checkLength)
        return true;
    const quint32 changeCounter = qFromBigEndian<quint32>(h + 24);
    const quint32 pageCount = qFromBigEndian<quint32>(h + 28);
    const quint32 validFor = qFromBigEndian<quint32>(h + 92);
    if (f.size() % pageSize != 0)
        return false;
    if (validFor == changeCounter && pageCount > 0 && f.size() < pageSize * qint64(pageCount))
        return false;
    return true;
}

// A replacement (below) moves the main file aside first and renames the new
// main file into place last, so a main file missing beside a ".replaced" one
// means the replacement was cut short: the old files go back, the main file
// last, so that a recovery cut short in turn is taken up again. A main file
// in place means the new pair was complete: what was moved aside goes.
// With temporaries, the files of a creation or a copy cut short go as well.
void recoverReplacement(const QString &path, bool temporaries)
{
    const QString edt = RecordStore::companionPath(path);
    for (const QString &p : {path, edt}) {
        if (!temporaries)
            break;
        QFile::remove(p + QStringLiteral(".creating"));
        QFile::remove(p + QStringLiteral(".copying"));
    }
    const QString journal = QStringLiteral("-journal");
    const QString aside = QStringLiteral(".replaced");
    const QStringList files = {edt + journal, edt, path + journal, path};
    const bool cutShort = !QFileInfo::exists(path) && QFileInfo::exists(path + aside);
    for (const QString &p : files) {
        if (!QFileInfo::exists(p + aside))
            continue;
        if (cutShort) {
            QFile::remove(p);
            QFile::rename(p + aside, p);
        } else {
            QFile::remove(p + aside);
        }
    }
}

// Puts a complete new pair (main file and companion) in the place of path's
// pair. Whatever stands there, with its journals, is moved aside first and
// removed only once the new pair is in place; when a step fails the old
// files are put back, so a failed replacement loses nothing.
bool replacePair(const QString &newMain, const QString &newEdt, const QString &path)
{
    // What an interrupted replacement left is settled before this one starts
    // (the new pair stands under temporary names beside it).
    recoverReplacement(path, false);
    const QString edt = RecordStore::companionPath(path);
    const QString journal = QStringLiteral("-journal");
    const QString aside = QStringLiteral(".replaced");
    QStringList movedAside;
    bool ok = true;
    for (const QString &p : {path, path + journal, edt, edt + journal}) {
        if (!QFileInfo::exists(p))
            continue;
        QFile::remove(p + aside);
        if (!QFile::rename(p, p + aside)) {
            ok = false;
            break;
        }
        movedAside << p;
    }
    ok = ok && QFile::rename(newEdt, edt) && QFile::rename(newMain, path);
    if (!ok) {
        if (!QFileInfo::exists(newEdt))
            QFile::remove(edt);
        if (!QFileInfo::exists(newMain))
            QFile::remove(path);
        for (const QString &p : std::as_const(movedAside)) {
            QFile::remove(p);
            QFile::rename(p + aside, p);
        }
        return false;
    }
    for (const QString &p : std::as_const(movedAside))
        QFile::remove(p + aside);
    return true;
}

} // namespace

RecordStore::RecordStore() = default;

RecordStore::~RecordStore()
{
    close();
}

QString RecordStore::companionPath(const QString &path)
{
    const QFileInfo info(path);
    const QString name = TextCodec::replaceAllNoCase(info.fileName(), QStringLiteral("edb"), QStringLiteral("edt"));
    const QString dir = info.path();
    if (name == info.fileName())
        return path + QStringLiteral(".edt");
    return dir == QStringLiteral(".") && !path.startsWith(QStringLiteral("./")) ? name : dir + QLatin1Char('/') + name;
}

bool RecordStore::create(const QString &path, const QList<FieldDef> &fields)
{
    // Built under temporary names and renamed into place, companion first, so
    // a half-created database never stands under the chosen name.
    const QString absPath = QFileInfo(path).absoluteFilePath();
    const QString tmpMain = absPath + QStringLiteral(".creating");
    const QString tmpEdt = companionPath(absPath) + QStringLiteral(".creating");
    QFile::remove(tmpMain);
    QFile::remove(tmpEdt);
    bool ok = false;
    {
        Sqlite::Connection db;
        if (db.open(tmpMain, true)) {
            Statement at(db, QStringLiteral("ATTACH DATABASE ? AS edt"));
            at.bindText(1, tmpEdt);
            ok = at.run();
            if (ok) {
                Transaction tx(db);
                for (const QString &sql : schemaStatements(fields, QStringLiteral("main"), QStringLiteral("edt")))
                    ok = ok && db.exec(sql);
                ok = ok && insertFieldRows(db, fields, QStringLiteral("main"));
                ok = ok && createPair(db, QStringLiteral("main"), QStringLiteral("edt"));
                ok = ok && tx.commit();
            }
        }
    }
    if (ok) {
        ok = replacePair(tmpMain, tmpEdt, absPath);
    }
    if (!ok) {
        QFile::remove(tmpMain);
        QFile::remove(tmpEdt);
    }
    return ok;
}

bool RecordStore::open(const QString &path)
{
    close();
    const QString absPath = QFileInfo(path).absoluteFilePath();
    const QString edt = companionPath(absPath);
    // SQLite names a super-journal after the file with 12 characters added,
    // and takes no path over 511 bytes.
    if (QFile::encodeName(QFileInfo(absPath).fileName()).size() > 243
        || QFile::encodeName(QFileInfo(edt).fileName()).size() > 243 || QFile::encodeName(absPath).size() > 511
        || QFile::encodeName(edt).size() > 511) {
        fail(OpenError::NameTooLong);
        return false;
    }
    if (QFileInfo(QFileInfo(absPath).path()).isWritable())
        recoverReplacement(absPath, true);
    if (!QFileInfo(absPath).isFile() || !QFileInfo(edt).isFile()) {
        fail(OpenError::Missing);
        return false;
    }
    // A pair with a journal is judged by its length only once SQLite has
    // rolled the journal back (below).
    const bool journalled = hasJournal(absPath, edt);
    if (!looksComplete(absPath, !journalled) || !looksComplete(edt, !journalled)) {
        fail(OpenError::NotADatabase);
        return false;
    }
    // Busy: another connection holds the files.
    auto why = [this] {
        const int code = m_db.lastErrorCode();
        return Sqlite::isBusy(code) ? OpenError::Locked
            : Sqlite::isDiskFull(code, m_db.lastSystemError()) ? OpenError::DiskFull
                                                               : OpenError::NotADatabase;
    };
    if (!m_db.open(uriFor(absPath), false) || !attach(m_db, edt, QStringLiteral("edt"))) {
        fail(why());
        return false;
    }
    // A file or storage that cannot be written opens read-only: it can be
    // read, and the login says that nothing can be filed.
    m_readOnly = m_db.isReadOnly(QStringLiteral("main")) || m_db.isReadOnly(QStringLiteral("edt"))
        || ::access(QFile::encodeName(QFileInfo(absPath).absolutePath()).constData(), W_OK) != 0;
    // A deleted record's pictures and texts are overwritten, not only
    // unlinked, whatever the SQLite build's default. The exclusive mode keeps
    // a journal between commits; emptied at each commit, it keeps no copy of
    // what a delete overwrote.
    bool ok = m_db.exec(QStringLiteral("PRAGMA main.locking_mode=EXCLUSIVE; PRAGMA edt.locking_mode=EXCLUSIVE; "
                                       "PRAGMA main.secure_delete=ON; PRAGMA edt.secure_delete=ON; "
                                       "PRAGMA main.journal_size_limit=0; PRAGMA edt.journal_size_limit=0"))
        // An empty write transaction takes the exclusive locks, which the
        // exclusive locking mode then keeps until the database is closed.
        && m_db.exec(QStringLiteral("BEGIN EXCLUSIVE; COMMIT"));
    if (!ok) {
        fail(why());
        return false;
    }
    // The journals are rolled back now, with both files locked: a file still
    // shorter than its header says is truncated, whatever stood beside it.
    if (journalled && (!looksComplete(absPath) || !looksComplete(edt))) {
        fail(OpenError::NotADatabase);
        return false;
    }
    if (!m_readOnly)
        removeOrphanSuperJournals(absPath, edt);
    {
        Statement check(m_db, QStringLiteral("PRAGMA main.quick_check(1)"));
        ok = check.step() && check.columnText(0) == QStringLiteral("ok");
    }
    if (!ok || !loadSchema()) {
        fail(OpenError::NotADatabase);
        return false;
    }
    // The pair is checked before anything is written to it.
    if (!checkPair())
        return false;
    if (!moveToKeyedLayout()) {
        fail(Sqlite::isDiskFull(m_db.lastFailureCode(), m_db.lastSystemError()) ? OpenError::DiskFull : OpenError::NotADatabase);
        return false;
    }
    m_path = absPath;
    m_activity = std::make_shared<Sqlite::WriteActivity>();
    m_db.setWriteActivity(m_activity);
    m_db.setErrorObserver([this](int code, const QString &) {
        if (Sqlite::isDamage(code))
            markDamaged(m_path);
        else if (Sqlite::isWriteRefused(code) && (m_readOnly || isDamaged()) && m_refusalHandler)
            m_refusalHandler();
    });
    // Erasures a closed or killed program left are taken up again.
    if (!m_readOnly && erasuresPending() > 0)
        erasuresQueued();
    // Nothing is tried on a pair that cannot be written: a write that
    // reaches one file before the other refuses it would still change the
    // first file's header.
    if (m_readOnly)
        m_db.exec(QStringLiteral("PRAGMA query_only = 1"));
    return true;
}

bool RecordStore::ensureErasureList()
{
    if (!m_readOnly && !m_db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS edt.%1(id INTEGER PRIMARY KEY)").arg(quoteIdentifier(kErased))))
        return false;
    m_erasureList = tableExists(m_db, QStringLiteral("edt"), kErased);
    return true;
}

void RecordStore::fail(OpenError error)
{
    close();
    m_openError = error;
}

bool RecordStore::checkPair()
{
    const bool inMain = tableExists(m_db, QStringLiteral("main"), kPair);
    const bool inEdt = tableExists(m_db, QStringLiteral("edt"), kEdtPair);
    if (inMain && inEdt) {
        Statement st(m_db, QStringLiteral("SELECT (SELECT count(*) FROM main.%1) = 1 AND (SELECT count(*) FROM edt.%2) = 1 "
                                          "AND EXISTS (SELECT 1 FROM main.%1 m JOIN edt.%2 e ON e.id = m.id AND e.stamp = m.stamp)")
                               .arg(quoteIdentifier(kPair), quoteIdentifier(kEdtPair)));
        if (st.step() && st.columnInt(0) == 1)
            return m_readOnly || installPairStamp();
        fail(st.failed() ? OpenError::NotADatabase : OpenError::Mismatched);
        return false;
    }
    if (inMain || inEdt) {
        fail(OpenError::Mismatched);
        return false;
    }
    // A database from before the pairs were tied: its two files must at
    // least hold the same records before they are given their identity.
    Statement st(m_db, QStringLiteral("SELECT (SELECT count(*) FROM main.%1) = (SELECT count(*) FROM edt.%1) "
                                      "AND (SELECT ifnull(max(id), 0) FROM main.%1) = (SELECT ifnull(max(id), 0) FROM edt.%1) "
                                      "AND (SELECT ifnull(min(id), 0) FROM main.%1) = (SELECT ifnull(min(id), 0) FROM edt.%1)")
                           .arg(quoteIdentifier(kRecords)));
    if (!st.step() || st.columnInt(0) != 1) {
        fail(st.failed() ? OpenError::NotADatabase : OpenError::Mismatched);
        return false;
    }
    if (m_readOnly)
        return true;
    Transaction tx(m_db);
    if (!createPair(m_db, QStringLiteral("main"), QStringLiteral("edt")) || !tx.commit() || !installPairStamp()) {
        fail(Sqlite::isDiskFull(m_db.lastErrorCode(), m_db.lastSystemError()) ? OpenError::DiskFull : OpenError::NotADatabase);
        return false;
    }
    return true;
}

bool RecordStore::installPairStamp()
{
    if (!ensureErasureList())
        return false;
    const bool erasing = m_erasureList;
    // Temporary triggers live with this connection only; they follow every
    // insert, update and delete of the companion's records, however it is
    // written, and keep the stamps of both files equal. A delete lists the
    // rows to erase, which is the change of the companion; erasing them
    // later changes nothing the main file knows of.
    const QString body = QStringLiteral("BEGIN UPDATE %1 SET stamp = random(); UPDATE %2 SET stamp = (SELECT stamp FROM %1); END")
                             .arg(quoteIdentifier(kPair), quoteIdentifier(kEdtPair));
    const QString notErased = erasing ? QStringLiteral("WHEN NOT EXISTS (SELECT 1 FROM %1 WHERE id = OLD.id) ").arg(quoteIdentifier(kErased))
                                      : QString();
    for (const QString &event : {QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE")}) {
        if (!m_db.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS pair_%1 AFTER %1 ON edt.%2 %3%4")
                           .arg(event, quoteIdentifier(kRecords), event == QStringLiteral("DELETE") ? notErased : QString(), body)))
            return false;
    }
    return !erasing
        || m_db.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS pair_erase AFTER INSERT ON edt.%1 %2").arg(quoteIdentifier(kErased), body));
}

void RecordStore::markDamaged(const QString &file)
{
    if (!m_db.isOpen() || isDamaged())
        return;
    m_damagedFile = file;
    // Nothing more goes into a damaged pair: a write could spread the damage.
    m_db.exec(QStringLiteral("PRAGMA query_only = 1"));
    if (m_damageHandler)
        m_damageHandler(file);
}

void RecordStore::close()
{
    m_db.setErrorObserver({});
    m_db.setWriteActivity({});
    const bool held = m_db.isOpen() && !m_path.isEmpty() && !m_readOnly;
    m_db.close();
    // The exclusive mode keeps a journal from the first write, emptied at
    // each commit, until the connection closes. An empty one left now (one
    // a killed holder left, which this connection never wrote) would say the
    // pair was never closed (IntegrityWatch::leftOpen); empty, it holds
    // nothing. One with content is left to SQLite.
    if (held) {
        for (const QString &file : {m_path, companionPath(m_path)}) {
            const QFileInfo journal(file + QStringLiteral("-journal"));
            if (journal.exists() && journal.size() == 0)
                QFile::remove(journal.filePath());
        }
    }
    m_fields.clear();
    m_path.clear();
    m_keys.clear();
    m_keysRead = false;
    m_openError = OpenError::None;
    m_readOnly = false;
    m_damagedFile.clear();
    m_activity.reset();
    m_erasureList = false;
}

bool RecordStore::loadSchema()
{
    m_fields.clear();
    Statement st(m_db, QStringLiteral("SELECT name, type, length FROM main.%1 ORDER BY pos").arg(quoteIdentifier(kFields)));
    if (!st.isValid())
        return false;
    while (st.step()) {
        const auto type = typeFromName(st.columnText(1));
        if (!type)
            return false;
        m_fields.append(FieldDef{st.columnText(0), *type, int(st.columnInt(2))});
    }
    // Every listed field must really be a column of its table.
    for (const QString &schema : {QStringLiteral("main"), QStringLiteral("edt")}) {
        Statement cols(m_db, QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"));
        cols.bindText(1, kRecords).bindText(2, schema);
        QStringList names;
        while (cols.step())
            names << cols.columnText(0);
        if (names.isEmpty())
            return false;
        for (const FieldDef &f : std::as_const(m_fields)) {
            // Positions are columns only in the layout of before the order keys.
            const bool column = !isPositionField(f.name) || !names.contains(kParentKey);
            if (column && (f.inCompanion() == (schema == QStringLiteral("edt"))) && !names.contains(f.name))
                return false;
        }
        if (schema == QStringLiteral("main") && !names.contains(kKey))
            return false;
    }
    return !m_fields.isEmpty();
}

const FieldDef *RecordStore::fieldDef(const QString &name) const
{
    for (const FieldDef &f : m_fields) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

QString RecordStore::tableOf(const FieldDef &def) const
{
    return def.inCompanion() ? QStringLiteral("edt.") + quoteIdentifier(kRecords) : QStringLiteral("main.") + quoteIdentifier(kRecords);
}

bool RecordStore::fieldExists(const QString &name) const
{
    return fieldDef(name) != nullptr;
}

bool RecordStore::moveToKeyedLayout()
{
    // Files written before the order keys store positions and renumber every
    // later record on a delete. Their positions become keys as they are (the
    // record numbers), the parents' positions their parents' keys; one
    // transaction, so a file is either wholly before or wholly after.
    Statement cols(m_db, QStringLiteral("SELECT name FROM pragma_table_info(?, 'main')"));
    cols.bindText(1, kRecords);
    QStringList names;
    while (cols.step())
        names << cols.columnText(0);
    if (names.contains(kParentKey))
        return true;
    if (!names.contains(ExamField::ItemIndex) || !names.contains(ExamField::ParentIndex))
        return false;
    const QString t = quoteIdentifier(kRecords);
    const QString idx = quoteIdentifier(ExamField::ItemIndex);
    const QString par = quoteIdentifier(ExamField::ParentIndex);
    Transaction tx(m_db);
    bool ok = m_db.exec(QStringLiteral("ALTER TABLE main.%1 ADD COLUMN parent INTEGER NOT NULL DEFAULT 0").arg(t))
        && m_db.exec(QStringLiteral("UPDATE main.%1 SET parent = ifnull((SELECT p.rec FROM main.%1 p WHERE p.%2 = main.%1.%3), 0) "
                                    "WHERE %3 >= 0")
                         .arg(t, idx, par))
        && m_db.exec(QStringLiteral("DROP INDEX IF EXISTS main.idx_item_index; DROP INDEX IF EXISTS main.idx_parent_index"))
        && m_db.exec(QStringLiteral("ALTER TABLE main.%1 DROP COLUMN %2; ALTER TABLE main.%1 DROP COLUMN %3").arg(t, idx, par));
    for (const QString &sql : indexStatements(m_fields, QStringLiteral("main")))
        ok = ok && m_db.exec(sql);
    return ok && tx.commit() && loadSchema();
}

const std::vector<qint64> &RecordStore::keys() const
{
    if (!m_keysRead || m_keysRollbacks != m_db.rollbacks()) {
        m_keys.clear();
        Statement st(m_db, QStringLiteral("SELECT rec FROM main.%1 ORDER BY rec").arg(quoteIdentifier(kRecords)));
        while (st.step())
            m_keys.push_back(st.columnInt(0));
        m_keysRead = true;
        m_keysRollbacks = m_db.rollbacks();
    }
    return m_keys;
}

qint64 RecordStore::keyOf(int number) const
{
    const std::vector<qint64> &k = keys();
    return number >= 1 && size_t(number) <= k.size() ? k[size_t(number - 1)] : -1;
}

int RecordStore::positionOfKey(qint64 key) const
{
    const std::vector<qint64> &k = keys();
    const auto it = std::lower_bound(k.begin(), k.end(), key);
    return it != k.end() && *it == key ? int(it - k.begin()) : -1;
}

int RecordStore::parentPosition(qint64 parentKey) const
{
    return parentKey <= 0 ? -1 : positionOfKey(parentKey);
}

qint64 RecordStore::parentKeyOf(qint64 key) const
{
    Statement st(m_db, QStringLiteral("SELECT parent FROM main.%1 WHERE rec = ?").arg(quoteIdentifier(kRecords)));
    st.bindInt(1, key);
    return st.step() ? st.columnInt(0) : -1;
}

qint64 RecordStore::onKeyScale(qint64 position, bool parent) const
{
    // Keys grow with the position, so comparisons keep their meaning.
    // Positions past the last record lie above every key, positions before
    // the first below every key; a parent index of -1 (a year node) is key 0.
    const std::vector<qint64> &k = keys();
    if (parent && position == -1)
        return 0;
    if (position < 0)
        return parent ? -1 : 0;
    if (size_t(position) >= k.size())
        return k.empty() ? 1 : k.back() + 1;
    return k[size_t(position)];
}

qint64 RecordStore::parentKeyFor(const QVariant &parentIndex, qint64 ownKey) const
{
    // A parent outside the records (only a broken caller asks for one)
    // makes the record a root rather than pointing into nowhere.
    const qint64 p = parentIndex.toLongLong();
    const qint64 count = qint64(keys().size());
    if (p == count)
        return ownKey;
    return p >= 0 && p < count ? keys()[size_t(p)] : 0;
}

bool RecordStore::renameField(const QString &oldName, const QString &newName)
{
    const FieldDef *def = fieldDef(oldName);
    if (!def || fieldExists(newName) || newName.isEmpty() || isPositionField(oldName) || isPositionField(newName))
        return false;
    Transaction tx(m_db);
    bool ok = m_db.exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                            .arg(tableOf(*def), quoteIdentifier(oldName), quoteIdentifier(newName)));
    Statement st(m_db, QStringLiteral("UPDATE main.%1 SET name = ? WHERE name = ?").arg(quoteIdentifier(kFields)));
    st.bindText(1, newName).bindText(2, oldName);
    ok = ok && st.run() && tx.commit();
    if (ok)
        loadSchema();
    return ok;
}

int RecordStore::recordCount() const
{
    return int(keys().size());
}

QVariant RecordStore::readColumn(const Statement &st, int col, FieldType type) const
{
    if (st.isNull(col))
        return blankValue(type);
    switch (type) {
    case FieldType::Integer: return int(st.columnInt(col));
    case FieldType::Logical: return st.columnInt(col) != 0;
    case FieldType::Text:
    case FieldType::Memo: return st.columnText(col);
    case FieldType::DateTime: return QDateTime::fromString(st.columnText(col), kDateFormat);
    case FieldType::Bytes: return st.columnBlob(col);
    }
    return {};
}

void RecordStore::bindValue(Statement &st, int index, const FieldDef &def, const QVariant &value) const
{
    const QVariant v = (value.isValid() && !value.isNull()) || def.type == FieldType::DateTime || def.type == FieldType::Bytes
        ? value
        : blankValue(def.type);
    switch (def.type) {
    case FieldType::Integer:
    case FieldType::Logical:
        st.bindInt(index, v.toLongLong());
        break;
    case FieldType::Text:
    case FieldType::Memo:
        st.bindText(index, v.toString());
        break;
    case FieldType::DateTime: {
        const QDateTime t = v.toDateTime();
        if (t.isValid())
            st.bindText(index, t.toString(kDateFormat));
        else
            st.bindNull(index);
        break;
    }
    case FieldType::Bytes: {
        const QByteArray b = v.toByteArray();
        if (b.isEmpty())
            st.bindNull(index);
        else
            st.bindBlob(index, b);
        break;
    }
    }
}

std::optional<ExamRecord> RecordStore::record(int number) const
{
    const qint64 key = keyOf(number);
    if (key < 0)
        return std::nullopt;
    QStringList cols;
    for (const FieldDef &f : m_fields) {
        if (f.name == ExamField::ItemIndex)
            cols << QStringLiteral("m.rec");
        else if (f.name == ExamField::ParentIndex)
            cols << QStringLiteral("m.parent");
        else
            cols << (f.inCompanion() ? QStringLiteral("e.") : QStringLiteral("m.")) + quoteIdentifier(f.name);
    }
    Statement st(m_db, QStringLiteral("SELECT %1 FROM main.%2 m LEFT JOIN edt.%2 e ON e.id = m.id WHERE m.rec = ?")
                           .arg(cols.join(QStringLiteral(", ")), quoteIdentifier(kRecords)));
    st.bindInt(1, key);
    if (!st.step())
        return std::nullopt;
    ExamRecord r;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name == ExamField::ItemIndex)
            r.itemIndex = number - 1;
        else if (m_fields[i].name == ExamField::ParentIndex)
            r.parentIndex = parentPosition(st.columnInt(i));
        else
            r.setValue(m_fields[i].name, readColumn(st, i, m_fields[i].type));
    }
    return r;
}

QVariant RecordStore::field(int number, const QString &name) const
{
    const FieldDef *def = fieldDef(name);
    const qint64 key = keyOf(number);
    if (!def || key < 0)
        return {};
    if (name == ExamField::ItemIndex)
        return number - 1;
    if (name == ExamField::ParentIndex)
        return parentPosition(parentKeyOf(key));
    Statement st(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE id = (SELECT id FROM main.%3 WHERE rec = ?)")
                           .arg(quoteIdentifier(name), tableOf(*def), quoteIdentifier(kRecords)));
    st.bindInt(1, key);
    if (!st.step())
        return {};
    return readColumn(st, 0, def->type);
}

bool RecordStore::setField(int number, const QString &name, const QVariant &value)
{
    const FieldDef *def = fieldDef(name);
    const qint64 key = keyOf(number);
    if (!def || key < 0)
        return false;
    // A record's position is where it stands; it cannot be written.
    if (name == ExamField::ItemIndex)
        return value.toInt() == number - 1;
    if (name == ExamField::ParentIndex) {
        Statement st(m_db, QStringLiteral("UPDATE main.%1 SET parent = ? WHERE rec = ?").arg(quoteIdentifier(kRecords)));
        st.bindInt(1, parentKeyFor(value, -1)).bindInt(2, key);
        return st.run() && m_db.changes() == 1;
    }
    Statement st(m_db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = (SELECT id FROM main.%3 WHERE rec = ?)")
                           .arg(tableOf(*def), quoteIdentifier(name), quoteIdentifier(kRecords)));
    bindValue(st, 1, *def, value);
    st.bindInt(2, key);
    return st.run() && m_db.changes() == 1;
}

bool RecordStore::setFields(int number, const QList<std::pair<QString, QVariant>> &values)
{
    Transaction tx(m_db);
    if (!tx.isActive())
        return false;
    for (const auto &[name, value] : values) {
        if (!setField(number, name, value))
            return false;
    }
    return tx.commit();
}

int RecordStore::locate(int number, int itemNumber, const QString &itemName) const
{
    if (number <= 0 || !isOpen())
        return 0;
    auto matches = [&](int n) {
        return n > 0 && field(n, ExamField::ItemNumber).toInt() == itemNumber
            && field(n, ExamField::ItemName).toString() == itemName;
    };
    if (matches(number))
        return number;
    return findFirst({{ExamField::ItemNumber, FieldTerm::Op::Eq, itemNumber}, {ExamField::ItemName, FieldTerm::Op::Eq, itemName}});
}

qint64 RecordStore::recordId(int number) const
{
    const qint64 key = keyOf(number);
    if (key < 0)
        return 0;
    Statement st(m_db, QStringLiteral("SELECT id FROM main.%1 WHERE rec = ?").arg(quoteIdentifier(kRecords)));
    st.bindInt(1, key);
    return st.step() ? st.columnInt(0) : 0;
}

bool RecordStore::insertRecord(const std::function<QVariant(const FieldDef &)> &valueOf)
{
    QStringList mainCols{QStringLiteral("rec"), QStringLiteral("parent")}, edtCols{QStringLiteral("id")};
    QList<const FieldDef *> mainDefs, edtDefs;
    const FieldDef *parentDef = nullptr;
    for (const FieldDef &f : m_fields) {
        if (isPositionField(f.name)) {
            if (f.name == ExamField::ParentIndex)
                parentDef = &f;
            continue;
        }
        (f.inCompanion() ? edtCols : mainCols).append(quoteIdentifier(f.name));
        (f.inCompanion() ? edtDefs : mainDefs).append(&f);
    }
    auto marks = [](qsizetype n) { return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")); };
    // The new id is above every id of both files: a deleted record's
    // companion row may still wait for its erasure under its old id.
    const QString t = quoteIdentifier(kRecords);
    Statement m(m_db, QStringLiteral("INSERT INTO main.%1(id, %2) VALUES((SELECT max(ifnull((SELECT max(id) FROM main.%1), 0), "
                                     "ifnull((SELECT max(id) FROM edt.%1), 0)) + 1), %3)")
                          .arg(t, mainCols.join(QStringLiteral(", ")), marks(mainCols.size())));
    // Appended at the end: a key above every key there is.
    const qint64 key = keys().empty() ? 1 : keys().back() + 1;
    m.bindInt(1, key);
    m.bindInt(2, parentDef ? parentKeyFor(valueOf(*parentDef), key) : 0);
    for (int i = 0; i < mainDefs.size(); ++i)
        bindValue(m, i + 3, *mainDefs[i], valueOf(*mainDefs[i]));
    if (!m.run())
        return false;
    Statement e(m_db, QStringLiteral("INSERT INTO edt.%1(%2) VALUES(%3)").arg(t, edtCols.join(QStringLiteral(", ")), marks(edtCols.size())));
    e.bindInt(1, m_db.lastInsertRowId());
    for (int i = 0; i < edtDefs.size(); ++i)
        bindValue(e, i + 2, *edtDefs[i], valueOf(*edtDefs[i]));
    if (!e.run())
        return false;
    m_keys.push_back(key);
    return true;
}

int RecordStore::appendBlank()
{
    Transaction tx(m_db);
    if (!insertRecord([](const FieldDef &) { return QVariant(); }) || !tx.commit())
        return 0;
    return recordCount();
}

int RecordStore::append(const ExamRecord &record)
{
    Transaction tx(m_db);
    if (!insertRecord([&](const FieldDef &f) { return record.value(f.name); }) || !tx.commit())
        return 0;
    return recordCount();
}

bool RecordStore::removeRange(int first, int last)
{
    if (first < 1 || last < first)
        return false;
    last = std::min(last, recordCount());
    if (last < first)
        return false;
    // The later records keep their keys: the gap closes by itself.
    Transaction tx(m_db);
    if (!removeKeys(keyOf(first), keyOf(last)) || !tx.commit())
        return false;
    m_keys.erase(m_keys.begin() + (first - 1), m_keys.begin() + last);
    erasuresQueued();
    return true;
}

QString RecordStore::whereClause(const Condition &condition, QList<QVariant> *binds) const
{
    QStringList parts;
    for (const FieldTerm &term : condition) {
        const FieldDef *def = fieldDef(term.field);
        if (!def)
            return QStringLiteral("0"); // an unknown field matches nothing
        QString col = (def->inCompanion() ? QStringLiteral("e.") : QStringLiteral("m.")) + quoteIdentifier(term.field);
        QVariant v = term.value;
        if (def->type == FieldType::DateTime)
            v = v.toDateTime().toString(kDateFormat);
        if (isPositionField(term.field)) {
            // Conditions on positions are conditions on the keys.
            if (term.op == FieldTerm::Op::StartsWith || term.op == FieldTerm::Op::Contains)
                return QStringLiteral("0");
            const bool parent = term.field == ExamField::ParentIndex;
            col = parent ? QStringLiteral("m.parent") : QStringLiteral("m.rec");
            v = onKeyScale(v.toLongLong(), parent);
        }
        switch (term.op) {
        case FieldTerm::Op::Eq: parts << col + QStringLiteral(" = ?"); break;
        case FieldTerm::Op::Ne: parts << col + QStringLiteral(" <> ?"); break;
        case FieldTerm::Op::Lt: parts << col + QStringLiteral(" < ?"); break;
        case FieldTerm::Op::Le: parts << col + QStringLiteral(" <= ?"); break;
        case FieldTerm::Op::Gt: parts << col + QStringLiteral(" > ?"); break;
        case FieldTerm::Op::Ge: parts << col + QStringLiteral(" >= ?"); break;
        case FieldTerm::Op::StartsWith:
            parts << QStringLiteral("substr(%1, 1, length(?)) = ?").arg(col);
            binds->append(v);
            break;
        case FieldTerm::Op::Contains:
            // UTF-8 never matches inside a character: a hit is whole characters.
            parts << QStringLiteral("instr(%1, ?) > 0").arg(col);
            break;
        }
        binds->append(v);
    }
    return parts.isEmpty() ? QStringLiteral("1") : parts.join(QStringLiteral(" AND "));
}

namespace {
bool needsCompanion(const Condition &condition, const QList<FieldDef> &fields, const QString &extra = {})
{
    for (const FieldDef &f : fields) {
        if (!f.inCompanion())
            continue;
        if (f.name == extra)
            return true;
        for (const FieldTerm &t : condition) {
            if (t.field == f.name)
                return true;
        }
    }
    return false;
}
} // namespace

int RecordStore::findFirst(const Condition &condition) const
{
    QList<QVariant> binds;
    const QString where = whereClause(condition, &binds);
    const QString join = needsCompanion(condition, m_fields) ? QStringLiteral(" JOIN edt.%1 e ON e.id = m.id").arg(quoteIdentifier(kRecords)) : QString();
    Statement st(m_db, QStringLiteral("SELECT m.rec FROM main.%1 m%2 WHERE %3 ORDER BY m.rec LIMIT 1").arg(quoteIdentifier(kRecords), join, where));
    for (int i = 0; i < binds.size(); ++i)
        st.bind(i + 1, binds[i]);
    return st.step() ? positionOfKey(st.columnInt(0)) + 1 : 0;
}

int RecordStore::count(const Condition &condition) const
{
    QList<QVariant> binds;
    const QString where = whereClause(condition, &binds);
    const QString join = needsCompanion(condition, m_fields) ? QStringLiteral(" JOIN edt.%1 e ON e.id = m.id").arg(quoteIdentifier(kRecords)) : QString();
    Statement st(m_db, QStringLiteral("SELECT count(*) FROM main.%1 m%2 WHERE %3").arg(quoteIdentifier(kRecords), join, where));
    for (int i = 0; i < binds.size(); ++i)
        st.bind(i + 1, binds[i]);
    return st.step() ? int(st.columnInt(0)) : 0;
}

int RecordStore::extremeValue(const char *function, const QString &field, const Condition &condition) const
{
    const FieldDef *def = fieldDef(field);
    if (!def || def->inCompanion())
        return 0;
    QList<QVariant> binds;
    const QString where = whereClause(condition, &binds);
    const QString join = needsCompanion(condition, m_fields) ? QStringLiteral(" JOIN edt.%1 e ON e.id = m.id").arg(quoteIdentifier(kRecords)) : QString();
    const QString column = field == ExamField::ItemIndex ? QStringLiteral("rec")
        : field == ExamField::ParentIndex                ? QStringLiteral("parent")
                                                         : quoteIdentifier(field);
    Statement st(m_db, QStringLiteral("SELECT %1(m.%2) FROM main.%3 m%4 WHERE %5")
                           .arg(QLatin1String(function), column, quoteIdentifier(kRecords), join, where));
    for (int i = 0; i < binds.size(); ++i)
        st.bind(i + 1, binds[i]);
    if (!st.step() || st.isNull(0))
        return 0;
    if (field == ExamField::ItemIndex)
        return positionOfKey(st.columnInt(0));
    if (field == ExamField::ParentIndex)
        return parentPosition(st.columnInt(0));
    return int(st.columnInt(0));
}

int RecordStore::maxValue(const QString &field, const Condition &condition) const
{
    return extremeValue("max", field, condition);
}

int RecordStore::minValue(const QString &field, const Condition &condition) const
{
    return extremeValue("min", field, condition);
}

bool RecordStore::appendFrom(const RecordStore &other)
{
    if (!other.isOpen())
        return false;
    QStringList cols;
    QList<FieldDef> sourceDefs;
    for (const FieldDef &f : other.m_fields) {
        if (f.name == ExamField::ItemIndex)
            cols << QStringLiteral("m.rec");
        else if (f.name == ExamField::ParentIndex)
            cols << QStringLiteral("m.parent");
        else
            cols << (f.inCompanion() ? QStringLiteral("e.") : QStringLiteral("m.")) + quoteIdentifier(f.name);
        sourceDefs << f;
    }
    Statement src(other.m_db, QStringLiteral("SELECT %1 FROM main.%2 m LEFT JOIN edt.%2 e ON e.id = m.id ORDER BY m.rec")
                                  .arg(cols.join(QStringLiteral(", ")), quoteIdentifier(kRecords)));
    Transaction tx(m_db);
    int position = 0;
    while (src.step()) {
        // Positions are copied as the source has them, as every other field.
        const bool ok = insertRecord([&](const FieldDef &f) -> QVariant {
            for (int i = 0; i < sourceDefs.size(); ++i) {
                if (sourceDefs[i].name != f.name)
                    continue;
                if (f.name == ExamField::ItemIndex)
                    return position;
                if (f.name == ExamField::ParentIndex)
                    return other.parentPosition(src.columnInt(i));
                return readColumn(src, i, sourceDefs[i].type);
            }
            return {};
        });
        ++position;
        if (!ok)
            return false;
    }
    return tx.commit();
}

bool RecordStore::copyTo(const QString &path)
{
    const QString absPath = QFileInfo(path).absoluteFilePath();
    if (absPath == m_path)
        return true;
    // A copy takes no deleted record's pictures along.
    if (eraseDeleted(std::numeric_limits<int>::max()) != 0)
        return false;
    const QString tmpMain = absPath + QStringLiteral(".copying");
    const QString tmpEdt = companionPath(absPath) + QStringLiteral(".copying");
    QFile::remove(tmpMain);
    QFile::remove(tmpEdt);
    Statement a(m_db, QStringLiteral("VACUUM main INTO ?"));
    a.bindText(1, tmpMain);
    Statement b(m_db, QStringLiteral("VACUUM edt INTO ?"));
    b.bindText(1, tmpEdt);
    bool ok = a.run() && b.run();
    if (ok) {
        ok = replacePair(tmpMain, tmpEdt, absPath);
    }
    if (!ok) {
        QFile::remove(tmpMain);
        QFile::remove(tmpEdt);
    }
    return ok;
}

int RecordStore::recordNumberOfIndex(int itemIndex) const
{
    return itemIndex >= 0 && itemIndex < recordCount() ? itemIndex + 1 : 0;
}

int RecordStore::subtreeEnd(int a) const
{
    const qint64 ka = keyOf(a + 1);
    if (ka < 0)
        return -1;
    // The subtree ends before the first later record whose parent is a's
    // parent or one of its ancestors: a's next sibling, else its parent's
    // next sibling, and so on up. One index lookup per level, however far
    // the subtree reaches.
    Statement next(m_db, QStringLiteral("SELECT min(rec) FROM main.%1 WHERE parent = ? AND rec > ?").arg(quoteIdentifier(kRecords)));
    qint64 ancestor = parentKeyOf(ka);
    while (ancestor >= 0) {
        next.reset();
        next.bindInt(1, ancestor).bindInt(2, ka);
        if (next.step() && !next.isNull(0))
            return positionOfKey(next.columnInt(0)) - 1;
        if (ancestor == 0)
            break;
        const qint64 up = parentKeyOf(ancestor);
        if (up >= ancestor) // parents come first; anything else is no tree
            break;
        ancestor = up;
    }
    return recordCount() - 1;
}

int RecordStore::newItemNumber() const
{
    return maxValue(ExamField::ItemNumber) + 1;
}

int RecordStore::appendNode(const QString &name, int parentIndex, int icon)
{
    Transaction tx(m_db);
    ExamRecord r;
    r.itemNumber = newItemNumber();
    r.itemIndex = recordCount();
    r.parentIndex = parentIndex;
    r.itemName = name;
    r.imageIndex = icon;
    r.selectedImageIndex = icon + 1;
    const QList<QString> nodeFields = {ExamField::ItemNumber, ExamField::ItemIndex, ExamField::ParentIndex,
                                       ExamField::ImageIndex, ExamField::SelectedImageIndex, ExamField::ItemName};
    const bool ok = insertRecord([&](const FieldDef &f) { return nodeFields.contains(f.name) ? r.value(f.name) : QVariant(); });
    if (!ok || !tx.commit())
        return -1;
    return r.itemIndex;
}

int RecordStore::deleteSubtree(int a)
{
    const qint64 ka = keyOf(a + 1);
    if (ka < 0)
        return -1;
    Transaction tx(m_db);
    const qint64 parentKey = parentKeyOf(ka);
    const int e = subtreeEnd(a);
    const qint64 ke = keyOf(e + 1);
    const QString t = quoteIdentifier(kRecords);
    // Every later record keeps its keys, so nothing after the subtree is
    // written: its positions and parent indexes move up by themselves.
    bool ok = e >= a && ke >= ka && removeKeys(ka, ke);
    if (ok && parentKey > 0) {
        Statement collapse(m_db, QStringLiteral("UPDATE main.%1 SET %2 = 4, %3 = 5, %4 = 0 WHERE rec = ? AND %2 = 6")
                                     .arg(t, quoteIdentifier(ExamField::ImageIndex), quoteIdentifier(ExamField::SelectedImageIndex),
                                          quoteIdentifier(ExamField::Expanded)));
        collapse.bindInt(1, parentKey);
        ok = collapse.run();
    }
    if (!ok || !tx.commit())
        return -1;
    m_keys.erase(m_keys.begin() + a, m_keys.begin() + e + 1);
    erasuresQueued();
    return e;
}

bool RecordStore::removeKeys(qint64 from, qint64 to)
{
    // The records leave the main file; their companion rows are listed for
    // erasure in the same transaction.
    const QString t = quoteIdentifier(kRecords);
    Statement list(m_db, QStringLiteral("INSERT INTO edt.%2(id) SELECT id FROM main.%1 WHERE rec BETWEEN ? AND ?").arg(t, quoteIdentifier(kErased)));
    list.bindInt(1, from).bindInt(2, to);
    Statement remove(m_db, QStringLiteral("DELETE FROM main.%1 WHERE rec BETWEEN ? AND ?").arg(t));
    remove.bindInt(1, from).bindInt(2, to);
    return list.run() && remove.run();
}

void RecordStore::erasuresQueued()
{
    if (m_erasureHandler)
        m_erasureHandler();
    else
        eraseDeleted(std::numeric_limits<int>::max());
}

int RecordStore::erasuresPending() const
{
    if (!m_db.isOpen() || !m_erasureList)
        return 0;
    Statement st(m_db, QStringLiteral("SELECT count(*) FROM edt.%1").arg(quoteIdentifier(kErased)));
    return st.step() ? int(st.columnInt(0)) : -1;
}

int RecordStore::eraseDeleted(int maxRecords)
{
    if (maxRecords <= 0 || m_readOnly || isDamaged())
        return erasuresPending();
    const QString t = quoteIdentifier(kRecords), erased = quoteIdentifier(kErased);
    Transaction tx(m_db);
    // A listed id the main file still holds is never erased: its record lives.
    Statement rows(m_db, QStringLiteral("DELETE FROM edt.%1 WHERE id IN (SELECT id FROM edt.%2 ORDER BY id LIMIT ?) "
                                        "AND id NOT IN (SELECT id FROM main.%1)").arg(t, erased));
    rows.bindInt(1, maxRecords);
    Statement listed(m_db, QStringLiteral("DELETE FROM edt.%1 WHERE id IN (SELECT id FROM edt.%1 ORDER BY id LIMIT ?)").arg(erased));
    listed.bindInt(1, maxRecords);
    if (!rows.run() || !listed.run() || !tx.commit())
        return -1;
    return erasuresPending();
}

bool RecordStore::setExpanded(int itemIndex, bool expanded)
{
    const int n = recordNumberOfIndex(itemIndex);
    if (n == 0)
        return false;
    Transaction tx(m_db);
    const int icon = field(n, ExamField::ImageIndex).toInt();
    bool ok = setField(n, ExamField::Expanded, expanded);
    const int from = expanded ? NodeIcon::FolderCollapsed : NodeIcon::FolderExpanded;
    const int to = expanded ? NodeIcon::FolderExpanded : NodeIcon::FolderCollapsed;
    if (ok && icon == from)
        ok = setField(n, ExamField::ImageIndex, to) && setField(n, ExamField::SelectedImageIndex, to + 1);
    return ok && tx.commit();
}

QList<TreeRow> RecordStore::treeRows() const
{
    QList<TreeRow> rows;
    // Read from the tree index alone; the keys come along and are kept.
    Statement st(m_db, QStringLiteral("SELECT rec, parent, %1, %2 FROM main.%3 ORDER BY rec")
                           .arg(quoteIdentifier(ExamField::ImageIndex), quoteIdentifier(ExamField::ItemName), quoteIdentifier(kRecords)));
    std::vector<qint64> keys;
    if (m_keysRead) {
        keys.reserve(m_keys.size());
        rows.reserve(qsizetype(m_keys.size()));
    }
    // The parent of a record in pre-order is on the path from the root to
    // the record before it.
    std::vector<std::pair<qint64, int>> path;
    while (st.step()) {
        const qint64 key = st.columnInt(0);
        const qint64 parentKey = st.columnInt(1);
        int parent = -1;
        if (parentKey <= 0) {
            path.clear();
        } else {
            while (!path.empty() && path.back().first > parentKey)
                path.pop_back();
            if (!path.empty() && path.back().first == parentKey) {
                parent = path.back().second;
            } else {
                const auto it = std::lower_bound(keys.begin(), keys.end(), parentKey);
                parent = it != keys.end() && *it == parentKey ? int(it - keys.begin()) : -1;
            }
        }
        const int position = int(keys.size());
        rows.append(TreeRow{position, parent, int(st.columnInt(2)), st.columnText(3)});
        path.emplace_back(key, position);
        keys.push_back(key);
    }
    m_keys = std::move(keys);
    m_keysRead = true;
    m_keysRollbacks = m_db.rollbacks();
    return rows;
}

qint64 RecordStore::bytesForAYear(const QDateTime &now) const
{
    const int records = recordCount();
    if (records == 0)
        return 0;
    const qint64 bytes = QFileInfo(m_path).size() + QFileInfo(companionPath(m_path)).size();
    const int lastYear = count({{ExamField::Time, FieldTerm::Op::Gt, now.addDays(-365)}, {ExamField::Time, FieldTerm::Op::Le, now}});
    return bytes / records * lastYear;
}

qint64 RecordStore::maximumFileSize() const
{
    qint64 smallest = -1;
    for (const QString &schema : {QStringLiteral("main"), QStringLiteral("edt")}) {
        Statement pages(m_db, QStringLiteral("PRAGMA %1.max_page_count").arg(schema));
        Statement size(m_db, QStringLiteral("PRAGMA %1.page_size").arg(schema));
        if (!pages.step() || !size.step())
            return 0;
        const qint64 most = pages.columnInt(0) * size.columnInt(0);
        smallest = smallest < 0 ? most : std::min(smallest, most);
    }
    return std::max<qint64>(smallest, 0);
}

qint64 RecordStore::largestFileSize() const
{
    return std::max(QFileInfo(m_path).size(), QFileInfo(companionPath(m_path)).size());
}

namespace {

// The stored form "yyyy-MM-dd HH:mm:ss" read digit by digit: a scan of many
// records would spend most of its time in the general date parser.
QDateTime parseStoredTime(const QString &text)
{
    if (text.size() != 19)
        return QDateTime::fromString(text, kDateFormat);
    auto num = [&](int at, int len) {
        int v = 0;
        for (int i = at; i < at + len; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            v = v * 10 + (c - u'0');
        }
        return v;
    };
    const QDate d(num(0, 4), num(5, 2), num(8, 2));
    const QTime t(num(11, 2), num(14, 2), num(17, 2));
    if (!d.isValid() || !t.isValid())
        return QDateTime::fromString(text, kDateFormat);
    return QDateTime(d, t);
}

using FieldSetter = void (*)(ExamRecord &, const Statement &, int);

FieldSetter setterFor(const QString &f)
{
    using namespace ExamField;
#define QCWS_INT(member) [](ExamRecord &r, const Statement &st, int c) { r.member = int(st.columnInt(c)); }
#define QCWS_BOOL(member) [](ExamRecord &r, const Statement &st, int c) { r.member = st.columnInt(c) != 0; }
#define QCWS_TEXT(member) [](ExamRecord &r, const Statement &st, int c) { r.member = st.columnText(c); }
    static const QList<std::pair<QString, FieldSetter>> setters = {
        {ItemNumber, QCWS_INT(itemNumber)},
        {ImageIndex, QCWS_INT(imageIndex)},
        {SelectedImageIndex, QCWS_INT(selectedImageIndex)},
        {Expanded, QCWS_BOOL(expanded)},
        {Cut, QCWS_BOOL(cut)},
        {TemporaryOperation, QCWS_BOOL(temporaryOperation)},
        {CopyIndex, QCWS_TEXT(copyIndex)},
        {CopyParent, QCWS_TEXT(copyParent)},
        {ItemName, QCWS_TEXT(itemName)},
        {Name, QCWS_TEXT(name)},
        {Sex, QCWS_INT(sex)},
        {AgeUnit, QCWS_INT(ageUnit)},
        {Age, QCWS_TEXT(age)},
        {AddressKind, QCWS_INT(addressKind)},
        {Address, QCWS_TEXT(address)},
        {Department, QCWS_TEXT(department)},
        {Findings, QCWS_TEXT(findings)},
        {Conclusion, QCWS_TEXT(conclusion)},
        {Note, QCWS_TEXT(note)},
        {ReferringDoctor, QCWS_TEXT(referringDoctor)},
        {ExaminingDoctor, QCWS_TEXT(examiningDoctor)},
        {Time, [](ExamRecord &r, const Statement &st, int c) { r.time = st.isNull(c) ? QDateTime() : parseStoredTime(st.columnText(c)); }},
        {Picture, [](ExamRecord &r, const Statement &st, int c) { r.picture = st.columnBlob(c); }},
    };
#undef QCWS_INT
#undef QCWS_BOOL
#undef QCWS_TEXT
    for (const auto &[name, setter] : setters) {
        if (name == f)
            return setter;
    }
    return nullptr;
}

} // namespace

QList<ExamRecord> RecordStore::records(int first, int last, const QStringList &fields, const Condition &condition) const
{
    QList<ExamRecord> out;
    first = std::max(first, 1);
    last = std::min(last, recordCount());
    if (last < first)
        return out;
    // 项目索引 is the position of the key; 父项索引 comes from the parent's key.
    bool withIndex = false, withParent = false;
    QStringList cols{QStringLiteral("m.rec"), QStringLiteral("m.parent")};
    QList<FieldSetter> setters;
    bool companion = needsCompanion(condition, m_fields);
    for (const QString &name : fields) {
        const FieldDef *def = fieldDef(name);
        if (def && name == ExamField::ItemIndex) {
            withIndex = true;
            continue;
        }
        if (def && name == ExamField::ParentIndex) {
            withParent = true;
            continue;
        }
        const FieldSetter set = def ? setterFor(name) : nullptr;
        if (!set || setters.contains(set))
            continue;
        cols << (def->inCompanion() ? QStringLiteral("e.") : QStringLiteral("m.")) + quoteIdentifier(name);
        setters << set;
        companion = companion || def->inCompanion();
    }
    QList<QVariant> binds;
    const QString where = whereClause(condition, &binds);
    const QString join = companion ? QStringLiteral(" LEFT JOIN edt.%1 e ON e.id = m.id").arg(quoteIdentifier(kRecords)) : QString();
    Statement st(m_db, QStringLiteral("SELECT %1 FROM main.%2 m%3 WHERE m.rec BETWEEN ? AND ? AND %4 ORDER BY m.rec")
                           .arg(cols.join(QStringLiteral(", ")), quoteIdentifier(kRecords), join, where));
    st.bindInt(1, keyOf(first)).bindInt(2, keyOf(last));
    for (int i = 0; i < binds.size(); ++i)
        st.bind(i + 3, binds[i]);
    if (condition.isEmpty())
        out.reserve(last - first + 1);
    // The parents of a stretch of records are few: each is looked up once.
    qint64 lastParentKey = -2;
    int lastParent = -1;
    while (st.step()) {
        ExamRecord r;
        if (withIndex)
            r.itemIndex = condition.isEmpty() ? first - 1 + int(out.size()) : positionOfKey(st.columnInt(0));
        if (withParent) {
            const qint64 parentKey = st.columnInt(1);
            if (parentKey != lastParentKey) {
                lastParentKey = parentKey;
                lastParent = parentPosition(parentKey);
            }
            r.parentIndex = lastParent;
        }
        for (int i = 0; i < setters.size(); ++i)
            setters[i](r, st, i + 2);
        out.append(std::move(r));
    }
    return out;
}

std::pair<int, int> RecordStore::examinationSpan(const QDate &first, const QDate &last) const
{
    if (!first.isValid() || !last.isValid() || last < first || !fieldExists(ExamField::Time))
        return {0, 0};
    // The stored times sort as text; the index on 时间 finds the range.
    Statement st(m_db, QStringLiteral("SELECT min(rec), max(rec) FROM main.%1 WHERE %2 >= ? AND %2 < ? AND %3 < ?")
                           .arg(quoteIdentifier(kRecords), quoteIdentifier(ExamField::Time), quoteIdentifier(ExamField::ImageIndex)));
    const QString midnight = QStringLiteral(" 00:00:00");
    st.bindText(1, first.toString(QStringLiteral("yyyy-MM-dd")) + midnight)
        .bindText(2, last.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + midnight)
        .bindInt(3, NodeIcon::FolderCollapsed);
    if (!st.step() || st.isNull(0))
        return {0, 0};
    return {positionOfKey(st.columnInt(0)) + 1, positionOfKey(st.columnInt(1)) + 1};
}

bool RecordStore::needsUpgrade() const
{
    return fieldExists(QStringLiteral("科别")) || fieldExists(QStringLiteral("住址")) || !fieldExists(ExamField::AddressKind);
}

bool RecordStore::upgrade(const QString &sortPath)
{
    const bool rebuild = !fieldExists(ExamField::AddressKind);
    if (rebuild) {
        if (!create(sortPath, examFields()))
            return false;
        if (!attach(m_db, sortPath, QStringLiteral("sm")) || !attach(m_db, companionPath(sortPath), QStringLiteral("se")))
            return false;
    }
    bool ok = true;
    {
        Transaction tx(m_db);
        if (fieldExists(QStringLiteral("科别")))
            ok = ok && renameField(QStringLiteral("科别"), ExamField::Department);
        if (fieldExists(QStringLiteral("住址")))
            ok = ok && renameField(QStringLiteral("住址"), ExamField::Address);
        if (ok && rebuild) {
            const QString t = quoteIdentifier(kRecords);
            // Every record into the sort database under the full schema,
            // fields matched by name (missing ones keep their blank value) ...
            QStringList smCols{QStringLiteral("id"), QStringLiteral("rec"), QStringLiteral("parent")};
            QStringList smSrc{QStringLiteral("m.id"), QStringLiteral("m.rec"), QStringLiteral("m.parent")};
            QStringList seCols{QStringLiteral("id")}, seSrc{QStringLiteral("m.id")};
            for (const FieldDef &f : examFields()) {
                const FieldDef *src = fieldDef(f.name);
                if (!src || isPositionField(f.name))
                    continue;
                const QString from = (src->inCompanion() ? QStringLiteral("e.") : QStringLiteral("m.")) + quoteIdentifier(f.name);
                (f.inCompanion() ? seCols : smCols) << quoteIdentifier(f.name);
                (f.inCompanion() ? seSrc : smSrc) << from;
            }
            ok = m_db.exec(QStringLiteral("INSERT INTO sm.%1(%2) SELECT %3 FROM main.%1 m LEFT JOIN edt.%1 e ON e.id = m.id")
                               .arg(t, smCols.join(QStringLiteral(", ")), smSrc.join(QStringLiteral(", "))))
                && m_db.exec(QStringLiteral("INSERT INTO se.%1(%2) SELECT %3 FROM main.%1 m LEFT JOIN edt.%1 e ON e.id = m.id")
                                 .arg(t, seCols.join(QStringLiteral(", ")), seSrc.join(QStringLiteral(", "))));
            // ... then this file's tables replaced by the sort database's.
            ok = ok && m_db.exec(QStringLiteral("DROP TABLE main.%1; DROP TABLE edt.%1; DROP TABLE main.%2").arg(t, quoteIdentifier(kFields)));
            for (const QString &sql : schemaStatements(examFields(), QStringLiteral("main"), QStringLiteral("edt")))
                ok = ok && m_db.exec(sql);
            // The rebuilt companion holds only the rows of live records.
            ok = ok && insertFieldRows(m_db, examFields(), QStringLiteral("main"))
                && m_db.exec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM sm.%1; INSERT INTO edt.%1 SELECT * FROM se.%1; "
                                            "DELETE FROM edt.%2").arg(t, quoteIdentifier(kErased)));
        }
        ok = ok && tx.commit();
    }
    if (rebuild)
        m_db.exec(QStringLiteral("DETACH DATABASE sm; DETACH DATABASE se"));
    loadSchema();
    m_keysRead = false; // the tables were rebuilt: read the keys afresh
    // The rebuild dropped the companion's table and the triggers on it.
    return installPairStamp() && ok;
}
