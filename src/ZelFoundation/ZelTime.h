#pragma once
// A packed local date-time (second resolution, years 1970 to 2033) as it travels in records:
// bits 0-5 second, 6-11 minute, 12-16 hour, 17-21 day, 22-25 month, 26-31 year - 1970.
#include "ZelFoundation/ZelObject.h"

#include <ctime>

namespace Tavo {

class ZelString;

class ZelTime : public ZelObject {
public:
    // Second 61, minute 61, hour 25, day 0, month 13, year field 0.
    static constexpr u32 INVALID = 0x03419F7Du;

    ZelTime() = default;
    explicit ZelTime(std::time_t t);
    ZelTime(int year, int month, int day, int hour, int minute, int second);
    ZelTime(const ZelTime&) = default;
    ZelTime& operator=(const ZelTime&) = default;
    ~ZelTime() override;

    // The platform clock in local time; invalid when the local year lies outside 1970-2033.
    static ZelTime now();
    // A recorder's device time; only device years 0-33 (2000-2033) convert.
    static ZelTime fromDeviceTime(u32 deviceTime);
    // month must be 1-12 (an assertion otherwise).
    static int daysInMonth(int year, int month);

    // Packs the fields when all are valid, else stores the invalid value.
    void set(int year, int month, int day, int hour, int minute, int second);
    void setTimeT(std::time_t t);
    void setInvalid() { _value = INVALID; }
    bool isValid() const;

    u32 value() const { return _value; }
    void setValue(u32 value) { _value = value; }
    int year() const { return static_cast<int>(_value >> 26) + 1970; }
    int month() const { return static_cast<int>((_value >> 22) & 0xF); }
    int day() const { return static_cast<int>((_value >> 17) & 0x1F); }
    int hour() const { return static_cast<int>((_value >> 12) & 0x1F); }
    int minute() const { return static_cast<int>((_value >> 6) & 0x3F); }
    int second() const { return static_cast<int>(_value & 0x3F); }

    // Through mktime with the fields as they are (daylight saving decided by the zone).
    std::time_t toTimeT() const;
    // The fields, normalised by mktime, with weekday, day of the year and daylight flag.
    void toTm(std::tm& out) const;

    friend bool operator==(const ZelTime& a, const ZelTime& b) { return a._value == b._value; }

    ZelTime* copy() const override;
    // Archive form: item 1 UINT32 = the packed value.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    // Stream form: the packed value as one u32.
    void writeTo(ZelStream& stream) const override;
    void readFrom(ZelStream& stream) override;
    // "YYYY-MM-DD hh:mm:ss"
    ZelString toString() const override;

private:
    u32 _value = INVALID;
};

} // namespace Tavo
