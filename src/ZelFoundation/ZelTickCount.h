#pragma once
// The system's millisecond tick count: milliseconds of the monotonic clock, truncated to 32 bits
// (it wraps after about 49.7 days).
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

u32 tickCount();

// Test seam: tickCount answers source() while one is set; null restores the clock.
using ZelTickSource = u32 (*)();
void setTickSource(ZelTickSource source);

} // namespace Tavo
