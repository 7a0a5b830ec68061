#pragma once
// The record of packets 3006 and 3010 as it arrived, led by two u32. A shorter payload leaves
// the rest zero.
#include "ZelFoundation/ZelTypes.h"

#include <array>

namespace Tavo {

struct LegacyFileRequestRecord {
    static constexpr u32 kBytes = 72;
    std::array<u8, kBytes> bytes {};
};

} // namespace Tavo
