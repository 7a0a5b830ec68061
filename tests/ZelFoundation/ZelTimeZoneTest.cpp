/*
 * Checks the zone table built into ZelFoundation. It tests that all 386 rows load into the boost
 * tz database returned by zoneDatabase(), that selected rows parse to the expected names, offsets
 * and 2024 transitions, and how ZelTimeZone reports them. dstState is 2 for a zone without
 * daylight saving; for one with it, the state is 1 when the constructor's second argument is true
 * and 0 when it is false. toString prints 'used' only for state 1. The archive and stream tests
 * compare against hand-built bytes, and a read takes the stored state as it is, without consulting
 * the table.
 */
#include "ZelFoundation/ZelTimeZone.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelMemoryStream.h"
#include "ZelFoundation/ZelTimeZoneTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Tavo;
using boost::gregorian::date;
using boost::posix_time::hours;
using boost::posix_time::minutes;
using boost::posix_time::ptime;

namespace {

// Copies the bytes written so far, from buffer() up to size(), into a vector for comparison.
std::vector<u8> contents(const ZelMemoryStream& stream)
{
    return std::vector<u8>(stream.buffer(), stream.buffer() + stream.size());
}

// Appends the value least significant byte first, the order the archive writes its u32 fields.
void putU32(std::vector<u8>& out, u32 value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<u8>(value >> (8 * i)));
}

// Appends a 10-byte item header: key, type, the offset of the next sibling (0 for none), then the
// size. For a container, the callers pass the offset of its first child as the size.
void putItem(std::vector<u8>& out, u8 key, u8 type, u32 next, u32 size)
{
    out.push_back(key);
    out.push_back(type);
    putU32(out, next);
    putU32(out, size);
}

// An archive holding one zone under key 3: container 3 at 30, the id's container (item 1) at 40
// with its UINT16 length at 50 and its 13 UTF-8 bytes (BINARY) at 62, the state (UINT8) at 85.
std::vector<u8> zoneArchive(const std::string& id13, u8 state)
{
    // Header: five marker bytes padded with zeros to 20 bytes, as ZelArchive writes it.
    std::vector<u8> out = {0x47, 0x91, 0x56, 0x63, 0x01};
    out.resize(20, 0);
    // Offsets are absolute. The root at 20 points to container 3 at 30, which points to item 1 at
    // 40; its children start at 50 and its next sibling, the state, is at 85.
    putItem(out, 0, 0, 0, 30);
    putItem(out, 3, 0, 0, 40);
    putItem(out, 1, 0, 85, 50);
    putItem(out, 1, 5, 62, 2);
    // The UINT16 value is the id length, 13, little-endian.
    out.insert(out.end(), {0x0D, 0x00});
    // id13 must be exactly 13 bytes: 62 + 10 + 13 = 85, where the state item sits, so any other
    // length breaks the fixed offsets.
    putItem(out, 2, 12, 0, 13);
    out.insert(out.end(), id13.begin(), id13.end());
    putItem(out, 2, 3, 0, 1);
    out.push_back(state);
    return out;
}

// Parses the bytes as an archive and reads container 3 into a zone first built as Asia/Tokyo, so
// the results show what the read replaced.
ZelTimeZone readZone(std::vector<u8>& bytes)
{
    ZelMemoryStream stream(bytes.data(), static_cast<u32>(bytes.size()), static_cast<u32>(bytes.size()));
    ZelArchive archive;
    archive.attach(stream, false);
    ZelTimeZone zone(u"Asia/Tokyo", true);
    EXPECT_TRUE(archive.readObject(3, zone));
    return zone;
}

TEST(ZelTimeZoneTest, EveryRowOfTheTableLoads)
{
    // Both the table rows and the regions the database holds must number 386, and 155 of those
    // regions carry daylight saving.
    EXPECT_EQ(zoneTableRows().size(), 386u);
    const std::vector<std::string> regions = zoneDatabase().region_list();
    EXPECT_EQ(regions.size(), 386u);
    const auto withDst = std::count_if(regions.begin(), regions.end(),
        [](const std::string& id) { return zoneDatabase().time_zone_from_region(id)->has_dst(); });
    EXPECT_EQ(withDst, 155);
}

