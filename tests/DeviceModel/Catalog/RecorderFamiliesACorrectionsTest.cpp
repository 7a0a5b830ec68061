// Load-time corrections of the recorder families 90000, 100000, 102000, 110000, 120000, 250000 and
// 260000, from hand-made peer items. Every row checks admin tag 3 (whether the application asks
// the recorder for its logs) and the event set, whatever else its branch changes.
#include "DeviceModel/Catalog/RecorderFamiliesA.h"

#include "DeviceModel/Catalog/RecorderFamiliesAConstants.h"
#include "support/RecorderFamiliesATestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tavo;
using namespace Tavo::Testing;
using namespace Tavo::Testing::RecorderFamiliesA;

namespace {

// Copies of the two build identifiers as u16string, so that rows can take a prefix, append a unit
// or lower the last unit when they build stored build strings around them.
const std::u16string kA(kRecorderBuildIdentifierA);
const std::u16string kB(kRecorderBuildIdentifierB);

// The identifier with its last code unit one lower: the same length, ordered just below.
std::u16string justBelow(std::u16string text)
{
    // Lowers only the last code unit, so the length stays the same and a lexicographic compare
    // puts the result just below: u"1.2.3" gives u"1.2.2". The text must not be empty, since
    // back() on an empty string is undefined.
    --text.back();
    return text;
}

// What a peer stores. The defaults leave admin tags 1 to 3 clear and the text-in search flag 0,
// so every repair shows, and store an empty search set.
struct Stored {
    // The product code chain, family code first and narrower codes after, as in {90000, 91000,
    // 91001}; item passes it to ProductItem and readThroughStream passes it to
    // createVideoServerProductInfo.
    std::vector<u32> codes;
    // The OEM value the branches test; the rows use 0, 140, 200, 240, 280 and 360.
    u32 oem = 0;
    // The default is a version no row singles out, so rows that keep it are the "another version"
    // cases against 1.0.0, 1.1.0 and 1.2.x.
    std::u16string sw = u"2.0.0";
    // An empty build is what the rows call "below A" and "below B" when no build is set.
    std::u16string build = u"";
    // An empty set leaves key 7 out of record 67 altogether, which is the case the rows call
    // "empty search set" and which the fill branch answers.
    std::vector<u32> search = {};
    // Goes to record 70 key 1; an empty list leaves that key out. E0 spells out this default, so
    // "ev=" E0 means the event set came through unchanged.
    std::vector<u32> events = {1, 203, 300, 200005, 300003, 300004};
    // Each code becomes one object holding byte 1 in record 72 key 1, so {4, 7} gives two objects.
    std::vector<u32> audio = {7};
    // Admin tags 2 and 3 land at keys 2 and 3 of record 73.
    u32 admin2 = 0;
    bool admin3 = false;
    // Key 1 of record 74.
    u32 textInSearch = 0;
    // Keys 1 to 6 of record 61, in that order; item reads counts[t - 1] for t from 1 to 6, so the
    // vector must hold at least six values.
    std::vector<u32> counts = {4, 4, 1, 4, 1, 4};
    // Keys 2 and 7 of record 62.
    u32 access2 = 10;
    u32 access7 = 0;
    // Key 3 of record 65; search4 is key 4 of record 67.
    bool watch3 = true;
    bool search4 = false;
    // The tags among keys 1 to 14 of record 40 whose flag is set; the default sets 1 to 4 and
    // clears 5 to 14.
    std::vector<u32> accessableTrue = {1, 2, 3, 4};
    // Bytes at keys 15 and 16 of record 40, checked as ac15 and ac16.
    u32 accessable15 = 0;
    u32 accessable16 = 0;
};

// Turns a Stored into a peer item: each field lands at a fixed key of a fixed record, and every
// other key holds a constant. A row therefore changes only the values its branch reads.
ProductItem item(const Stored& s)
{
    // Fourteen flags first, then the two bytes, so record 40 always carries keys 1 to 16.
    std::vector<Item> accessable;
    for (u8 t = 1; t <= 14; ++t)
        accessable.push_back(flag(
            t, std::find(s.accessableTrue.begin(), s.accessableTrue.end(), t) != s.accessableTrue.end()));
    accessable.push_back(byte(15, s.accessable15));
    accessable.push_back(byte(16, s.accessable16));
    std::vector<Item> counts;
    for (u8 t = 1; t <= 6; ++t)
        counts.push_back(byte(t, s.counts[t - 1]));
    // The fixed part of the search record; key 7 is appended only below, so an empty Stored.search
    // means the key is absent, not present with an empty list.
    std::vector<Item> search
        = {byte(1, 2), byte(2, 0), byte(3, 2), flag(4, s.search4), flag(5, true), flag(6, true), byte(8, 0)};
    if (!s.search.empty())
        search.push_back(dwords(7, s.search));
    // Byte 2 is always present, so record 70 exists even when the event list is empty.
    std::vector<Item> events = {byte(2, 0)};
    if (!s.events.empty())
        events.push_back(dwords(1, s.events));
    // One inner item list per audio code; an empty Stored.audio gives key 1 with no objects.
    std::vector<std::vector<Item>> audio;
    for (const u32 code : s.audio)
        audio.push_back({byte(1, code)});
    // Every record is written with all its keys, and the 2 is the same key that readThroughStream
    // passes to archive and readObject.
    return ProductItem(2, s.codes)
        .oem(s.oem)
        .sw(s.sw)
        .build(s.build)
        .record(40, accessable)
        .record(61, counts)
        .record(62,
            {byte(1, 2), byte(2, s.access2), byte(3, 2), byte(4, 0), byte(5, 1), byte(6, 1),
                dword(7, s.access7)})
        .record(65,
            {flag(1, false), flag(2, false), flag(3, s.watch3), byte(4, 1), flag(5, false), flag(6, false),
                byte(7, 0), byte(8, 0)})
        .record(67, search)
        .record(70, events)
        .record(72, {objects(1, audio)})
        .record(73,
            {flag(1, false), byte(2, s.admin2), flag(3, s.admin3), flag(4, false), flag(5, false),
                flag(6, false), byte(7, 0), byte(8, 0), flag(10, false), byte(11, 0), byte(12, 1),
                byte(13, 0), word(14, 0), byte(15, 5)})
        .record(74, {byte(1, s.textInSearch), flag(2, false), flag(3, false)})
        // The records no correction reads, so that nothing of a block is left over from construction.
        .record(41, {byte(1, 0)})
        .record(60, {flag(1, true), flag(2, false), byte(3, 0)})
        .record(63, {flag(1, true)})
        .record(64, {flag(1, true), byte(2, 4)})
        .record(66, {flag(1, false), flag(2, false), flag(3, false)})
        .record(68,
            {byte(1, 2), flag(2, true), flag(3, true), flag(4, true), flag(5, true), flag(6, false),
                flag(7, true), flag(8, false), flag(9, false)})
        .record(69, {byte(1, 1)})
        .record(71, {objects(1, {{byte(1, 4), flag(3, false)}})})
        .record(75, {byte(1, 2)})
        .record(80,
            {byte(1, 1), byte(2, 2), byte(3, 3), byte(4, 4), byte(5, 5), byte(6, 6), byte(7, 7), byte(8, 8),
                byte(9, 9), byte(10, 10), flag(11, false)});
}

// One case for checkRows: a stored peer, the keys a read of it must show, and what a second read
// must show.
struct Row {
    // Passed to SCOPED_TRACE, so a failure names the row.
    const char* what;
    Stored stored;
    // Must name ad3 and ev; see rowValue for the keys.
    std::string expected;
    // The search set that a second read of the first read's product gives, where the first read
    // filled it with codes that the non-empty branch drops; empty: the second read changes nothing.
    std::string reread = {};
};

// The same read through the stream form: a plain category object takes the item without any
// correction, and its stream form is read into the class the factory builds.
std::unique_ptr<ZelProductInfo> readThroughStream(const Stored& s, bool hybrid)
{
    // A plain category object of the same kind the direct read produced, so the stream form starts
    // from an object of the matching category.
    std::unique_ptr<ZelProductInfo> plain;
    if (hybrid)
        plain = std::make_unique<ZelProductInfo_HybridDVR>(1, 0, 0, ZelString(u""));
    else
        plain = std::make_unique<ZelProductInfo_DVR>(1, 0, 0, ZelString(u""));
    // The item is archived under key 2 and read back under the same key into plain.
    ArchiveReader reader(item(s).archive(2));
    reader.archive().readObject(2, *plain);
    // The target is built from the codes and OEM alone; its corrections can only come from
    // readFrom on the stream, which is what checkRows compares against the direct read.
    auto target = createVideoServerProductInfo(s.codes, s.oem, ZelString(u"N"));
    ByteStream stream(streamForm(*plain));
    target->readFrom(stream.stream());
    return target;
}

// For each row, runs three checks in order: the direct read against the expected keys, the stream
// read against the direct read, and a second read of the product against the first.
void checkRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string& expected = row.expected;
        // These are ASSERTs in a void helper, so a row that lacks ad3= or ev= returns from
        // checkRows and skips every row after it, not just that one.
        ASSERT_NE(expected.find("ad3="), std::string::npos);
        ASSERT_NE(expected.find("ev="), std::string::npos);
        // The direct read of the peer item, where the load-time corrections run.
        const auto read = item(row.stored).read();
        ASSERT_NE(read, nullptr);
        // A reference dynamic_cast throws std::bad_cast when the read object is not a video
        // server, and gtest reports that as a failure of the test.
        const auto& server = dynamic_cast<const ZelProductInfo_VideoServer&>(*read);
        EXPECT_EQ(rowMismatches(server, expected), "");

