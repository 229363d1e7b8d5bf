/*
 * Runs one statistics computation on a std::thread and hands its results back to the object's own
 * thread. start stops and joins any earlier thread, then runs run() with a new generation number
 * and a shared copy of the source. run counts the examinations, reads the range, reads the same
 * range a year earlier, then builds the result. Each signal is posted through a queued call that
 * is dropped when m_generation has moved on since, through cancel or a newer start. m_running is
 * cleared on the object's thread, either by cancel or by the posted failure or result.
 */
#include "StatisticsRun.h"

#include "ExamStatistics.h"

#include <QMetaObject>

#include <chrono>

StatisticsRun::StatisticsRun(QObject *parent)
    : QObject(parent)
{
    // Registered so that DepartmentStatistics can pass through queued signal connections.
    qRegisterMetaType<DepartmentStatistics>();
}

StatisticsRun::~StatisticsRun()
{
    // Stopping the reader first lets its read end soon, so join does not wait out a whole read and
    // the thread never outlives this object.
    if (m_reader)
        m_reader->stop();
    join();
}

void StatisticsRun::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void StatisticsRun::start(std::shared_ptr<ExamStatisticsSource> source, const ExamStatisticsQuery &query,
                          StatisticsPeriod::Grouping grouping)
{
    if (m_reader)
        m_reader->stop();
    // Assigning to a std::thread that is still joinable ends the program through std::terminate,
    // so the old thread is joined first.
    join();
    m_reader = std::move(source);
    m_running = true;
    m_thread = std::thread(&StatisticsRun::run, this, query, grouping, ++m_generation, m_reader);
}

void StatisticsRun::cancel()
{
    if (!m_running)
        return;
    // The reader stops within a step of its read; the thread is joined by
    // the next start or at the end.
    m_reader->stop();
    ++m_generation;
    m_running = false;
    emit cancelled();
}

void StatisticsRun::run(ExamStatisticsQuery query, StatisticsPeriod::Grouping grouping, quint64 generation,
                        std::shared_ptr<ExamStatisticsSource> reader)
{
    using Outcome = ExamStatisticsSource::Outcome;
    // The posted call compares generations on the object's thread, so a run that was cancelled or
    // replaced meanwhile delivers nothing.
    auto deliver = [this, generation](auto &&call) {
        QMetaObject::invokeMethod(this, [this, generation, call] {
            if (generation != m_generation)
                return;
            call();
        }, Qt::QueuedConnection);
    };
    // A filing or an erasure step between two looks at the write counter
    // makes a read say nothing; it is tried again after a short pause.
    auto settled = [&](auto &&read) {
        Outcome o = Outcome::Unsettled;
        // With the defaults there are at most 100 reads 30 ms apart, about three seconds, before
        // Unsettled is reported as a failure.
        for (int i = 0; i < attempts && o == Outcome::Unsettled; ++i) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(retryDelayMs));
            o = read();
        }
        return o;
    };
    auto fail = [&](Outcome o) {
        // A stop comes from cancel or a newer start, and that caller has already updated the
        // state, so nothing is posted.
        if (o == Outcome::Stopped)
            return;
        const QString reason = o == Outcome::Unsettled ? QStringLiteral("数据库正在写入，请稍后再统计。")
                                                       : QStringLiteral("读取数据库失败：") + reader->lastError();
        deliver([this, reason] {
            m_running = false;
            emit failed(reason);
        });
    };

    int total = 0;
    // The count comes first so that progress knows its total before the long read begins.
    Outcome o = settled([&] { return reader->count(query, &total); });
    if (o != Outcome::Done)
        return fail(o);
    deliver([this, total] { emit progress(0, total); });
    ExamStatisticsCounts now, earlier;
    o = settled([&] {
        return reader->read(query, false, &now, [&](int done) { deliver([this, done, total] { emit progress(done, total); }); });
    });
    if (o != Outcome::Done)
        return fail(o);
    const auto [earlierFirst, earlierLast] = StatisticsPeriod::yearEarlier(query.from(), query.to());
    const ExamStatisticsQuery lastYear{earlierFirst, earlierLast, query.department, query.room};
    o = settled([&] { return reader->read(lastYear, true, &earlier); });
    if (o != Outcome::Done)
        return fail(o);
    // A stop during the last read may still return Done, so no result is built or delivered for
    // it.
    if (reader->stopRequested())
        return;
    const DepartmentStatistics result = DepartmentStatisticsBuilder::build(query, grouping, now, earlier);
    deliver([this, result, total] {
        m_running = false;
        emit progress(total, total);
        emit finished(result);
    });
}
