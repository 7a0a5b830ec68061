/*
 * Checks what VersionInfo::createProductInfo builds for each (type, model) pair of the model-name
 * table: the product class, name, oem, several remote caps, and two capability lines compared as
 * text. Other tests cover pairs that give no product, the adjustment that clears caps for older
 * firmware, and the firmware version rules for admin tags 1 and 2 and for video codes. They also
 * cover steps that only some types get, and the keyboard, which gets just the first step. The
 * helpers build through a VersionInfo with oem 0 and a default version of "0100", and server()
 * casts the result to the video-server class most rows expect.
 */
#include "DeviceModel/VersionInfo.h"

#include "DeviceModel/Catalog/DecodersAndKeyboards.h"
#include "DeviceModel/Catalog/RecorderFamilies60000.h"
#include "DeviceModel/Catalog/RecorderFamiliesA.h"
#include "DeviceModel/Catalog/RecorderFamiliesB.h"
#include "DeviceModel/Catalog/VideoServerFamilies.h"
#include "DeviceModel/LegacyProductNames.h"

#include "support/RecorderFamiliesBKit.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace Tavo::Testing;
using namespace Tavo::Testing::GroupB;

namespace {

// The version defaults to "0100", which the firmware tests below treat as old for both the admin
// tags and the video codes. A pair the table lacks gives null.
std::unique_ptr<ZelProductInfo> build(i32 type, i32 model, const char16_t* version = u"0100")
{
    return VersionInfo(type, model, ZelString(version), 0).createProductInfo();
}

// A reference dynamic_cast throws std::bad_cast for any other class, which gtest reports as a
// failure of the current test.
const ZelProductInfo_VideoServer& server(const std::unique_ptr<ZelProductInfo>& p)
{
    return dynamic_cast<const ZelProductInfo_VideoServer&>(*p);
}

// Event sets of the blocks, as the tables give them.
const char* const kEvents200000 = "{1,100,102,120,201,202,300,200003,300010}";
// Shared by types 9, 10, 13 and 15; most sets below are this one with codes added or removed.
const char* const kEventsMinus = "{1,2,3,4,100,101,201,202,300,301,100000,100001,100002,100003,200000,200001,"
                                 "200002,200003,200004,300000,300001,300002,400000,400001}";
// kEventsMinus plus 102, 103, 203 and 204.
const char* const kEvents140000
    = "{1,2,3,4,100,101,102,103,201,202,203,204,300,301,100000,100001,100002,100003,"
      "200000,200001,200002,200003,200004,300000,300001,300002,400000,400001}";
// kEventsMinus plus 200005, which TypeSpecificSteps relies on already being present for type 16.
const char* const kEvents190000
    = "{1,2,3,4,100,101,201,202,300,301,100000,100001,100002,100003,200000,200001,"
      "200002,200003,200004,200005,300000,300001,300002,400000,400001}";
// kEventsMinus plus 300003 and 300004.
const char* const kEvents60000
    = "{1,2,3,4,100,101,201,202,300,301,100000,100001,100002,100003,200000,200001,200002,"
      "200003,200004,300000,300001,300002,300003,300004,400000,400001}";
// kEventsMinus without 300, 301, 300001 and 300002.
const char* const kEvents60002
    = "{1,2,3,4,100,101,201,202,100000,100001,100002,100003,200000,200001,200002,200003,"
      "200004,300000,400000,400001}";
// kEvents60002 plus 300003 and 300004.
const char* const kEvents60007
    = "{1,2,3,4,100,101,201,202,100000,100001,100002,100003,200000,200001,200002,200003,"
      "200004,300000,300003,300004,400000,400001}";
// kEvents60007 plus 300 and 301, or kEvents60000 without 300001 and 300002.
const char* const kEvents60012
    = "{1,2,3,4,100,101,201,202,300,301,100000,100001,100002,100003,200000,200001,200002,"
      "200003,200004,300000,300003,300004,400000,400001}";
// The only set without codes 1 to 4, used by the two type 19 rows.
const char* const kEvents20000 = "{100,101,203,204,300000}";
// kEventsMinus plus 203, 204, 200005 and 300003 to 300007.
const char* const kEvents90000
    = "{1,2,3,4,100,101,201,202,203,204,300,301,100000,100001,100002,100003,200000,200001,"
      "200002,200003,200004,200005,300000,300001,300002,300003,300004,300005,300006,300007,"
      "400000,400001}";
// kEvents90000 plus 200008, 1100000100 and 1100000101.
const char* const kEvents120000
    = "{1,2,3,4,100,101,201,202,203,204,300,301,100000,100001,100002,100003,200000,"
      "200001,200002,200003,200004,200005,200008,300000,300001,300002,300003,300004,"
      "300005,300006,300007,400000,400001,1100000100,1100000101}";
// kEvents90000 without 203, 204, 300 and 301.
const char* const kEvents111200
    = "{1,2,3,4,100,101,201,202,100000,100001,100002,100003,200000,200001,200002,"
      "200003,200004,200005,300000,300001,300002,300003,300004,300005,300006,300007,"
      "400000,400001}";

struct Row {
    i32 type;
    i32 model;
    const std::type_info& expected;
    const char16_t* name;
    bool admin3;
    u32 admin15;
    bool accessable5;
    // Six numbers, compared through line() with capsLine(*p, 61) as a whole.
    const char* counts;
    // Compared with capsLine(*p, 70) minus its last space-separated field, which the rows do not
    // fix.
    const char* events;
};

// Every row of the model-name table, with the values other layers read from the product.
const Row kRows[] = {
    {1, 1, typeid(ZelProductInfo_DVR_Model200001), kProductNameN43, true, 4, false, "16 1 1 16 16 16",
        kEvents200000},
    {1, 3, typeid(ZelProductInfo_DVR_Model200002), kProductNameN42, true, 4, false, "32 32 1 32 32 16",
        kEvents200000},
    {9, 1, typeid(ZelProductInfo_DVR_Model10101), kProductNameN47, true, 3, true, "4 4 1 4 2 4",
        kEventsMinus},
    {9, 2, typeid(ZelProductInfo_DVR_Model10102), kProductNameN46, true, 3, true, "4 4 1 4 2 4",
        kEventsMinus},
    {9, 3, typeid(ZelProductInfo_DVR_Model10103), kProductNameN45, true, 3, true, "4 4 1 4 2 4",
        kEventsMinus},
    {9, 4, typeid(ZelProductInfo_DVR_Model10104), kProductNameN44, true, 3, true, "4 1 1 4 2 4",
        kEventsMinus},
    {10, 1, typeid(ZelProductInfo_DVR_Model10201), kProductNameN34, true, 5, true, "9 4 1 9 9 9",
        kEventsMinus},
    {10, 2, typeid(ZelProductInfo_DVR_Model10201), kProductNameN34, true, 5, true, "9 4 1 9 9 9",
        kEventsMinus},
    {10, 3, typeid(ZelProductInfo_DVR_Model10202), kProductNameN35, true, 5, true, "16 4 1 16 16 16",
        kEventsMinus},
    {10, 4, typeid(ZelProductInfo_DVR_Model10202), kProductNameN35, true, 5, true, "16 4 1 16 16 16",
        kEventsMinus},
    {10, 5, typeid(ZelProductInfo_DVR_Model10211), kProductNameN36, true, 5, true, "9 4 1 9 9 9",
        kEventsMinus},
    {10, 6, typeid(ZelProductInfo_DVR_Model10211), kProductNameN36, true, 5, true, "9 4 1 9 9 9",
        kEventsMinus},
    {10, 7, typeid(ZelProductInfo_DVR_Model10212), kProductNameN37, true, 5, true, "16 4 1 16 16 16",
        kEventsMinus},
    {10, 8, typeid(ZelProductInfo_DVR_Model10212), kProductNameN37, true, 5, true, "16 4 1 16 16 16",
        kEventsMinus},
    {12, 1, typeid(ZelProductInfo_DVR_Model140001), kProductNameN41, true, 5, true, "16 16 1 16 16 16",
        kEvents140000},
    {12, 0, typeid(ZelProductInfo_DVR_Model140001), kProductNameN41, true, 5, true, "16 16 1 16 16 16",
        kEvents140000},
    {12, -7, typeid(ZelProductInfo_DVR_Model140001), kProductNameN41, true, 5, true, "16 16 1 16 16 16",
        kEvents140000},
    {13, 1, typeid(ZelProductInfo_DVR_Model150003), kProductNameN40, true, 5, true, "16 4 1 16 16 16",
        kEventsMinus},
    {13, 2, typeid(ZelProductInfo_DVR_Model150002), kProductNameN39, true, 5, true, "16 4 1 16 16 16",
        kEventsMinus},
    {13, 3, typeid(ZelProductInfo_DVR_Model150001), kProductNameN38, true, 5, true, "8 4 1 8 8 8",
        kEventsMinus},
    {13, 7, typeid(ZelProductInfo_DVR_Model150003), kProductNameN40, true, 5, true, "16 0 0 16 16 16",
        kEventsMinus},
    {13, 8, typeid(ZelProductInfo_DVR_Model150002), kProductNameN39, true, 5, true, "16 0 0 16 16 16",
        kEventsMinus},
    {13, 9, typeid(ZelProductInfo_DVR_Model150001), kProductNameN38, true, 5, true, "8 0 0 8 8 8",
        kEventsMinus},
    {15, 1, typeid(ZelProductInfo_DVR_Model160002), kProductNameN33, true, 5, true, "16 4 1 16 2 16",
        kEventsMinus},
    {15, 2, typeid(ZelProductInfo_DVR_Model160001), kProductNameN32, true, 5, true, "8 4 1 8 2 8",
        kEventsMinus},
    {16, 1, typeid(ZelProductInfo_DVR_Model190002), kProductNameN31, true, 5, true, "8 2 1 8 2 8",
        kEvents190000},
    {16, 2, typeid(ZelProductInfo_DVR_Model190001), kProductNameN45, true, 5, true, "4 2 1 4 2 4",
        kEvents190000},
    {18, 1, typeid(ZelProductInfo_DVR_Model60001), kProductNameN30, true, 5, true, "4 4 1 4 1 4",
        kEvents60000},
    {18, 2, typeid(ZelProductInfo_DVR_Model60002), kProductNameN29, true, 5, true, "4 0 0 4 1 0",
        kEvents60002},
    {18, 3, typeid(ZelProductInfo_DVR_Model60003), kProductNameN28, true, 5, true, "16 4 1 16 1 10",
        kEvents60000},
    {18, 4, typeid(ZelProductInfo_DVR_Model60004), kProductNameN27, true, 5, true, "8 4 1 8 1 8",
        kEvents60000},
    {18, 5, typeid(ZelProductInfo_DVR_Model60005), kProductNameN26, true, 5, true, "16 0 0 16 1 10",
        kEvents60000},
    {18, 6, typeid(ZelProductInfo_DVR_Model60006), kProductNameN25, true, 5, true, "8 0 0 8 1 8",
        kEvents60000},
    {18, 7, typeid(ZelProductInfo_DVR_Model60007), kProductNameN24, true, 5, true, "16 4 1 16 1 0",
        kEvents60007},
    {18, 8, typeid(ZelProductInfo_DVR_Model60008), kProductNameN23, true, 5, true, "8 4 1 8 1 0",
        kEvents60007},
    {18, 9, typeid(ZelProductInfo_DVR_Model60009), kProductNameN22, true, 5, true, "4 4 1 4 1 0",
        kEvents60007},
    {18, 10, typeid(ZelProductInfo_DVR_Model60002), kProductNameN21, true, 5, true, "4 0 0 4 1 0",
        kEvents60002},
    {18, 11, typeid(ZelProductInfo_DVR_Model60001), kProductNameN20, true, 5, true, "4 0 0 4 1 4",
        kEvents60000},
    {18, 12, typeid(ZelProductInfo_DVR_Model60010), kProductNameN19, true, 5, true, "4 4 1 4 1 4",
        kEvents60000},
    {18, 13, typeid(ZelProductInfo_DVR_Model60011), kProductNameN18, true, 5, true, "4 4 1 4 1 4",
        kEvents60000},
    {18, 15, typeid(ZelProductInfo_DVR_Model60013), kProductNameN17, true, 5, true, "8 4 1 8 1 8",
        kEvents60012},
    {18, 16, typeid(ZelProductInfo_DVR_Model60012), kProductNameN16, true, 5, true, "16 4 1 16 1 10",
        kEvents60012},
    {18, 18, typeid(ZelProductInfo_DVR_Model60016), kProductNameN15, true, 5, true, "4 4 1 4 1 4",
        kEvents60012},
    {19, 2, typeid(ZelProductInfo_VideoServer_Model20003), kProductNameN3, false, 5, true, "1 1 1 0 0 0",
        kEvents20000},
    {19, 3, typeid(ZelProductInfo_VideoServer_Model20004), kProductNameN2, false, 5, true, "1 0 0 0 0 0",
        kEvents20000},
    {26, 1, typeid(ZelProductInfo_DVR_Model90001), kProductNameN14, true, 5, true, "4 0 0 4 1 4",
        kEvents90000},
    {26, 4, typeid(ZelProductInfo_DVR_Model90001), kProductNameN13, true, 5, true, "4 4 1 4 1 4",
        kEvents90000},
    {27, 1, typeid(ZelProductInfo_DVR_Model110001), kProductNameN12, true, 5, true, "4 4 1 4 1 4",
        kEvents90000},
    {28, 1, typeid(ZelProductInfo_DVR_Model111001), kProductNameN8, true, 6, true, "8 4 1 8 2 8",
        kEvents90000},
    {28, 4, typeid(ZelProductInfo_DVR_Model111001), kProductNameN8, true, 6, true, "8 4 1 8 2 8",
        kEvents90000},
    {28, 5, typeid(ZelProductInfo_DVR_Model111002), kProductNameN10, true, 6, true, "16 4 1 16 2 16",
        kEvents90000},
    {28, 8, typeid(ZelProductInfo_DVR_Model111002), kProductNameN10, true, 6, true, "16 4 1 16 2 16",
        kEvents90000},
    {28, 9, typeid(ZelProductInfo_DVR_Model111001), kProductNameN9, true, 6, true, "8 0 0 8 2 8",
        kEvents90000},
    {28, 12, typeid(ZelProductInfo_DVR_Model111001), kProductNameN9, true, 6, true, "8 0 0 8 2 8",
        kEvents90000},
    {28, 13, typeid(ZelProductInfo_DVR_Model111002), kProductNameN11, true, 6, true, "16 0 0 16 2 16",
        kEvents90000},
    {28, 16, typeid(ZelProductInfo_DVR_Model111002), kProductNameN11, true, 6, true, "16 0 0 16 2 16",
        kEvents90000},
    {29, 1, typeid(ZelProductInfo_DVR_Model120001), kProductNameN7, true, 5, true, "8 2 1 8 2 8",
        kEvents120000},
    {29, 2, typeid(ZelProductInfo_DVR_Model120002), kProductNameN6, true, 5, true, "16 2 1 8 2 16",
        kEvents120000},
    {31, 2, typeid(ZelProductInfo_DVR_Model111201), kProductNameN5, true, 6, true, "8 4 1 8 2 0",
        kEvents111200},
    {31, 3, typeid(ZelProductInfo_DVR_Model111202), kProductNameN4, true, 6, true, "16 4 1 16 2 0",
        kEvents111200},
};

// For each row this checks the class by name, oem 0, the name, and the caps other layers read;
// _remoteAccessableCaps._tag1 must be false for every row. Pairs may share a class but differ in
// name or counts, as (26, 1) and (26, 4) do. The type 12 rows with models 1, 0 and -7 all build
// the same 140001 class.
TEST(VersionInfoProduct, EveryTableRowBuildsItsModelWithTheValuesOthersRead)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE("type " + std::to_string(row.type) + " model " + std::to_string(row.model));
        const auto p = build(row.type, row.model);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(className(p.get()), className(row.expected));
        EXPECT_EQ(p->oem(), 0u);
        EXPECT_EQ(p->name(), ZelString(row.name));
        // Every row expects a video-server class, and the cast throws for anything else.
        const auto& s = server(p);
        EXPECT_EQ(s._remoteAdminCaps._tag3, row.admin3);
        EXPECT_EQ(s._remoteAdminCaps._tag15, row.admin15);
        EXPECT_FALSE(s._remoteAccessableCaps._tag1);
        EXPECT_EQ(s._remoteAccessableCaps._tag5, row.accessable5);
        EXPECT_EQ(capsLine(*p, 61), line(row.counts));
        const std::string events = capsLine(*p, 70);
        // rfind(' ') drops everything after the last space, so only the event set is compared; a
        // line with no space would give npos and be compared whole.
        EXPECT_EQ(events.substr(0, events.rfind(' ')), line(row.events));
    }
}

