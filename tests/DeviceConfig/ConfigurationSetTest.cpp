// The configuration set: its archive form, the version table, the binding of the configurations
// to the category list, assignment and a full round trip.
#include "DeviceConfig/ConfigurationSet.h"
#include "ConfigTestKit.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelMemoryStream.h"
#include "support/ConfigArchiveText.h"
#include "support/ConfigTableSuite.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <utility>

using namespace Tavo;
using namespace KestromTest;

namespace {

using Category = ConfigurationCategory::Category;

// Default version table in the order the archive writes it, item 2 before item 1. Item 5 is never
// written. Item 3 holds the network entry, which is 17 on a fresh table and is the value
// entryFor(5) returns.
const std::string kVersions = "2:U32=1 1:U32=1 3:U32=17 4:U32=1 6:U32=1 7:U32=2 8:U32=1 9:U32=1 10:U32=1 "
                              "11:U32=1 12:U32=2";
// Each sample value is its key times ten plus one, for example 3:U32=31, so a value read into the
// wrong slot shows at once.
const std::string kVersionsSample = "2:U32=21 1:U32=11 3:U32=31 4:U32=41 6:U32=61 7:U32=71 8:U32=81 9:U32=91 "
                                    "10:U32=101 11:U32=111 12:U32=121";
// An empty value record, a zero byte and an empty string, used for items 3, 4 and 5 of the valid
// values.
const std::string kEmptyValue = R"({1:U8=0 2:STR=""})";
const std::string kValidValues
    = "1:U8=0 2:U8=0 3" + kEmptyValue + " 4" + kEmptyValue + " 5" + kEmptyValue + R"( 6:STR="" 7:U32=0)";
// A default set binds no configuration, so only the fixed items are written: an empty category
// list 255, the version table 2, the valid values 253 and capability 200 with only its id.
const std::string kEmptySet = "255{} 2{" + kVersions + "} 253{" + kValidValues + "} 200{1:U8=0}";
// Default text of the system configuration's sub-category 2, used to find that container inside a
// written set.
const std::string kNtp = R"(1:STR="" 2:U16=0 3:BOOL=false 4:BOOL=false 5:BOOL=false)";

// Rows for the shared ConfigTable suite: a name, a factory, the default text and a sample text. In
// the set sample the list selects category 11, so the remote control container 11{...} is written
// after 253 and before 200.
const ConfigCase kCases[] = {
    {"ConfigurationSet_Version", make<ConfigurationSet::Version>, kVersions, kVersionsSample},
    {"ConfigurationSet", make<ConfigurationSet>, kEmptySet,
        "255{1{1:U32=1 2{1:U8=11}}} 2{" + kVersionsSample + "} 253{" + kValidValues
            + "} 11{1:U8=1 2:U8=2 3:U8=3 4:U8=4 5:U8=5 6:U8=6} 200{1:U8=0 2{1:U32=1 2{1:U8=5}}}"},
};

// Nodes are appended in the order given. That order matters: bindCategories writes the
// configurations in list order, and a later node with the same id wins.
ConfigurationCategory categoryList(std::initializer_list<Category> nodes)
{
    ConfigurationCategory list;
    for (const Category& node : nodes)
        list.append(node);
    return list;
}

// The keys of the items at the top of an archive text.
std::vector<int> topKeys(const std::string& text)
{
    // Braces outside quoted strings track the nesting depth. A key is taken only at depth 0 and at
    // the start of the text or after a space, so digits after '=' or ',' and everything inside
    // containers are skipped. For example, "255{} 2{1:U32=1} 3:U8=4" gives 255, 2, 3.
    std::vector<int> keys;
    int depth = 0;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"')
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == '{')
            ++depth;
        else if (c == '}')
            --depth;
        else if (depth == 0 && std::isdigit(static_cast<unsigned char>(c))
            && (i == 0 || text[i - 1] == ' ')) {
            // stoi reads only the leading digits and stops at the ':' or '{' that follows the key.
            keys.push_back(std::stoi(text.substr(i)));
        }
    }
    return keys;
}

