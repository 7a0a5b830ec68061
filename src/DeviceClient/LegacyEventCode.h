#pragma once
// The one-byte event code of the older protocol and of the callback server's event records, for
// an event type of the device model; 255 for a type the older protocol has no code for.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

u8 toLegacyEventCode(u32 eventType);

} // namespace Tavo
