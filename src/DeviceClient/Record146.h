#pragma once
// The payload of packet 146: u32, u8, u8, u8 (7 bytes).
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

struct Record146 {
    u32 value = 0;
    u8 a = 0;
    u8 b = 0;
    u8 c = 0;
};

} // namespace Tavo
