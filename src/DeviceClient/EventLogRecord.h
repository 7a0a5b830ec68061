#pragma once
// One record of an event-log reply: 37 bytes on the wire, the same fields and widths here.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

struct EventLogRecord {
    static constexpr u32 kSize = 37;

    // Device-packed time.
    u32 time = 0;
    u8 eventType = 0;
    // NUL-padded text or data; may hold no NUL at all.
    char text[32] = {};
};

} // namespace Tavo