        // The stream form runs the same corrections.
        const bool hybrid = dynamic_cast<const ZelProductInfo_HybridDVR*>(read.get()) != nullptr;
        const auto streamed = readThroughStream(row.stored, hybrid);
        // The whole capability text must match, not only the keys the row names.
        EXPECT_EQ(capsText(*streamed), capsText(*read));

        // A second read of what the first one gave changes nothing but the dropped codes.
        const auto reread = readBack(*read);
        ASSERT_NE(reread, nullptr);
        // No reread string means the second read must leave every record exactly as the first read
        // left it.
        if (row.reread.empty()) {
            EXPECT_EQ(capsText(*reread), capsText(*read));
        } else {
            const auto& again = dynamic_cast<const ZelProductInfo_VideoServer&>(*reread);
            EXPECT_EQ(rowMismatches(again, row.reread), "");
            EXPECT_EQ(capsTextWithout(*reread, 67), capsTextWithout(*read, 67));
        }
    }
}

// The default event list of Stored, kept as a macro so that it joins with the literal text of each
// expected string.
#define E0 "{1,203,300,200005,300003,300004}"

// Covers the 90000 chains: the codec repair on the bare family, the 90001 to 90003 admin and
// search fill branches, the 91000, 92000 and 93000 sub-families with their version and OEM cases,
// and stored values that must survive.
TEST(RecorderFamiliesACorrections, Family90000)
{
    // The version the 92001 and 93002 rows single out; "1.0.0 " with a trailing space must not
    // count as it.
    const std::u16string v100 = u"1.0.0";
    // Within one family the expected fill sets differ: 90002 has no 203 or 300, and 91001 at OEM
    // 200 has 300008, 300009 and three 1210000000-range codes while its events lose 300003 and
    // 300004.
    checkRows({
        {"bare 90000: only the codec repair", {.codes = {90000}, .audio = {1, 4}},
            "au={5} ad3=0 ad2=0 se={} a7=0 ev=" E0},
        {"unknown model: only the codec repair", {.codes = {90000, 90009}, .audio = {4}},
            "au={4} ad3=0 se={} a7=0 ev=" E0},
        {"91000 family: C90000 step 1 and nothing of C91000", {.codes = {90000, 91000}, .audio = {1}},
            "au={5} ad3=0 se={} a7=0 ev=" E0},
        {"90001, empty search set", {.codes = {90000, 90001}},
            "ad1=1 ad2=2 ad3=1 ti=2/0/0 a7=131039 au={7} ev=" E0
            " se={1,2,3,100,201,202,203,300,100002,200000,200001,200003,200005,300001,300002,300003,300004,"
            "400000}",
            "se={1,2,3,100,201,202,203,300,100002,200000,200001,200003,200005,300001,300002,300003,400000}"},
        {"90002, empty search set", {.codes = {90000, 90002}},
            "ad1=1 ad3=1 a7=131039 ev=" E0
            " se={1,2,3,100,201,202,100002,200000,200001,200003,200005,300003,300004,400000}",
            "se={1,2,3,100,201,202,100002,200000,200001,200003,200005,300003,400000}"},
        {"90003: no admin repair", {.codes = {90000, 90003}},
            "ad1=0 ad2=0 ad3=0 ti=0/0/0 a7=131039 ev=" E0
            " se={1,2,3,100,201,202,203,300,100002,200000,200001,200003,200005,300001,300002,300003,300004,"
            "400000}",
            "se={1,2,3,100,201,202,203,300,100002,200000,200001,200003,200005,300001,300002,300003,400000}"},
        {"90001, stored values kept",
            {.codes = {90000, 90001},
                .search = {1, 300004, 500},
                .admin2 = 1,
                .admin3 = true,
                .counts = {4, 4, 1, 4, 1, 0},
                .access7 = 5},
            "se={1,500} ad2=1 ad3=1 ti=0/0/0 a7=5 ev=" E0},
        {"91001 at OEM 200", {.codes = {90000, 91000, 91001}, .oem = 200},
            "ad3=1 ti=2/0/0 a7=131039 ev={1,203,300,200005} "
            "se={1,2,3,100,201,202,203,300,100002,200000,200001,"
            "200003,200005,300001,300002,300008,300009,400000,1210000000,1210000001,1210000002}"},
        {"91002, stored search set kept", {.codes = {90000, 91000, 91002}, .search = {5}},
            "ad3=1 se={5} a7=131039 ev=" E0},
        {"91101: only the tag-7 raise", {.codes = {90000, 91000, 91100, 91101}},
            "a7=98015 ad3=0 se={} ev=" E0},
        {"91101, stored tag 7 kept", {.codes = {90000, 91000, 91100, 91101}, .access7 = 5},
            "a7=5 ad3=0 ev=" E0},
        {"93001, empty search set", {.codes = {90000, 93000, 93001}},
            "a7=0 w3=1 ad3=1 ti=2/0/0 ev=" E0
            " se={1,2,3,100,201,202,203,300,100002,200000,200001,200003,200005,300001,300002,400000}"},
        {"93002 at 1.0.0 without 203 and 300", {.codes = {90000, 93000, 93002}, .sw = v100, .events = {1}},
            "w3=0 ad3=1 ev={1} "
            "se={1,2,3,100,201,202,100002,200000,200001,200003,200005,300001,300002,400000}"},
        {"93006: none of C93000", {.codes = {90000, 93000, 93006}, .sw = v100}, "w3=1 ad3=0 se={} ev=" E0},
        {"93004 at OEM 360", {.codes = {90000, 93000, 93004}, .oem = 360}, "ac15=1 ac16=0 ad3=1 ev=" E0},
        {"93005 at OEM 0", {.codes = {90000, 93000, 93005}}, "ac15=0 ad3=1 ev=" E0},
        {"93007 at OEM 360", {.codes = {90000, 93000, 93007}, .oem = 360}, "ac15=0 ad3=0 ev=" E0},
        {"92001 at 1.0.0: no admin repair in its chain", {.codes = {90000, 92000, 92001}, .sw = v100},
            "ac5=1 ac6=1 ac7=1 a2=3 ad3=0 ev=" E0
            " se={100,201,202,100002,200000,200001,200003,200005,400000}"},
        {"92001 at \"1.0.0 \"", {.codes = {90000, 92000, 92001}, .sw = u"1.0.0 "},
            "ac5=0 a2=10 ad3=0 ev=" E0 " se={100,201,202,100002,200000,200001,200003,200005,400000}"},
        {"92001 at 1.0.0 with access tag 2 of 2", {.codes = {90000, 92000, 92001}, .sw = v100, .access2 = 2},
            "a2=2 ad3=0 ev=" E0},
        {"92002 at OEM 360", {.codes = {90000, 92000, 92002}, .oem = 360},
            "ac15=1 ac16=0 se={} ad3=0 ev=" E0},
        {"92001 at OEM 360, stored search set", {.codes = {90000, 92000, 92001}, .oem = 360, .search = {7}},
            "ac15=1 se={7} ad3=0 ev=" E0},
        {"92101 at OEM 240", {.codes = {90000, 92000, 92100, 92101}, .oem = 240},
            "ac15=1 ac16=1 ad3=0 ev=" E0},
        {"92101 at OEM 360, stored 2 kept",
            {.codes = {90000, 92000, 92100, 92101}, .oem = 360, .accessable15 = 2},
            "ac15=2 ac16=1 ad3=0 ev=" E0},
        {"92101 at OEM 0", {.codes = {90000, 92000, 92100, 92101}}, "ac15=0 ac16=0 ad3=0 ev=" E0},
        {"92100 family at OEM 360", {.codes = {90000, 92000, 92100}, .oem = 360}, "ac15=0 ad3=0 ev=" E0},
    });
}

