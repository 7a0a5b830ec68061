#include "ZelFoundation/ZelMutex.h"

#include "ZelFoundation/ZelCrashReporter.h"
#include "ZelFoundation/ZelException.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <unistd.h>

namespace Tavo {

namespace {

constexpr std::chrono::milliseconds defaultSlice {1800000};

std::atomic<std::chrono::milliseconds::rep> sliceMs {defaultSlice.count()};

#if defined(__SANITIZE_THREAD__)
// The thread sanitizer knows the timed lock of the wall clock only.
constexpr clockid_t waitClock = CLOCK_REALTIME;
#else
// Immune to changes of the wall clock.
constexpr clockid_t waitClock = CLOCK_MONOTONIC;
#endif

int lockUntil(pthread_mutex_t* mutex, const timespec* deadline)
{
#if defined(__SANITIZE_THREAD__)
    return pthread_mutex_timedlock(mutex, deadline);
#else
    return pthread_mutex_clocklock(mutex, waitClock, deadline);
#endif
}

timespec deadlineAfter(std::chrono::milliseconds slice)
{
    timespec now {};
    clock_gettime(waitClock, &now);
    const long long ms = slice.count();
    long long sec = now.tv_sec + ms / 1000;
    long long nsec = now.tv_nsec + (ms % 1000) * 1000000LL;
    if (nsec >= 1000000000LL) {
        ++sec;
        nsec -= 1000000000LL;
    }
    return timespec {static_cast<time_t>(sec), static_cast<long>(nsec)};
}

void reportWait()
{
    writeCrashReport(nullptr, ZelString::formatted(u"ZelMutex(%d)", static_cast<i32>(gettid())));
}

} // namespace

ZelMutex::ZelMutex(bool kernel)
    : _kernel(kernel)
{
    pthread_mutexattr_t attr;
    int rc = pthread_mutexattr_init(&attr);
    if (rc == 0) {
        rc = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        // The watched kind is shared by long-lived sessions: an owner that ends while holding it
        // must not leave every later waiter writing reports forever.
        if (rc == 0 && kernel)
            rc = pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
        if (rc == 0)
            rc = pthread_mutex_init(&_handle, &attr);
        pthread_mutexattr_destroy(&attr);
    }
    if (rc != 0)
        throw ZelException(u"ZelMutex::ZelMutex()", rc);
}

ZelMutex::~ZelMutex()
{
    pthread_mutex_destroy(&_handle);
}

void ZelMutex::lock()
{
    if (!_kernel) {
        pthread_mutex_lock(&_handle);
        return;
    }
    for (;;) {
        const timespec deadline = deadlineAfter(watchdogSlice());
        const int rc = lockUntil(&_handle, &deadline);
        if (rc == 0)
            return;
        if (rc == EOWNERDEAD) {
            // Ownership is granted once, exactly as for an ordinary acquisition.
            pthread_mutex_consistent(&_handle);
            return;
        }
        if (rc == ETIMEDOUT) {
            reportWait();
            continue;
        }
        // A wait that can never succeed: leave evidence once and fail instead of spinning.
        reportWait();
        throw ZelException(u"ZelMutex::lock()", rc);
    }
}

void ZelMutex::unlock()
{
    pthread_mutex_unlock(&_handle);
}

void ZelMutex::setWatchdogSlice(std::chrono::milliseconds slice)
{
    sliceMs.store(slice.count() > 0 ? slice.count() : 1, std::memory_order_relaxed);
}

std::chrono::milliseconds ZelMutex::watchdogSlice()
{
    return std::chrono::milliseconds(sliceMs.load(std::memory_order_relaxed));
}

} // namespace Tavo
