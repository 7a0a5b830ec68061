#pragma once
// Holds a ZelAutoLockable for the lifetime of the guard, whichever way the scope is left.
#include "ZelFoundation/ZelAutoLockable.h"

namespace Tavo {

class ZelLockGuard {
public:
    explicit ZelLockGuard(ZelAutoLockable* lockable)
        : _lockable(lockable)
    {
        _lockable->lock();
    }
    ZelLockGuard(const ZelLockGuard&) = delete;
    ZelLockGuard& operator=(const ZelLockGuard&) = delete;
    ~ZelLockGuard() { _lockable->unlock(); }

private:
    ZelAutoLockable* _lockable;
};

} // namespace Tavo
