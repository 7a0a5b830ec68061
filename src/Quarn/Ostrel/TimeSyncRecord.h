#pragma once
// What an analyzer hands the facade for a time-synchronisation packet (111 or 112): nine u32,
// times as packed local times, ticks in milliseconds; field 9 is the extra value.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

struct TimeSyncRecord {
    u32 fields[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFFu};

    u32& field(int n) { return fields[n - 1]; }
    u32 field(int n) const { return fields[n - 1]; }
};

} // namespace Tavo
