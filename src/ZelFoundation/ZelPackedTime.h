#pragma once
// The packed local time of ZelTime as a plain value for protocol records. Its invalid form keeps
// the year field.
#include "ZelFoundation/ZelTypes.h"

#include <ctime>

namespace Tavo {

class ZelPackedTime {
public:
    ZelPackedTime() = default;
    explicit ZelPackedTime(u32 value)
        : _value(value)
    {
    }

    void set(int year, int month, int day, int hour, int minute, int second);
    // Keeps the year field and sets the other fields to their invalid values.
    void setInvalid() { _value = (_value & 0xFC000000u) | 0x03419F7Du; }
    // A local time before 1970 becomes 1970-01-01 00:00:00; after 2033, invalid.
    void setTimeT(std::time_t t);
    // 0 for a month outside 1-12.
    static int daysInMonth(int year, int month);
    // The recorders' form: year - 2000 modulo 64 in bits 0-5, then month, day, hour, minute, second.
    u32 toDeviceTime() const;

    u32 value() const { return _value; }
    void setValue(u32 value) { _value = value; }

    friend bool operator==(ZelPackedTime a, ZelPackedTime b) { return a._value == b._value; }

private:
    u32 _value = 0x03419F7Du;
};

namespace detail {
// The packed value of valid fields; false (out untouched) when any field is out of range.
bool packLocalTime(int year, int month, int day, int hour, int minute, int second, u32& out);
} // namespace detail

// localtime_r into out, then clampToEpoch; false when the conversion fails.
bool localTimeClamped(std::time_t t, std::tm& out);
// A year before 1970 (or one whose tm_year + 1900 overflows) becomes 1970-01-01 00:00:00.
void clampToEpoch(std::tm& tm);

} // namespace Tavo
