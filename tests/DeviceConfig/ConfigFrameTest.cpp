// The configuration frame: category and result trees, the binding of configurations, the
// schedule tail, and the shared list rules as seen through the frame's own classes.
#include "DeviceConfig/BaseConfig.h"
#include "DeviceConfig/ConfigurationCategory.h"
#include "DeviceConfig/ConfigurationModifyResult.h"
#include "DeviceConfig/GeneralScheduleItem.h"
#include "DeviceConfig/RemoteControlConfig.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelMemoryStream.h"
#include "support/ConfigArchiveText.h"
#include "support/ConfigTableSuite.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tavo;
using namespace KestromTest;

namespace {

using Category = ConfigurationCategory::Category;
using Result = ConfigurationModifyResult::Result;

// Writes the object as item 1 of a fresh archive and returns every byte of the stream, archive
// header included, so results compare against whole hand-laid archives.
Bytes writtenAsItem1(const ZelObject& object)
{
    ZelMemoryStream stream(256, true);
    ZelArchive archive;
    archive.attach(stream, true);
    archive.writeObject(1, object);
    return contents(stream);
}

// ASSERT_TRUE in a void helper returns from this helper only and the calling test carries on, so
// callers check what was read themselves.
void readItem1(Bytes bytes, ZelObject& object)
{
    ZelMemoryStream stream(bytes.data(), u32(bytes.size()), u32(bytes.size()));
    ZelArchive archive;
    archive.attach(stream, false);
    ASSERT_TRUE(archive.readObject(1, object));
}

// Children are held through shared pointers, so appendChild is given one built here.
std::shared_ptr<Category> node(u8 id)
{
    return std::make_shared<Category>(id);
}

// A fresh archive holding, as item 1, a category list with node 12 whose one child is 1. Laid out
// by hand from the format: header, root, then the items in the order they are appended.
const Bytes kOneNodeOneChild = cat({archiveHeader(30), archiveItem(1, 0, 0, 40), // 30: the list
    archiveItem(1, 0, 0, 50), // 40: its item 1, the node array
    archiveItem(1, 7, 64, 4), le32(1), // 50: count 1
    archiveItem(2, 0, 0, 74), // 64: node 12
    archiveItem(1, 3, 85, 1), {12}, // 74: id
    archiveItem(2, 0, 0, 95), // 85: the children
    archiveItem(1, 7, 109, 4), le32(1), // 95: count 1
    archiveItem(2, 0, 0, 119), // 109: child
    archiveItem(1, 3, 0, 1), {1}}); // 119: id 1

} // namespace

TEST(ConfigurationCategory, WritesAndReadsTheHandMadeTree)
{
    // Each item header spans 10 bytes (30 to 40, 40 to 50), so the last item at 119 plus its
    // 1-byte id ends at 130.
    ASSERT_EQ(kOneNodeOneChild.size(), 130u);
    ConfigurationCategory list;
    Category top(12);
    top.appendChild(node(1));
    list.append(top);
    // The writer must reproduce every offset and link of the hand-made bytes, not only the same
    // values.
    EXPECT_EQ(writtenAsItem1(list), kOneNodeOneChild);

    // Reading the hand-made bytes into a fresh list rebuilds the one node and its one childless
    // child.
    ConfigurationCategory read;
    readItem1(kOneNodeOneChild, read);
    ASSERT_EQ(read.nodes.size(), 1u);
    EXPECT_EQ(read.nodes[0].id, 12);
    ASSERT_EQ(read.nodes[0].children.size(), 1u);
    EXPECT_EQ(read.nodes[0].children[0]->id, 1);
    EXPECT_TRUE(read.nodes[0].children[0]->children.empty());
}

TEST(ConfigurationCategory, EmptyListWritesNothingAndReadingNothingKeepsTheNodes)
{
    // An empty list writes no item at all, not even a count of 0.
    EXPECT_EQ(objectText(ConfigurationCategory()), "");
    ConfigurationCategory list;
    list.append(Category(3));
    // With no items to read, the list that was there is left as it was.
    readObjectText(list, "");
    ASSERT_EQ(list.nodes.size(), 1u);
    EXPECT_EQ(list.nodes[0].id, 3);
}

