// Audio-alarm, audio, alarm-out and display configurations: their tables, the additive byte
// sets, the key-driven display table and the schedule entries' general values.
#include "DeviceConfig/AlarmOutConfig.h"
#include "DeviceConfig/AudioAlarmConfig.h"
#include "DeviceConfig/AudioConfig.h"
#include "DeviceConfig/DisplayConfig.h"
#include "DeviceConfig/RecordingConfig.h"
#include "support/ConfigArchiveText.h"
#include "support/ConfigTableSuite.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace KestromTest;

namespace {

// Items 253 to 255 at 255, 0, 0, which the schedule entries write after their own items.
const std::string kTail = "253:U8=255 254:U32=0 255:U32=0";
// A nested list archives its count as item 1 and element i as item i + 1; here count 2 has
// settings 3 and -1.
const std::string kAlarmEntrySample
    = "2:BOOL=true 1{1:U32=2 2{1:I32=3} 3{1:I32=-1}} 253:U8=4 254:U32=5 255:U32=6";
const std::string kAudioInSample = "1:U8=1 2:U32=2 3:U32=3 4:U8[]=4,5";
const std::string kAudioOutSample = "1:U8=9 2:U32=70000";
const std::string kOutItemSample = R"(1:U8=3 2:STR="relay")";
const std::string kOutEntrySample = "1:U32=100 2:U8=2 253:U8=0 254:U32=1 255:U32=2";

// Each case pairs a factory with two archive texts; empty sets and arrays, such as DisplayConfig's
// items 1, 2, 9 and 10, are absent from the default text.
const ConfigCase kCases[] = {
    {"AudioAlarmConfig_Setting", make<AudioAlarmConfig::Setting>, "1:I32=-1", "1:I32=7"},
    {"AudioAlarmConfig_ScheduleItem", make<AudioAlarmConfig::ScheduleItem>, "2:BOOL=false " + kTail,
        kAlarmEntrySample},
    {"AudioAlarmConfig", make<AudioAlarmConfig>, "",
        "1{1:U32=1 2{" + kAlarmEntrySample + R"(}} 2{1:U32=2 2:STR="siren" 3:STR=""})"},
    {"AudioConfig_AudioIn", make<AudioConfig::AudioIn>, "1:U8=0 2:U32=0 3:U32=0", kAudioInSample},
    {"AudioConfig_AudioOut", make<AudioConfig::AudioOut>, "1:U8=0 2:U32=0", kAudioOutSample},
    {"AudioConfig", make<AudioConfig>, "1:U16=0",
        "1:U16=2 2{1:U32=1 2{" + kAudioInSample + "}} 3{1:U32=2 2{" + kAudioOutSample
            + "} 3{1:U8=0 2:U32=0}}"},
    {"AlarmOutConfig_AlarmOutItem", make<AlarmOutConfig::AlarmOutItem>, R"(1:U8=0 2:STR="")", kOutItemSample},
    {"AlarmOutConfig_ScheduleItem", make<AlarmOutConfig::ScheduleItem>, "1:U32=0 2:U8=0 " + kTail,
        kOutEntrySample},
    {"AlarmOutConfig", make<AlarmOutConfig>, "1:U16=0",
        "1:U16=4 3{1:U32=1 2{" + kOutItemSample + "}} 2{1:U32=1 2{" + kOutEntrySample + "}}"},
    {"DisplayConfig", make<DisplayConfig>, "3:U16=0 4:U8=0 5:U16=0 6:BOOL=false 7:U8=0 8:U16=0",
        "1:U8[]=1,3 2:U8[]=200 3:U16=3 4:U8=4 5:U16=5 6:BOOL=true 7:U8=7 8:U16=8 9:U8[]=2,4 10:U16[]=20,40"},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(AudioDisplay, ConfigTable, ::testing::ValuesIn(kCases), configCaseName);

TEST(AudioConfig, DefaultVersions)
{
    EXPECT_EQ(AudioConfig().version(), 2u);
    EXPECT_EQ(AudioAlarmConfig().version(), 1u);
    EXPECT_EQ(AlarmOutConfig().version(), 1u);
    EXPECT_EQ(DisplayConfig().version(), 1u);
}

TEST(AudioAlarmConfig, StoredSettingsWithoutTheirItemStartAtMinusOne)
{
    AudioAlarmConfig::ScheduleItem entry;
    // Count 2 with empty element objects: both value1 fields stay at -1, the same default that the
    // Setting case writes as "1:I32=-1".
    readObjectText(entry, "1{1:U32=2 2{} 3{}}");
    ASSERT_EQ(entry.settings.size(), 2u);
    EXPECT_EQ(entry.settings[0].value1, -1);
    EXPECT_EQ(entry.settings[1].value1, -1);
}

// Every schedule entry keeps 255, 0, 0 when its archive lacks items 253 to 255.
TEST(GeneralScheduleItem, EverySubclassKeepsItsGeneralValuesWhenAbsent)
{
    AudioAlarmConfig::ScheduleItem audio;
    AlarmOutConfig::ScheduleItem alarm;
    RecordingConfig::Schedule::ScheduleItem recording;
    GeneralScheduleItem* entries[] = {&audio, &alarm, &recording};
    for (GeneralScheduleItem* entry : entries) {
        // Items 9 and 200 are not among these entries' items, so none of 253 to 255 is present.
        readObjectText(*entry, "9:U32=1 200:U8=1");
        EXPECT_EQ(entry->schedule253, 255);
        EXPECT_EQ(entry->schedule254, 0u);
        EXPECT_EQ(entry->schedule255, 0u);
    }
}

TEST(AlarmOutConfig, ResetEmptiesTheListsAndClearsItem1)
{
    AlarmOutConfig config;
    readObjectText(
        config, "1:U16=4 3{1:U32=1 2{" + kOutItemSample + "}} 2{1:U32=1 2{" + kOutEntrySample + "}}");
    config.reset();
    EXPECT_EQ(objectText(config), "1:U16=0");
}

// Reading adds to set1 rather than replacing it: stored 1, 2 read into {3} gives {1, 2, 3}.
TEST(DisplayConfig, SetsAreAddedTo)
{
    struct Case {
        const char* what;
        std::string stored;
        ByteSet set1;
    };
    const Case cases[] = {
        {"stored bytes join the set", "1:U8[]=1,2", {1, 2, 3}},
        {"absent item keeps the set", "3:U16=1", {3}},
        {"count 0 keeps the set", "1{1:U32=0}", {3}},
        {"bytes already there stay once", "1:U8[]=3,3", {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayConfig d;
        d.set1 = {3};
        readObjectText(d, c.stored);
        EXPECT_EQ(d.set1, c.set1);
    }
}

TEST(DisplayConfig, TableReadRules)
{
    struct Case {
        const char* what;
        std::string stored;
        std::map<u8, u16> table;
    };
    const std::map<u8, u16> old {{1, 10}};
    // Keys come from item 9 and values from item 10 and pair by position. The table is replaced
    // only when both items exist and there are at least as many values as keys.
    const Case cases[] = {
        {"keys without values keep the table", "9:U8[]=4,2", old},
        {"values without keys keep the table", "10:U16[]=4,2", old},
        {"values beyond the keys are ignored", "9:U8[]=4,2 10:U16[]=40,20,99", {{2, 20}, {4, 40}}},
        {"fewer values than keys keep the table", "9:U8[]=4,2,6 10:U16[]=40,20", old},
        {"a repeated key keeps the later value", "9:U8[]=5,5 10:U16[]=1,2", {{5, 2}}},
        {"both empty empty the table", "9{1:U32=0} 10{1:U32=0}", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayConfig d;
        d.table = old;
        readObjectText(d, c.stored);
        EXPECT_EQ(d.table, c.table);
    }

    // The table is written in key order, so keys 7 and 3 come out as 3,7 with values 30,70.
    DisplayConfig written;
    written.table = {{7, 70}, {3, 30}};
    EXPECT_EQ(
        objectText(written), "3:U16=0 4:U8=0 5:U16=0 6:BOOL=false 7:U8=0 8:U16=0 9:U8[]=3,7 10:U16[]=30,70");
}
