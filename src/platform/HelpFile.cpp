/*
 * Wraps a chmlib handle that the constructor opens and the destructor closes. files() walks the
 * archive through a C callback that appends to a QStringList passed as context, and read()
 * resolves one inner path and copies its bytes. When the open fails, m_chm stays null, files()
 * gives an empty list and read() gives nothing.
 */
#include "HelpFile.h"

#include <QFile>

#include <chm_lib.h>

HelpFile::HelpFile(const QString &path)
    : m_path(path)
{
    m_chm = chm_open(QFile::encodeName(path).constData());
}

HelpFile::~HelpFile()
{
    if (m_chm)
        chm_close(m_chm);
}

namespace {

// chmlib calls this once for each unit, and it always asks to continue, so the whole archive is
// listed.
int collect(struct chmFile *, struct chmUnitInfo *ui, void *context)
{
    const QString path = QString::fromUtf8(ui->path);
    // Names beginning with "#" or "$" in the root are the compiler's own tables.
    if (!path.startsWith(QLatin1String("/#")) && !path.startsWith(QLatin1String("/$")))
        static_cast<QStringList *>(context)->append(path);
    return CHM_ENUMERATOR_CONTINUE;
}

} // namespace

QStringList HelpFile::files() const
{
    QStringList out;
    if (m_chm)
        chm_enumerate(m_chm, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, collect, &out);
    return out;
}

std::optional<QByteArray> HelpFile::read(const QString &innerPath) const
{
    if (!m_chm)
        return std::nullopt;
    // The compiler stores names in UTF-8 and chmlib looks them up byte for byte.
    const QByteArray name = innerPath.startsWith(QLatin1Char('/')) ? innerPath.toUtf8() : '/' + innerPath.toUtf8();
    chmUnitInfo ui {};
    if (chm_resolve_object(m_chm, name.constData(), &ui) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    if (ui.path[0] && ui.path[qstrlen(ui.path) - 1] == '/')
        return std::nullopt;  // a directory
    QByteArray data(qsizetype(ui.length), Qt::Uninitialized);
    LONGUINT64 done = 0;
    // A retrieval may return fewer bytes than asked, so the loop goes on from the offset reached.
    // A zero or negative count ends the read with nothing rather than a partly filled buffer.
    while (done < ui.length) {
        const LONGINT64 n = chm_retrieve_object(m_chm, &ui, reinterpret_cast<unsigned char *>(data.data()) + done, done,
                                                LONGINT64(ui.length - done));
        if (n <= 0)
            return std::nullopt;
        done += LONGUINT64(n);
    }
    return data;
}
