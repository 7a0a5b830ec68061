/*
 * Tests the video decoder and keyboard product classes. Each model is built with preset capability
 * records, and reading an archive item or a stream picks the class from the type and model codes.
 * Stored records replace the matching defaults, and admin tags 2 and 4 are raised for the models
 * but not for the family object. Copies keep their class. The string constants hold the expected
 * caps text for each record, and lines() joins them into the full text that capsText gives.
 */
#include "DeviceModel/Catalog/DecodersAndKeyboards.h"

#include "support/CatalogTestKit.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace Tavo::Testing;

namespace {

// Decoder preset D, record by record.
const std::string kAccessableD = "1=true 2=true 3=false 4=false 5=true 6=false 7=false 8=false 9=false "
                                 "10=false 11=true 12=false 13=false "
                                 "14=false 15=0 16=0";
// Differs from the constructed admin record only in 2=2 and 4=true. These are the values the
// correction raises to. No tag 9 appears in this record's text.
const std::string kAdminD
    = "1=false 2=2 3=false 4=true 5=false 6=false 7=0 8=0 10=false 11=0 12=1 13=0 14=0 15=5";
// The category's own records, as constructed.
const std::string kAccessableNone
    = "1=false 2=false 3=false 4=false 5=false 6=false 7=false 8=false 9=false 10=false 11=false 12=false "
      "13=false 14=false 15=0 16=0";
// The admin record as a fresh RemoteAdminCaps holds it: tag 12 starts at 1 and tag 15 at 5, and
// everything else is zero or false.
const std::string kAdminRecordDefaults
    = "1=false 2=0 3=false 4=false 5=false 6=false 7=0 8=0 10=false 11=0 12=1 13=0 14=0 15=5";
// The keyboard category's defaults.
const std::string kAccessableKeyboard
    = "1=false 2=true 3=false 4=false 5=true 6=false 7=false 8=false 9=false 10=false 11=false 12=false "
      "13=false 14=false 15=0 16=0";
// Identical to kAdminD, because keyboards get the same raised tags 2 and 4.
const std::string kAdminKeyboard
    = "1=false 2=2 3=false 4=true 5=false 6=false 7=0 8=0 10=false 11=0 12=1 13=0 14=0 15=5";

// Ends every record with a newline, including the last, to match capsText.
std::string lines(std::initializer_list<std::string> records)
{
    std::string text;
    for (const std::string& r : records)
        text += r + "\n";
    return text;
}

TEST(DecodersAndKeyboards, ModelsCarryTheirPresetAndFunctionValue)
{
    const ZelString name(u"D");
    const ZelProductInfo_VideoDecoder_Model70001 d1(5, name);
    const ZelProductInfo_VideoDecoder_Model70002 d2(5, name);
    const ZelProductInfo_Keyboard_Model80001 k(5, name);
    const ZelProductInfo_VideoDecoder_Family70000 family(5, name);

    struct Row {
        const ZelProductInfo& product;
        u32 type;
        std::vector<u32> codes;
        std::string caps;
    };
    // Decoders keep admin caps under key 63 and a function value under 62. The keyboard uses 60
    // for a single value of 999 and 61 for admin. The family object carries empty codec lists, a
    // function value of 0 and default admin tags.
    const Row rows[] = {
        {d1, 3, {70000, 70001},
            lines({"40: " + kAccessableD, "41: 1=0", "60: 1=[(1=1 3=false) (1=3 3=true) (1=4 3=true)]",
                "61: 1=[(1=1)]", "62: 1=1", "63: " + kAdminD})},
        {d2, 3, {70000, 70002},
            lines({"40: " + kAccessableD, "41: 1=0", "60: 1=[(1=1 3=false) (1=3 3=true) (1=4 3=true)]",
                "61: 1=[(1=1)]", "62: 1=1024", "63: " + kAdminD})},
        {family, 3, {70000},
            lines({"40: " + kAccessableNone, "41: 1=0", "60: 1=[]", "61: 1=[]", "62: 1=0",
                "63: " + kAdminRecordDefaults})},
        {k, 4, {80000, 80001},
            lines({"40: " + kAccessableKeyboard, "41: 1=0", "60: 1=999", "61: " + kAdminKeyboard})},
    };
    for (const Row& row : rows) {
        // Names the class in any failure message, so a failing row can be identified.
        SCOPED_TRACE(className(&row.product));
        EXPECT_EQ(row.product.type(), row.type);
        EXPECT_EQ(row.product.vendor(), 1u);
        EXPECT_EQ(row.product.oem(), 5u);
        EXPECT_EQ(row.product.modelCodes(), row.codes);
        EXPECT_EQ(capsText(row.product), row.caps);
    }
}

// Admin tags 2 and 4 as a peer stores them.
std::vector<Item> admin(u32 tag2, bool tag4)
{
    // Only tags 1 to 5 are stored. Tag 2 is a byte and the rest are flags, so later tags keep
    // their defaults.
    return {flag(1, false), byte(2, tag2), flag(3, false), flag(4, tag4), flag(5, false)};
}

TEST(DecodersAndKeyboards, CorrectionRaisesAdminTagsOfTheModelsOnly)
{
    struct Row {
        u32 type;
        std::vector<u32> codes;
        u8 adminKey;
        u32 storedTag2;
        bool storedTag4;
        const std::type_info& expected;
        u32 tag2;
        bool tag4;
    };
    // Each row stores tag 2 and tag 4 and expects them raised to 2 and true only where they hold
    // zero or false. Row {3, false} becomes {3, true}, because each tag is raised on its own.
    const Row rows[] = {
        {3, {70000, 70002}, 63, 0, false, typeid(ZelProductInfo_VideoDecoder_Model70002), 2, true},
        {3, {70000, 70001}, 63, 0, false, typeid(ZelProductInfo_VideoDecoder_Model70001), 2, true},
        // Never lowered.
        {3, {70000, 70001}, 63, 1, true, typeid(ZelProductInfo_VideoDecoder_Model70001), 1, true},
        {3, {70000, 70001}, 63, 3, false, typeid(ZelProductInfo_VideoDecoder_Model70001), 3, true},
        // The family object and an unknown model are not corrected.
        {3, {70000}, 63, 0, false, typeid(ZelProductInfo_VideoDecoder_Family70000), 0, false},
        {3, {70000, 70009}, 63, 0, false, typeid(ZelProductInfo_VideoDecoder_Family70000), 0, false},
        {4, {80000, 80001}, 61, 0, false, typeid(ZelProductInfo_Keyboard_Model80001), 2, true},
        {4, {80000, 80001}, 61, 1, false, typeid(ZelProductInfo_Keyboard_Model80001), 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(codesText(row.codes) + " stored tag 2 = " + std::to_string(row.storedTag2));
        // Builds an archive item with the type and model codes, stores the admin record under the
        // category's key, and reads a product from it.
        const auto product = ProductItem(row.type, row.codes)
                                 .record(row.adminKey, admin(row.storedTag2, row.storedTag4))
                                 .read();
        ASSERT_NE(product, nullptr);
        ASSERT_EQ(typeid(*product), row.expected);
        const std::string line = capsLine(*product, row.adminKey);
        // Compares only tags 1 to 4, the text before " 5=". The remaining tags are checked
        // elsewhere.
        EXPECT_EQ(line.substr(0, line.find(" 5=")),
            "1=false 2=" + std::to_string(row.tag2) + " 3=false 4=" + (row.tag4 ? "true" : "false"));
    }
}

TEST(DecodersAndKeyboards, StoredRecordsReplaceDefaultsAndAbsentOnesKeepThem)
{
    // No key 62: the model's function value stands; the codec maps are read (the item holds them).
    const auto d = ProductItem(3, {70000, 70002})
                       .record(60, {objects(1, {{byte(1, 2), flag(3, true)}})})
                       .record(61, {objects(1, {})})
                       .read();
    ASSERT_NE(d, nullptr);
    // No record 62 is stored, so the model's preset 1024 stands.
    EXPECT_EQ(capsLine(*d, 62), "1=1024");
    // The stored list replaces all three preset codec entries. It is not merged with them.
    EXPECT_EQ(capsLine(*d, 60), "1=[(1=2 3=true)]");
    // An empty stored list also replaces the preset single entry.
    EXPECT_EQ(capsLine(*d, 61), "1=[]");
    // Nothing is stored under 63, so the preset admin text stands, already at 2 and true.
    EXPECT_EQ(capsLine(*d, 63), kAdminD);

    const auto stored = ProductItem(3, {70000, 70002}).record(62, {dword(1, 7)}).read();
    EXPECT_EQ(capsLine(*stored, 62), "1=7");

    const auto k = ProductItem(4, {80000, 80001}).record(60, {dword(1, 12)}).read();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(capsLine(*k, 60), "1=12");
    // Without a stored record, the keyboard's preset 999 is read back.
    EXPECT_EQ(capsLine(*ProductItem(4, {80000, 80001}).read(), 60), "1=999");

    // The family object carries no preset: its codec maps stay empty unless the item has them.
    const auto family = ProductItem(3, {70000}).read();
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(capsLine(*family, 60), "1=[]");
}

TEST(DecodersAndKeyboards, StreamReadIsCorrectedAsTheArchiveRead)
{
    // The sent objects have tags 2 and 4 lowered to 0 and false before serializing. The read
    // values can therefore only come from the correction.
    ZelProductInfo_VideoDecoder_Model70002 sent(0, ZelString(u"S"));
    sent._remoteAdminCaps._tag2 = 0;
    sent._remoteAdminCaps._tag4 = false;
    ZelProductInfo_Keyboard_Model80001 sentKeyboard(0, ZelString(u"S"));
    sentKeyboard._remoteAdminCaps._tag2 = 0;
    sentKeyboard._remoteAdminCaps._tag4 = false;

    ZelProductInfo_VideoDecoder_Model70002 d(0, ZelString());
    ByteStream ds(streamForm(sent));
    // Reading a stream raises tags 2 and 4 just as reading an archive item does.
    d.readFrom(ds.stream());
    EXPECT_EQ(d._remoteAdminCaps._tag2, 2);
    EXPECT_TRUE(d._remoteAdminCaps._tag4);

    ZelProductInfo_Keyboard_Model80001 k(0, ZelString());
    ByteStream ks(streamForm(sentKeyboard));
    k.readFrom(ks.stream());
    EXPECT_EQ(k._remoteAdminCaps._tag2, 2);
    EXPECT_TRUE(k._remoteAdminCaps._tag4);

    // The family object of 70000 is not corrected, in a stream either.
    ZelProductInfo_VideoDecoder_Family70000 family(0, ZelString());
    // The family object is sent with its defaults of 0 and false and receives them unchanged.
    ByteStream fs(streamForm(ZelProductInfo_VideoDecoder_Family70000(0, ZelString(u"S"))));
    family.readFrom(fs.stream());
    EXPECT_EQ(family._remoteAdminCaps._tag2, 0);
    EXPECT_FALSE(family._remoteAdminCaps._tag4);
}

TEST(DecodersAndKeyboards, ModelsCopyWholeFamiliesCopyPlain)
{
    ZelProductInfo_VideoDecoder_Model70001 d(3, ZelString(u"D"));
    // Both fields are moved off their preset values before the copy check.
    d._functionCaps._value = 77;
    d._videoCodecInfo._codecs.clear();
    EXPECT_TRUE(copyKeepsClass(d));
    EXPECT_TRUE(copyKeepsClass(ZelProductInfo_VideoDecoder_Model70002(3, ZelString(u"D"))));
    EXPECT_TRUE(copyKeepsClass(ZelProductInfo_Keyboard_Model80001(3, ZelString(u"K"))));
    EXPECT_TRUE(copyIsPlain(ZelProductInfo_VideoDecoder_Family70000(3, ZelString(u"F"))));
}

} // namespace