// Pairs one configuration of a set with the category id it should be bound to, so a check can run
// over all of them.
struct Bound {
    const char* name;
    u8 categoryId;
    const BaseConfig* config;
};

// The twelve configurations with their category ids 3 to 14. The pointers refer into the set, so
// the set must outlive the returned vector.
std::vector<Bound> configurations(const ConfigurationSet& set)
{
    return {{"system", 3, &set.system}, {"camera", 4, &set.camera}, {"network", 5, &set.network},
        {"users", 6, &set.users}, {"audio alarm", 7, &set.audioAlarm}, {"audio", 8, &set.audio},
        {"alarm out", 9, &set.alarmOut}, {"display", 10, &set.display},
        {"remote control", 11, &set.remoteControl}, {"recording", 12, &set.recording},
        {"event", 13, &set.event}, {"video", 14, &set.video}};
}

// A product info carrying one given model code, used as the peer product a set is constructed
// with.
class CodedProduct : public ZelProductInfo {
public:
    explicit CodedProduct(u32 family, u32 model)
        : ZelProductInfo(1, 1, family, 0, ZelString(u"coded"))
    {
        appendModelCode(model);
    }
};

} // namespace

// Instantiates the shared table suite over kCases, naming each test after its case.
INSTANTIATE_TEST_SUITE_P(Set, ConfigTable, ::testing::ValuesIn(kCases), configCaseName);

// The bytes of a default set under key 1 of a fresh archive, from the archive's layout: 432
// bytes, container 255 at offset 40 (next 50, no child), container 200 at 411 (first child 421).
TEST(ConfigurationSet, EmptySetBytes)
{
    ZelMemoryStream out(512, true);
    ZelArchive archive;
    archive.attach(out, true);
    archive.writeObject(1, ConfigurationSet());
    const Bytes bytes = contents(out);
    ASSERT_EQ(bytes.size(), 432u);
    // Item headers are a key byte, a type byte, a four-byte next offset, then four bytes of size
    // or first-child offset, all little-endian. Key 1 has next 0 and its first child at 0x28 = 40.
    EXPECT_EQ(Bytes(bytes.begin() + 30, bytes.begin() + 40), hex("01 00 00 00 00 00 28 00 00 00"));
    // Container 255 at offset 40 has its next item at 0x32 = 50 and a first-child offset of 0, so
    // it has no children.
    EXPECT_EQ(Bytes(bytes.begin() + 40, bytes.begin() + 50), hex("FF 00 32 00 00 00 00 00 00 00"));
    EXPECT_EQ(bytes[50], 0x02);
    EXPECT_EQ(bytes[214], 0xFD);
    // Key 0xC8 = 200 is the last item, with next 0 and its first child at 0x01A5 = 421.
    EXPECT_EQ(Bytes(bytes.begin() + 411, bytes.begin() + 421), hex("C8 00 00 00 00 00 A5 01 00 00"));
}

TEST(ConfigurationSet, ConfigurationsFollowTheCategoryList)
{
    ConfigurationSet set;
    // The list names 12 before 3, and the expected key order below follows the list, not the
    // category ids.
    set.categories = categoryList({categoryNode(12, {}), categoryNode(3, {2})});
    set.bindCategories();
    const std::string text = objectText(set);
    EXPECT_EQ(topKeys(text), std::vector<int>({255, 2, 253, 12, 3, 200}));
    // Recording is bound with no sub-categories and writes an empty container. System with
    // sub-category 2 writes only that sub-category.
    EXPECT_NE(text.find(" 12{} 3{2{" + kNtp + "}} 200"), std::string::npos) << text;

    // Ids that name no configuration select nothing.
    ConfigurationSet none;
    // None of ids 1, 2, 15, 200 and 255 is in the range 3 to 14 that configurations() covers.
    none.categories = categoryList({categoryNode(1, {1}), categoryNode(2, {1}), categoryNode(15, {1}),
        categoryNode(200, {1}), categoryNode(255, {1})});
    none.bindCategories();
    EXPECT_EQ(topKeys(objectText(none)), std::vector<int>({255, 2, 253, 200}));
    for (const Bound& b : configurations(none))
        EXPECT_FALSE(b.config->isBound()) << b.name;
}

