/*
 * Builds each product category and pins down what it writes: its type and top-level archive keys,
 * the default of each capability item, each item's archive type, and the exact stream form.
 * Archive contents are inspected by parsing the text dump of an archive, where indentation marks
 * depth, or by walking into its containers. Reads driven from hand-built archives and byte streams
 * check the relay-list rules, records missing from older archives, unknown keys from newer ones,
 * and round trips. The last tests cover the fixed identities of clients and components, and which
 * classes copy() keeps.
 */
#include "DeviceModel/ZelProductInfo_AlarmIn.h"
#include "DeviceModel/ZelProductInfo_AlarmOut.h"
#include "DeviceModel/ZelProductInfo_AudioIn.h"
#include "DeviceModel/ZelProductInfo_AudioOut.h"
#include "DeviceModel/ZelProductInfo_Camera.h"
#include "DeviceModel/ZelProductInfo_DVR.h"
#include "DeviceModel/ZelProductInfo_HybridDVR.h"
#include "DeviceModel/ZelProductInfo_IpCamera.h"
#include "DeviceModel/ZelProductInfo_Keyboard.h"
#include "DeviceModel/ZelProductInfo_Mlx.h"
#include "DeviceModel/ZelProductInfo_NVR.h"
#include "DeviceModel/ZelProductInfo_Orvath_Client.h"
#include "DeviceModel/ZelProductInfo_Orvath_Setup.h"
#include "DeviceModel/ZelProductInfo_TextIn.h"
#include "DeviceModel/ZelProductInfo_VideoDecoder.h"

#include "ProductTestKit.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelRangeException.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <typeinfo>

using namespace Tavo;
using namespace Tavo::Testing;

namespace {

// Builds a category with vendor 1, the single model code 90001 and name "A"; any other category
// name yields nullptr.
std::unique_ptr<ZelProductInfo> make(const std::string& category)
{
    const ZelString name(u"A");
    if (category == "VideoServer")
        return std::make_unique<ZelProductInfo_VideoServer>(1, 90001, 0, name);
    if (category == "DVR")
        return std::make_unique<ZelProductInfo_DVR>(1, 90001, 0, name);
    if (category == "HybridDVR")
        return std::make_unique<ZelProductInfo_HybridDVR>(1, 90001, 0, name);
    if (category == "NVR")
        return std::make_unique<ZelProductInfo_NVR>(1, 90001, 0, name);
    if (category == "IpCamera")
        return std::make_unique<ZelProductInfo_IpCamera>(1, 90001, 0, name);
    if (category == "VideoDecoder")
        return std::make_unique<ZelProductInfo_VideoDecoder>(1, 90001, 0, name);
    if (category == "Keyboard")
        return std::make_unique<ZelProductInfo_Keyboard>(1, 90001, 0, name);
    return nullptr;
}

// The value stored under tag of the record under key, read back from the product's archive.
std::optional<u32> storedValue(const ZelProductInfo& product, u8 key, u8 tag)
{
    // Writes the product under key 1, then walks into that container and into the record under key
    // before it looks up tag.
    ArchiveReader reader(archiveWith(1, product));
    ZelArchive& a = reader.archive();
    a.pathInto(1);
    if (!a.hasItem(key))
        return std::nullopt;
    a.pathInto(key);
    u8 type = 0;
    // hasItem also reports the item's archive type, which picks the reader below.
    if (!a.hasItem(tag, &type))
        return std::nullopt;
    // Widens any scalar to u32, with BOOL as 0 or 1. A tag holding a container or any other type
    // reads as absent, just like a missing tag.
    switch (type) {
    case ZelArchive::BOOL: {
        bool value = false;
        a.readBool(tag, value);
        return value ? 1 : 0;
    }
    case ZelArchive::UINT8: {
        u8 value = 0;
        a.readUInt8(tag, value);
        return value;
    }
    case ZelArchive::UINT16: {
        u16 value = 0;
        a.readUInt16(tag, value);
        return value;
    }
    case ZelArchive::UINT32: {
        u32 value = 0;
        a.readUInt32(tag, value);
        return value;
    }
    default:
        return std::nullopt;
    }
}

// The keys of the product's own container, in the order the dump lists them.
std::vector<int> topLevelKeys(const ZelProductInfo& product)
{
    std::vector<int> keys;
    // In the dump of an object under key 1, product items sit four spaces deep, as in "
    // [40:PATH]". stoi reads the digits after "[" and stops at the colon, giving 40.
    std::istringstream lines(dumpOf(1, product));
    std::string line;
    while (std::getline(lines, line)) {
        // A prefix test: deeper lines fail it because their fifth character is a space, not "[".
        if (line.rfind("    [", 0) == 0)
            keys.push_back(std::stoi(line.substr(5)));
    }
    return keys;
}

// The stream form of a new video server's identity (type 2, vendor 1, [90001], OEM 0, "A").
const Bytes videoServerIdentity
    = hex("02 00 00 00  01 00 00 00  01 00 00 00  91 5F 01 00  00 00 00 00  01 00 41  00 00  00 00  00 00");

// A zero-filled vector of the given size with the listed offsets set to their values, for
// capability blocks that are mostly zero.
Bytes withBytes(std::size_t size, std::initializer_list<std::pair<std::size_t, u8>> set)
{
    Bytes bytes(size, 0);
    for (const auto& [offset, value] : set)
        bytes[offset] = value;
    return bytes;
}

} // namespace

