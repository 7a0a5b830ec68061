// The toolkit's forms and policies that the classes of this folder do not all use themselves:
// the bare packed time, the value-driven map, a number list kept on count 0, and the 8- and
// 16-bit signed items.
#include "DeviceConfig/ConfigArchive.h"
#include "ZelFoundation/ZelException.h"
#include "support/ConfigArchiveText.h"
#include "support/ConfigTableSuite.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace KestromTest;

namespace {

class Sample : public ZelObject {
public:
    ~Sample() override { }
    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& a) const override;
    void readFrom(ZelArchive& a) override;

    // Nonzero defaults, so reading an archive without items 1 and 2 shows that they are kept.
    i8 value1 = -1;
    i16 value2 = -2;
    ZelTime time3; // the invalid time by default
    std::vector<u16> list4;
    std::map<u32, u32> table; // items 5 (keys) and 6 (values)
};

// Binds items 1 to 6 to Sample's fields; the map takes two item numbers, keys in 5 and values in
// 6.
constexpr auto kItems = cfg::items(cfg::item<1>(&Sample::value1), cfg::item<2>(&Sample::value2),
    cfg::packedTime<3>(&Sample::time3), cfg::item<4, cfg::KeepOnZeroCount>(&Sample::list4),
    cfg::map<5, 6, cfg::MapRule::ValueDriven>(&Sample::table));

void Sample::writeTo(ZelArchive& a) const
{
    cfg::writeAll(a, *this, kItems);
}
void Sample::readFrom(ZelArchive& a)
{
    cfg::readAll(a, *this, kItems);
}

const ConfigCase kCases[] = {
    // 0x03419F7D, the invalid packed time.
    {"Sample", make<Sample>, "1:I8=-1 2:I16=-2 3:U32=54632317",
        "1:I8=5 2:I16=-300 3:U32=1 4:U16[]=9,8 5:U32[]=3,7 6:U32[]=30,70"},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Toolkit, ConfigTable, ::testing::ValuesIn(kCases), configCaseName);

// Unlike DisplayConfig's table, extra keys still pair up to the values, and keys with no values
// throw MissingItem.
TEST(ConfigArchive, ValueDrivenMapReadRules)
{
    struct Case {
        const char* what;
        std::string stored;
        std::map<u32, u32> table;
    };
    const std::map<u32, u32> old {{1, 10}};
    const Case cases[] = {
        {"absent keys keep the table", "6:U32[]=5", old},
        {"pairs up to the shorter array: more values", "5:U32[]=7,3 6:U32[]=70,30,99", {{3, 30}, {7, 70}}},
        {"pairs up to the shorter array: more keys", "5:U32[]=7,3 6:U32[]=70", {{7, 70}}},
        {"a repeated key keeps the later value", "5:U32[]=2,2 6:U32[]=1,2", {{2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sample s;
        s.table = old;
        readObjectText(s, c.stored);
        EXPECT_EQ(s.table, c.table);
    }

    Sample s;
    try {
        readObjectText(s, "5:U32[]=7");
        FAIL() << "keys without values must fail";
    } catch (const ZelException& e) {
        EXPECT_EQ(e.code(), ZelArchive::MissingItem);
    }
}

TEST(ConfigArchive, KeptNumberListAndPackedTime)
{
    Sample s;
    s.list4 = {1};
    // A count of 0 leaves list4 unchanged, and packed time item 3 reads back as its raw u32, 77.
    readObjectText(s, "3:U32=77 4{1:U32=0}");
    EXPECT_EQ(s.list4, std::vector<u16> {1});
    EXPECT_EQ(s.time3.value(), 77u);
    // A stored list replaces list4 rather than adding to it: {1} becomes {5}.
    readObjectText(s, "4:U16[]=5");
    EXPECT_EQ(s.list4, std::vector<u16> {5});
}