TEST(ConfigurationSet, EachCategoryBindsItsConfigurationOnly)
{
    // For each id from 3 to 14, only the matching configuration is bound. Every other
    // configuration reports category id 255, the unbound value.
    for (u8 id = 3; id <= 14; ++id) {
        SCOPED_TRACE(int(id));
        ConfigurationSet set;
        set.categories = categoryList({categoryNode(id, {1, 2})});
        set.bindCategories();
        for (const Bound& b : configurations(set)) {
            EXPECT_EQ(b.config->isBound(), b.categoryId == id) << b.name;
            EXPECT_EQ(b.config->categoryId(), b.categoryId == id ? id : 255) << b.name;
        }
    }
}

// A category listed twice: the later node's sub-categories are the ones written, twice into the
// same container.
TEST(ConfigurationSet, LaterNodeOfACategoryWins)
{
    ConfigurationSet set;
    set.categories = categoryList({categoryNode(3, {1}), categoryNode(3, {2})});
    set.bindCategories();
    EXPECT_EQ(set.system.subCategoryIds(), std::vector<u8>({2}));
    const std::string text = objectText(set);
    // Category 3 appears only once among the top keys, even though the list holds it twice.
    EXPECT_EQ(topKeys(text), std::vector<int>({255, 2, 253, 3, 200}));
    EXPECT_NE(text.find(" 3{2{" + kNtp + "}} 200"), std::string::npos) << text;
}

TEST(ConfigurationSet, ReadBindsThenReadsWithTheVersionTable)
{
    ConfigurationSet set;
    // Set before the read to show that the event version comes from the reader, not from the
    // version table read.
    set.version.event = 5;
    set.network.rtsp.value2 = 9; // kept: rtsp is not selected
    set.camera.bind(categoryNode(4, {1})); // stale: 4 is not in the list read
    readObjectText(set,
        "255{1{1:U32=3 2{1:U8=13 2{1:U32=1 2{1:U8=2}}} 3{1:U8=7} 4{1:U8=5 2{1:U32=1 2{1:U8=16}}}}} "
        "2{3:U32=20 5:U32=99 2:U32=4} "
        "13{2{1:U16=4}} 7{1{1:U32=1 2{2:BOOL=true}}} 5{16{3:U16=3} 9{2:U32=2}} 3{1{2:U32=2}}");

    EXPECT_EQ(set.event.version(), 5u) << "the reader's own event entry";
    EXPECT_EQ(set.audioAlarm.version(), 1u) << "no entry";
    EXPECT_EQ(set.network.version(), 20u);
    // Camera is absent from the list read, so it keeps version 1 even though the table read
    // carries 4 for it, as the next check shows.
    EXPECT_EQ(set.camera.version(), 1u) << "not selected";
    EXPECT_EQ(set.version.camera, 4u);
    EXPECT_EQ(set.version.entry5, 1u) << "item 5 is no entry";

    EXPECT_EQ(set.event.motion.value1, 4);
    ASSERT_EQ(set.audioAlarm.schedule.size(), 1u);
    EXPECT_EQ(set.network.masterSlave.value3, 3);
    // Container 5 also carries sub-category 9, but only 16 is selected, so rtsp keeps the 9 it was
    // given before the read.
    EXPECT_EQ(set.network.rtsp.value2, 9u) << "sub-category not selected";
    EXPECT_EQ(set.system.general.value2, 0u) << "category not selected";

    EXPECT_EQ(set.event.subCategoryIds(), std::vector<u8>({2}));
    EXPECT_EQ(set.network.subCategoryIds(), std::vector<u8>({16}));
    EXPECT_EQ(set.audioAlarm.categoryId(), 7);
    EXPECT_FALSE(set.camera.isBound()) << "bindings are cleared before rebinding";
}