TEST(VersionInfoProduct, NamesAreDistinctButForTheSharedOne)
{
    // Equal texts from different rows collapse in the set, so rows sharing a class and name count
    // once.
    std::set<std::u16string> names;
    for (const Row& row : kRows)
        names.insert(row.name);
    // The keyboard name N1 appears in no row. With it added, 47 can only be reached if all the
    // name constants used hold different texts.
    names.insert(kProductNameN1);
    // N1 to N47, N45 used twice by the table.
    EXPECT_EQ(names.size(), 47u);
}

TEST(VersionInfoProduct, UnknownPairsGiveNone)
{
    // The list holds gaps between known models (18, 14 and 18, 17), models past the last known one
    // (18, 19 and 28, 17), and model 0 for types 18, 10 and 28, unlike type 12, where 0 builds a
    // product. It also holds types outside the table, such as 0, -1 and 99. (21, 2) sits next to
    // the known keyboard pair (21, 1).
    const std::pair<i32, i32> unknown[] = {{18, 14}, {18, 17}, {18, 19}, {18, 0}, {1, 2}, {9, 5}, {10, 9},
        {10, 0}, {13, 4}, {13, 10}, {15, 3}, {16, 3}, {19, 1}, {21, 2}, {26, 2}, {28, 17}, {28, 0}, {31, 1},
        {0, 1}, {2, 1}, {-1, 1}, {99, 1}};
    for (const auto& [type, model] : unknown)
        EXPECT_EQ(build(type, model), nullptr) << type << " " << model;
}

