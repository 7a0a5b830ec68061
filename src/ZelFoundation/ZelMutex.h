#pragma once
// A recursive lock of one of two kinds chosen at creation: the light kind for short sections, or
// the watched kind, whose waiters write a crash report after every watchdog slice and keep waiting.
// Threads: any thread may lock and unlock; only the holder unlocks.
#include "ZelFoundation/ZelObject.h"
#include "ZelFoundation/ZelThreadAnnotations.h"

#include <chrono>
#include <pthread.h>

namespace Tavo {

class ZEL_CAPABILITY("mutex") ZelMutex : public ZelObject {
public:
    // kernel true: the watched kind. Throws ZelException "ZelMutex::ZelMutex()" with the system's
    // error code when the lock cannot be created.
    explicit ZelMutex(bool kernel);
    ZelMutex(const ZelMutex&) = delete;
    ZelMutex& operator=(const ZelMutex&) = delete;
    ~ZelMutex() override;

    // Recursive: the owner may lock again and must unlock as often as it locked. A waiter on the
    // watched kind writes a report named "ZelMutex(<its thread id>)" after each slice.
    void lock() ZEL_ACQUIRE();
    void unlock() ZEL_RELEASE();

    bool isKernel() const { return _kernel; }

    // Test seam: the watchdog slice (30 minutes unless changed).
    static void setWatchdogSlice(std::chrono::milliseconds slice);
    static std::chrono::milliseconds watchdogSlice();

private:
    pthread_mutex_t _handle;
    bool _kernel;
};

} // namespace Tavo
