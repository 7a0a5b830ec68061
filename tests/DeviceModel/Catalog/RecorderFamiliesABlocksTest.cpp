// Construction side of the recorder families 90000, 100000, 102000, 110000, 120000, 250000 and
// 260000: the factory wiring, the family blocks, the model rows and copy.
#include "DeviceModel/Catalog/RecorderFamiliesA.h"

#include "support/RecorderFamiliesAExpected.h"
#include "support/RecorderFamiliesATestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <type_traits>

using namespace Tavo;
using namespace Tavo::Testing;
using namespace Tavo::Testing::RecorderFamiliesA;

namespace {

// Tests how recorder product-info objects are built for the code families 90000, 100000, 102000,
// 110000, 120000, 250000 and 260000. The tests cover which class a code path yields from the
// factory, which flag values reach the models, the capability text each family level writes, each
// model row, copying, and whether the catalog rows list every code. Expected capability text is
// assembled from named blocks with overlay, rendered by toCaps, and compared with capsText or
// rowMismatches output of the built object. kName is the name handed to every constructor and
// factory call in the file.
const ZelString kName(u"R");

// Each row gives a type number, a code path, the class expected from the factory (or nullptr when
// none should be built) and the code path the built object should report; checkWiring judges one
// row.
TEST(RecorderFamiliesA, FactoryWiring)
{
    // Some rows are not plain one-to-one mappings. 111003 is built as Model111001 and reports
    // 111001. 111300 sits under 111100, not directly under 111000. An unknown last code such as
    // 90009 falls back to its deepest known parent, Family90000 with path {90000}. An unknown top
    // code such as 250009 yields nothing.
    const WiringCase cases[] = {
        // Family 90000.
        {2, {90000}, &typeid(ZelProductInfo_DVR_Family90000), {90000}},
        {2, {90000, 90001}, &typeid(ZelProductInfo_DVR_Model90001), {90000, 90001}},
        {2, {90000, 90002}, &typeid(ZelProductInfo_DVR_Model90002), {90000, 90002}},
        {2, {90000, 90003}, &typeid(ZelProductInfo_DVR_Model90003), {90000, 90003}},
        {2, {90000, 91000}, &typeid(ZelProductInfo_DVR_Family91000), {90000, 91000}},
        {2, {90000, 91000, 91001}, &typeid(ZelProductInfo_DVR_Model91001), {90000, 91000, 91001}},
        {2, {90000, 91000, 91002}, &typeid(ZelProductInfo_DVR_Model91002), {90000, 91000, 91002}},
        {2, {90000, 91000, 91100}, &typeid(ZelProductInfo_DVR_Family91100), {90000, 91000, 91100}},
        {2, {90000, 91000, 91100, 91101}, &typeid(ZelProductInfo_DVR_Model91101),
            {90000, 91000, 91100, 91101}},
        {2, {90000, 92000}, &typeid(ZelProductInfo_DVR_Family92000), {90000, 92000}},
        {2, {90000, 92000, 92001}, &typeid(ZelProductInfo_DVR_Model92001), {90000, 92000, 92001}},
        {2, {90000, 92000, 92002}, &typeid(ZelProductInfo_DVR_Model92002), {90000, 92000, 92002}},
        {2, {90000, 92000, 92100}, &typeid(ZelProductInfo_DVR_Family92100), {90000, 92000, 92100}},
        {2, {90000, 92000, 92100, 92101}, &typeid(ZelProductInfo_DVR_Model92101),
            {90000, 92000, 92100, 92101}},
        {2, {90000, 93000}, &typeid(ZelProductInfo_DVR_Family93000), {90000, 93000}},
        {2, {90000, 93000, 93001}, &typeid(ZelProductInfo_DVR_Model93001), {90000, 93000, 93001}},
        {2, {90000, 93000, 93002}, &typeid(ZelProductInfo_DVR_Model93002), {90000, 93000, 93002}},
        {2, {90000, 93000, 93003}, &typeid(ZelProductInfo_DVR_Model93003), {90000, 93000, 93003}},
        {2, {90000, 93000, 93004}, &typeid(ZelProductInfo_DVR_Model93004), {90000, 93000, 93004}},
        {2, {90000, 93000, 93005}, &typeid(ZelProductInfo_DVR_Model93005), {90000, 93000, 93005}},
        {2, {90000, 93000, 93006}, &typeid(ZelProductInfo_DVR_Model93006), {90000, 93000, 93006}},
        {2, {90000, 93000, 93007}, &typeid(ZelProductInfo_DVR_Model93007), {90000, 93000, 93007}},
        // Families 100000, 102000, 250000 and 260000.
        {2, {100000}, &typeid(ZelProductInfo_DVR_Family100000), {100000}},
        {2, {100000, 100001}, &typeid(ZelProductInfo_DVR_Model100001), {100000, 100001}},
        {2, {100000, 100002}, &typeid(ZelProductInfo_DVR_Model100002), {100000, 100002}},
        {2, {100000, 100003}, &typeid(ZelProductInfo_DVR_Model100003), {100000, 100003}},
        {2, {100000, 101000}, &typeid(ZelProductInfo_DVR_Family101000), {100000, 101000}},
        {2, {100000, 101000, 101001}, &typeid(ZelProductInfo_DVR_Model101001), {100000, 101000, 101001}},
        {2, {100000, 101000, 101002}, &typeid(ZelProductInfo_DVR_Model101002), {100000, 101000, 101002}},
        {2, {102000}, &typeid(ZelProductInfo_HybridDVR_Family102000), {102000}},
        {2, {102000, 102001}, &typeid(ZelProductInfo_HybridDVR_Model102001), {102000, 102001}},
        {2, {102000, 102002}, &typeid(ZelProductInfo_HybridDVR_Model102002), {102000, 102002}},
        {2, {102000, 102003}, &typeid(ZelProductInfo_HybridDVR_Model102003), {102000, 102003}},
        {2, {102000, 102004}, &typeid(ZelProductInfo_HybridDVR_Model102004), {102000, 102004}},
        {2, {102000, 102100}, &typeid(ZelProductInfo_HybridDVR_Family102100), {102000, 102100}},
        {2, {102000, 102100, 102101}, &typeid(ZelProductInfo_HybridDVR_Model102101),
            {102000, 102100, 102101}},
        {2, {102000, 102100, 102102}, &typeid(ZelProductInfo_HybridDVR_Model102102),
            {102000, 102100, 102102}},
        {2, {250000}, &typeid(ZelProductInfo_DVR_Family250000), {250000}},
        {2, {250000, 250001}, &typeid(ZelProductInfo_DVR_Model250001), {250000, 250001}},
        {2, {250000, 250002}, &typeid(ZelProductInfo_DVR_Model250002), {250000, 250002}},
        {2, {260000}, &typeid(ZelProductInfo_HybridDVR_Family260000), {260000}},
        {2, {260000, 260001}, &typeid(ZelProductInfo_HybridDVR_Model260001), {260000, 260001}},
        {2, {260000, 260002}, &typeid(ZelProductInfo_HybridDVR_Model260002), {260000, 260002}},
        {2, {260000, 260003}, &typeid(ZelProductInfo_HybridDVR_Model260003), {260000, 260003}},
        // Families 110000 and 120000.
        {2, {110000}, &typeid(ZelProductInfo_DVR_Family110000), {110000}},
        {2, {110000, 110001}, &typeid(ZelProductInfo_DVR_Model110001), {110000, 110001}},
        {2, {110000, 110002}, &typeid(ZelProductInfo_DVR_Model110002), {110000, 110002}},
        {2, {110000, 111000}, &typeid(ZelProductInfo_DVR_Family111000), {110000, 111000}},
        {2, {110000, 111000, 111001}, &typeid(ZelProductInfo_DVR_Model111001), {110000, 111000, 111001}},
        {2, {110000, 111000, 111002}, &typeid(ZelProductInfo_DVR_Model111002), {110000, 111000, 111002}},
        {2, {110000, 111000, 111003}, &typeid(ZelProductInfo_DVR_Model111001), {110000, 111000, 111001}},
        {2, {110000, 111000, 111100}, &typeid(ZelProductInfo_DVR_Family111100), {110000, 111000, 111100}},
        {2, {110000, 111000, 111100, 111101}, &typeid(ZelProductInfo_DVR_Model111101),
            {110000, 111000, 111100, 111101}},
        {2, {110000, 111000, 111200}, &typeid(ZelProductInfo_DVR_Family111200), {110000, 111000, 111200}},
        {2, {110000, 111000, 111200, 111201}, &typeid(ZelProductInfo_DVR_Model111201),
            {110000, 111000, 111200, 111201}},
        {2, {110000, 111000, 111200, 111202}, &typeid(ZelProductInfo_DVR_Model111202),
            {110000, 111000, 111200, 111202}},
        {2, {110000, 111000, 111100, 111300}, &typeid(ZelProductInfo_DVR_Family111300),
            {110000, 111000, 111100, 111300}},
        {2, {110000, 111000, 111100, 111300, 111301}, &typeid(ZelProductInfo_DVR_Model111301),
            {110000, 111000, 111100, 111300, 111301}},
        {2, {110000, 111000, 111100, 111300, 111302}, &typeid(ZelProductInfo_DVR_Model111302),
            {110000, 111000, 111100, 111300, 111302}},
        {2, {120000}, &typeid(ZelProductInfo_DVR_Family120000), {120000}},
        {2, {120000, 120001}, &typeid(ZelProductInfo_DVR_Model120001), {120000, 120001}},
        {2, {120000, 120002}, &typeid(ZelProductInfo_DVR_Model120002), {120000, 120002}},
        {2, {120000, 120003}, &typeid(ZelProductInfo_DVR_Model120003), {120000, 120003}},
        {2, {120000, 120004}, &typeid(ZelProductInfo_DVR_Model120004), {120000, 120004}},
        // Walks: the most specific known code wins.
        {2, {90000, 90009}, &typeid(ZelProductInfo_DVR_Family90000), {90000}},
        {2, {90000, 91000, 91009}, &typeid(ZelProductInfo_DVR_Family91000), {90000, 91000}},
        {2, {100000, 101000, 101009}, &typeid(ZelProductInfo_DVR_Family101000), {100000, 101000}},
        {2, {102000, 102100, 102109}, &typeid(ZelProductInfo_HybridDVR_Family102100), {102000, 102100}},
        {2, {110000, 111000, 111200, 111209}, &typeid(ZelProductInfo_DVR_Family111200),
            {110000, 111000, 111200}},
        {2, {120000, 120009}, &typeid(ZelProductInfo_DVR_Family120000), {120000}},
        {2, {250009}, nullptr, {}},
        // A code of another type is not a recorder.
        {3, {90000, 90001}, nullptr, {}},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide failures in the rows after it.
    for (const WiringCase& c : cases)
        EXPECT_TRUE(checkWiring(c));
}

// The factory's flags reach the models: audio present for 90001 and absent for 90002, the extra
// flag set for the models of 100000 and 102000 and clear for 110001 and 111001 (which has audio).
TEST(RecorderFamiliesA, FactoryPassesTheFlagsOfTheTable)
{
    // One factory-built model and the flag-dependent values it must show.
    struct Case {
        // Full code path handed to createVideoServerProductInfo, top family first.
        std::vector<u32> codes;
        // Space-separated key=value checks read by rowMismatches; keys left out are not checked,
        // so 90001 and 90002 are compared on different keys.
        const char* expected;
    };
    // 111003 expects exactly the text of 111001, matching the wiring table where 111003 builds a
    // Model111001.
    const Case cases[] = {
        {{90000, 90001}, "au={5} a5=10 w2=1"},
        {{90000, 90002}, "au={} a5=0 m=0"},
        {{90000, 90003}, "au={5} a5=10"},
        {{90000, 92000, 92100, 92101}, "au={5} w2=1"},
        {{90000, 93000, 93004}, "au={5} a5=10"},
        {{90000, 93000, 93005}, "au={5} a5=10"},
        {{90000, 93000, 93007}, "au={5} a5=10"},
        {{100000, 100001}, "ac14=1 a7=1048543"},
        {{100000, 101000, 101002}, "ac14=1 a7=1048543"},
        {{102000, 102004}, "ac14=1 a7=1048543"},
        {{102000, 102100, 102102}, "ac14=1 a7=1048543"},
        {{110000, 110001}, "ac14=0 a7=524255"},
        {{110000, 110002}, "ac14=0 a7=524255"},
        {{110000, 111000, 111001}, "ac14=0 a7=524255 au={7} cnt=8/4/1/8/2/8"},
        {{110000, 111000, 111003}, "ac14=0 a7=524255 au={7} cnt=8/4/1/8/2/8"},
        {{110000, 111000, 111002}, "ac14=0 au={7}"},
        {{110000, 111000, 111100, 111101}, "au={7} cnt=16/4/1/16/1/16"},
        {{110000, 111000, 111100, 111300, 111302}, "au={7} cnt=16/1/1/4/1/16"},
    };
    // Each path is built fresh, so no state carries over between cases.
    for (const Case& c : cases) {
        // The trace prints the code path, so a failing case can be told apart from the others.
        SCOPED_TRACE(codesText(c.codes));
        // The result is owned by the unique_ptr and freed at the end of each iteration.
        const auto built = createVideoServerProductInfo(c.codes, 0, kName);
        // Only video-server objects carry the fields rowMismatches reads, so the generic product
        // is narrowed first.
        const auto* server = dynamic_cast<const ZelProductInfo_VideoServer*>(built.get());
        // ASSERT returns from the whole test body, so a null here also skips the cases after it.
        ASSERT_NE(server, nullptr);
        // rowMismatches returns an empty string when every listed key matches; otherwise the
        // returned text names the differences in the failure message.
        EXPECT_EQ(rowMismatches(*server, c.expected), "");
    }
}

// Expected capability text of a bare top family. For example, hybrid=true for 102000 gives the
// category defaults with kHybridCategoryDefaults overlaid, and false gives the category defaults
// alone.
std::string categoryText(bool hybrid)
{
    // Both branches go through toCaps, so the result is in the same text form capsText produces
    // for the built object.
    return hybrid ? toCaps(overlay(kCategoryDefaults, {kHybridCategoryDefaults})) : toCaps(kCategoryDefaults);
}

// Two constructor forms are exercised. (oem, name) builds a bare family. (defaults, code, oem,
// name[, flag]) has the family write its block and appends the given code to modelCodes; for
// example, 7 after {90000, 91000, 91100} gives {90000, 91000, 91100, 7}.
TEST(RecorderFamiliesA, BlocksAsTheTablesGiveThem)
{
    // One built family object with its expected code path and capability text.
    struct Case {
        // Label printed by SCOPED_TRACE when the case fails.
        const char* what;
        // Deferred constructor call, so each case builds its own object inside the loop.
        std::function<std::unique_ptr<ZelProductInfo>()> build;
        // Expected modelCodes(), with the code argument of the defaults constructor as its last
        // entry.
        std::vector<u32> codes;
        // Expected capsText output, built from blocks with overlay and toCaps.
        std::string caps;
    };
    using D = ZelProductInfo_DVR_Family90000;
    // Bare sub-families expect only the blocks of the levels above them. The defaults-constructor
    // cases also add their own level's block, plus any OEM or flag layer on top.
    const Case cases[] = {
        // A bare top family: the category only.
        {"90000", [] { return std::make_unique<ZelProductInfo_DVR_Family90000>(0, kName); }, {90000},
            categoryText(false)},
        {"100000", [] { return std::make_unique<ZelProductInfo_DVR_Family100000>(0, kName); }, {100000},
            categoryText(false)},
        {"250000", [] { return std::make_unique<ZelProductInfo_DVR_Family250000>(480, kName); }, {250000},
            categoryText(false)},
        {"110000", [] { return std::make_unique<ZelProductInfo_DVR_Family110000>(0, kName); }, {110000},
            categoryText(false)},
        {"120000", [] { return std::make_unique<ZelProductInfo_DVR_Family120000>(220, kName); }, {120000},
            categoryText(false)},
        {"102000", [] { return std::make_unique<ZelProductInfo_HybridDVR_Family102000>(480, kName); },
            {102000}, categoryText(true)},
        {"260000", [] { return std::make_unique<ZelProductInfo_HybridDVR_Family260000>(3, kName); }, {260000},
            categoryText(true)},
        // A bare sub-family: its parent's block under its own code.
        {"91000", [] { return std::make_unique<ZelProductInfo_DVR_Family91000>(0, kName); }, {90000, 91000},
            toCaps(kBlock90000)},
        {"91000 at OEM 200", [] { return std::make_unique<ZelProductInfo_DVR_Family91000>(200, kName); },
            {90000, 91000}, toCaps(overlay(kBlock90000, {kBlock90000Oem200}))},
        {"91100", [] { return std::make_unique<ZelProductInfo_DVR_Family91100>(0, kName); },
            {90000, 91000, 91100}, toCaps(overlay(kBlock90000, {kBlock91000}))},
        {"92000", [] { return std::make_unique<ZelProductInfo_DVR_Family92000>(0, kName); }, {90000, 92000},
            toCaps(kBlock90000)},
        {"92100", [] { return std::make_unique<ZelProductInfo_DVR_Family92100>(0, kName); },
            {90000, 92000, 92100}, toCaps(overlay(kBlock90000, {kBlock92000}))},
        {"93000", [] { return std::make_unique<ZelProductInfo_DVR_Family93000>(0, kName); }, {90000, 93000},
            toCaps(kBlock90000)},
        {"101000", [] { return std::make_unique<ZelProductInfo_DVR_Family101000>(0, kName); },
            {100000, 101000}, toCaps(kBlock100000)},
        {"102100", [] { return std::make_unique<ZelProductInfo_HybridDVR_Family102100>(0, kName); },
            {102000, 102100}, toCaps(kBlock102000)},
        {"111000", [] { return std::make_unique<ZelProductInfo_DVR_Family111000>(0, kName); },
            {110000, 111000}, toCaps(kBlock110000)},
        {"111100", [] { return std::make_unique<ZelProductInfo_DVR_Family111100>(0, kName); },
            {110000, 111000, 111100}, toCaps(overlay(kBlock110000, {kBlock111000}))},
        {"111200 (no audio)", [] { return std::make_unique<ZelProductInfo_DVR_Family111200>(0, kName); },
            {110000, 111000, 111200}, toCaps(overlay(kBlock110000, {kBlock111000, kBlock111000NoAudio}))},
        {"111300", [] { return std::make_unique<ZelProductInfo_DVR_Family111300>(0, kName); },
            {110000, 111000, 111100, 111300}, toCaps(overlay(kBlock110000, {kBlock111000, kBlock111100}))},
        // Each level's block, written by its defaults constructor.
        {"Block 90000 for 90002", [] { return std::make_unique<D>(kCatalogDefaults, 90002, 0, kName); },
            {90000, 90002},
            toCaps(overlay(
                kBlock90000, {"73 1=0 2=2 3=1 4=1 5=0 6=0 7=0 8=0 9={} 10=0 11=0 12=1 13=0 14=0 15=5\n"}))},
        {"Block 91100",
            [] { return std::make_unique<ZelProductInfo_DVR_Family91100>(kCatalogDefaults, 7, 0, kName); },
            {90000, 91000, 91100, 7}, toCaps(overlay(kBlock90000, {kBlock91000, kBlock91100}))},
        {"Block 92100",
            [] { return std::make_unique<ZelProductInfo_DVR_Family92100>(kCatalogDefaults, 7, 0, kName); },
            {90000, 92000, 92100, 7}, toCaps(overlay(kBlock90000, {kBlock92000}))},
        {"Block 93000",
            [] { return std::make_unique<ZelProductInfo_DVR_Family93000>(kCatalogDefaults, 7, 0, kName); },
            {90000, 93000, 7}, toCaps(overlay(kBlock90000, {kBlock93000}))},
        {"Block 93000 at OEM 480",
            [] { return std::make_unique<ZelProductInfo_DVR_Family93000>(kCatalogDefaults, 7, 480, kName); },
            {90000, 93000, 7}, toCaps(overlay(kBlock90000, {kBlock93000, kBlock93000Oem480}))},
        {"Block 100000 without the extra flag",
            [] {
                // The trailing false clears the extra flag; the only change expected from it is
                // the kBlock100000NoExtra layer.
                return std::make_unique<ZelProductInfo_DVR_Family100000>(
                    kCatalogDefaults, 7, 0, kName, false);
            },
            {100000, 7}, toCaps(overlay(kBlock100000, {kBlock100000NoExtra}))},
        {"Block 102000 at OEM 480",
            [] {
                // OEM 480 with the flag set adds only kBlock102000Oem480 over the family block.
                return std::make_unique<ZelProductInfo_HybridDVR_Family102000>(
                    kCatalogDefaults, 7, 480, kName, true);
            },
            {102000, 7}, toCaps(overlay(kBlock102000, {kBlock102000Oem480}))},
        {"Block 102000 at OEM 480 without the extra flag",
            [] {
                // The same OEM without the flag needs three layers: the OEM layer, the no-extra
                // layer and an inline tag-62 line, in that order.
                return std::make_unique<ZelProductInfo_HybridDVR_Family102000>(
                    kCatalogDefaults, 7, 480, kName, false);
            },
            {102000, 7},
            toCaps(overlay(kBlock102000,
                {kBlock102000Oem480, kBlock102000NoExtra, "62 1=2 2=10 3=2 4=0 5=1 6=1 7=3669983\n"}))},
        {"Block 102000 at OEM 22",
            [] {
                // OEM 22 expects the layer named kBlock102000Oem3, the same layer the 260000 case
                // at OEM 3 adds.
                return std::make_unique<ZelProductInfo_HybridDVR_Family102000>(
                    kCatalogDefaults, 7, 22, kName, true);
            },
            {102000, 7}, toCaps(overlay(kBlock102000, {kBlock102000Oem3}))},
        {"Block 102100 at OEM 140",
            [] {
                // OEM 140 on 102100 expects one layer from the 102000 level and one from the
                // 102100 level.
                return std::make_unique<ZelProductInfo_HybridDVR_Family102100>(
                    kCatalogDefaults, 7, 140, kName, true);
            },
            {102000, 102100, 7}, toCaps(overlay(kBlock102000, {kBlock102000Oem140, kBlock102100Oem140}))},
        {"Block 250000",
            [] { return std::make_unique<ZelProductInfo_DVR_Family250000>(kCatalogDefaults, 7, 0, kName); },
            {250000, 7}, toCaps(kBlock250000)},
        {"Block 250000 at OEM 480",
            [] { return std::make_unique<ZelProductInfo_DVR_Family250000>(kCatalogDefaults, 7, 480, kName); },
            {250000, 7}, toCaps(overlay(kBlock250000, {kBlock250000Oem480}))},
        {"Block 250000 at OEM 22",
            [] { return std::make_unique<ZelProductInfo_DVR_Family250000>(kCatalogDefaults, 7, 22, kName); },
            {250000, 7}, toCaps(overlay(kBlock250000, {kBlock250000Oem22}))},
        // 102000's OEM rules other than tag 16 do not reach 260000.
        {"Block 260000 at OEM 480",
            [] {
                // OEM 480 gives the same expected text as no OEM layer, kBlock102000 plus
                // kBlock260000, unlike 102000 at OEM 480.
                return std::make_unique<ZelProductInfo_HybridDVR_Family260000>(
                    kCatalogDefaults, 7, 480, kName);
            },
            {260000, 7}, toCaps(overlay(kBlock102000, {kBlock260000}))},
        {"Block 260000 at OEM 140",
            [] {
                // OEM 140 likewise expects no OEM layer for 260000.
                return std::make_unique<ZelProductInfo_HybridDVR_Family260000>(
                    kCatalogDefaults, 7, 140, kName);
            },
            {260000, 7}, toCaps(overlay(kBlock102000, {kBlock260000}))},
        {"Block 260000 at OEM 3",
            [] {
                // OEM 3 is the case that does add an OEM layer to 260000: kBlock102000Oem3 on top
                // of kBlock260000.
                return std::make_unique<ZelProductInfo_HybridDVR_Family260000>(kCatalogDefaults, 7, 3, kName);
            },
            {260000, 7}, toCaps(overlay(kBlock102000, {kBlock260000, kBlock102000Oem3}))},
        {"Block 111200",
            [] { return std::make_unique<ZelProductInfo_DVR_Family111200>(kCatalogDefaults, 7, 0, kName); },
            {110000, 111000, 111200, 7}, toCaps(overlay(kBlock110000, {kBlock111000, kBlock111200}))},
        {"Block 111300",
            [] {
                // This 111300 constructor takes one extra bool, set to true here; the expected
                // text is the four level blocks with no flag layer.
                return std::make_unique<ZelProductInfo_DVR_Family111300>(kCatalogDefaults, 7, 0, kName, true);
            },
            {110000, 111000, 111100, 111300, 7},
            toCaps(overlay(kBlock110000, {kBlock111000, kBlock111100, kBlock111300}))},
        {"Block 120000",
            [] { return std::make_unique<ZelProductInfo_DVR_Family120000>(kCatalogDefaults, 7, 0, kName); },
            {120000, 7}, toCaps(kBlock120000)},
        {"Block 120000 at OEM 220",
            [] { return std::make_unique<ZelProductInfo_DVR_Family120000>(kCatalogDefaults, 7, 220, kName); },
            {120000, 7}, toCaps(overlay(kBlock120000, {kBlock120000Oem220}))},
    };
    // The same four checks run for every case, whether built bare or through the defaults
    // constructor.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto product = c.build();
        // Type 2 and vendor 1 hold for every family built here; 2 is also the type number the
        // wiring rows use for recorders.
        EXPECT_EQ(product->type(), 2u);
        EXPECT_EQ(product->vendor(), 1u);
        // Catches a sub-family that reports the wrong parent chain or drops the appended code.
        EXPECT_EQ(product->modelCodes(), c.codes);
        // Compares the full capability text, so a stray or missing tag at any level fails the
        // case.
        EXPECT_EQ(capsText(*product), c.caps);
    }
}

using Maker = std::function<std::unique_ptr<ZelProductInfo_VideoServer>(u32 oem, int flag1, int flag2)>;

// Flags: how many flag arguments the model's constructor takes.
template <class Model, int Flags> Maker maker()
{
    // A row passes a negative flag when that flag is absent. Flags states how many flags the
    // model's constructor accepts, and the lambda checks that the row agrees.
    return [](u32 oem, int flag1, int flag2) -> std::unique_ptr<ZelProductInfo_VideoServer> {
        // For example, a row with flag1=1 and flag2 negative counts as 1, so it fits only a maker
        // declared with Flags 1.
        EXPECT_EQ((flag1 >= 0) + (flag2 >= 0), Flags);
        // if constexpr instantiates only the matching constructor call, so models without a one-
        // or two-flag constructor still compile.
        if constexpr (Flags == 2)
            return std::make_unique<Model>(oem, kName, flag1 != 0, flag2 != 0);
        else if constexpr (Flags == 1)
            return std::make_unique<Model>(oem, kName, flag1 != 0);
        else
            return std::make_unique<Model>(oem, kName);
    };
}

// Table of model code to maker, used to build each row of kModelRows by code.
const std::map<unsigned, Maker>& makers()
{
    // Function-local static, built once on the first call and reused by every later lookup.
    static const std::map<unsigned, Maker> all = {
        {90001, maker<ZelProductInfo_DVR_Model90001, 1>()},
        {90002, maker<ZelProductInfo_DVR_Model90002, 1>()},
        {90003, maker<ZelProductInfo_DVR_Model90003, 1>()},
        {91001, maker<ZelProductInfo_DVR_Model91001, 0>()},
        {91002, maker<ZelProductInfo_DVR_Model91002, 0>()},
        {91101, maker<ZelProductInfo_DVR_Model91101, 0>()},
        {92001, maker<ZelProductInfo_DVR_Model92001, 0>()},
        {92002, maker<ZelProductInfo_DVR_Model92002, 0>()},
        {92101, maker<ZelProductInfo_DVR_Model92101, 1>()},
        {93001, maker<ZelProductInfo_DVR_Model93001, 0>()},
        {93002, maker<ZelProductInfo_DVR_Model93002, 0>()},
        {93003, maker<ZelProductInfo_DVR_Model93003, 0>()},
        {93004, maker<ZelProductInfo_DVR_Model93004, 1>()},
        {93005, maker<ZelProductInfo_DVR_Model93005, 1>()},
        {93006, maker<ZelProductInfo_DVR_Model93006, 0>()},
        {93007, maker<ZelProductInfo_DVR_Model93007, 1>()},
        {100001, maker<ZelProductInfo_DVR_Model100001, 1>()},
        {100002, maker<ZelProductInfo_DVR_Model100002, 1>()},
        {100003, maker<ZelProductInfo_DVR_Model100003, 1>()},
        {101001, maker<ZelProductInfo_DVR_Model101001, 1>()},
        {101002, maker<ZelProductInfo_DVR_Model101002, 1>()},
        {102001, maker<ZelProductInfo_HybridDVR_Model102001, 1>()},
        {102002, maker<ZelProductInfo_HybridDVR_Model102002, 1>()},
        {102003, maker<ZelProductInfo_HybridDVR_Model102003, 1>()},
        {102004, maker<ZelProductInfo_HybridDVR_Model102004, 1>()},
        {102101, maker<ZelProductInfo_HybridDVR_Model102101, 1>()},
        {102102, maker<ZelProductInfo_HybridDVR_Model102102, 1>()},
        {250001, maker<ZelProductInfo_DVR_Model250001, 0>()},
        {250002, maker<ZelProductInfo_DVR_Model250002, 0>()},
        {260001, maker<ZelProductInfo_HybridDVR_Model260001, 0>()},
        {260002, maker<ZelProductInfo_HybridDVR_Model260002, 0>()},
        {260003, maker<ZelProductInfo_HybridDVR_Model260003, 0>()},
        {110001, maker<ZelProductInfo_DVR_Model110001, 1>()},
        {110002, maker<ZelProductInfo_DVR_Model110002, 1>()},
        {111001, maker<ZelProductInfo_DVR_Model111001, 2>()},
        {111002, maker<ZelProductInfo_DVR_Model111002, 2>()},
        {111101, maker<ZelProductInfo_DVR_Model111101, 1>()},
        {111201, maker<ZelProductInfo_DVR_Model111201, 0>()},
        {111202, maker<ZelProductInfo_DVR_Model111202, 0>()},
        {111301, maker<ZelProductInfo_DVR_Model111301, 1>()},
        {111302, maker<ZelProductInfo_DVR_Model111302, 1>()},
        {120001, maker<ZelProductInfo_DVR_Model120001, 0>()},
        {120002, maker<ZelProductInfo_DVR_Model120002, 0>()},
        {120003, maker<ZelProductInfo_DVR_Model120003, 0>()},
        {120004, maker<ZelProductInfo_DVR_Model120004, 0>()},
    };
    // Returned by reference, so no caller copies the map.
    return all;
}

// Each row of kModelRows gives a code, an OEM, two flags (negative when absent) and the key=value
// text the built model must match.
TEST(RecorderFamiliesA, ModelRows)
{
    // Rows may repeat a code with other OEMs or flags; each row is built independently.
    for (const ModelRow& row : kModelRows) {
        // The trace includes the OEM and flags, since one code can appear in several rows.
        SCOPED_TRACE(std::to_string(row.code) + " at OEM " + std::to_string(row.oem) + " flags "
            + std::to_string(row.flag1) + "/" + std::to_string(row.flag2));
        // A row whose code has no maker ends the test here, before at() could throw.
        ASSERT_EQ(makers().count(row.code), 1u);
        // The maker also checks that the row's flag count fits the constructor.
        const auto model = makers().at(row.code)(row.oem, row.flag1, row.flag2);
        EXPECT_EQ(model->type(), 2u);
        EXPECT_EQ(model->vendor(), 1u);
        // The OEM passed in must come back unchanged, as must the model code on the next line.
        EXPECT_EQ(model->oem(), row.oem);
        EXPECT_EQ(model->modelCode(), row.code);
        // Same empty-on-success convention as in the factory test.
        EXPECT_EQ(rowMismatches(*model, row.expected), "");
    }
}

// Models copy whole and keep their class; families copy as a plain identity.
TEST(RecorderFamiliesA, CopyKeepsModelsWholeAndFamiliesPlain)
{
    // The 18 family codes. These must copy as a plain identity; every other row is a model and
    // must keep its class when copied.
    const std::set<u32> families = {90000, 91000, 91100, 92000, 92100, 93000, 100000, 101000, 102000, 102100,
        250000, 260000, 110000, 111000, 111100, 111200, 111300, 120000};
    // Counts the family rows met, to show each listed family is present in the catalog.
    std::size_t familiesSeen = 0;
    // recorderFamilyRowsA is the same row list checked for coverage at the end of the file.
    for (const CatalogRow& row : recorderFamilyRowsA()) {
        SCOPED_TRACE(row.code);
        // Every row is created with 7 and kName, so families and models are compared under the
        // same inputs.
        const auto product = row.create(7, kName);
        // Software and build strings are set after construction, so the copy checks see values
        // that no constructor wrote.
        product->setSw(ZelString(u"1.1.0"));
        product->setBuild(ZelString(u"b"));
        // Membership in the family set decides which copy rule applies to this row.
        if (families.count(row.code) != 0) {
            ++familiesSeen;
            EXPECT_TRUE(copyIsPlain(*product));
        } else {
            EXPECT_TRUE(copyKeepsClass(*product));
        }
    }
    // A family missing from the rows leaves the count short. Duplicate rows, which could inflate
    // it, are ruled out by RowsCoverEveryCodeOnce.
    EXPECT_EQ(familiesSeen, families.size());

    // A copy is a deep one: values set after construction come along, and the copy is independent.
    ZelProductInfo_DVR_Model93005 model(0, kName, true);
    // Adds a code after construction; the model then holds 33 event codes, and the copy must match
    // (ne=33).
    model._eventCaps._eventCodes.insert(999);
    // copy() hands back a new object, which the unique_ptr takes ownership of.
    std::unique_ptr<ZelProductInfo> copy(model.copy());
    // The reference form of dynamic_cast throws std::bad_cast if the copy lost its model class,
    // which fails the test.
    auto& copied = dynamic_cast<ZelProductInfo_DVR_Model93005&>(*copy);
    EXPECT_EQ(rowMismatches(copied, "cnt=8/4/1/8/1/8 ne=33"), "");
    // Clearing the copy must leave the original's codes untouched.
    copied._eventCaps._eventCodes.clear();
    // Still 33, so the copy owns its own event-code set.
    EXPECT_EQ(model._eventCaps._eventCodes.size(), 33u);

    // A hybrid model is copied too, to check that its hybrid-only tags survive the copy.
    ZelProductInfo_HybridDVR_Model102001 hybrid(0, kName, true);
    std::unique_ptr<ZelProductInfo> hybridCopy(hybrid.copy());
    // Tags 81 and 80 of the copy are compared as whole lines, so any dropped or altered entry
    // fails.
    EXPECT_EQ(capsLine(*hybridCopy, 81), "1={0,1}");
    EXPECT_EQ(capsLine(*hybridCopy, 80), "1=8 2=8 3=8 4=8 5=4 6=4 7=1 8=8 9=8 10=8 11=false");
}

// Every code of these families is served, and by nothing else.
TEST(RecorderFamiliesA, RowsCoverEveryCodeOnce)
{
    // All 64 codes of these families, both families and models, including the alias 111003.
    const std::set<u32> expected = {90000, 90001, 90002, 90003, 91000, 91001, 91002, 91100, 91101, 92000,
        92001, 92002, 92100, 92101, 93000, 93001, 93002, 93003, 93004, 93005, 93006, 93007, 100000, 100001,
        100002, 100003, 101000, 101001, 101002, 102000, 102001, 102002, 102003, 102004, 102100, 102101,
        102102, 250000, 250001, 250002, 260000, 260001, 260002, 260003, 110000, 110001, 110002, 111000,
        111001, 111002, 111003, 111100, 111101, 111200, 111201, 111202, 111300, 111301, 111302, 120000,
        120001, 120002, 120003, 120004};
    // A multiset keeps duplicates, so a code listed twice still raises the count.
    std::multiset<u32> codes;
    for (const CatalogRow& row : recorderFamilyRowsA()) {
        // Every row of these families must carry type 2.
        EXPECT_EQ(row.type, 2u);
        codes.insert(row.code);
    }
    // Comparing the distinct codes catches missing or unexpected codes.
    EXPECT_EQ(std::set<u32>(codes.begin(), codes.end()), expected);
    // Comparing sizes catches duplicates; for example, one code listed twice makes 65 rows against
    // 64 expected codes.
    EXPECT_EQ(codes.size(), expected.size());
}

} // namespace
