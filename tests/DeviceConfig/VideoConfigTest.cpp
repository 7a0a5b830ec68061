// Video configuration: its tables, and the stream list with its older two-stream form.
#include "DeviceConfig/VideoConfig.h"
#include "ConfigTestKit.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelMemoryStream.h"
#include "support/ConfigArchiveText.h"
#include "support/ConfigTableSuite.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace KestromTest;

namespace {

using Streaming = VideoConfig::Streaming;
using Stream = Streaming::StreamConfig;

// A fresh Camera record writes all 21 items at zero, each under its own type. Items 3 and 13 are
// I32, items 11 and 12 are F32, and the rest are U8 or U32.
const std::string kCamera = "1:U8=0 2:U8=0 3:I32=0 4:U8=0 5:U32=0 6:U32=0 7:U8=0 8:U8=0 9:U8=0 10:U8=0 "
                            "11:F32=0 12:F32=0 13:I32=0 14:U8=0 15:U8=0 16:U8=0 17:U8=0 18:U32=0 19:U32=0 "
                            "20:U8=0 21:U8=0";
const std::string kCameraSample
    = "1:U8=1 2:U8=2 3:I32=-3 4:U8=4 5:U32=5 6:U32=6 7:U8=7 8:U8=8 9:U8=9 10:U8=10 "
      "11:F32=1.5 12:F32=-0.25 13:I32=-13 14:U8=14 15:U8=15 16:U8=16 17:U8=17 "
      "18:U32=18 19:U32=19 20:U8=20 21:U8=21";
const std::string kRect = R"(1:U32=0 2:U32=0 3:U32=0 4:U32=0 5:STR="")";
const std::string kRectSample = R"(1:U32=10 2:U32=20 3:U32=30 4:U32=40 5:STR="door")";
const std::string kStream
    = "1:BOOL=false 2:BOOL=false 3:U8=0 4:U8=0 5:U8=0 6:U8=0 7:U8=0 8{" + kRect + "} 9:U16=0 10:U16=0";
const std::string kStreamA = "1:BOOL=true 2:BOOL=true 3:U8=1 4:U8=2 5:U8=3 6:U8=4 7:U8=5 8{" + kRectSample
    + "} 9:U16=900 10:U16=1000";
const std::string kStreamB
    = "1:BOOL=true 2:BOOL=false 3:U8=6 4:U8=7 5:U8=8 6:U8=9 7:U8=10 8{" + kRect + "} 9:U16=0 10:U16=1";
// A Streaming record with no streams writes only items 13 to 16. Item 12 and the older items 1 to
// 11 are left out.
const std::string kStreamingValues = "13:U32=0 14:U32=0 15:U32=0 16:U32=0";
// A on with its second flag, B on without: mode 1.
const std::string kStreamingSample = "12{1:U32=2 2{" + kStreamA + "} 3{" + kStreamB
    + "}} 13:U32=13 14:U32=14 15:U32=15 16:U32=16 "
      "1:U8=1 2:U8=1 3:U8=2 4:U8=3 5:U8=4 6:U8=5 7:U8=6 8:U8=7 9:U8=8 10:U8=9 11:U8=10";
const std::string kMat = "1:U8=0 2:U32=0 3:U32=0";
// Item 4, a u32 array, is missing from the fresh record's text, so an empty array is not written.
const std::string kMatSample = "1:U8=1 2:U32=2 3:U32=3 4:U32[]=4,5";
// The entry writes its flag (item 2) before its rectangle list (item 1). A fresh entry writes the
// flag alone.
const std::string kMaskItemSample = "2:BOOL=true 1{1:U32=1 2{" + kRectSample + "}}";
const std::string kMask = "2:U32=0 3:U32=0 4:U32=0 5:U16=0 6:U16=0";
const std::string kMaskSample
    = "1{1:U32=1 2{" + kMaskItemSample + "}} 2:U32=2 3:U32=3 4:U32=4 5:U16=5 6:U16=6";

const ConfigCase kCases[] = {
    {"VideoConfig_Camera", make<VideoConfig::Camera>, kCamera, kCameraSample},
    {"VideoConfig_Rectangle", make<VideoConfig::Rectangle>, kRect, kRectSample},
    {"VideoConfig_StreamConfig", make<Stream>, kStream, kStreamA},
    {"VideoConfig_Streaming", make<Streaming>, kStreamingValues, kStreamingSample},
    {"VideoConfig_Mat", make<VideoConfig::Mat>, kMat, kMatSample},
    {"VideoConfig_PrivacyMaskItem", make<VideoConfig::PrivacyMask::PrivacyMaskItem>, "2:BOOL=false",
        kMaskItemSample},
    {"VideoConfig_PrivacyMask", make<VideoConfig::PrivacyMask>, kMask, kMaskSample},
    {"VideoConfig_1_2_3_4_5", makeBound<VideoConfig, 1, 2, 3, 4, 5>,
        "1{" + kCamera + "} 2{" + kStreamingValues + "} 3{} 4{" + kMat + "} 5{" + kMask + "}",
        "1{" + kCameraSample + "} 2{" + kStreamingSample + "} 3{} 4{" + kMatSample + "} 5{" + kMaskSample
            + "}"},
};

// Values 3 to 7 of the stream are first to first + 4, which makes each stream easy to spot in the
// older items. For example, stream(…, 10) fills them with 10, 11, 12, 13 and 14.
Stream stream(bool on, bool second, u8 first = 0)
{
    return Stream(on, second, first, u8(first + 1), u8(first + 2), u8(first + 3), u8(first + 4), 7, 8);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Video, ConfigTable, ::testing::ValuesIn(kCases), configCaseName);

TEST(VideoConfig, DefaultVersionIsTwo)
{
    EXPECT_EQ(VideoConfig().version(), 2u);
}

// The older form keeps only a stream mode: written from the first two streams and read back as
// the two flags the mode stands for. Lossy on purpose.
TEST(VideoConfig, StreamModeWrittenAndReadBack)
{
    struct Case {
        const char* what;
        bool aOn, bOn, aSecond, bSecond;
        u8 mode;
        bool readAOn, readASecond, readBOn, readBSecond;
    };
    // Mode 2 is written whenever A is on and B is off. Mode 1 is written only when both are on and
    // A alone has its second flag; mode 0 covers everything else, A off included. Reading back,
    // mode 2 gives A on with its second flag and B off, mode 1 gives both on with A's second flag,
    // and mode 0 gives both on with B's second flag.
    const Case cases[] = {
        {"A on, B off", true, false, false, false, 2, true, true, false, false},
        {"A on, B off, both second flags", true, false, true, true, 2, true, true, false, false},
        {"both on, only A's second flag", true, true, true, false, 1, true, true, true, false},
        {"both on, only B's second flag", true, true, false, true, 0, true, false, true, true},
        {"both on, both second flags", true, true, true, true, 0, true, false, true, true},
        {"both on, no second flag", true, true, false, false, 0, true, false, true, true},
        {"A off", false, true, true, false, 0, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Streaming written;
        // The firsts 10 and 20 make items 2 to 6 carry 10 to 14 and items 7 to 11 carry 20 to 24.
        written.streams = {stream(c.aOn, c.aSecond, 10), stream(c.bOn, c.bSecond, 20)};
        // The older form alone, as an older peer would send it.
        ZelMemoryStream out(256, true);
        ZelArchive archive;
        archive.attach(out, true);
        // Only the older items go into this archive; item 12 and items 13 to 16 are absent, as the
        // expected text shows.
        written.writeLegacyItems(archive);
        EXPECT_EQ(archiveText(contents(out)),
            "1:U8=" + std::to_string(c.mode)
                + " 2:U8=10 3:U8=11 4:U8=12 5:U8=13 6:U8=14 7:U8=20 8:U8=21 9:U8=22 10:U8=23 11:U8=24");

        Streaming read;
        // Setting value13 to 99 lets the final check show that a read of the older form leaves it
        // untouched.
        read.value13 = 99;
        readObjectText(read, archiveText(contents(out)));
        ASSERT_EQ(read.streams.size(), 2u);
        const Stream& a = read.streams[0];
        const Stream& b = read.streams[1];
        EXPECT_EQ(a.on, c.readAOn);
        EXPECT_EQ(a.second, c.readASecond);
        EXPECT_EQ(b.on, c.readBOn);
        EXPECT_EQ(b.second, c.readBSecond);
        EXPECT_EQ(a.value3, 10);
        EXPECT_EQ(a.value7, 14);
        EXPECT_EQ(b.value3, 20);
        EXPECT_EQ(b.value7, 24);
        // The read replaces the list with new streams, so fields the older form does not carry
        // come back at 0.
        EXPECT_EQ(a.value9, 0);
        EXPECT_EQ(b.value10, 0);
        EXPECT_EQ(read.value13, 99u) << "the older form carries no items 13 to 16";
    }
}

TEST(VideoConfig, StreamingWriteForms)
{
    Streaming one;
    one.streams = {stream(true, false)};
    EXPECT_EQ(objectText(one), "12{1:U32=1 2{" + objectText(one.streams[0]) + "}} " + kStreamingValues);

    Streaming three;
    // Stream 0 is on with its second flag and stream 1 is off, which gives mode 2. Stream 1's
    // values 11 to 15 fill items 7 to 11, and stream 2 leaves no trace in the older items.
    three.streams = {stream(true, true, 1), stream(false, false, 11), stream(true, false, 21)};
    const std::string text = objectText(three);
    EXPECT_NE(text.find(kStreamingValues
                  + " 1:U8=2 2:U8=1 3:U8=2 4:U8=3 5:U8=4 6:U8=5 "
                    "7:U8=11 8:U8=12 9:U8=13 10:U8=14 11:U8=15"),
        std::string::npos)
        << text;
}

TEST(VideoConfig, StreamingReadRules)
{
    struct Case {
        const char* what;
        std::string stored;
        size_t streams;
        u32 value13;
        u8 firstValue3;
    };
    // Each case starts from three streams with value3 = 1 and from value13 = 9. Item 12 with count
    // 0 keeps the list, yet items 13 to 16 are still read. Any older item on its own replaces the
    // list with exactly two streams: the values it lacks read as 0 and value13 stays 9.
    const Case cases[] = {
        {"item 12 with count 0 keeps the streams and reads 13 to 16", "12{1:U32=0} 13:U32=5", 3, 5, 1},
        {"item 12 replaces the streams", "12{1:U32=1 2{3:U8=40}} 13:U32=5", 1, 5, 40},
        {"only the older form gives exactly two streams", "2:U8=50", 2, 9, 50},
        {"an absent mode counts as 0, absent values as 0", "11:U8=1", 2, 9, 0},
        {"mode above 2 sets no flag", "1:U8=3", 2, 9, 0},
        // No item 12 and no older form: the list written empty reads back empty.
        {"neither form keeps the streams and reads 13 to 16", "13:U32=6", 3, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Streaming s;
        s.streams = {stream(true, false, 1), stream(true, false, 1), stream(true, false, 1)};
        s.value13 = 9;
        readObjectText(s, c.stored);
        ASSERT_EQ(s.streams.size(), c.streams);
        EXPECT_EQ(s.value13, c.value13);
        EXPECT_EQ(s.streams[0].value3, c.firstValue3);
    }

    // Mode 3 lies outside 0 to 2, so both streams built by the read stay off and without their
    // second flag.
    Streaming highMode;
    readObjectText(highMode, "1:U8=3");
    for (const Stream& st : highMode.streams) {
        EXPECT_FALSE(st.on);
        EXPECT_FALSE(st.second);
    }
}

TEST(VideoConfig, ConfigurationWithoutStreamsRoundTrips)
{
    // With only id 2 bound, the empty stream list writes neither item 12 nor the older items. The
    // read therefore keeps its own list empty, while item 14 still travels.
    VideoConfig written = boundConfig<VideoConfig>({2});
    written.streaming.value14 = 4;
    VideoConfig read = boundConfig<VideoConfig>({2});
    readObjectText(read, objectText(written));
    EXPECT_TRUE(read.streaming.streams.empty());
    EXPECT_EQ(read.streaming.value14, 4u);
}

TEST(VideoConfig, PrivacyMaskEntryWithoutRectanglesWritesOnlyItsFlag)
{
    // A fresh entry has no rectangles, so item 1 is dropped and only the flag is written.
    EXPECT_EQ(objectText(VideoConfig::PrivacyMask::PrivacyMaskItem()), "2:BOOL=false");
}
