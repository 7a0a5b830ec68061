#pragma once
// The recorders' packed 32-bit time stamp: bits 0-5 year, 6-9 month, 10-14 day, 15-19 hour,
// 20-25 minute, 26-31 second, in the recorder's local time.
#include "ZelFoundation/ZelTypes.h"
#include <ctime>

namespace Tavo::Kestrom {

// Year fields 0-33 are 2000-2033, 34-63 are 1970-1999; out-of-range fields are normalised the
// way mktime does, with the zone deciding daylight saving.
std::time_t packedTimeToTime(u32 packed);

// packedTimeToTime for many records that share their minutes: one zone lookup per minute instead
// of one per record. A minute the zone does not map second for second (a shift inside it) and a
// second field of 60-63 go through packedTimeToTime for every record. Keep one no longer than a
// batch of records, so a change of the zone reaches the next batch.
class PackedTimeCache {
public:
    std::time_t convert(u32 packed);

private:
    u32 _minute = 0;
    std::time_t _base = 0;
    bool _known = false;
    // Whether the minute's mapping was looked at: done at its second record.
    bool _checked = false;
    bool _linear = false;
};

} // namespace Tavo::Kestrom
