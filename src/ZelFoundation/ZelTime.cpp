/*
 * Converts between the packed date-time value and its fields, time_t and struct tm. The
 * constructors and setTimeT funnel into set, which stores the invalid value when packLocalTime
 * rejects the fields. The tm conversions rebuild the fields from the packed bits and pass them
 * through mktime. The archive and stream forms carry the packed u32 unchanged, and toString
 * formats through one shared formatter.
 */
#include "ZelFoundation/ZelTime.h"

#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelAssert.h"
#include "ZelFoundation/ZelPackedTime.h"
#include "ZelFoundation/ZelStream.h"
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTimeFormatter.h"

#include <climits>

namespace Tavo {

ZelTime::ZelTime(std::time_t t)
{
    setTimeT(t);
}

ZelTime::ZelTime(int year, int month, int day, int hour, int minute, int second)
{
    set(year, month, day, hour, minute, second);
}

ZelTime::~ZelTime() = default;

ZelTime ZelTime::now()
{
    return ZelTime(std::time(nullptr));
}

ZelTime ZelTime::fromDeviceTime(u32 d)
{
    // Device layout: bits 0-5 year - 2000, 6-9 month, 10-14 day, 15-19 hour, 20-25 minute, 26-31
    // second; fields that set() rejects yield the invalid value.
    return ZelTime(static_cast<int>(d & 0x3F) + 2000, static_cast<int>((d >> 6) & 0xF),
        static_cast<int>((d >> 10) & 0x1F), static_cast<int>((d >> 15) & 0x1F),
        static_cast<int>((d >> 20) & 0x3F), static_cast<int>(d >> 26));
}

int ZelTime::daysInMonth(int year, int month)
{
    ZelASSERT(1 <= month && month <= 12, "");
    return ZelPackedTime::daysInMonth(year, month);
}

void ZelTime::set(int year, int month, int day, int hour, int minute, int second)
{
    if (!detail::packLocalTime(year, month, day, hour, minute, second, _value))
        _value = INVALID;
}

void ZelTime::setTimeT(std::time_t t)
{
    std::tm tm {};
    if (localtime_r(&t, &tm) == nullptr) {
        _value = INVALID;
        return;
    }
    // localtime_r renders years up to tm_year INT_MAX, whose year does not fit an int.
    if (tm.tm_year > INT_MAX - 1900) {
        _value = INVALID;
        return;
    }
    set(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

bool ZelTime::isValid() const
{
    const int m = month();
    // The year needs no check, since any 6-bit field gives 1970-2033. INVALID fails on month 13
    // and day 0, and a stored 30 February fails on the day.
    return m >= 1 && m <= 12 && day() >= 1 && day() <= ZelPackedTime::daysInMonth(year(), m) && hour() <= 23
        && minute() <= 59 && second() <= 59;
}

namespace {

std::tm fieldsAsTm(const ZelTime& t)
{
    std::tm tm {};
    // tm_year counts from 1900, so a year field of 0 (1970) becomes 70; tm_isdst -1 below lets
    // mktime decide daylight saving.
    tm.tm_year = static_cast<int>(t.value() >> 26) + 70;
    tm.tm_mon = t.month() - 1;
    tm.tm_mday = t.day();
    tm.tm_hour = t.hour();
    tm.tm_min = t.minute();
    tm.tm_sec = t.second();
    tm.tm_isdst = -1;
    return tm;
}

} // namespace

std::time_t ZelTime::toTimeT() const
{
    std::tm tm = fieldsAsTm(*this);
    return std::mktime(&tm);
}

void ZelTime::toTm(std::tm& out) const
{
    out = fieldsAsTm(*this);
    // Only the normalised fields are wanted; mktime's time_t is dropped.
    std::mktime(&out);
}

ZelTime* ZelTime::copy() const
{
    return new ZelTime(*this);
}

void ZelTime::writeTo(ZelArchive& archive) const
{
    archive.writeUInt32(1, _value);
}

void ZelTime::readFrom(ZelArchive& archive)
{
    archive.readUInt32(1, _value);
}

void ZelTime::writeTo(ZelStream& stream) const
{
    stream.writeUInt32(_value);
}

void ZelTime::readFrom(ZelStream& stream)
{
    _value = stream.readUInt32();
}

ZelString ZelTime::toString() const
{
    static const ZelTimeFormatter formatter(u"%Y-%m-%d %H:%M:%S");
    return formatter.formatTime(*this);
}

} // namespace Tavo
