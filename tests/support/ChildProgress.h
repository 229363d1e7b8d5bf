#pragma once

#include <poll.h>
#include <unistd.h>

#include <QElapsedTimer>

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
