#include "App/core/FetchSchedule.h"

namespace Tavo::Kestrom {

namespace {

// Wall-clock arithmetic: the day or hour is stepped on the broken-down value and the zone
// decides what instant that is.
std::time_t localTime(std::tm tm)
{
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

} // namespace

ScheduledFetchDecision decideScheduledFetch(
    const std::tm& now, const FetchSchedule& schedule, const std::tm& lastRun)
{
    ScheduledFetchDecision decision;
    std::tm end = now;
    end.tm_sec = 0;
    end.tm_min = schedule.minute;
    if (schedule.type == 0) {
        if (now.tm_hour != schedule.hour || now.tm_min != schedule.minute || now.tm_mday == lastRun.tm_mday)
            return decision;
        end.tm_hour = schedule.hour;
        std::tm start = end;
        start.tm_mday -= 1;
        decision.from = localTime(start);
        decision.to = localTime(end);
    } else if (schedule.type == 1) {
        if (now.tm_min != schedule.minute || now.tm_hour == lastRun.tm_hour)
            return decision;
        std::tm start = end;
        start.tm_hour -= 1;
        decision.from = localTime(start);
        decision.to = localTime(end);
    } else {
        return decision;
    }
    decision.due = true;
    return decision;
}

} // namespace Tavo::Kestrom
