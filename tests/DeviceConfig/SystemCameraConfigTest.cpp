// System and camera configurations: their tables, the per-sub-category walk and the keyed text
// table of the pan/tilt/zoom record.
#include "ConfigTestKit.h"
#include "DeviceConfig/CameraConfig.h"
#include "DeviceConfig/SystemConfig.h"
#include "support/ConfigArchiveText.h"
#include "support/ConfigTableSuite.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace KestromTest;

namespace {

// A fresh General record writes this text, as the bound SystemConfig in
// WritesOnlyTheBoundSubCategories shows. Every item appears, item 3 appears as a nested container,
// and items 4, 5, 6 and 7 already hold non-zero values.
const std::string kGeneral
    = R"(1:STR="" 2:U32=0 3{1:STR="Europe/London" 2:U8=0} 4:U16=1 5:U8=1 6:U32=61 7:U8=2)";
const std::string kGeneralSample
    = R"(1:STR="box" 2:U32=7 3{1:STR="Asia/Tokyo" 2:U8=2} 4:U16=300 5:U8=9 6:U32=100000 7:U8=0)";
const std::string kNtp = R"(1:STR="" 2:U16=0 3:BOOL=false 4:BOOL=false 5:BOOL=false)";
const std::string kNtpSample = R"(1:STR="pool.example" 2:U16=123 3:BOOL=true 4:BOOL=false 5:BOOL=true)";
// A fresh Ptz record writes only its five byte values. Items 1, 2, 8 and 9 are left out while
// their lists are empty, and come back in the sample.
const std::string kPtz = "3:U8=0 4:U8=0 5:U8=0 6:U8=0 7:U8=0";
// Item 8 is a text list with its count under item 1, and item 9 holds u16 keys. Together they form
// the keyed text table, paired by position: "home" goes with key 3 and "gate" with key 7.
const std::string kPtzSample = R"(1:U16[]=1,2 2:U16[]=300 3:U8=1 4:U8=2 5:U8=3 6:U8=4 7:U8=5 )"
                               R"(8{1:U32=2 2:STR="home" 3:STR="gate"} 9:U16[]=3,7)";
// The CameraConfig_General case gives an empty first text, so a fresh record writes nothing at
// all. Its two byte lists and its text list appear only once they hold values.
const std::string kCameraGeneralSample = R"(1:U8[]=1,2 3:U8[]=9 2{1:U32=2 2:STR="a" 3:STR="bc"})";

// SystemConfig_1_2 and SystemConfig_2_1 bind the same two children in opposite orders and expect
// the containers in that order. The write follows the bound node's children, not ascending ids.
const ConfigCase kCases[] = {
    {"SystemConfig_General", make<SystemConfig::General>, kGeneral, kGeneralSample},
    {"SystemConfig_Ntp", make<SystemConfig::Ntp>, kNtp, kNtpSample},
    {"SystemConfig_1_2", makeBound<SystemConfig, 1, 2>, "1{" + kGeneral + "} 2{" + kNtp + "}",
        "1{" + kGeneralSample + "} 2{" + kNtpSample + "}"},
    {"SystemConfig_2_1", makeBound<SystemConfig, 2, 1>, "2{" + kNtp + "} 1{" + kGeneral + "}",
        "2{" + kNtpSample + "} 1{" + kGeneralSample + "}"},
    {"CameraConfig_General", make<CameraConfig::General>, "", kCameraGeneralSample},
    {"CameraConfig_Ptz", make<CameraConfig::Ptz>, kPtz, kPtzSample},
    {"CameraConfig_1_2", makeBound<CameraConfig, 1, 2>, "1{} 2{" + kPtz + "}",
        "1{" + kCameraGeneralSample + "} 2{" + kPtzSample + "}"},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(SystemCamera, ConfigTable, ::testing::ValuesIn(kCases), configCaseName);

TEST(SystemConfig, WritesOnlyTheBoundSubCategories)
{
    struct Case {
        const char* what;
        bool bind;
        std::initializer_list<u8> ids;
        std::string written;
    };
    // Ids 0, 3 and 255 are skipped, so the third case writes only the Ntp container. The fourth
    // case lists id 1 twice, yet the expected text holds a single 1{...}.
    const Case cases[] = {
        {"unbound", false, {}, ""},
        {"bound to a node without children", true, {}, ""},
        {"other ids are skipped", true, {0, 3, 2, 255}, "2{" + kNtp + "}"},
        {"a node listed twice writes one container twice", true, {1, 1}, "1{" + kGeneral + "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SystemConfig config;
        if (c.bind)
            config.bind(categoryNode(3, c.ids));
        EXPECT_EQ(objectText(config), c.written);
    }

    // Reading walks the same way: an unbound configuration reads nothing.
    SystemConfig unbound;
    // The text carries 9 for both sub-records, yet an unbound configuration reads neither.
    readObjectText(unbound, "1{2:U32=9} 2{2:U16=9}");
    EXPECT_EQ(unbound.general.value2, 0u);
    // This configuration is bound to id 2 only. The Ntp item takes 9, while the General item in
    // the same text is passed over and stays 0.
    SystemConfig ntpOnly = boundConfig<SystemConfig>({2});
    readObjectText(ntpOnly, "1{2:U32=9} 2{2:U16=9}");
    EXPECT_EQ(ntpOnly.general.value2, 0u);
    EXPECT_EQ(ntpOnly.ntp.value2, 9);
}

TEST(CameraConfig, GeneralWithOnlyTextsWritesOnlyItem2)
{
    CameraConfig::General g;
    // A single text gives item 2 as a list container with count 1. Items 1 and 3 are empty and are
    // not written.
    g.list2.push_back(ZelString(u"x"));
    EXPECT_EQ(objectText(g), R"(2{1:U32=1 2:STR="x"})");
}

TEST(CameraConfig, PtzTextTableReadRules)
{
    struct Case {
        const char* what;
        std::string stored;
        std::map<u16, ZelString> table;
    };
    const std::map<u16, ZelString> old {{1, ZelString(u"old")}};
    // Item 8's texts and item 9's keys pair up by position, and the table is replaced only when
    // the two counts match. Texts a, b with keys 9, 2 give {2: b, 9: a}, and keys 7, 7 keep the
    // later text. Mismatched counts, or one side absent, keep the old table.
    const Case cases[] = {
        {"three texts, two keys keep the table", R"(8{1:U32=3 2:STR="a" 3:STR="b" 4:STR="c"} 9:U16[]=1,2)",
            old},
        {"texts without keys keep the table", R"(8{1:U32=1 2:STR="a"})", old},
        {"keys without texts keep the table", "9:U16[]=4", old},
        {"a repeated key keeps the later text", R"(8{1:U32=2 2:STR="first" 3:STR="second"} 9:U16[]=7,7)",
            {{7, ZelString(u"second")}}},
        {"equal counts replace the table", R"(8{1:U32=2 2:STR="a" 3:STR="b"} 9:U16[]=9,2)",
            {{2, ZelString(u"b")}, {9, ZelString(u"a")}}},
        {"both empty empties the table", "8{1:U32=0} 9{1:U32=0}", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CameraConfig::Ptz ptz;
        // Seeding the table with {1: old} lets each case show whether the read replaced the table
        // or left it alone.
        ptz.texts = old;
        readObjectText(ptz, c.stored);
        EXPECT_EQ(ptz.texts, c.table);
    }
}

TEST(CameraConfig, PtzResetKeepsTheFiveValues)
{
    CameraConfig::Ptz ptz;
    readObjectText(ptz, kPtzSample);
    // reset clears the arrays and the text table (items 1, 2, 8 and 9). It leaves the values read
    // into items 3 to 7, so only those five are written.
    ptz.reset();
    EXPECT_EQ(objectText(ptz), "3:U8=1 4:U8=2 5:U8=3 6:U8=4 7:U8=5");
}
