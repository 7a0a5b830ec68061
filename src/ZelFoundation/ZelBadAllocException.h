#pragma once
#include "ZelFoundation/ZelException.h"

namespace Tavo {

// An allocation of allocSize bytes that failed.
class ZelBadAllocException : public ZelException {
public:
    ZelBadAllocException(const ZelString& message, u32 allocSize);
    // A copy's data points at its own allocSize.
    ZelBadAllocException(const ZelBadAllocException& other);
    ZelBadAllocException& operator=(const ZelBadAllocException& other);
    ~ZelBadAllocException() override;

    u32 allocSize() const { return _allocSize; }

    // "message", allocSize=N
    ZelString toString() const override;

private:
    u32 _allocSize = 0;
};

} // namespace Tavo