TEST(VersionInfoProduct, AdjustmentClearsWhatOlderFirmwareLacks)
{
    // 111001: Accessable tags 1 to 8 true and TextInSearch tags 2 and 3 true by its blocks; 110001:
    // admin tag 5; 190001: clip-copy tag 6; 20003: admin tag 4.
    for (const auto& [type, model] :
        std::vector<std::pair<i32, i32>> {{28, 1}, {27, 1}, {16, 2}, {19, 2}, {18, 1}}) {
        SCOPED_TRACE(std::to_string(type) + " " + std::to_string(model));
        // Version 9999 passes every firmware threshold, so anything still cleared here is cleared
        // whatever the version.
        const auto p = build(type, model, u"9999");
        const auto& s = server(p);
        for (const u8 tag : {1, 3, 4, 12, 13, 14})
            EXPECT_EQ(CatalogEdit::tag(s._remoteAccessableCaps, tag), 0u) << "accessable " << int(tag);
        EXPECT_EQ(s._characterSetCaps._tag1, 0);
        for (const u8 tag : {4, 5, 6, 7, 8})
            EXPECT_EQ(CatalogEdit::tag(s._remoteAdminCaps, tag), 0u) << "admin " << int(tag);
        EXPECT_FALSE(s._remoteWatchCaps._tag6);
        EXPECT_FALSE(s._remoteClipCopyCaps._tag6);
        EXPECT_FALSE(s._textInSearchCaps._tag2);
        EXPECT_FALSE(s._textInSearchCaps._tag3);
    }
    // Values the adjustment does not name stay: accessable tag 2 of 60001, tag 5 and 8.
    const auto p = build(18, 1, u"0100");
    EXPECT_EQ(capsLine(*p, 40), line("F T F F T T T T F T T F F F 0 0"));
}

