#include "RecordStore.h"

#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtEndian>

using Sqlite::quoteIdentifier;
using Sqlite::Statement;
using Sqlite::Transaction;

namespace {

const QString kRecords = QStringLiteral("记录");
const QString kFields = QStringLiteral("字段");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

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

// DDL of both tables for a field list, for the schema names given.
QStringList schemaStatements(const QList<FieldDef> &fields, const QString &mainSchema, const QString &edtSchema)
{
    QStringList mainCols{QStringLiteral("id INTEGER PRIMARY KEY"), QStringLiteral("rec INTEGER NOT NULL UNIQUE")};
    QStringList edtCols{QStringLiteral("id INTEGER PRIMARY KEY")};
    for (const FieldDef &f : fields)
        (f.inCompanion() ? edtCols : mainCols).append(columnDecl(f));
    QStringList sql;
    sql << QStringLiteral("CREATE TABLE %1.%2(pos INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, type TEXT NOT NULL, length INTEGER NOT NULL)")
               .arg(mainSchema, quoteIdentifier(kFields));
    sql << QStringLiteral("CREATE TABLE %1.%2(%3)").arg(mainSchema, quoteIdentifier(kRecords), mainCols.join(QStringLiteral(", ")));
    sql << QStringLiteral("CREATE TABLE %1.%2(%3)").arg(edtSchema, quoteIdentifier(kRecords), edtCols.join(QStringLiteral(", ")));
    // Filing, the tree and the date searches look records up by these fields.
    const QList<std::pair<QString, QString>> indexed = {
        {ExamField::ItemNumber, QStringLiteral("idx_item_number")},
        {ExamField::ItemIndex, QStringLiteral("idx_item_index")},
        {ExamField::ParentIndex, QStringLiteral("idx_parent_index")},
        {ExamField::Time, QStringLiteral("idx_time")},
    };
    for (const auto &[field, index] : indexed) {
        for (const FieldDef &f : fields) {
            if (f.name == field && !f.inCompanion())
                sql << QStringLiteral("CREATE INDEX %1.%2 ON %3(%4)").arg(mainSchema, index, quoteIdentifier(kRecords), quoteIdentifier(field));
        }
    }
    return sql;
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

// The file starts like an SQLite database and is at least as long as its
// header says: a truncated copy is refused before SQLite ever touches it.
bool looksComplete(const QString &path)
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
    const quint32 changeCounter = qFromBigEndian<quint32>(h + 24);
    const quint32 pageCount = qFromBigEndian<quint32>(h + 28);
    const quint32 validFor = qFromBigEndian<quint32>(h + 92);
    if (f.size() % pageSize != 0)
        return false;
    if (validFor == changeCounter && pageCount > 0 && f.size() < pageSize * qint64(pageCount))
        return false;
    return true;
}

void removePair(const QString &path)
{
    for (const QString &p : {path, RecordStore::companionPath(path)}) {
        QFile::remove(p);
        QFile::remove(p + QStringLiteral("-journal"));
    }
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
                ok = ok && tx.commit();
            }
        }
    }
    if (ok) {
        removePair(absPath);
        ok = QFile::rename(tmpEdt, companionPath(absPath)) && QFile::rename(tmpMain, absPath);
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
    if (!QFileInfo(absPath).isFile() || !QFileInfo(edt).isFile())
        return false;
    if (!looksComplete(absPath) || !looksComplete(edt))
        return false;
    if (!m_db.open(uriFor(absPath), false))
        return false;
    bool ok = attach(m_db, edt, QStringLiteral("edt"))
        && m_db.exec(QStringLiteral("PRAGMA main.locking_mode=EXCLUSIVE; PRAGMA edt.locking_mode=EXCLUSIVE;"
                                    "PRAGMA main.cache_size=-32768"))
        // An empty write transaction takes the exclusive locks, which the
        // exclusive locking mode then keeps until the database is closed.
        && m_db.exec(QStringLiteral("BEGIN EXCLUSIVE; COMMIT"));
    if (ok) {
        Statement check(m_db, QStringLiteral("PRAGMA main.quick_check(1)"));
        ok = check.step() && check.columnText(0) == QStringLiteral("ok");
    }
    ok = ok && loadSchema();
    if (!ok) {
        close();
        return false;
    }
    m_path = absPath;
    return true;
}

