// Configuration archives come from peers: forged counts and deep nesting must fail with the
// archive's error before anything is sized from them. The largest single allocation made during
// each read is recorded.
#include "DeviceConfig/ConfigArchive.h"
#include "DeviceConfig/ConfigurationCategory.h"
#include "DeviceConfig/VideoConfig.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelString.h"
#include "support/AllocationProbe.h"
#include "support/ConfigArchiveText.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

using namespace Tavo;
using namespace KestromTest;

namespace {

// A count of 4294967295 U32 elements would need over 17 GB; keeping every single allocation under
// 64 KiB shows nothing was sized from a forged count.
constexpr std::size_t kSmallAllocation = 64 * 1024;

// One member of every list form the toolkit reads.
class AllForms : public ZelObject {
public:
    ~AllForms() override { }
    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& a) const override;
    void readFrom(ZelArchive& a) override;

    // One table of keys and members drives both writeAll and readAll, so both directions use the
    // same keys.
    static constexpr auto items()
    {
        return cfg::items(cfg::item<1>(&AllForms::numbers), cfg::item<2>(&AllForms::texts),
            cfg::item<3>(&AllForms::bytes), cfg::map<4, 5, cfg::MapRule::KeyDriven>(&AllForms::table),
            cfg::map<6, 7, cfg::MapRule::EqualCounts>(&AllForms::textTable),
            cfg::map<8, 9, cfg::MapRule::ValueDriven>(&AllForms::wideTable), cfg::item<10>(&AllForms::nodes));
    }

    std::vector<u32> numbers;
    std::vector<ZelString> texts;
    ByteSet bytes;
    std::map<u8, u16> table;
    std::map<u16, ZelString> textTable;
    std::map<u32, u32> wideTable;
    std::vector<std::shared_ptr<ConfigurationCategory::Category>> nodes;
};

void AllForms::writeTo(ZelArchive& a) const
{
    cfg::writeAll(a, *this, items());
}
void AllForms::readFrom(ZelArchive& a)
{
    cfg::readAll(a, *this, items());
}

// count claims 0xFFFFFFFF elements; data holds what is given
std::string forgedNumbers(int key, const char* data = "01020304")
{
    // The BIN data is 4 bytes by default, far short of the count.
    return std::to_string(key) + "{1:U32=4294967295 2:BIN=" + data + "}";
}

std::string forgedObjects(int key)
{
    // One empty element under key 2 while the count claims 4294967295.
    return std::to_string(key) + "{1:U32=4294967295 2{}}";
}

std::string deepCategory(int levels)
{
    std::string text = "1:U8=1";
    // Each pass wraps the text as the only child of a new node; deepCategory(1) is "1:U8=1
    // 2{1:U32=1 2{1:U8=1}}", so levels counts the edges below the root.
    for (int i = 0; i < levels; ++i)
        text = "1:U8=1 2{1:U32=1 2{" + text + "}}";
    return text;
}

} // namespace

