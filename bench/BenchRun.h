#pragma once

// Shared by the benchmarks: every measured run is a fresh process (a user
// logs in once per start, so warm runs in one process flatter us), timed by
// the operating system's own accounting of the finished child, and figures
// are printed as minimum / median / maximum with ratios taken run by run
// against a baseline measured alternately in the same session.

#include <QByteArray>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Bench {

struct Run
{
    double cpuMs = 0;       // user + system time of the whole child process
    double wallMs = 0;      // from fork to reaping
    long peakRssKb = 0;     // the child's largest resident set
    QByteArray output;      // what it printed on stdout (when kept)
    bool ok = false;        // exited normally with status 0
};

inline double nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// CPU time this process has used so far, loading included.
inline double processCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// CPU time of the calling thread alone: the window's own work, without the
// threads that run beside it (the background integrity check, the video).
inline double threadCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

inline long selfPeakRssKb()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Runs argv[0] (searched on PATH) with the extra environment entries, stdout
// kept or thrown away, stderr passed through, stdin read from a file when
// one is named (otherwise /dev/null).
inline Run spawn(const QStringList &args, bool keepOutput, const QStringList &env = {}, const QString &input = {})
{
    Run r;
    std::vector<QByteArray> store;
    for (const QString &a : args)
        store.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : store)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envStore;
    for (const QString &e : env)
        envStore.push_back(e.toLocal8Bit());

    const QByteArray inputPath = input.isEmpty() ? QByteArray("/dev/null") : input.toLocal8Bit();
    int fds[2] = {-1, -1};
    if (keepOutput && pipe(fds) != 0)
        return r;
    const double start = nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(inputPath.constData(), O_RDONLY);
        if (in >= 0) {
            dup2(in, 0);
            close(in);
        }
        if (keepOutput) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
        } else {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            close(null);
        }
        for (QByteArray &e : envStore)
            putenv(e.data());
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (keepOutput) {
        close(fds[1]);
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            r.output.append(buf, n);
        close(fds[0]);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    r.wallMs = nowMs() - start;
    r.cpuMs = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
    r.peakRssKb = ru.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// The sqlite3 shell's own timing of its last statement (".timer on"):
// "Run Time: real R user U sys S", in milliseconds; cpu is user + sys.
struct ShellTimer
{
    double wallMs = -1;
    double cpuMs = -1;
};

inline ShellTimer lastShellTimer(const QByteArray &output)
{
    ShellTimer t;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> w = line.simplified().split(' ');
        if (w.size() == 8 && w[0] == "Run" && w[1] == "Time:") {
            t.wallMs = w[3].toDouble() * 1e3;
            t.cpuMs = (w[5].toDouble() + w[7].toDouble()) * 1e3;
        }
    }
    return t;
}

// Ticks of a zero timer: the longest gap between two is the longest time
// the event loop did not get its turn (the window could not repaint).
class LoopWatch : public QObject
{
public:
    LoopWatch()
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_clock.nsecsElapsed() / 1e6);
            m_clock.restart();
        });
        m_clock.start();
        m_timer.start();
    }
    double longest() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
};

// The window's first frame: the process CPU and the wall clock when the
// watched widget (installed as its event filter) is first painted. Taken in
// the paint itself, not when the caller's loop next looks: work a program
// queues for after its window is on screen (starting the video) is then not
// counted as part of showing it, in the product and the baseline alike.
class FirstPaint : public QObject
{
public:
    bool seen() const { return m_cpu >= 0; }
    double cpuMs() const { return m_cpu; }
    double wallMs() const { return m_wall; }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !seen()) {
            m_cpu = processCpuMs();
            m_wall = nowMs();
            // A profile of the start alone (perf record … with
            // BENCH_SHOWN_ONLY set) ends at the first paint.
            if (qEnvironmentVariableIsSet("BENCH_SHOWN_ONLY")) {
                std::printf("shown_cpu=%.3f\n", m_cpu);
                std::fflush(stdout);
                std::_Exit(0);
            }
        }
        return false;
    }

private:
    double m_cpu = -1;
    double m_wall = 0;
};

// "key=value" figures printed by a child, one per line.
inline double figure(const QByteArray &output, const char *key)
{
    const QByteArray prefix = QByteArray(key) + '=';
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).toDouble();
    }
    return -1;
}

struct Stats
{
    double min = 0, median = 0, max = 0;
};

inline Stats stats(QList<double> v)
{
    if (v.isEmpty())
        return {};
    std::sort(v.begin(), v.end());
    return {v.first(), v[v.size() / 2], v.last()};
}

inline void printRow(const char *label, const QList<double> &values, const char *unit = "ms")
{
    const Stats s = stats(values);
    std::printf("  %-58s %9.1f %9.1f %9.1f  %s\n", label, s.min, s.median, s.max, unit);
}

inline void printRatio(const char *label, const QList<double> &a, const QList<double> &b)
{
    QList<double> r;
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        r << (b[i] > 0 ? a[i] / b[i] : 0);
    const Stats s = stats(r);
    std::printf("  %-58s %9.2f %9.2f %9.2f  ×\n", label, s.min, s.median, s.max);
}

inline void printHeader(const char *title, int runs)
{
    std::printf("%s (%d fresh processes each, paired with the baseline run by run, after one discarded warm-up pair)\n", title, runs);
    std::printf("  %-58s %9s %9s %9s\n", "", "min", "median", "max");
}

// The machine's load while a benchmark runs: the 1-minute load average read
// after every pair, printed as min / median / max beside the figures, so a
// reader can tell a quiet run from a busy one.
class LoadWatch
{
public:
    LoadWatch() { sample(); }
    void sample()
    {
        FILE *f = std::fopen("/proc/loadavg", "r");
        double one = -1;
        if (f) {
            if (std::fscanf(f, "%lf", &one) != 1)
                one = -1;
            std::fclose(f);
        }
        if (one >= 0)
            m_samples << one;
    }
    void print() const
    {
        long cores = sysconf(_SC_NPROCESSORS_ONLN);
        printRow(qPrintable(QStringLiteral("load average (1 min) during the runs, %1 cores").arg(cores)), m_samples, "");
    }

private:
    QList<double> m_samples;
};

// At least seven counted runs, whatever is asked.
inline int countedRuns(int argc, char *argv[], int at, int fallback = 9)
{
    return std::max(7, argc > at ? QByteArray(argv[at]).toInt() : fallback);
}

} // namespace Bench
