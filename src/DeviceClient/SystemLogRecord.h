#pragma once
// One record of a system-log reply: 40 bytes on the wire, the same fields and widths here.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

struct SystemLogRecord {
    static constexpr u32 kSize = 40;

    // Device-packed time.
    u32 time = 0;
    // The application files it as log id 10000 + logType.
    u32 logType = 0;
    // NUL-padded; may hold no NUL at all.
    char text[32] = {};
};

} // namespace Tavo
