#pragma once
// The recorders' packed 32-bit time stamp: bits 0-5 year, 6-9 month, 10-14 day, 15-19 hour,
// 20-25 minute, 26-31 second, in the recorder's local time.
#include "ZelFoundation/ZelTypes.h"
#include <ctime>

namespace Tavo::Kestrom {

// Year fields 0-33 are 2000-2033, 34-63 are 1970-1999; out-of-range fields are normalised the
// way mktime does, with the zone deciding daylight saving.
std::time_t packedTimeToTime(u32 packed);

} // namespace Tavo::Kestrom
