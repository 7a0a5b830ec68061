#pragma once
// The first 48 bytes of an upgrade file, as the upgrade start packets carry them. h2 holds a
// version: its top four bits and the next four are what the new form sends.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

struct UpgradeHeaderRecord {
    u32 u1 = 0;
    u32 u2 = 0;
    u32 u3 = 0;
    u32 u4 = 0;
    u16 h1 = 0;
    u16 h2 = 0;
    u8 bytes9[9] = {};
    u8 bytes19[19] = {};
};

} // namespace Tavo
