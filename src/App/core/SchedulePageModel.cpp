/*
 * Maps the Schedule page's three list indices to and from the configuration; minutes are listed in
 * steps of five, so the stored minute is the index times five.
 */
#include "App/core/SchedulePageModel.h"

namespace Tavo::Kestrom {

ZelString SchedulePageModel::typeText(i32 index)
{
    // Any index other than 0 reads as Hourly.
    return index == 0 ? ZelString(u"Daily") : ZelString(u"Hourly");
}

ZelString SchedulePageModel::hourText(i32 index)
{
    return ZelString::formatted(u"%.2d", index);
}

ZelString SchedulePageModel::minuteText(i32 index)
{
    return ZelString::formatted(u"%.2d", index * 5);
}

void SchedulePageModel::load(const Configuration& config)
{
    typeIndex = config.scheduleType;
    hourIndex = config.scheduleHour;
    // Integer division rounds a stored minute down to its step: 32 loads as index 6 and saves back
    // as 30.
    minuteIndex = config.scheduleMinute / 5;
}

void SchedulePageModel::save(Configuration& config) const
{
    config.scheduleType = typeIndex;
    config.scheduleHour = hourIndex;
    config.scheduleMinute = minuteIndex * 5;
}

} // namespace Tavo::Kestrom