// Covers the 100000, 101000, 102000, 250000 and 260000 chains; the 250001 and 260001 rows expect
// the stored values back unchanged.
TEST(RecorderFamiliesACorrections, Families100000And102000)
{
    // Only the 100001 and 101001 rows use this version; their watch flag w3 comes out 0 and 1
    // respectively, so the version branch sits in 100001's chain.
    const std::u16string v100 = u"1.0.0";
    // The fill set shared by three rows. It has no 200005, unlike the 90000 fill, and those rows
    // give no reread string, so a second read must keep 300004 as well.
    const char* fill
        = " se={1,2,3,100,201,202,203,300,100002,200000,200001,200003,300001,300002,300003,300004,"
          "400000}";
    // The 102000 rows change only search flag s4; 102003 and the bare 102100 family leave it at 0.
    checkRows({
        {"100001 at 1.0.0",
            {.codes = {100000, 100001}, .sw = v100, .audio = {1, 7}, .counts = {8, 4, 1, 8, 4, 0}},
            std::string("w3=0 ad1=1 ad2=2 ad3=1 ti=2/0/0 au={7} s4=1 a7=524255 ev=" E0) + fill},
        {"100003 at another version", {.codes = {100000, 100003}},
            std::string("w3=1 ad2=0 ad3=0 ti=2/0/0 s4=1 a7=524255 ev=" E0) + fill},
        {"100002, stored values kept",
            {.codes = {100000, 100002},
                .search = {9},
                .audio = {4, 7},
                .textInSearch = 1,
                .access7 = 5,
                .search4 = true},
            "se={9} au={4,7} ti=1/0/0 a7=5 s4=1 ad3=0 ev=" E0},
        {"101001 at 1.0.0: C101000 has no admin repair",
            {.codes = {100000, 101000, 101001}, .sw = v100, .audio = {1, 7}},
            std::string("w3=1 ad3=0 ti=2/0/0 au={7} s4=1 a7=524255 ev=" E0) + fill},
        {"101000 family", {.codes = {100000, 101000}, .audio = {1, 7}},
            "ti=0/0/0 se={} au={1,7} s4=0 a7=0 ad3=0 ev=" E0},
        {"100000 family", {.codes = {100000}, .sw = v100}, "w3=1 ti=0/0/0 se={} s4=0 a7=0 ad3=0 ev=" E0},
        {"102001: the search flag only", {.codes = {102000, 102001}, .audio = {1, 4, 7}},
            "s4=1 au={1,4,7} se={} ad3=0 a7=0 ev=" E0},
        {"102002", {.codes = {102000, 102002}}, "s4=1 ad3=0 ev=" E0},
        {"102003: none", {.codes = {102000, 102003}}, "s4=0 ad3=0 ev=" E0},
        {"102101", {.codes = {102000, 102100, 102101}}, "s4=1 ad3=0 ev=" E0},
        {"102102", {.codes = {102000, 102100, 102102}}, "s4=1 ad3=0 ev=" E0},
        {"102100 family", {.codes = {102000, 102100}}, "s4=0 ad3=0 ev=" E0},
        {"250001: taken as stored", {.codes = {250000, 250001}, .sw = v100, .audio = {1}},
            "s4=0 ad3=0 se={} au={1} ti=0/0/0 a7=0 ev=" E0},
        {"260001: taken as stored", {.codes = {260000, 260001}, .audio = {1}},
            "s4=0 ad3=0 se={} au={1} ev=" E0},
    });
}