TEST(ProductCategories, TypesAndKeysOfEachCategory)
{
    // The identity keys every category writes, in written order with 128 first.
    const std::vector<int> identity = {128, 1, 2, 3, 4, 5, 10, 11, 12};
    const std::vector<int> server = {40, 41, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75};
    // Takes a by value, so each join builds a new list and leaves identity and server intact.
    auto join = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        std::string category;
        u32 type;
        std::vector<int> keys;
    };
    // Recorders share the server records. HybridDVR and NVR add keys 80 and 81 and IpCamera adds
    // only 80, while the decoder and keyboard carry fewer records.
    const Case cases[] = {
        {"VideoServer", 2, join(identity, server)},
        {"DVR", 2, join(identity, server)},
        {"HybridDVR", 2, join(join(identity, server), {80, 81})},
        {"NVR", 2, join(join(identity, server), {80, 81})},
        {"IpCamera", 2, join(join(identity, server), {80})},
        {"VideoDecoder", 3, join(identity, {40, 41, 60, 61, 62, 63})},
        {"Keyboard", 4, join(identity, {40, 41, 60, 61})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        const auto product = make(c.category);
        EXPECT_EQ(product->type(), c.type);
        EXPECT_EQ(product->vendor(), 1u);
        EXPECT_EQ(product->modelCodes(), std::vector<u32>({90001}));
        // Compares in dump order, so a record written out of order fails as surely as a missing
        // one.
        EXPECT_EQ(topLevelKeys(*product), c.keys);
    }
}

