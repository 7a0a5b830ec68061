#pragma once
// When the scheduler starts a fetch, and the time range that fetch collects.
#include "ZelFoundation/ZelTypes.h"
#include <ctime>

namespace Tavo::Kestrom {

struct FetchSchedule {
    i32 type = 0; // 0 daily, 1 hourly, anything else never
    i32 hour = 0;
    i32 minute = 0;
};

struct ScheduledFetchDecision {
    bool due = false;
    std::time_t from = 0;
    std::time_t to = 0;
};

// now and lastRun are local broken-down times; lastRun starts all zero. Daily: due at hour:minute
// on a day of the month other than the last run's, for yesterday hour:minute to today
// hour:minute. Hourly: due at minute past an hour other than the last run's, for the hour before.
ScheduledFetchDecision decideScheduledFetch(
    const std::tm& now, const FetchSchedule& schedule, const std::tm& lastRun);

} // namespace Tavo::Kestrom
