#include "App/core/DeviceLogEntry.h"
#include "App/core/TextHelpers.h"

#include "support/AppTextsValuesKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Tavo;
using namespace Tavo::Kestrom;
using namespace Tavo::Kestrom::Testing;

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// Device-packed: year (0..33 is 2000 on), month, day, hour, minute, second.
u32 packed(u32 year, u32 month, u32 day, u32 hour, u32 minute, u32 second)
{
    return year | (month << 6) | (day << 10) | (hour << 15) | (minute << 20) | (second << 26);
}

// The row's text must be the bytes the UTF-16 way stores; each case states them by hand.
TEST(LogRowTest, TextsAreTheStoredUtf8OfTheField)
{
    useFixedZone();
    const std::string r = kReplacement;
    const std::string bound31 = std::string(31, 'A') + "\xC3";
    struct Case {
        std::string field;
        std::string stored;
    } cases[] = {
        {"Disk 1", "Disk 1"},
        {"", ""},
        {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {std::string("ab\0cd", 5), "ab"},
        {std::string("ab\0\xC3", 4), "ab"},
        {"\x80x", r + "x"},
        // An overlong form, an encoded surrogate and a value above U+10FFFF: one U+FFFD a byte.
        {"\xC0\xAF", r + r},
        {"\xED\xA0\x80", r + r + r},
        {"\xF4\x90\x80\x80", r + r + r + r},
        // A broken sequence's valid prefix is one U+FFFD; the byte that broke it starts afresh.
        {"\xE2\x82"
         "A",
            r + "A"},
        {"\xF0\x9F\x98", r},
        // A field with no zero ends at its 32nd byte, inside a sequence here.
        {bound31 + "\xA9", std::string(31, 'A') + r},
        {std::string(32, 'k'), std::string(32, 'k')},
    };
    LogRow row;
    row.text = "left from the row before";
    for (const Case& c : cases) {
        SystemLogRecord system;
        system.time = packed(26, 3, 1, 12, 30, 45);
        system.logType = 4;
        std::memcpy(system.text, c.field.data(), std::min(c.field.size(), sizeof system.text));
        systemLogRow(system, row);
        EXPECT_EQ(row.text, c.stored) << c.field;
        EXPECT_EQ(row.id, 10004);
        EXPECT_EQ(row.time, localTime(2026, 3, 1, 12, 30, 45));
        EXPECT_EQ(row.text, encodeUtf8Lenient(systemLogEntry(system).text)) << c.field;

        EventLogRecord event;
        event.time = system.time;
        event.eventType = 3;
        std::memcpy(event.text, system.text, sizeof event.text);
        eventLogRow(event, row);
        EXPECT_EQ(row.text, c.stored) << c.field;
        EXPECT_EQ(row.id, 3);
    }
}

TEST(LogRowTest, DiskEventsAndWrappingIdsAsTheEntriesHaveThem)
{
    useFixedZone();
    EventLogRecord disk;
    disk.eventType = 13;
    const u32 kind = 6, number = 4;
    std::memcpy(disk.text, &kind, 4);
    std::memcpy(disk.text + 4, &number, 4);
    LogRow row;
    eventLogRow(disk, row);
    EXPECT_EQ(row.text, "RAID 5");
    EXPECT_EQ(row.id, 13);

    SystemLogRecord system;
    system.logType = 0xFFFFFFFFu;
    systemLogRow(system, row);
    EXPECT_EQ(row.id, 9999);
    EXPECT_EQ(row.id, systemLogEntry(system).id);
    EXPECT_EQ(row.time, systemLogEntry(system).time);
}

} // namespace
