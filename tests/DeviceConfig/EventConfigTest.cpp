// Event configuration: its tables, the motion zone grid in its two forms, the audio entries in
// their two forms and the per-sub-category walk.
#include "DeviceConfig/EventConfig.h"
#include "ConfigTestKit.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "support/ConfigArchiveText.h"
#include "support/ConfigTableSuite.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace KestromTest;

namespace {

using Motion = EventConfig::Motion;
using MotionItem = Motion::MotionItem;
using Audio = EventConfig::Audio;

// Wraps text in braces to make it the body of a container item.
std::string in(const std::string& text)
{
    return "{" + text + "}";
}

// Default action text. Item 12 is an array that is left out while empty and appears only in the
// sample.
const std::string kAct = "1:U32=0 2:I32=-1 3:BOOL=false 4:U32=0 5:I8=-1 6:I8=-1 7:BOOL=false 8:U32=0 "
                         "9:BOOL=false 10:U8=0 11:U8=0 13:BOOL=false";
const std::string kActSample = "1:U32=1 2:I32=2 3:BOOL=true 4:U32=4 5:I8=5 6:I8=-6 7:BOOL=true 8:U32=8 "
                               "9:BOOL=true 10:U8=10 11:U8=11 12:U8[]=1,2 13:BOOL=true";

const std::string kAlarmInItem = R"(1:BOOL=false 2:STR="" 3:U8=0 4)" + in(kAct);
const std::string kAlarmInItemSample = R"(1:BOOL=true 2:STR="door" 3:U8=3 4)" + in(kActSample);
// With no entries, the alarm-in list item 1 is not written, and only item 2 remains.
const std::string kAlarmIn = "2:I8=-1";
const std::string kAlarmInSample = "1{1:U32=1 2" + in(kAlarmInItemSample) + "} 2:I8=3";

// A default motion entry has an empty grid, so neither grid item 2 nor item 9 is written.
const std::string kMotionItem = "1:BOOL=false 3:U32=1 4:U32=1 5:U32=1 6:U32=1 7:BOOL=false 8" + in(kAct);
const std::string kMotionItemSample
    = "1:BOOL=true 3:U32=3 4:U32=4 5:U32=5 6:U32=6 7:BOOL=true 8" + in(kActSample);
// Items 3 and 4 are the grid width and height that the section gives to its entries. Entry list 9
// is absent while the list is empty.
const std::string kMotion = "1:U16=0 2:U16=0 3:U16=0 4:U16=0 5:BOOL=false 6:I32=-1 7:U32=0 8:U32=0";
// Grid 3 x 2, cells (0, 0) and (1, 2): packed 0x0C in the older item, one byte per cell in item 9.
const std::string kMotionSample = "1:U16=1 2:U16=2 3:U16=3 4:U16=2 5:BOOL=true 6:I32=-6 7:U32=7 8:U32=8 "
                                  "9{1:U32=1 2{1:BOOL=true 2:U8[]=12 9:U8[]=1,0,0,0,0,1 3:U32=3 4:U32=4 "
                                  "5:U32=5 6:U32=6 7:BOOL=true 8"
    + in(kActSample) + "}}";

const std::string kVideoLossItem = "1:F32=0.1 2" + in(kAct);
const std::string kVideoLossItemSample = "1:F32=0.5 2" + in(kActSample);
const std::string kVideoLoss = "2:BOOL=false 3:U32=0 4:U32=0 5:U16=0";
const std::string kVideoLossSample
    = "1{1:U32=1 2" + in(kVideoLossItemSample) + "} 2:BOOL=true 3:U32=3 4:U32=4 5:U16=5";

// Item 5 is written ahead of items 1 to 4.
const std::string kVideoBlindItem = "5:BOOL=false 1:U8=1 2:U8=1 3:I16=0 4" + in(kAct);
const std::string kVideoBlindItemSample = "5:BOOL=true 1:U8=2 2:U8=3 3:I16=-4 4" + in(kActSample);
const std::string kVideoBlind = "2:BOOL=false 3:U32=0 4:U32=0";
const std::string kVideoBlindSample
    = "1{1:U32=1 2" + in(kVideoBlindItemSample) + "} 2:BOOL=true 3:U32=3 4:U32=4";

const std::string kPort = "1:U8=0 2:U8=5 3:U8=8 4:U8=1 5:U8=0 6:U16=0";
const std::string kPortSample = "1:U8=1 2:U8=2 3:U8=3 4:U8=4 5:U8=5 6:U16=6";
// Item 10: the invalid time 0x03419F7D as a bare number.
const std::string kSetup = "1" + in(kPort)
    + R"( 2:U8=1 3:BOOL=false 4:STR="" 5:STR="" 6:U8=0 7:STR="" 9:BOOL=false 8:STR="" 10:U32=54632317)";
const std::string kSetupSample = "1" + in(kPortSample)
    + R"( 2:U8=2 3:BOOL=true 4:STR="a" 5:STR="b" 6:U8=6 7:STR="c" 9:BOOL=true 8:STR="d" 10:U32=123456)";
const std::string kTextInItem = "1" + in(kSetup) + R"( 2:STR="" 3)" + in(kAct);
const std::string kTextInItemSample = "1" + in(kSetupSample) + R"( 2:STR="till" 3)" + in(kActSample);
const std::string kTextInSample = "1{1:U32=1 2" + in(kTextInItemSample) + "}";

// The record check's item 1 defaults to 255.
const std::string kRecordCheck = "1:U8=255 2:U32=0 3:U32=0 4:U16=0";
const std::string kRecordCheckSample = "1:U8=1 2:U32=2 3:U32=3 4:U16=4";
// Items 6 and 8 are lists left out while empty. In the sample they are written after item 5 and
// before item 7.
const std::string kSystem = "1:U16=0 2" + in(kAct) + " 3" + in(kAct) + " 4" + in(kAct) + " 5" + in(kAct)
    + " 7" + in(kAct) + " 9" + in(kAct) + " 10:U8=50 11" + in(kAct) + " 12" + in(kAct) + " 13:U8=50 14"
    + in(kAct) + " 15:U8=0 16:U8=50 17" + in(kAct) + " 18" + in(kAct) + " 19" + in(kAct) + " 20" + in(kAct)
    + " 21" + in(kAct) + " 22:BOOL=false 23" + in(kAct);
const std::string kSystemSample = "1:U16=1 2" + in(kActSample) + " 3" + in(kAct) + " 4" + in(kAct) + " 5"
    + in(kActSample) + " 8:U16[]=7,8 6{1:U32=1 2" + in(kRecordCheckSample) + "} 7" + in(kAct) + " 9"
    + in(kActSample) + " 10:U8=10 11" + in(kAct) + " 12" + in(kAct) + " 13:U8=13 14" + in(kAct)
    + " 15:U8=15 16:U8=16 17" + in(kAct) + " 18" + in(kAct) + " 19" + in(kAct) + " 20" + in(kAct) + " 21"
    + in(kActSample) + " 22:BOOL=true 23" + in(kActSample);

const std::string kAudioItem = "1:BOOL=false 2:U8=1 3:F32=0 4:BOOL=false 5:U32=0 6:U32=0 7:U8=0 8" + in(kAct);
const std::string kAudioItemSample
    = "1:BOOL=true 2:U8=2 3:F32=0.25 4:BOOL=true 5:U32=5 6:U32=6 7:U8=7 8" + in(kActSample);
// The first entry stands again beside item 200.
const std::string kAudioSample
    = "200{1:U32=2 2" + in(kAudioItemSample) + " 3" + in(kAudioItem) + "} " + kAudioItemSample;

// Item 5 is an array written only when it holds bytes, as in the sample.
const std::string kTripZoneItem = "1:BOOL=false 2:U32=1 3:U32=1 4:BOOL=false 6" + in(kAct) + " 7:U8=0";
const std::string kTripZoneItemSample
    = "1:BOOL=true 2:U32=2 3:U32=3 4:BOOL=true 5:U8[]=9,8,7 6" + in(kActSample) + " 7:U8=7";
// The item list 4 is written after items 5 and 6 when present.
const std::string kTripZone = "1:I32=-1 2:U32=0 3:U32=0 5:U16=0 6:U16=0";
const std::string kTripZoneSample
    = "1:I32=1 2:U32=2 3:U32=3 5:U16=5 6:U16=6 4{1:U32=1 2" + in(kTripZoneItemSample) + "}";

const std::string kTamperingItem = "1:BOOL=false 2:U8=1 3:I16=-1 4" + in(kAct);
const std::string kTamperingItemSample = "1:BOOL=true 2:U8=2 3:I16=300 4" + in(kActSample);
const std::string kTampering = "2:BOOL=false 3:U32=0 4:U32=0";
const std::string kTamperingSample
    = "1{1:U32=1 2" + in(kTamperingItemSample) + "} 2:BOOL=true 3:U32=3 4:U32=4";

// Item 2 is an array written only when it holds values.
const std::string kSchedule = "1" + in(kAct) + " 253:U8=255 254:U32=0 255:U32=0";
const std::string kScheduleSample = "1" + in(kActSample) + " 2:U16[]=1,65535 253:U8=1 254:U32=2 255:U32=3";
const std::string kNotificationSample = "1{1:U32=1 2" + in(kScheduleSample) + "}";

// In the bound case, sub-categories 5, 7 and 10 write empty containers because their default texts
// are empty.
const ConfigCase kCases[] = {
    {"EventConfig_ActionToTake", make<EventConfig::ActionToTake>, kAct, kActSample},
    {"EventConfig_AlarmInItem", make<EventConfig::AlarmIn::AlarmInItem>, kAlarmInItem, kAlarmInItemSample},
    {"EventConfig_AlarmIn", make<EventConfig::AlarmIn>, kAlarmIn, kAlarmInSample},
    {"EventConfig_MotionItem", make<MotionItem>, kMotionItem, kMotionItemSample},
    {"EventConfig_Motion", make<Motion>, kMotion, kMotionSample},
    {"EventConfig_VideoLossItem", make<EventConfig::VideoLoss::VideoLossItem>, kVideoLossItem,
        kVideoLossItemSample},
    {"EventConfig_VideoLoss", make<EventConfig::VideoLoss>, kVideoLoss, kVideoLossSample},
    {"EventConfig_VideoBlindItem", make<EventConfig::VideoBlind::VideoBlindItem>, kVideoBlindItem,
        kVideoBlindItemSample},
    {"EventConfig_VideoBlind", make<EventConfig::VideoBlind>, kVideoBlind, kVideoBlindSample},
    {"EventConfig_TextInPort", make<EventConfig::TextIn::TextInItem::TextInSetup::TextInPort>, kPort,
        kPortSample},
    {"EventConfig_TextInSetup", make<EventConfig::TextIn::TextInItem::TextInSetup>, kSetup, kSetupSample},
    {"EventConfig_TextInItem", make<EventConfig::TextIn::TextInItem>, kTextInItem, kTextInItemSample},
    {"EventConfig_TextIn", make<EventConfig::TextIn>, "", kTextInSample},
    {"EventConfig_RecordCheckSchedule", make<EventConfig::System::RecordCheckSchedule>, kRecordCheck,
        kRecordCheckSample},
    {"EventConfig_System", make<EventConfig::System>, kSystem, kSystemSample},
    {"EventConfig_AudioItem", make<Audio::AudioItem>, kAudioItem, kAudioItemSample},
    {"EventConfig_Audio", make<Audio>, "", kAudioSample},
    {"EventConfig_TripZoneItem", make<EventConfig::TripZone::TripZoneItem>, kTripZoneItem,
        kTripZoneItemSample},
    {"EventConfig_TripZone", make<EventConfig::TripZone>, kTripZone, kTripZoneSample},
    {"EventConfig_TamperingItem", make<EventConfig::Tampering::TamperingItem>, kTamperingItem,
        kTamperingItemSample},
    {"EventConfig_Tampering", make<EventConfig::Tampering>, kTampering, kTamperingSample},
    {"EventConfig_ScheduleItem", make<EventConfig::NotificationSchedule::ScheduleItem>, kSchedule,
        kScheduleSample},
    {"EventConfig_NotificationSchedule", make<EventConfig::NotificationSchedule>, "", kNotificationSample},
    {"EventConfig_1_to_10", makeBound<EventConfig, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10>,
        "1" + in(kAlarmIn) + " 2" + in(kMotion) + " 3" + in(kVideoLoss) + " 4" + in(kVideoBlind) + " 5{} 6"
            + in(kSystem) + " 7{} 8" + in(kTripZone) + " 9" + in(kTampering) + " 10{}",
        "1" + in(kAlarmInSample) + " 2" + in(kMotionSample) + " 3" + in(kVideoLossSample) + " 4"
            + in(kVideoBlindSample) + " 5" + in(kTextInSample) + " 6" + in(kSystemSample) + " 7"
            + in(kAudioSample) + " 8" + in(kTripZoneSample) + " 9" + in(kTamperingSample) + " 10"
            + in(kNotificationSample)},
};

// A grid of width x height cells with the listed (row, column) cells on.
std::vector<u8> cells(u16 width, u16 height, std::initializer_list<std::pair<int, int>> on)
{
    // Cells are stored row by row at index row * width + column. For example, cell (1, 2) of a 3 x
    // 2 grid is index 5.
    std::vector<u8> grid(size_t(width) * height, 0);
    for (auto [row, column] : on)
        grid[size_t(row) * width + column] = 1;
    return grid;
}

// Joins the bytes with commas. An empty vector gives an empty string, which the archive text reads
// as an array of count 0.
std::string byteList(const std::vector<u8>& bytes)
{
    std::string text;
    for (u8 b : bytes)
        text += (text.empty() ? "" : ",") + std::to_string(b);
    return text;
}

// A motion section of the given grid size whose one entry carries only the given older item 2.
std::string packedMotion(u16 width, u16 height, const std::vector<u8>& packed)
{
    // The section gives the grid size, and the one entry holds only the packed item 2, so a read
    // has to unpack it with that size.
    return "3:U16=" + std::to_string(width) + " 4:U16=" + std::to_string(height)
        + " 9{1:U32=1 2{2:U8[]=" + byteList(packed) + "}}";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Event, ConfigTable, ::testing::ValuesIn(kCases), configCaseName);

TEST(EventConfig, DefaultVersionIsTwo)
{
    // An unbound event configuration reports category 255.
    EXPECT_EQ(EventConfig().version(), 2u);
    EXPECT_EQ(EventConfig().categoryId(), 255);
}

// Bit (r + 1) * W - c - 1 for cell (r, c), least significant bit first.
TEST(EventConfigMotion, GridPacksAndUnpacks)
{
    struct Case {
        const char* what;
        u16 width, height;
        std::vector<u8> grid;
        std::vector<u8> packed;
    };
    // Worked for 3 x 2: cell (0, 0) is bit 2 and cell (1, 2) is bit 3, so the byte is 0x0C. For 4
    // x 3, bits 3 and 6 give 0x48 and bit 8 gives 0x01 in the next byte.
    const Case cases[] = {
        {"3 x 2", 3, 2, cells(3, 2, {{0, 0}, {1, 2}}), {0x0C}},
        {"4 x 3", 4, 3, cells(4, 3, {{0, 0}, {1, 1}, {2, 3}}), {0x48, 0x01}},
        {"10 x 1, column 0", 10, 1, cells(10, 1, {{0, 0}}), {0x00, 0x02}},
        {"9 x 2, a row across a byte", 9, 2, cells(9, 2, {{0, 0}, {0, 8}, {1, 0}}), {0x01, 0x01, 0x02}},
        {"300 x 1", 300, 1, cells(300, 1, {{0, 298}, {0, 0}}),
            [] {
                // ceil(300 / 8) = 38 bytes.
                std::vector<u8> p(38, 0);
                p[0] = 0x02; // bit 1: column 298
                p[37] = 0x08; // bit 299: column 0
                return p;
            }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The entry's own width and height drive packing; the grid vector alone does not.
        MotionItem entry(c.width, c.height);
        entry.grid = c.grid;
        EXPECT_EQ(entry.packedGrid(), c.packed);

        Motion motion;
        // Reading unpacks item 2 with the section's width and height, records that the grid came
        // packed, and sizes the entry to match.
        readObjectText(motion, packedMotion(c.width, c.height, c.packed));
        ASSERT_EQ(motion.items.size(), 1u);
        EXPECT_EQ(motion.items[0].grid, c.grid);
        EXPECT_TRUE(motion.items[0].gridPacked);
        EXPECT_EQ(motion.items[0].gridWidth, c.width);
        EXPECT_EQ(motion.items[0].gridHeight, c.height);
    }
}

TEST(EventConfigMotion, PackingAGridShortOfCellsCountsThemOff)
{
    MotionItem entry(3, 2);
    entry.grid = {1};
    // Only cell 0 is on, giving bit 2 = 0x04. The five missing cells count as off.
    EXPECT_EQ(entry.packedGrid(), std::vector<u8>({0x04}));
    entry.grid = {0, 0, 0, 0, 0, 1, 1, 1}; // cells beyond 3 x 2 are ignored
    // Cell 5 is on, giving bit 3 = 0x08. The two extra cells are ignored.
    EXPECT_EQ(entry.packedGrid(), std::vector<u8>({0x08}));

    // A grid the owner never sized packs to no bytes at all.
    MotionItem unsized;
    unsized.grid = {1, 2};
    // With no size, item 2 becomes a list with count 0 and an empty binary, and item 9 carries the
    // grid bytes as they are.
    EXPECT_EQ(objectText(unsized),
        "1:BOOL=false 2{1:U32=0 2:BIN=} 9:U8[]=1,2 3:U32=1 4:U32=1 5:U32=1 6:U32=1 7:BOOL=false 8"
            + in(kAct));
}

TEST(EventConfigMotion, UnpackedGridIsWrittenBackOneBytePerCellInBothItems)
{
    Motion motion;
    readObjectText(motion, packedMotion(3, 2, {0x0C}));
    // The unpacked grid is not packed again: both items carry the six cell bytes.
    EXPECT_EQ(objectText(motion.items[0]),
        "1:BOOL=false 2:U8[]=1,0,0,0,0,1 9:U8[]=1,0,0,0,0,1 3:U32=1 4:U32=1 5:U32=1 6:U32=1 7:BOOL=false 8"
            + in(kAct));
}

TEST(EventConfigMotion, GridReadRules)
{
    struct Case {
        const char* what;
        std::string entry;
        std::vector<u8> grid;
        bool packed;
        u32 value3;
    };
    const Case cases[] = {
        {"item 9 wins over item 2", "2:U8[]=12 9:U8[]=0,1,0,1,0,1", {0, 1, 0, 1, 0, 1}, false, 7},
        // Kept as peers send it: bytes of only 0 and 1 are taken as cells, not bits.
        {"a packed grid of 0 and 1 bytes stays as read", "2:U8[]=1,0", {1, 0}, false, 7},
        {"neither item empties the grid, the other members keep theirs", "1:BOOL=true", {}, false, 7},
        {"count 0 gives an empty grid", "9:U8[]= 3:U32=4", {}, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Motion motion;
        // The entry is filled beforehand, so each case shows what a read replaces and what it
        // keeps.
        motion.items.assign(1, MotionItem(3, 2));
        motion.items[0].grid = {1, 1, 1, 1, 1, 1};
        motion.items[0].value3 = 7;
        readObjectText(motion, "3:U16=3 4:U16=2 9{1:U32=1 2{" + c.entry + "}}");
        EXPECT_EQ(motion.items[0].grid, c.grid);
        EXPECT_EQ(motion.items[0].gridPacked, c.packed);
        EXPECT_EQ(motion.items[0].value3, c.value3);
    }
}

// The flag follows the grid read last: an entry unpacked once and then read over in place from
// a grid of cells keeps those cells.
TEST(EventConfigMotion, PackedFlagIsRecomputedOnEveryRead)
{
    // Reading the packed form first sets the flag.
    Motion motion;
    readObjectText(motion, packedMotion(3, 2, {0x0C}));
    ASSERT_TRUE(motion.items[0].gridPacked);
    // The second read finds item 9 and clears the flag again.
    readObjectText(motion, "3:U16=3 4:U16=2 9{1:U32=1 2{9:U8[]=0,1,1,0,0,0}}");
    EXPECT_FALSE(motion.items[0].gridPacked);
    EXPECT_EQ(motion.items[0].grid, std::vector<u8>({0, 1, 1, 0, 0, 0}));
}

TEST(EventConfigMotion, WithoutEntriesTheEntriesKeepTheirGridSize)
{
    Motion motion;
    motion.items.assign(1, MotionItem(5, 6));
    motion.items[0].grid = {2, 3};
    // Without entry list 9, the section's new size is not passed to the existing entries, and
    // their grid is left unpacked.
    readObjectText(motion, "3:U16=3 4:U16=2");
    EXPECT_EQ(motion.items[0].gridWidth, 5);
    EXPECT_EQ(motion.items[0].gridHeight, 6);
    EXPECT_EQ(motion.items[0].grid, std::vector<u8>({2, 3})) << "not unpacked";
}

TEST(EventConfigMotion, ZeroSizedGridUnpacksEmptyAndIsNotWrittenAgain)
{
    for (auto [width, height] : {std::pair<u16, u16>(0, 4), std::pair<u16, u16>(4, 0)}) {
        Motion motion;
        // A width or height of 0 gives no cells, and the written entry then carries neither grid
        // item.
        readObjectText(motion, packedMotion(width, height, {0x0C}));
        EXPECT_TRUE(motion.items[0].grid.empty());
        EXPECT_EQ(objectText(motion.items[0]),
            "1:BOOL=false 3:U32=1 4:U32=1 5:U32=1 6:U32=1 7:BOOL=false 8" + in(kAct));
    }
}

// A packed grid must hold every bit of its W x H cells: the grid never grows beyond eight cells
// per byte received.
TEST(EventConfigMotion, ShortPackedGridIsRefused)
{
    Motion motion;
    try {
        // 16 x 16 needs 256 bits, which is 32 bytes. Only two bytes arrive, so the read fails with
        // Malformed.
        readObjectText(motion, packedMotion(16, 16, {0x0C, 0x02}));
        FAIL() << "no exception";
    } catch (const ZelException& e) {
        EXPECT_EQ(e.code(), ZelArchive::Malformed);
    }
    ASSERT_EQ(motion.items.size(), 1u);
    // After the refusal the entry holds the two bytes as received, not a grid of cells.
    EXPECT_EQ(motion.items[0].grid, std::vector<u8>({0x0C, 0x02}));

    Motion huge;
    // 65535 x 65535 cells from a single byte are refused in the same way.
    EXPECT_THROW(readObjectText(huge, packedMotion(65535, 65535, {0xFF})), ZelException);
}

TEST(EventConfigAudio, TwoForms)
{
    struct Case {
        const char* what;
        std::string stored;
        size_t entries;
        u8 firstValue2;
    };
    const Case cases[] = {
        {"without item 200 one entry from the section's own items", "2:U8=9", 1, 9},
        {"item 200 wins over the section's own items", "200{1:U32=2 2{2:U8=4} 3{2:U8=5}} 2:U8=9", 2, 4},
        {"item 200 with count 0 empties the list", "200{1:U32=0} 2:U8=9", 0, 0},
        // An empty list is written as nothing at all and so reads back as it was.
        {"neither form keeps the list", "", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Audio audio;
        // Three entries with a marked value3 in the first, to tell a read in place from a fresh
        // entry.
        audio.items.resize(3);
        audio.items[0].value3 = 0.5f;
        readObjectText(audio, c.stored);
        ASSERT_EQ(audio.items.size(), c.entries);
        if (c.entries != 0) {
            EXPECT_EQ(audio.items[0].value2, c.firstValue2);
            EXPECT_EQ(audio.items[0].value3, 0.5f) << "read over in place";
        }
    }

    // Both configurations start with an empty audio list, so the written text carries neither form
    // and the read list stays empty.
    EventConfig written = boundConfig<EventConfig>({7});
    EventConfig read = boundConfig<EventConfig>({7});
    readObjectText(read, objectText(written));
    EXPECT_TRUE(read.audio.items.empty());
}

TEST(EventConfig, SubCategoryWalk)
{
    EventConfig unbound;
    // An unbound configuration writes nothing and reads nothing, so alarmIn.value2 stays 4.
    EXPECT_EQ(objectText(unbound), "");
    unbound.alarmIn.value2 = 4;
    readObjectText(unbound, "1{2:I8=9}");
    EXPECT_EQ(unbound.alarmIn.value2, 4);

    // Ids 11 and 0 name no sub-category and are skipped. The rest are written in list order,
    // tampering (9) before alarm in (1).
    EventConfig config = boundConfig<EventConfig>({11, 9, 0, 1});
    EXPECT_EQ(objectText(config), "9" + in(kTampering) + " 1" + in(kAlarmIn));
    // Container 3 is not selected and container 11 names nothing, so only container 1 is read.
    readObjectText(config, "1{2:I8=9} 3{5:U16=5} 11{1:U8=1}");
    EXPECT_EQ(config.alarmIn.value2, 9);
    EXPECT_EQ(config.videoLoss.value5, 0) << "not selected";
}

TEST(EventConfig, CopyKeepsTheGridState)
{
    Motion motion;
    readObjectText(motion, packedMotion(3, 2, {0x0C}));
    EventConfig config;
    config.motion = motion;
    // The copy keeps the packed flag and the grid size, so it writes the same text as the section
    // read.
    const EventConfig copy = config;
    EXPECT_TRUE(copy.motion.items[0].gridPacked);
    EXPECT_EQ(copy.motion.items[0].gridWidth, 3);
    EXPECT_EQ(objectText(copy.motion), objectText(motion));
}
