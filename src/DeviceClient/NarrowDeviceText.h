#pragma once
// The one reading of narrow text a device sends (UTF-8 on this platform): the text ends at its
// first zero or at the end of its field, and a byte that starts no valid sequence becomes
// U+FFFD instead of spoiling the text or throwing.
#include "ZelFoundation/ZelString.h"

#include <cstddef>

namespace Tavo {

ZelString narrowDeviceText(const u8* bytes, std::size_t size);

} // namespace Tavo
