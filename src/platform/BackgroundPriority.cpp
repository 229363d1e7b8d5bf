#include "BackgroundPriority.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

#if defined(__linux__)
// The kernel's I/O priority interface (linux/ioprio.h), which the C library
// does not wrap.
constexpr int WhoProcess = 1; // with id 0: the calling thread
constexpr int ClassShift = 13;
constexpr int ClassIdle = 3;
constexpr int Nice = 10;
#endif

} // namespace

namespace BackgroundPriority {

bool lowerCurrentThread()
{
#if defined(__linux__)
    const bool io = syscall(SYS_ioprio_set, WhoProcess, 0, ClassIdle << ClassShift) == 0;
    // On Linux a thread id names one thread to setpriority.
    const bool cpu = setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), Nice) == 0;
    return io && cpu;
#else
    return false;
#endif
}

bool currentThreadIsIdle()
{
#if defined(__linux__)
    const long value = syscall(SYS_ioprio_get, WhoProcess, 0);
    return value >= 0 && (value >> ClassShift) == ClassIdle;
#else
    return false;
#endif
}

} // namespace BackgroundPriority
