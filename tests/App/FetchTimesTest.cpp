// Device times, log-entry conversion and the scheduler's decision.
#include "App/core/DeviceLogEntry.h"
#include "App/core/FetchSchedule.h"
#include "App/core/PackedTime.h"
#include "support/AppFetchTestKit.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using namespace Tavo;
using namespace Tavo::Kestrom;
using Tavo::Kestrom::Testing::packTime;

namespace {

// Points the process time zone at the given TZ value for one scope, so mktime and localtime_r in
// the code under test use that zone; on destruction it always goes back to UTC, not to whatever
// zone was set before.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone)
    {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneGuard()
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
};

// Builds a local broken-down time from calendar fields and normalises it through a mktime and
// localtime_r round trip, so weekday, day of year and the DST flag are filled in.
std::tm localOf(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 lets mktime decide from the zone rules whether summer time applies, instead of the caller
    // forcing it.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    std::tm out {};
    localtime_r(&t, &out);
    return out;
}

} // namespace

TEST(FetchTimesTest, PackedDeviceTimes)
{
    ZoneGuard zone("UTC");
    struct Case {
        u32 packed;
        std::time_t expected;
    } cases[] = {
        {packTime(11, 2, 8, 7, 5, 9), 1297148709}, // 2011-02-08 07:05:09
        {packTime(33, 1, 1, 0, 0, 0), 1988150400}, // year field 33 is 2033
        {packTime(34, 1, 1, 0, 0, 0), 0}, // year field 34 is 1970
        {0, 943920000}, // all zero: month 0 and day 0 roll back to 1999-11-30
    };
    // Streaming the packed value in hex names the failing case, since the cases carry no label.
    for (const Case& c : cases)
        EXPECT_EQ(packedTimeToTime(c.packed), c.expected) << std::hex << c.packed;
}

TEST(FetchTimesTest, LogEntriesFromRecords)
{
    ZoneGuard zone("UTC");
    using Testing::eventRecord;
    using Testing::systemRecord;

    const LogRecord boot = systemLogEntry(systemRecord(packTime(11, 2, 8, 7, 5, 9), 7, "System boot"));
    EXPECT_EQ(boot.kind, 0);
    // The expected ids fit 10000 plus the record type: type 7 gives 10007.
    EXPECT_EQ(boot.id, 10007);
    EXPECT_EQ(boot.text.toUtf8(), "System boot");
    EXPECT_EQ(boot.time, 1297148709);

    // A type near the top wraps instead of overflowing.
    EXPECT_EQ(systemLogEntry(systemRecord(0, 0xFFFFFFFFu, "")).id, 9999);

    // 32 text bytes with no zero among them.
    SystemLogRecord full = systemRecord(0, 1, "");
    // Leaves no terminating zero, so the conversion has to stop at the 32-byte buffer size rather
    // than at a zero byte.
    std::memset(full.text, 'x', sizeof full.text);
    EXPECT_EQ(systemLogEntry(full).text.toUtf8(), std::string(32, 'x'));

    // kind and number are written into the first eight text bytes. The expected strings show kind
    // 3 as "USB" and 9 as "Unknown", and print number plus one with u32 wrap: 4 gives 5 and
    // 0xFFFFFFFF gives 0.
    struct Disk {
        u8 type;
        u32 kind;
        u32 number;
        const char* text;
    } disks[] = {
        {12, 3, 0, "USB 1"},
        {12, 9, 0, "Unknown 1"},
        {11, 2, 4, "SCSI 5"},
        {13, 6, 0xFFFFFFFFu, "RAID 0"},
    };
    for (const Disk& d : disks) {
        EventLogRecord r = eventRecord(packTime(11, 2, 8, 7, 5, 9), d.type, "");
        for (int i = 0; i < 4; ++i) {
            // Least significant byte first: byte i holds bits 8i to 8i+7 of each value.
            r.text[i] = static_cast<char>(d.kind >> (8 * i));
            r.text[4 + i] = static_cast<char>(d.number >> (8 * i));
        }
        const LogRecord entry = eventLogEntry(r);
        EXPECT_EQ(entry.kind, 1);
        EXPECT_EQ(entry.id, d.type);
        EXPECT_EQ(entry.text.toUtf8(), d.text);
    }
    // Type 5 is not one of the disk types, and its text comes through unchanged.
    EXPECT_EQ(eventLogEntry(eventRecord(0, 5, "Motion 3")).text.toUtf8(), "Motion 3");
}