TEST(VersionInfoProduct, FirmwareVersionDecidesAdminTags1And2)
{
    struct Case {
        i32 type;
        i32 model;
        const char16_t* version;
        bool admin1;
        u32 admin2;
    };
    // Types 16 and 15 have their own rules; every other type sets admin tag 1 true and moves tag 2
    // from 1 to 2 at 2.03. Only the first four characters count: "0400x" is new, while "01", an
    // empty string and "ab03" give no parsable major version and stay old.
    const Case cases[] = {
        // Type 16: new from 3.03.
        {16, 1, u"0302", false, 1},
        {16, 1, u"0303", true, 2},
        {16, 2, u"0299", false, 1},
        {16, 2, u"0400", true, 2},
        {16, 2, u"0400x", true, 2},
        // Any other type: from 2.03.
        {18, 1, u"0202", false, 1},
        {18, 1, u"0203", true, 2},
        {18, 1, u"0300", true, 2},
        {18, 1, u"0100", false, 1},
        {18, 1, u"01", false, 1},
        {18, 1, u"", false, 1},
        {18, 1, u"ab03", false, 1},
        {26, 4, u"0203", true, 2},
        {26, 4, u"0102", false, 1},
        // A false admin tag 1 stays false; an admin tag 2 other than 2 stays.
        {18, 5, u"0500", false, 2},
        {1, 1, u"0100", false, 3},
        {1, 1, u"0500", false, 3},
        {9, 1, u"0100", false, 1},
        {9, 1, u"0500", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::to_string(c.type) + " " + std::to_string(c.model) + " " + ZelString(c.version).toUtf8());
        const auto p = build(c.type, c.model, c.version);
        EXPECT_EQ(server(p)._remoteAdminCaps._tag1, c.admin1);
        EXPECT_EQ(server(p)._remoteAdminCaps._tag2, c.admin2);
    }
    // Type 15 (160000: admin tag 1 true, tag 2 = 2 by Block 60000).
    struct Type15 {
        const char16_t* version;
        bool isNew;
        const char* video;
    };
    // Type 15 follows neither threshold alone: 2.03 and 3.03 and later count as new, but 3.00 and
    // 3.02 do not.
    const Type15 type15[] = {
        {u"0300", false, "2f"},
        {u"0302", false, "2f"},
        {u"0303", true, "2f"},
        {u"0203", true, "2f"},
        {u"0202", false, "2f"},
        {u"0400", true, "2f"},
        {u"0100", false, "2f 3f"},
        {u"0199", false, "2f 3f"},
        {u"xx00", false, "2f 3f"},
    };
    for (const Type15& c : type15) {
        SCOPED_TRACE(ZelString(c.version).toUtf8());
        const auto p = build(15, 2, c.version);
        EXPECT_EQ(server(p)._remoteAdminCaps._tag1, c.isNew);
        EXPECT_EQ(server(p)._remoteAdminCaps._tag2, c.isNew ? 2 : 1);
        EXPECT_EQ(capsLine(*p, 71), video(c.video));
    }
}