// The hybrid block's relay list is the peer's: an item without key 81 has none.
TEST(RecorderFamiliesACorrections, HybridRelaysComeFromThePeer)
{
    // One chain from the 102000 family and one from the 260000 family, both expected to read as
    // hybrid objects with a relay record 81.
    for (const std::vector<u32>& codes :
        {std::vector<u32> {102000, 102001}, std::vector<u32> {260000, 260001}}) {
        SCOPED_TRACE(codesText(codes));
        // item() writes no record 81, so the relay line of the read must be empty.
        const auto read = item({.codes = codes}).read();
        EXPECT_EQ(capsLine(*read, 81), "");
        // The same item with record 81 added as bytes {1, 0}, which must come through unchanged.
        const auto kept = item({.codes = codes}).record(81, {bytes(1, {1, 0})}).read();
        EXPECT_EQ(capsLine(*kept, 81), "1={1,0}");
    }
}

// Covers the 110000 chains and their 111000 and 111100 sub-families: version, OEM and alarm-in
// count cases, build identifier bounds, and fill sets listed in a different order from the 90000
// ones.
TEST(RecorderFamiliesACorrections, Family110000)
{
    // The version at which 110001 and 111001 clear w3 and take audio down to {7}; "1.1.0 " with a
    // trailing space keeps w3 at 1.
    const std::u16string v110 = u"1.1.0";
    // In the build rows, a build below A drops 202 and 300004 from a stored set and keeps 5, while
    // A itself or A with a unit appended keeps 202. The first six units of A count as below, since
    // a proper prefix orders below the full string.
    checkRows({
        {"110001, stored search set",
            {.codes = {110000, 110001}, .search = {202, 300004, 1}, .audio = {4, 7}},
            "se={1} ad1=1 ad2=2 ad3=1 au={7} ev=" E0},
        {"110001, empty search set without 300 among the events",
            {.codes = {110000, 110001}, .events = {1, 200005}},
            "ad3=1 ev={1,200005} "
            "se={1,2,100,201,202,203,300001,300002,400000,3,100002,200000,200001,200003,200005,"
            "300003,300004}",
            "se={1,2,100,201,203,300001,300002,400000,3,100002,200000,200001,200003,200005,300003}"},
        {"110001 at OEM 280", {.codes = {110000, 110001}, .oem = 280, .events = {200005, 300}},
            "ad3=1 ev={300} "
            "se={1,2,100,201,202,203,300,300001,300002,400000,3,100002,200000,200001,200003,300003,300004}",
            "se={1,2,100,201,203,300,300001,300002,400000,3,100002,200000,200001,200003,300003}"},
        {"110001 at 1.1.0", {.codes = {110000, 110001}, .sw = v110, .search = {1}, .audio = {10}},
            "w3=0 au={7} ad3=1 ev=" E0},
        {"110001 at \"1.1.0 \"",
            {.codes = {110000, 110001}, .sw = u"1.1.0 ", .search = {1}, .audio = {7, 10}},
            "w3=1 au={7,10} ad3=1 ev=" E0},
        {"110001, text-in repair needs text inputs",
            {.codes = {110000, 110001}, .search = {1}, .counts = {4, 4, 1, 4, 1, 0}},
            "ti=0/0/0 ad3=1 ev=" E0},
        {"110002: none", {.codes = {110000, 110002}, .sw = v110, .audio = {4, 7}},
            "w3=1 se={} au={4,7} ad3=0 ev=" E0},
        {"110000 family", {.codes = {110000}, .audio = {4}}, "au={4} se={} ad3=0 ev=" E0},
        {"111001 at 1.1.0, OEM 240",
            {.codes = {110000, 111000, 111001},
                .oem = 240,
                .sw = v110,
                .search = {1},
                .events = {200005, 300},
                .audio = {4, 7}},
            "ac3=0 ac4=0 w3=0 cnt=4/4/1/4/2/4 au={7} ad3=1 ev={300}"},
        {"111001 at another version, OEM 240",
            {.codes = {110000, 111000, 111001}, .oem = 240, .search = {1}, .events = {200005, 300}},
            "ac3=1 ac4=1 w3=1 cnt=4/4/1/4/2/4 ad3=1 ev={200005,300}"},
        {"111001 at 1.1.0, OEM 280",
            {.codes = {110000, 111000, 111001}, .oem = 280, .sw = v110, .search = {1}, .events = {200005}},
            "ac3=1 ad3=1 ev={}"},
        {"111001 at 1.1.0, OEM 140",
            {.codes = {110000, 111000, 111001}, .oem = 140, .sw = v110, .search = {1}, .events = {200005, 1}},
            "ad3=1 ev={1}"},
        {"111002 at 1.1.0, alarm-in 8",
            {.codes = {110000, 111000, 111002}, .sw = v110, .search = {1}, .counts = {8, 4, 1, 8, 1, 8}},
            "cnt=8/4/1/16/2/8 ad3=1 ev=" E0},
        {"111001 at 1.1.0, alarm-in 8",
            {.codes = {110000, 111000, 111001}, .sw = v110, .search = {1}, .counts = {8, 4, 1, 8, 1, 8}},
            "cnt=8/4/1/8/2/8 ad3=1 ev=" E0},
        {"111001, empty search set", {.codes = {110000, 111000, 111001}, .events = {300, 200005}},
            "ad3=1 ev={300,200005} "
            "se={1,2,100,201,203,300,300001,300002,400000,3,100002,200000,200001,200003,"
            "200005,300003}"},
        {"111001, empty build (below A)", {.codes = {110000, 111000, 111001}, .search = {202, 300004, 5}},
            "se={5} ad3=1 ev=" E0},
        {"111001, build a prefix of A",
            {.codes = {110000, 111000, 111001}, .build = kA.substr(0, 6), .search = {202, 300004, 5}},
            "se={5} ad3=1 ev=" E0},
        {"111002, build below A",
            {.codes = {110000, 111000, 111002}, .build = justBelow(kA), .search = {202, 300004, 5}},
            "se={5} ad3=1 ev=" E0},
        {"111001, build A", {.codes = {110000, 111000, 111001}, .build = kA, .search = {202, 300004, 5}},
            "se={202,5} ad3=1 ev=" E0},
        {"111001, build above A",
            {.codes = {110000, 111000, 111001}, .build = kA + u"1", .search = {202, 300004, 5}},
            "se={202,5} ad3=1 ev=" E0},
        {"alias 111003: none", {.codes = {110000, 111000, 111003}, .sw = v110, .audio = {4, 7}},
            "se={} au={4,7} cnt=4/4/1/4/1/4 w3=1 ad3=0 ev=" E0},
        {"111000 family", {.codes = {110000, 111000}, .audio = {4}}, "au={4} se={} ad3=0 ev=" E0},
        {"111101 at 1.2.2", {.codes = {110000, 111000, 111100, 111101}, .sw = u"1.2.2", .search = {1}},
            "ac15=1 ac16=1 ad1=1 ad2=2 ad3=1 ti=2/0/0 ev=" E0},
        {"111101 at 1.2.0, stored 3 kept",
            {.codes = {110000, 111000, 111100, 111101}, .sw = u"1.2.0", .search = {1}, .accessable16 = 3},
            "ac15=1 ac16=3 ad3=1 ev=" E0},
        {"111101 at 1.2.1", {.codes = {110000, 111000, 111100, 111101}, .sw = u"1.2.1", .search = {1}},
            "ac15=0 ac16=0 ad3=1 ev=" E0},
        {"111101 at 1.1.0", {.codes = {110000, 111000, 111100, 111101}, .sw = v110, .search = {1}},
            "w3=0 ad3=1 ev=" E0},
        {"111101 at 1.0.1, OEM 240",
            {.codes = {110000, 111000, 111100, 111101},
                .oem = 240,
                .sw = u"1.0.1",
                .search = {1},
                .events = {1, 200005, 300005, 300006, 300007}},
            "ad3=1 ev={1}"},
        {"111101 at 1.0.3, OEM 240",
            {.codes = {110000, 111000, 111100, 111101},
                .oem = 240,
                .sw = u"1.0.3",
                .search = {1},
                .events = {1, 200005, 300005}},
            "ad3=1 ev={1,200005,300005}"},
        {"111101 at 1.0.0, OEM 0",
            {.codes = {110000, 111000, 111100, 111101}, .sw = u"1.0.0", .search = {1}, .events = {200005}},
            "ad3=1 ev={200005}"},
        {"111101, build below B",
            {.codes = {110000, 111000, 111100, 111101}, .search = {202, 300004, 5}, .audio = {10}},
            "se={5} au={7} ad3=1 ev=" E0},
        {"111101, build B",
            {.codes = {110000, 111000, 111100, 111101},
                .build = kB,
                .search = {202, 300004, 5},
                .audio = {4, 7}},
            "se={202,5} au={4,7} ad3=1 ev=" E0},
        {"111101, empty search set, build below B",
            {.codes = {110000, 111000, 111100, 111101}, .build = u"A", .events = {200005}},
            "ad3=1 ev={200005} "
            "se={1,2,100,201,202,203,300,300001,300002,400000,3,100002,200000,200001,200003,200005,"
            "300003,300004}",
            "se={1,2,100,201,203,300,300001,300002,400000,3,100002,200000,200001,200003,200005,300003}"},
        {"111101, empty search set, build above B",
            {.codes = {110000, 111000, 111100, 111101}, .build = kB + u"0", .events = {1}},
            "ad3=1 ev={1} se={1,2,100,201,202,203,300,300001,300002,400000,3,100002,200000,200001,200003,"
            "300003,300004}",
            "se={1,2,100,201,202,203,300,300001,300002,400000,3,100002,200000,200001,200003,300003}"},
        {"111101, empty search set, empty build", {.codes = {110000, 111000, 111100, 111101}, .events = {1}},
            "ad3=1 ev={1} se={1,2,100,201,202,203,300,300001,300002,400000,3,100002,200000,200001,200003,"
            "300003,300004}",
            "se={1,2,100,201,203,300,300001,300002,400000,3,100002,200000,200001,200003,300003}"},
        {"111301: none of the chain", {.codes = {110000, 111000, 111100, 111300, 111301}, .audio = {10}},
            "se={} au={10} ad3=0 ev=" E0},
        {"111100 family", {.codes = {110000, 111000, 111100}, .audio = {10}}, "se={} au={10} ad3=0 ev=" E0},
        {"111201, stored search set, no admin repair",
            {.codes = {110000, 111000, 111200, 111201}, .search = {202, 300004, 5}, .audio = {10}},
            "se={5} au={7} ad3=0 ad2=0 ev=" E0},
        {"111202, empty search set", {.codes = {110000, 111000, 111200, 111202}, .audio = {4, 7}},
            "au={4,7} ad3=0 ev=" E0
            " se={1,2,100,201,202,300001,300002,400000,3,100002,200000,200001,200003,200005,300003,300004}",
            "se={1,2,100,201,300001,300002,400000,3,100002,200000,200001,200003,200005,300003}"},
        {"111200 family", {.codes = {110000, 111000, 111200}, .audio = {10}}, "se={} au={10} ad3=0 ev=" E0},
    });
}

