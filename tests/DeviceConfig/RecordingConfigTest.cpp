// Recording configuration: its tables, the schedule entries with their general values, and the
// in-place list reads.
#include "DeviceConfig/RecordingConfig.h"
#include "ConfigTestKit.h"
#include "support/ConfigArchiveText.h"
#include "support/ConfigTableSuite.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace KestromTest;

namespace {

using Setting = RecordingConfig::Schedule::Setting;
using Entry = RecordingConfig::Schedule::ScheduleItem;

const std::string kGeneral = "1:BOOL=false 2:U16=0 3:BOOL=false 4:U16=0 5:U16=0 6:BOOL=false 7:BOOL=false "
                             "8:U8=0 9:U8=0 10:U8=0 11:U8=0 12:U8=0";
const std::string kGeneralSample = "1:BOOL=true 2:U16=2 3:BOOL=true 4:U16=4 5:U16=5 6:BOOL=true 7:BOOL=true "
                                   "8:U8=8 9:U8=9 10:U8=10 11:U8=11 12:U8=12";
const std::string kSetting = "1:U8=0 2:U8=0 3:U8=0 4:U16=0";
const std::string kSettingSample = "1:U8=1 2:U8=2 3:U8=3 4:U16=400";
// Items 253 to 255 are an entry's general values, expected after its lists even when every list is
// empty; 253 starts at 255.
const std::string kTail = "253:U8=255 254:U32=0 255:U32=0";
// A schedule entry with six lists under items 1 to 6, each written as a count and then its
// elements; list 2 holds two elements, a default setting and the sample one.
const std::string kEntrySample = "1{1:U32=1 2{" + kSettingSample + "}} 2{1:U32=2 2{" + kSetting + "} 3{"
    + kSettingSample + "}} 3{1:U32=1 2{" + kSettingSample + "}} 4{1:U32=1 2{" + kSettingSample
    + "}} 5{1:U32=1 2{" + kSettingSample + "}} 6{1:U32=1 2{" + kSettingSample
    + "}} 253:U8=1 254:U32=2 255:U32=3";
// The schedule sample holds a list of two entries: the sample entry and one with only its general
// values at their defaults.
const std::string kScheduleSample = "1:BOOL=true 2{1:U32=2 2{" + kEntrySample + "} 3{" + kTail + "}}";
const std::string kPreEventItem = "1:BOOL=false 2{" + kSetting + "}";
const std::string kPreEventItemSample = "1:BOOL=true 2{1:U8=5 2:U8=6 3:U8=7 4:U16=8}";
const std::string kPreEventSample = "1{1:U32=2 2{" + kPreEventItemSample + "} 3{" + kPreEventItem + "}}";
// Item 5, a U8 array, is left out of the plain form and appears as 1,2,3 in the sample.
const std::string kSD = "1:BOOL=false 2:BOOL=false 3:U32=0 4:U32=0 6:U8=0 7:U8=0 8:U8=0 9:U8=0";
const std::string kSDSample
    = "1:BOOL=true 2:BOOL=true 3:U32=3 4:U32=4 5:U8[]=1,2,3 6:U8=6 7:U8=7 8:U8=8 9:U8=9";

// The last two cases bind sub-categories in different orders, 1 to 4 and then 4 before 2, and the
// expected text follows the bound order.
const ConfigCase kCases[] = {
    {"RecordingConfig_General", make<RecordingConfig::General>, kGeneral, kGeneralSample},
    {"RecordingConfig_Setting", make<Setting>, kSetting, kSettingSample},
    {"RecordingConfig_ScheduleItem", make<Entry>, kTail, kEntrySample},
    {"RecordingConfig_Schedule", make<RecordingConfig::Schedule>, "1:BOOL=false", kScheduleSample},
    {"RecordingConfig_PreEventItem", make<RecordingConfig::PreEvent::PreEventItem>, kPreEventItem,
        kPreEventItemSample},
    {"RecordingConfig_PreEvent", make<RecordingConfig::PreEvent>, "", kPreEventSample},
    {"RecordingConfig_SDRecording", make<RecordingConfig::SDRecording>, kSD, kSDSample},
    {"RecordingConfig_1_2_3_4", makeBound<RecordingConfig, 1, 2, 3, 4>,
        "1{" + kGeneral + "} 2{1:BOOL=false} 3{} 4{" + kSD + "}",
        "1{" + kGeneralSample + "} 2{" + kScheduleSample + "} 3{" + kPreEventSample + "} 4{" + kSDSample
            + "}"},
    {"RecordingConfig_4_2", makeBound<RecordingConfig, 4, 2>, "4{" + kSD + "} 2{1:BOOL=false}",
        "4{" + kSDSample + "} 2{" + kScheduleSample + "}"},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Recording, ConfigTable, ::testing::ValuesIn(kCases), configCaseName);

TEST(RecordingConfig, EntryWithOnlyItsThirdListWritesItAndTheGeneralValues)
{
    // Filling only list 3 with one default element writes item 3 and the general values, with no
    // items for the five empty lists.
    Entry entry;
    entry.list3.resize(1);
    EXPECT_EQ(objectText(entry), "3{1:U32=1 2{" + kSetting + "}} " + kTail);
}

// Reading a list: a present item sets the count, elements already there are read over in place,
// an absent item leaves the list, count 0 empties it.
TEST(RecordingConfig, ListReadRules)
{
    struct Case {
        const char* what;
        std::string stored;
        std::string after;
    };
    // The starting list 4 as written: element 0 with value1 1 and value4 9, element 1 at defaults.
    const std::string two = "4{1:U32=2 2{1:U8=1 2:U8=0 3:U8=0 4:U16=9} 3{" + kSetting + "}}";
    // Second case: count 1 keeps element 0 and drops element 1; its stored item 1 becomes 7 while
    // item 4 keeps the old 9, and item 253 becomes 3. Third case: count 3 keeps both old elements,
    // and the new third element, stored under key 4, starts at defaults before its item 3 becomes
    // 5.
    const Case cases[] = {
        {"absent item keeps the list and the general values", "", two + " " + kTail},
        {"stored element without item 4 keeps the old element's item 4", "4{1:U32=1 2{1:U8=7}} 253:U8=3",
            "4{1:U32=1 2{1:U8=7 2:U8=0 3:U8=0 4:U16=9}} 253:U8=3 254:U32=0 255:U32=0"},
        {"new elements start at their defaults", "4{1:U32=3 4{3:U8=5}}",
            "4{1:U32=3 2{1:U8=1 2:U8=0 3:U8=0 4:U16=9} 3{" + kSetting + "} 4{1:U8=0 2:U8=0 3:U8=5 4:U16=0}} "
                + kTail},
        {"count 0 empties", "4{1:U32=0}", kTail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entry entry;
        // Two elements are set up before every read so that reuse in place, growth and truncation
        // all show in the written text.
        entry.list4.resize(2);
        entry.list4[0].value1 = 1;
        entry.list4[0].value4 = 9;
        readObjectText(entry, c.stored);
        EXPECT_EQ(objectText(entry), c.after);
    }
}

TEST(RecordingConfig, PreEventEntryWithoutItem2KeepsItsSetting)
{
    RecordingConfig::PreEvent::PreEventItem item;
    item.setting2.value4 = 77;
    // Item 2 is absent from the stored text, so flag1 changes but setting2 keeps the 77 it held.
    readObjectText(item, "1:BOOL=true");
    EXPECT_TRUE(item.flag1);
    EXPECT_EQ(item.setting2.value4, 77);
}

TEST(RecordingConfig, ScheduleResetEmptiesTheEntries)
{
    RecordingConfig::Schedule schedule;
    readObjectText(schedule, kScheduleSample);
    ASSERT_EQ(schedule.entries.size(), 2u);
    // reset empties the entry list but leaves flag1 true.
    schedule.reset();
    EXPECT_TRUE(schedule.entries.empty());
    EXPECT_TRUE(schedule.flag1);

    Entry entry;
    readObjectText(entry, kEntrySample);
    // An entry's reset empties its six lists and returns items 253 to 255 from the sample's 1, 2
    // and 3 to 255, 0 and 0.
    entry.reset();
    EXPECT_EQ(objectText(entry), kTail);
}
