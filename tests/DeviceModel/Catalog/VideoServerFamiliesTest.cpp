/*
 * Checks the video server product classes of the 20000 and 1040000 families for type, vendor,
 * model codes, golden capability records, copy behaviour, the correction applied when they are
 * read, and which class the factory picks for each code list. The golden tables are per-family
 * blocks keyed by record number. Each model row is a block passed to with() together with its own
 * entries. Products are built either directly through a model constructor or by reading a
 * hand-made ProductItem, whose record() and vendor() calls chain before read().
 */
#include "DeviceModel/Catalog/VideoServerFamilies.h"

#include "support/RecorderFamiliesBKit.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace Tavo::Testing;
using namespace Tavo::Testing::GroupB;

namespace {

// Display name passed to every constructed product; no test reads it back.
const ZelString kName(u"E");

// Golden records for the 20000 family, keyed by record number (70 is the event record that the
// correction test writes); models 20001–20005 start from this block.
const Golden kBlock20000 = {
    {40, line("T T F F T T F F T T T F F F 0 0")},
    {41, line("0")},
    {60, line("T F 0")},
    {62, line("3 20 0 1 0 0 0")},
    {63, line("T")},
    {64, audioMode(0)},
    {65, line("T F T 1 F F 1 1")},
    {66, line("T T T")},
    {67, line("0 1 0 F F F - 0")},
    {68, line("0 F F F F F F F F")},
    {69, line("0")},
    {70, line("{100,101,203,204,300000} 0")},
    {71, video("1 3f 4f")},
    {72, audio("1")},
    {73, line("F 2 F T F F 0 0 - F 0 1 0 0 5")},
    {74, line("0 F F")},
    {75, line("2")},
};

// Golden records for the 1040000 family; unlike the 20000 block it has an entry for record 61, and
// model 1040001 uses it with no extra entries.
const Golden kBlock1040000 = {
    {40, line("F F F F F T F F F F F F F F 0 0")},
    {41, line("0")},
    {60, line("T F 0")},
    {61, line("1 1 0 0 0 0")},
    {62, line("0 1 0 0 0 0 0")},
    {63, line("F")},
    {64, audioMode(0)},
    {65, line("F F F 1 F F 1 0")},
    {66, line("F F F")},
    {67, line("0 1 0 F F F - 0")},
    {68, line("0 F F F F F F F F")},
    {69, line("0")},
    {70, line("{100} 0")},
    {71, video("3f 4f")},
    {72, audio("4 13")},
    {73, line("F 0 F F F F 0 0 - F 0 1 0 0 1")},
    {74, line("0 F F")},
    {75, line("2")},
};

// Returns the model through its base pointer so every Row can hold one function-pointer type; each
// make<Model> instantiation is a separate builder.
template <class Model> std::unique_ptr<ZelProductInfo> make(u32 oem)
{
    return std::make_unique<Model>(oem, kName);
}

TEST(VideoServerFamilies, ModelsCarryTheirBlockAndValues)
{
    // Event list shared by 20001 and 20002; 20003 and 20004 keep the shorter list from the block.
    const std::string kEvents2000x = "{1,2,3,4,100,101,201,202,203,204,300000} 0";
    struct Row {
        std::unique_ptr<ZelProductInfo> (*build)(u32 oem);
        u32 vendor;
        std::vector<u32> codes;
        Golden caps;
    };
    // Vendor is 1 for the 20000 models and 6 for 1040001; each code list has the family first,
    // then the model's own code.
    const Row rows[] = {
        {&make<ZelProductInfo_VideoServer_Model20001>, 1, {20000, 20001},
            with(kBlock20000,
                {{40, line("T T T T T T F T T T T F T F 0 0")}, {61, line("1 1 1 1 1 0")},
                    {62, line("3 20 0 1 1 1 0")}, {64, audioMode(4)}, {70, line(kEvents2000x)},
                    {75, line("0")}})},
        {&make<ZelProductInfo_VideoServer_Model20002>, 1, {20000, 20002},
            with(kBlock20000,
                {{40, line("T T F F T T F T T T T F F F 0 0")}, {61, line("4 1 1 4 1 0")},
                    {62, line("3 20 0 1 1 1 0")}, {64, audioMode(4)}, {70, line(kEvents2000x)},
                    {75, line("0")}})},
        {&make<ZelProductInfo_VideoServer_Model20003>, 1, {20000, 20003},
            with(kBlock20000,
                {{40, line("T T F F T T F T T T T F F F 0 0")}, {61, line("1 1 1 0 0 0")},
                    {62, line("3 20 0 1 1 1 0")}, {63, line("F")}, {64, audioMode(4)}, {75, line("0")}})},
        {&make<ZelProductInfo_VideoServer_Model20004>, 1, {20000, 20004},
            with(kBlock20000, {{61, line("1 0 0 0 0 0")}, {63, line("F")}, {75, line("0")}})},
        {&make<ZelProductInfo_VideoServer_Model20005>, 1, {20000, 20005},
            with(kBlock20000,
                {{40, line("T T T T T T T F T T T F T F 0 0")}, {61, line("1 1 1 1 1 0")},
                    {62, line("3 20 1 1 20 1 0")}, {64, audioMode(4)}, {71, video("1 4f")},
                    {72, audio("4 5")}, {73, line("F 2 T T T T 1 0 - F 0 2 0 0 5")},
                    {65, line("T T T 3 F T 1 2")},
                    {67, line("2 1 2 F F T {1,2,100,104,105,201,202,205,206,500000,500001} 0")},
                    {68, line("2 T T T F F T F F")},
                    {70,
                        line("{1,2,3,4,100,101,104,105,201,202,205,206,200006,200007,300000,500000,500001} "
                             "0")},
                    {75, line("2")}})},
        {&make<ZelProductInfo_VideoServer_Model1040001>, 6, {1040000, 1040001}, kBlock1040000},
    };
    for (const Row& row : rows) {
        // OEM 7 here and OEM 0 below must yield the same golden records.
        const auto product = row.build(7);
        SCOPED_TRACE(className(product.get()));
        EXPECT_EQ(product->type(), 2u);
        EXPECT_EQ(product->vendor(), row.vendor);
        EXPECT_EQ(product->modelCodes(), row.codes);
        expectCaps(*product, row.caps);
        EXPECT_TRUE(copyKeepsClass(*product));
        // No OEM code changes a video server.
        expectCaps(*row.build(0), row.caps);
    }
}

// Model 1040001 reports vendor 6 from its constructor, while the family class built with the same
// OEM reports 1; an item that is read keeps its stored vendor, 9 here.
TEST(VideoServerFamilies, AnalysisServerVendorDependsOnTheConstructor)
{
    EXPECT_EQ(ZelProductInfo_VideoServer_Model1040001(0, kName).vendor(), 6u);
    const ZelProductInfo_VideoServer_Family1040000 family(0, kName);
    EXPECT_EQ(family.vendor(), 1u);
    EXPECT_EQ(family.modelCodes(), std::vector<u32>({1040000}));
    // The models' copies must keep their class, but the family only needs a plain copy.
    EXPECT_TRUE(copyIsPlain(family));
    // A read takes the stored vendor.
    const auto read = ProductItem(2, {1040000, 1040001}).vendor(9).read();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->vendor(), 9u);
}