void RecordStore::close()
{
    m_db.close();
    m_fields.clear();
    m_path.clear();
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
            if ((f.inCompanion() == (schema == QStringLiteral("edt"))) && !names.contains(f.name))
                return false;
        }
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

bool RecordStore::renameField(const QString &oldName, const QString &newName)
{
    const FieldDef *def = fieldDef(oldName);
    if (!def || fieldExists(newName) || newName.isEmpty())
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
    // Positions are kept contiguous from 1, so the largest is the count
    // (read from the index instead of counting every row).
    Statement st(m_db, QStringLiteral("SELECT ifnull(max(rec), 0) FROM main.%1").arg(quoteIdentifier(kRecords)));
    return st.step() ? int(st.columnInt(0)) : 0;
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
    QStringList cols;
    for (const FieldDef &f : m_fields)
        cols << (f.inCompanion() ? QStringLiteral("e.") : QStringLiteral("m.")) + quoteIdentifier(f.name);
    Statement st(m_db, QStringLiteral("SELECT %1 FROM main.%2 m LEFT JOIN edt.%2 e ON e.id = m.id WHERE m.rec = ?")
                           .arg(cols.join(QStringLiteral(", ")), quoteIdentifier(kRecords)));
    st.bindInt(1, number);
    if (!st.step())
        return std::nullopt;
    ExamRecord r;
    for (int i = 0; i < m_fields.size(); ++i)
        r.setValue(m_fields[i].name, readColumn(st, i, m_fields[i].type));
    return r;
}

QVariant RecordStore::field(int number, const QString &name) const
{
    const FieldDef *def = fieldDef(name);
    if (!def)
        return {};
    Statement st(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE id = (SELECT id FROM main.%3 WHERE rec = ?)")
                           .arg(quoteIdentifier(name), tableOf(*def), quoteIdentifier(kRecords)));
    st.bindInt(1, number);
    if (!st.step())
        return {};
    return readColumn(st, 0, def->type);
}

bool RecordStore::setField(int number, const QString &name, const QVariant &value)
{
    const FieldDef *def = fieldDef(name);
    if (!def)
        return false;
    Statement st(m_db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = (SELECT id FROM main.%3 WHERE rec = ?)")
                           .arg(tableOf(*def), quoteIdentifier(name), quoteIdentifier(kRecords)));
    bindValue(st, 1, *def, value);
    st.bindInt(2, number);
    return st.run() && m_db.changes() == 1;
}