TEST(ConfigurationSet, ArchiveWithoutCategoriesKeepsTheListAndReadsWhatItSelects)
{
    ConfigurationSet set;
    set.categories = categoryList({categoryNode(11, {})});
    // With no item 255 the existing list stays in force. The read binds remote control to 11 and
    // skips container 3, which the list does not select.
    readObjectText(set, "11{1:U8=9} 3{1{2:U32=2}}");
    ASSERT_EQ(set.categories.nodes.size(), 1u);
    EXPECT_EQ(set.remoteControl.value1, 9);
    EXPECT_EQ(set.remoteControl.categoryId(), 11);
    EXPECT_EQ(set.system.general.value2, 0u);
}

TEST(ConfigurationSet, VersionTable)
{
    ConfigurationSet::Version version;
    version.event = 7;
    // Item 5 is read past and not written back, and the event field is not part of the table text,
    // so it keeps 7.
    readObjectText(version, "5:U32=99 " + kVersionsSample);
    EXPECT_EQ(objectText(version), kVersionsSample);
    EXPECT_EQ(version.event, 7u);
    // Sample item 6 (61) lands in entry5, so key numbers and entry names do not line up.
    EXPECT_EQ(version.entry5, 61u);

    const ConfigurationSet::Version defaults;
    EXPECT_EQ(defaults.event, 2u);
    // entryFor maps a category id to its table field: 13 gives the event field (2 by default), 5
    // gives the network field (17), and 7 and 2 have no entry and give null.
    EXPECT_EQ(*defaults.entryFor(13), 2u);
    EXPECT_EQ(*defaults.entryFor(5), 17u);
    EXPECT_EQ(*defaults.entryFor(12), 1u);
    EXPECT_EQ(*defaults.entryFor(14), 2u);
    EXPECT_EQ(defaults.entryFor(7), nullptr);
    EXPECT_EQ(defaults.entryFor(2), nullptr);
}

TEST(ConfigurationSet, AccountChangesNeverTravel)
{
    ConfigurationSet set;
    // The account changes hold a user name that must not appear in the written text.
    set.accountChanges.userChanges.resize(1);
    set.accountChanges.userChanges[0].user.text2 = ZelString(u"operator");
    set.categories = categoryList({categoryNode(6, {})});
    set.bindCategories();
    const std::string text = objectText(set);
    EXPECT_EQ(topKeys(text), std::vector<int>({255, 2, 253, 6, 200}));
    EXPECT_EQ(text.find("operator"), std::string::npos);

    const std::string before = objectText(set.accountChanges);
    // The read replaces the user list from container 6 but leaves the account changes exactly as
    // they were.
    readObjectText(set, "255{1{1:U32=1 2{1:U8=6}}} 6{1{1:U32=1 2{2:STR=\"someone\"}}}");
    EXPECT_EQ(objectText(set.accountChanges), before);
    EXPECT_EQ(set.users.users.size(), 1u);
}

// After assignment every selected configuration refers to the destination's own list; a
// configuration the new list does not select is unbound.
TEST(ConfigurationSet, AssignmentRebindsToItsOwnList)
{
    const auto peer = std::make_shared<CodedProduct>(1000, 50000);
    ConfigurationSet target;
    target.categories = categoryList({categoryNode(5, {1})});
    target.bindCategories();
    {
        auto source = std::make_unique<ConfigurationSet>(peer);
        source->categories = categoryList({categoryNode(3, {2, 1})});
        source->bindCategories();
        source->system.ntp.value2 = 123;
        // Assignment copies the list and capability from source, then rebinds target's
        // configurations against target's own copy of the list.
        target = *source;
        EXPECT_EQ(target.categories.nodes[0].children[0].get(), source->categories.nodes[0].children[0].get())
            << "the copied list shares its child nodes";
        // The capability's child nodes are shared in the same way as the category nodes.
        EXPECT_EQ(target.capability.children[0].get(), source->capability.children[0].get());
    }
    // Target's earlier binding to 5 is dropped because the assigned list does not name 5.
    EXPECT_FALSE(target.network.isBound());
    EXPECT_EQ(target.system.subCategoryIds(), std::vector<u8>({2, 1}));
    // The peer product is carried over as the same shared object.
    EXPECT_EQ(target.peerProduct, peer);
    const std::string text = objectText(target);
    EXPECT_NE(text.find(" 3{2{1:STR=\"\" 2:U16=123 "), std::string::npos) << text;

    // The copy constructor gives the same text and the same binding as the assigned set.
    const ConfigurationSet copy(target);
    EXPECT_EQ(objectText(copy), text);
    EXPECT_EQ(copy.system.categoryId(), 3);
}

