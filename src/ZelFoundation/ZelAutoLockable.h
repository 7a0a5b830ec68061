#pragma once
// Something a ZelLockGuard can hold.
#include "ZelFoundation/ZelObject.h"

namespace Tavo {

class ZelAutoLockable : public ZelObject {
public:
    ~ZelAutoLockable() override;

    virtual void lock() = 0;
    virtual void unlock() = 0;
};

} // namespace Tavo
