/*
 * Packs a local calendar time into 32 bits: the year minus 1970 in the top six bits, then four
 * bits of month, five of day, five of hour, six of minute and six of second. set validates through
 * detail::packLocalTime and falls back to setInvalid. setTimeT goes through localTimeClamped, so a
 * time before 1970 packs as the epoch. toDeviceTime reorders the same fields for the recorders.
 */
#include "ZelFoundation/ZelPackedTime.h"

#include <climits>

namespace Tavo {

namespace {

// Cumulative days before each month of a common year; daysInMonth takes the difference of
// neighbours, so March is 90 - 59 = 31.
constexpr int daysBeforeMonth[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

bool isLeapYear(int year)
{
    // Gregorian rule: 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

bool detail::packLocalTime(int year, int month, int day, int hour, int minute, int second, u32& out)
{
    // Unsigned comparisons reject negative fields too; the month is checked before its length.
    if (static_cast<unsigned>(year) - 1970u > 63 || static_cast<unsigned>(month) - 1u > 11 || day < 1
        || day > ZelPackedTime::daysInMonth(year, month) || static_cast<unsigned>(hour) > 23
        || static_cast<unsigned>(minute) > 59 || static_cast<unsigned>(second) > 59)
        return false;
    // The year check keeps year - 1970 within 0-63, so it fits its six bits; 1971-02-03 04:05:06
    // packs as 1<<26 | 2<<22 | 3<<17 | 4<<12 | 5<<6 | 6.
    out = static_cast<u32>(year - 1970) << 26 | static_cast<u32>(month) << 22 | static_cast<u32>(day) << 17
        | static_cast<u32>(hour) << 12 | static_cast<u32>(minute) << 6 | static_cast<u32>(second);
    return true;
}

int ZelPackedTime::daysInMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    int days = daysBeforeMonth[month] - daysBeforeMonth[month - 1];
    if (month == 2 && isLeapYear(year))
        ++days;
    return days;
}

void ZelPackedTime::set(int year, int month, int day, int hour, int minute, int second)
{
    // packLocalTime writes _value only on success, so setInvalid still sees the previous year
    // field and keeps it.
    if (!detail::packLocalTime(year, month, day, hour, minute, second, _value))
        setInvalid();
}

void ZelPackedTime::setTimeT(std::time_t t)
{
    std::tm tm {};
    // A failed conversion keeps the previous year field, as in set.
    if (!localTimeClamped(t, tm)) {
        setInvalid();
        return;
    }
    set(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

u32 ZelPackedTime::toDeviceTime() const
{
    const u32 yearField = _value >> 26;
    const u32 month = (_value >> 22) & 0xF;
    const u32 day = (_value >> 17) & 0x1F;
    const u32 hour = (_value >> 12) & 0x1F;
    const u32 minute = (_value >> 6) & 0x3F;
    const u32 second = _value & 0x3F;
    // Adding 34 and masking to six bits turns the 1970-based year into year - 2000 modulo 64: 2024
    // has field 54, and 54 + 34 = 88, masked to 24.
    return ((yearField + 34) & 0x3F) | month << 6 | day << 10 | hour << 15 | minute << 20 | second << 26;
}

bool localTimeClamped(std::time_t t, std::tm& out)
{
    std::tm tm {};
    if (localtime_r(&t, &tm) == nullptr)
        return false;
    out = tm;
    clampToEpoch(out);
    return true;
}

void clampToEpoch(std::tm& tm)
{
    // tm_year counts from 1900; refusing values above INT_MAX - 1900 keeps the tm_year + 1900 in
    // setTimeT from overflowing.
    if (tm.tm_year < 70 || tm.tm_year > INT_MAX - 1900) {
        tm.tm_year = 70;
        tm.tm_mon = 0;
        tm.tm_mday = 1;
        tm.tm_hour = 0;
        tm.tm_min = 0;
        tm.tm_sec = 0;
    }
}

} // namespace Tavo
