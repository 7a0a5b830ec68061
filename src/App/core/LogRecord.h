#pragma once
// One log entry of a fetch, or one row read back from a log database.
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTypes.h"

#include <ctime>

namespace Tavo::Kestrom {

enum LogKind : i32 {
    LogKindSystem = 0,
    LogKindEvent = 1,
};

struct LogRecord {
    i32 kind = LogKindSystem;
    // 10000 + the log type for system-log entries, the event type for event-log entries.
    i32 id = 0;
    ZelString text;
    std::time_t time = 0;
    // Empty during a fetch; filled when read back from a database.
    ZelString siteName;
    ZelString address;
};

} // namespace Tavo::Kestrom
