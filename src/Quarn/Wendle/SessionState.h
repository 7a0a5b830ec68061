#pragma once
// Where a connection stands; shared by a session and the session context that serves it.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

enum class SessionState : i16 {
    Connecting = 0,
    Connected = 1,
    Closing = 2,
    Released = 3,
};

} // namespace Tavo
