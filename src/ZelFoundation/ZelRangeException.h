#pragma once
#include "ZelFoundation/ZelException.h"

namespace Tavo {

// The valid range and the value that fell outside it.
struct ZelRange {
    i32 low = 0;
    i32 high = 0;
    i32 value = 0;
};

class ZelRangeException : public ZelException {
public:
    ZelRangeException(const ZelString& message, const ZelRange& range);
    // A copy's data points at its own record.
    ZelRangeException(const ZelRangeException& other);
    ZelRangeException& operator=(const ZelRangeException& other);
    ~ZelRangeException() override;

    const ZelRange& range() const { return _range; }

    // "message", value in [low, high]
    ZelString toString() const override;

private:
    ZelRange _range;
};

} // namespace Tavo
