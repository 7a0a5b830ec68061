#pragma once
// The payload of packet 290: 256 bytes, 256 bytes, u32, 64 bytes, 64 bytes (644 bytes).
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

struct Record290 {
    u8 first[256] = {};
    u8 second[256] = {};
    u32 value = 0;
    u8 third[64] = {};
    u8 fourth[64] = {};
};

} // namespace Tavo