// Covers 120001 to 120004; 120003 halves count 2 from 4 to 2 and 120004 changes nothing.
TEST(RecorderFamiliesACorrections, Family120000)
{
    // The 120001 fill set lacks 300004, so that row needs no reread string: a second read drops
    // nothing.
    checkRows({
        {"120003, audio-in 4",
            {.codes = {120000, 120003},
                .search = {202, 300004, 5},
                .audio = {4, 7},
                .counts = {4, 4, 1, 8, 2, 4}},
            "cnt=4/2/1/8/2/4 se={5} au={7} ad1=1 ad2=2 ad3=1 ev=" E0},
        {"120001 at 1.1.0, empty search set", {.codes = {120000, 120001}, .sw = u"1.1.0", .audio = {10}},
            "w3=0 au={7} ad3=1 ti=2/0/0 ev=" E0
            " se={1,2,100,201,203,300,300001,300002,400000,3,100002,200000,200001,200003,200005,300003}"},
        {"120002 at another version", {.codes = {120000, 120002}, .sw = u"1.1", .search = {1}},
            "w3=1 ad3=1 ev=" E0},
        {"120004: none", {.codes = {120000, 120004}, .audio = {4, 7}, .counts = {8, 4, 1, 8, 2, 8}},
            "cnt=8/4/1/8/2/8 se={} au={4,7} ad3=0 ev=" E0},
        {"120000 family", {.codes = {120000}, .counts = {8, 4, 1, 8, 2, 8}}, "cnt=8/4/1/8/2/8 ad3=0 ev=" E0},
    });
}

