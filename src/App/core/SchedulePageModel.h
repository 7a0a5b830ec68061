#pragma once
// The state of the Schedule page: three list selections.

#include "App/core/Configuration.h"

namespace Tavo::Kestrom {

// Not thread-safe: belongs to the user-interface thread.
class SchedulePageModel {
public:
    static constexpr i32 kTypeCount = 2;
    static constexpr i32 kHourCount = 24;
    static constexpr i32 kMinuteCount = 12;

    // "Daily", "Hourly"; "00".."23"; "00", "05", .., "55".
    static ZelString typeText(i32 index);
    static ZelString hourText(i32 index);
    static ZelString minuteText(i32 index);

    void load(const Configuration& config);
    void save(Configuration& config) const;
    // The hour list serves only a daily schedule.
    bool hourEnabled() const { return typeIndex == ScheduleDaily; }

    // "Daily", "07", "30".
    i32 typeIndex = 0;
    i32 hourIndex = 7;
    i32 minuteIndex = 6;
};

} // namespace Tavo::Kestrom
