#pragma once
// The process-wide source of session handles, shared by every facade. Handles run from 1000 to
// 0x7FFFFFFE and then start at 1000 again; a facade skips a handle its map still holds.
// Threads: any thread; the counter's own mutex guards the value.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

class ChannelHandleMap;

class SessionHandleCounter {
public:
    static constexpr i32 FIRST_HANDLE = 1000;

    // The next handle, under the process-wide counter mutex.
    static i32 next();
    // The next handle that map does not hold.
    static i32 allocate(const ChannelHandleMap& map);

    // Test seam: the value the counter holds now (0x7FFFFFFF is given out as 1000).
    static void setCounterForTesting(i32 value);
};

} // namespace Tavo
