// Device info with its disks, and the registry tree.
#include "DeviceConfig/ZelDeviceInfo.h"
#include "DeviceConfig/ZelDiskInfo.h"
#include "DeviceConfig/ZelRegistryTree.h"
#include "support/ConfigArchiveText.h"
#include "support/ConfigTableSuite.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace KestromTest;

namespace {

// Default disk text, and a sample with every item changed.
const std::string kDisk = R"(1:U32=1 2:STR="" 3:STR="")";
const std::string kDiskSample = R"(1:U32=2 2:STR="sda" 3:STR="ok")";

// The registry root is built with id 0, which matches its default text 1:U8=0.
std::unique_ptr<ZelObject> makeRoot()
{
    return std::make_unique<ZelRegistryTree>(0);
}

// A default device info writes only item 1. The disk list item appears only in the sample, where
// it holds two disks.
const ConfigCase kCases[] = {
    {"ZelDiskInfo", make<ZelDiskInfo>, kDisk, kDiskSample},
    {"ZelDeviceInfo", make<ZelDeviceInfo>, "1:U32=1",
        "1:U32=5 2{1:U32=2 2{" + kDiskSample + "} 3{" + kDisk + "}}"},
    {"ZelRegistryTree", makeRoot, "1:U8=0", "1:U8=9 2{1:U32=2 2{1:U8=3 2{1:U32=1 2{1:U8=4}}} 3{1:U8=0}}"},
    {"ZelRegistryTree_SubTree", make<ZelRegistryTree::SubTree>, "1:U8=0", "1:U8=200 2{1:U32=1 2{1:U8=1}}"},
};

// Ids of a node's direct children, in order.
std::vector<u8> childIds(const ZelRegistryTree& node)
{
    std::vector<u8> ids;
    for (const auto& child : node.children)
        ids.push_back(child->id);
    return ids;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(DeviceInfo, ConfigTable, ::testing::ValuesIn(kCases), configCaseName);

TEST(ZelDeviceInfo, DiskListReadRules)
{
    struct Case {
        const char* what;
        std::string stored;
        size_t disks;
    };
    const Case cases[] = {
        {"absent item keeps the disks", "1:U32=3", 2},
        {"count 0 keeps the disks", "2{1:U32=0}", 2},
        {"count 1 gives one disk", "2{1:U32=1 2{1:U32=7}}", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZelDeviceInfo info;
        // Two disks, the first one named, so each case shows whether the list kept its length and
        // whether the first disk was read over in place.
        info.disks.resize(2);
        info.disks[0].text2 = ZelString(u"sda");
        // An absent list item or a count of 0 keeps both disks. A count of 1 shrinks the list to
        // one, and the first disk keeps its name because only item 1 of that disk is read.
        readObjectText(info, c.stored);
        ASSERT_EQ(info.disks.size(), c.disks);
        EXPECT_EQ(info.disks[0].text2, ZelString(u"sda")) << "read over in place";
    }
}

TEST(ZelRegistryTree, AddChildAppendsInOrderOnRootsAndChildren)
{
    ZelRegistryTree root(0);
    // Duplicate ids are allowed. Children are written under keys 2, 3, 4 after the count 1:U32=3,
    // in the order they were added.
    root.addChild(7);
    auto three = root.addChild(3);
    root.addChild(7);
    three->addChild(1);
    EXPECT_EQ(objectText(root), "1:U8=0 2{1:U32=3 2{1:U8=7} 3{1:U8=3 2{1:U32=1 2{1:U8=1}}} 4{1:U8=7}}");
    // A node without children writes only its id.
    EXPECT_EQ(objectText(ZelRegistryTree(12)), "1:U8=12");
}

TEST(ZelRegistryTree, ChildrenAreFreshOnEveryRead)
{
    struct Case {
        const char* what;
        std::string stored;
        std::vector<u8> ids;
    };
    const Case cases[] = {
        {"absent item keeps the children", "1:U8=5", {7, 8}},
        {"count 0 empties", "1:U8=5 2{1:U32=0}", {}},
        {"count 2 gives two fresh children", "1:U8=5 2{1:U32=2 2{} 3{1:U8=9}}", {0, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZelRegistryTree root(1);
        root.addChild(7)->addChild(6);
        root.addChild(8);
        // A copy taken before the read, to check that the read does not reach the copy's nodes.
        const ZelRegistryTree before = root;
        readObjectText(root, c.stored);
        EXPECT_EQ(root.id, 5);
        EXPECT_EQ(childIds(root), c.ids);
        // The child read from an empty container has id 0 and no children, even though the earlier
        // child at that position had child 6.
        if (c.ids.size() == 2 && c.ids[0] == 0) {
            EXPECT_TRUE(root.children[0]->children.empty());
        }
        // The read builds new child nodes rather than overwriting the old ones, so the copy still
        // sees 7 and 8, and 6 under 7.
        EXPECT_EQ(childIds(before), (std::vector<u8> {7, 8})) << "a copy keeps its children";
        EXPECT_EQ(childIds(*before.children[0]), (std::vector<u8> {6}));
    }
}
