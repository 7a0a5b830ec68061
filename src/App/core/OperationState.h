#pragma once
// What the main window is doing.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo::Kestrom {

enum OperationState : i32 {
    Idle = 0,
    ScheduledFetch = 1,
    ManualFetch = 2,
    Closing = 3,
    Cancelling = 4,
};

} // namespace Tavo::Kestrom
