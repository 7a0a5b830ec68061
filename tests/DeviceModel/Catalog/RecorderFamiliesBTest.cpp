/*
 * Checks the group B recorder catalog classes against golden record tables: each model's type,
 * vendor, OEM and code list, how each family's OEM value changes its records, the corrections a
 * read applies to the search record, and which class the factory picks for each code list. Golden
 * tables are built by layering per-model entries over shared family blocks with `with`, and
 * products are compared to them through expectCaps, capsLine or checkWiring. Archive reads go
 * through ProductItem and stream reads through ByteStream, so both read paths are exercised.
 */
#include "DeviceModel/Catalog/RecorderFamiliesB.h"

#include "support/RecorderFamiliesBKit.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace Tavo::Testing;
using namespace Tavo::Testing::GroupB;

namespace {

// The one product name passed to every constructor through make; none of the checks below depend
// on it.
const ZelString kName(u"R");

// Block 200000 (an OEM code other than 0, 200 and 390), device counts aside.
const Golden kBlock200000 = {
    {40, line("F T F F F T T T F T T F F F 0 0")},
    {41, line("0")},
    {60, line("F F 0")},
    {62, line("0 16 10 0 10 10 0")},
    {63, line("T")},
    {64, audioMode(4)},
    {65, line("F F F 1 F F 2 0")},
    {66, line("F F F")},
    {67, line("1 2 3 T F T {1,100,102,201,202,300} 0")},
    {68, line("2 T T F T F T F F")},
    {69, line("1")},
    {70, line("{1,100,102,201,202,300,200003,300010} 0")},
    {71, video("3f")},
    {72, audio("1")},
    {73, line("F 3 T F F F 0 0 - F 0 1 0 0 4")},
    {74, line("1 F F")},
    {75, line("1")},
};

// Models with 120 in both sets.
const Golden kSets120 = {
    {67, line("1 2 3 T F T {1,100,102,120,201,202,300} 0")},
    {70, line("{1,100,102,120,201,202,300,200003,300010} 0")},
};

// Family 202000 is Block 200000 with keys 40, 71 and 72 replaced; its model rows add key 61 and
// the 120 sets.
const Golden kBlock202000 = with(kBlock200000,
    {
        {40, line("F T T T F T T T F T T F F F 0 0")},
        {71, video("4")},
        {72, audio("7")},
    });

// Block 190000 is typed in full because it differs from Block 200000 in nearly every key; its key
// 67 set is the same fifteen codes that MobileModelsFillAnEmptySearchSetOnly expects after a fill.
const Golden kBlock190000 = {
    {40, line("F F F F T T T F F F T F F F 0 0")},
    {41, line("0")},
    {60, line("T F 0")},
    {62, line("2 10 2 0 0 0 0")},
    {63, line("F")},
    {64, audioMode(0)},
    {65, line("F F F 1 T F 1 0")},
    {66, line("F F F")},
    {67,
        line("2 0 1 F T T "
             "{1,2,3,100,201,202,300,100002,200000,200001,200003,200005,300001,300002,400000} 0")},
    {68, line("2 T T T T T T F F")},
    {69, line("1")},
    {70,
        line("{1,2,3,4,100,101,201,202,300,301,100000,100001,100002,100003,200000,200001,200002,200003,"
             "200004,200005,300000,300001,300002,400000,400001} 0")},
    {71, video("3f")},
    {72, audio("1")},
    {73, line("T 2 T F F F 0 0 - F 0 1 0 0 5")},
    {74, line("0 F F")},
    {75, line("1")},
};

// Block 201000 starts from Block 200000, takes the same 120 sets as kSets120, and sets key 81 to
// an empty string, where Block 280000 stores {0,1}.
const Golden kBlock201000 = with(kBlock200000,
    {
        {40, line("F T T T F T T T F T T F F F 0 0")},
        {60, line("F T 0")},
        {71, video("3f 4f")},
        {72, audio("7")},
        {67, line("1 2 3 T F T {1,100,102,120,201,202,300} 0")},
        {70, line("{1,100,102,120,201,202,300,200003,300010} 0")},
        {81, ""},
    });

// Block 280000 is typed in full; it is the only block with a line under key 81 and with 3 under
// key 75, where the others hold 1.
const Golden kBlock280000 = {
    {40, line("T T T T T T T F F T T F F F 0 1")},
    {41, line("1")},
    {60, line("F T 0")},
    {62, line("2 16 16 0 16 1 0")},
    {63, line("T")},
    {64, audioMode(4)},
    {65, line("F T F 1 F F 1 0")},
    {66, line("F F F")},
    {67, line("4 1 2 T F T {1,100,102,120,201,202,300} 0")},
    {68, line("2 T T F T F T F F")},
    {69, line("1")},
    {70, line("{1,100,102,120,201,202,300,200003,300010} 0")},
    {71, video("4")},
    {72, audio("5")},
    {73, line("F 2 T T T F 0 0 - F 0 1 0 0 0")},
    {74, line("0 F F")},
    {75, line("3")},
    {81, line("{0,1}")},
};

// Adapts each model's (oem, name) constructor to one function-pointer signature so rows of
// different classes fit one array; the caller owns the returned product.
template <class Model> std::unique_ptr<ZelProductInfo> make(u32 oem)
{
    return std::make_unique<Model>(oem, kName);
}

// One expected model: how to build it, the exact code list it must report and its full golden
// record table.
struct ModelRow {
    std::unique_ptr<ZelProductInfo> (*build)(u32 oem);
    std::vector<u32> codes;
    Golden caps;
};

// Builds every model at OEM 7, which the first block comment places outside the special OEMs 0,
// 200 and 390, so each result must match its family block plus its own key 61 exactly.
TEST(RecorderFamiliesB, ModelsCarryTheirBlockCountsAndValues)
{
    // Each row adds key 61 to its block, and the hybrid rows also add key 80;
    // with(with(kBlock200000, kSets120), ...) first swaps in the 120 sets, then adds key 61. Model
    // 203001 deliberately takes no 120 sets.
    const ModelRow rows[] = {
        {&make<ZelProductInfo_DVR_Model190001>, {190000, 190001},
            with(kBlock190000, {{61, line("4 2 1 4 2 4")}})},
        {&make<ZelProductInfo_DVR_Model190002>, {190000, 190002},
            with(kBlock190000, {{61, line("8 2 1 8 2 8")}})},
        {&make<ZelProductInfo_DVR_Model200001>, {200000, 200001},
            with(with(kBlock200000, kSets120), {{61, line("16 1 1 16 16 16")}})},
        {&make<ZelProductInfo_DVR_Model200002>, {200000, 200002},
            with(with(kBlock200000, kSets120), {{61, line("32 32 1 32 32 16")}})},
        {&make<ZelProductInfo_HybridDVR_Model201001>, {201000, 201001},
            with(kBlock201000, {{61, line("16 16 1 16 16 16")}, {80, line("16 16 16 0 1 16 16 0 0 0 T")}})},
        {&make<ZelProductInfo_DVR_Model202002>, {202000, 202002},
            with(with(kBlock202000, kSets120), {{61, line("16 16 1 16 16 16")}})},
        {&make<ZelProductInfo_DVR_Model202003>, {202000, 202003},
            with(with(kBlock202000, kSets120), {{61, line("32 32 1 32 32 16")}})},
        // 102 comes back with the audio values of Block 200000.
        {&make<ZelProductInfo_DVR_Model203001>, {203000, 203001},
            with(kBlock200000,
                {{40, line("F T T T F T T T F T T F F F 0 0")}, {61, line("16 16 1 16 16 16")}})},
        {&make<ZelProductInfo_DVR_Model204001>, {204000, 204001},
            with(kBlock200000, {{61, line("16 1 1 16 16 4")}})},
        {&make<ZelProductInfo_HybridDVR_Model280001>, {280000, 280001},
            with(
                kBlock280000, {{61, line("16 16 17 16 16 16")}, {80, line("16 16 16 0 16 16 1 0 16 16 T")}})},
    };
    for (const ModelRow& row : rows) {
        // OEM 7 is passed here so that the oem() check below must return the same value.
        const auto product = row.build(7);
        // Every row runs in one loop, so the class name labels each failure.
        SCOPED_TRACE(className(product.get()));
        // Type 2 and vendor 1 are the same for every recorder in this group.
        EXPECT_EQ(product->type(), 2u);
        EXPECT_EQ(product->vendor(), 1u);
        EXPECT_EQ(product->oem(), 7u);
        // The code list must be the family code followed by the model code, in that order.
        EXPECT_EQ(product->modelCodes(), row.codes);
        expectCaps(*product, row.caps);
        EXPECT_TRUE(copyKeepsClass(*product));
    }
}

// Each family applies its own OEM rules only: the 0 and 390 rules of 200000 do not reach its
// neighbours, and 190000 has none.
TEST(RecorderFamiliesB, OemRulesBelongToTheirFamily)
{
    struct Case {
        std::unique_ptr<ZelProductInfo> (*build)(u32 oem);
        u32 oem;
        Golden changed; // against the same model built with OEM 7
    };
    // Each expected table is the OEM-7 record map with only the listed keys replaced, so an empty
    // map asserts the OEM changes nothing. For example, 200001 at OEM 0 differs only in keys 71
    // and 72, which become video "3f 4f" and audio "1 7", while 202002 and 203001 at OEM 0 stay as
    // at OEM 7.
    const Case cases[] = {
        {&make<ZelProductInfo_DVR_Model200001>, 0, {{71, video("3f 4f")}, {72, audio("1 7")}}},
        {&make<ZelProductInfo_DVR_Model200001>, 390,
            {{40, line("F T F F F T T F F T T F F F 0 0")}, {62, line("0 16 10 0 0 0 0")},
                {64, audioMode(0)}}},
        {&make<ZelProductInfo_DVR_Model200002>, 200, {{70, line("{1,100,102,120,201,202,300,200003} 0")}}},
        {&make<ZelProductInfo_DVR_Model202002>, 390,
            {{40, line("F T F F F T T F F T T F F F 0 0")}, {62, line("0 16 10 0 0 0 0")},
                {64, audioMode(0)}}},
        {&make<ZelProductInfo_DVR_Model202002>, 460, {{40, line("F T F F F T T T F F T F F F 0 0")}}},
        {&make<ZelProductInfo_DVR_Model202003>, 200,
            {{40, line("F T T T F T T T F T T F F F 1 0")},
                {70, line("{1,100,102,120,201,202,300,200003} 0")}}},
        {&make<ZelProductInfo_DVR_Model202002>, 0, {}},
        {&make<ZelProductInfo_DVR_Model203001>, 200, {{70, line("{1,100,102,201,202,300,200003} 0")}}},
        {&make<ZelProductInfo_DVR_Model203001>, 0, {}},
        {&make<ZelProductInfo_DVR_Model203001>, 390, {}},
        {&make<ZelProductInfo_DVR_Model204001>, 200, {{70, line("{1,100,102,201,202,300,200003} 0")}}},
        {&make<ZelProductInfo_DVR_Model204001>, 460, {}},
        {&make<ZelProductInfo_HybridDVR_Model201001>, 110, {{80, line("16 16 0 0 1 16 16 0 0 0 F")}}},
        {&make<ZelProductInfo_HybridDVR_Model201001>, 200,
            {{70, line("{1,100,102,120,201,202,300,200003} 0")}}},
        {&make<ZelProductInfo_HybridDVR_Model201001>, 0, {}},
        {&make<ZelProductInfo_HybridDVR_Model201001>, 390, {}},
        {&make<ZelProductInfo_HybridDVR_Model280001>, 200,
            {{70, line("{1,100,102,120,201,202,300,200003} 0")}}},
        {&make<ZelProductInfo_HybridDVR_Model280001>, 110, {}},
        {&make<ZelProductInfo_DVR_Model190001>, 0, {}},
        {&make<ZelProductInfo_DVR_Model190001>, 200, {}},
        {&make<ZelProductInfo_DVR_Model190001>, 390, {}},
    };
    for (const Case& c : cases) {
        const auto product = c.build(c.oem);
        SCOPED_TRACE(className(product.get()) + " at OEM " + std::to_string(c.oem));
        // The baseline is rebuilt at OEM 7 rather than taken from a golden block, so this test
        // checks only the OEM difference.
        expectCaps(*product, with(capsMap(*c.build(7)), c.changed));
    }
}

// A search record with every tag but the set (an empty set).
std::vector<Item> searchRecord(bool tag4, std::vector<u32> codes)
{
    std::vector<Item> items
        = {byte(1, 2), byte(2, 0), byte(3, 1), flag(4, tag4), flag(5, true), flag(6, true)};
    // An empty list writes no tag 7 at all, so the reader sees the set as absent rather than as an
    // empty dword list.
    if (!codes.empty())
        items.push_back(dwords(7, codes));
    items.push_back(byte(8, 0));
    return items;
}

// After an archive read, families 200000 through 204000 end with tag 4 true, whether the stored
// record had it false or no record was stored; 280000 and 190000 end with it false.
TEST(RecorderFamiliesB, SearchFlagIsRaisedAfterEveryReadWithoutModelTest)
{
    struct Case {
        std::vector<u32> codes;
        bool withRecord; // a record with tag 4 false; otherwise no search record at all
        bool raised;
    };
    // {200000, 200999} carries an unknown model code and still ends raised, so the correction
    // follows the family; {280000} with no record stays false.
    const Case cases[] = {
        {{200000}, false, true},
        {{200000}, true, true},
        {{200000, 200001}, true, true},
        {{200000, 200999}, true, true},
        {{202000, 202003}, true, true},
        {{203000}, false, true},
        {{204000, 204001}, true, true},
        {{201000}, false, true},
        {{201000, 201001}, true, true},
        {{280000, 280001}, true, false},
        {{280000}, false, false},
        {{190000, 190001}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(codesText(c.codes));
        ProductItem item(2, c.codes);
        if (c.withRecord)
            item.record(67, searchRecord(false, {1, 100}));
        const auto product = item.read();
        // ASSERT_NE returns from the whole test, so a missing product also ends the remaining
        // cases.
        ASSERT_NE(product, nullptr);
        // Casting to a reference throws std::bad_cast if the product is not a
        // ZelProductInfo_VideoServer, and gtest reports that as a failure.
        const auto& video = dynamic_cast<const ZelProductInfo_VideoServer&>(*product);
        EXPECT_EQ(video._remoteSearchCaps._tag4, c.raised);
    }
}

// Only models 190001 and 190002 fill an empty search set, with the fifteen codes; the bare family
// and the unknown model 190003 keep it empty, and a stored set such as {2, 500000} is kept as
// stored with nothing added.
TEST(RecorderFamiliesB, MobileModelsFillAnEmptySearchSetOnly)
{
    const std::set<u32> kFifteen
        = {1, 2, 3, 100, 201, 202, 300, 100002, 200000, 200001, 200003, 200005, 300001, 300002, 400000};
    struct Case {
        std::vector<u32> codes;
        std::vector<u32> stored;
        std::set<u32> expected;
    };
    const Case cases[] = {
        {{190000, 190001}, {}, kFifteen},
        {{190000, 190002}, {}, kFifteen},
        {{190000}, {}, {}},
        {{190000, 190003}, {}, {}},
        {{190000, 190001}, {2, 500000}, {2, 500000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(codesText(c.codes) + " stored " + codesText(c.stored));
        // An empty stored list writes no tag 7, which is the case the fill treats as empty.
        const auto product = ProductItem(2, c.codes).record(67, searchRecord(false, c.stored)).read();
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(
            dynamic_cast<const ZelProductInfo_DVR&>(*product)._remoteSearchCaps._searchCodes, c.expected);
    }
}

// The stream form runs the same corrections.
TEST(RecorderFamiliesB, StreamReadRunsTheCorrections)
{
    ZelProductInfo_DVR_Model190001 written(7, kName);
    // The set is cleared and tag 4 lowered before writing, so the reader can only end with fifteen
    // codes or a raised flag through its own corrections.
    written._remoteSearchCaps._searchCodes.clear();
    written._remoteSearchCaps._tag4 = false;
    // The reader is built with OEM 0; readFrom replaces its presets with the stream's values
    // before the corrections are checked.
    ZelProductInfo_DVR_Model190001 read(0, kName);
    ByteStream s(streamForm(written));
    read.readFrom(s.stream());
    EXPECT_EQ(read._remoteSearchCaps._searchCodes.size(), 15u);
    // 190001 fills the set but leaves tag 4 false, as in its archive-read case.
    EXPECT_FALSE(read._remoteSearchCaps._tag4);

    ZelProductInfo_DVR_Model200002 written2(7, kName);
    written2._remoteSearchCaps._tag4 = false;
    ZelProductInfo_DVR_Model200002 read2(0, kName);
    ByteStream s2(streamForm(written2));
    read2.readFrom(s2.stream());
    // 200002 raises tag 4 after a stream read as it does after an archive read.
    EXPECT_TRUE(read2._remoteSearchCaps._tag4);
}

// Family classes built by value report only the family code; their keys 67 and 70 show "-" where
// the set is absent, and they pass copyIsPlain where the models pass copyKeepsClass.
TEST(RecorderFamiliesB, BareFamilyCodesCarryTheCategoryOnly)
{
    const ZelProductInfo_DVR_Family200000 family(7, kName);
    EXPECT_EQ(family.modelCodes(), std::vector<u32>({200000}));
    EXPECT_EQ(capsLine(family, 67), line("0 0 0 F F F - 0"));
    EXPECT_EQ(capsLine(family, 70), line("- 0"));
    EXPECT_TRUE(copyIsPlain(family));
    const ZelProductInfo_HybridDVR_Family280000 hybrid(7, kName);
    EXPECT_EQ(capsLine(hybrid, 81), "");
    EXPECT_EQ(capsLine(hybrid, 60), line("F T 0"));
    EXPECT_TRUE(copyIsPlain(hybrid));
}

// Known code lists map to their model class; an unknown model under a known family falls back to
// the family class and its bare code, so {200000, 200003} gives Family200000 with {200000} and
// {202000, 202001} gives Family202000. An unknown family, {205000, 205001}, gives no product at
// all.
TEST(RecorderFamiliesB, FactoryWiring)
{
    const WiringCase cases[] = {
        {2, {190000}, &typeid(ZelProductInfo_DVR_Family190000), {190000}},
        {2, {190000, 190001}, &typeid(ZelProductInfo_DVR_Model190001), {190000, 190001}},
        {2, {190000, 190002}, &typeid(ZelProductInfo_DVR_Model190002), {190000, 190002}},
        {2, {200000}, &typeid(ZelProductInfo_DVR_Family200000), {200000}},
        {2, {200000, 200001}, &typeid(ZelProductInfo_DVR_Model200001), {200000, 200001}},
        {2, {200000, 200002}, &typeid(ZelProductInfo_DVR_Model200002), {200000, 200002}},
        {2, {200000, 200003}, &typeid(ZelProductInfo_DVR_Family200000), {200000}},
        {2, {201000}, &typeid(ZelProductInfo_HybridDVR_Family201000), {201000}},
        {2, {201000, 201001}, &typeid(ZelProductInfo_HybridDVR_Model201001), {201000, 201001}},
        {2, {202000}, &typeid(ZelProductInfo_DVR_Family202000), {202000}},
        {2, {202000, 202001}, &typeid(ZelProductInfo_DVR_Family202000), {202000}},
        {2, {202000, 202002}, &typeid(ZelProductInfo_DVR_Model202002), {202000, 202002}},
        {2, {202000, 202003}, &typeid(ZelProductInfo_DVR_Model202003), {202000, 202003}},
        {2, {203000}, &typeid(ZelProductInfo_DVR_Family203000), {203000}},
        {2, {203000, 203001}, &typeid(ZelProductInfo_DVR_Model203001), {203000, 203001}},
        {2, {204000}, &typeid(ZelProductInfo_DVR_Family204000), {204000}},
        {2, {204000, 204001}, &typeid(ZelProductInfo_DVR_Model204001), {204000, 204001}},
        {2, {280000}, &typeid(ZelProductInfo_HybridDVR_Family280000), {280000}},
        {2, {280000, 280001}, &typeid(ZelProductInfo_HybridDVR_Model280001), {280000, 280001}},
        {2, {205000, 205001}, nullptr, {}},
    };
    for (const WiringCase& c : cases)
        EXPECT_TRUE(checkWiring(c));
}

} // namespace
