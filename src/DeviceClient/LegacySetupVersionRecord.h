#pragma once
// The record of packet 3004 as it arrived: u32 size limit in MiB, u8 flag, the setup version
// text at 5, a further text at 26. A shorter payload leaves the rest zero.
#include "ZelFoundation/ZelTypes.h"

#include <array>

namespace Tavo {

struct LegacySetupVersionRecord {
    static constexpr u32 kBytes = 60;
    std::array<u8, kBytes> bytes {};
};

} // namespace Tavo
