#pragma once
// The payload of packet 264: 64 bytes, u32, 64 bytes, u32, u32, back to back (140 bytes).
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

struct Record264 {
    u8 first[64] = {};
    u32 value1 = 0;
    u8 second[64] = {};
    u32 value2 = 0;
    u32 value3 = 0;
};

} // namespace Tavo
