#pragma once

// Shared by the benchmarks: every measured run is a fresh process (a user
// logs in once per start, so warm runs in one process flatter us), timed by
// the operating system's own accounting of the finished child, and figures
// are printed as minimum / median / maximum with ratios taken run by run
// against a baseline measured alternately in the same session.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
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
// kept or thrown away, stderr passed through.
inline Run spawn(const QStringList &args, bool keepOutput, const QStringList &env = {})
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

    int fds[2] = {-1, -1};
    if (keepOutput && pipe(fds) != 0)
        return r;
    const double start = nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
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
    std::printf("%s (%d fresh processes each, after one warm-up)\n", title, runs);
    std::printf("  %-58s %9s %9s %9s\n", "", "min", "median", "max");
}

} // namespace Bench