TEST(ProductCategories, DefaultCapabilitiesOfEachCategory)
{
    struct Row {
        const char* category;
        u8 key;
        u8 tag;
        u32 value;
    };
    // The categories' defaults as the records and categories define them.
    const Row rows[] = {
        {"VideoServer", 40, 1, 0},
        {"VideoServer", 40, 5, 0},
        {"VideoServer", 40, 16, 0},
        {"VideoServer", 41, 1, 0},
        {"VideoServer", 60, 1, 0},
        {"VideoServer", 60, 2, 0},
        {"VideoServer", 61, 1, 0},
        {"VideoServer", 62, 7, 0},
        {"VideoServer", 63, 1, 0},
        {"VideoServer", 64, 1, 0},
        {"VideoServer", 64, 2, 0},
        {"VideoServer", 65, 4, 1},
        {"VideoServer", 65, 1, 0},
        {"VideoServer", 66, 3, 0},
        {"VideoServer", 67, 1, 0},
        {"VideoServer", 68, 7, 1},
        {"VideoServer", 68, 6, 0},
        {"VideoServer", 69, 1, 0},
        {"VideoServer", 70, 2, 0},
        {"VideoServer", 73, 3, 0},
        {"VideoServer", 73, 12, 1},
        {"VideoServer", 73, 15, 5},
        {"VideoServer", 73, 14, 0},
        {"VideoServer", 74, 1, 0},
        {"VideoServer", 75, 1, 2},
        {"DVR", 60, 2, 0},
        {"DVR", 75, 1, 2},
        {"HybridDVR", 60, 2, 1},
        {"HybridDVR", 60, 1, 0},
        {"HybridDVR", 80, 11, 0},
        {"HybridDVR", 80, 5, 0},
        {"NVR", 60, 2, 1},
        {"IpCamera", 80, 1, 1},
        {"IpCamera", 60, 2, 0},
        {"VideoDecoder", 62, 1, 0},
        {"VideoDecoder", 63, 12, 1},
        {"VideoDecoder", 63, 15, 5},
        {"VideoDecoder", 40, 2, 0},
        {"Keyboard", 40, 1, 0},
        {"Keyboard", 40, 2, 1},
        {"Keyboard", 40, 3, 0},
        {"Keyboard", 40, 5, 1},
        {"Keyboard", 40, 14, 0},
        {"Keyboard", 41, 1, 0},
        {"Keyboard", 60, 1, 0},
        {"Keyboard", 61, 1, 0},
        {"Keyboard", 61, 2, 2},
        {"Keyboard", 61, 3, 0},
        {"Keyboard", 61, 4, 1},
        {"Keyboard", 61, 5, 0},
        {"Keyboard", 61, 8, 0},
        {"Keyboard", 61, 12, 1},
        {"Keyboard", 61, 15, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(
            testing::Message() << row.category << " key " << int(row.key) << " tag " << int(row.tag));
        // A fresh product for each row; an absent item gives nullopt and so fails against the
        // expected value.
        EXPECT_EQ(storedValue(*make(row.category), row.key, row.tag), std::optional<u32>(row.value));
    }
    // Sets and lists start empty and are then not written at all.
    EXPECT_EQ(storedValue(*make("VideoServer"), 63, 2), std::nullopt);
    EXPECT_EQ(storedValue(*make("VideoServer"), 67, 7), std::nullopt);
    EXPECT_EQ(storedValue(*make("VideoServer"), 70, 1), std::nullopt);
    EXPECT_EQ(storedValue(*make("VideoServer"), 73, 9), std::nullopt);
    EXPECT_EQ(storedValue(*make("HybridDVR"), 81, 1), std::nullopt);
}

// The items of each record of the product's archive as "tag:TYPE" in written order, by key.
std::map<int, std::string> recordItems(const ZelProductInfo& product)
{
    // Walks the dump line by line. A line four spaces deep names a record key, and each line six
    // spaces deep under it adds the text between "[" and "]", for example "5:UINT8", to that key's
    // entry. Keys below 40 are skipped, leaving out items nested under the low identity keys, and
    // deeper lines are ignored.
    std::map<int, std::string> items;
    std::istringstream lines(dumpOf(1, product));
    std::string line;
    int key = -1;
    while (std::getline(lines, line)) {
        const std::size_t indent = line.find_first_not_of(' ');
        const std::string item = line.substr(indent + 1, line.find(']') - indent - 1);
        if (indent == 4)
            key = std::stoi(item);
        else if (indent == 6 && key >= 40)
            items[key] += (items[key].empty() ? "" : " ") + item;
    }
    return items;
}

TEST(ProductCategories, EveryCapabilityItemHasItsTypeAndPlace)
{
    ZelProductInfo_IpCamera camera(1, 50001, 0, ZelString(u"C"));
    // Each list and set gets one element, because empty ones are not written and their PATH items
    // would then be missing from the expected map.
    camera._remotePtzCaps._tag2 = {1};
    camera._remoteSearchCaps._searchCodes = {1};
    camera._eventCaps._eventCodes = {1};
    camera._remoteAdminCaps._tag9 = {1};
    const std::map<int, std::string> expected = {
        {40,
            "1:BOOL 2:BOOL 3:BOOL 4:BOOL 5:BOOL 6:BOOL 7:BOOL 8:BOOL 9:BOOL 10:BOOL 11:BOOL 12:BOOL "
            "13:BOOL 14:BOOL 15:UINT8 16:UINT8"},
        {41, "1:UINT8"},
        {60, "1:BOOL 2:BOOL 3:UINT8"},
        {61, "1:UINT8 2:UINT8 3:UINT8 4:UINT8 5:UINT8 6:UINT8"},
        {62, "1:UINT8 2:UINT8 3:UINT8 4:UINT8 5:UINT8 6:UINT8 7:UINT32"},
        {63, "1:BOOL 2:PATH"},
        {64, "1:BOOL 2:UINT8"},
        {65, "1:BOOL 2:BOOL 3:BOOL 4:UINT8 5:BOOL 6:BOOL 7:UINT8 8:UINT8"},
        {66, "1:BOOL 2:BOOL 3:BOOL"},
        {67, "1:UINT8 2:UINT8 3:UINT8 4:BOOL 5:BOOL 6:BOOL 7:PATH 8:UINT8"},
        {68, "1:UINT8 2:BOOL 3:BOOL 4:BOOL 5:BOOL 6:BOOL 7:BOOL 8:BOOL 9:BOOL"},
        {69, "1:UINT8"},
        {70, "1:PATH 2:UINT8"},
        {71, "1:PATH"},
        {72, "1:PATH"},
        {73,
            "1:BOOL 2:UINT8 3:BOOL 4:BOOL 5:BOOL 6:BOOL 7:UINT8 8:UINT8 9:PATH 10:BOOL 11:UINT8 "
            "12:UINT8 13:UINT8 14:UINT16 15:UINT8"},
        {74, "1:UINT8 2:BOOL 3:BOOL"},
        {75, "1:UINT8"},
        {80, "1:BOOL"},
    };
    EXPECT_EQ(recordItems(camera), expected);

    const ZelProductInfo_VideoDecoder decoder(1, 70001, 0, ZelString(u"D"));
    // The decoder's record 62 and the keyboard's record 60 hold a single UINT32 item, unlike the
    // records the server categories write under those keys.
    EXPECT_EQ(recordItems(decoder).at(62), "1:UINT32");
    const ZelProductInfo_Keyboard keyboard(1, 80001, 0, ZelString(u"K"));
    EXPECT_EQ(recordItems(keyboard).at(60), "1:UINT32");

    // Array elements have the widths a peer writes: u16 list, u32 codes, byte set.
    ZelProductInfo_VideoServer server(1, 90001, 0, ZelString(u"S"));
    // Only the model codes and three records are written, so everything else keeps its defaults.
    readArchive(1, server, [](ZelArchive& a) {
        const u32 codes[] = {90001};
        a.writeUInt32Array(3, codes, 1);
        a.writeObject(63, Items([](ZelArchive& r) {
            const u16 presets[] = {300, 2};
            r.writeUInt16Array(2, presets, 2);
        }));
        a.writeObject(67, Items([](ZelArchive& r) {
            const u32 searchable[] = {200001, 5};
            r.writeUInt32Array(7, searchable, 2);
        }));
        a.writeObject(73, Items([](ZelArchive& r) {
            const u8 values[] = {9, 4};
            r.writeUInt8Array(9, values, 2);
        }));
    });
    // The u16 list keeps its written order, while the two sets sort their values: {200001, 5}
    // reads as {5, 200001} and {9, 4} as {4, 9}.
    EXPECT_EQ(server._remotePtzCaps._tag2, (std::vector<u16> {300, 2}));
    EXPECT_EQ(server._remoteSearchCaps._searchCodes, (std::set<u32> {5, 200001}));
    EXPECT_EQ(server._remoteAdminCaps._tag9, (std::set<u8> {4, 9}));
}

TEST(ProductCategories, CapabilityStreamFormsFollowKeyOrder)
{
    struct Case {
        std::string category;
        Bytes caps;
    };
    // Capability bytes follow the identity in key order and are zero except for a few defaults.
    // HybridDVR and NVR run 12 bytes past VideoServer's 110: 11 for the hybrid device record at
    // one byte per tag, plus one count byte for the empty relay list. IpCamera adds only the
    // single BOOL of record 80.
    const Case cases[] = {
        {"VideoServer", withBytes(110, {{45, 1}, {70, 1}, {101, 1}, {105, 5}, {109, 2}})},
        {"DVR", withBytes(110, {{45, 1}, {70, 1}, {101, 1}, {105, 5}, {109, 2}})},
        {"HybridDVR", withBytes(122, {{18, 1}, {45, 1}, {70, 1}, {101, 1}, {105, 5}, {109, 2}})},
        {"NVR", withBytes(122, {{18, 1}, {45, 1}, {70, 1}, {101, 1}, {105, 5}, {109, 2}})},
        {"IpCamera", withBytes(111, {{45, 1}, {70, 1}, {101, 1}, {105, 5}, {109, 2}, {110, 1}})},
        {"VideoDecoder", withBytes(48, {{43, 1}, {47, 5}})},
        {"Keyboard", withBytes(40, {{1, 1}, {4, 1}, {22, 2}, {24, 1}, {35, 1}, {39, 5}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        const auto product = make(c.category);
        Bytes expected = videoServerIdentity;
        // The shared identity bytes begin with the VideoServer type; the category's own type,
        // which fits in one byte here, replaces that first byte.
        expected[0] = static_cast<u8>(product->type());
        expected.insert(expected.end(), c.caps.begin(), c.caps.end());
        const Bytes written = streamForm(*product);
        EXPECT_EQ(written, expected);

        // Reading the stream form back consumes it whole and reproduces it.
        auto read = make(c.category);
        ByteStream in(written);
        read->readFrom(in.stream());
        // The read must stop exactly at the end, neither leaving bytes unread nor running past
        // them.
        EXPECT_EQ(in.position(), written.size());
        EXPECT_EQ(streamForm(*read), written);
    }
}

TEST(ProductCategories, HybridDeviceCapsTravelInTagOrder)
{
    // Tags 1 to 10 are UINT8 and tag 11 is a BOOL. Both forms follow tag order, and the stream
    // form spends one byte per tag, so the 9 lands fifth and true lands last.
    ZelProductInfo_HybridDVR::HybridDeviceCaps caps;
    caps._tag5 = 9;
    caps._tag11 = true;
    EXPECT_EQ(dumpOf(80, caps),
        "{\n"
        "  [80:PATH]\n"
        "    [1:UINT8]=0\n"
        "    [2:UINT8]=0\n"
        "    [3:UINT8]=0\n"
        "    [4:UINT8]=0\n"
        "    [5:UINT8]=9\n"
        "    [6:UINT8]=0\n"
        "    [7:UINT8]=0\n"
        "    [8:UINT8]=0\n"
        "    [9:UINT8]=0\n"
        "    [10:UINT8]=0\n"
        "    [11:BOOL]=true\n"
        "}");
    EXPECT_EQ(streamForm(caps), hex("00 00 00 00 09 00 00 00 00 00 01"));
}

TEST(ProductCategories, RelayListReadRules)
{
    using Relay = ZelProductInfo_HybridDVR::HybridRelayCaps;
    struct Case {
        const char* what;
        std::vector<u8> before;
        std::function<void(ZelArchive&)> items;
        std::vector<u8> after;
    };
    // In an archive, tag 1 written as a single UINT8 is a bit mask: bit n set adds value n, so 3
    // gives {0, 1} and 2 gives {1}, appended to what was there. An array replaces the list, and a
    // record without the item clears it.
    const Case cases[] = {
        {"mask 3", {}, [](ZelArchive& a) { a.writeUInt8(1, 3); }, {0, 1}},
        {"mask 2", {}, [](ZelArchive& a) { a.writeUInt8(1, 2); }, {1}},
        {"mask appends", {5}, [](ZelArchive& a) { a.writeUInt8(1, 3); }, {5, 0, 1}},
        {"array replaces", {5},
            [](ZelArchive& a) {
                const u8 values[] = {4, 5, 6};
                a.writeUInt8Array(1, values, 3);
            },
            {4, 5, 6}},
        {"empty array", {5}, [](ZelArchive& a) { a.writeUInt8Array(1, nullptr, 0); }, {}},
        {"no item", {0, 1}, [](ZelArchive&) {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Relay relay;
        relay.setValues(c.before);
        readArchive(81, relay, c.items);
        EXPECT_EQ(relay.values(), c.after);
    }

    Relay relay;
    relay.setValues({7, 8, 9});
    // The stream form is a count byte followed by the values.
    EXPECT_EQ(streamForm(relay), hex("03 07 08 09"));
    Relay read;
    read.setValues({1});
    ByteStream in(hex("02 0A 0B"));
    // A stream read replaces the list rather than appending to it: {1} becomes {10, 11}, and a
    // zero count empties it.
    read.readFrom(in.stream());
    EXPECT_EQ(read.values(), (std::vector<u8> {10, 11}));
    ByteStream none(hex("00"));
    read.readFrom(none.stream());
    EXPECT_TRUE(read.values().empty());

    // 255 values is the limit: 256 throws, and appending to a full list throws without growing it.
    EXPECT_THROW(relay.setValues(std::vector<u8>(256, 1)), ZelRangeException);
    relay.setValues(std::vector<u8>(255, 1));
    EXPECT_THROW(relay.append(2), ZelRangeException);
    EXPECT_EQ(relay.values().size(), 255u);
}

TEST(ProductCategories, HybridRecordWithoutKey81HasNoRelays)
{
    ZelProductInfo_HybridDVR hybrid(1, 102001, 0, ZelString(u"H"));
    // Relays set beforehand show that a read without key 81 clears them instead of keeping stale
    // values.
    hybrid._hybridRelayCaps.setValues({0, 1});
    readArchive(1, hybrid, [](ZelArchive& a) {
        const u32 codes[] = {102000, 102001};
        a.writeUInt32Array(3, codes, 2);
    });
    EXPECT_TRUE(hybrid._hybridRelayCaps.values().empty());
    // _basicInfo._tag2 is expected to be true after reading a hybrid archive that holds only model
    // codes.
    EXPECT_TRUE(hybrid._basicInfo._tag2);
    EXPECT_EQ(hybrid.modelCodes(), std::vector<u32>({102000, 102001}));
}

TEST(ProductCategories, OlderArchiveKeepsDefaultsAndForeignKeysAreIgnored)
{
    // Values set before the read separate the items the archive overwrote from the items it left
    // alone.
    ZelProductInfo_VideoServer server(1, 90001, 0, ZelString(u"S"));
    server._remoteAudioCaps._mode = 2;
    server._remoteAdminCaps._tag3 = true;
    server._remoteAdminCaps._tag15 = 4;
    server._deviceCaps._cameras = 16;
    readArchive(1, server, [](ZelArchive& a) {
        a.writeUInt32(1, 2);
        const u32 codes[] = {90000, 90001};
        a.writeUInt32Array(3, codes, 2);
        // Record 65 carries only tag 1 and an unknown tag 30. Tag 4 keeps its default of 1, and
        // tag 30 is skipped without error.
        a.writeObject(65, Items([](ZelArchive& w) {
            w.writeBool(1, true);
            w.writeUInt32(30, 77); // a tag this side does not know
        }));
        // A record read sets only the tags that are present: tag 4 of record 61 sets the alarm
        // inputs to 8, and the cameras keep their 16.
        a.writeObject(61, Items([](ZelArchive& d) { d.writeUInt8(4, 8); }));
        a.writeUInt32(90, 5); // keys of a newer peer
        a.writeObject(200, Items([](ZelArchive& x) { x.writeBool(1, true); }));
    });
    EXPECT_EQ(server.modelCodes(), std::vector<u32>({90000, 90001}));
    EXPECT_TRUE(server._remoteWatchCaps._tag1);
    EXPECT_EQ(server._remoteWatchCaps._tag4, 1);
    EXPECT_EQ(server._deviceCaps._cameras, 16);
    EXPECT_EQ(server._deviceCaps._alarmIns, 8);
    // Records absent from the archive, audio and admin, keep the values set before the read;
    // record 75 keeps its default of 2.
    EXPECT_EQ(server._remoteAudioCaps._mode, 2u);
    EXPECT_TRUE(server._remoteAdminCaps._tag3);
    EXPECT_EQ(server._remoteAdminCaps._tag15, 4);
    EXPECT_EQ(server._recordDbCaps._tag1, 2);
}

TEST(ProductCategories, ArchiveRoundTripOfAFilledRecorder)
{
    // Every list, set and codec table is filled, so the round trip covers elements as well as
    // scalars.
    ZelProductInfo_NVR nvr(1, 270001, 170, ZelString(u"N"));
    nvr._remoteAccessableCaps._tag1 = true;
    nvr._deviceCaps._cameras = 16;
    nvr._remotePtzCaps._tag2 = {1, 2, 3};
    nvr._remoteAudioCaps._mode = 1;
    nvr._remoteSearchCaps._searchCodes = {1, 100};
    nvr._eventCaps._eventCodes = {1, 2, 100, 101, 201, 202};
    nvr._videoCodecInfo.insert(ZelProductInfoCaps::VideoCodecInfo::Codec(4, true));
    nvr._audioCodecInfo.insert(ZelProductInfoCaps::AudioCodecInfo::Codec(7));
    nvr._remoteAdminCaps._tag9 = {2};
    nvr._hybridDeviceCaps._tag7 = 3;
    nvr._hybridRelayCaps.setValues({0, 1});

    // Starts from an empty identity, so every value must come from the archive.
    ZelProductInfo_NVR read(0, 0, 0, ZelString());
    ArchiveReader reader(archiveWith(2, nvr));
    ASSERT_TRUE(reader.archive().readObject(2, read));
    // The stream form covers the identity and every record, so equal bytes mean nothing was lost.
    EXPECT_EQ(streamForm(read), streamForm(nvr));
}

TEST(ProductCategories, ClientIdentitiesAndTheProgramsOwn)
{
    // programIdentity gives fixed values, checked field by field, then through toString and the
    // exact stream form.
    const ZelProductInfo_Orvath_Client own = ZelProductInfo_Orvath_Client::programIdentity();
    EXPECT_EQ(own.type(), 20000u);
    EXPECT_EQ(own.vendor(), 1u);
    EXPECT_EQ(own.modelCodes(), std::vector<u32>({40000, 41000}));
    EXPECT_EQ(own.oem(), 0u);
    EXPECT_EQ(own.name(), ZelString(u"TAVO_SDK"));
    EXPECT_EQ(own.toString().toUtf8(),
        R"x(type=20000, vendor=1, model=[40000, 41000], oem=0, name="TAVO_SDK", hw="", sw=" ()")x");

    const Bytes stream = hex("20 4E 00 00  01 00 00 00  02 00 00 00  40 9C 00 00  28 A0 00 00  00 00 00 00"
                             "  08 00 54 41 56 4F 5F 53 44 4B  00 00  00 00  00 00");
    EXPECT_EQ(streamForm(own), stream);
    // Constructed with different values, so a matching toString after the read shows the stream
    // overwrote all of them.
    ZelProductInfo_Orvath_Client fromStream(5, ZelString());
    ByteStream in(stream);
    fromStream.readFrom(in.stream());
    EXPECT_EQ(fromStream.toString(), own.toString());

    ZelProductInfo_Orvath_Client fromArchive(5, ZelString());
    ArchiveReader reader(archiveWith(2, own));
    reader.archive().readObject(2, fromArchive);
    EXPECT_EQ(fromArchive.toString(), own.toString());
    // A client writes only the identity keys, with no capability records.
    EXPECT_EQ(topLevelKeys(own), (std::vector<int> {128, 1, 2, 3, 4, 5, 10, 11, 12}));

    // With 41000 given, Mlx lists it after 40000; with only one number, its model codes are 40000
    // alone.
    EXPECT_EQ(ZelProductInfo_Mlx(41000, 3, ZelString()).modelCodes(), std::vector<u32>({40000, 41000}));
    EXPECT_EQ(ZelProductInfo_Mlx(3, ZelString()).modelCodes(), std::vector<u32>({40000}));
    const ZelProductInfo_Orvath_Setup setup(0, ZelString(u"S"));
    EXPECT_EQ(setup.type(), 20000u);
    EXPECT_EQ(setup.modelCodes(), std::vector<u32>({40000, 42000}));
}

TEST(ProductCategories, ComponentsHaveFixedIdentities)
{
    // Each component class has a fixed type, vendor 0, model code 0 and an empty name.
    const std::pair<std::shared_ptr<ZelProductInfo>, u32> components[] = {
        {std::make_shared<ZelProductInfo_Camera>(), 100000},
        {std::make_shared<ZelProductInfo_AudioIn>(), 100001},
        {std::make_shared<ZelProductInfo_AudioOut>(), 100002},
        {std::make_shared<ZelProductInfo_AlarmIn>(), 100003},
        {std::make_shared<ZelProductInfo_AlarmOut>(), 100004},
        {std::make_shared<ZelProductInfo_TextIn>(), 100005},
    };
    for (const auto& [component, type] : components) {
        SCOPED_TRACE(type);
        EXPECT_EQ(component->type(), type);
        EXPECT_EQ(component->vendor(), 0u);
        EXPECT_EQ(component->modelCodes(), std::vector<u32>({0}));
        EXPECT_EQ(component->oem(), 0u);
        EXPECT_TRUE(component->name().isEmpty());
    }
}

TEST(ProductCategories, CopyKeepsTheClassOnlyForComponentsAndClients)
{
    ZelProductInfo_DVR dvr(1, 90001, 0, ZelString(u"D"));
    dvr._deviceCaps._cameras = 16;
    struct Case {
        const ZelProductInfo* original;
        const std::type_info& copyClass;
    };
    const ZelProductInfo_HybridDVR hybrid(1, 102001, 0, ZelString(u"H"));
    const ZelProductInfo_Keyboard keyboard(1, 80001, 0, ZelString(u"K"));
    const ZelProductInfo_TextIn textIn;
    const ZelProductInfo_AlarmOut alarmOut;
    const ZelProductInfo_Orvath_Client client = ZelProductInfo_Orvath_Client::programIdentity();
    const ZelProductInfo_Orvath_Setup setup(0, ZelString(u"S"));
    const ZelProductInfo_Mlx mlx(0, ZelString(u"M"));
    const Case cases[] = {
        {&dvr, typeid(ZelProductInfo)},
        {&hybrid, typeid(ZelProductInfo)},
        {&keyboard, typeid(ZelProductInfo)},
        {&textIn, typeid(ZelProductInfo_TextIn)},
        {&alarmOut, typeid(ZelProductInfo_AlarmOut)},
        {&client, typeid(ZelProductInfo_Orvath_Client)},
        {&setup, typeid(ZelProductInfo_Orvath_Setup)},
        {&mlx, typeid(ZelProductInfo_Mlx)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copyClass.name());
        // copy() of the DVR, HybridDVR and Keyboard categories yields a plain ZelProductInfo,
        // while components and clients keep their class; toString matches either way.
        const std::unique_ptr<ZelProductInfo> copy(c.original->copy());
        EXPECT_EQ(typeid(*copy), c.copyClass);
        EXPECT_EQ(copy->toString(), c.original->toString());
    }
    // The plain copy of a category carries the identity only.
    const std::unique_ptr<ZelProductInfo> plain(dvr.copy());
    // 29 bytes is the identity stream form alone with a one-character name, the same length as
    // videoServerIdentity, so no capability record follows.
    EXPECT_EQ(streamForm(*plain).size(), 29u);

    // Copy construction keeps every record.
    const ZelProductInfo_DVR copied(dvr);
    EXPECT_EQ(copied._deviceCaps._cameras, 16);
}