// Children of a node are replaced by fresh nodes on every read that carries them; the top-level
// list is read over in place.
TEST(ConfigurationCategory, TreeNodeReadRules)
{
    struct Case {
        const char* what;
        const char* stored; // the items of one node
        std::vector<u8> childIds;
    };
    // In the third case the second element, 3{}, carries no id and keeps the 0 a fresh node starts
    // with; in the last, item 7 is unknown and item 3 is not the child array, so the old children
    // stay.
    const Case cases[] = {
        {"child array absent keeps the children", "1:U8=4", {7, 8}},
        {"count 0 empties", "1:U8=4 2{1:U32=0}", {}},
        {"count n gives n fresh nodes", "1:U8=4 2{1:U32=2 2{1:U8=9} 3{}}", {9, 0}},
        {"unknown items are ignored", "1:U8=4 7:U32=1 3{1:U8=1}", {7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same node: children 7 and 8, with 8 holding a child 5, so a
        // node read over in place would still show that grandchild.
        Category n(1);
        n.appendChild(node(7));
        n.appendChild(node(8));
        n.children[1]->appendChild(node(5));
        // Copies share child nodes, so the checks on this copy after the read show that the read
        // put new pointers in rather than writing into the shared nodes.
        const Category copyBefore = n;

        readObjectText(n, c.stored);
        EXPECT_EQ(n.id, 4);
        std::vector<u8> ids;
        for (const auto& child : n.children)
            ids.push_back(child->id);
        EXPECT_EQ(ids, c.childIds);
        // Only the count-2 case: its second child sits where node 8 and its child 5 were, and must
        // come back childless.
        if (c.childIds == std::vector<u8> {9, 0}) {
            EXPECT_TRUE(n.children[1]->children.empty()) << "a fresh node, not the old one read over";
        }

        ASSERT_EQ(copyBefore.children.size(), 2u);
        EXPECT_EQ(copyBefore.children[0]->id, 7);
        EXPECT_EQ(copyBefore.children[1]->id, 8);
        EXPECT_EQ(copyBefore.children[1]->children.size(), 1u);
    }
}

TEST(ConfigurationCategory, TopLevelNodesAreReadOverInPlace)
{
    ConfigurationCategory list;
    Category first(3);
    first.appendChild(node(1));
    list.append(first);
    const ConfigurationCategory copy = list;
    // Copying the list copies the child pointers, so both lists point at the same child.
    EXPECT_EQ(copy.nodes[0].children[0], list.nodes[0].children[0]) << "copies share child nodes";

    // The first stored node lacks its child array: it keeps the children of the node it is read
    // over; the second is new.
    readObjectText(list, "1{1:U32=2 2{1:U8=5} 3{1:U8=6}}");
    // Count 2 against one existing node: node 0 is read over and keeps child 1 because its element
    // has no array, and node 1 is appended fresh.
    ASSERT_EQ(list.nodes.size(), 2u);
    EXPECT_EQ(list.nodes[0].id, 5);
    ASSERT_EQ(list.nodes[0].children.size(), 1u);
    EXPECT_EQ(list.nodes[0].children[0]->id, 1);
    EXPECT_EQ(list.nodes[1].id, 6);
    EXPECT_TRUE(list.nodes[1].children.empty());

    // A count of 0 empties the top-level list too.
    readObjectText(list, "1{1:U32=0}");
    EXPECT_TRUE(list.nodes.empty());
}

TEST(ConfigurationModifyResult, WritesAndReadsItsTree)
{
    ConfigurationModifyResult results;
    // The first argument becomes the id and the second the value, as the text below shows.
    Result top(12, 1);
    top.appendChild(std::make_shared<Result>(2, 7));
    results.append(top);
    // A result node writes its id as item 1, its value as item 2 and its children as item 3, one
    // key later than a category node's children.
    const std::string text = "1{1:U32=1 2{1:U8=12 2:U8=1 3{1:U32=1 2{1:U8=2 2:U8=7}}}}";
    EXPECT_EQ(objectText(results), text);

    ConfigurationModifyResult read;
    readObjectText(read, text);
    ASSERT_EQ(read.nodes.size(), 1u);
    EXPECT_EQ(read.nodes[0].value, 1);
    ASSERT_EQ(read.nodes[0].children.size(), 1u);
    EXPECT_EQ(read.nodes[0].children[0]->id, 2);
    EXPECT_EQ(read.nodes[0].children[0]->value, 7);

    // A default result with no children writes no child array.
    EXPECT_EQ(objectText(Result()), "1:U8=0 2:U8=0");
    Result keeps(1, 1);
    keeps.appendChild(std::make_shared<Result>(3, 3));
    // Without item 3 the child stays; only a count of 0 under item 3 empties it.
    readObjectText(keeps, "1:U8=4 2:U8=5");
    EXPECT_EQ(keeps.children.size(), 1u);
    readObjectText(keeps, "3{1:U32=0}");
    EXPECT_TRUE(keeps.children.empty());
}

TEST(BaseConfig, BindingCopiesTheChildIdsAndOutlivesTheList)
{
    RemoteControlConfig config;
    // Before any bind the config reports 255 as its category and version 1.
    EXPECT_EQ(config.categoryId(), 255);
    EXPECT_EQ(config.version(), 1u);
    EXPECT_FALSE(config.isBound());
    {
        auto list = std::make_unique<ConfigurationCategory>();
        Category n(11);
        n.appendChild(node(2));
        n.appendChild(node(1));
        list->append(n);
        // The resize below moves the nodes and the scope end destroys the list, so the checks
        // after it pass only if bind kept its own copy of the id and child ids.
        config.bind(list->nodes[0]);
        list->nodes.resize(100); // the nodes move
    }
    EXPECT_TRUE(config.isBound());
    EXPECT_EQ(config.categoryId(), 11);
    EXPECT_EQ(config.subCategoryIds(), (std::vector<u8> {2, 1}));

    // Copying the config carries the bound ids with it.
    const RemoteControlConfig copy = config;
    EXPECT_EQ(copy.categoryId(), 11);
    EXPECT_EQ(copy.subCategoryIds(), (std::vector<u8> {2, 1}));

    // unbind returns to the unbound 255 and drops the child ids.
    config.unbind();
    EXPECT_EQ(config.categoryId(), 255);
    EXPECT_TRUE(config.subCategoryIds().empty());
    EXPECT_FALSE(config.isBound());
}

TEST(GeneralScheduleItem, ValuesTakeTheTopItemIds)
{
    GeneralScheduleItem s;
    // The three schedule values sit on keys 253, 254 and 255; unset, they write 255, 0 and 0.
    EXPECT_EQ(objectText(s), "253:U8=255 254:U32=0 255:U32=0");
    readObjectText(s, "253:U8=1 254:U32=2 255:U32=3");
    EXPECT_EQ(objectText(s), "253:U8=1 254:U32=2 255:U32=3");
    s.resetSchedule();
    EXPECT_EQ(objectText(s), "253:U8=255 254:U32=0 255:U32=0");
}

// An item of the right key but another type throws out of readFrom; what was read before stays.
TEST(ConfigArchive, WrongTypeThrowsAndKeepsWhatWasRead)
{
    RemoteControlConfig c;
    try {
        // Item 1 is read into value1; item 2 carries a U16 where a U8 is read, which throws, so
        // item 3 is never reached.
        readObjectText(c, "1:U8=7 2:U16=1 3:U8=9");
        FAIL() << "no exception";
    } catch (const ZelException& e) {
        EXPECT_EQ(e.code(), ZelArchive::WrongType);
    }
    // value1 keeps the 7 read before the throw, value2 its 0 and value3 its default 5.
    EXPECT_EQ(c.value1, 7);
    EXPECT_EQ(c.value2, 0);
    EXPECT_EQ(c.value3, 5);
}

// The remote-control configuration as the frame's one ordinary class: its bytes laid out by hand.
TEST(RemoteControlConfig, DefaultBytes)
{
    Bytes expected = cat({archiveHeader(30), archiveItem(1, 0, 0, 40)});
    // Defaults of items 1 to 6 in key order.
    const u8 values[] = {0, 0, 5, 8, 1, 0};
    for (u8 key = 1; key <= 6; ++key) {
        const u32 position = u32(expected.size());
        // Each item is a 10-byte header and a 1-byte value, 11 bytes in all; the next link points
        // just past it, and the sixth item ends the chain with 0.
        const u32 next = key == 6 ? 0 : position + 11;
        expected = cat({expected, archiveItem(key, 3, next, 1), {values[key - 1]}});
    }
    // 40 bytes of header and root item, then six items of 11 bytes: 40 + 66 = 106.
    ASSERT_EQ(expected.size(), 106u);
    EXPECT_EQ(writtenAsItem1(RemoteControlConfig()), expected);
}

namespace {

// Each entry gives a name, a factory, the text a default object writes, and a text whose values
// differ; the ConfigTable suite runs over each.
const ConfigCase kFrameCases[] = {
    {"RemoteControlConfig", make<RemoteControlConfig>, "1:U8=0 2:U8=0 3:U8=5 4:U8=8 5:U8=1 6:U8=0",
        "1:U8=11 2:U8=12 3:U8=13 4:U8=14 5:U8=15 6:U8=16"},
    {"ConfigurationCategory", make<ConfigurationCategory>, "",
        "1{1:U32=2 2{1:U8=3 2{1:U32=1 2{1:U8=2}}} 3{1:U8=12}}"},
    {"Category", make<Category>, "1:U8=0", "1:U8=14 2{1:U32=2 2{1:U8=1} 3{1:U8=5 2{1:U32=1 2{1:U8=9}}}}"},
    {"ConfigurationModifyResult", make<ConfigurationModifyResult>, "",
        "1{1:U32=1 2{1:U8=3 2:U8=1 3{1:U32=1 2{1:U8=2 2:U8=0}}}}"},
    {"Result", make<Result>, "1:U8=0 2:U8=0", "1:U8=4 2:U8=200"},
    {"GeneralScheduleItem", make<GeneralScheduleItem>, "253:U8=255 254:U32=0 255:U32=0",
        "253:U8=1 254:U32=4000000000 255:U32=7"},
};

} // namespace

// One ConfigTable instance per entry, named by configCaseName.
INSTANTIATE_TEST_SUITE_P(Frame, ConfigTable, ::testing::ValuesIn(kFrameCases), configCaseName);

// Above 254 elements an object array is split into groups of 255 under group keys 2, 3, ...
TEST(ConfigurationCategory, LongListUsesTheGroupedForm)
{
    std::string elements;
    ConfigurationCategory list;
    for (int i = 1; i <= 255; ++i) {
        list.append(Category(u8(i)));
        // Element i is written under key i inside the group and holds id i.
        elements += (i == 1 ? "" : " ") + std::to_string(i) + "{1:U8=" + std::to_string(i) + "}";
    }
    // 255 elements: the count, then one group under key 2 holding keys 1 to 255.
    const std::string text = "1{1:U32=255 2{" + elements + "}}";
    EXPECT_EQ(objectText(list), text);

    ConfigurationCategory read;
    readObjectText(read, text);
    // Read back from the grouped form, the 255 nodes come out in order.
    ASSERT_EQ(read.nodes.size(), 255u);
    EXPECT_EQ(read.nodes[0].id, 1);
    EXPECT_EQ(read.nodes[254].id, 255);
}