TEST(ZelTimeZoneTest, RowsGivenInFullAreParsedAsWritten)
{
    struct Row {
        const char* id;
        const char* stdAbbrev;
        const char* stdName;
        const char* dstAbbrev;
        const char* dstName;
        int minutesFromGmt;
        int dstMinutes;
        ptime start2024;
        ptime end2024;
    };
    // A default ptime is not-a-date-time, used for rows without daylight saving; those rows skip
    // the transition checks.
    const ptime none;
    // Lord Howe shifts by only 30 minutes. In the southern zones, the 2024 start date falls after
    // the end date because daylight saving spans the new year.
    const Row rows[] = {
        {"Africa/Abidjan", "GMT", "GMT", "", "", 0, 0, none, none},
        {"Asia/Tokyo", "JST", "JST", "", "", 540, 0, none, none},
        {"America/New_York", "EST", "Eastern Standard Time", "EDT", "Eastern Daylight Time", -300, 60,
            ptime(date(2024, 3, 10), hours(2)), ptime(date(2024, 11, 3), hours(2))},
        {"Europe/London", "GMT", "GMT", "BST", "BST", 0, 60, ptime(date(2024, 3, 31), hours(1)),
            ptime(date(2024, 10, 27), hours(2))},
        {"Australia/Lord_Howe", "LHST", "LHST", "LHST", "LHST", 630, 30, ptime(date(2024, 10, 27), hours(2)),
            ptime(date(2024, 3, 31), hours(2))},
        {"Pacific/Chatham", "CHAST", "CHAST", "CHADT", "CHADT", 765, 60,
            ptime(date(2024, 10, 6), hours(2) + minutes(45)),
            ptime(date(2024, 3, 17), hours(3) + minutes(45))},
        {"America/Indianapolis", "EST", "EST", "", "", -300, 0, none, none},
        {"UTC+12", "GMT", "GMT", "", "", 720, 0, none, none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const auto zone = zoneDatabase().time_zone_from_region(row.id);
        ASSERT_TRUE(zone);
        EXPECT_EQ(zone->std_zone_abbrev(), row.stdAbbrev);
        EXPECT_EQ(zone->std_zone_name(), row.stdName);
        EXPECT_EQ(zone->dst_zone_abbrev(), row.dstAbbrev);
        EXPECT_EQ(zone->dst_zone_name(), row.dstName);
        // minutesFromGmt is the standard offset, for example -300 for New York, not the summer
        // one.
        EXPECT_EQ(ZelTimeZone::minutesFromGmt(ZelString(row.id)), row.minutesFromGmt);
        const bool hasDst = row.dstMinutes != 0;
        EXPECT_EQ(zone->has_dst(), hasDst);
        // Built with true, a zone with daylight saving reports 1; a zone without it reports 2
        // either way.
        EXPECT_EQ(ZelTimeZone(ZelString(row.id), true).dstState(), hasDst ? 1u : 2u);
        if (hasDst) {
            EXPECT_EQ(zone->dst_offset(), minutes(row.dstMinutes));
            EXPECT_EQ(zone->dst_local_start_time(2024), row.start2024);
            EXPECT_EQ(zone->dst_local_end_time(2024), row.end2024);
        }
    }
}

TEST(ZelTimeZoneTest, OffsetAndDaylightSavingOfEveryOffsetGroup)
{
    struct Case {
        const char16_t* id;
        int minutes;
        bool hasDst;
    };
    // One identifier of each group (offset, with or without daylight saving), and rows that carry
    // rules without a daylight abbreviation.
    const Case cases[] = {
        {u"UTC-12", -720, false},
        {u"UTC-11", -660, false},
        {u"Pacific/Tahiti", -600, false},
        {u"America/Adak", -600, true},
        {u"Pacific/Marquesas", -570, false},
        {u"Pacific/Gambier", -540, false},
        {u"America/Yakutat", -540, true},
        {u"Pacific/Pitcairn", -480, false},
        {u"America/Whitehorse", -480, true},
        {u"America/Phoenix", -420, false},
        {u"America/Yellowknife", -420, true},
        {u"Pacific/Galapagos", -360, false},
        {u"Pacific/Easter", -360, true},
        {u"America/Rio_Branco", -300, false},
        {u"America/Indiana/Knox", -300, false},
        {u"America/Thunder_Bay", -300, true},
        {u"America/Tortola", -240, false},
        {u"America/Thule", -240, false},
        {u"Atlantic/Stanley", -240, true},
        {u"America/St_Johns", -210, true},
        {u"America/Rosario", -180, false},
        {u"America/Sao_Paulo", -180, true},
        {u"UTC-02", -120, false},
        {u"Atlantic/Cape_Verde", -60, false},
        {u"Atlantic/Azores", -60, true},
        {u"UTC", 0, false},
        {u"Atlantic/Canary", 0, true},
        {u"Africa/Tunis", 60, false},
        {u"Europe/Zurich", 60, true},
        {u"Europe/Vilnius", 120, false},
        {u"Europe/Zaporozhye", 120, true},
        {u"Asia/Qatar", 180, false},
        {u"Europe/Moscow", 180, true},
        {u"Asia/Tehran", 210, false},
        {u"Indian/Reunion", 240, false},
        {u"Europe/Samara", 240, true},
        {u"Asia/Kabul", 270, false},
        {u"Indian/Maldives", 300, false},
        {u"Asia/Yekaterinburg", 300, true},
        {u"Asia/Calcutta", 330, false},
        {u"Asia/Katmandu", 345, false},
        {u"Asia/Qyzylorda", 360, false},
        {u"Asia/Omsk", 360, true},
        {u"Indian/Cocos", 390, false},
        {u"Indian/Christmas", 420, false},
        {u"Asia/Krasnoyarsk", 420, true},
        {u"Australia/Perth", 480, false},
        {u"Asia/Irkutsk", 480, true},
        {u"Asia/Seoul", 540, false},
        {u"Asia/Yakutsk", 540, true},
        {u"Australia/Darwin", 570, false},
        {u"Australia/Broken_Hill", 570, true},
        {u"Pacific/Yap", 600, false},
        {u"Australia/Sydney", 600, true},
        {u"Pacific/Ponape", 660, false},
        {u"Asia/Magadan", 660, true},
        {u"Pacific/Norfolk", 690, false},
        {u"Pacific/Wake", 720, false},
        {u"Pacific/Auckland", 720, true},
        {u"Pacific/Tongatapu", 780, false},
        {u"Pacific/Kiritimati", 840, false},
    };
    // Each id must exist in the database. With false as the second argument, a zone with daylight
    // saving reports 0 instead of 1, while zones without it report 2 either way.
    for (const Case& c : cases) {
        const ZelString id(c.id);
        SCOPED_TRACE(id.toUtf8());
        ASSERT_TRUE(zoneDatabase().time_zone_from_region(id.toUtf8()));
        EXPECT_EQ(ZelTimeZone::minutesFromGmt(id), c.minutes);
        EXPECT_EQ(ZelTimeZone(id, false).dstState(), c.hasDst ? 0u : 2u);
        EXPECT_EQ(ZelTimeZone(id, true).dstState(), c.hasDst ? 1u : 2u);
    }
}

TEST(ZelTimeZoneTest, TextShowsOffsetAndWhetherDaylightSavingIsUsed)
{
    EXPECT_EQ(ZelTimeZone(u"Asia/Tokyo", true).toString(),
        ZelString(u"id=Asia/Tokyo (min-from-gmt=540), dst=not-used"));
    EXPECT_EQ(ZelTimeZone(u"Europe/London", true).toString(),
        ZelString(u"id=Europe/London (min-from-gmt=0), dst=used"));
    // Built with false, St Johns has state 0 and prints not-used even though the zone has daylight
    // saving.
    EXPECT_EQ(ZelTimeZone(u"America/St_Johns", false).toString(),
        ZelString(u"id=America/St_Johns (min-from-gmt=-210), dst=not-used"));
}

TEST(ZelTimeZoneTest, UnknownIdentifierHasNoOffsetAndNoDaylightSaving)
{
    // Ids are matched exactly, so wrong case, a trailing space, an empty or an unknown id all miss
    // the table. The id is still kept as given, with offset 0 and state 2.
    for (const char16_t* id : {u"Mars/Olympus", u"", u"europe/london", u"Europe/London "}) {
        const ZelTimeZone zone(id, true);
        EXPECT_EQ(zone.id(), ZelString(id));
        EXPECT_EQ(zone.dstState(), 2u);
        EXPECT_EQ(ZelTimeZone::minutesFromGmt(id), 0);
    }
    EXPECT_EQ(ZelTimeZone(u"Mars/Olympus", true).toString(),
        ZelString(u"id=Mars/Olympus (min-from-gmt=0), dst=not-used"));
}

TEST(ZelTimeZoneTest, ArchiveFormHoldsTheIdObjectAndTheState)
{
    ZelMemoryStream stream(128, true);
    ZelArchive archive;
    archive.attach(stream, true);
    // Written with true, so London's state byte is 1.
    archive.writeObject(3, ZelTimeZone(u"Europe/London", true));
    std::vector<u8> expected = zoneArchive("Europe/London", 1);
    EXPECT_EQ(contents(stream), expected);

    const ZelTimeZone back = readZone(expected);
    EXPECT_EQ(back.id(), ZelString(u"Europe/London"));
    EXPECT_EQ(back.dstState(), 1u);
}

TEST(ZelTimeZoneTest, ArchiveReadTakesTheStoredStateWithoutLookup)
{
    // London with state 2: not what the table says, kept as stored.
    std::vector<u8> noDst = zoneArchive("Europe/London", 2);
    const ZelTimeZone london = readZone(noDst);
    EXPECT_EQ(london.dstState(), 2u);
    // The offset in the text still comes from a table lookup by id, which finds London's 0.
    EXPECT_EQ(london.toString(), ZelString(u"id=Europe/London (min-from-gmt=0), dst=not-used"));

    // A peer's identifier the table does not hold.
    std::vector<u8> unknown = zoneArchive("Europe/Londom", 1);
    // The unknown id keeps its stored state 1 and gets offset 0, like any id not in the table.
    const ZelTimeZone odd = readZone(unknown);
    EXPECT_EQ(odd.dstState(), 1u);
    EXPECT_EQ(odd.toString(), ZelString(u"id=Europe/Londom (min-from-gmt=0), dst=used"));
}

TEST(ZelTimeZoneTest, StreamFormIsTheIdThenOneStateByte)
{
    ZelMemoryStream stream(64, true);
    ZelTimeZone(u"Asia/Tokyo", false).writeTo(stream);
    const std::string id = "Asia/Tokyo";
    // Stream form: a u16 little-endian length of 10, the id's bytes, then the state byte, 2
    // because Tokyo has no daylight saving.
    std::vector<u8> expected = {0x0A, 0x00};
    expected.insert(expected.end(), id.begin(), id.end());
    expected.push_back(2);
    EXPECT_EQ(contents(stream), expected);

    stream.seek(0);
    // Starts as London with state 1 so the read is seen to overwrite both the id and the state.
    ZelTimeZone back(u"Europe/London", true);
    back.readFrom(stream);
    EXPECT_EQ(back.id(), ZelString(u"Asia/Tokyo"));
    EXPECT_EQ(back.dstState(), 2u);
}

} // namespace
