#pragma once
// A light, non-recursive lock: the holder must never take it again before releasing it.
#include "ZelFoundation/ZelAutoLockable.h"

#include <mutex>

namespace Tavo {

class ZelLock : public ZelAutoLockable {
public:
    ZelLock() = default;
    ZelLock(const ZelLock&) = delete;
    ZelLock& operator=(const ZelLock&) = delete;
    ~ZelLock() override;

    void lock() override;
    void unlock() override;

private:
    std::mutex _mutex;
};

} // namespace Tavo
