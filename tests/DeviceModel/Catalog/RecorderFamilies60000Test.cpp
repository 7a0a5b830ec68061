/*
 * Tests the recorder family and model classes of block 60000 and its sibling blocks: the
 * capability records each constructor sets, and the differences some OEMs bring. It also covers
 * the corrections applied to 60000-family devices after archive and stream reads, and the
 * factory's choice of class. Expected capabilities are Golden maps from record key to a value
 * line. A block is usually written as a base plus overlays built by with(), which replaces only
 * the keys given, and all() folds several overlays in order so later parts win on the same key.
 */
#include "DeviceModel/Catalog/RecorderFamilies60000.h"

#include "support/RecorderFamiliesBKit.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace Tavo::Testing;
using namespace Tavo::Testing::GroupB;

namespace {

// Name passed to every constructor here; no expected value depends on it.
const ZelString kName(u"R");

// Block 60000 with audio, device counts aside.
const Golden kBlock60000 = {
    {40, line("T T F F T T T T F T T F F F 0 0")},
    {41, line("0")},
    {60, line("T F 0")},
    {62, line("2 10 2 0 1 1 0")},
    {63, line("T")},
    {64, audioMode(4)},
    {65, line("F F F 1 T F 0 0")},
    {66, line("F F F")},
    {67,
        line("2 0 2 F T T "
             "{1,2,3,100,201,202,300,100002,200000,200001,200003,300001,300002,300003,300004,400000} "
             "0")},
    {68, line("2 T T T T F T F F")},
    {69, line("1")},
    {70,
        line(
            "{1,2,3,4,100,101,201,202,300,301,100000,100001,100002,100003,200000,200001,200002,200003,200004,"
            "300000,300001,300002,300003,300004,400000,400001} 0")},
    {71, video("3f")},
    {72, audio("1")},
    {73, line("T 2 T F F F 0 0 - F 0 1 0 0 5")},
    {74, line("0 F F")},
    {75, line("2")},
};

// The no-audio adjustment over Block 60000 (counts aside).
const Golden kNoAudio = {
    {40, line("T T F F T T T F F T T F F F 0 0")},
    {62, line("2 10 2 0 0 0 0")},
    {64, audioMode(0)},
    {67,
        line("2 0 2 F T F "
             "{1,2,3,100,201,202,300,100002,200000,200001,200003,300001,300002,300003,300004,400000} "
             "0")},
    {72, audio("")},
};

// Block 60000's sets without 300003 and 300004.
const std::string kSearchMinus = "{1,2,3,100,201,202,300,100002,200000,200001,200003,300001,300002,400000}";
// The event set matching kSearchMinus, and the base for the 160000, 150000, 10200 and 10100
// blocks.
const std::string kEventsMinus = "{1,2,3,4,100,101,201,202,300,301,100000,100001,100002,100003,200000,200001,"
                                 "200002,200003,200004,300000,300001,300002,400000,400001}";

// Block 60000 with the keys that differ for 160000; keys not listed keep the 60000 values.
const Golden kBlock160000 = with(kBlock60000,
    {
        {40, line("F F F F T T T F F T T F F F 0 0")},
        {71, video("2f")},
        {62, line("2 10 2 0 0 0 0")},
        {64, audioMode(0)},
        {67, line("2 0 1 F T T " + kSearchMinus + " 0")},
        {70, line(kEventsMinus + " 0")},
        {74, line("2 F F")},
    });

const Golden kBlock150000 = with(kBlock60000,
    {
        {40, line("F F F F T T T T F T T F F F 0 0")},
        {67, line("2 0 2 T T T " + kSearchMinus + " 0")},
        {70, line(kEventsMinus + " 0")},
        {74, line("2 F F")},
    });

// Like 160000, plus its own keys 65 and 72, and search tag 4 true in key 67.
const Golden kBlock10200 = with(kBlock60000,
    {
        {40, line("F F F F T T T F F T T F F F 0 0")},
        {71, video("2f")},
        {72, audio("")},
        {62, line("2 10 2 0 0 0 0")},
        {64, audioMode(0)},
        {65, line("F F F 1 T F 1 0")},
        {67, line("2 0 1 T T T " + kSearchMinus + " 0")},
        {70, line(kEventsMinus + " 0")},
        {74, line("2 F F")},
    });

// Written out in full rather than as an overlay, since this block differs from 60000 in most
// records; key 61 is still left to the rows.
const Golden kBlock10100 = {
    {40, line("F F F F T T T F F F T F F F 0 0")},
    {41, line("0")},
    {60, line("T F 0")},
    {62, line("2 10 2 0 0 0 0")},
    {63, line("F")},
    {64, audioMode(0)},
    {65, line("F F F 1 F F 1 0")},
    {66, line("F F F")},
    {67, line("1 2 1 F T T {1,100,201,300} 0")},
    {68, line("1 F F F F F F F F")},
    {69, line("1")},
    {70, line(kEventsMinus + " 0")},
    {71, video("2f")},
    {72, audio("")},
    {73, line("F 1 T F F F 0 0 - F 0 1 0 0 3")},
    {74, line("2 F F")},
    {75, line("1")},
};

// Its one model row uses this golden unchanged, so key 61 is given here.
const Golden kBlock140000 = with(kBlock60000,
    {
        {40, line("F F F F T T T T F T T F F F 0 0")},
        {71, video("3")},
        {61, line("16 16 1 16 16 16")},
        {65, line("F F F 1 T F 1 0")},
        {67,
            line("2 0 2 T T T "
                 "{1,2,3,100,102,201,202,203,300,100002,200000,200001,200003,300001,300002,400000} 0")},
        {70,
            line("{1,2,3,4,100,101,102,103,201,202,203,204,300,301,100000,100001,100002,100003,200000,200001,"
                 "200002,200003,200004,300000,300001,300002,400000,400001} 0")},
        {74, line("2 F F")},
    });

// The network-recorder base: it adds key 81, and leaves keys 61 and 80 to each model.
const Golden kBlock270000 = {
    {40, line("T T T T T T T T F T T F T F 1 0")},
    {41, line("0")},
    {60, line("T T 1")},
    {62, line("2 10 2 0 10 1 933855")},
    {63, line("T")},
    {64, audioMode(4)},
    {65, line("F T F 1 F F 0 0")},
    {66, line("F F F")},
    {67,
        line("4 1 2 F T T {1,2,100,104,105,201,202,205,206,100002,200000,200001,200003,300001,300002,300003,"
             "300004,400000} 0")},
    {68, line("2 T T T F T T F F")},
    {69, line("1")},
    {70,
        line("{1,2,100,101,104,105,200,201,202,205,206,100000,100001,100002,100003,200000,200001,200002,"
             "200003,"
             "200004,200007,300000,300001,300002,300003,300004,400000,400001} 1")},
    {71, video("4")},
    {72, audio("4")},
    {73, line("T 2 T T T F 0 0 - F 0 1 0 0 5")},
    {74, line("0 F F")},
    {75, line("3")},
    {81, line("{0,1}")},
};

// Overlay on 270000; the 16- and 32-channel goldens in NetworkRecorders240000 add keys 61 and 80.
const Golden kBlock240000 = with(kBlock270000,
    {
        {40, line("T T T T T T T F F T T F F T 0 0")},
        {60, line("T T 2")},
        {71, video("1 4")},
        {72, audio("1 4")},
        {67,
            line("4 1 2 T T T {1,2,3,100,104,105,201,202,203,205,206,300,100002,200000,200001,200003,300001,"
                 "300002,300003,300004,400000,500000,500001} 0")},
        {68, line("2 T T T T T T F F")},
        {74, line("2 F F")},
        {70,
            line("{1,2,3,4,100,101,104,105,200,201,202,203,204,205,206,300,301,100000,100001,100002,100003,"
                 "200000,200001,200002,200003,200004,200007,300000,300001,300002,300003,300004,400000,400001,"
                 "500000,500001} 1")},
    });

// Builds a model from OEM and name only, with the signature ModelRow::build needs.
template <class Model> std::unique_ptr<ZelProductInfo> make(u32 oem)
{
    return std::make_unique<Model>(oem, kName);
}
// The audio flag is a template argument, so the same model can fill two rows, one with audio and
// one without, behind one function-pointer type.
template <class Model, bool Audio> std::unique_ptr<ZelProductInfo> makeAudio(u32 oem)
{
    return std::make_unique<Model>(oem, kName, Audio);
}

// One model to check: how to build it, the family and model codes it must report as its list, and
// its full expected capabilities.
struct ModelRow {
    std::unique_ptr<ZelProductInfo> (*build)(u32 oem);
    u32 family;
    u32 code;
    Golden caps;
};

// A block with its device-counts line (key 61) added.
Golden counts(const Golden& block, const char* values)
{
    return with(block, {{61, line(values)}});
}

// 60002's search and event sets; 60007's; 60012's.
const std::string kSearch60002 = "{1,2,3,100,201,202,100002,200000,200001,200003,400000}";
const std::string kEvents60002 = "{1,2,3,4,100,101,201,202,100000,100001,100002,100003,200000,200001,200002,"
                                 "200003,200004,300000,400000,400001}";
const std::string kSearch60007 = "{1,2,3,100,201,202,100002,200000,200001,200003,300003,300004,400000}";
const std::string kEvents60007 = "{1,2,3,4,100,101,201,202,100000,100001,100002,100003,200000,200001,200002,"
                                 "200003,200004,300000,300003,300004,400000,400001}";
const std::string kSearch60012 = "{1,2,3,100,201,202,300,100002,200000,200001,200003,300003,300004,400000}";
const std::string kEvents60012 = "{1,2,3,4,100,101,201,202,300,301,100000,100001,100002,100003,200000,200001,"
                                 "200002,200003,200004,300000,300003,300004,400000,400001}";

// Small overlays shared by several 60000 rows: key 74, a second video entry, and admin tag 1
// false.
const Golden kTis2 = {{74, line("2 F F")}};
const Golden kVideo4 = {{71, video("3f 4")}};
const Golden kAdmin1False = {{73, line("F 2 T F F F 0 0 - F 0 1 0 0 5")}};
// 60007's overlay: admin tag 1 false plus its own keys 67, 68 and 70.
const Golden k60007 = with(kAdmin1False,
    {{68, line("2 T T T F F T F F")}, {67, line("2 0 2 F T T " + kSearch60007 + " 0")},
        {70, line(kEvents60007 + " 0")}});
const Golden k60012 = with(kAdmin1False,
    {{74, line("2 F F")}, {67, line("2 0 2 F T T " + kSearch60012 + " 0")}, {70, line(kEvents60012 + " 0")}});

// Starts from an empty golden and overlays each part in turn. For example, in all({kBlock60000,
// kNoAudio}) key 62 ends with kNoAudio's "2 10 2 0 0 0 0".
Golden all(std::initializer_list<Golden> parts)
{
    Golden g;
    for (const Golden& p : parts)
        g = with(g, p);
    return g;
}

TEST(RecorderFamilies60000, ModelsCarryTheirBlockCountsAndValues)
{
    // Base for 60016: block 60000, no audio, then 60012's sets; the row then replaces key 67
    // again.
    const Golden k60012NoAudio = with(with(kBlock60000, kNoAudio), k60012);
    const ModelRow rows[] = {
        {&makeAudio<ZelProductInfo_DVR_Model60001, true>, 60000, 60001,
            all({kBlock60000, kTis2, {{61, line("4 4 1 4 1 4")}}})},
        {&makeAudio<ZelProductInfo_DVR_Model60001, false>, 60000, 60001,
            all({kBlock60000, kNoAudio, kTis2, {{61, line("4 0 0 4 1 4")}}})},
        {&make<ZelProductInfo_DVR_Model60002>, 60000, 60002,
            all({kBlock60000, kNoAudio, kVideo4, kAdmin1False,
                {{61, line("4 0 0 4 1 0")}, {62, line("2 2 2 0 0 0 0")},
                    {67, line("2 0 1 F T F " + kSearch60002 + " 0")}, {68, line("2 T T T F F T F F")},
                    {70, line(kEvents60002 + " 0")}}})},
        {&makeAudio<ZelProductInfo_DVR_Model60003, true>, 60000, 60003,
            all({kBlock60000, kVideo4, kTis2, {{61, line("16 4 1 16 1 10")}}})},
        {&makeAudio<ZelProductInfo_DVR_Model60004, true>, 60000, 60004,
            all({kBlock60000, kVideo4, kTis2, {{61, line("8 4 1 8 1 8")}}})},
        {&make<ZelProductInfo_DVR_Model60005>, 60000, 60005,
            all({kBlock60000, kNoAudio, kVideo4, kAdmin1False, kTis2, {{61, line("16 0 0 16 1 10")}}})},
        {&make<ZelProductInfo_DVR_Model60006>, 60000, 60006,
            all({kBlock60000, kNoAudio, kVideo4, kAdmin1False, kTis2, {{61, line("8 0 0 8 1 8")}}})},
        {&makeAudio<ZelProductInfo_DVR_Model60007, true>, 60000, 60007,
            all({kBlock60000, k60007, {{61, line("16 4 1 16 1 0")}}})},
        {&makeAudio<ZelProductInfo_DVR_Model60008, true>, 60000, 60008,
            all({kBlock60000, k60007, {{61, line("8 4 1 8 1 0")}}})},
        {&makeAudio<ZelProductInfo_DVR_Model60009, false>, 60000, 60009,
            all({kBlock60000, kNoAudio, k60007,
                {{61, line("4 0 0 4 1 0")}, {67, line("2 0 2 F T F " + kSearch60007 + " 0")}}})},
        {&makeAudio<ZelProductInfo_DVR_Model60010, true>, 60000, 60010,
            all({kBlock60000, kTis2, {{61, line("4 4 1 4 1 4")}}})},
        {&makeAudio<ZelProductInfo_DVR_Model60011, true>, 60000, 60011,
            all({kBlock60000, kTis2, {{61, line("4 4 1 4 1 4")}}})},
        {&makeAudio<ZelProductInfo_DVR_Model60012, true>, 60000, 60012,
            all({kBlock60000, k60012, {{61, line("16 4 1 16 1 10")}}})},
        {&makeAudio<ZelProductInfo_DVR_Model60013, true>, 60000, 60013,
            all({kBlock60000, k60012, {{61, line("8 4 1 8 1 8")}}})},
        {&makeAudio<ZelProductInfo_DVR_Model60016, false>, 60000, 60016,
            all({k60012NoAudio,
                {{61, line("4 0 0 4 1 4")}, {67, line("2 0 2 F T F " + kSearch60012 + " 0")}}})},
        {&make<ZelProductInfo_DVR_Model160001>, 160000, 160001, counts(kBlock160000, "8 4 1 8 2 8")},
        {&make<ZelProductInfo_DVR_Model160002>, 160000, 160002, counts(kBlock160000, "16 4 1 16 2 16")},
        {&makeAudio<ZelProductInfo_DVR_Model150001, true>, 150000, 150001,
            counts(kBlock150000, "8 4 1 8 8 8")},
        {&makeAudio<ZelProductInfo_DVR_Model150002, false>, 150000, 150002,
            all({kBlock150000, kNoAudio,
                {{61, line("16 0 0 16 16 16")}, {40, line("F F F F T T T F F T T F F F 0 0")},
                    {67, line("2 0 2 T T F " + kSearchMinus + " 0")}}})},
        {&makeAudio<ZelProductInfo_DVR_Model150003, true>, 150000, 150003,
            counts(kBlock150000, "16 4 1 16 16 16")},
        {&make<ZelProductInfo_DVR_Model10201>, 10200, 10201, counts(kBlock10200, "9 4 1 9 9 9")},
        {&make<ZelProductInfo_DVR_Model10202>, 10200, 10202, counts(kBlock10200, "16 4 1 16 16 16")},
        {&make<ZelProductInfo_DVR_Model10211>, 10200, 10211, counts(kBlock10200, "9 4 1 9 9 9")},
        {&make<ZelProductInfo_DVR_Model10212>, 10200, 10212, counts(kBlock10200, "16 4 1 16 16 16")},
        {&make<ZelProductInfo_DVR_Model10101>, 10100, 10101, counts(kBlock10100, "4 4 1 4 2 4")},
        {&make<ZelProductInfo_DVR_Model10102>, 10100, 10102, counts(kBlock10100, "4 4 1 4 2 4")},
        {&make<ZelProductInfo_DVR_Model10103>, 10100, 10103, counts(kBlock10100, "4 4 1 4 2 4")},
        {&make<ZelProductInfo_DVR_Model10104>, 10100, 10104, counts(kBlock10100, "4 1 1 4 2 4")},
        {&make<ZelProductInfo_DVR_Model140001>, 140000, 140001, kBlock140000},
        {&make<ZelProductInfo_NVR_Model270001>, 270000, 270001,
            with(kBlock270000, {{61, line("4 4 5 8 5 0")}, {80, line("0 4 4 4 1 0 1 4 4 4 F")}})},
        {&make<ZelProductInfo_NVR_Model270002>, 270000, 270002,
            with(kBlock270000, {{61, line("8 8 9 12 9 0")}, {80, line("0 4 8 8 1 0 1 8 8 8 F")}})},
    };
    // Each model is built at OEM 7 and must report type 2, vendor 1, the list {family, code}, its
    // goldens, and a copy of its own class.
    for (const ModelRow& row : rows) {
        const auto product = row.build(7);
        SCOPED_TRACE(className(product.get()));
        EXPECT_EQ(product->type(), 2u);
        EXPECT_EQ(product->vendor(), 1u);
        EXPECT_EQ(product->modelCodes(), std::vector<u32>({row.family, row.code}));
        expectCaps(*product, row.caps);
        EXPECT_TRUE(copyKeepsClass(*product));
    }
}

// The eight 240000 models alternate between the 16- and 32-channel goldens.
TEST(RecorderFamilies60000, NetworkRecorders240000)
{
    const Golden k16
        = with(kBlock240000, {{61, line("16 17 18 20 17 16")}, {80, line("0 4 16 16 1 1 2 16 16 16 F")}});
    const Golden k32
        = with(kBlock240000, {{61, line("32 33 34 36 33 32")}, {80, line("0 4 32 32 1 1 2 32 32 32 F")}});
    const ModelRow rows[] = {
        {&make<ZelProductInfo_NVR_Model240001>, 240000, 240001, k16},
        {&make<ZelProductInfo_NVR_Model240002>, 240000, 240002, k32},
        {&make<ZelProductInfo_NVR_Model240003>, 240000, 240003, k16},
        {&make<ZelProductInfo_NVR_Model240004>, 240000, 240004, k32},
        {&make<ZelProductInfo_NVR_Model240005>, 240000, 240005, k16},
        {&make<ZelProductInfo_NVR_Model240006>, 240000, 240006, k32},
        {&make<ZelProductInfo_NVR_Model240007>, 240000, 240007, k16},
        {&make<ZelProductInfo_NVR_Model240008>, 240000, 240008, k32},
    };
    for (const ModelRow& row : rows) {
        const auto product = row.build(7);
        SCOPED_TRACE(className(product.get()));
        EXPECT_EQ(product->modelCodes(), std::vector<u32>({row.family, row.code}));
        expectCaps(*product, row.caps);
        EXPECT_TRUE(copyKeepsClass(*product));
    }
}

// Each case lists only the keys that differ from the same model built at OEM 7; an empty overlay
// means that OEM changes nothing. For 60002, OEM 3 and 200 change keys 62 and 67, OEM 22 and 130
// change key 62 only, and 110 changes key 62 another way.
TEST(RecorderFamilies60000, OemRules)
{
    struct Case {
        std::unique_ptr<ZelProductInfo> (*build)(u32 oem);
        u32 oem;
        Golden changed; // against the same model built with OEM 7
    };
    const Case cases[] = {
        {&make<ZelProductInfo_NVR_Model240001>, 480, {{62, line("2 10 2 0 10 1 4079583")}}},
        {&make<ZelProductInfo_NVR_Model240002>, 140, {{40, line("T T T T T T T F F T F T F T 0 0")}}},
        {&make<ZelProductInfo_NVR_Model240003>, 22, {{40, line("T T T T T T T F F T T F F T 0 1")}}},
        {&make<ZelProductInfo_NVR_Model240004>, 3, {{40, line("T T T T T T T F F T T F F T 0 1")}}},
        {&make<ZelProductInfo_NVR_Model270001>, 3, {{40, line("T T T T T T T T F T T F T F 1 1")}}},
        {&make<ZelProductInfo_NVR_Model270002>, 480, {}},
        {&make<ZelProductInfo_NVR_Model270002>, 140, {}},
        {&make<ZelProductInfo_DVR_Model60002>, 3,
            {{62, line("1 3 1 0 0 0 0")}, {67, line("2 0 2 F T F " + kSearch60002 + " 0")}}},
        {&make<ZelProductInfo_DVR_Model60002>, 200,
            {{62, line("1 3 1 0 0 0 0")}, {67, line("2 0 2 F T F " + kSearch60002 + " 0")}}},
        {&make<ZelProductInfo_DVR_Model60002>, 22, {{62, line("1 3 1 0 0 0 0")}}},
        {&make<ZelProductInfo_DVR_Model60002>, 130, {{62, line("1 3 1 0 0 0 0")}}},
        {&make<ZelProductInfo_DVR_Model60002>, 110, {{62, line("2 1 1 0 0 0 0")}}},
        {&make<ZelProductInfo_DVR_Model60002>, 0, {}},
        {&make<ZelProductInfo_DVR_Model10104>, 480, {}},
        {&make<ZelProductInfo_DVR_Model160001>, 200, {}},
    };
    for (const Case& c : cases) {
        const auto product = c.build(c.oem);
        SCOPED_TRACE(className(product.get()) + " at OEM " + std::to_string(c.oem));
        // Builds a second instance at OEM 7 as the reference, so each case checks a difference
        // rather than a full golden.
        expectCaps(*product, with(capsMap(*c.build(7)), c.changed));
    }
}

const ZelProductInfo_DVR& dvr(const std::unique_ptr<ZelProductInfo>& p)
{
    // A cast to a reference throws std::bad_cast when the product is not a DVR, which fails the
    // test instead of dereferencing null.
    return dynamic_cast<const ZelProductInfo_DVR&>(*p);
}

// A device record with the counts given.
std::vector<Item> deviceRecord(
    u32 cameras, u32 audioIns, u32 audioOuts, u32 alarmIns, u32 alarmOuts, u32 textIns)
{
    // Byte items 1 to 6 in the order of the key-61 line: cameras, audio-ins, audio-outs,
    // alarm-ins, alarm-outs, text-ins.
    return {byte(1, cameras), byte(2, audioIns), byte(3, audioOuts), byte(4, alarmIns), byte(5, alarmOuts),
        byte(6, textIns)};
}

std::vector<Item> accessableRecord(bool tag1, bool tag8)
{
    std::vector<Item> items;
    // All 13 flags are written, with only tags 1 and 8 taken from the arguments.
    for (u8 t = 1; t <= 13; ++t)
        items.push_back(flag(t, t == 1 ? tag1 : t == 8 ? tag8 : false));
    return items;
}

std::vector<Item> adminRecord(bool tag1, u32 tag2, bool tag3)
{
    // Tags 1 to 3 from the arguments; tags 4 to 8 are false or 0.
    return {flag(1, tag1), byte(2, tag2), flag(3, tag3), flag(4, false), flag(5, false), flag(6, false),
        byte(7, 0), byte(8, 0)};
}

std::vector<Item> searchRecord(u32 tag3, std::vector<u32> codes)
{
    // Item 7, the code set, is left out when codes is empty, so the record has no set at all. The
    // empty-set tests rely on this, and OtherFamiliesDoNotCorrect shows it reads as an empty set.
    std::vector<Item> items
        = {byte(1, 2), byte(2, 0), byte(3, tag3), flag(4, false), flag(5, true), flag(6, true)};
    if (!codes.empty())
        items.push_back(dwords(7, codes));
    return items;
}

// Older 60000-family items get their device counts corrected after the read.
TEST(RecorderFamilies60000, CorrectionOfOlderDevices)
{
    // The older 60003: no audio counts, alarm-out 2, Accessable tag 8 true.
    const auto older = ProductItem(2, {60000, 60003})
                           .record(40, accessableRecord(false, true))
                           .record(61, deviceRecord(16, 0, 0, 16, 2, 10))
                           .read();
    ASSERT_NE(older, nullptr);
    // Stored 16 0 0 16 2 10 with tag 8 true reads back as 16 4 1 16 1 10: audio counts filled and
    // alarm-outs set to 1.
    EXPECT_EQ(capsLine(*older, 61), line("16 4 1 16 1 10"));

    struct Case {
        std::vector<u32> codes;
        bool tag8;
        std::vector<u32> counts; // audio-in, audio-out, alarm-out
        std::vector<u32> expected;
    };
    // 60004 with tag 8 true and no audio gets audio 4 and 1; with tag 8 false it keeps 0 and 0. A
    // stored alarm-out of 0 or 2 comes back as 1 in these rows, while the 60003 row with audio-in
    // 1 keeps 1, 0, 3. The bare family and an unknown model 60099 are corrected too.
    const Case cases[] = {
        {{60000, 60004}, true, {0, 0, 0}, {4, 1, 1}},
        {{60000, 60004}, false, {0, 0, 2}, {0, 0, 1}},
        {{60000, 60003}, true, {1, 0, 3}, {1, 0, 3}},
        {{60000, 60001}, true, {0, 0, 2}, {0, 0, 1}},
        {{60000, 60002}, true, {0, 0, 0}, {0, 0, 1}},
        {{60000}, true, {0, 0, 2}, {0, 0, 1}},
        {{60000, 60099}, true, {0, 0, 0}, {0, 0, 1}},
        {{60000, 60005}, true, {0, 0, 1}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(codesText(c.codes));
        const auto p = ProductItem(2, c.codes)
                           .record(40, accessableRecord(false, c.tag8))
                           .record(61, deviceRecord(4, c.counts[0], c.counts[1], 4, c.counts[2], 0))
                           .read();
        ASSERT_NE(p, nullptr);
        const auto& d = dvr(p)._deviceCaps;
        EXPECT_EQ(std::vector<u32>({d._audioIns, d._audioOuts, d._alarmOuts}), c.expected);
    }
}

// After a read, admin tags 2 and 3 are raised to 2 and true for 60001 to 60016, but not for 60017
// or the family alone. Admin tag 1 and text-in tag 1 follow each model as the table lists.
TEST(RecorderFamilies60000, CorrectionRepairsAdminAndTextInForListedModels)
{
    struct Case {
        u32 model;
        bool admin1; // admin tag 1 after reading a record with tags 1 to 3 false/0
        bool repaired; // tags 2 and 3 raised
        u32 textIn; // TextInSearch tag 1 after reading 0 with text-in count 4
    };
    const Case cases[] = {
        {60001, true, true, 2},
        {60002, false, true, 0},
        {60003, true, true, 2},
        {60004, true, true, 2},
        {60005, false, true, 2},
        {60006, false, true, 2},
        {60007, false, true, 0},
        {60008, false, true, 0},
        {60009, false, true, 0},
        {60010, true, true, 2},
        {60011, true, true, 2},
        {60012, false, true, 2},
        {60013, false, true, 2},
        {60014, true, true, 0},
        {60015, true, true, 0},
        {60016, false, true, 2},
        {60017, false, false, 0},
        {60000, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        std::vector<u32> codes = {60000};
        if (c.model != 60000)
            codes.push_back(c.model);
        // Every record stores zeros or false, with a text-in count of 4, so any non-zero value
        // comes from construction or the correction.
        const auto p = ProductItem(2, codes)
                           .record(61, deviceRecord(4, 4, 1, 4, 1, 4))
                           .record(73, adminRecord(false, 0, false))
                           .record(74, {byte(1, 0), flag(2, false), flag(3, false)})
                           .read();
        ASSERT_NE(p, nullptr);
        const auto& admin = dvr(p)._remoteAdminCaps;
        EXPECT_EQ(admin._tag1, c.admin1);
        EXPECT_EQ(admin._tag2, c.repaired ? 2 : 0);
        EXPECT_EQ(admin._tag3, c.repaired);
        EXPECT_EQ(dvr(p)._textInSearchCaps._tag1, c.textIn);
    }
    // Values already set are kept; a text-in count of 0 leaves tag 1 at 0.
    const auto kept = ProductItem(2, {60000, 60001})
                          .record(61, deviceRecord(4, 4, 1, 4, 1, 0))
                          .record(73, adminRecord(true, 3, true))
                          .record(74, {byte(1, 0), flag(2, false), flag(3, false)})
                          .read();
    EXPECT_EQ(dvr(kept)._remoteAdminCaps._tag2, 3);
    EXPECT_EQ(dvr(kept)._textInSearchCaps._tag1, 0);
}

TEST(RecorderFamilies60000, CorrectionFillsAnEmptySearchSetFromTheEventSet)
{
    // The same codes as kSearch60002, the part every filled set starts with.
    const std::set<u32> base = {1, 2, 3, 100, 201, 202, 100002, 200000, 200001, 200003, 400000};
    auto plus = [&](std::set<u32> more) {
        more.insert(base.begin(), base.end());
        return more;
    };
    struct Case {
        std::vector<u32> codes;
        std::vector<u32> events;
        std::vector<u32> stored;
        std::set<u32> expected;
    };
    // An absent search set is refilled with the base plus the event codes among 300 and 300001 to
    // 300004; code 5 is not copied. A stored set such as {7} is kept, and the family alone and
    // 60017 stay empty.
    const Case cases[] = {
        {{60000, 60001}, {300, 300002, 300004, 5}, {}, plus({300, 300002, 300004})},
        {{60000, 60002}, {300001, 300003}, {}, plus({300001, 300003})},
        {{60000, 60014}, {}, {}, base},
        {{60000, 60016}, {300, 300001, 300002, 300003, 300004}, {},
            plus({300, 300001, 300002, 300003, 300004})},
        {{60000, 60001}, {300}, {7}, {7}},
        {{60000}, {300}, {}, {}},
        {{60000, 60017}, {300}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(codesText(c.codes) + " events " + codesText(c.events));
        std::vector<Item> eventItems;
        // Event item 1 is left out when the row has no events, so 60014 still gets the base.
        if (!c.events.empty())
            eventItems.push_back(dwords(1, c.events));
        eventItems.push_back(byte(2, 0));
        const auto p
            = ProductItem(2, c.codes).record(67, searchRecord(2, c.stored)).record(70, eventItems).read();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(dvr(p)._remoteSearchCaps._searchCodes, c.expected);
    }
}

// For 60002, a stored search tag 3 of 2 stays 2 or becomes 1 depending on OEM and on the software
// and build texts. The rows fit this: at OEM 3 or 200 it stays 2 when the software text sorts
// after "4.2.0" or the build sorts after kFamily60000BuildText, and at the other OEMs it always
// becomes 1.
TEST(RecorderFamilies60000, SearchValueOf60002DependsOnVersionBuildAndOem)
{
    const std::u16string constant(kFamily60000BuildText);
    // Built from kFamily60000BuildText, so the rows need no literal build text; back() needs that
    // text to be non-empty.
    const std::u16string above = constant + u"1"; // longer, same start
    std::u16string below = constant;
    // Lowering the last character gives a text that sorts just below the constant.
    below.back() = static_cast<char16_t>(below.back() - 1);
    struct Case {
        u32 oem;
        std::u16string sw;
        std::u16string build;
        u32 expected; // Search tag 3 after reading 2
    };
    const Case cases[] = {
        {3, u"4.2.1", u"", 2},
        {200, u"4.2.1", below, 2},
        {3, u"4.2.0", below, 1},
        {3, u"4.2.0", constant, 1},
        {3, u"4.2.0", above, 2},
        {200, u"", above, 2},
        {3, u"4.10.0", below, 1}, // compared as text: below "4.2.0"
        {3, u"4.2.0 ", u"", 2}, // a longer text with the same start is greater
        {3, u"4.2", u"", 1},
        {130, u"4.2.1", above, 1},
        {22, u"5.0.0", above, 1},
        {0, u"9", above, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("OEM " + std::to_string(c.oem) + " sw " + ZelString(c.sw).toUtf8() + " build "
            + ZelString(c.build).toUtf8());
        const auto p = ProductItem(2, {60000, 60002})
                           .oem(c.oem)
                           .sw(c.sw)
                           .build(c.build)
                           .record(67, searchRecord(2, {1}))
                           .read();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(dvr(p)._remoteSearchCaps._tag3, c.expected);
    }
    // Values other than 2 are left; other models are left.
    const auto three = ProductItem(2, {60000, 60002}).record(67, searchRecord(3, {1})).read();
    EXPECT_EQ(dvr(three)._remoteSearchCaps._tag3, 3u);
    const auto other = ProductItem(2, {60000, 60001}).record(67, searchRecord(2, {1})).read();
    EXPECT_EQ(dvr(other)._remoteSearchCaps._tag3, 2u);
}

// A 60003 written without audio, with tag 8 true, alarm-out 2 and no search codes, is read into
// one built with audio at OEM 0. The counts come back corrected, and the search set is refilled
// from block 60000's event set: the base plus 300 and 300001 to 300004.
TEST(RecorderFamilies60000, StreamReadRunsTheCorrection)
{
    ZelProductInfo_DVR_Model60003 written(7, kName, false);
    written._remoteAccessableCaps._tag8 = true;
    written._deviceCaps._alarmOuts = 2;
    written._remoteSearchCaps._searchCodes.clear();
    ZelProductInfo_DVR_Model60003 read(0, kName, true);
    ByteStream s(streamForm(written));
    read.readFrom(s.stream());
    EXPECT_EQ(capsLine(read, 61), line("16 4 1 16 1 10"));
    EXPECT_EQ(read._remoteSearchCaps._searchCodes,
        std::set<u32>({1, 2, 3, 100, 201, 202, 300, 100002, 200000, 200001, 200003, 300001, 300002, 300003,
            300004, 400000}));
}

// The same damaged records read into every other family stay as stored, since the correction
// belongs to the 60000 family only.
TEST(RecorderFamilies60000, OtherFamiliesDoNotCorrect)
{
    for (const std::vector<u32>& codes : std::vector<std::vector<u32>> {{160000, 160001}, {150000, 150001},
             {10200, 10201}, {10100, 10101}, {140000, 140001}, {270000, 270001}, {240000, 240001}}) {
        SCOPED_TRACE(codesText(codes));
        const auto p = ProductItem(2, codes)
                           .record(61, deviceRecord(4, 0, 0, 4, 0, 4))
                           .record(67, searchRecord(2, {}))
                           .record(73, adminRecord(false, 0, false))
                           .read();
        ASSERT_NE(p, nullptr);
        // Cast to ZelProductInfo_VideoServer, so DVR and NVR classes can be checked through one
        // type.
        const auto& v = dynamic_cast<const ZelProductInfo_VideoServer&>(*p);
        EXPECT_EQ(v._deviceCaps._alarmOuts, 0);
        EXPECT_TRUE(v._remoteSearchCaps._searchCodes.empty());
        EXPECT_EQ(v._remoteAdminCaps._tag2, 0);
        EXPECT_EQ(v._remoteSearchCaps._tag4, false);
    }
}

TEST(RecorderFamilies60000, FactoryWiring)
{
    // Codes without their own class here, such as 60014 and 10211, resolve to their family class
    // with only the family code.
    const WiringCase cases[] = {
        {2, {60000}, &typeid(ZelProductInfo_DVR_Family60000), {60000}},
        {2, {60000, 60014}, &typeid(ZelProductInfo_DVR_Family60000), {60000}},
        {2, {60000, 60001}, &typeid(ZelProductInfo_DVR_Model60001), {60000, 60001}},
        {2, {60000, 60002}, &typeid(ZelProductInfo_DVR_Model60002), {60000, 60002}},
        {2, {60000, 60016}, &typeid(ZelProductInfo_DVR_Model60016), {60000, 60016}},
        {2, {160000, 160002}, &typeid(ZelProductInfo_DVR_Model160002), {160000, 160002}},
        {2, {160000}, &typeid(ZelProductInfo_DVR_Family160000), {160000}},
        {2, {150000}, &typeid(ZelProductInfo_DVR_Family150000), {150000}},
        {2, {150000, 150003}, &typeid(ZelProductInfo_DVR_Model150003), {150000, 150003}},
        {2, {10200}, &typeid(ZelProductInfo_DVR_Family10200), {10200}},
        {2, {10200, 10202}, &typeid(ZelProductInfo_DVR_Model10202), {10200, 10202}},
        {2, {10200, 10211}, &typeid(ZelProductInfo_DVR_Family10200), {10200}},
        {2, {10100}, &typeid(ZelProductInfo_DVR_Family10100), {10100}},
        {2, {10100, 10104}, &typeid(ZelProductInfo_DVR_Model10104), {10100, 10104}},
        {2, {140000}, &typeid(ZelProductInfo_DVR_Family140000), {140000}},
        {2, {140000, 140001}, &typeid(ZelProductInfo_DVR_Model140001), {140000, 140001}},
        {2, {270000}, &typeid(ZelProductInfo_NVR_Family270000), {270000}},
        {2, {270000, 270002}, &typeid(ZelProductInfo_NVR_Model270002), {270000, 270002}},
        {2, {240000}, &typeid(ZelProductInfo_NVR_Family240000), {240000}},
        {2, {240000, 240008}, &typeid(ZelProductInfo_NVR_Model240008), {240000, 240008}},
    };
    for (const WiringCase& c : cases)
        EXPECT_TRUE(checkWiring(c));
    // The factory passes the audio flag true.
    const auto built = createVideoServerProductInfo({150000, 150002}, 0, kName);
    EXPECT_EQ(capsLine(*built, 61), line("16 4 1 16 16 16"));
}

} // namespace
