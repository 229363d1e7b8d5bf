#include "OutboxSender.h"

#include "DepartmentStore.h"

#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

OutboxSender::OutboxSender(DepartmentStore &store, DepartmentOutbox &outbox, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_outbox(outbox)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(5000);
    connect(m_timer, &QTimer::timeout, this, &OutboxSender::retry);
    // A connection dropped while nobody was writing: found at once, not at
    // the next filing.
    connect(&m_store, &DepartmentStore::connectionLost, this, [this] {
        if (m_store.isOpen()) {
            setAway(true);
            m_timer->start();
        }
    });
}

QString OutboxSender::target() const
{
    return m_store.isOpen() ? m_store.path() : QString();
}

QList<DepartmentOutbox::Entry> OutboxSender::waiting() const
{
    const QString t = target();
    return t.isEmpty() ? QList<DepartmentOutbox::Entry>() : m_outbox.entries(t);
}

QString OutboxSender::waitingLine(const ExamRecord &examination)
{
    const QDate d = examination.time.date();
    return QStringLiteral("%1年%2月%3—%4（待发送）").arg(d.year()).arg(d.month()).arg(d.day()).arg(examination.name);
}

QStringList OutboxSender::waitingLines() const
{
    QStringList out;
    for (const DepartmentOutbox::Entry &e : waiting())
        out << waitingLine(e.examination);
    // What the server refused stays in sight, with its words, until a
    // person has dealt with the file.
    const QString t = target();
    if (!t.isEmpty()) {
        for (const DepartmentOutbox::Entry &e : m_outbox.refused(t))
            out << refusedLine(e);
    }
    return out;
}

QString OutboxSender::refusedLine(const DepartmentOutbox::Entry &entry)
{
    const QDate d = entry.examination.time.date();
    return QStringLiteral("%1年%2月%3—%4（科室数据库拒收：%5）")
        .arg(d.year()).arg(d.month()).arg(d.day()).arg(entry.examination.name, entry.refusal);
}

QString OutboxSender::awayText() const
{
    const QStringList hosts = m_store.address().host.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return QStringLiteral("科室数据库服务器 %1 无法连接，记录树和搜索暂停更新；新的检查记录先保存在本机，服务器恢复后自动发送。")
        .arg(hosts.size() > 1 ? m_store.address().host : m_store.address().host + QLatin1Char(':') + QString::number(m_store.address().port));
}

void OutboxSender::setAway(bool away)
{
    if (away == m_away)
        return;
    m_away = away;
    emit awayChanged(away);
}

void OutboxSender::setRetryInterval(int milliseconds)
{
    m_timer->setInterval(milliseconds);
}

void OutboxSender::start()
{
    setAway(false);
    if (!waiting().isEmpty()) {
        sendNow();
        if (!waiting().isEmpty())
            m_timer->start();
    }
    emit waitingChanged();
}

void OutboxSender::stop()
{
    m_timer->stop();
    setAway(false);
}

bool OutboxSender::sendNow()
{
    // Never inside another write of this room (a timer that fires while a
    // question of a save waits): the outbox goes as filings of their own.
    if (m_sending || !m_store.isOpen() || m_store.inWrite())
        return false;
    const QString t = target();
    if (m_outbox.count(t) == 0)
        return true;
    m_sending = true;
    const DepartmentOutbox::Sent s = m_outbox.send(m_store, t);
    m_sending = false;
    const int n = s.sent;
    const bool empty = m_outbox.count(t) == 0;
    if (!empty && m_store.serverAway())
        setAway(true);
    else if (n > 0)
        setAway(false);
    // Each reaches the DICOM link as a filing made now would.
    for (const FilingOutcome &o : s.filed)
        emit filed(o);
    for (const DepartmentOutbox::Entry &e : s.refused)
        emit refused(refusedLine(e));
    if (n > 0 || !s.refused.isEmpty())
        emit waitingChanged();
    if (n > 0)
        emit sent(n);
    return empty;
}

FilingOutcome OutboxSender::file(const ExamRecord &examination)
{
    FilingOutcome out;
    // The server may be back before the timer has looked: a look now,
    // without waiting for it.
    if (m_away)
        probe();
    // What waits goes first: the department sees the room's filings in
    // the order they were made.
    const bool clear = !m_away && sendNow();
    if (clear) {
        out = RecordFiler::fileExamination(m_store, examination);
        if (out.ok || !m_store.serverAway())
            return out;
        // A lost answer may hide a commit: the identity decides at the resend.
    }
    QString error;
    if (!m_outbox.put(examination, target(), &error)) {
        out = {};
        out.error = error;
        return out;
    }
    out = {};
    out.ok = true;
    out.queued = true;
    out.roomUid = examination.roomUid;
    setAway(m_store.serverAway() || m_away);
    m_timer->start();
    emit waitingChanged();
    return out;
}

void OutboxSender::retry()
{
    if (!m_store.isOpen()) {
        m_timer->stop();
        return;
    }
    if (m_away || m_store.serverAway()) {
        setAway(true);
        probe();
        return;
    }
    if (sendNow())
        m_timer->stop();
}

void OutboxSender::probe()
{
    if (m_probing || !m_store.isOpen())
        return;
    m_probing = true;
    const Postgres::Address address = m_store.address();
    auto answered = std::make_shared<std::atomic_bool>(false);
    QThread *look = QThread::create([address, answered] {
        Postgres::Connection c;
        *answered = c.open(address);
    });
    connect(look, &QThread::finished, this, [this, look, answered] {
        look->deleteLater();
        m_probing = false;
        // Connecting the store itself is quick now that a server answers.
        if (!*answered || !m_store.isOpen() || !m_store.reconnect())
            return;
        setAway(false);
        if (sendNow())
            m_timer->stop();
    });
    look->start();
}
