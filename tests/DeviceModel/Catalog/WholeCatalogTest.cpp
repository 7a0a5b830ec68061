// The whole catalog as the product-info factory serves it: every code of the four typed tables,
// each read back from a hand-made item as the class the tables name. The table below is typed
// from the factory tables, never taken from the registered rows.
#include "DeviceModel/Catalog/ProductInfoFactory.h"

#include "support/CatalogTestKit.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Tavo;
using namespace Tavo::Testing;

namespace {

// One expected factory result: the tests key each entry by its type and the last of its codes.
struct Entry {
    u32 type;
    std::vector<u32> codes; // the model list of the item, its own code last
    std::string expected; // class name without the namespace
};

// Inclusive list from first to last: range(20001, 20005) gives five codes, and a first greater
// than last gives an empty list.
std::vector<u32> range(u32 first, u32 last)
{
    std::vector<u32> codes;
    for (u32 c = first; c <= last; ++c)
        codes.push_back(c);
    return codes;
}

// The maker's type-2 families: category, the chain down to the family, the models.
struct Family {
    const char* category;
    // Codes from the top family down. The last one names the Family class, and the whole chain
    // starts every model's list.
    std::vector<u32> chain;
    std::vector<u32> models;
};

// Type 2 entries for the maker's own families, plus one alias added by hand.
std::vector<Entry> typeTwoMakerEntries()
{
    // Three runs of six (50001–50006, 50011–50016 and 50021–50026), 18 models in all.
    const std::vector<u32> m50000 = [] {
        std::vector<u32> v = range(50001, 50006);
        for (u32 c : range(50011, 50016))
            v.push_back(c);
        for (u32 c : range(50021, 50026))
            v.push_back(c);
        return v;
    }();
    const Family families[] = {
        {"DVR", {10100}, {10101, 10102, 10103, 10104}},
        {"DVR", {10200}, {10201, 10202}},
        {"VideoServer", {20000}, range(20001, 20005)},
        {"IpCamera", {50000}, m50000},
        {"DVR", {60000},
            {60001, 60002, 60003, 60004, 60005, 60006, 60007, 60008, 60009, 60010, 60011, 60012, 60013,
                60016}},
        {"DVR", {90000}, {90001, 90002, 90003}},
        {"DVR", {90000, 91000}, {91001, 91002}},
        {"DVR", {90000, 91000, 91100}, {91101}},
        {"DVR", {90000, 92000}, {92001, 92002}},
        {"DVR", {90000, 92000, 92100}, {92101}},
        {"DVR", {90000, 93000}, range(93001, 93007)},
        {"DVR", {100000}, range(100001, 100003)},
        {"DVR", {100000, 101000}, {101001, 101002}},
        {"HybridDVR", {102000}, range(102001, 102004)},
        {"HybridDVR", {102000, 102100}, {102101, 102102}},
        {"DVR", {110000}, {110001, 110002}},
        {"DVR", {110000, 111000}, {111001, 111002}},
        {"DVR", {110000, 111000, 111100}, {111101}},
        {"DVR", {110000, 111000, 111200}, {111201, 111202}},
        {"DVR", {110000, 111000, 111100, 111300}, {111301, 111302}},
        {"DVR", {120000}, range(120001, 120004)},
        {"IpCamera", {130000}, range(130001, 130006)},
        {"DVR", {140000}, {140001}},
        {"DVR", {150000}, range(150001, 150003)},
        {"DVR", {160000}, {160001, 160002}},
        {"IpCamera", {170000}, range(170001, 170006)},
        {"IpCamera", {180000}, range(180001, 180017)},
        {"DVR", {190000}, {190001, 190002}},
        {"DVR", {200000}, {200001, 200002}},
        {"HybridDVR", {201000}, {201001}},
        {"DVR", {202000}, {202002, 202003}},
        {"DVR", {203000}, {203001}},
        {"DVR", {204000}, {204001}},
        {"IpCamera", {210000}, range(210001, 210005)},
        {"IpCamera", {220000}, range(220001, 220028)},
        {"IpCamera", {230000}, range(230001, 230003)},
        {"NVR", {240000}, range(240001, 240008)},
        {"DVR", {250000}, {250001, 250002}},
        {"HybridDVR", {260000}, range(260001, 260003)},
        {"NVR", {270000}, {270001, 270002}},
        {"HybridDVR", {280000}, {280001}},
        {"VideoServer", {1040000}, {1040001}},
    };
    std::vector<Entry> entries;
    // Each family gives one Family entry and one Model entry per model. For example, {"DVR",
    // {90000, 91000}, {91001, 91002}} gives ZelProductInfo_DVR_Family91000 with {90000, 91000},
    // then ZelProductInfo_DVR_Model91001 with {90000, 91000, 91001}, and so on.
    for (const Family& f : families) {
        const std::string prefix = std::string("ZelProductInfo_") + f.category;
        entries.push_back({2, f.chain, prefix + "_Family" + std::to_string(f.chain.back())});
        for (const u32 model : f.models) {
            std::vector<u32> codes = f.chain;
            codes.push_back(model);
            entries.push_back({2, codes, prefix + "_Model" + std::to_string(model)});
        }
    }
    // The alias: built as 111001.
    entries.push_back({2, {110000, 111000, 111003}, "ZelProductInfo_DVR_Model111001"});
    return entries;
}

// Type 2 entries for other makers' classes, each either a lone code or a family code followed by
// one model code.
std::vector<Entry> typeTwoOtherMakerEntries()
{
    const std::pair<u32, const char*> others[] = {
        {1000000, "ZelProductInfo_AXIS"},
        {1000002, "ZelProductInfo_AXISCAMERA1000"},
        {1000003, "ZelProductInfo_AXISENCODER4000"},
        {1000004, "ZelProductInfo_AXIS_210"},
        {1000005, "ZelProductInfo_AXIS_213_PTZ"},
        {1000006, "ZelProductInfo_AXIS_241Q"},
        {1000007, "ZelProductInfo_AXISCAMERA_H264"},
        {1000008, "ZelProductInfo_AXIS_P3301"},
        {1000009, "ZelProductInfo_AXIS_Q1755"},
        {1000010, "ZelProductInfo_AXIS_P3343"},
        {1000011, "ZelProductInfo_AXIS_P5534"},
        {1000012, "ZelProductInfo_AXIS_CAMERA"},
        {1010000, "ZelProductInfo_HITRON"},
        {1010001, "ZelProductInfo_HITRONCAMERA1000"},
        {1010002, "ZelProductInfo_HITRONENCODER4000"},
        {1020000, "ZelProductInfo_Panasonic"},
        {1020001, "ZelProductInfo_PANASONIC_BB_CAMERA1000"},
        {1020002, "ZelProductInfo_PANASONIC_BB_HCM515"},
        {1021001, "ZelProductInfo_PANASONIC_WV_CAMERA1000"},
        {1021002, "ZelProductInfo_PANASONIC_WV_NP244"},
        {1021003, "ZelProductInfo_PANASONIC_WV_NP1004"},
        {1021004, "ZelProductInfo_PANASONIC_WV_NS202A"},
        {1021005, "ZelProductInfo_PANASONIC_WV_CAMERA_RTSP"},
        {1021006, "ZelProductInfo_PANASONIC_WV_CAMERA_RTSP_MPEG4"},
        {1021007, "ZelProductInfo_PANASONIC_WV_CAMERA_RTSP_H264"},
        {1021008, "ZelProductInfo_PANASONIC_WV_SC385"},
        {1030001, "ZelProductInfo_ONVIF_NVT"},
        {1050000, "ZelProductInfo_RTSP"},
        {1050001, "ZelProductInfo_RTSP_CAMERA"},
        {1060000, "ZelProductInfo_BASLER"},
        {1060001, "ZelProductInfo_BASLER_CAMERA"},
        {1070000, "ZelProductInfo_MOBOTIX"},
        {1070001, "ZelProductInfo_MOBOTIX_CAMERA"},
    };
    std::vector<Entry> entries;
    for (const auto& [code, name] : others) {
        // A model's list starts with its family's code (the WV range with 1020000's).
        const u32 family = code == 1030001 ? 0 : code - code % 10000;
        std::vector<u32> codes;
        if (family != 0 && family != code)
            codes.push_back(family);
        codes.push_back(code);
        entries.push_back({2, codes, name});
    }
    return entries;
}

// All service entries have type 10000: first the generic services, then for each platform word one
// service per role.
std::vector<Entry> serviceEntries()
{
    std::vector<Entry> entries = {
        {10000, {30000}, "ZelProductInfo_Orvath_Service"},
        {10000, {30000, 30001}, "ZelProductInfo_Orvath_FederationService"},
        {10000, {30000, 30011}, "ZelProductInfo_Orvath_AdminService"},
        {10000, {30000, 30012}, "ZelProductInfo_Orvath_AdminFailoverService"},
        {10000, {30000, 30021}, "ZelProductInfo_Orvath_RecordingService"},
        {10000, {30000, 30022}, "ZelProductInfo_Orvath_RecordingFailoverService"},
        {10000, {30000, 30023}, "ZelProductInfo_Orvath_RecordingRedundantService"},
        {10000, {30000, 30031}, "ZelProductInfo_Orvath_MonitoringService"},
        {10000, {30000, 30032}, "ZelProductInfo_Orvath_MonitoringFailoverService"},
        {10000, {30000, 30033}, "ZelProductInfo_Orvath_MonitoringFederationService"},
        {10000, {30000, 30041}, "ZelProductInfo_Orvath_StreamingService"},
        {10000, {30000, 30041, 30091}, "ZelProductInfo_Orvath_StreamingService"},
        {10000, {30000, 30051}, "ZelProductInfo_Orvath_BackupService"},
        {10000, {30000, 30061}, "ZelProductInfo_Orvath_VideoWallService"},
        {10000, {30000, 30071}, "ZelProductInfo_Orvath_AnalyticsService"},
    };
    // 3 G S R 1: G platform, S series (0 the platform), R role.
    const char* const roles[] = {"", "Admin", "Recording", "Monitoring", "Streaming", "Federation"};
    const std::pair<u32, const char*> words[] = {{310, "Tiberk"}, {311, "Amsvel"}, {312, "Horbek"},
        {320, "Gomrel"}, {321, "Pelgar"}, {322, "Venrik"}, {323, "Dabrov"}, {324, "Luxtor"}};
    for (const auto& [prefix, word] : words) {
        // Prefixes 310–312 run roles 1 to 5, Federation included; prefixes 320–324 stop at role 4,
        // Streaming.
        const u32 lastRole = prefix < 320 ? 5 : 4;
        for (u32 role = 1; role <= lastRole; ++role) {
            // For example, prefix 311 with role 2 gives 31121 with generic 30021, so the codes are
            // {30000, 30021, 31121} and the class is ZelProductInfo_Amsvel_RecordingService.
            const u32 code = prefix * 100 + role * 10 + 1;
            // Federation's generic code is 30001, outside the role * 10 + 1 pattern that the other
            // roles follow.
            const u32 generic = role == 5 ? 30001 : 30000 + role * 10 + 1;
            entries.push_back({10000, {30000, generic, code},
                std::string("ZelProductInfo_") + word + "_" + roles[role] + "Service"});
        }
    }
    return entries;
}

// Type 3 decoders, one type 4 keyboard with a model entry but no family entry, and type 20000
// software.
std::vector<Entry> decoderKeyboardAndSoftwareEntries()
{
    return {
        {3, {70000}, "ZelProductInfo_VideoDecoder_Family70000"},
        {3, {70000, 70001}, "ZelProductInfo_VideoDecoder_Model70001"},
        {3, {70000, 70002}, "ZelProductInfo_VideoDecoder_Model70002"},
        {4, {80000, 80001}, "ZelProductInfo_Keyboard_Model80001"},
        // The remote-administration software, beside the device catalog.
        {20000, {40000}, "ZelProductInfo_Mlx"},
        {20000, {40000, 41000}, "ZelProductInfo_Orvath_Client"},
        {20000, {40000, 42000}, "ZelProductInfo_Orvath_Setup"},
    };
}

std::vector<Entry> allEntries()
{
    std::vector<Entry> all;
    // auto part copies each vector out of the initializer list, and the parts are appended in this
    // order.
    for (auto part : {typeTwoMakerEntries(), typeTwoOtherMakerEntries(), serviceEntries(),
             decoderKeyboardAndSoftwareEntries()})
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(WholeCatalog, TheTypedTableHoldsEveryCodeOnce)
{
    std::map<u32, std::set<u32>> codes;
    // insert's second is false when a last code has already been seen under the same type, so
    // every duplicate is reported with its type and code. The same code may repeat under different
    // types. The {30000, 30041, 30091} entry counts 30091, not a second 30041.
    for (const Entry& e : allEntries())
        EXPECT_TRUE(codes[e.type].insert(e.codes.back()).second) << e.type << " " << e.codes.back();
    EXPECT_EQ(codes[2].size(), 256u);
    // Fifteen generic entries with distinct last codes, plus 3 × 5 + 5 × 4 = 35 platform services,
    // give 50.
    EXPECT_EQ(codes[10000].size(), 50u);
    EXPECT_EQ(codes[3].size(), 3u);
    EXPECT_EQ(codes[4].size(), 1u);
    EXPECT_EQ(codes[20000].size(), 3u);
}

TEST(WholeCatalog, FactoryServesEveryCodeWithTheClassTheTablesName)
{
    // Each entry is checked twice, once built directly by createForType and once read from an item
    // with OEM 7, and both must produce the named class.
    for (const Entry& e : allEntries()) {
        const std::string expected = "Tavo::" + e.expected;
        const std::string what = "type " + std::to_string(e.type) + " " + codesText(e.codes);
        const auto built = createForType(e.type, e.codes, 7, ZelString(u"N"));
        EXPECT_EQ(className(built.get()), expected) << what;
        const auto read = ProductItem(e.type, e.codes).oem(7).read();
        EXPECT_EQ(className(read.get()), expected) << what;
        // The guard keeps a failed read from being dereferenced after its class mismatch is
        // reported.
        if (read != nullptr) {
            // The read keeps the item's full model list and OEM, so the alias still ends in 111003
            // even though its class is Model111001.
            EXPECT_EQ(read->modelCodes(), e.codes) << what;
            EXPECT_EQ(read->oem(), 7u) << what;
        }
    }
}

// Nothing is registered beyond the tables.
TEST(WholeCatalog, EveryRegisteredCodeIsInTheTables)
{
    std::set<std::pair<u32, u32>> typed;
    for (const Entry& e : allEntries())
        typed.insert({e.type, e.codes.back()});
    // Every registered row must match a typed pair. If no row repeats, the size check then catches
    // typed pairs that no row registers.
    for (const CatalogRow& row : catalogRows())
        EXPECT_EQ(typed.count({row.type, row.code}), 1u) << row.type << " " << row.code;
    EXPECT_EQ(catalogRows().size(), typed.size());
}

} // namespace
