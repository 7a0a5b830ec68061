// Setup capability tree (built from model codes, read from a peer, shared on assignment) and the
// valid-value records with their shared lists.
#include "DeviceConfig/ZelSetupCapability.h"
#include "DeviceConfig/ZelSetupValidValue.h"
#include "support/ConfigArchiveText.h"
#include "support/ConfigTableSuite.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace Tavo;
using namespace KestromTest;

namespace {

// A product whose model-code list is given whole, the family first.
class CodedProduct : public ZelProductInfo {
public:
    // The first code becomes the family code passed to the base constructor and the rest are
    // appended in order as model codes, so codes must hold at least one value.
    explicit CodedProduct(const std::vector<u32>& codes)
        : ZelProductInfo(1, 1, codes.front(), 0, ZelString(u"coded"))
    {
        for (size_t i = 1; i < codes.size(); ++i)
            appendModelCode(codes[i]);
    }
};

// Wraps a CodedProduct in a shared pointer to const, the form ZelSetupCapability takes as its peer
// product.
std::shared_ptr<const ZelProductInfo> product(const std::vector<u32>& codes)
{
    return std::make_shared<CodedProduct>(codes);
}

// "5{2{1},6}": the children of a node, depth first.
std::string shape(const ZelSetupCapability& node)
{
    // Joins sibling ids with commas and braces a child's own children only when it has any, so a
    // leaf shows as its bare id.
    std::string text;
    for (const auto& child : node.children) {
        if (!text.empty())
            text += ",";
        text += std::to_string(child->id);
        if (!child->children.empty())
            text += "{" + shape(*child) + "}";
    }
    return text;
}

// The two trees the model codes produce: the extended one has root children 5, 13 and 14, the
// name-service one children 5 and 4 under a single... no: root children 5 only, with 5 holding
// 2{1} and 4.
const std::string kExtended = "5{2{1},6,10{1},11},13{2},14{2}";
const std::string kNameService = "5{2{1},4}";

std::string in(const std::string& text)
{
    return "{" + text + "}";
}

// The plain forms leave out item 3, the raw bytes of a value, and items 8 to 10, the lists of a
// record.
const std::string kValue = R"(1:U8=0 2:STR="")";
const std::string kRecord
    = "1:U8=0 2:U8=0 3" + in(kValue) + " 4" + in(kValue) + " 5" + in(kValue) + R"( 6:STR="" 7:U32=0)";
const std::string kValueSample = R"(1:U8=3 2:STR="v" 3:BIN=0a0b)";
// Item 10 holds two nested records, the first with a list of three values.
const std::string kNestedFirst = R"(1:U8=11 2:U8=12 3)" + in(kValue) + " 4" + in(kValue) + " 5" + in(kValue)
    + R"( 6:STR="n" 7:U32=1 8{1:U32=3 2{1:U8=1 2:STR="a"} 3{1:U8=2 2:STR="b" 3:BIN=ff} 4{1:U8=0 2:STR=""}})";
// Item 4 holds a value whose bytes are present but empty, written as "3:BIN=", which the plain
// form never has.
const std::string kRecordSample = R"(1:U8=1 2:U8=2 3{1:U8=0 2:STR="a" 3:BIN=01} 4{1:U8=0 2:STR="" 3:BIN=} 5)"
    + in(kValueSample) + R"( 6:STR="t" 7:U32=7 8{1:U32=1 2{1:U8=0 2:STR="x"}} 9{1:U32=1 2)" + in(kRecord)
    + "} 10{1:U32=2 2" + in(kNestedFirst) + " 3" + in(kRecord) + "}";

const ConfigCase kCases[] = {
    {"ZelSetupCapability", make<ZelSetupCapability>, "1:U8=0",
        "1:U8=0 2{1:U32=2 2{1:U8=5 2{1:U32=1 2{1:U8=2}}} 3{1:U8=13}}"},
    {"ZelSetupValidValue_Value", make<ZelSetupValidValue::Value>, kValue, kValueSample},
    {"ZelSetupValidValue", make<ZelSetupValidValue>, kRecord, kRecordSample},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Setup, ConfigTable, ::testing::ValuesIn(kCases), configCaseName);

// By the expected trees, 210000 adds the extended tree and the scan goes on, 180000 adds the
// name-service tree and stops, and 50000 adds the extended tree and stops. The cases fit a scan
// from the last code back to the family: {180000, 210000} yields extended then name-service, while
// {210000, 180000} stops at 180000.
TEST(ZelSetupCapability, TreeFollowsTheModelCodes)
{
    struct Case {
        const char* what;
        std::optional<std::vector<u32>> codes; // none: no product
        std::string tree;
    };
    const Case cases[] = {
        {"own model 50000", std::vector<u32> {1000, 50000}, kExtended},
        {"50000 behind 210000: the extended tree twice", std::vector<u32> {50000, 210000},
            kExtended + "," + kExtended},
        {"210000 then 180000", std::vector<u32> {180000, 210000}, kExtended + "," + kNameService},
        {"180000 stops before 210000", std::vector<u32> {210000, 180000}, kNameService},
        {"50000 stops the scan", std::vector<u32> {180000, 50000}, kExtended},
        {"family 210000 alone", std::vector<u32> {210000, 7}, kExtended},
        {"no code of interest", std::vector<u32> {1000, 2000}, ""},
        {"no product", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case with no codes passes a null product, which must give a root with no children.
        const auto peer = c.codes ? product(*c.codes) : nullptr;
        const ZelSetupCapability root(peer);
        EXPECT_EQ(root.id, 0);
        EXPECT_EQ(shape(root), c.tree);
        if (!root.children.empty()) {
            // The first child and the node two levels under it (5, then 2, then 1 in either tree)
            // must hold the same product pointer as the root's peer.
            EXPECT_EQ(root.children[0]->product(), peer);
            EXPECT_EQ(root.children[0]->children[0]->children[0]->product(), peer);
        }
    }
}

TEST(ZelSetupCapability, BuiltTreeArchiveForm)
{
    // Family code 50000 alone gives the extended tree; the root's children are item 2 with count
    // 3, and each node writes its id as item 1 and its own children as a nested list in item 2.
    const ZelSetupCapability root(product({50000}));
    EXPECT_EQ(objectText(root),
        "1:U8=0 2{1:U32=3 "
        "2{1:U8=5 2{1:U32=4 2{1:U8=2 2{1:U32=1 2{1:U8=1}}} 3{1:U8=6} 4{1:U8=10 2{1:U32=1 2{1:U8=1}}} "
        "5{1:U8=11}}} "
        "3{1:U8=13 2{1:U32=1 2{1:U8=2}}} "
        "4{1:U8=14 2{1:U32=1 2{1:U8=2}}}}");
}

TEST(ZelSetupCapability, ReadRules)
{
    const auto peer = product({1000, 50000});
    struct Case {
        const char* what;
        std::string stored;
        u8 id;
        std::string tree;
    };
    const Case cases[] = {
        {"no children item keeps the built tree", "1:U8=0", 0, kExtended},
        {"count 0 leaves no children", "1:U8=4 2{1:U32=0}", 4, ""},
        {"the peer's tree replaces the built one", "2{1:U32=2 2{1:U8=9 2{1:U32=1 2{1:U8=3}}} 3{1:U8=8}}", 0,
            "9{3},8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a tree built for model 50000 and keeps a copy of it before the
        // read.
        ZelSetupCapability root(peer);
        const ZelSetupCapability before = root;
        readObjectText(root, c.stored);
        EXPECT_EQ(root.id, c.id);
        EXPECT_EQ(shape(root), c.tree);
        // The copy shares child nodes with root, so its still showing the extended tree means a
        // read replaces root's child pointers instead of changing the shared nodes.
        EXPECT_EQ(shape(before), kExtended) << "a copy keeps the nodes it shares";
        // When the read supplies children, the new nodes carry no product, unlike built ones.
        if (c.tree != kExtended) {
            for (const auto& child : root.children)
                EXPECT_EQ(child->product(), nullptr) << "read nodes are fresh";
        }
    }
}

TEST(ZelSetupCapability, AssignmentSharesTheChildren)
{
    const auto peer = product({50000});
    const ZelSetupCapability source(peer);
    ZelSetupCapability target;
    target.id = 4;
    // Assignment copies the id (4 becomes 0) and the product.
    target = source;
    EXPECT_EQ(target.id, 0);
    EXPECT_EQ(target.product(), peer);
    ASSERT_EQ(target.children.size(), 3u);
    // Children are shared, not cloned: both trees point at the same first child node.
    EXPECT_EQ(target.children[0].get(), source.children[0].get());
}

TEST(ZelSetupValidValue, ValueRawBytes)
{
    ZelSetupValidValue::Value value;
    readObjectText(value, R"(1:U8=2 2:STR="x")");
    // isEmpty looks only at the raw bytes: items 1 and 2 are set yet no bytes have been read.
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(objectText(value), R"(1:U8=2 2:STR="x")");

    // A read with only item 3 keeps items 1 and 2 from the earlier read.
    readObjectText(value, "3:BIN=0102");
    EXPECT_FALSE(value.isEmpty());
    EXPECT_EQ(objectText(value), R"(1:U8=2 2:STR="x" 3:BIN=0102)");
    // A second read replaces the bytes.
    readObjectText(value, "3:BIN=03");
    EXPECT_EQ(objectText(value), R"(1:U8=2 2:STR="x" 3:BIN=03)");
    // An empty byte string is still written, as "3:BIN=".
    readObjectText(value, "3:BIN=");
    EXPECT_EQ(objectText(value), R"(1:U8=2 2:STR="x" 3:BIN=)");

    // Copies hold their own bytes.
    ZelSetupValidValue::Value copy = value;
    // setRaw on the original leaves the copy's empty byte string as it was.
    value.setRaw("\x07", 1);
    EXPECT_EQ(objectText(copy), R"(1:U8=2 2:STR="x" 3:BIN=)");
}

TEST(ZelSetupValidValue, AssignmentSharesEntriesThatALaterReadNeverChanges)
{
    ZelSetupValidValue first;
    readObjectText(first, kRecordSample);
    ZelSetupValidValue second;
    // Assignment makes second point at the same value and record objects as first, so the element
    // pointers compare equal.
    second = first;
    ASSERT_EQ(second.values.size(), 1u);
    EXPECT_EQ(second.values[0].get(), first.values[0].get());
    EXPECT_EQ(second.records10[0].get(), first.records10[0].get());
    EXPECT_EQ(objectText(second), kRecordSample);

    // List 8 with count 2 and list 10 with count 1 build new elements rather than reading over the
    // shared ones, so first still writes kRecordSample; item 7 comes last in the text, and list 9,
    // absent, keeps its one record.
    readObjectText(second, R"(8{1:U32=2 2{2:STR="new"} 3{1:U8=4}} 10{1:U32=1 2{1:U8=99}} 7:U32=70)");
    EXPECT_EQ(objectText(first), kRecordSample);
    EXPECT_EQ(second.values.size(), 2u);
    EXPECT_EQ(second.records10.size(), 1u);
    EXPECT_EQ(second.records10[0]->code1, 99);
    EXPECT_EQ(second.records10[0]->values.size(), 0u) << "a fresh record, not the shared one read over";
    EXPECT_EQ(second.records9.size(), 1u) << "an absent list stays";
}
