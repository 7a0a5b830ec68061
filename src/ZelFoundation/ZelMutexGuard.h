#pragma once
// Holds a ZelMutex for the lifetime of the guard, whichever way the scope is left.
#include "ZelFoundation/ZelMutex.h"

namespace Tavo {

// Not thread-safe: one guard belongs to the thread that made it; the mutex does the sharing.
class ZEL_SCOPED_CAPABILITY ZelMutexGuard {
public:
    explicit ZelMutexGuard(ZelMutex* mutex) ZEL_ACQUIRE(mutex)
        : _mutex(mutex)
    {
        _mutex->lock();
    }
    ZelMutexGuard(const ZelMutexGuard&) = delete;
    ZelMutexGuard& operator=(const ZelMutexGuard&) = delete;
    ~ZelMutexGuard() ZEL_RELEASE() { _mutex->unlock(); }

private:
    ZelMutex* _mutex;
};

} // namespace Tavo