TEST(VersionInfoProduct, TypeSpecificSteps)
{
    // Type 16: 200005 in both sets (the 190000 block holds it already; it stays once).
    for (const char16_t* version : {u"0302", u"0303"}) {
        const auto p = build(16, 1, version);
        EXPECT_EQ(server(p)._remoteSearchCaps._searchCodes.count(200005), 1u);
        EXPECT_EQ(server(p)._eventCaps._eventCodes.count(200005), 1u);
    }
    // Other types add nothing: 60001's sets lack 200005.
    const auto other = build(18, 1);
    EXPECT_EQ(server(other)._remoteSearchCaps._searchCodes.count(200005), 0u);
    EXPECT_EQ(server(other)._eventCaps._eventCodes.count(200005), 0u);
    // Type 12: video code 2 flagged beside the unflagged 3 of 140000, whatever the version.
    EXPECT_EQ(capsLine(*build(12, 5, u"0100"), 71), video("2f 3"));
    // Model 5 of type 12 builds the 140001 class just as models 1, 0 and -7 do, and the version
    // does not change its line.
    EXPECT_EQ(capsLine(*build(12, 5, u"0900"), 71), video("2f 3"));
    // Type 10 keeps its codecs; an entry present is kept as it is.
    EXPECT_EQ(capsLine(*build(10, 1, u"0100"), 71), video("2f"));
}

TEST(VersionInfoProduct, KeyboardGetsOnlyTheFirstStep)
{
    // Type 21 builds a keyboard, not a video server, so server() cannot be used and the casts
    // below go to ZelProductInfo_Keyboard.
    const auto p = build(21, 1, u"0100");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(className(p.get()), className(typeid(ZelProductInfo_Keyboard_Model80001)));
    EXPECT_EQ(p->name(), ZelString(kProductNameN1));
    const auto& k = dynamic_cast<const ZelProductInfo_Keyboard&>(*p);
    // Accessable _tag1 false and _tag5 true are the same values most table rows expect.
    EXPECT_FALSE(k._remoteAccessableCaps._tag1);
    EXPECT_TRUE(k._remoteAccessableCaps._tag5);
    // No admin step: tag 2 stays 2 and tag 4 true although the firmware is old.
    EXPECT_EQ(k._remoteAdminCaps._tag2, 2);
    EXPECT_TRUE(k._remoteAdminCaps._tag4);
    EXPECT_EQ(k._functionCaps._value, 999u);
}

} // namespace
