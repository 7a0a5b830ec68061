// Values of the catalog's ground (factory wiring, services, decoders and keyboards), its camera
// families, the ONVIF product and the products built from a short version identity, typed from
// the catalog's own tables by hand: record lines, model rows, corrections and byte forms.
#include "DeviceModel/Catalog/DecodersAndKeyboards.h"
#include "DeviceModel/Catalog/IpCameraFamilies.h"
#include "DeviceModel/Catalog/OtherMakersCameras.h"
#include "DeviceModel/Catalog/ProductInfoFactory.h"
#include "DeviceModel/Catalog/RecorderFamilies60000.h"
#include "DeviceModel/Catalog/RecorderFamiliesA.h"
#include "DeviceModel/Catalog/RecorderFamiliesB.h"
#include "DeviceModel/Catalog/ServiceProducts.h"
#include "DeviceModel/Catalog/VideoServerFamilies.h"
#include "DeviceModel/Catalog/ZelProductInfo_ONVIF_NVT.h"
#include "DeviceModel/VersionInfo.h"
#include "DeviceModel/ZelProductInfo_AlarmIn.h"
#include "DeviceModel/ZelProductInfo_AlarmOut.h"
#include "DeviceModel/ZelProductInfo_AudioIn.h"
#include "DeviceModel/ZelProductInfo_AudioOut.h"
#include "DeviceModel/ZelProductInfo_Camera.h"
#include "DeviceModel/ZelProductInfo_Mlx.h"
#include "DeviceModel/ZelProductInfo_Orvath_Client.h"
#include "DeviceModel/ZelProductInfo_Orvath_Setup.h"
#include "DeviceModel/ZelProductInfo_TextIn.h"
#include "ZelFoundation/ZelException.h"
#include "support/CatalogTestKit.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace Tavo {
namespace {

using namespace Tavo::Testing;

// ---------------------------------------------------------------------------------------------
// Helpers: a product's capability lines by key, and the comparison of chosen lines.

std::map<int, std::string> linesOf(const ZelProductInfo& product)
{
    // Splits capsText's output into lines of the form "key: text" and maps each key to its text; a
    // key seen twice keeps the later text. Every golden comparison below works on this map.
    std::map<int, std::string> lines;
    std::istringstream in(capsText(product));
    for (std::string line; std::getline(in, line);) {
        const auto colon = line.find(": ");
        lines[std::stoi(line.substr(0, colon))] = line.substr(colon + 2);
    }
    return lines;
}

// Returns the keys alone, for tests that check exactly which records a product carries. hasLines,
// by contrast, checks only the keys it is given.
std::set<int> keysOf(const ZelProductInfo& product)
{
    std::set<int> keys;
    for (const auto& [key, text] : linesOf(product))
        keys.insert(key);
    return keys;
}

using Golden = std::map<int, std::string>;

::testing::AssertionResult hasLines(const ZelProductInfo* product, const Golden& golden)
{
    // A null product fails at once, so a factory that builds nothing is reported instead of
    // dereferenced.
    if (product == nullptr)
        return ::testing::AssertionFailure() << "no product";
    const auto lines = linesOf(*product);
    std::string wrong;
    // Only the golden's keys are compared. Extra lines in the product pass unnoticed, and a
    // missing key shows as "(absent)". All differences are collected before failing, so one run
    // lists every wrong record.
    for (const auto& [key, text] : golden) {
        const auto it = lines.find(key);
        const std::string actual = it == lines.end() ? "(absent)" : it->second;
        if (actual != text)
            wrong += "\n  key " + std::to_string(key) + ": expected \"" + text + "\"\n" + std::string(9, ' ')
                + "actual   \"" + actual + "\"";
    }
    // The failure names the class, then gives one block per wrong key with the expected and actual
    // texts.
    if (!wrong.empty())
        return ::testing::AssertionFailure() << className(product) << wrong;
    return ::testing::AssertionSuccess();
}

// The accessable line (key 40) with the given flags true and tags 15 and 16.
std::string accessable(std::set<int> trueTags, int tag15 = 0, int tag16 = 0)
{
    // Tags 1 to 14 are flags and tags 15 and 16 are numbers. For example, accessable({7}) gives
    // "1=false … 7=true … 14=false 15=0 16=0".
    std::string text;
    for (int tag = 1; tag <= 14; ++tag)
        text += std::to_string(tag) + "=" + (trueTags.count(tag) ? "true " : "false ");
    return text + "15=" + std::to_string(tag15) + " 16=" + std::to_string(tag16);
}

std::string codes(const std::set<u32>& set)
{
    // Writes the codes in set order, comma-separated inside braces: {1, 100} gives "{1,100}", and
    // an empty set gives "{}".
    std::string text = "{";
    for (u32 code : set)
        text += (text.size() > 1 ? "," : "") + std::to_string(code);
    return text + "}";
}

std::unique_ptr<ZelProductInfo> videoServer(std::vector<u32> codes, u32 oem = 0)
{
    // Every video server in these tests is built with the name N.
    return createVideoServerProductInfo(codes, oem, ZelString(u"N"));
}

ZelProductInfo_VideoServer* asServer(const std::unique_ptr<ZelProductInfo>& p)
{
    // Returns null when the product is not a ZelProductInfo_VideoServer, which the ASSERT_NE
    // checks below rely on.
    return dynamic_cast<ZelProductInfo_VideoServer*>(p.get());
}

std::set<u32> eventSet(const std::unique_ptr<ZelProductInfo>& p)
{
    return asServer(p)->_eventCaps._eventCodes;
}

std::set<u32> searchSet(const std::unique_ptr<ZelProductInfo>& p)
{
    return asServer(p)->_remoteSearchCaps._searchCodes;
}

std::string videoCodecs(const ZelProductInfoCaps::VideoCodecInfo& info)
{
    std::string text;
    // Lists codes in ascending order, each followed by f when flagged: entries 1, 3 (flagged) and
    // 4 give "1 3f 4".
    for (const auto& [code, entry] : info._codecs)
        text += (text.empty() ? "" : " ") + std::to_string(code) + (entry._flag ? "f" : "");
    return text;
}

std::string audioCodecs(const ZelProductInfoCaps::AudioCodecInfo& info)
{
    std::string text;
    for (const auto& [code, entry] : info._codecs)
        text += (text.empty() ? "" : " ") + std::to_string(code);
    return text;
}

// Items of hand-made codec records.
Item videoItems(std::vector<std::pair<u32, bool>> entries)
{
    // Each entry becomes a container with the code under item 1 and the flag under item 3, the
    // layout the codec dump in CapabilityRecordsTest shows. objects then puts them under item 1.
    std::vector<std::vector<Item>> elements;
    for (const auto& [code, flagged] : entries)
        elements.push_back({byte(1, code), flag(3, flagged)});
    return objects(1, elements);
}

Item audioItems(std::vector<u32> entries)
{
    std::vector<std::vector<Item>> elements;
    for (u32 code : entries)
        elements.push_back({byte(1, code)});
    return objects(1, elements);
}

// ---------------------------------------------------------------------------------------------
// Factory wiring: {type, model list} -> class, and the list the constructor gives.

TEST(CameraCatalogValues, FactoryWiringOfTheGroundAndTheCameras)
{
    // Each case gives a stored type and model codes, the expected class (null meaning no object)
    // and the model codes the built object holds. The list is searched for its most specific known
    // code. A trailing unknown code such as 424242 is dropped, and an unknown model such as 50007
    // or 50010 falls back to the family, with the list cut to the family code.
    const WiringCase cases[] = {
        // The walk: the most specific known code wins; the family code is the last resort.
        {2, {50000}, &typeid(ZelProductInfo_IpCamera_Family50000), {50000}},
        {2, {50000, 50001}, &typeid(ZelProductInfo_IpCamera_Model50001), {50000, 50001}},
        {2, {50000, 50001, 424242}, &typeid(ZelProductInfo_IpCamera_Model50001), {50000, 50001}},
        {2, {50000, 50007}, &typeid(ZelProductInfo_IpCamera_Family50000), {50000}},
        {2, {50000, 50010}, &typeid(ZelProductInfo_IpCamera_Family50000), {50000}},
        {2, {50000, 50026}, &typeid(ZelProductInfo_IpCamera_Model50026), {50000, 50026}},
        {2, {130000, 130006}, &typeid(ZelProductInfo_IpCamera_Model130006), {130000, 130006}},
        {2, {130000, 130007}, &typeid(ZelProductInfo_IpCamera_Family130000), {130000}},
        {2, {170000, 170001}, &typeid(ZelProductInfo_IpCamera_Model170001), {170000, 170001}},
        {2, {170000}, &typeid(ZelProductInfo_IpCamera_Family170000), {170000}},
        {2, {180000}, &typeid(ZelProductInfo_IpCamera_Family180000), {180000}},
        {2, {180000, 180017}, &typeid(ZelProductInfo_IpCamera_Model180017), {180000, 180017}},
        {2, {180000, 180018}, &typeid(ZelProductInfo_IpCamera_Family180000), {180000}},
        {2, {210000}, &typeid(ZelProductInfo_IpCamera_Family210000), {210000}},
        {2, {210000, 210005}, &typeid(ZelProductInfo_IpCamera_Model210005), {210000, 210005}},
        {2, {220000, 220028}, &typeid(ZelProductInfo_IpCamera_Model220028), {220000, 220028}},
        {2, {220000, 220029}, &typeid(ZelProductInfo_IpCamera_Family220000), {220000}},
        {2, {230000, 230003}, &typeid(ZelProductInfo_IpCamera_Model230003), {230000, 230003}},
        {2, {230000}, &typeid(ZelProductInfo_IpCamera_Family230000), {230000}},
        // Other makers: the model codes alone tell them apart.
        {2, {1000000}, &typeid(ZelProductInfo_AXIS), {1000000}},
        {2, {1000000, 1000001}, &typeid(ZelProductInfo_AXIS), {1000000}},
        {2, {1000000, 1000002}, &typeid(ZelProductInfo_AXISCAMERA1000), {1000000, 1000002}},
        {2, {1000000, 1000005}, &typeid(ZelProductInfo_AXIS_213_PTZ), {1000000, 1000005}},
        {2, {1000000, 1000011}, &typeid(ZelProductInfo_AXIS_P5534), {1000000, 1000011}},
        {2, {1000000, 1000012}, &typeid(ZelProductInfo_AXIS_CAMERA), {1000000, 1000012}},
        {2, {1010000}, &typeid(ZelProductInfo_HITRON), {1010000}},
        {2, {1010000, 1010002}, &typeid(ZelProductInfo_HITRONENCODER4000), {1010000, 1010002}},
        {2, {1020000}, &typeid(ZelProductInfo_Panasonic), {1020000}},
        {2, {1020000, 1020002}, &typeid(ZelProductInfo_PANASONIC_BB_HCM515), {1020000, 1020002}},
        {2, {1020000, 1021003}, &typeid(ZelProductInfo_PANASONIC_WV_NP1004), {1020000, 1021003}},
        {2, {1020000, 1021008}, &typeid(ZelProductInfo_PANASONIC_WV_SC385), {1020000, 1021008}},
        {2, {1020000, 1021009}, &typeid(ZelProductInfo_Panasonic), {1020000}},
        {2, {1020000, 1021000, 1021099}, &typeid(ZelProductInfo_Panasonic), {1020000}},
        {2, {1030001}, &typeid(ZelProductInfo_ONVIF_NVT), {1030001}},
        {2, {1050000}, &typeid(ZelProductInfo_RTSP), {1050000}},
        {2, {1050000, 1050001}, &typeid(ZelProductInfo_RTSP_CAMERA), {1050000, 1050001}},
        {2, {1060000}, &typeid(ZelProductInfo_BASLER), {1060001}},
        {2, {1060000, 1060001}, &typeid(ZelProductInfo_BASLER_CAMERA), {1060001, 1060001}},
        {2, {1070000}, &typeid(ZelProductInfo_MOBOTIX), {1070001}},
        {2, {1070000, 1070001}, &typeid(ZelProductInfo_MOBOTIX_CAMERA), {1070001, 1070001}},
        {2, {424242, 434343}, nullptr, {}},
        {2, {30021}, nullptr, {}}, // a service code under another type
        // Decoders and keyboards.
        {3, {70000}, &typeid(ZelProductInfo_VideoDecoder_Family70000), {70000}},
        {3, {70000, 70001}, &typeid(ZelProductInfo_VideoDecoder_Model70001), {70000, 70001}},
        {3, {70000, 70002}, &typeid(ZelProductInfo_VideoDecoder_Model70002), {70000, 70002}},
        {3, {70000, 70003}, &typeid(ZelProductInfo_VideoDecoder_Family70000), {70000}},
        {3, {70003}, nullptr, {}},
        {3, {80001}, nullptr, {}},
        {4, {80000}, nullptr, {}},
        {4, {80000, 80001}, &typeid(ZelProductInfo_Keyboard_Model80001), {80000, 80001}},
        {4, {80000, 80001, 80002}, &typeid(ZelProductInfo_Keyboard_Model80001), {80000, 80001}},
        {4, {70001}, nullptr, {}},
        // Services: unknown codes fall back along the chain.
        {10000, {30000, 30041, 30091}, &typeid(ZelProductInfo_Orvath_StreamingService), {30000, 30041}},
        {10000, {30000, 30031, 31031, 31039}, &typeid(ZelProductInfo_Tiberk_MonitoringService),
            {30000, 30031, 31031}},
        {10000, {30000, 30099}, &typeid(ZelProductInfo_Orvath_Service), {30000}},
        {10000, {31061}, nullptr, {}},
        {10000, {32051}, nullptr, {}},
        // Remote-administration software.
        {20000, {40000}, &typeid(ZelProductInfo_Mlx), {40000}},
        {20000, {40000, 41000}, &typeid(ZelProductInfo_Orvath_Client), {40000, 41000}},
        {20000, {40000, 42000}, &typeid(ZelProductInfo_Orvath_Setup), {40000, 42000}},
        {20000, {40000, 43000}, &typeid(ZelProductInfo_Mlx), {40000}},
        {20000, {41000}, &typeid(ZelProductInfo_Orvath_Client), {40000, 41000}},
        {20000, {43000}, nullptr, {}},
        // Components: the list plays no part; a type without a factory keeps its identity.
        {100000, {5, 6}, &typeid(ZelProductInfo_Camera), {0}},
        {100001, {5}, &typeid(ZelProductInfo_AudioIn), {0}},
        {100002, {0}, &typeid(ZelProductInfo_AudioOut), {0}},
        {100003, {5, 6}, &typeid(ZelProductInfo_AlarmIn), {0}},
        {100004, {90001}, &typeid(ZelProductInfo_AlarmOut), {0}},
        {100005, {1}, &typeid(ZelProductInfo_TextIn), {0}},
        {100006, {1}, &typeid(ZelProductInfo), {}},
        {7, {1, 2}, &typeid(ZelProductInfo), {}},
    };
    // Some rows behave differently. The 1060000 and 1070000 families hold their first model code
    // even when built from the family code, and their models list that code twice. 80000 alone
    // builds no keyboard, while 70000 alone builds the decoder family. 41000 alone still gets
    // 40000 in front, but 43000 alone gives nothing. Types 100000 to 100005 ignore the list and
    // hold {0}, and types 100006 and 7 keep the plain class.
    for (const WiringCase& c : cases)
        EXPECT_TRUE(checkWiring(c));

    // A type without a factory keeps every stored identity field.
    const auto plain
        = ProductItem(7, {1, 2}).vendor(9).oem(3).name(u"n").hw(u"h").sw(u"s").build(u"b").read();
    ASSERT_NE(plain, nullptr);
    // The text form joins sw and build as "s (b)".
    EXPECT_EQ(plain->toString().toUtf8(),
        "type=7, vendor=9, model=[1, 2], oem=3, name=\"n\", hw=\"h\", sw=\"s (b)\"");
}

TEST(CameraCatalogValues, EveryMakersVideoServerCodeByTheNamingRule)
{
    // The maker's type-2 families: code, category, parent family (0: none) and model codes.
    // Classes are ZelProductInfo_<category>_Family<code> and ..._Model<code>; a model's list is
    // its family chain and its own code.
    struct Family {
        u32 code;
        const char* category;
        u32 parent;
        std::vector<u32> models;
    };
    // The range is inclusive on both ends, so range(10101, 10104) yields four codes.
    const auto range = [](u32 first, u32 last) {
        std::vector<u32> codes;
        for (u32 c = first; c <= last; ++c)
            codes.push_back(c);
        return codes;
    };
    // a is taken by value, so each call returns a new list and leaves the caller's list untouched.
    const auto join = [](std::vector<u32> a, const std::vector<u32>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // A family with a parent appends its own code to the parent's chain. For example, 111300 lies
    // under 111100, giving 110000, 111000, 111100, 111300. The order of models within a row does
    // not matter: 60000 lists 60016 before 60002.
    const Family families[] = {
        {10100, "DVR", 0, range(10101, 10104)},
        {10200, "DVR", 0, {10201, 10202}},
        {20000, "VideoServer", 0, range(20001, 20005)},
        {50000, "IpCamera", 0, join(join(range(50001, 50006), range(50011, 50016)), range(50021, 50026))},
        {60000, "DVR", 0,
            join(join({60001, 60003, 60004}, range(60007, 60013)), {60016, 60002, 60005, 60006})},
        {90000, "DVR", 0, range(90001, 90003)},
        {91000, "DVR", 90000, {91001, 91002}},
        {91100, "DVR", 91000, {91101}},
        {92000, "DVR", 90000, {92001, 92002}},
        {92100, "DVR", 92000, {92101}},
        {93000, "DVR", 90000, range(93001, 93007)},
        {100000, "DVR", 0, range(100001, 100003)},
        {101000, "DVR", 100000, {101001, 101002}},
        {102000, "HybridDVR", 0, range(102001, 102004)},
        {102100, "HybridDVR", 102000, {102101, 102102}},
        {110000, "DVR", 0, {110001, 110002}},
        {111000, "DVR", 110000, {111001, 111002}},
        {111100, "DVR", 111000, {111101}},
        {111200, "DVR", 111000, {111201, 111202}},
        {111300, "DVR", 111100, {111301, 111302}},
        {120000, "DVR", 0, range(120001, 120004)},
        {130000, "IpCamera", 0, range(130001, 130006)},
        {140000, "DVR", 0, {140001}},
        {150000, "DVR", 0, range(150001, 150003)},
        {160000, "DVR", 0, {160001, 160002}},
        {170000, "IpCamera", 0, range(170001, 170006)},
        {180000, "IpCamera", 0, range(180001, 180017)},
        {190000, "DVR", 0, {190001, 190002}},
        {200000, "DVR", 0, {200001, 200002}},
        {201000, "HybridDVR", 0, {201001}},
        {202000, "DVR", 0, {202002, 202003}},
        {203000, "DVR", 0, {203001}},
        {204000, "DVR", 0, {204001}},
        {210000, "IpCamera", 0, range(210001, 210005)},
        {220000, "IpCamera", 0, range(220001, 220028)},
        {230000, "IpCamera", 0, range(230001, 230003)},
        {240000, "NVR", 0, range(240001, 240008)},
        {250000, "DVR", 0, {250001, 250002}},
        {260000, "HybridDVR", 0, range(260001, 260003)},
        {270000, "NVR", 0, {270001, 270002}},
        {280000, "HybridDVR", 0, {280001}},
        {1040000, "VideoServer", 0, {1040001}},
    };
    // Holds the chains by family code. A child row must come after its parent, because chains.at
    // throws on a code not yet stored.
    std::map<u32, std::vector<u32>> chains;
    // Checks one code list two ways. Built by the factory, the object must hold the full list
    // passed as built. Read back from a stored item with OEM 5, it must keep the codes exactly as
    // stored, even when they name only a model.
    const auto check
        = [](const std::vector<u32>& codes, const std::string& cls, const std::vector<u32>& built) {
              const auto product = videoServer(codes);
              EXPECT_EQ(className(product.get()), cls) << codesText(codes);
              if (product != nullptr) {
                  EXPECT_EQ(product->modelCodes(), built) << codesText(codes);
              }
              const auto read = ProductItem(2, codes).oem(5).read();
              EXPECT_EQ(className(read.get()), cls) << codesText(codes) << " read";
              if (read != nullptr) {
                  EXPECT_EQ(read->modelCodes(), codes) << codesText(codes) << " read";
              }
          };
    // Counts the family code and each model code that built its own class.
    int served = 0;
    for (const Family& f : families) {
        const std::vector<u32> chain
            = f.parent == 0 ? std::vector<u32> {f.code} : join(chains.at(f.parent), {f.code});
        // Stores the chain for the families listed after this one.
        chains[f.code] = chain;
        // Class names carry the Tavo:: namespace, as className reports them.
        const std::string prefix = std::string("Tavo::ZelProductInfo_") + f.category;
        // Checks the family code with its full chain.
        check(chain, prefix + "_Family" + std::to_string(f.code), chain);
        ++served;
        for (u32 model : f.models) {
            const auto codes = join(chain, {model});
            check(codes, prefix + "_Model" + std::to_string(model), codes);
            // A model code alone builds the same class, and the factory fills in the chain:
            // {50001} becomes 50000, 50001. The stored-item read keeps {50001} exactly as sent.
            check({model}, prefix + "_Model" + std::to_string(model), codes);
            ++served;
        }
        // A model code the table does not hold falls back to the family.
        check(join(chain, {f.code + 99}), prefix + "_Family" + std::to_string(f.code), chain);
    }
    // With the alias 111003, 223 codes of the maker's own.
    EXPECT_EQ(served + 1, 223);

    // The alias and the gaps of the table.
    check({110000, 111000, 111003}, "Tavo::ZelProductInfo_DVR_Model111001", {110000, 111000, 111001});
    // In this route, 10211 is not a model of 10200, so the list falls back to the family. A
    // Model10211 class does exist, reached through a version identity in VersionInfoModelTable.
    check({10200, 10211}, "Tavo::ZelProductInfo_DVR_Family10200", {10200});
    // 60014 is a gap in the 60000 models, which run 60007 to 60013 and then jump to 60016.
    check({60000, 60014}, "Tavo::ZelProductInfo_DVR_Family60000", {60000});
    // Family 202000 has models 202002 and 202003 but no 202001.
    check({202000, 202001}, "Tavo::ZelProductInfo_DVR_Family202000", {202000});
    // A list whose front is foreign still finds its last known code.
    check({7, 50001}, "Tavo::ZelProductInfo_IpCamera_Model50001", {50000, 50001});
    // A model of another maker's family, given alone, gets its family code 1000000 put in front.
    check({1000008}, "Tavo::ZelProductInfo_AXIS_P3301", {1000000, 1000008});
}

TEST(CameraCatalogValues, HostileListsAndItems)
{
    // Many unknown codes: no object. A model-code item of another element width: the archive's
    // error, not an object.
    std::vector<u32> many(3000, 77);
    EXPECT_EQ(ProductItem(2, many).read(), nullptr);
    many.push_back(220009);
    const auto found = ProductItem(2, many).read();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(className(found.get()), "Tavo::ZelProductInfo_IpCamera_Model220009");
    EXPECT_EQ(found->modelCode(), 220009u);

    // Item 3, the model codes, is written as a u16 array, while the peer items elsewhere here
    // write u32. The archive's ZelException reaches the caller instead of an object.
    const Bytes wrongWidth = archiveWith(2, Items([](ZelArchive& a) {
        const u16 codes[] = {1, 2};
        a.writeUInt32(1, 2);
        a.writeUInt16Array(3, codes, 2);
    }));
    ArchiveReader reader(wrongWidth);
    EXPECT_THROW(readProductInfo(reader.archive(), 2), ZelException);
}

TEST(CameraCatalogValues, EveryServiceCodeBuildsItsClassWithTheChainOfCodes)
{
    // The chain a value constructor leaves: [30000, role code, platform code, own code], each
    // level present only where the class has it.
    const auto role = [](u32 code) -> u32 {
        switch ((code / 10) % 10) {
        case 1:
            return 30011;
        case 2:
            return 30021;
        case 3:
            return 30031;
        case 4:
            return 30041;
        default:
            return 30001;
        }
    };
    // Codes below 31000 hang directly under 30000. Above that, removing the hundreds digit gives
    // the platform: 31131 yields 31031, so its chain is 30000, 30031, 31031, 31131. 31031 is its
    // own platform, so its chain is 30000, 30031, 31031.
    const auto chain = [&](u32 code) -> std::vector<u32> {
        if (code == 30000)
            return {30000};
        if (code < 31000)
            return {30000, code};
        const u32 platform = code - ((code / 100) % 10) * 100;
        if (platform == code)
            return {30000, role(code), code};
        return {30000, role(code), platform, code};
    };
    struct Row {
        u32 code;
        const std::type_info* type;
    };
    const Row rows[] = {
        {30000, &typeid(ZelProductInfo_Orvath_Service)},
        {30001, &typeid(ZelProductInfo_Orvath_FederationService)},
        {30011, &typeid(ZelProductInfo_Orvath_AdminService)},
        {30012, &typeid(ZelProductInfo_Orvath_AdminFailoverService)},
        {30021, &typeid(ZelProductInfo_Orvath_RecordingService)},
        {30022, &typeid(ZelProductInfo_Orvath_RecordingFailoverService)},
        {30023, &typeid(ZelProductInfo_Orvath_RecordingRedundantService)},
        {30031, &typeid(ZelProductInfo_Orvath_MonitoringService)},
        {30032, &typeid(ZelProductInfo_Orvath_MonitoringFailoverService)},
        {30033, &typeid(ZelProductInfo_Orvath_MonitoringFederationService)},
        {30041, &typeid(ZelProductInfo_Orvath_StreamingService)},
        {30051, &typeid(ZelProductInfo_Orvath_BackupService)},
        {30061, &typeid(ZelProductInfo_Orvath_VideoWallService)},
        {30071, &typeid(ZelProductInfo_Orvath_AnalyticsService)},
        {31011, &typeid(ZelProductInfo_Tiberk_AdminService)},
        {31021, &typeid(ZelProductInfo_Tiberk_RecordingService)},
        {31031, &typeid(ZelProductInfo_Tiberk_MonitoringService)},
        {31041, &typeid(ZelProductInfo_Tiberk_StreamingService)},
        {31051, &typeid(ZelProductInfo_Tiberk_FederationService)},
        {31111, &typeid(ZelProductInfo_Amsvel_AdminService)},
        {31121, &typeid(ZelProductInfo_Amsvel_RecordingService)},
        {31131, &typeid(ZelProductInfo_Amsvel_MonitoringService)},
        {31141, &typeid(ZelProductInfo_Amsvel_StreamingService)},
        {31151, &typeid(ZelProductInfo_Amsvel_FederationService)},
        {31211, &typeid(ZelProductInfo_Horbek_AdminService)},
        {31221, &typeid(ZelProductInfo_Horbek_RecordingService)},
        {31231, &typeid(ZelProductInfo_Horbek_MonitoringService)},
        {31241, &typeid(ZelProductInfo_Horbek_StreamingService)},
        {31251, &typeid(ZelProductInfo_Horbek_FederationService)},
        {32011, &typeid(ZelProductInfo_Gomrel_AdminService)},
        {32021, &typeid(ZelProductInfo_Gomrel_RecordingService)},
        {32031, &typeid(ZelProductInfo_Gomrel_MonitoringService)},
        {32041, &typeid(ZelProductInfo_Gomrel_StreamingService)},
        {32111, &typeid(ZelProductInfo_Pelgar_AdminService)},
        {32121, &typeid(ZelProductInfo_Pelgar_RecordingService)},
        {32131, &typeid(ZelProductInfo_Pelgar_MonitoringService)},
        {32141, &typeid(ZelProductInfo_Pelgar_StreamingService)},
        {32211, &typeid(ZelProductInfo_Venrik_AdminService)},
        {32221, &typeid(ZelProductInfo_Venrik_RecordingService)},
        {32231, &typeid(ZelProductInfo_Venrik_MonitoringService)},
        {32241, &typeid(ZelProductInfo_Venrik_StreamingService)},
        {32311, &typeid(ZelProductInfo_Dabrov_AdminService)},
        {32321, &typeid(ZelProductInfo_Dabrov_RecordingService)},
        {32331, &typeid(ZelProductInfo_Dabrov_MonitoringService)},
        {32341, &typeid(ZelProductInfo_Dabrov_StreamingService)},
        {32411, &typeid(ZelProductInfo_Luxtor_AdminService)},
        {32421, &typeid(ZelProductInfo_Luxtor_RecordingService)},
        {32431, &typeid(ZelProductInfo_Luxtor_MonitoringService)},
        {32441, &typeid(ZelProductInfo_Luxtor_StreamingService)},
    };
    // Each code goes through the factory wiring on its own and through createServiceProductInfo.
    // The result must be type 10000 with vendor 1, and its copy must keep the class.
    for (const Row& row : rows) {
        EXPECT_TRUE(checkWiring({10000, {row.code}, row.type, chain(row.code)}));
        const auto built = createServiceProductInfo({row.code}, 0, ZelString(u"N"));
        // ASSERT stops the test at the first code that builds nothing, since the next checks use
        // the object.
        ASSERT_NE(built, nullptr) << row.code;
        EXPECT_EQ(built->type(), 10000u);
        EXPECT_EQ(built->vendor(), 1u);
        EXPECT_TRUE(copyKeepsClass(*built)) << row.code;
    }
    // 30091 is not in the table. It falls back to the streaming service with chain 30000, 30041,
    // as in FactoryWiringOfTheGroundAndTheCameras.
    EXPECT_TRUE(
        checkWiring({10000, {30091}, &typeid(ZelProductInfo_Orvath_StreamingService), {30000, 30041}}));
}

TEST(CameraCatalogValues, AbsentItemAndEmptyListGiveNoObject)
{
    // The archive holds the product under key 2, so asking for key 3 gives null rather than an
    // error.
    ArchiveReader reader(ProductItem(2, {50000, 50001}).archive(2));
    EXPECT_EQ(readProductInfo(reader.archive(), 3), nullptr);

    // An empty list gives no object for every type that has a factory.
    for (u32 type : {2u, 3u, 4u, 10000u, 20000u})
        EXPECT_EQ(createForType(type, {}, 0, ZelString(u"N")), nullptr) << type;

    // A peer's empty list: refused by the reader or left without an object, never a product
    // whose model code must be asked of nothing.
    try {
        EXPECT_EQ(ProductItem(2, {}).read(), nullptr);
    } catch (const ZelException&) {
    }
}

// ---------------------------------------------------------------------------------------------
// Service products.

const std::string kAccessS = accessable({1, 5, 11});
// kAdminA has tags 12 and 15 at 1 and everything else 0 or false. kAdminB also raises tags 2, 6
// and 7. kAdminDefault, a fresh record, differs from A only in tag 15 = 5. Tag 9 is absent from
// all three because the set is empty.
const std::string kAdminA
    = "1=false 2=0 3=false 4=false 5=false 6=false 7=0 8=0 10=false 11=0 12=1 13=0 14=0 15=1";
const std::string kAdminB
    = "1=false 2=2 3=false 4=false 5=false 6=true 7=1 8=0 10=false 11=0 12=1 13=0 14=0 15=1";
const std::string kAdminDefault
    = "1=false 2=0 3=false 4=false 5=false 6=false 7=0 8=0 10=false 11=0 12=1 13=0 14=0 15=5";

// Builds a service from its own code alone, with the name N.
std::unique_ptr<ZelProductInfo> service(u32 code, u32 oem = 0)
{
    return createServiceProductInfo({code}, oem, ZelString(u"N"));
}

TEST(CameraCatalogValues, ServicePresetsByClassAndOem)
{
    // r is the recording code set, and OEM 110 adds 1000000 to it (r110). The backup set k is r
    // without 300. p, used for platforms and models, also lacks 120 and the 10000xx codes.
    const std::set<u32> r {1, 100, 104, 120, 201, 203, 205, 300, 500000, 1000010, 1000011};
    std::set<u32> r110 = r;
    r110.insert(1000000);
    std::set<u32> k = r;
    k.erase(300);
    std::set<u32> k110 = k;
    k110.insert(1000000);
    const std::set<u32> p {1, 100, 104, 201, 203, 205, 500000};
    std::set<u32> p110 = p;
    p110.insert(1000000);

    // The recording golden puts the same set in key 80 and key 82, with key 80 tag 8 = 1 and key
    // 83 = 2. backup differs in key 80 tag 8 = 0, key 81 tag 5 false and key 83 = 0.
    // platformRecording matches backup's key 83 and adds key 81 tag 7 false, and it has no key 41
    // line to compare.
    const auto recording = [](const std::set<u32>& set) {
        return Golden {
            {40, kAccessS},
            {41, "1=1"},
            {80, "1=3 2=1 3=2 4=false 5=false 6=true 7=" + codes(set) + " 8=1"},
            {81, "1=2 2=true 3=true 4=false 5=true 6=true 7=true 8=true 9=true"},
            {82, "1=" + codes(set) + " 2=2"},
            {83, "1=2"},
        };
    };
    const auto backup = [](const std::set<u32>& set) {
        return Golden {
            {80, "1=3 2=1 3=2 4=false 5=false 6=true 7=" + codes(set) + " 8=0"},
            {81, "1=2 2=true 3=true 4=false 5=false 6=true 7=true 8=true 9=true"},
            {82, "1=" + codes(set) + " 2=2"},
            {83, "1=0"},
        };
    };
    const auto platformRecording = [](const std::set<u32>& set) {
        return Golden {
            {40, kAccessS},
            {80, "1=3 2=1 3=2 4=false 5=false 6=true 7=" + codes(set) + " 8=1"},
            {81, "1=2 2=true 3=true 4=false 5=false 6=true 7=false 8=true 9=true"},
            {82, "1=" + codes(set) + " 2=2"},
            {83, "1=0"},
        };
    };
    // The value-built recording platforms keep fresh records: key 80 has no tag 7 and key 82 holds
    // only tag 2. OEM 110 adds no 1000000 to them.
    const Golden recordDefaults {
        {40, kAccessS},
        {41, "1=1"},
        {80, "1=0 2=0 3=0 4=false 5=false 6=false 8=0"},
        {81, "1=0 2=false 3=false 4=false 5=false 6=false 7=true 8=false 9=false"},
        {82, "2=0"},
        {83, "1=0"},
    };

    struct Row {
        u32 code;
        u32 oem;
        Golden golden;
    };
    // Only OEM 110 changes the sets, so 30023 with OEM 3 gets the plain r. 30000 alone sets no
    // access flag and has 41 = 0. Each golden lists only the keys it checks; the exact key sets
    // are checked after the loop.
    const Row rows[] = {
        {30000, 0, {{40, accessable({})}, {41, "1=0"}}},
        {30031, 0, {{40, kAccessS}, {41, "1=1"}}},
        {30071, 110, {{40, kAccessS}, {41, "1=1"}}},
        {30001, 0, {{40, kAccessS}, {41, "1=1"}, {80, kAdminA}}},
        {30011, 110, {{40, kAccessS}, {41, "1=1"}, {80, kAdminA}}},
        {30012, 0, {{40, kAccessS}, {80, kAdminA}}},
        {30021, 0, recording(r)},
        {30021, 110, recording(r110)},
        {30022, 110, recording(r110)},
        {30023, 3, recording(r)},
        {30051, 0, backup(k)},
        {30051, 110, backup(k110)},
        // Value-built platforms carry S only.
        {31011, 0, {{40, kAccessS}, {41, "1=1"}, {80, kAdminDefault}}},
        {31051, 0, {{40, kAccessS}, {80, kAdminDefault}}},
        {32011, 0, {{40, kAccessS}, {80, kAdminDefault}}},
        {31021, 110, recordDefaults},
        {32021, 110, recordDefaults},
        // Models carry B or P.
        {31111, 0, {{40, kAccessS}, {41, "1=1"}, {80, kAdminB}}},
        {31251, 0, {{40, kAccessS}, {80, kAdminB}}},
        {32411, 0, {{40, kAccessS}, {80, kAdminB}}},
        {31121, 110, platformRecording(p)},
        {31221, 0, platformRecording(p)},
        {32121, 110, platformRecording(p110)},
        {32321, 0, platformRecording(p)},
        {31131, 0, {{40, kAccessS}, {41, "1=1"}}},
        {32441, 110, {{40, kAccessS}, {41, "1=1"}}},
    };
    for (const Row& row : rows) {
        const auto product = service(row.code, row.oem);
        EXPECT_TRUE(hasLines(product.get(), row.golden)) << row.code << " OEM " << row.oem;
    }

    // Which records a class carries.
    EXPECT_EQ(keysOf(*service(30031)), (std::set<int> {40, 41}));
    EXPECT_EQ(keysOf(*service(32211)), (std::set<int> {40, 41, 80}));
    EXPECT_EQ(keysOf(*service(32221)), (std::set<int> {40, 41, 80, 81, 82, 83}));
}

TEST(CameraCatalogValues, ServiceArchiveRecordIsWrittenButNeverRead)
{
    // Key 83 of a peer is ignored: the constructor's value stays, 2 for the recording services
    // and 0 for backup and the recording platforms and models.
    struct Row {
        std::vector<u32> codes;
        std::string archive;
    };
    // Each row stores 7 under key 83 and expects the constructor's value instead. That is 2 for
    // 30021 and 30023, and 0 for backup 30051 and for the chain ending in model 32221.
    const Row rows[] = {
        {{30000, 30021}, "1=2"},
        {{30000, 30023}, "1=2"},
        {{30000, 30051}, "1=0"},
        {{30000, 30021, 32021, 32221}, "1=0"},
    };
    for (const Row& row : rows) {
        // Key 83 is written with 7 in item 1, so any value other than 7 shows the stored record
        // was not read.
        const auto read = ProductItem(10000, row.codes).record(83, {byte(1, 7)}).read();
        EXPECT_TRUE(hasLines(read.get(), {{83, row.archive}})) << codesText(row.codes);
    }

    // The OEM code of the item reaches the constructor: OEM 110 adds 1000000 to both sets of a
    // recording service that sends neither.
    const auto oem110 = ProductItem(10000, {30000, 30021}).oem(110).read();
    ASSERT_NE(oem110, nullptr);
    EXPECT_EQ(
        linesOf(*oem110).at(82), "1={1,100,104,120,201,203,205,300,500000,1000000,1000010,1000011} 2=2");

    // The bare service keeps no access flag until the item sets one.
    EXPECT_TRUE(
        hasLines(ProductItem(10000, {30000, 30099}).read().get(), {{40, accessable({})}, {41, "1=0"}}));
    // A stored key 40 with tag 7 true gives exactly that one flag; the service's other flags stay
    // false.
    EXPECT_TRUE(hasLines(ProductItem(10000, {30000, 30099}).record(40, {flag(7, true)}).read().get(),
        {{40, accessable({7})}}));

    // Absent records keep the constructor's values; a stored record replaces them.
    const auto admin = ProductItem(10000, {30000, 30011, 31011, 31111}).read();
    EXPECT_TRUE(hasLines(admin.get(), {{80, kAdminB}, {40, kAccessS}}));
    // A stored key 80 replaces the record: tags 2 and 15 take 3 and 4. Tag 12 falls from 1 to 0,
    // because when absent it follows tag 5, which is also absent and false (see
    // AdminRulesForOlderArchives in CapabilityRecordsTest).
    const auto stored = ProductItem(10000, {30000, 30011}).record(80, {byte(2, 3), byte(15, 4)}).read();
    EXPECT_TRUE(hasLines(stored.get(),
        {{80, "1=false 2=3 3=false 4=false 5=false 6=false 7=0 8=0 10=false 11=0 12=0 13=0 14=0 15=4"}}));
}

TEST(CameraCatalogValues, ServiceStreamFormsByHand)
{
    // An admin service: identity, then accessable (16 bytes), charset, then the admin record.
    const auto admin = service(30011);
    // After the identity come kAccessS's 16 bytes, with flags 1, 5 and 11 set, then the
    // character-set byte and the 19 admin bytes. Those 19 are 5 + 3 + 4 + 4 + 2 + 1, as the line
    // comments split them.
    const Bytes expected {
        0x10, 0x27, 0x00, 0x00, // type 10000
        0x01, 0x00, 0x00, 0x00, // vendor 1
        0x02, 0x00, 0x00, 0x00, // two model codes
        0x30, 0x75, 0x00, 0x00, // 30000
        0x3B, 0x75, 0x00, 0x00, // 30011
        0x00, 0x00, 0x00, 0x00, // OEM 0
        0x01, 0x00, 'N', // name
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // hw, sw, build
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, // S
        0x01, // character set
        0x00, 0x00, 0x00, 0x00, 0x00, // admin tags 1 to 5
        0x00, 0x00, 0x00, // tags 6, 7, 8
        0x00, 0x00, 0x00, 0x00, // empty set
        0x00, 0x00, 0x01, 0x00, // tags 10, 11, 12, 13
        0x00, 0x00, // tag 14
        0x01, // tag 15
    };
    EXPECT_EQ(streamForm(*admin), expected);

    // A recording service: no archive record in the stream form. Identity 33 bytes, accessable
    // and charset 17, search 3 + 3 + 4 + 4 * 11 + 1, clip copy 9, events 4 + 4 * 11 + 1.
    EXPECT_EQ(streamForm(*service(30021)).size(), 33u + 17u + 55u + 9u + 49u);
}

TEST(CameraCatalogValues, ServiceCopyKeepsEveryRecordIncludingTheArchiveOne)
{
    // The stream form reads back into the same values (the archive record is not in it).
    const auto streamed = service(31221);
    // ServiceRecordingMembers exposes the search, clip-copy and event records. Changing one field
    // in each shows that the stream carries all three.
    auto* recording = dynamic_cast<ServiceRecordingMembers*>(streamed.get());
    ASSERT_NE(recording, nullptr);
    recording->_remoteSearchCaps._searchCodes = {7, 8};
    recording->_remoteClipCopyCaps._tag5 = true;
    recording->_eventCaps._tag2 = 9;
    // The target starts from the same constructor, so key 83, which the stream does not carry,
    // already matches and the whole line maps can be compared.
    const auto target = service(31221);
    ByteStream in(streamForm(*streamed));
    target->readFrom(in.stream());
    EXPECT_EQ(linesOf(*target), linesOf(*streamed));

    const auto product = service(32221, 110);
    // The copy keeps the class, the full chain of four codes and every record, key 83 included.
    // OEM 110's 1000000 must survive in key 80.
    std::unique_ptr<ZelProductInfo> copy(product->copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(typeid(*copy), typeid(ZelProductInfo_Venrik_RecordingService));
    EXPECT_EQ(copy->modelCodes(), (std::vector<u32> {30000, 30021, 32021, 32221}));
    EXPECT_EQ(linesOf(*copy), linesOf(*product));
    EXPECT_EQ(linesOf(*copy).at(80).find("1000000") != std::string::npos, true);
}

// ---------------------------------------------------------------------------------------------
// Decoders and keyboards.

TEST(CameraCatalogValues, DecoderPresetAndKeyboardDefaults)
{
    // This is the preset shared by 70001 and 70002: access flags 1, 2, 5 and 11, three video codec
    // entries (1 unflagged, 3 and 4 flagged), one audio entry, and admin tags 2 and 4 raised. The
    // two models differ only in key 62.
    const Golden presetD {
        {40, accessable({1, 2, 5, 11})},
        {41, "1=0"},
        {60, "1=[(1=1 3=false) (1=3 3=true) (1=4 3=true)]"},
        {61, "1=[(1=1)]"},
        {63, "1=false 2=2 3=false 4=true 5=false 6=false 7=0 8=0 10=false 11=0 12=1 13=0 14=0 15=5"},
    };
    const auto m1 = createVideoDecoderProductInfo({70001}, 0, ZelString(u"N"));
    const auto m2 = createVideoDecoderProductInfo({70002}, 0, ZelString(u"N"));
    EXPECT_TRUE(hasLines(m1.get(), presetD));
    EXPECT_TRUE(hasLines(m2.get(), presetD));
    EXPECT_TRUE(hasLines(m1.get(), {{62, "1=1"}}));
    EXPECT_TRUE(hasLines(m2.get(), {{62, "1=1024"}}));
    EXPECT_EQ(m1->type(), 3u);
    EXPECT_EQ(m1->vendor(), 1u);

    // The bare family code: the category defaults, no preset.
    const auto family = createVideoDecoderProductInfo({70000}, 0, ZelString(u"N"));
    // The bare 70000 family has fresh records: no flags, empty codec lists, function 0 and
    // kAdminDefault.
    EXPECT_TRUE(hasLines(
        family.get(), {{40, accessable({})}, {60, "1=[]"}, {61, "1=[]"}, {62, "1=0"}, {63, kAdminDefault}}));

    // The keyboard numbers its records differently. The function sits under key 60 (999) and the
    // admin record under key 61, with the same raised tags 2 and 4 as the decoders.
    const auto keyboard = createKeyboardProductInfo({80001}, 0, ZelString(u"N"));
    EXPECT_TRUE(hasLines(keyboard.get(),
        {{40, accessable({2, 5})}, {41, "1=0"}, {60, "1=999"},
            {61, "1=false 2=2 3=false 4=true 5=false 6=false 7=0 8=0 10=false 11=0 12=1 13=0 14=0 15=5"}}));
    EXPECT_EQ(keyboard->type(), 4u);

    // Models copy with their class, while the family copies as a plain identity.
    EXPECT_TRUE(copyKeepsClass(*m1));
    EXPECT_TRUE(copyKeepsClass(*keyboard));
    EXPECT_TRUE(copyIsPlain(*family));
}

TEST(CameraCatalogValues, DecoderAndKeyboardCorrections)
{
    // Admin tag 2 of 0 is raised to 2 and tag 4 to true, for the three models only; a 1 stays.
    struct Row {
        u32 type;
        std::vector<u32> codes;
        u8 adminKey;
        u32 tag2;
        bool tag4;
        u32 expectedTag2;
        bool expectedTag4;
    };
    // For 70001, 70002 and 80001, a stored 0 in admin tag 2 becomes 2 and tag 4 becomes true,
    // while a stored non-zero tag 2 (1 or 3) stays. The bare 70000, the unknown 70009 and a
    // keyboard list ending in the unknown 80005 keep what was stored.
    const Row rows[] = {
        {3, {70000, 70002}, 63, 0, false, 2, true},
        {3, {70000, 70001}, 63, 1, false, 1, true},
        {3, {70000, 70001}, 63, 0, true, 2, true},
        {3, {70000}, 63, 0, false, 0, false},
        {3, {70000, 70009}, 63, 0, false, 0, false},
        {4, {80000, 80001}, 61, 0, false, 2, true},
        {4, {80000, 80001}, 61, 3, false, 3, true},
        {4, {80000, 80001, 80005}, 61, 0, false, 0, false},
    };
    for (const Row& row : rows) {
        // Only admin tags 2 and 4 are stored, under key 63 for decoders and key 61 for keyboards.
        const auto read = ProductItem(row.type, row.codes)
                              .record(row.adminKey, {byte(2, row.tag2), flag(4, row.tag4)})
                              .read();
        ASSERT_NE(read, nullptr) << codesText(row.codes);
        const std::string line = linesOf(*read).at(row.adminKey);
        EXPECT_NE(line.find("2=" + std::to_string(row.expectedTag2) + " "), std::string::npos)
            << codesText(row.codes) << ": " << line;
        EXPECT_NE(line.find(std::string("4=") + (row.expectedTag4 ? "true" : "false")), std::string::npos)
            << codesText(row.codes) << ": " << line;
    }

    // The function value stays the model's unless the item carries it.
    const auto noFunction = ProductItem(3, {70000, 70002}).read();
    // No key 62 is stored, so 70002 keeps its 1024, while a stored 5 replaces it.
    EXPECT_TRUE(hasLines(noFunction.get(), {{62, "1=1024"}}));
    const auto function = ProductItem(3, {70000, 70002}).record(62, {dword(1, 5)}).read();
    EXPECT_TRUE(hasLines(function.get(), {{62, "1=5"}}));
    const auto keyboardFunction = ProductItem(4, {80000, 80001}).read();
    // The keyboard likewise keeps its 999 when key 60 is absent.
    EXPECT_TRUE(hasLines(keyboardFunction.get(), {{60, "1=999"}}));

    // The family object keeps what the item says, codec maps included.
    const auto family = ProductItem(3, {70000}).record(63, {byte(2, 0), flag(4, false)}).read();
    // The family read keeps empty codec lists; no preset arrives through the read.
    EXPECT_TRUE(hasLines(family.get(), {{60, "1=[]"}, {61, "1=[]"}}));

    // A model read from a stream is corrected as from an archive.
    ZelProductInfo_VideoDecoder_Model70001 source(0, ZelString(u"N"));
    source._remoteAdminCaps._tag2 = 0;
    source._remoteAdminCaps._tag4 = false;
    ZelProductInfo_VideoDecoder_Model70001 target(0, ZelString(u"N"));
    ByteStream stream(streamForm(source));
    target.readFrom(stream.stream());
    EXPECT_EQ(target._remoteAdminCaps._tag2, 2);
    EXPECT_TRUE(target._remoteAdminCaps._tag4);
}

// ---------------------------------------------------------------------------------------------
// Other makers' cameras.

TEST(CameraCatalogValues, OtherMakersModelRows)
{
    // Presets V and H with each model's row; the values a constructed object holds.
    struct Row {
        std::vector<u32> codes;
        const std::type_info* type;
        u32 vendor;
        bool basic1; // BasicInfo tag 1
        bool hitron; // preset H instead of V
        std::string counts;
        std::string video;
        std::string audio;
        u32 mode;
        u32 access5;
        std::set<int> accessableTrue;
        std::string events;
    };
    // v is the common set of access flags 3, 4 and 6. wv lacks 4 and serves rows 1021001 to
    // 1021004.
    const std::set<int> v {3, 4, 6};
    const std::set<int> wv {3, 6};
    // axisEvents is the event line for the 1000000 models except 1000012. The other makers' models
    // carry only tag 2.
    const std::string axisEvents = "1={1,2,100,101} 2=0";
    const std::string none = "2=0";
    const std::string p3301Video = "1=[(1=1 3=false) (1=4 3=false) (1=5 3=false)]";
    const std::string p3301Audio = "1=[(1=4) (1=5) (1=11)]";
    const std::string f3 = "1=[(1=3 3=true)]";
    // Each row gives the class, vendor, BasicInfo tag 1, preset H (the 1010000 models) or V, key
    // 61's count line, the video and audio codec lines, audio mode, access tag 5, the true access
    // flags and the event line.
    const Row rows[] = {
        {{1000000, 1000002}, &typeid(ZelProductInfo_AXISCAMERA1000), 3, false, false,
            "1=1 2=0 3=0 4=1 5=0 6=0", f3, "1=[]", 0, 0, v, axisEvents},
        {{1000000, 1000003}, &typeid(ZelProductInfo_AXISENCODER4000), 3, false, false,
            "1=4 2=0 3=0 4=1 5=0 6=0", f3, "1=[]", 0, 0, v, axisEvents},
        {{1000000, 1000004}, &typeid(ZelProductInfo_AXIS_210), 3, false, false, "1=1 2=0 3=0 4=1 5=0 6=0",
            "1=[(1=1 3=true) (1=3 3=true) (1=5 3=true)]", "1=[]", 0, 0, v, axisEvents},
        {{1000000, 1000005}, &typeid(ZelProductInfo_AXIS_213_PTZ), 3, false, false, "1=1 2=1 3=0 4=1 5=0 6=0",
            "1=[(1=1 3=true) (1=3 3=true) (1=5 3=true)]", "1=[(1=3) (1=5) (1=10)]", 4, 1, v, axisEvents},
        {{1000000, 1000006}, &typeid(ZelProductInfo_AXIS_241Q), 3, false, false, "1=4 2=0 3=0 4=1 5=0 6=0",
            "1=[(1=1 3=false) (1=3 3=true)]", "1=[]", 0, 0, v, axisEvents},
        {{1000000, 1000007}, &typeid(ZelProductInfo_AXISCAMERA_H264), 3, false, false,
            "1=1 2=0 3=0 4=1 5=0 6=0", "1=[(1=4 3=false)]", "1=[]", 0, 0, v, axisEvents},
        {{1000000, 1000008}, &typeid(ZelProductInfo_AXIS_P3301), 3, false, false, "1=1 2=1 3=0 4=1 5=0 6=0",
            p3301Video, p3301Audio, 4, 1, v, axisEvents},
        {{1000000, 1000009}, &typeid(ZelProductInfo_AXIS_Q1755), 3, false, false, "1=1 2=1 3=0 4=1 5=0 6=0",
            p3301Video, p3301Audio, 4, 1, v, axisEvents},
        {{1000000, 1000010}, &typeid(ZelProductInfo_AXIS_P3343), 3, false, false, "1=1 2=1 3=0 4=1 5=0 6=0",
            p3301Video, p3301Audio, 4, 1, v, axisEvents},
        {{1000000, 1000011}, &typeid(ZelProductInfo_AXIS_P5534), 3, false, false, "1=1 2=1 3=0 4=1 5=0 6=0",
            p3301Video, p3301Audio, 4, 1, v, axisEvents},
        {{1000000, 1000012}, &typeid(ZelProductInfo_AXIS_CAMERA), 3, false, false, "1=0 2=0 3=0 4=0 5=0 6=0",
            "1=[]", "1=[]", 0, 0, v, none},
        {{1010000, 1010001}, &typeid(ZelProductInfo_HITRONCAMERA1000), 2, true, true,
            "1=1 2=1 3=0 4=0 5=0 6=0", "1=[(1=0 3=true)]", "1=[]", 2, 0, v, none},
        {{1010000, 1010002}, &typeid(ZelProductInfo_HITRONENCODER4000), 2, true, true,
            "1=4 2=1 3=0 4=0 5=0 6=0", "1=[(1=0 3=true)]", "1=[]", 2, 0, v, none},
        {{1020000, 1020001}, &typeid(ZelProductInfo_PANASONIC_BB_CAMERA1000), 4, true, false,
            "1=1 2=1 3=0 4=0 5=0 6=0", f3, "1=[]", 0, 1, v, none},
        {{1020000, 1020002}, &typeid(ZelProductInfo_PANASONIC_BB_HCM515), 4, true, false,
            "1=1 2=1 3=0 4=0 5=0 6=0", f3, "1=[(1=4)]", 1, 1, v, none},
        {{1020000, 1021001}, &typeid(ZelProductInfo_PANASONIC_WV_CAMERA1000), 4, true, false,
            "1=1 2=0 3=0 4=0 5=0 6=0", f3, "1=[]", 0, 0, wv, none},
        {{1020000, 1021002}, &typeid(ZelProductInfo_PANASONIC_WV_NP244), 4, true, false,
            "1=1 2=1 3=0 4=0 5=0 6=0", f3, "1=[(1=4)]", 1, 1, wv, none},
        {{1020000, 1021003}, &typeid(ZelProductInfo_PANASONIC_WV_NP1004), 4, true, false,
            "1=1 2=1 3=0 4=0 5=0 6=0", f3, "1=[(1=4)]", 1, 1, wv, none},
        {{1020000, 1021004}, &typeid(ZelProductInfo_PANASONIC_WV_NS202A), 4, true, false,
            "1=1 2=1 3=0 4=0 5=0 6=0", f3, "1=[(1=4)]", 1, 1, wv, none},
        {{1020000, 1021005}, &typeid(ZelProductInfo_PANASONIC_WV_CAMERA_RTSP), 4, true, false,
            "1=1 2=1 3=0 4=0 5=0 6=0", "1=[(1=3 3=true) (1=4 3=false)]", "1=[(1=4)]", 1, 1, v, none},
        {{1020000, 1021006}, &typeid(ZelProductInfo_PANASONIC_WV_CAMERA_RTSP_MPEG4), 4, true, false,
            "1=1 2=1 3=0 4=0 5=0 6=0", f3, "1=[(1=4)]", 1, 1, v, none},
        {{1020000, 1021007}, &typeid(ZelProductInfo_PANASONIC_WV_CAMERA_RTSP_H264), 4, true, false,
            "1=1 2=1 3=0 4=0 5=0 6=0", "1=[(1=4 3=false)]", "1=[(1=4)]", 1, 1, v, none},
        {{1020000, 1021008}, &typeid(ZelProductInfo_PANASONIC_WV_SC385), 4, true, false,
            "1=1 2=1 3=0 4=0 5=0 6=0", "1=[(1=3 3=true) (1=4 3=false)]", "1=[(1=4) (1=5)]", 1, 1,
            {3, 4, 6, 13}, none},
        {{1050000, 1050001}, &typeid(ZelProductInfo_RTSP_CAMERA), 0, false, false, "1=1 2=0 3=0 4=0 5=0 6=0",
            "1=[]", "1=[]", 0, 0, v, none},
        {{1060000, 1060001}, &typeid(ZelProductInfo_BASLER_CAMERA), 7, true, false, "1=1 2=0 3=0 4=0 5=0 6=0",
            "1=[]", "1=[]", 0, 0, v, none},
        {{1070000, 1070001}, &typeid(ZelProductInfo_MOBOTIX_CAMERA), 8, true, false,
            "1=1 2=0 3=0 4=0 5=0 6=0", "1=[]", "1=[]", 0, 0, v, none},
    };
    for (const Row& row : rows) {
        // Built directly with OEM 0, not read from a stored item.
        const auto product = createVideoServerProductInfo(row.codes, 0, ZelString(u"N"));
        ASSERT_NE(product, nullptr) << codesText(row.codes);
        EXPECT_EQ(typeid(*product), *row.type) << codesText(row.codes);
        EXPECT_EQ(product->vendor(), row.vendor) << codesText(row.codes);
        // Key 64 writes tag 1 true only for mode 4, the older boolean form that
        // CapabilityRecordsTest reads back as mode 4. Preset H gives watch tag 7 = 0 and clip-copy
        // tag 7 true; V gives the reverse.
        const Golden golden {
            {40, accessable(row.accessableTrue)},
            {41, "1=0"},
            {60, std::string("1=") + (row.basic1 ? "true" : "false") + " 2=false 3=0"},
            {61, row.counts},
            {62, "1=0 2=1 3=0 4=0 5=" + std::to_string(row.access5) + " 6=0 7=0"},
            {63, "1=false"},
            {64, std::string("1=") + (row.mode == 4 ? "true" : "false") + " 2=" + std::to_string(row.mode)},
            {65,
                std::string("1=false 2=false 3=false 4=1 5=false 6=false 7=") + (row.hitron ? "0" : "1")
                    + " 8=0"},
            {66, "1=false 2=false 3=false"},
            {67, "1=0 2=1 3=0 4=false 5=false 6=false 8=0"},
            {68,
                std::string("1=0 2=false 3=false 4=false 5=false 6=false 7=")
                    + (row.hitron ? "true" : "false") + " 8=false 9=false"},
            {69, "1=0"},
            {70, row.events},
            {71, row.video},
            {72, row.audio},
            {73, kAdminDefault},
            {74, "1=0 2=false 3=false"},
            {75, "1=2"},
            {80, "1=true"},
        };
        EXPECT_TRUE(hasLines(product.get(), golden)) << codesText(row.codes);
        // Each model must copy with its own class.
        EXPECT_TRUE(copyKeepsClass(*product)) << codesText(row.codes);
    }

    // The bare family codes: the category defaults, the family's vendor and first code.
    struct Family {
        u32 code;
        u32 vendor;
        u32 first;
    };
    // The bare family codes get category defaults with their family's vendor, and the OEM 9 passed
    // in is kept. 1060000 and 1070000 hold their first model code instead of the family code.
    for (const Family& f :
        {Family {1000000, 3, 1000000}, Family {1010000, 2, 1010000}, Family {1020000, 4, 1020000},
            Family {1050000, 0, 1050000}, Family {1060000, 7, 1060001}, Family {1070000, 8, 1070001}}) {
        const auto product = createVideoServerProductInfo({f.code}, 9, ZelString(u"N"));
        ASSERT_NE(product, nullptr) << f.code;
        EXPECT_EQ(product->vendor(), f.vendor) << f.code;
        EXPECT_EQ(product->oem(), 9u) << f.code;
        EXPECT_EQ(product->modelCodes(), (std::vector<u32> {f.first})) << f.code;
        EXPECT_TRUE(hasLines(product.get(),
            {{40, accessable({})}, {60, "1=false 2=false 3=0"}, {61, "1=0 2=0 3=0 4=0 5=0 6=0"},
                {80, "1=true"}}))
            << f.code;
        // Family objects copy as plain identities.
        EXPECT_TRUE(copyIsPlain(*product)) << f.code;
    }
}

TEST(CameraCatalogValues, AxisCorrection)
{
    struct Row {
        std::vector<u32> codes;
        bool deviceRecord; // DeviceCaps stored with this alarm-in count
        u32 alarmIns;
        bool eventRecord; // EventCaps stored with these codes
        std::vector<u32> storedEvents;
        u32 expectedAlarmIns;
        std::set<u32> expectedEvents;
    };
    // Traced outcomes, all with a stored alarm-in count of 0 unless noted. With an empty stored
    // event set, the first six models read alarm-ins 1 and {1, 2, 100, 101}, while 1000003,
    // 1000007, 1000012, 1000002 and 1000099 read 0 and {100, 101}. 1000006 keeps its stored {100}.
    // The family with {1} and 1000099 with {1, 300} read 1 and gain 100 and 101. 1000002 with a
    // stored count of 3 keeps 3 and gains 1 and 2. Without an event record, or with no record at
    // all, it reads 1 and the full set.
    const Row rows[] = {
        {{1000000, 1000008}, true, 0, true, {}, 1, {1, 2, 100, 101}},
        {{1000000, 1000004}, true, 0, true, {}, 1, {1, 2, 100, 101}},
        {{1000000, 1000011}, true, 0, true, {}, 1, {1, 2, 100, 101}},
        {{1000000, 1000005}, true, 0, true, {}, 1, {1, 2, 100, 101}},
        {{1000000, 1000009}, true, 0, true, {}, 1, {1, 2, 100, 101}},
        {{1000000, 1000010}, true, 0, true, {}, 1, {1, 2, 100, 101}},
        {{1000000, 1000003}, true, 0, true, {}, 0, {100, 101}},
        {{1000000, 1000007}, true, 0, true, {}, 0, {100, 101}},
        {{1000000, 1000012}, true, 0, true, {}, 0, {100, 101}},
        {{1000000, 1000002}, true, 0, true, {}, 0, {100, 101}},
        {{1000000, 1000006}, true, 0, true, {100}, 0, {100}},
        {{1000000}, true, 0, true, {1}, 1, {1, 100, 101}},
        {{1000000, 1000002}, true, 3, true, {}, 3, {1, 2, 100, 101}},
        {{1000000, 1000002}, true, 0, false, {}, 1, {1, 2, 100, 101}},
        {{1000000, 1000002}, false, 0, false, {}, 1, {1, 2, 100, 101}},
        {{1000000, 1000099}, true, 0, true, {}, 0, {100, 101}},
        {{1000000, 1000099}, true, 0, true, {1, 300}, 1, {1, 100, 101, 300}},
    };
    for (const Row& row : rows) {
        ProductItem item(2, row.codes);
        item.vendor(3);
        if (row.deviceRecord)
            item.record(61, {byte(1, 1), byte(4, row.alarmIns)});
        if (row.eventRecord)
            item.record(70,
                row.storedEvents.empty() ? std::vector<Item> {byte(2, 0)}
                                         : std::vector<Item> {dwords(1, row.storedEvents), byte(2, 0)});
        const auto read = item.read();
        ASSERT_NE(asServer(read), nullptr) << codesText(row.codes);
        EXPECT_EQ(asServer(read)->_deviceCaps._alarmIns, row.expectedAlarmIns) << codesText(row.codes);
        EXPECT_EQ(eventSet(read), row.expectedEvents) << codesText(row.codes);
    }
}

TEST(CameraCatalogValues, WatchCorrectionOfPanasonicAndAxisButNotHitron)
{
    struct Row {
        std::vector<u32> codes;
        u32 searchTag2;
        u32 expectedWatch7;
    };
    // A stored watch tag 7 of 0 becomes 1 when search tag 2 is exactly 1. This holds for the
    // 1020000 family (its bare code and the unknown 1024242 included), for model 1000002 and for
    // the 1030001 product. A search tag 2 of 0 or 2 leaves 0, and the 1010000 and 1050000 models
    // stay at 0 either way.
    const Row rows[] = {
        {{1020000, 1020001}, 1, 1},
        {{1020000, 1021008}, 1, 1},
        {{1020000}, 1, 1},
        {{1020000, 1024242}, 1, 1},
        {{1020000, 1020001}, 2, 0},
        {{1020000, 1020001}, 0, 0},
        {{1000000, 1000002}, 1, 1},
        {{1000000, 1000002}, 2, 0},
        {{1010000, 1010001}, 1, 0},
        {{1050000, 1050001}, 1, 0},
        {{1030001}, 1, 1},
        {{1030001}, 2, 0},
    };
    for (const Row& row : rows) {
        // Watch tag 7 is stored as 0 and search tag 2 as the row gives it.
        const auto read
            = ProductItem(2, row.codes).record(65, {byte(7, 0)}).record(67, {byte(2, row.searchTag2)}).read();
        ASSERT_NE(asServer(read), nullptr) << codesText(row.codes);
        EXPECT_EQ(asServer(read)->_remoteWatchCaps._tag7, row.expectedWatch7) << codesText(row.codes);
    }
}

TEST(CameraCatalogValues, AxisNetworkVersionRecord)
{
    // Absent key 100: both texts stay "1.0".
    const auto plain = ProductItem(2, {1000000, 1000002}).read();
    // With no key 100 stored, both texts hold 1.0.
    EXPECT_TRUE(hasLines(plain.get(), {{100, "1=\"1.0\" 2=\"1.0\""}}));

    // Stored texts 2.5 and 10.1 replace the 1.0 defaults.
    const auto read
        = ProductItem(2, {1000000, 1000005}).record(100, {text(1, u"2.5"), text(2, u"10.1")}).read();
    // The 1000005 read gives an object castable to the family class that holds
    // _networkVersionCaps.
    auto* axis = dynamic_cast<ZelProductInfo_AXIS*>(read.get());
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->_networkVersionCaps._tag1.toUtf8(), "2.5");
    EXPECT_EQ(axis->_networkVersionCaps._tag2.toUtf8(), "10.1");

    // Copy of a model keeps the texts; the family copies as a plain identity.
    std::unique_ptr<ZelProductInfo> copy(axis->copy());
    // The copy keeps the 1000005 model's class and both texts.
    auto* copied = dynamic_cast<ZelProductInfo_AXIS_213_PTZ*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->_networkVersionCaps._tag1.toUtf8(), "2.5");
    EXPECT_EQ(copied->_networkVersionCaps._tag2.toUtf8(), "10.1");
    // The 1010000 family, with no model, copies as a plain identity.
    EXPECT_TRUE(copyIsPlain(*createVideoServerProductInfo({1010000}, 0, ZelString(u"N"))));

    // Stream form: the category's, then the two texts (u16 length, UTF-8 bytes).
    const Bytes stream = streamForm(*plain);
    const Bytes tail {0x03, 0x00, '1', '.', '0', 0x03, 0x00, '1', '.', '0'};
    ASSERT_GE(stream.size(), tail.size());
    // The last ten bytes must be the two texts, after every category record. The full size adds up
    // to 172, with the events taking 4 + 4 × 4 + 1 for the four codes 1, 2, 100 and 101.
    EXPECT_EQ(Bytes(stream.end() - static_cast<long>(tail.size()), stream.end()), tail);
    // Identity 33, accessable and charset 17, BasicInfo 3, counts 6, access 10, PTZ 5, audio 1,
    // watch 8, record 3, search 11, clip copy 9, archive 1, events 4 + 4 * 4 + 1, video 4 + 2,
    // audio codecs 4, admin 19, text-in search 3, record db 1, camera 1, then the 10 bytes.
    EXPECT_EQ(
        stream.size(), 33u + 17 + 3 + 6 + 10 + 5 + 1 + 8 + 3 + 11 + 9 + 1 + 21 + 6 + 4 + 19 + 3 + 1 + 1 + 10);

    // A stream read of an AXIS model runs the correction too.
    ZelProductInfo_AXIS_P3301 source(0, ZelString(u"N"));
    // The source streams alarm-ins 0 and an empty event set, and the stream read restores 1 and
    // the four codes.
    source._deviceCaps._alarmIns = 0;
    source._eventCaps._eventCodes.clear();
    ZelProductInfo_AXIS_P3301 target(0, ZelString(u"N"));
    ByteStream in(streamForm(source));
    target.readFrom(in.stream());
    EXPECT_EQ(target._deviceCaps._alarmIns, 1);
    EXPECT_EQ(target._eventCaps._eventCodes, (std::set<u32> {1, 2, 100, 101}));
}

// ---------------------------------------------------------------------------------------------
// The maker's IP cameras: blocks and presets as whole goldens, then one row per model.

const std::string kVideo14 = "1=[(1=1 3=false) (1=4 3=false)]";
const std::string kAudio45 = "1=[(1=4) (1=5)]";
const std::string kClipOff = "1=0 2=false 3=false 4=false 5=false 6=false 7=false 8=false 9=false";
const std::string kClipFull = "1=2 2=true 3=true 4=true 5=false 6=false 7=true 8=false 9=false";
// These are the full 180000 sets: fifteen event codes and nine search codes. Models 180001,
// 210003, 220009 and 230001 share them.
const std::string kEvents180Full
    = "1={1,2,3,4,100,101,104,105,205,206,200006,200007,300000,500000,500001} 2=0";
const std::string kSearch180Full
    = "1=2 2=1 3=2 4=false 5=false 6=true 7={1,2,100,104,105,205,206,500000,500001} 8=0";

// Each model golden lists the record lines a built product must hold. The partial ones (180003,
// 180015 and 210002 to 210004) check only the keys they list.
const Golden kModel50001 {
    {40, accessable({1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 13})},
    {41, "1=0"},
    {60, "1=true 2=false 3=0"},
    {61, "1=1 2=1 3=1 4=1 5=1 6=0"},
    {62, "1=2 2=10 3=1 4=1 5=10 6=1 7=0"},
    {63, "1=true"},
    {64, "1=true 2=4"},
    {65, "1=false 2=true 3=false 4=2 5=false 6=true 7=1 8=0"},
    {66, "1=true 2=true 3=false"},
    {67, "1=2 2=1 3=2 4=false 5=false 6=true 7={1,2,100,203,500000,500001} 8=0"},
    {68, kClipFull},
    {69, "1=1"},
    {70, "1={1,2,3,4,100,101,203,204,200006,200007,300000,500000,500001} 2=0"},
    {71, kVideo14},
    {72, kAudio45},
    {73, "1=false 2=2 3=true 4=true 5=true 6=true 7=1 8=0 10=false 11=0 12=1 13=0 14=0 15=5"},
    {74, "1=0 2=false 3=false"},
    {75, "1=2"},
    {80, "1=true"},
};

// 130001 has count 3 = 0 and mode 1 with tag 1 false. It has no search codes (tag 7 absent), clip
// copy off, and no 200006 or 200007 among its events.
const Golden kModel130001 {
    {40, accessable({1, 2, 3, 4, 5, 6, 9, 10, 11, 13})},
    {41, "1=0"},
    {60, "1=true 2=false 3=0"},
    {61, "1=1 2=1 3=0 4=1 5=1 6=0"},
    {62, "1=2 2=10 3=0 4=1 5=10 6=0 7=0"},
    {63, "1=true"},
    {64, "1=false 2=1"},
    {65, "1=false 2=true 3=false 4=2 5=false 6=true 7=1 8=0"},
    {66, "1=true 2=true 3=false"},
    {67, "1=0 2=1 3=0 4=false 5=false 6=false 8=0"},
    {68, kClipOff},
    {69, "1=0"},
    {70, "1={1,2,3,4,100,101,203,204,300000,500000,500001} 2=0"},
    {71, kVideo14},
    {72, kAudio45},
    {73, "1=false 2=2 3=false 4=true 5=false 6=false 7=0 8=0 10=false 11=0 12=1 13=0 14=0 15=5"},
    {74, "1=0 2=false 3=false"},
    {75, "1=0"},
    {80, "1=true"},
};

// 170001 has no alarm counts and its events lack 1 to 4. It is the only model golden here with key
// 80 false.
const Golden kModel170001 {
    {40, accessable({1, 2, 3, 4, 5, 6, 9, 10, 11, 13})},
    {41, "1=0"},
    {60, "1=true 2=false 3=0"},
    {61, "1=1 2=1 3=1 4=0 5=0 6=0"},
    {62, "1=2 2=10 3=0 4=1 5=10 6=1 7=0"},
    {63, "1=true"},
    {64, "1=true 2=4"},
    {65, "1=false 2=true 3=false 4=2 5=false 6=true 7=1 8=0"},
    {66, "1=true 2=true 3=false"},
    {67, "1=0 2=1 3=0 4=false 5=false 6=false 8=0"},
    {68, kClipOff},
    {69, "1=0"},
    {70, "1={100,101,203,204,300000,500000,500001} 2=0"},
    {71, kVideo14},
    {72, kAudio45},
    {73, "1=false 2=2 3=false 4=true 5=false 6=false 7=0 8=0 10=false 11=0 12=1 13=0 14=0 15=5"},
    {74, "1=0 2=false 3=false"},
    {75, "1=0"},
    {80, "1=false"},
};

// 180001 adds 13778 in key 62 tag 7, the PTZ list {0} in key 63 and watch tag 4 = 3. Its admin
// record adds the set {8}, tag 12 = 2 and tag 13 = 1.
const Golden kModel180001 {
    {40, accessable({1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 13})},
    {41, "1=0"},
    {60, "1=true 2=false 3=0"},
    {61, "1=1 2=1 3=1 4=1 5=1 6=0"},
    {62, "1=2 2=10 3=1 4=1 5=10 6=1 7=13778"},
    {63, "1=true 2={0}"},
    {64, "1=true 2=4"},
    {65, "1=false 2=true 3=false 4=3 5=false 6=true 7=1 8=0"},
    {66, "1=true 2=true 3=false"},
    {67, kSearch180Full},
    {68, kClipFull},
    {69, "1=1"},
    {70, kEvents180Full},
    {71, kVideo14},
    {72, kAudio45},
    {73, "1=false 2=2 3=true 4=true 5=true 6=true 7=1 8=0 9={8} 10=false 11=0 12=2 13=1 14=0 15=5"},
    {74, "1=0 2=false 3=false"},
    {75, "1=2"},
    {80, "1=true"},
};

const Golden kModel180003 {
    {40, accessable({1, 2, 3, 4, 5, 6, 9, 10, 11, 13})},
    {61, "1=1 2=1 3=1 4=0 5=0 6=0"},
    {62, "1=2 2=10 3=0 4=1 5=10 6=1 7=1106"},
    {63, "1=false 2={0}"},
    {64, "1=true 2=4"},
    {65, "1=false 2=true 3=false 4=3 5=false 6=true 7=1 8=0"},
    {67, "1=0 2=1 3=0 4=false 5=false 6=false 8=0"},
    {68, kClipOff},
    {69, "1=0"},
    {70, "1={100,101,104,105,205,206,300000,500000,500001} 2=0"},
    {72, kAudio45},
    {73, "1=false 2=2 3=false 4=true 5=true 6=true 7=1 8=0 9={8} 10=false 11=0 12=2 13=1 14=0 15=5"},
    {75, "1=0"},
};

// 180015 is video only: every count after item 1 is 0, the mode is 0 and the audio codec list is
// empty.
const Golden kModel180015 {
    {40, accessable({1, 2, 3, 4, 5, 6, 9, 10, 11, 13})},
    {61, "1=1 2=0 3=0 4=0 5=0 6=0"},
    {62, "1=2 2=10 3=0 4=1 5=0 6=0 7=1106"},
    {63, "1=false 2={0}"},
    {64, "1=false 2=0"},
    {65, "1=false 2=false 3=false 4=3 5=false 6=true 7=1 8=0"},
    {67, "1=0 2=1 3=0 4=false 5=false 6=false 8=0"},
    {68, kClipOff},
    {70, "1={100,101,104,105,205,206,300000} 2=0"},
    {72, "1=[]"},
    {75, "1=0"},
};

const Golden kModel210001 {
    {40, accessable({1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 13})},
    {41, "1=0"},
    {60, "1=true 2=false 3=0"},
    {61, "1=1 2=1 3=1 4=1 5=1 6=0"},
    {62, "1=2 2=10 3=1 4=1 5=10 6=1 7=0"},
    {63, "1=false"},
    {64, "1=true 2=4"},
    {65, "1=false 2=true 3=false 4=2 5=false 6=true 7=1 8=0"},
    {66, "1=true 2=true 3=false"},
    {67, "1=2 2=1 3=2 4=false 5=false 6=true 7={1,2,100,203,500000,500001} 8=0"},
    {68, kClipFull},
    {69, "1=1"},
    {70, "1={1,2,3,4,100,101,203,204,200006,200007,300000,500000,500001} 2=0"},
    {71, kVideo14},
    {72, kAudio45},
    {73, "1=false 2=2 3=true 4=true 5=true 6=true 7=1 8=0 10=false 11=0 12=1 13=0 14=0 15=5"},
    {74, "1=0 2=false 3=false"},
    {75, "1=2"},
    {80, "1=true"},
};

const Golden kModel210002 {
    {61, "1=1 2=1 3=1 4=0 5=0 6=0"},
    {62, "1=2 2=10 3=1 4=1 5=10 6=1 7=0"},
    {64, "1=true 2=4"},
    {67, "1=2 2=1 3=2 4=false 5=false 6=true 7={100,203,500000,500001} 8=0"},
    {70, "1={100,101,203,204,200006,200007,300000,500000,500001} 2=0"},
    {72, kAudio45},
};

const Golden kModel210003 {
    {40, accessable({1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 13})},
    {61, "1=1 2=1 3=1 4=1 5=1 6=0"},
    {62, "1=2 2=10 3=1 4=1 5=10 6=1 7=0"},
    {64, "1=true 2=4"},
    {65, "1=false 2=true 3=false 4=3 5=false 6=true 7=1 8=0"},
    {67, kSearch180Full},
    {70, kEvents180Full},
    {72, kAudio45},
    {73, "1=false 2=2 3=true 4=true 5=true 6=true 7=1 8=0 10=false 11=0 12=2 13=1 14=0 15=5"},
};

// Also serves as the golden for 210005 in the table below.
const Golden kModel210004 {
    {40, accessable({1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 13})},
    {61, "1=1 2=0 3=0 4=1 5=1 6=0"},
    {62, "1=2 2=10 3=1 4=1 5=0 6=0 7=0"},
    {64, "1=false 2=0"},
    {65, "1=false 2=false 3=false 4=3 5=false 6=true 7=1 8=0"},
    {67, "1=2 2=1 3=2 4=false 5=false 6=false 7={1,2,100,104,105,205,206} 8=0"},
    {70, "1={1,2,3,4,100,101,104,105,205,206,200006,200007,300000} 2=0"},
    {72, "1=[]"},
    {73, "1=false 2=2 3=true 4=true 5=true 6=true 7=1 8=0 10=false 11=0 12=2 13=1 14=0 15=5"},
};

const Golden kModel220001 {
    {40, accessable({1, 2, 3, 4, 5, 6, 9, 10, 11, 13})},
    {41, "1=0"},
    {60, "1=true 2=false 3=0"},
    {61, "1=1 2=0 3=0 4=0 5=0 6=0"},
    {62, "1=2 2=10 3=0 4=1 5=0 6=0 7=1106"},
    {63, "1=false"},
    {64, "1=false 2=0"},
    {65, "1=false 2=false 3=false 4=3 5=false 6=true 7=1 8=0"},
    {66, "1=true 2=true 3=false"},
    {67, "1=0 2=1 3=0 4=false 5=false 6=false 8=0"},
    {68, kClipOff},
    {69, "1=0"},
    {70, "1={100,101,104,105,205,206,300000} 2=0"},
    {71, kVideo14},
    {72, "1=[]"},
    {73, "1=false 2=2 3=false 4=true 5=true 6=true 7=1 8=0 10=false 11=0 12=2 13=0 14=0 15=5"},
    {74, "1=0 2=false 3=false"},
    {75, "1=0"},
    {80, "1=true"},
};

const Golden kModel220009 {
    {40, accessable({1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 13})},
    {41, "1=0"},
    {60, "1=true 2=false 3=0"},
    {61, "1=1 2=1 3=1 4=1 5=1 6=0"},
    {62, "1=2 2=10 3=1 4=1 5=10 6=1 7=13650"},
    {63, "1=false"},
    {64, "1=true 2=4"},
    {65, "1=false 2=true 3=false 4=3 5=false 6=true 7=1 8=0"},
    {66, "1=true 2=true 3=false"},
    {67, kSearch180Full},
    {68, kClipFull},
    {69, "1=1"},
    {70, kEvents180Full},
    {71, kVideo14},
    {72, kAudio45},
    {73, "1=false 2=2 3=true 4=true 5=true 6=true 7=1 8=0 10=false 11=0 12=2 13=0 14=0 15=5"},
    {74, "1=0 2=false 3=false"},
    {75, "1=2"},
    {80, "1=true"},
};

const Golden kModel230001 {
    {40, accessable({1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 13})},
    {41, "1=0"},
    {60, "1=true 2=false 3=0"},
    {61, "1=1 2=1 3=1 4=1 5=1 6=0"},
    {62, "1=2 2=10 3=1 4=1 5=10 6=1 7=13778"},
    {63, "1=true"},
    {64, "1=true 2=4"},
    {65, "1=false 2=true 3=false 4=3 5=false 6=true 7=1 8=0"},
    {66, "1=true 2=true 3=false"},
    {67, kSearch180Full},
    {68, kClipFull},
    {69, "1=1"},
    {70, kEvents180Full},
    {71, kVideo14},
    {72, kAudio45},
    {73, "1=false 2=2 3=true 4=true 5=true 6=true 7=1 8=0 10=false 11=0 12=1 13=0 14=0 15=5"},
    {74, "1=0 2=false 3=false"},
    {75, "1=2"},
    {80, "1=true"},
};

TEST(CameraCatalogValues, IpCameraBlocksAndPresets)
{
    struct Row {
        std::vector<u32> codes;
        u32 oem;
        const Golden* golden;
    };
    // The OEM 200 rows reuse the OEM 0 goldens, so for 210001 and 220001 that OEM changes none of
    // the listed lines.
    const Row rows[] = {
        {{50000, 50001}, 0, &kModel50001},
        {{130000, 130001}, 0, &kModel130001},
        {{170000, 170001}, 0, &kModel170001},
        {{180000, 180001}, 0, &kModel180001},
        {{180000, 180003}, 0, &kModel180003},
        {{180000, 180015}, 0, &kModel180015},
        {{210000, 210001}, 0, &kModel210001},
        {{210000, 210001}, 200, &kModel210001},
        {{210000, 210002}, 200, &kModel210002},
        {{210000, 210003}, 0, &kModel210003},
        {{210000, 210004}, 0, &kModel210004},
        {{210000, 210005}, 0, &kModel210004},
        {{220000, 220001}, 0, &kModel220001},
        {{220000, 220001}, 200, &kModel220001},
        {{220000, 220009}, 0, &kModel220009},
        {{230000, 230001}, 0, &kModel230001},
    };
    // hasLines runs before ASSERT_NE, so a null product is reported together with its codes.
    for (const Row& row : rows) {
        const auto product = videoServer(row.codes, row.oem);
        EXPECT_TRUE(hasLines(product.get(), *row.golden)) << codesText(row.codes) << " OEM " << row.oem;
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(product->vendor(), 1u);
        EXPECT_EQ(product->modelCodes(), row.codes);
        EXPECT_TRUE(copyKeepsClass(*product)) << codesText(row.codes);
    }

    // The OEM tests of the constructors: 200 gives accessable tag 15 = 1 to the 180000 models
    // and to 210003 to 210005 (with watch tag 4 = 4), never to the bare family object.
    struct Oem {
        std::vector<u32> codes;
        u32 oem;
        std::string accessable;
        std::string watch;
    };
    const std::string on180 = accessable({1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 13}, 1);
    const std::string off180 = accessable({1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 13}, 0);
    // Tag 15 becomes 1 only with OEM exactly 200 (201 and 3 give 0), and only for the 180000
    // models and 210003 to 210005. The 210000 models among them also move watch tag 4 from 3 to 4.
    // 210002 with OEM 200 keeps tag 15 at 0 and watch tag 4 at 2, and the bare 180000 keeps fresh
    // records.
    const Oem oems[] = {
        {{180000, 180001}, 200, on180, "1=false 2=true 3=false 4=3 5=false 6=true 7=1 8=0"},
        {{180000, 180001}, 201, off180, "1=false 2=true 3=false 4=3 5=false 6=true 7=1 8=0"},
        {{180000, 180015}, 200, accessable({1, 2, 3, 4, 5, 6, 9, 10, 11, 13}, 1),
            "1=false 2=false 3=false 4=3 5=false 6=true 7=1 8=0"},
        {{210000, 210003}, 200, on180, "1=false 2=true 3=false 4=4 5=false 6=true 7=1 8=0"},
        {{210000, 210004}, 200, on180, "1=false 2=false 3=false 4=4 5=false 6=true 7=1 8=0"},
        {{210000, 210005}, 200, on180, "1=false 2=false 3=false 4=4 5=false 6=true 7=1 8=0"},
        {{210000, 210003}, 3, off180, "1=false 2=true 3=false 4=3 5=false 6=true 7=1 8=0"},
        {{210000, 210002}, 200, off180, "1=false 2=true 3=false 4=2 5=false 6=true 7=1 8=0"},
        {{180000}, 200, accessable({}), "1=false 2=false 3=false 4=1 5=false 6=false 7=0 8=0"},
    };
    for (const Oem& o : oems) {
        EXPECT_TRUE(hasLines(videoServer(o.codes, o.oem).get(), {{40, o.accessable}, {65, o.watch}}))
            << codesText(o.codes) << " OEM " << o.oem;
    }

    // The bare family codes carry the category defaults only, and copy as a plain identity.
    for (u32 family : {50000u, 130000u, 170000u, 180000u, 210000u, 220000u, 230000u}) {
        const auto product = videoServer({family}, 200);
        EXPECT_TRUE(hasLines(product.get(),
            {{40, accessable({})}, {61, "1=0 2=0 3=0 4=0 5=0 6=0"}, {62, "1=0 2=0 3=0 4=0 5=0 6=0 7=0"},
                {63, "1=false"}, {64, "1=false 2=0"}, {70, "2=0"}, {71, "1=[]"}, {72, "1=[]"},
                {73, kAdminDefault}, {80, "1=true"}}))
            << family;
        EXPECT_TRUE(copyIsPlain(*product)) << family;
    }
}

TEST(CameraCatalogValues, IpCameraModelRows)
{
    // Per model as the factory builds it: counts, camera-caps flag, PTZ flag, audio mode and
    // access tag 7.
    struct Row {
        u32 family;
        u32 code;
        const char* counts;
        bool camera;
        bool ptz;
        u32 mode;
        u32 access7;
    };
    // Count lines for key 61: all sets items 1 to 5 to 1, noAlarm zeroes items 4 and 5, and
    // videoOnly keeps item 1 alone.
    const char* all = "1=1 2=1 3=1 4=1 5=1 6=0";
    const char* noAlarm = "1=1 2=1 3=1 4=0 5=0 6=0";
    const char* videoOnly = "1=1 2=0 3=0 4=0 5=0 6=0";
    // The mode 0 rows (180015, 210004, 210005 and the video-only 220000 models) must also have no
    // audio codecs. Every other row carries codecs 4 and 5.
    const Row rows[] = {
        {50000, 50001, all, true, true, 4, 0},
        {50000, 50002, all, false, true, 4, 0},
        {50000, 50003, all, true, true, 4, 0},
        {50000, 50004, all, false, true, 4, 0},
        {50000, 50005, all, true, true, 4, 0},
        {50000, 50006, all, false, true, 4, 0},
        {50000, 50011, all, true, false, 4, 0},
        {50000, 50012, all, false, false, 4, 0},
        {50000, 50013, all, true, false, 4, 0},
        {50000, 50014, all, false, false, 4, 0},
        {50000, 50015, all, true, false, 4, 0},
        {50000, 50016, all, false, false, 4, 0},
        {50000, 50021, all, true, true, 4, 0},
        {50000, 50022, all, false, true, 4, 0},
        {50000, 50023, all, true, true, 4, 0},
        {50000, 50024, all, false, true, 4, 0},
        {50000, 50025, all, true, true, 4, 0},
        {50000, 50026, all, false, true, 4, 0},
        {130000, 130001, "1=1 2=1 3=0 4=1 5=1 6=0", true, true, 1, 0},
        {130000, 130002, "1=1 2=1 3=0 4=1 5=1 6=0", true, true, 1, 0},
        {130000, 130003, all, true, true, 4, 0},
        {130000, 130004, all, true, true, 4, 0},
        {130000, 130005, all, true, true, 4, 0},
        {130000, 130006, all, true, true, 4, 0},
        {170000, 170001, noAlarm, false, true, 4, 0},
        {170000, 170002, noAlarm, false, true, 4, 0},
        {170000, 170003, noAlarm, true, true, 4, 0},
        {170000, 170004, noAlarm, true, true, 4, 0},
        {170000, 170005, noAlarm, true, true, 4, 0},
        {170000, 170006, noAlarm, true, true, 4, 0},
        {180000, 180001, all, true, true, 4, 13778},
        {180000, 180002, all, true, true, 4, 13778},
        {180000, 180003, noAlarm, true, false, 4, 1106},
        {180000, 180004, noAlarm, true, false, 4, 1106},
        {180000, 180005, all, true, true, 4, 13778},
        {180000, 180006, all, true, true, 4, 13778},
        {180000, 180007, all, true, false, 4, 13650},
        {180000, 180008, all, true, false, 4, 13650},
        {180000, 180009, all, true, true, 4, 13778},
        {180000, 180010, all, true, false, 4, 13650},
        {180000, 180011, all, true, true, 4, 13778},
        {180000, 180012, all, true, true, 4, 13778},
        {180000, 180013, all, true, true, 4, 13778},
        {180000, 180014, all, true, true, 4, 13778},
        {180000, 180015, videoOnly, true, false, 0, 1106},
        {180000, 180016, all, true, true, 4, 13778},
        {180000, 180017, all, true, true, 4, 13778},
        {210000, 210001, all, true, false, 4, 0},
        {210000, 210002, noAlarm, true, false, 4, 0},
        {210000, 210003, all, true, false, 4, 0},
        {210000, 210004, "1=1 2=0 3=0 4=1 5=1 6=0", true, false, 0, 0},
        {210000, 210005, "1=1 2=0 3=0 4=1 5=1 6=0", true, false, 0, 0},
        {220000, 220001, videoOnly, true, false, 0, 1106},
        {220000, 220002, videoOnly, true, false, 0, 1106},
        {220000, 220003, videoOnly, true, false, 0, 1106},
        {220000, 220004, videoOnly, true, false, 0, 1106},
        {220000, 220005, videoOnly, true, false, 0, 1106},
        {220000, 220006, videoOnly, true, false, 0, 1106},
        {220000, 220007, videoOnly, true, false, 0, 1106},
        {220000, 220008, videoOnly, true, false, 0, 1106},
        {220000, 220009, all, true, false, 4, 13650},
        {220000, 220010, all, true, false, 4, 13650},
        {220000, 220011, all, true, false, 4, 13650},
        {220000, 220012, all, true, false, 4, 13650},
        {220000, 220013, videoOnly, true, false, 0, 1106},
        {220000, 220014, videoOnly, true, false, 0, 1106},
        {220000, 220015, videoOnly, true, false, 0, 1106},
        {220000, 220016, videoOnly, true, false, 0, 1106},
        {220000, 220017, all, true, false, 4, 13650},
        {220000, 220018, all, true, false, 4, 13650},
        {220000, 220019, all, true, false, 4, 13650},
        {220000, 220020, all, true, false, 4, 13650},
        {220000, 220021, all, true, false, 4, 13650},
        {220000, 220022, all, true, false, 4, 13650},
        {220000, 220023, videoOnly, true, false, 0, 1106},
        {220000, 220024, videoOnly, true, false, 0, 1106},
        {220000, 220025, videoOnly, true, false, 0, 1106},
        {220000, 220026, videoOnly, true, false, 0, 1106},
        {220000, 220027, all, true, true, 4, 13778},
        {220000, 220028, all, true, true, 4, 13778},
        {230000, 230001, all, true, true, 4, 13778},
        {230000, 230002, all, true, true, 4, 13778},
        {230000, 230003, all, true, true, 4, 13778},
    };
    for (const Row& row : rows) {
        // Builds each model from the usual two-code list of family and model.
        const auto product = videoServer({row.family, row.code});
        auto* camera = dynamic_cast<ZelProductInfo_IpCamera*>(product.get());
        ASSERT_NE(camera, nullptr) << row.code;
        EXPECT_EQ(camera->modelCodes(), (std::vector<u32> {row.family, row.code}));
        EXPECT_EQ(linesOf(*camera).at(61), row.counts) << row.code;
        EXPECT_EQ(camera->_cameraCaps._tag1, row.camera) << row.code;
        EXPECT_EQ(camera->_remotePtzCaps._tag1, row.ptz) << row.code;
        EXPECT_EQ(camera->_remoteAudioCaps._mode, row.mode) << row.code;
        EXPECT_EQ(camera->_remoteAccessCaps._tag7, row.access7) << row.code;
        // Audio codecs follow the audio mode: none where the model has no audio.
        EXPECT_EQ(audioCodecs(camera->_audioCodecInfo), row.mode == 0 ? "" : "4 5") << row.code;
        // The 180000 models hold the PTZ list {0} whether or not their PTZ flag is set; 180003,
        // for example, has it off.
        if (row.family == 180000) {
            EXPECT_EQ(camera->_remotePtzCaps._tag2, (std::vector<u16> {0})) << row.code;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Corrections of families 50000, 130000 and 210000; none for 170000, 180000, 220000, 230000.

TEST(CameraCatalogValues, Family50000Correction)
{
    struct Row {
        const char* what;
        std::vector<u32> codes;
        std::u16string sw;
        std::vector<u32> events;
        std::vector<u32> search; // empty: no item 7
        std::set<u32> expectedEvents;
        std::set<u32> expectedSearch;
    };
    // Traced: under 1.1.0, {100, 101} gains 3, 4, 300000, 500000 and 500001, and the empty search
    // set becomes 1, 2, 100, 203, 500000, 500001. Under 1.2.0 only 3, 4 and 300000 are added, and
    // the search set lacks the two 5000xx codes. {500000} under 1.2.0 gains 3, 4 and 300000, and
    // its search set gets both 5000xx codes. {3, 300000, 500000} under 1.1.0 is left as it is, and
    // a stored search set {7} stays.
    const Row rows[] = {
        {"1.1.0", {50000, 50002}, u"1.1.0", {100, 101}, {}, {3, 4, 100, 101, 300000, 500000, 500001},
            {1, 2, 100, 203, 500000, 500001}},
        {"1.2.0", {50000, 50002}, u"1.2.0", {100, 101}, {}, {3, 4, 100, 101, 300000}, {1, 2, 100, 203}},
        {"stored 500000 fills the search set", {50000, 50011}, u"1.2.0", {500000}, {}, {3, 4, 300000, 500000},
            {1, 2, 100, 203, 500000, 500001}},
        {"1.1.0 with 500000 present", {50000, 50026}, u"1.1.0", {3, 300000, 500000}, {}, {3, 300000, 500000},
            {1, 2, 100, 203, 500000, 500001}},
        {"a non-empty search set stays", {50000, 50001}, u"1.1.0", {100}, {7},
            {3, 4, 100, 300000, 500000, 500001}, {7}},
        {"the family object is not corrected", {50000}, u"1.1.0", {100}, {}, {100}, {}},
        {"the last code decides", {50000, 50001, 50099}, u"1.1.0", {100}, {}, {100}, {}},
    };
    for (const Row& row : rows) {
        // Search record 67 always stores item 1 = 2, and item 7 only when the row has codes. The
        // event record stores the row's codes with tag 2 = 0.
        std::vector<Item> search {byte(1, 2)};
        if (!row.search.empty())
            search.push_back(dwords(7, row.search));
        const auto read = ProductItem(2, row.codes)
                              .sw(row.sw)
                              .record(67, search)
                              .record(70, {dwords(1, row.events), byte(2, 0)})
                              .read();
        ASSERT_NE(asServer(read), nullptr) << row.what;
        EXPECT_EQ(eventSet(read), row.expectedEvents) << row.what;
        EXPECT_EQ(searchSet(read), row.expectedSearch) << row.what;
    }

    // Version steps compare the text whole.
    for (const auto& [sw, watch1] : std::vector<std::pair<std::u16string, bool>> {
             {u"1.0.0", false}, {u"1.0.0 ", true}, {u"1.1", true}, {u"1.0", true}}) {
        // Only the exact text 1.0.0 clears the stored watch tag 1. A trailing space, 1.1 or 1.0
        // leaves it true.
        const auto read = ProductItem(2, {50000, 50003}).sw(sw).record(65, {flag(1, true)}).read();
        EXPECT_EQ(asServer(read)->_remoteWatchCaps._tag1, watch1);
    }

    // Codec maps: three video entries lose code 3; audio {4} gains 5 only with "1.1.0".
    struct Codecs {
        std::u16string sw;
        std::vector<std::pair<u32, bool>> video;
        std::vector<u32> audio;
        std::string expectedVideo;
        std::string expectedAudio;
    };
    // Video entries 1, 3 and 4 lose code 3 under either version. The lists 1, 3 and 1, 2, 3, 4,
    // and 1, 2, 4 with 4 flagged, stay as they are. Audio {4} gains 5 only under 1.1.0, while {4,
    // 7}, {5} and an empty list stay.
    const Codecs codecRows[] = {
        {u"1.1.0", {{1, false}, {3, true}, {4, false}}, {4}, "1 4", "4 5"},
        {u"1.2.0", {{1, false}, {3, true}, {4, false}}, {4}, "1 4", "4"},
        {u"1.1.0", {{1, false}, {3, true}}, {4, 7}, "1 3f", "4 7"},
        {u"1.1.0", {{1, false}, {2, false}, {3, true}, {4, false}}, {5}, "1 2 3f 4", "5"},
        {u"1.1.0", {{1, false}, {2, false}, {4, true}}, {}, "1 2 4f", ""},
    };
    for (const Codecs& c : codecRows) {
        // Every codec row uses model 50004; only the version and the codec records change.
        const auto read = ProductItem(2, {50000, 50004})
                              .sw(c.sw)
                              .record(71, {videoItems(c.video)})
                              .record(72, {audioItems(c.audio)})
                              .read();
        EXPECT_EQ(videoCodecs(asServer(read)->_videoCodecInfo), c.expectedVideo);
        EXPECT_EQ(audioCodecs(asServer(read)->_audioCodecInfo), c.expectedAudio);
    }

    // Admin tags 2 to 4 raised; record tag 3 always false; a stored admin tag 2 of 1 stays.
    const auto admin = ProductItem(2, {50000, 50005})
                           .record(66, {flag(1, false), flag(2, false), flag(3, true)})
                           .record(73, {flag(1, false), byte(2, 0), flag(3, false), flag(4, false)})
                           .read();
    EXPECT_TRUE(hasLines(admin.get(), {{66, "1=false 2=false 3=false"}}));
    EXPECT_TRUE(asServer(admin)->_remoteAdminCaps._tag3);
    EXPECT_TRUE(asServer(admin)->_remoteAdminCaps._tag4);
    EXPECT_EQ(asServer(admin)->_remoteAdminCaps._tag2, 2);
    EXPECT_FALSE(asServer(admin)->_remoteAdminCaps._tag1);
    // A stored admin tag 2 of 1 is not raised.
    const auto keep = ProductItem(2, {50000, 50005}).record(73, {byte(2, 1)}).read();
    EXPECT_EQ(asServer(keep)->_remoteAdminCaps._tag2, 1);
    // The family object keeps both stored tag 3 values, record true and admin false.
    const auto family
        = ProductItem(2, {50000}).record(66, {flag(3, true)}).record(73, {flag(3, false)}).read();
    EXPECT_TRUE(asServer(family)->_remoteRecordCaps._tag3);
    EXPECT_FALSE(asServer(family)->_remoteAdminCaps._tag3);

    // The stream form is corrected as the archive form.
    ZelProductInfo_IpCamera_Model50002 source(0, ZelString(u"N"));
    source.setSw(ZelString(u"1.0.0"));
    source._remoteWatchCaps._tag1 = true;
    source._remoteRecordCaps._tag3 = true;
    source._remoteSearchCaps._searchCodes.clear();
    source._eventCaps._eventCodes = {100};
    ZelProductInfo_IpCamera_Model50002 target(0, ZelString(u"N"));
    ByteStream in(streamForm(source));
    target.readFrom(in.stream());
    EXPECT_FALSE(target._remoteWatchCaps._tag1);
    EXPECT_FALSE(target._remoteRecordCaps._tag3);
    EXPECT_EQ(target._eventCaps._eventCodes, (std::set<u32> {3, 4, 100, 300000}));
    EXPECT_EQ(target._remoteSearchCaps._searchCodes, (std::set<u32> {1, 2, 100, 203}));
}

TEST(CameraCatalogValues, Family130000Correction)
{
    struct Row {
        std::vector<u32> codes;
        std::u16string sw;
        std::vector<u32> audio;
        std::string expectedAudio;
        bool expected3and4;
    };
    // Audio {4} gains 5 for every model row, whatever the version, while {4, 7}, the family and
    // the unknown 130009 stay unchanged. Access tags 3 and 4 turn true only for a model under
    // exactly 1.1.0, so the trailing-space version leaves them false.
    const Row rows[] = {
        {{130000, 130001}, u"1.2.0", {4}, "4 5", false},
        {{130000, 130006}, u"1.1.0", {4}, "4 5", true},
        {{130000, 130003}, u"1.1.0", {4, 7}, "4 7", true},
        {{130000, 130003}, u"1.1.0 ", {4}, "4 5", false},
        {{130000}, u"1.1.0", {4}, "4", false},
        {{130000, 130009}, u"1.1.0", {4}, "4", false},
    };
    for (const Row& row : rows) {
        // Access tags 3 and 4 and admin tags 2 to 4 are stored as false or 0, so any true or 2
        // after the read comes from the correction.
        const auto read = ProductItem(2, row.codes)
                              .sw(row.sw)
                              .record(40, {flag(3, false), flag(4, false)})
                              .record(72, {audioItems(row.audio)})
                              .record(73, {byte(2, 0), flag(3, false), flag(4, false)})
                              .read();
        ASSERT_NE(asServer(read), nullptr) << codesText(row.codes);
        EXPECT_EQ(audioCodecs(asServer(read)->_audioCodecInfo), row.expectedAudio) << codesText(row.codes);
        EXPECT_EQ(asServer(read)->_remoteAccessableCaps._tag3, row.expected3and4) << codesText(row.codes);
        EXPECT_EQ(asServer(read)->_remoteAccessableCaps._tag4, row.expected3and4) << codesText(row.codes);
        // Model rows are the two-code lists other than the unknown 130009. Only they get admin tag
        // 2 raised to 2 and tag 4 to true.
        const bool model = row.codes.size() == 2 && row.codes[1] != 130009;
        EXPECT_EQ(asServer(read)->_remoteAdminCaps._tag2, model ? 2 : 0) << codesText(row.codes);
        EXPECT_EQ(asServer(read)->_remoteAdminCaps._tag4, model) << codesText(row.codes);
        // Tag 3 is not among the raised values of this family.
        EXPECT_FALSE(asServer(read)->_remoteAdminCaps._tag3) << codesText(row.codes);
    }
}

TEST(CameraCatalogValues, Family210000CorrectionAndFamiliesWithout)
{
    struct Row {
        std::vector<u32> codes;
        bool watch2;
        u32 mode;
        u32 expectedMode;
    };
    // A stored mode 0 becomes 4 for 210001 and 210002 when watch tag 2 is true. With watch tag 2
    // false, or with a stored mode of 1, the value stays. 210003, the bare family and the other
    // families keep 0.
    const Row rows[] = {
        {{210000, 210001}, true, 0, 4},
        {{210000, 210002}, true, 0, 4},
        {{210000, 210001}, false, 0, 0},
        {{210000, 210002}, true, 1, 1},
        {{210000, 210003}, true, 0, 0},
        {{210000}, true, 0, 0},
        {{220000, 220009}, true, 0, 0},
        {{180000, 180001}, true, 0, 0},
        {{170000, 170003}, true, 0, 0},
    };
    for (const Row& row : rows) {
        // The audio record is stored with tag 1 false and the row's mode, and watch tag 2 as the
        // row gives it.
        const auto read = ProductItem(2, row.codes)
                              .record(64, {flag(1, false), byte(2, row.mode)})
                              .record(65, {flag(2, row.watch2)})
                              .read();
        ASSERT_NE(asServer(read), nullptr) << codesText(row.codes);
        EXPECT_EQ(asServer(read)->_remoteAudioCaps._mode, row.expectedMode) << codesText(row.codes);
    }

    // No correction: what the item says stays, an empty search set and admin tag 2 of 0 included.
    for (const std::vector<u32>& codes : std::vector<std::vector<u32>> {
             {170000, 170001}, {180000, 180002}, {220000, 220027}, {230000, 230001}, {210000, 210003}}) {
        // Stores a search record without codes, admin tag 2 = 0 with tag 4 false, and record tag 3
        // true. These families, 210003 included, keep all four values as stored.
        const auto read = ProductItem(2, codes)
                              .record(67, {byte(1, 2)})
                              .record(73, {byte(2, 0), flag(4, false)})
                              .record(66, {flag(3, true)})
                              .read();
        ASSERT_NE(asServer(read), nullptr) << codesText(codes);
        EXPECT_TRUE(searchSet(read).empty()) << codesText(codes);
        EXPECT_EQ(asServer(read)->_remoteAdminCaps._tag2, 0) << codesText(codes);
        EXPECT_FALSE(asServer(read)->_remoteAdminCaps._tag4) << codesText(codes);
        EXPECT_TRUE(asServer(read)->_remoteRecordCaps._tag3) << codesText(codes);
    }

    // A record the item leaves out keeps the model's preset: a 220000 model keeps its events.
    const auto kept = ProductItem(2, {220000, 220013}).read();
    EXPECT_EQ(eventSet(kept), (std::set<u32> {100, 101, 104, 105, 205, 206, 300000}));
    const auto bare = ProductItem(2, {220000}).read();
    EXPECT_TRUE(eventSet(bare).empty());
}

// ---------------------------------------------------------------------------------------------
// The ONVIF product and its records.

using Onvif = ZelProductInfo_ONVIF_NVT;
using OnvifVersion = Onvif::OnvifDeviceCaps::OnvifSystemCaps::OnvifVersion;

// A peer's ONVIF item: the identity, then whatever caps writes.
Bytes onvifArchive(const std::u16string& name, const std::function<void(ZelArchive&)>& caps)
{
    // Writes identity items as a peer would: vendor 5 under item 2, the single model code 1030001
    // under item 3, OEM 1000 under item 4, the name under item 5 and three empty texts. caps then
    // appends the records.
    return archiveWith(2, Items([&](ZelArchive& a) {
        const u32 codes[] = {1030001};
        a.writeUInt8(128, 1);
        a.writeUInt32(1, 2);
        a.writeUInt32(2, 5);
        a.writeUInt32Array(3, codes, 1);
        a.writeUInt32(4, 1000);
        a.writeObject(5, ZelString(name));
        a.writeObject(10, ZelString());
        a.writeObject(11, ZelString());
        a.writeObject(12, ZelString());
        caps(a);
    }));
}

std::unique_ptr<ZelProductInfo> readArchiveBytes(const Bytes& bytes)
{
    ArchiveReader reader(bytes);
    return readProductInfo(reader.archive(), 2);
}

Items versionItem(i32 major, i32 minor)
{
    // The major goes under item 1 and the minor under item 2, both signed.
    return Items([=](ZelArchive& v) {
        v.writeInt32(1, major);
        v.writeInt32(2, minor);
    });
}

// Every record with values other than its defaults, item by item.
void writeFullOnvifRecords(ZelArchive& a)
{
    a.writeObject(100, Items([](ZelArchive& r) {
        r.writeObject(1, ZelString(u"http://a"));
        r.writeBool(2, true);
        r.writeBool(3, false);
    }));
    a.writeObject(101, Items([](ZelArchive& r) {
        r.writeObject(1, ZelString(u"http://d"));
        r.writeObject(2, Items([](ZelArchive& n) {
            for (u8 tag = 1; tag <= 5; ++tag)
                n.writeBool(tag, tag == 2 || tag == 5);
        }));
        r.writeObject(3, Items([](ZelArchive& sys) {
            for (u8 tag = 1; tag <= 6; ++tag)
                sys.writeBool(tag, tag == 1 || tag == 6);
            std::vector<Items> versions {versionItem(2, 0), versionItem(1, 1), versionItem(2, 0)};
            sys.writeObjects(7, versions.begin(), versions.end());
        }));
        r.writeObject(4, Items([](ZelArchive& io) {
            io.writeInt32(1, 4);
            io.writeInt32(2, -2);
        }));
        r.writeObject(5, Items([](ZelArchive& sec) {
            for (u8 tag = 1; tag <= 7; ++tag)
                sec.writeBool(tag, tag == 3 || tag == 7);
        }));
        r.writeUInt8(6, 6);
        r.writeUInt8(7, 7);
        r.writeUInt8(8, 8);
    }));
    a.writeObject(102, Items([](ZelArchive& r) {
        r.writeObject(1, ZelString(u"http://e"));
        r.writeBool(2, false);
        r.writeBool(3, true);
        r.writeBool(4, true);
        std::vector<ZelString> topics {ZelString(u"x"), ZelString(u"y"), ZelString(u"x")};
        r.writeObjects(5, topics.begin(), topics.end());
        r.writeBool(6, true);
    }));
    a.writeObject(103, Items([](ZelArchive& r) { r.writeObject(1, ZelString(u"http://i")); }));
    a.writeObject(104, Items([](ZelArchive& r) {
        r.writeObject(1, ZelString(u"http://m"));
        r.writeObject(2, Items([](ZelArchive& rt) {
            rt.writeBool(1, false);
            rt.writeBool(2, true);
            rt.writeBool(3, true);
        }));
        r.writeUInt8(3, 2);
    }));
    a.writeObject(105, Items([](ZelArchive& r) { r.writeObject(1, ZelString(u"http://p")); }));
}

void expectFullOnvifRecords(const Onvif& p)
{
    EXPECT_EQ(p._analytics._address.toUtf8(), "http://a");
    EXPECT_TRUE(p._analytics._ruleSupport);
    EXPECT_FALSE(p._analytics._analyticsModuleSupport);
    EXPECT_EQ(p._device._address.toUtf8(), "http://d");
    EXPECT_EQ(p._device._network._flags, (std::array<bool, 5> {false, true, false, false, true}));
    EXPECT_EQ(p._device._system._flags, (std::array<bool, 6> {true, false, false, false, false, true}));
    // Versions come out as a set: the duplicate (2, 0) is dropped and (1, 1) comes first.
    const std::vector<OnvifVersion> versions(
        p._device._system._versions.begin(), p._device._system._versions.end());
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0]._major, 1);
    EXPECT_EQ(versions[0]._minor, 1);
    EXPECT_EQ(versions[1]._major, 2);
    EXPECT_EQ(versions[1]._minor, 0);
    EXPECT_EQ(p._device._io._inputConnectors, 4);
    EXPECT_EQ(p._device._io._relayOutputs, -2);
    EXPECT_EQ(
        p._device._security._flags, (std::array<bool, 7> {false, false, true, false, false, false, true}));
    EXPECT_EQ(p._device._tag6, 6);
    EXPECT_EQ(p._device._tag7, 7);
    EXPECT_EQ(p._device._tag8, 8);
    EXPECT_EQ(p._event._address.toUtf8(), "http://e");
    EXPECT_FALSE(p._event._subscriptionPolicySupport);
    EXPECT_TRUE(p._event._pullPointSupport);
    EXPECT_TRUE(p._event._pausableSubscriptionManagerSupport);
    // The topics keep all three entries in the order sent, the repeat included.
    ASSERT_EQ(p._event._tag5.size(), 3u);
    EXPECT_EQ(p._event._tag5[0].toUtf8(), "x");
    EXPECT_EQ(p._event._tag5[1].toUtf8(), "y");
    EXPECT_EQ(p._event._tag5[2].toUtf8(), "x");
    EXPECT_TRUE(p._event._tag6);
    EXPECT_EQ(p._imaging._address.toUtf8(), "http://i");
    EXPECT_EQ(p._media._address.toUtf8(), "http://m");
    EXPECT_EQ(p._media._streaming._flags, (std::array<bool, 3> {false, true, true}));
    EXPECT_EQ(p._media._tag3, 2);
    EXPECT_EQ(p._ptz._address.toUtf8(), "http://p");
}

TEST(CameraCatalogValues, OnvifDefaultsAndFactory)
{
    // A product built from the name alone has type 2, vendor 5, OEM 1000 and the single code
    // 1030001. Camera tag 1 is true and media tag 3 is 3.
    const Onvif fresh(ZelString(u"cam"));
    EXPECT_EQ(fresh.type(), 2u);
    EXPECT_EQ(fresh.vendor(), 5u);
    EXPECT_EQ(fresh.oem(), 1000u);
    EXPECT_EQ(fresh.modelCodes(), (std::vector<u32> {1030001}));
    EXPECT_EQ(fresh.name().toUtf8(), "cam");
    EXPECT_TRUE(fresh._cameraCaps._tag1);
    EXPECT_EQ(fresh._media._tag3, 3);
    EXPECT_TRUE(fresh._device._system._versions.empty());
    EXPECT_TRUE(fresh._event._tag5.empty());
    // The keys are exactly those of the IP-camera goldens, plus 100 to 105.
    EXPECT_EQ(keysOf(fresh),
        (std::set<int> {40, 41, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 80, 100, 101,
            102, 103, 104, 105}));
    EXPECT_TRUE(hasLines(&fresh,
        {{100, "1=\"\" 2=false 3=false"}, {103, "1=\"\""}, {105, "1=\"\""},
            {104, "1=\"\" 2=(1=false 2=false 3=false) 3=3"}}));

    // Stream form: identity 31 bytes, the IP-camera records 111, then analytics 4, device
    // 2 + 5 + 10 + 8 + 7 + 3, events 2 + 3 + 4 + 1, imaging 2, media 2 + 3 + 1, PTZ 2.
    const Bytes stream = streamForm(fresh);
    // The parts add up to 201 bytes. The last 59, after offset 142 (31 + 111), belong to the
    // records under keys 100 to 105, and in a fresh product they are all zero except the media tag
    // 3 byte.
    EXPECT_EQ(stream.size(), 31u + 111 + 4 + 35 + 10 + 2 + 6 + 2);
    const Bytes onvifPart(stream.begin() + 142, stream.end());
    Bytes expectedOnvif(59, 0x00);
    expectedOnvif[59 - 3] = 0x03; // media tag 3, before the PTZ address
    EXPECT_EQ(onvifPart, expectedOnvif);

    // The factory builds it from the name alone; the stored vendor and OEM code replace the
    // constructor's, and absent records keep every default.
    const auto read = readArchiveBytes(archiveWith(2, Items([](ZelArchive& a) {
        const u32 codes[] = {1030001};
        a.writeUInt32(1, 2);
        a.writeUInt32(2, 9);
        a.writeUInt32Array(3, codes, 1);
        a.writeUInt32(4, 17);
        a.writeObject(5, ZelString(u"front door"));
    })));
    auto* onvif = dynamic_cast<Onvif*>(read.get());
    ASSERT_NE(onvif, nullptr);
    EXPECT_EQ(onvif->vendor(), 9u);
    EXPECT_EQ(onvif->oem(), 17u);
    EXPECT_EQ(onvif->name().toUtf8(), "front door");
    EXPECT_EQ(onvif->_media._tag3, 3);
    EXPECT_TRUE(onvif->_analytics._address.toUtf8().empty());
}

TEST(CameraCatalogValues, OnvifArchiveItemsByHand)
{
    // A peer's full records are read into every field.
    const auto read = readArchiveBytes(onvifArchive(u"cam", writeFullOnvifRecords));
    auto* onvif = dynamic_cast<Onvif*>(read.get());
    ASSERT_NE(onvif, nullptr);
    expectFullOnvifRecords(*onvif);

    // Written back: the records under keys 100 to 105 in their tags.
    EXPECT_TRUE(hasLines(onvif,
        {{100, "1=\"http://a\" 2=true 3=false"}, {103, "1=\"http://i\""}, {105, "1=\"http://p\""},
            {104, "1=\"http://m\" 2=(1=false 2=true 3=true) 3=2"}}));

    // Archive and stream round trips keep every field.
    const auto archived = readBack(*onvif);
    ASSERT_NE(dynamic_cast<Onvif*>(archived.get()), nullptr);
    expectFullOnvifRecords(*dynamic_cast<Onvif*>(archived.get()));
    Onvif streamed(ZelString(u"other"));
    ByteStream stream(streamForm(*onvif));
    streamed.readFrom(stream.stream());
    expectFullOnvifRecords(streamed);
    // The stream read stops exactly at the end of the written bytes.
    EXPECT_EQ(stream.position(), streamForm(*onvif).size());

    // An event record without tag 5 keeps its list; a system record keeps nothing of its old set.
    Onvif::OnvifEventCaps events;
    events._tag5 = {ZelString(u"kept")};
    // Only tag 3 is stored.
    readArchive(1, events, [](ZelArchive& r) { r.writeBool(3, true); });
    ASSERT_EQ(events._tag5.size(), 1u);
    EXPECT_EQ(events._tag5[0].toUtf8(), "kept");
    EXPECT_TRUE(events._pullPointSupport);
}

TEST(CameraCatalogValues, OnvifSystemRecordVersionsAndMissingArray)
{
    using System = Onvif::OnvifDeviceCaps::OnvifSystemCaps;
    System system;
    // Stores flag 2 true and the versions (2, 0), (1, 1), (2, 0).
    readArchive(1, system, [](ZelArchive& r) {
        r.writeBool(2, true);
        std::vector<Items> versions {versionItem(2, 0), versionItem(1, 1), versionItem(2, 0)};
        r.writeObjects(7, versions.begin(), versions.end());
    });
    // Six flag bytes, the count, then the versions in set order as two u32 each.
    const Bytes expected {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(streamForm(system), expected);

    // A peer's count that the bytes present cannot hold is the archive's error, before any
    // allocation: the version array and the event topic list alike.
    System forged;
    // The count is 60000, with no elements after it.
    EXPECT_THROW(
        readArchive(1, forged,
            [](ZelArchive& r) { r.writeObject(7, Items([](ZelArchive& a) { a.writeUInt32(1, 60000); })); }),
        ZelException);
    Onvif::OnvifEventCaps forgedEvents;
    EXPECT_THROW(
        readArchive(1, forgedEvents,
            [](ZelArchive& r) { r.writeObject(5, Items([](ZelArchive& a) { a.writeUInt32(1, 60000); })); }),
        ZelException);

    // Signed order: (-1, 5) before (0, 0).
    System ordered;
    // (0, 0) is inserted first, yet (-1, 5) leads, because majors compare as signed values.
    ordered._versions.insert(OnvifVersion(0, 0));
    ordered._versions.insert(OnvifVersion(-1, 5));
    EXPECT_EQ(ordered._versions.begin()->_major, -1);
    EXPECT_EQ(ordered._versions.begin()->_minor, 5);

    // A record without tag 7 ends in the archive's missing-array error, after its flags were
    // read and its set emptied.
    System missing;
    missing._versions.insert(OnvifVersion(3, 3));
    try {
        readArchive(1, missing, [](ZelArchive& r) { r.writeBool(6, true); });
        ADD_FAILURE() << "a system record without tag 7 was read";
    } catch (const ZelException& e) {
        EXPECT_EQ(e.message().toUtf8(), "readArrayCount");
        EXPECT_EQ(e.code(), 5);
    }
    EXPECT_TRUE(missing._versions.empty());
    EXPECT_TRUE(missing._flags[5]);

    // The error reaches the caller of the product read; with the array, even empty, it reads.
    const auto withSystem = [](bool versions) {
        return onvifArchive(u"cam", [versions](ZelArchive& a) {
            a.writeObject(101, Items([versions](ZelArchive& d) {
                d.writeObject(3, Items([versions](ZelArchive& s) {
                    s.writeBool(1, true);
                    if (versions)
                        s.writeObject(7, Items([](ZelArchive& v) { v.writeUInt32(1, 0); }));
                }));
                d.writeUInt8(7, 4);
            }));
        });
    };
    try {
        readArchiveBytes(withSystem(false));
        ADD_FAILURE() << "a product whose system record lacks tag 7 was read";
    } catch (const ZelException& e) {
        EXPECT_EQ(e.message().toUtf8(), "readArrayCount");
        EXPECT_EQ(e.code(), 5);
    }
    // With the empty array the product reads, and device tag 7, which comes after the system
    // record, is reached.
    const auto read = readArchiveBytes(withSystem(true));
    auto* onvif = dynamic_cast<Onvif*>(read.get());
    ASSERT_NE(onvif, nullptr);
    EXPECT_TRUE(onvif->_device._system._flags[0]);
    EXPECT_TRUE(onvif->_device._system._versions.empty());
    EXPECT_EQ(onvif->_device._tag7, 4);
}

TEST(CameraCatalogValues, OnvifRecordStreamFormsByHand)
{
    Onvif::OnvifAnalyticsCaps analytics;
    analytics._address = ZelString(u"ab");
    analytics._analyticsModuleSupport = true;
    EXPECT_EQ(streamForm(analytics), (Bytes {0x02, 0x00, 'a', 'b', 0x00, 0x01}));

    Onvif::OnvifDeviceCaps device;
    device._address = ZelString(u"d");
    device._tag6 = 6;
    device._tag8 = 8;
    device._network._flags[0] = true;
    device._system._flags[5] = true;
    device._system._versions.insert(OnvifVersion(1, 2));
    device._io._inputConnectors = 3;
    device._io._relayOutputs = -1;
    device._security._flags[6] = true;
    const Bytes deviceBytes {
        0x01, 0x00, 'd', // address
        0x01, 0x00, 0x00, 0x00, 0x00, // network
        0x00, 0x00, 0x00, 0x00, 0x00, 0x01, // system flags
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, // one version
        0x03, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, // input/output
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, // security
        0x06, 0x00, 0x08, // tags 6, 7, 8
    };
    EXPECT_EQ(streamForm(device), deviceBytes);

    Onvif::OnvifEventCaps events;
    events._address = ZelString(u"e");
    events._pullPointSupport = true;
    events._tag5 = {ZelString(u"t"), ZelString(u"uv")};
    events._tag6 = true;
    const Bytes eventBytes {0x01, 0x00, 'e', 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 't', 0x02,
        0x00, 'u', 'v', 0x01};
    EXPECT_EQ(streamForm(events), eventBytes);

    Onvif::OnvifMediaCaps media;
    media._streaming._flags[1] = true;
    EXPECT_EQ(streamForm(media), (Bytes {0x00, 0x00, 0x00, 0x01, 0x00, 0x03}));

    // An event list read with count 0 is empty whatever it held; a count negative as i32 counts
    // as 0; a count the bytes cannot hold is an error, not an allocation.
    for (const Bytes& bytes : {Bytes {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01},
             Bytes {0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x01}}) {
        Onvif::OnvifEventCaps target;
        target._tag5 = {ZelString(u"old")};
        ByteStream in(bytes);
        target.readFrom(in.stream());
        EXPECT_TRUE(target._tag5.empty());
        EXPECT_TRUE(target._tag6);
    }
    Onvif::OnvifEventCaps hostile;
    ByteStream in(Bytes {0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xFF, 0xFF, 0x7F, 0x01});
    EXPECT_THROW(hostile.readFrom(in.stream()), ZelException);
}

TEST(CameraCatalogValues, OnvifCorrectionAndCopy)
{
    struct Row {
        std::u16string name;
        u32 stored;
        u32 expected;
    };
    // A stored media tag 3 of 0 becomes 1 when the name contains the two words of the first rows
    // separated by one space, in any case and anywhere in the name. A hyphen, no space, or another
    // name gives 3. A non-zero stored value is kept.
    const Row rows[] = {
        {u"xx PANASONIC wv yy", 0, 1},
        {u"Panasonic WV-SC385", 0, 1},
        {u"panasonic wv", 0, 1},
        {u"Panasonic-WV", 0, 3},
        {u"panasonicwv", 0, 3},
        {u"front door", 0, 3},
        {u"Panasonic WV", 2, 2},
        {u"front door", 7, 7},
    };
    for (const Row& row : rows) {
        // Only media tag 3 is stored, with the row's value.
        const auto read = readArchiveBytes(onvifArchive(row.name, [&](ZelArchive& a) {
            a.writeObject(104, Items([&](ZelArchive& m) { m.writeUInt8(3, static_cast<u8>(row.stored)); }));
        }));
        auto* onvif = dynamic_cast<Onvif*>(read.get());
        ASSERT_NE(onvif, nullptr);
        EXPECT_EQ(onvif->_media._tag3, row.expected) << ZelString(row.name).toUtf8();
    }

    // The stream form is corrected as the archive form.
    Onvif streamSource(ZelString(u"Panasonic WV-NP"));
    streamSource._media._tag3 = 0;
    Onvif target(ZelString(u"other"));
    ByteStream in(streamForm(streamSource));
    target.readFrom(in.stream());
    EXPECT_EQ(target._media._tag3, 1);

    // The copy is deep: changing it leaves the source as it was.
    const auto read = readArchiveBytes(onvifArchive(u"cam", writeFullOnvifRecords));
    const auto* source = dynamic_cast<const Onvif*>(read.get());
    ASSERT_NE(source, nullptr);
    std::unique_ptr<ZelProductInfo> copy(source->copy());
    auto* copied = dynamic_cast<Onvif*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(typeid(*copied), typeid(Onvif));
    expectFullOnvifRecords(*copied);
    // Changing the version set, the topic list, a flag array and a text in the copy must leave the
    // source's values unchanged.
    copied->_device._system._versions.insert(OnvifVersion(9, 9));
    copied->_event._tag5.push_back(ZelString(u"z"));
    copied->_media._streaming._flags[0] = true;
    copied->_analytics._address = ZelString(u"changed");
    expectFullOnvifRecords(*source);
}

// ---------------------------------------------------------------------------------------------
// Products built from a short version identity.

std::unique_ptr<ZelProductInfo> fromVersion(i32 type, i32 model, const char16_t* version = u"0100")
{
    // Builds a version identity from type, model and firmware text with OEM 0; the firmware
    // defaults to 0100.
    return VersionInfo(type, model, ZelString(version), 0).createProductInfo();
}

TEST(CameraCatalogValues, VersionInfoModelTable)
{
    // name: the row's product-name number; audio: the audio flag passed (-1 where none is).
    struct Row {
        i32 type;
        i32 model;
        const std::type_info* cls;
        int name;
        int audio;
    };
    // Type 12 maps any model, 77 and -5 included, to 140001. Type 10 maps models in pairs onto one
    // class. Type 13 models 7 to 9 repeat the classes of models 1 to 3 without audio. Name numbers
    // can span types: 9/3 and 16/2 both use 45.
    const Row rows[] = {
        {1, 1, &typeid(ZelProductInfo_DVR_Model200001), 43, -1},
        {1, 3, &typeid(ZelProductInfo_DVR_Model200002), 42, -1},
        {9, 1, &typeid(ZelProductInfo_DVR_Model10101), 47, -1},
        {9, 2, &typeid(ZelProductInfo_DVR_Model10102), 46, -1},
        {9, 3, &typeid(ZelProductInfo_DVR_Model10103), 45, -1},
        {9, 4, &typeid(ZelProductInfo_DVR_Model10104), 44, -1},
        {10, 1, &typeid(ZelProductInfo_DVR_Model10201), 34, -1},
        {10, 2, &typeid(ZelProductInfo_DVR_Model10201), 34, -1},
        {10, 3, &typeid(ZelProductInfo_DVR_Model10202), 35, -1},
        {10, 4, &typeid(ZelProductInfo_DVR_Model10202), 35, -1},
        {10, 5, &typeid(ZelProductInfo_DVR_Model10211), 36, -1},
        {10, 6, &typeid(ZelProductInfo_DVR_Model10211), 36, -1},
        {10, 7, &typeid(ZelProductInfo_DVR_Model10212), 37, -1},
        {10, 8, &typeid(ZelProductInfo_DVR_Model10212), 37, -1},
        {12, 1, &typeid(ZelProductInfo_DVR_Model140001), 41, -1},
        {12, 77, &typeid(ZelProductInfo_DVR_Model140001), 41, -1},
        {12, -5, &typeid(ZelProductInfo_DVR_Model140001), 41, -1},
        {13, 1, &typeid(ZelProductInfo_DVR_Model150003), 40, 1},
        {13, 2, &typeid(ZelProductInfo_DVR_Model150002), 39, 1},
        {13, 3, &typeid(ZelProductInfo_DVR_Model150001), 38, 1},
        {13, 7, &typeid(ZelProductInfo_DVR_Model150003), 40, 0},
        {13, 8, &typeid(ZelProductInfo_DVR_Model150002), 39, 0},
        {13, 9, &typeid(ZelProductInfo_DVR_Model150001), 38, 0},
        {15, 1, &typeid(ZelProductInfo_DVR_Model160002), 33, -1},
        {15, 2, &typeid(ZelProductInfo_DVR_Model160001), 32, -1},
        {16, 1, &typeid(ZelProductInfo_DVR_Model190002), 31, -1},
        {16, 2, &typeid(ZelProductInfo_DVR_Model190001), 45, -1},
        {18, 1, &typeid(ZelProductInfo_DVR_Model60001), 30, 1},
        {18, 2, &typeid(ZelProductInfo_DVR_Model60002), 29, -1},
        {18, 3, &typeid(ZelProductInfo_DVR_Model60003), 28, 1},
        {18, 4, &typeid(ZelProductInfo_DVR_Model60004), 27, 1},
        {18, 5, &typeid(ZelProductInfo_DVR_Model60005), 26, -1},
        {18, 6, &typeid(ZelProductInfo_DVR_Model60006), 25, -1},
        {18, 7, &typeid(ZelProductInfo_DVR_Model60007), 24, 1},
        {18, 8, &typeid(ZelProductInfo_DVR_Model60008), 23, 1},
        {18, 9, &typeid(ZelProductInfo_DVR_Model60009), 22, 1},
        {18, 10, &typeid(ZelProductInfo_DVR_Model60002), 21, -1},
        {18, 11, &typeid(ZelProductInfo_DVR_Model60001), 20, 0},
        {18, 12, &typeid(ZelProductInfo_DVR_Model60010), 19, 1},
        {18, 13, &typeid(ZelProductInfo_DVR_Model60011), 18, 1},
        {18, 15, &typeid(ZelProductInfo_DVR_Model60013), 17, 1},
        {18, 16, &typeid(ZelProductInfo_DVR_Model60012), 16, 1},
        {18, 18, &typeid(ZelProductInfo_DVR_Model60016), 15, 1},
        {19, 2, &typeid(ZelProductInfo_VideoServer_Model20003), 3, -1},
        {19, 3, &typeid(ZelProductInfo_VideoServer_Model20004), 2, -1},
        {21, 1, &typeid(ZelProductInfo_Keyboard_Model80001), 1, -1},
        {26, 1, &typeid(ZelProductInfo_DVR_Model90001), 14, 0},
        {26, 4, &typeid(ZelProductInfo_DVR_Model90001), 13, 1},
        {27, 1, &typeid(ZelProductInfo_DVR_Model110001), 12, -1},
        {28, 1, &typeid(ZelProductInfo_DVR_Model111001), 8, 1},
        {28, 4, &typeid(ZelProductInfo_DVR_Model111001), 8, 1},
        {28, 5, &typeid(ZelProductInfo_DVR_Model111002), 10, 1},
        {28, 8, &typeid(ZelProductInfo_DVR_Model111002), 10, 1},
        {28, 9, &typeid(ZelProductInfo_DVR_Model111001), 9, 0},
        {28, 12, &typeid(ZelProductInfo_DVR_Model111001), 9, 0},
        {28, 13, &typeid(ZelProductInfo_DVR_Model111002), 11, 0},
        {28, 16, &typeid(ZelProductInfo_DVR_Model111002), 11, 0},
        {29, 1, &typeid(ZelProductInfo_DVR_Model120001), 7, -1},
        {29, 2, &typeid(ZelProductInfo_DVR_Model120002), 6, -1},
        {31, 2, &typeid(ZelProductInfo_DVR_Model111201), 5, -1},
        {31, 3, &typeid(ZelProductInfo_DVR_Model111202), 4, -1},
    };
    std::map<int, std::string> names;
    std::map<std::string, int> numbers;
    for (const Row& row : rows) {
        const std::string what = std::to_string(row.type) + "/" + std::to_string(row.model);
        const auto product = fromVersion(row.type, row.model);
        ASSERT_NE(product, nullptr) << what;
        EXPECT_EQ(typeid(*product), *row.cls) << what;
        EXPECT_EQ(product->oem(), 0u) << what;
        const std::string name = product->name().toUtf8();
        EXPECT_FALSE(name.empty()) << what;
        // Rows that share a name number share the text; distinct numbers have distinct texts.
        const auto [byNumber, newNumber] = names.emplace(row.name, name);
        EXPECT_EQ(byNumber->second, name) << what;
        const auto [byName, newName] = numbers.emplace(name, row.name);
        EXPECT_EQ(byName->second, row.name) << what << " shares its name with another number";
        if (row.audio >= 0) {
            auto* server = dynamic_cast<ZelProductInfo_VideoServer*>(product.get());
            ASSERT_NE(server, nullptr) << what;
            // An audio flag of 0 means no audio inputs and no audio codecs, while 1 means both are
            // present.
            EXPECT_EQ(server->_deviceCaps._audioIns == 0, row.audio == 0) << what;
            EXPECT_EQ(server->_audioCodecInfo._codecs.empty(), row.audio == 0) << what;
        }
    }

    struct Unknown {
        i32 type;
        i32 model;
    };
    // Gaps (18/14 and 18/17), models past or between a type's rows, and types outside the table
    // (-1, 6 and 2) give no product.
    for (const Unknown& u :
        {Unknown {18, 14}, Unknown {18, 17}, Unknown {1, 2}, Unknown {9, 5}, Unknown {10, 9}, Unknown {13, 4},
            Unknown {16, 3}, Unknown {19, 1}, Unknown {21, 2}, Unknown {26, 2}, Unknown {28, 17},
            Unknown {31, 1}, Unknown {-1, 1}, Unknown {6, 22000}, Unknown {2, 1}})
        EXPECT_EQ(fromVersion(u.type, u.model), nullptr) << u.type << "/" << u.model;
}

TEST(CameraCatalogValues, VersionInfoAdjustments)
{
    // Steps 1 and 3 hold for every video-server row whatever the firmware.
    for (const auto& [type, model] : std::vector<std::pair<i32, i32>> {{1, 3}, {9, 4}, {12, 1}, {13, 7},
             {15, 1}, {16, 2}, {18, 1}, {19, 2}, {26, 4}, {28, 5}, {31, 2}}) {
        // Uses firmware 0305 for every row. The checks require each listed access, character-set,
        // admin, watch, clip-copy and text-in-search value to be false or 0.
        const auto product = fromVersion(type, model, u"0305");
        auto* server = dynamic_cast<ZelProductInfo_VideoServer*>(product.get());
        ASSERT_NE(server, nullptr) << type << "/" << model;
        const auto& a = server->_remoteAccessableCaps;
        EXPECT_FALSE(a._tag1 || a._tag3 || a._tag4 || a._tag12 || a._tag13 || a._tag14)
            << type << "/" << model;
        EXPECT_EQ(server->_characterSetCaps._tag1, 0) << type << "/" << model;
        const auto& admin = server->_remoteAdminCaps;
        EXPECT_FALSE(admin._tag4 || admin._tag5 || admin._tag6) << type << "/" << model;
        EXPECT_EQ(admin._tag7, 0) << type << "/" << model;
        EXPECT_EQ(admin._tag8, 0) << type << "/" << model;
        EXPECT_FALSE(server->_remoteWatchCaps._tag6) << type << "/" << model;
        EXPECT_FALSE(server->_remoteClipCopyCaps._tag6) << type << "/" << model;
        EXPECT_FALSE(server->_textInSearchCaps._tag2 || server->_textInSearchCaps._tag3)
            << type << "/" << model;
    }

    // The firmware test by type, seen through admin tags 1 and 2 (both set by these models).
    struct Firmware {
        i32 type;
        i32 model;
        const char16_t* version;
        bool isNew;
    };
    // Traced: type 16 is new from 0303 for model 1 (0302 is old) and at 0400 for model 2 (0299 is
    // old). Type 15 model 1 counts 0203 as new, yet 0300 and 0302 as old. Type 15 model 2 counts
    // 0303 and 0400 as new, and 0202 and 0100 as old. Type 18 counts 0203 and 0300 as new; 0202,
    // the short 02 and xx03 are old.
    const Firmware firmware[] = {
        {16, 1, u"0302", false},
        {16, 1, u"0303", true},
        {16, 2, u"0299", false},
        {16, 2, u"0400", true},
        {15, 1, u"0300", false},
        {15, 1, u"0302", false},
        {15, 1, u"0203", true},
        {15, 2, u"0202", false},
        {15, 2, u"0303", true},
        {15, 2, u"0400", true},
        {15, 2, u"0100", false},
        {18, 1, u"0203", true},
        {18, 1, u"0202", false},
        {18, 1, u"0300", true},
        {18, 1, u"02", false},
        {18, 1, u"xx03", false},
    };
    for (const Firmware& f : firmware) {
        const std::string what
            = std::to_string(f.type) + "/" + std::to_string(f.model) + " " + ZelString(f.version).toUtf8();
        const auto product = fromVersion(f.type, f.model, f.version);
        auto* server = dynamic_cast<ZelProductInfo_VideoServer*>(product.get());
        ASSERT_NE(server, nullptr) << what;
        EXPECT_EQ(server->_remoteAdminCaps._tag1, f.isNew) << what;
        // New firmware gives admin tag 1 true and tag 2 = 2, while old firmware gives false and 1.
        EXPECT_EQ(server->_remoteAdminCaps._tag2, f.isNew ? 2 : 1) << what;
        // Type 16 adds 200005 to both code sets, whatever the firmware.
        if (f.type == 16) {
            EXPECT_TRUE(server->_eventCaps._eventCodes.count(200005)) << what;
            EXPECT_TRUE(server->_remoteSearchCaps._searchCodes.count(200005)) << what;
        }
    }
    // Code 200005 belongs to type 16 only.
    const auto other = fromVersion(15, 1, u"0303");
    EXPECT_FALSE(asServer(other)->_eventCaps._eventCodes.count(200005));

    // Video codec entries: type 12 gains code 2 flagged; type 15 below major 2 gains code 3.
    EXPECT_EQ(videoCodecs(asServer(fromVersion(12, 5, u"0400"))->_videoCodecInfo), "2f 3");
    EXPECT_EQ(videoCodecs(asServer(fromVersion(15, 1, u"0100"))->_videoCodecInfo), "2f 3f");
    EXPECT_EQ(videoCodecs(asServer(fromVersion(15, 1, u"0200"))->_videoCodecInfo), "2f");
    EXPECT_EQ(videoCodecs(asServer(fromVersion(15, 1, u"01"))->_videoCodecInfo), "2f 3f");

    // The keyboard gets step 1 only: its admin defaults stay.
    const auto keyboard = fromVersion(21, 1, u"0100");
    auto* kb = dynamic_cast<ZelProductInfo_Keyboard*>(keyboard.get());
    ASSERT_NE(kb, nullptr);
    EXPECT_TRUE(hasLines(kb,
        {{40, accessable({2, 5})}, {41, "1=0"}, {60, "1=999"},
            {61, "1=false 2=2 3=false 4=true 5=false 6=false 7=0 8=0 10=false 11=0 12=1 13=0 14=0 15=5"}}));
}

} // namespace
} // namespace Tavo