// Models that keep their block's records when the peer leaves them out: the corrections then work
// on the block's values (a read 90002 always has admin tag 1, which its constructor clears).
TEST(RecorderFamiliesACorrections, AbsentRecordsKeepTheBlock)
{
    // One model and the keys its read must show, with no stored values.
    struct Case {
        std::vector<u32> codes;
        const char* expected;
    };
    // Each code chain here is one whose block values differ from item()'s defaults in the keys
    // named, for example a7=64991 for 90002 against 131039 when a full item is read.
    const Case cases[] = {
        {{90000, 90002},
            "ad1=1 ad3=1 a7=64991 se={1,2,3,100,201,202,100002,200000,200001,200003,200005,300003,"
            "400000}"},
        // The block's set holds 202, so the non-empty branch drops it below build identifier A.
        {{110000, 111000, 111001}, "ns=16 ad3=1"},
        {{110000, 111000, 111200, 111201}, "ns=14 ad3=1"},
        {{120000, 120001}, "ns=18 ad3=1"},
    };
    // Each chain is read in turn under its own trace.
    for (const Case& c : cases) {
        SCOPED_TRACE(codesText(c.codes));
        // ProductItem without any record() call carries only the codes, so every value the
        // corrections test comes from the block that the factory builds.
        const auto read = ProductItem(2, c.codes).read();
        ASSERT_NE(read, nullptr);
        // Only the keys named in the case are compared; there is no stream or second-read check
        // for these models.
        EXPECT_EQ(rowMismatches(dynamic_cast<const ZelProductInfo_VideoServer&>(*read), c.expected), "");
    }
}

} // namespace
