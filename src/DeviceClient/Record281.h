#pragma once
// One record of packet 281: 111 bytes on the wire, held with natural alignment in 116.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

struct Record281 {
    static constexpr u32 kWireBytes = 111;

    u32 values1[4] = {};
    u8 field1[16] = {};
    u8 field2[16] = {};
    u8 field3[16] = {};
    u32 values2[3] = {};
    u8 bytes8[8] = {};
    u32 values3[5] = {};
    u8 byte1 = 0;
    u32 value4 = 0;
    u8 byte2 = 0;
    u8 byte3 = 0;
};

static_assert(sizeof(Record281) == 116);

} // namespace Tavo
