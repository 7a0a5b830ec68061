#pragma once
// Which stored log rows a count, a query or an export selects.
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTypes.h"

#include <ctime>

namespace Tavo::Kestrom {

enum LogIdFilter : i32 {
    AnyLogId = -1,
    AllSystemLogs = -2,
    AllEventLogs = -3,
};

struct LogQueryFilter {
    // AnyLogId, AllSystemLogs, AllEventLogs, or one id.
    i32 logId = AnyLogId;
    // The range applies only when both ends are non-zero.
    std::time_t fromTime = 0;
    std::time_t toTime = 0;
    // A piece of the site name, matched literally; empty matches any.
    ZelString siteName;
    // 0: no limit.
    i32 limit = 0;
};

} // namespace Tavo::Kestrom
