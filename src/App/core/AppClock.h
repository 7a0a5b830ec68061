#pragma once
// The wall clock and the millisecond tick the application reads; tests put fixed ones in.
#include "ZelFoundation/ZelTypes.h"
#include <ctime>

namespace Tavo::Kestrom {

// Thread-safe: both readings may be taken from any thread.
class AppClock {
public:
    virtual ~AppClock();
    virtual std::time_t now() const;
    // CLOCK_MONOTONIC in milliseconds.
    virtual u64 tickMs() const;
};

} // namespace Tavo::Kestrom
