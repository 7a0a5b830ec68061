/*
 * Turns the recorders' packed time stamps into time_t through mktime. The cache compares
 * everything but the second: once a minute is seen twice and found to map second for second, later
 * records in that minute add their second to its base instead of calling mktime.
 */
#include "App/core/PackedTime.h"

namespace Tavo::Kestrom {

std::time_t packedTimeToTime(u32 packed)
{
    const u32 year = packed & 0x3F;
    std::tm tm {};
    // Example: year field 5 gives tm_year 105, which is 2005; field 40 gives 76, which is 1976.
    tm.tm_year = static_cast<int>(year <= 33 ? 100 + year : 70 + (year - 34));
    // Month field 1 is January, which is tm_mon 0.
    tm.tm_mon = static_cast<int>((packed >> 6) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>((packed >> 10) & 0x1F);
    tm.tm_hour = static_cast<int>((packed >> 15) & 0x1F);
    tm.tm_min = static_cast<int>((packed >> 20) & 0x3F);
    tm.tm_sec = static_cast<int>((packed >> 26) & 0x3F);
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::time_t PackedTimeCache::convert(u32 packed)
{
    constexpr u32 kSecondShift = 26;
    const u32 second = packed >> kSecondShift;
    if (second >= 60)
        return packedTimeToTime(packed);
    // Every field except the second, so two stamps from the same minute compare equal.
    const u32 minute = packed & ((1u << kSecondShift) - 1);
    if (!_known || minute != _minute) {
        // A minute met once costs one lookup, as without the cache.
        _minute = minute;
        _known = true;
        _checked = false;
        return packedTimeToTime(packed);
    }
    if (!_checked) {
        _checked = true;
        _base = packedTimeToTime(minute);
        // The minute counts as linear only when second 59 lands exactly 59 seconds after second 0;
        // a failed mktime (-1) or a clock shift inside the minute leaves its records on the slow
        // path.
        _linear = _base != -1 && packedTimeToTime(minute | (59u << kSecondShift)) == _base + 59;
    }
    return _linear ? _base + static_cast<std::time_t>(second) : packedTimeToTime(packed);
}

} // namespace Tavo::Kestrom