TEST(FetchTimesTest, SchedulerDecisions)
{
    ZoneGuard zone("UTC");
    // A zero-initialised tm stands for no earlier run.
    const std::tm never {};
    // One earlier run at 09:30:05 serves as the last run for both the daily and the hourly cases.
    const std::tm ranToday = localOf(2011, 2, 8, 9, 30, 5);
    struct Case {
        const char* what;
        FetchSchedule schedule;
        std::tm now;
        std::tm lastRun;
        bool due;
        std::time_t from;
        std::time_t to;
    } cases[] = {
        {"daily at its minute, first time", {0, 9, 30}, localOf(2011, 2, 8, 9, 30, 10), never, true,
            1297071000, 1297157400},
        {"daily again the same day", {0, 9, 30}, localOf(2011, 2, 8, 9, 30, 55), ranToday, false, 0, 0},
        {"daily next day", {0, 9, 30}, localOf(2011, 2, 9, 9, 30, 0), ranToday, true, 1297157400, 1297243800},
        {"daily other minute", {0, 9, 30}, localOf(2011, 2, 8, 9, 31, 0), never, false, 0, 0},
        {"hourly at its minute", {1, 7, 30}, localOf(2011, 2, 8, 9, 30, 10), never, true, 1297153800,
            1297157400},
        {"hourly again in the same hour", {1, 7, 30}, localOf(2011, 2, 8, 9, 30, 40), ranToday, false, 0, 0},
        {"hourly the next hour", {1, 7, 30}, localOf(2011, 2, 8, 10, 30, 0), ranToday, true, 1297157400,
            1297161000},
        {"hourly in the midnight hour before any run", {1, 7, 30}, localOf(2011, 2, 8, 0, 30, 0), never,
            false, 0, 0},
        {"hourly at one before any run", {1, 7, 30}, localOf(2011, 2, 8, 1, 30, 0), never, true, 1297125000,
            1297128600},
        {"other type", {2, 9, 30}, localOf(2011, 2, 8, 9, 30, 0), never, false, 0, 0},
    };
    for (const Case& c : cases) {
        const ScheduledFetchDecision d = decideScheduledFetch(c.now, c.schedule, c.lastRun);
        EXPECT_EQ(d.due, c.due) << c.what;
        // from and to are only compared when the fetch is due.
        if (c.due) {
            EXPECT_EQ(d.from, c.from) << c.what;
            EXPECT_EQ(d.to, c.to) << c.what;
        }
    }
}

TEST(FetchTimesTest, DailyRangeAcrossTheSpringChange)
{
    // 27 March 2011: the clocks went from 02:00 to 03:00 in this zone, so the day was 23 hours.
    ZoneGuard zone("Europe/Berlin");
    // At 07:30 CEST, to is 1301203800 (05:30 UTC) and from is 1301121000 (06:30 UTC the day
    // before). That is 82800 seconds, so the range follows the local calendar day and is not now
    // minus 86400.
    const ScheduledFetchDecision d
        = decideScheduledFetch(localOf(2011, 3, 27, 7, 30, 0), {0, 7, 30}, std::tm {});
    ASSERT_TRUE(d.due);
    EXPECT_EQ(d.from, 1301121000);
    EXPECT_EQ(d.to, 1301203800);
}

// One zone lookup a minute must give what one lookup a record gives, also where the zone shifts:
// a spring hour that is missing, an autumn hour that comes twice, a shift inside a minute, second
// fields of 60-63 and fields out of range.
TEST(FetchTimesTest, AMinuteCacheConvertsAsEachRecordAlone)
{
    // A TZ value plus the packed year, month, day and hour around which the zone shifts.
    struct Zone {
        const char* tz;
        u32 year, month, day, hour;
    } zones[] = {
        {"UTC", 26, 3, 1, 12},
        {"Europe/Berlin", 11, 3, 27, 2},
        {"Europe/Berlin", 11, 10, 30, 2},
        // The clocks move at 02:00:30, inside a minute.
        {"AAA3BBB2,M3.2.0/2:00:30,M11.1.0/2:00:30", 26, 3, 8, 2},
        {"AAA3BBB2,M3.2.0/2:00:30,M11.1.0/2:00:30", 26, 11, 1, 1},
    };
    // 60 to 63 fit the packed second field but are not valid clock seconds.
    const u32 seconds[] = {0, 1, 29, 30, 31, 58, 59, 60, 63};
    for (const Zone& z : zones) {
        ZoneGuard zone(z.tz);
        // A fresh cache per zone, built after the zone is set, so no minute converted under
        // another zone is reused.
        PackedTimeCache cache;
        std::vector<u32> times;
        // Covers the hour before, the hour of and the hour after the shift.
        for (u32 hour = z.hour - 1; hour <= z.hour + 1; ++hour)
            for (u32 minute = 0; minute < 60; ++minute)
                for (const u32 second : seconds)
                    times.push_back(packTime(z.year, z.month, z.day, hour, minute, second));
        // Out of range: month 0 and day 0, month 13, hour 31, minute 63.
        times.insert(times.end(),
            {0u, packTime(z.year, 13, 1, 0, 0, 5), packTime(z.year, z.month, z.day, 31, 63, 59),
                packTime(z.year, z.month, z.day, z.hour, 63, 0)});
        // Records are converted in the order they were built, so consecutive records share a
        // minute and hit the cache.
        for (const u32 packed : times) {
            const std::time_t cached = cache.convert(packed);
            EXPECT_EQ(cached, packedTimeToTime(packed)) << z.tz << " " << std::hex << packed;
        }
    }
}
