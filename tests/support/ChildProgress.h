#pragma once

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTest>

#include <csignal>

// A forked child tells its parent each step it has done through a pipe, so
// the parent waits for work to be under way instead of for a time.
class ChildProgress
{
public:
    ChildProgress() { (void)!::pipe(m_fd); }
    ~ChildProgress()
    {
        for (int fd : m_fd) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    ChildProgress(const ChildProgress &) = delete;
    ChildProgress &operator=(const ChildProgress &) = delete;

    // In the child after fork(): one call per step.
    void step()
    {
        const char c = 1;
        (void)!::write(m_fd[1], &c, 1);
    }
    // In the parent: true once `steps` steps were told, false after the time out.
    bool waitFor(int steps, int timeoutMs = 120000)
    {
        if (m_fd[1] >= 0) {
            ::close(m_fd[1]);
            m_fd[1] = -1;
        }
        QElapsedTimer clock;
        clock.start();
        while (m_seen < steps) {
            pollfd p{m_fd[0], POLLIN, 0};
            const int left = int(timeoutMs - clock.elapsed());
            if (left <= 0 || ::poll(&p, 1, left) <= 0)
                return false;
            char buffer[256];
            const ssize_t n = ::read(m_fd[0], buffer, sizeof buffer);
            if (n <= 0)
                return false;
            m_seen += int(n);
        }
        return true;
    }

private:
    int m_fd[2] = {-1, -1};
    int m_seen = 0;
};

// How a child forked by killMidWay() ended.
struct KilledChild
{
    bool going = false;     // it told the steps waited for before the kill
    bool signalled = false; // it died of the kill, not of its own accord
};

// Forks a child that runs work(progress) - work that tells each step it has
// done and never ends by itself - waits for `steps` steps, lets it go on for
// `extraMs` more and kills it with SIGKILL. A fork that fails kills nothing.
template<typename Work>
KilledChild killMidWay(int steps, int extraMs, Work &&work)
{
    ChildProgress progress;
    const pid_t child = ::fork();
    if (child < 0)
        return {};
    if (child == 0) {
        work(progress);
        ::_exit(0);
    }
    KilledChild out;
    out.going = progress.waitFor(steps);
    QTest::qWait(extraMs);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    out.signalled = WIFSIGNALED(status);
    return out;
}

// Runs work() in a forked child and gives the exit code it returned, or -1
// where the child did not end normally.
template<typename Work>
int exitCodeInChild(Work &&work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
        ::_exit(work());
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