bool RecordStore::insertRecord(const std::function<QVariant(const FieldDef &)> &valueOf)
{
    QStringList mainCols{QStringLiteral("rec")}, edtCols{QStringLiteral("id")};
    QList<const FieldDef *> mainDefs, edtDefs;
    for (const FieldDef &f : m_fields) {
        (f.inCompanion() ? edtCols : mainCols).append(quoteIdentifier(f.name));
        (f.inCompanion() ? edtDefs : mainDefs).append(&f);
    }
    auto marks = [](qsizetype n) { return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")); };
    Statement m(m_db, QStringLiteral("INSERT INTO main.%1(%2) VALUES(%3)")
                          .arg(quoteIdentifier(kRecords), mainCols.join(QStringLiteral(", ")), marks(mainCols.size())));
    m.bindInt(1, recordCount() + 1);
    for (int i = 0; i < mainDefs.size(); ++i)
        bindValue(m, i + 2, *mainDefs[i], valueOf(*mainDefs[i]));
    if (!m.run())
        return false;
    Statement e(m_db, QStringLiteral("INSERT INTO edt.%1(%2) VALUES(%3)")
                          .arg(quoteIdentifier(kRecords), edtCols.join(QStringLiteral(", ")), marks(edtCols.size())));
    e.bindInt(1, m_db.lastInsertRowId());
    for (int i = 0; i < edtDefs.size(); ++i)
        bindValue(e, i + 2, *edtDefs[i], valueOf(*edtDefs[i]));
    return e.run();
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

bool RecordStore::closeGapAfter(int last, int removed)
{
    // Two steps through negative numbers keep the UNIQUE position column
    // free of collisions whatever order SQLite updates the rows in.
    const QString t = quoteIdentifier(kRecords);
    Statement a(m_db, QStringLiteral("UPDATE main.%1 SET rec = -(rec - ?) WHERE rec > ?").arg(t));
    a.bindInt(1, removed).bindInt(2, last);
    return a.run() && m_db.exec(QStringLiteral("UPDATE main.%1 SET rec = -rec WHERE rec < 0").arg(t));
}

bool RecordStore::removeRange(int first, int last)
{
    if (first < 1 || last < first)
        return false;
    last = std::min(last, recordCount());
    if (last < first)
        return false;
    const QString t = quoteIdentifier(kRecords);
    Transaction tx(m_db);
    Statement e(m_db, QStringLiteral("DELETE FROM edt.%1 WHERE id IN (SELECT id FROM main.%1 WHERE rec BETWEEN ? AND ?)").arg(t));
    e.bindInt(1, first).bindInt(2, last);
    Statement m(m_db, QStringLiteral("DELETE FROM main.%1 WHERE rec BETWEEN ? AND ?").arg(t));
    m.bindInt(1, first).bindInt(2, last);
    return e.run() && m.run() && closeGapAfter(last, last - first + 1) && tx.commit();
}

QString RecordStore::whereClause(const Condition &condition, QList<QVariant> *binds) const
{
    QStringList parts;
    for (const FieldTerm &term : condition) {
        const FieldDef *def = fieldDef(term.field);
        if (!def)
            return QStringLiteral("0"); // an unknown field matches nothing
        const QString col = (def->inCompanion() ? QStringLiteral("e.") : QStringLiteral("m.")) + quoteIdentifier(term.field);
        QVariant v = term.value;
        if (def->type == FieldType::DateTime)
            v = v.toDateTime().toString(kDateFormat);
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
    return st.step() ? int(st.columnInt(0)) : 0;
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
    Statement st(m_db, QStringLiteral("SELECT %1(m.%2) FROM main.%3 m%4 WHERE %5")
                           .arg(QLatin1String(function), quoteIdentifier(field), quoteIdentifier(kRecords), join, where));
    for (int i = 0; i < binds.size(); ++i)
        st.bind(i + 1, binds[i]);
    return st.step() ? int(st.columnInt(0)) : 0;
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
        cols << (f.inCompanion() ? QStringLiteral("e.") : QStringLiteral("m.")) + quoteIdentifier(f.name);
        sourceDefs << f;
    }
    Statement src(other.m_db, QStringLiteral("SELECT %1 FROM main.%2 m LEFT JOIN edt.%2 e ON e.id = m.id ORDER BY m.rec")
                                  .arg(cols.join(QStringLiteral(", ")), quoteIdentifier(kRecords)));
    Transaction tx(m_db);
    while (src.step()) {
        const bool ok = insertRecord([&](const FieldDef &f) -> QVariant {
            for (int i = 0; i < sourceDefs.size(); ++i) {
                if (sourceDefs[i].name == f.name)
                    return readColumn(src, i, sourceDefs[i].type);
            }
            return {};
        });
        if (!ok)
            return false;
    }
    return tx.commit();
}

bool RecordStore::copyTo(const QString &path) const
{
    const QString absPath = QFileInfo(path).absoluteFilePath();
    if (absPath == m_path)
        return true;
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
        removePair(absPath);
        ok = QFile::rename(tmpEdt, companionPath(absPath)) && QFile::rename(tmpMain, absPath);
    }
    if (!ok) {
        QFile::remove(tmpMain);
        QFile::remove(tmpEdt);
    }
    return ok;
}

int RecordStore::recordNumberOfIndex(int itemIndex) const
{
    return findFirst({{ExamField::ItemIndex, FieldTerm::Op::Eq, itemIndex}});
}

int RecordStore::subtreeEnd(int a) const
{
    const int n = recordNumberOfIndex(a);
    if (n == 0)
        return -1;
    const int p = field(n, ExamField::ParentIndex).toInt();
    const int m = maxValue(ExamField::ItemIndex);
    // The first later record that is not a descendant: its parent is at or
    // above a's parent. The index on 项目索引 makes this a short forward scan.
    Statement st(m_db, QStringLiteral("SELECT %1 FROM main.%2 WHERE %1 > ? AND %1 <= ? AND %3 <= ? ORDER BY %1 LIMIT 1")
                           .arg(quoteIdentifier(ExamField::ItemIndex), quoteIdentifier(kRecords), quoteIdentifier(ExamField::ParentIndex)));
    st.bindInt(1, a).bindInt(2, m).bindInt(3, p);
    if (!st.step())
        return m;
    return int(st.columnInt(0)) - 1;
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
    const int n = recordNumberOfIndex(a);
    if (n == 0)
        return -1;
    Transaction tx(m_db);
    const int p = field(n, ExamField::ParentIndex).toInt();
    const int e = subtreeEnd(a);
    const int k = e - a + 1;
    const int m = maxValue(ExamField::ItemIndex);
    const QString t = quoteIdentifier(kRecords);
    const QString idx = quoteIdentifier(ExamField::ItemIndex);
    const QString par = quoteIdentifier(ExamField::ParentIndex);

    Statement delEdt(m_db, QStringLiteral("DELETE FROM edt.%1 WHERE id IN (SELECT id FROM main.%1 WHERE %2 BETWEEN ? AND ?)").arg(t, idx));
    delEdt.bindInt(1, a).bindInt(2, e);
    Statement delMain(m_db, QStringLiteral("DELETE FROM main.%1 WHERE %2 BETWEEN ? AND ?").arg(t, idx));
    delMain.bindInt(1, a).bindInt(2, e);
    // The removed records were positions a+1 .. e+1.
    bool ok = delEdt.run() && delMain.run() && closeGapAfter(e + 1, k);
    if (ok && e < m) {
        Statement renumber(m_db, QStringLiteral("UPDATE main.%1 SET %3 = CASE WHEN %3 > ? THEN %3 - ? ELSE %3 END, %2 = %2 - ? "
                                                "WHERE %2 BETWEEN ? AND ?")
                                     .arg(t, idx, par));
        renumber.bindInt(1, p).bindInt(2, k).bindInt(3, k).bindInt(4, e + 1).bindInt(5, m);
        ok = renumber.run();
    }
    if (ok && p >= 0) {
        Statement collapse(m_db, QStringLiteral("UPDATE main.%1 SET %3 = 4, %4 = 5, %5 = 0 WHERE %2 = ? AND %3 = 6")
                                     .arg(t, idx, quoteIdentifier(ExamField::ImageIndex), quoteIdentifier(ExamField::SelectedImageIndex),
                                          quoteIdentifier(ExamField::Expanded)));
        collapse.bindInt(1, p);
        ok = collapse.run();
    }
    if (!ok || !tx.commit())
        return -1;
    return e;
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
    Statement st(m_db, QStringLiteral("SELECT %1, %2, %3, %4 FROM main.%5 ORDER BY rec")
                           .arg(quoteIdentifier(ExamField::ItemIndex), quoteIdentifier(ExamField::ParentIndex),
                                quoteIdentifier(ExamField::ImageIndex), quoteIdentifier(ExamField::ItemName), quoteIdentifier(kRecords)));
    rows.reserve(recordCount());
    while (st.step())
        rows.append(TreeRow{int(st.columnInt(0)), int(st.columnInt(1)), int(st.columnInt(2)), st.columnText(3)});
    return rows;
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
            QStringList smCols{QStringLiteral("id"), QStringLiteral("rec")}, smSrc{QStringLiteral("m.id"), QStringLiteral("m.rec")};
            QStringList seCols{QStringLiteral("id")}, seSrc{QStringLiteral("m.id")};
            for (const FieldDef &f : examFields()) {
                const FieldDef *src = fieldDef(f.name);
                if (!src)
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
            ok = ok && insertFieldRows(m_db, examFields(), QStringLiteral("main"))
                && m_db.exec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM sm.%1; INSERT INTO edt.%1 SELECT * FROM se.%1").arg(t));
        }
        ok = ok && tx.commit();
    }
    if (rebuild)
        m_db.exec(QStringLiteral("DETACH DATABASE sm; DETACH DATABASE se"));
    loadSchema();
    return ok;
}