// Six-item admin record written as record 73: tags 1, 5 and 6 are false, tag 2 is a byte and tags
// 3 and 4 are flags.
std::vector<Item> adminRecord(u32 tag2, bool tag3, bool tag4)
{
    return {flag(1, false), byte(2, tag2), flag(3, tag3), flag(4, tag4), flag(5, false), flag(6, false)};
}

TEST(VideoServerFamilies, EncoderCorrection)
{
    struct Case {
        std::vector<u32> codes;
        std::vector<u32> events;
        std::set<u32> expected;
        bool repaired; // admin tags 2 and 4 raised
    };
    // Models 20001–20004 are corrected when tag 2 reads 0: it becomes 2, tag 4 is raised, and
    // 300000 is added to the events, as are 3 and 4 for 20001 and 20002. In the third case 20001
    // already holds 3 and gains no 4. Model 20005, the bare family and 20006 stay as read.
    const Case cases[] = {
        {{20000, 20001}, {4, 100}, {3, 4, 100, 300000}, true},
        {{20000, 20002}, {100}, {3, 4, 100, 300000}, true},
        {{20000, 20001}, {3, 300000}, {3, 300000}, true},
        {{20000, 20003}, {100}, {100, 300000}, true},
        {{20000, 20004}, {}, {300000}, true},
        {{20000, 20005}, {100}, {100}, false},
        {{20000}, {100}, {100}, false},
        {{20000, 20006}, {100}, {100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(codesText(c.codes));
        std::vector<Item> events;
        // An empty list writes no item 1, so the 20004 case checks that 300000 is added to an
        // absent list.
        if (!c.events.empty())
            events.push_back(dwords(1, c.events));
        events.push_back(byte(2, 0));
        const auto p
            = ProductItem(2, c.codes).record(70, events).record(73, adminRecord(0, false, false)).read();
        ASSERT_NE(p, nullptr);
        // The cast to a reference throws, and the test fails, if the read class is not a video
        // server.
        const auto& v = dynamic_cast<const ZelProductInfo_VideoServer&>(*p);
        EXPECT_EQ(v._eventCaps._eventCodes, c.expected);
        EXPECT_EQ(v._remoteAdminCaps._tag2, c.repaired ? 2 : 0);
        EXPECT_EQ(v._remoteAdminCaps._tag4, c.repaired);
        // Admin tag 3 (log access) is never raised.
        EXPECT_FALSE(v._remoteAdminCaps._tag3);
    }
    // A non-zero value stays.
    const auto kept = ProductItem(2, {20000, 20003}).record(73, adminRecord(1, true, true)).read();
    EXPECT_EQ(dynamic_cast<const ZelProductInfo_VideoServer&>(*kept)._remoteAdminCaps._tag2, 1);
    // The stream form corrects too.
    ZelProductInfo_VideoServer_Model20001 written(0, kName);
    written._eventCaps._eventCodes = {100};
    written._remoteAdminCaps._tag2 = 0;
    ZelProductInfo_VideoServer_Model20001 read(0, kName);
    ByteStream s(streamForm(written));
    read.readFrom(s.stream());
    EXPECT_EQ(read._eventCaps._eventCodes, std::set<u32>({3, 4, 100, 300000}));
    EXPECT_EQ(read._remoteAdminCaps._tag2, 2);
}

TEST(VideoServerFamilies, FactoryWiring)
{
    // Each case gives the type, the item codes, the expected class and the expected model codes.
    // An unknown model such as 20009 yields the family class, and the unknown code is dropped,
    // leaving {20000}.
    const WiringCase cases[] = {
        {2, {20000}, &typeid(ZelProductInfo_VideoServer_Family20000), {20000}},
        {2, {20000, 20001}, &typeid(ZelProductInfo_VideoServer_Model20001), {20000, 20001}},
        {2, {20000, 20002}, &typeid(ZelProductInfo_VideoServer_Model20002), {20000, 20002}},
        {2, {20000, 20003}, &typeid(ZelProductInfo_VideoServer_Model20003), {20000, 20003}},
        {2, {20000, 20004}, &typeid(ZelProductInfo_VideoServer_Model20004), {20000, 20004}},
        {2, {20000, 20005}, &typeid(ZelProductInfo_VideoServer_Model20005), {20000, 20005}},
        {2, {20000, 20009}, &typeid(ZelProductInfo_VideoServer_Family20000), {20000}},
        {2, {1040000}, &typeid(ZelProductInfo_VideoServer_Family1040000), {1040000}},
        {2, {1040000, 1040001}, &typeid(ZelProductInfo_VideoServer_Model1040001), {1040000, 1040001}},
    };
    for (const WiringCase& c : cases)
        EXPECT_TRUE(checkWiring(c));
}

} // namespace