TEST(HostileConfigArchive, ForgedCountsAndDeepNestingAreRefusedBeforeAllocation)
{
    struct Case {
        const char* what;
        std::string stored;
        std::optional<i32> code; // none: any ZelException
    };
    // Keys under the value-driven rule with no value array fail as MissingItem rather than
    // Malformed; the 40-level tree, wrapped in list 10, only has to throw some ZelException.
    const Case cases[] = {
        {"number list", forgedNumbers(1), ZelArchive::Malformed},
        {"number list whose data is short of the count", "1{1:U32=3 2:BIN=0102}", ZelArchive::Malformed},
        {"object list", forgedObjects(2), ZelArchive::Malformed},
        {"byte set", forgedNumbers(3), ZelArchive::Malformed},
        {"map keys", forgedNumbers(4) + " 5:U16[]=1", ZelArchive::Malformed},
        {"map values", "4:U8[]=1 " + forgedNumbers(5), ZelArchive::Malformed},
        {"map of texts", "6:U16[]=1 " + forgedObjects(7), ZelArchive::Malformed},
        {"value-driven map", forgedNumbers(8) + " " + forgedNumbers(9), ZelArchive::Malformed},
        {"value-driven map without values", "8:U32[]=1", ZelArchive::MissingItem},
        {"tree list", forgedObjects(10), ZelArchive::Malformed},
        {"tree nested 40 levels", "10{1:U32=1 2{" + deepCategory(40) + "}}", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AllForms object;
        // A marker in member 1 that cases not touching key 1 must leave alone.
        object.numbers = {5};
        // Reset per case, so each bound measures that read alone.
        largestAllocation = 0;
        try {
            readObjectText(object, c.stored);
            ADD_FAILURE() << "no exception";
        } catch (const ZelException& e) {
            if (c.code) {
                EXPECT_EQ(e.code(), *c.code);
            }
        }
        EXPECT_LT(largestAllocation.load(), kSmallAllocation);
        // Texts starting with '1' hit key 1 or key 10; both are skipped here.
        if (c.stored.front() != '1') {
            EXPECT_EQ(object.numbers, std::vector<u32> {5}) << "members not read keep their values";
        }
    }
}

// A list of count elements, each holding a list (under innerKey) that claims 254 elements and
// carries none; 254 is the most a list holds without its groups.
std::string listsOfAbsentElements(int key, int count, int innerKey)
{
    // listsOfAbsentElements(10, 2, 2) gives "10{1:U32=2 2{2{1:U32=254}} 3{2{1:U32=254}}}".
    std::string text = std::to_string(key) + "{1:U32=" + std::to_string(count);
    for (int i = 0; i < count; ++i)
        text += " " + std::to_string(i + 2) + "{" + std::to_string(innerKey) + "{1:U32=254}}";
    return text + "}";
}

TEST(HostileConfigArchive, NestedListsOfAbsentElementsCannotMultiplyWhatAReadAllocates)
{
    struct Case {
        const char* what;
        // Each case supplies its own read because the two cases fill different object types.
        std::function<void(const std::string&)> read;
        std::string stored;
    };
    const Case cases[] = {
        {"tree list of tree lists",
            [](const std::string& t) {
                AllForms o;
                readObjectText(o, t);
            },
            listsOfAbsentElements(10, 200, 2)},
        {"object list of object lists",
            [](const std::string& t) {
                VideoConfig::PrivacyMask o;
                readObjectText(o, t);
            },
            listsOfAbsentElements(1, 200, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 200 elements of 34 bytes each: a few kilobytes claiming 50800 elements.
        const std::size_t inputBytes = archiveBytes(c.stored).size();
        totalAllocation = 0;
        try {
            c.read(c.stored);
            ADD_FAILURE() << "no exception";
        } catch (const ZelException& e) {
            EXPECT_EQ(e.code(), ZelArchive::Malformed);
        }
        // A read that reserved 254 slots for each of the 200 inner lists would break this bound of
        // 64 bytes per input byte.
        EXPECT_LT(totalAllocation.load(), 64 * inputBytes);
    }

    // Lists of lists whose elements are all there still read.
    AllForms tree;
    readObjectText(tree, "10{1:U32=2 2{2{1:U32=2 2{1:U8=3} 3{1:U8=4}}} 3{2{1:U32=1 2{1:U8=5}}}}");
    ASSERT_EQ(tree.nodes.size(), 2u);
    EXPECT_EQ(tree.nodes[0]->children.size(), 2u);
    EXPECT_EQ(tree.nodes[1]->children.size(), 1u);
}

TEST(HostileConfigArchive, TreeDepthIsLimited)
{
    // The guards stay alive in the vector, so kMaxTreeDepth of them fill the depth count and one
    // more must throw from its constructor.
    std::vector<std::unique_ptr<cfg::TreeDepthGuard>> levels;
    for (u32 i = 0; i < cfg::kMaxTreeDepth; ++i)
        levels.push_back(std::make_unique<cfg::TreeDepthGuard>());
    try {
        cfg::TreeDepthGuard tooDeep;
        FAIL() << "no exception";
    } catch (const ZelException& e) {
        EXPECT_EQ(e.code(), ZelArchive::Malformed);
    }
    // Destroying the guards lowers the count, so a new guard constructs again.
    levels.clear();
    cfg::TreeDepthGuard again; // the count unwinds

    // A legitimate tree a few levels deep reads.
    ConfigurationCategory::Category root;
    readObjectText(root, deepCategory(20));
    int depth = 0;
    // Following first children down from the root: 20 wraps give 20 steps.
    for (auto* n = &root; !n->children.empty(); n = n->children[0].get())
        ++depth;
    EXPECT_EQ(depth, 20);
}
