#include "DepartmentOutbox.h"

#include "AtomicFile.h"
#include "DepartmentStore.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

namespace {

const QByteArray Magic = QByteArrayLiteral("QCWS-OUTBOX");
constexpr qint32 FormatVersion = 1;
const QString Suffix = QStringLiteral(".exam");
const QString RefusedFolder = QStringLiteral("refused");
const QString ReasonSuffix = QStringLiteral(".error");

} // namespace

DepartmentOutbox::DepartmentOutbox(const QString &folder)
    : m_folder(folder)
{
}

QByteArray DepartmentOutbox::encode(const ExamRecord &examination, const QString &target)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << Magic << FormatVersion << target << examination.roomUid;
    // By field name: a later layout of the record reads an older file.
    QList<std::pair<QString, QVariant>> values;
    for (const FieldDef &f : examFields()) {
        if (f.name == ExamField::ItemIndex || f.name == ExamField::ParentIndex)
            continue;
        values.append({f.name, examination.value(f.name)});
    }
    out << qint32(values.size());
    for (const auto &[name, value] : values)
        out << name << value;
    out << Magic; // the end: a cut file is not taken for a whole one
    return bytes;
}

bool DepartmentOutbox::decode(const QByteArray &bytes, ExamRecord *examination, QString *target)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    QByteArray magic;
    qint32 format = 0, n = 0;
    ExamRecord r;
    in >> magic >> format >> *target >> r.roomUid >> n;
    if (magic != Magic || format != FormatVersion || n < 0 || n > 100 || in.status() != QDataStream::Ok)
        return false;
    for (qint32 i = 0; i < n; ++i) {
        QString name;
        QVariant value;
        in >> name >> value;
        r.setValue(name, value);
    }
    QByteArray end;
    in >> end;
    if (in.status() != QDataStream::Ok || end != Magic)
        return false;
    *examination = r;
    return true;
}

bool DepartmentOutbox::put(const ExamRecord &examination, const QString &target, QString *error)
{
    if (!QDir().mkpath(m_folder)) {
        if (error)
            *error = QStringLiteral("无法建立待发送文件夹 %1").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    // The number gives the order; the identity keeps two rooms' or two
    // runs' names apart.
    const QStringList names = QDir(m_folder).entryList({QStringLiteral("*") + Suffix}, QDir::Files, QDir::Name);
    const qint64 next = names.isEmpty() ? 1 : names.last().section(QLatin1Char('-'), 0, 0).toLongLong() + 1;
    const QString file = QDir(m_folder).filePath(QStringLiteral("%1-%2%3").arg(next, 10, 10, QLatin1Char('0')).arg(examination.roomUid, Suffix));
    if (!AtomicFile::write(file, encode(examination, target))) {
        if (error)
            *error = QStringLiteral("无法写入待发送文件 %1").arg(QDir::toNativeSeparators(file));
        return false;
    }
    return true;
}

QList<DepartmentOutbox::Entry> DepartmentOutbox::entries(const QString &target) const
{
    return m_folder.isEmpty() ? QList<Entry>() : entriesIn(m_folder, target);
}

QList<DepartmentOutbox::Entry> DepartmentOutbox::refused(const QString &target) const
{
    if (m_folder.isEmpty())
        return {};
    QList<Entry> out = entriesIn(QDir(m_folder).filePath(RefusedFolder), target);
    for (Entry &e : out) {
        QFile why(e.file + ReasonSuffix);
        if (why.open(QIODevice::ReadOnly))
            e.refusal = QString::fromUtf8(why.readAll());
    }
    return out;
}

QList<DepartmentOutbox::Entry> DepartmentOutbox::entriesIn(const QString &folder, const QString &target) const
{
    QList<Entry> out;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*") + Suffix}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        Entry e;
        e.file = f.fileName();
        // A file that cannot be read stays where it is for a person to look at.
        if (!decode(f.readAll(), &e.examination, &e.target))
            continue;
        if (target.isEmpty() || e.target == target)
            out.append(e);
    }
    return out;
}

bool DepartmentOutbox::remove(const Entry &entry)
{
    return QFile::remove(entry.file);
}

bool DepartmentOutbox::setAside(const Entry &entry, const QString &why)
{
    const QDir aside(QDir(m_folder).filePath(RefusedFolder));
    if (!QDir().mkpath(aside.path()))
        return false;
    // The reason first: a kill between the two leaves the entry waiting,
    // refused again at the next sending.
    const QString moved = aside.filePath(QFileInfo(entry.file).fileName());
    return AtomicFile::write(moved + ReasonSuffix, why.toUtf8()) && QFile::rename(entry.file, moved);
}

DepartmentOutbox::Sent DepartmentOutbox::send(DepartmentStore &store, const QString &target)
{
    Sent out;
    for (const Entry &e : entries(target)) {
        const FilingOutcome o = RecordFiler::fileExamination(store, e.examination);
        if (!o.ok) {
            // Refused for what it holds: it would be refused at every
            // sending and hold up all behind it. Kept aside, with why.
            if (store.refusedWhatWasWritten() && setAside(e, o.error)) {
                Entry r = e;
                r.refusal = o.error;
                out.refused.append(r);
                continue;
            }
            out.error = o.error;
            return out;
        }
        // Only now that the server has it: a kill before this line leaves
        // the file, and the resend finds the examination by its identity.
        remove(e);
        ++out.sent;
        if (!o.alreadyFiled)
            out.filed.append(o);
    }
    return out;
}