TEST(ConfigurationSet, CapabilityComesFromThePeerUntilThePeerSendsItsOwn)
{
    const auto peer = std::make_shared<CodedProduct>(1000, 50000);
    ConfigurationSet set(peer);
    EXPECT_EQ(set.peerProduct, peer);
    // A set built from this peer product starts with a capability of three children.
    ASSERT_EQ(set.capability.children.size(), 3u);
    // A read without item 200 leaves the capability taken from the peer.
    readObjectText(set, "255{}");
    EXPECT_EQ(set.capability.children.size(), 3u);
    // An item 200 replaces it with the peer's own tree, here one child with id 14.
    readObjectText(set, "200{1:U8=0 2{1:U32=1 2{1:U8=14}}}");
    ASSERT_EQ(set.capability.children.size(), 1u);
    EXPECT_EQ(set.capability.children[0]->id, 14);
}

// Every category selected with every sub-category, non-default values throughout: what a set
// writes, a fresh set reads back and writes again unchanged.
TEST(ConfigurationSet, FullSetRoundTrips)
{
    ConfigurationSet set(std::make_shared<CodedProduct>(210000, 180000));
    // Builds a node with sub-categories 1 to count, so each category below is selected with all of
    // its sub-categories, for example 20 for network.
    auto all = [](u8 id, u8 count) {
        Category node(id);
        for (u8 sub = 1; sub <= count; ++sub)
            node.appendChild(std::make_shared<Category>(sub));
        return node;
    };
    set.categories = categoryList({all(3, 2), all(4, 2), all(5, 20), all(6, 0), all(7, 0), all(8, 0),
        all(9, 0), all(10, 0), all(11, 0), all(12, 4), all(13, 10), all(14, 5)});
    set.bindCategories();
    set.version.network = 18;
    set.system.ntp.value2 = 2;
    set.camera.ptz.value3 = 3;
    set.network.lan.table = {{7, 70}, {3, 30}};
    set.network.mail.text9 = ZelString(u"pw");
    set.users.users.resize(2);
    set.audioAlarm.texts.push_back(ZelString(u"siren"));
    set.audio.value1 = 8;
    set.alarmOut.value1 = 9;
    set.display.set1 = {1, 2};
    set.remoteControl.value6 = 11;
    set.recording.general.value2 = 12;
    set.event.motion.gridWidth = 3;
    set.event.motion.gridHeight = 2;
    // The entry is sized 3 x 2 to match the section, so its six cells are packed when written.
    set.event.motion.items.assign(1, EventConfig::Motion::MotionItem(3, 2));
    set.event.motion.items[0].grid = {1, 0, 0, 0, 0, 1};
    set.event.audio.items.resize(2);
    set.event.audio.items[0].value7 = 7;
    set.video.streaming.value13 = 14;
    set.validValues.values.push_back(std::make_shared<ZelSetupValidValue::Value>(0, ZelString(u"v")));
    set.validValues.records10.push_back(std::make_shared<ZelSetupValidValue>());
    set.validValues.value3.setRaw("\x01\x02", 2);

    const std::string written = objectText(set);
    ConfigurationSet read;
    readObjectText(read, written);
    // Written, read into a fresh set and written again, the text must be identical.
    EXPECT_EQ(objectText(read), written);

    EXPECT_EQ(read.network.version(), 18u);
    EXPECT_EQ(read.network.lan.table, set.network.lan.table);
    EXPECT_EQ(read.event.motion.items[0].grid, set.event.motion.items[0].grid);
    EXPECT_EQ(read.event.audio.items.size(), 2u);
    EXPECT_EQ(read.display.set1, set.display.set1);
    EXPECT_EQ(read.capability.children.size(), set.capability.children.size());
    // The peer product is not part of the archive, so a set that is only read has none.
    EXPECT_EQ(read.peerProduct, nullptr);
}
