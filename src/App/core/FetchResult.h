#pragma once
// The outcome of a whole fetch, kept as the configuration's last result.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo::Kestrom {

enum FetchResult : i32 {
    FetchNotExecuted = 0,
    FetchCanceled = 1,
    FetchManualPartial = 2,
    FetchManualSucceeded = 3,
    FetchScheduledPartial = 4,
    FetchScheduledSucceeded = 5,
};

} // namespace Tavo::Kestrom
