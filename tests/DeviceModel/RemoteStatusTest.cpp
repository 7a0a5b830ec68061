/*
 * Checks how ZelRemoteStatus_VideoServer and ZelRemoteStatus_IpCamera size their per-device status
 * lists from a product, what they hold when the product gives nothing, and how they are written to
 * and read from a ZelArchive. The helper product() builds a product with the device counts and
 * event codes each test chooses. The helper sizes() turns a status into a map from list key to
 * length, checking along the way that construction filled every entry with 2. Archive tests write
 * through dumpOf and archiveWith, read back through readArchive, ArchiveReader and
 * readRemoteStatus, and compare dump text, so these expectations fix the key order of the written
 * form.
 */
#include "DeviceModel/ZelProductInfo_HybridDVR.h"
#include "DeviceModel/ZelProductInfo_NVR.h"
#include "DeviceModel/ZelProductInfo_VideoDecoder.h"
#include "DeviceModel/ZelRemoteStatus_IpCamera.h"

#include "ProductTestKit.h"
#include "ZelFoundation/ZelException.h"

#include <gtest/gtest.h>

#include <map>
#include <typeinfo>

using namespace Tavo;
using namespace Tavo::Testing;

namespace {

using Sizes = std::map<u8, u32>;

// Field order matches the brace lists the tests pass: cameras, audio-ins, alarm-ins, alarm-outs,
// text-ins; `{}` gives a product with no devices at all.
struct Counts {
    u8 cameras = 0, audioIns = 0, alarmIns = 0, alarmOuts = 0, textIns = 0;
};

// The template parameter lets the hybrid tests pass ZelProductInfo_HybridDVR or ZelProductInfo_NVR
// and set their extra caps afterwards. Only the _deviceCaps counts and the _eventCaps codes are
// set here, so every other caps value is whatever the constructor gives.
template <class Product = ZelProductInfo_VideoServer>
Product product(const Counts& counts, std::set<u32> events, u32 model = 90001)
{
    Product p(1, model, 0, u"VS");
    p._deviceCaps._cameras = counts.cameras;
    p._deviceCaps._audioIns = counts.audioIns;
    p._deviceCaps._alarmIns = counts.alarmIns;
    p._deviceCaps._alarmOuts = counts.alarmOuts;
    p._deviceCaps._textIns = counts.textIns;
    p._eventCaps._eventCodes = std::move(events);
    return p;
}

// The lengths of the lists that are not empty, every entry checked to be 2.
Sizes sizes(const ZelRemoteStatus_VideoServer& status)
{
    Sizes result;
    // The thirteen keys probed are 140 to 150 plus 180 and 181. The result of list() is
    // dereferenced without a check, so each key here has to be one that list() answers for.
    for (const u8 key : {140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 180, 181}) {
        const std::vector<u8>& list = *status.list(key);
        // Empty lists are skipped, so comparing against a Sizes also proves that every key missing
        // from it is empty; this is how the tests show a list was not sized.
        if (list.empty())
            continue;
        result[key] = static_cast<u32>(list.size());
        // Construction fills a sized list with 2, so any other value means a setter or reader
        // touched it. The key is streamed as int because a u8 would print as a character.
        EXPECT_EQ(list, std::vector<u8>(list.size(), 2)) << "list " << int(key);
    }
    return result;
}

// Builds a temporary status from the product and returns only its list lengths.
Sizes sizesFor(const ZelProductInfo& p)
{
    return sizes(ZelRemoteStatus_VideoServer(&p));
}

} // namespace

TEST(RemoteStatus, ListsAreSizedFromDeviceCountsAndEventCodes)
{
    // With cameras 16, alarm-ins 16, alarm-outs 4 and codes 1, 2, 100, 101, 201 and 202: list 140
    // gets 16 from code 100 or 101, list 144 gets the alarm-in count 16 from code 1 or 2, and list
    // 180 gets 16 from code 201 or 202. Lists 145 and 148 take the alarm-out and camera counts
    // with no code needed. Audio-ins and text-ins are 0, so their lists stay empty.
    const auto p = product({16, 0, 16, 4, 0}, {1, 2, 100, 101, 201, 202});
    const ZelRemoteStatus_VideoServer status(&p);
    EXPECT_EQ(sizes(status), (Sizes {{140, 16}, {144, 16}, {145, 4}, {148, 16}, {180, 16}}));
    EXPECT_EQ(status.motionChannelCount(), 16u);
    // A video-server status carries type 100, the same value readRemoteStatus maps back to
    // ZelRemoteStatus_VideoServer.
    EXPECT_EQ(status._type, 100u);
}

TEST(RemoteStatus, EachListNeedsOneCodeOfItsPair)
{
    // Distinct counts show which count sizes which list: cameras 3, audio-in 5, alarm-in 6,
    // alarm-out 7, text-in 8. Lists 145 and 148 need no event code.
    const Counts counts {3, 5, 6, 7, 8};
    // Even with no event codes, list 145 takes the alarm-out count 7 and list 148 the camera count
    // 3.
    const Sizes always {{145, 7}, {148, 3}};
    EXPECT_EQ(sizesFor(product(counts, {})), always);

    // One row per list that needs a code: its key, the two event codes of its pair, and the length
    // it should get, which is the count of its device kind.
    struct Row {
        u8 key;
        u32 on, off, length;
    };
    // Reading the lengths against the counts: 143 takes audio-ins (5), 144 and 181 take alarm-ins
    // (6), 146 takes text-ins (8), and every other list takes cameras (3).
    const Row rows[] = {
        {140, 100, 101, 3},
        {141, 203, 204, 3},
        {142, 102, 103, 3},
        {143, 500000, 500001, 5},
        {144, 1, 2, 6},
        {146, 300, 301, 8},
        {147, 120, 121, 3},
        {149, 104, 105, 3},
        {150, 205, 206, 3},
        {180, 201, 202, 3},
        {181, 3, 4, 6},
    };
    for (const Row& row : rows) {
        // Each code is tried alone, so either member of a pair must size the list, and no other
        // list may change. The expected map starts from the two lists that need no code.
        for (const u32 code : {row.on, row.off}) {
            SCOPED_TRACE(testing::Message() << "list " << int(row.key) << ", code " << code);
            Sizes expected = always;
            expected[row.key] = row.length;
            EXPECT_EQ(sizesFor(product(counts, {code})), expected);
        }
    }
}

TEST(RemoteStatus, ZeroCountsLeaveListsEmpty)
{
    // Holds one code from each pair, enough to size every list if its count allowed it.
    const std::set<u32> every {1, 2, 3, 100, 102, 104, 120, 201, 203, 205, 300, 500000};
    // With cameras 0 and every other count 2, only the lists sized from other counts appear; every
    // camera list, including list 148 which needs no code, stays empty.
    EXPECT_EQ(sizesFor(product({0, 2, 2, 2, 2}, every)),
        (Sizes {{143, 2}, {144, 2}, {145, 2}, {146, 2}, {181, 2}}));
    // With every count 0 nothing is sized, not even lists 145 and 148.
    EXPECT_EQ(sizesFor(product({}, every)), Sizes {});
}

TEST(RemoteStatus, HybridFaultListFollowsTheHybridRecordForSomeModels)
{
    struct Case {
        u32 model;
        std::set<u32> events;
        u32 length;
    };
    // For models 102001, 102002, 102004, 102101 and 102102, _alarmInFault takes its length from
    // _hybridDeviceCaps._tag2 (8) instead of the alarm-in count (4). Model 102003 uses the
    // alarm-in count. Without code 3 or 4 the list stays empty whatever the model.
    const Case cases[] = {
        {102001, {3}, 8}, {102002, {4}, 8}, {102004, {3}, 8}, {102101, {3}, 8}, {102102, {3}, 8},
        {102003, {3}, 4}, // the alarm-in count
        {102001, {}, 0}, // the event pair still decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // The alarm-in count is 4 and _tag2 is set to 8 afterwards, so the two possible lengths
        // can be told apart.
        auto p = product<ZelProductInfo_HybridDVR>({0, 0, 4, 0, 0}, c.events, c.model);
        p._hybridDeviceCaps._tag2 = 8;
        const ZelRemoteStatus_VideoServer status(&p);
        EXPECT_EQ(status._alarmInFault.size(), c.length);
    }
    // A network recorder is a hybrid recorder; an alarm-in count of 0 still sizes nothing.
    auto nvr = product<ZelProductInfo_NVR>({0, 0, 4, 0, 0}, {3}, 102001);
    nvr._hybridDeviceCaps._tag2 = 8;
    EXPECT_EQ(ZelRemoteStatus_VideoServer(&nvr)._alarmInFault.size(), 8u);
    // Setting alarm-ins to 0 empties the list although _tag2 is still 8, so the alarm-in count has
    // to be non-zero before _tag2 sizes anything.
    nvr._deviceCaps._alarmIns = 0;
    EXPECT_TRUE(ZelRemoteStatus_VideoServer(&nvr)._alarmInFault.empty());
}

TEST(RemoteStatus, UnsizedRecordIsStillComplete)
{
    // A null pointer, a decoder and a plain ZelProductInfo all give the same unsized record. Only
    // the video-server product sizes a list, and only list 148, since it has one camera and no
    // codes.
    ZelProductInfo_VideoDecoder decoder(1, 70001, 0, u"D");
    ZelProductInfo plain(2, 1, 90001, 0, u"P");
    auto server = product({1, 0, 0, 0, 0}, {});
    server.setSw(u"2.1");
    server.setHw(u"B");
    // The casts give the braced list a single element type, so the loop variable can be const
    // ZelProductInfo*.
    for (const ZelProductInfo* p :
        {static_cast<const ZelProductInfo*>(nullptr), static_cast<const ZelProductInfo*>(&decoder),
            static_cast<const ZelProductInfo*>(&plain), static_cast<const ZelProductInfo*>(&server)}) {
        const ZelRemoteStatus_IpCamera status(p);
        const bool isServer = p == &server;
        // An IpCamera status reports type 200 whatever product built it.
        EXPECT_EQ(status._type, 200u);
        EXPECT_EQ(sizes(status), isServer ? (Sizes {{148, 1}}) : Sizes {});
        // These 100 defaults of _tag182 and _flags are what the archive dump shows under keys 182
        // and 210 to 214.
        EXPECT_EQ(status._tag182, 100);
        EXPECT_FALSE(status._time200.isValid());
        EXPECT_FALSE(status._time201.isValid());
        EXPECT_EQ(status._flags, (std::array<u8, 5> {100, 100, 100, 100, 100}));
        // Texts 0 and 1 come from the strings given to setSw and setHw; the other products leave
        // them empty.
        EXPECT_EQ(status._texts[0].toUtf8(), isServer ? "2.1" : "");
        EXPECT_EQ(status._texts[1].toUtf8(), isServer ? "B" : "");
        EXPECT_EQ(status._tag120, 0);
        EXPECT_EQ(status._tag220, 0);
        EXPECT_FALSE(status._tag221 || status._tag222 || status._tag223);
        EXPECT_TRUE(status._details);
    }
}

TEST(RemoteStatus, SettersIgnorePositionsPastTheList)
{
    // Two cameras and code 102 give _objectTracker and _camera two entries each, both starting at
    // 2.
    const auto p = product({2, 0, 0, 0, 0}, {102});
    ZelRemoteStatus_VideoServer status(&p);
    // Position 1 is the last valid one; the setter returns true and writes the value.
    EXPECT_TRUE(status.setObjectTrackerState(1, 1));
    EXPECT_TRUE(status.setCameraState(0, 0));
    // Position 2 equals the length and 200 is far past it. Both calls return false and change
    // nothing, as the final contents show.
    EXPECT_FALSE(status.setObjectTrackerState(2, 1));
    EXPECT_FALSE(status.setCameraState(200, 1));
    EXPECT_FALSE(status.setEntry(141, 0, 1)); // not sized
    EXPECT_FALSE(status.setEntry(139, 0, 1)); // not a list
    EXPECT_EQ(status._objectTracker, (std::vector<u8> {2, 1}));
    EXPECT_EQ(status._camera, (std::vector<u8> {0, 2}));
}

TEST(RemoteStatus, ArchiveFormWritesNonEmptyListsBetweenTextsAndStateBytes)
{
    // A null product leaves every list empty, so assigning _motion directly makes list 140 the
    // only list written.
    ZelRemoteStatus_VideoServer status(nullptr);
    status._motion = {0, 1};
    status._texts[4] = u"E";
    // Written order: type 20, 21, 120, the five texts 121 to 125, the non-empty lists, 182, the
    // two times 200 and 201, then the five flag bytes 210 to 214. An empty text is written with
    // length 0 and no binary, while _texts[4] = "E" gives length 1 and a binary under 125. List
    // 140 carries its entry count 2 before its bytes.
    EXPECT_EQ(dumpOf(3, status),
        "{\n"
        "  [3:PATH]\n"
        "    [20:UINT32]=100\n"
        "    [21:UINT8]=0\n"
        "    [120:UINT8]=0\n"
        "    [121:PATH]\n"
        "      [1:UINT16]=0\n"
        "    [122:PATH]\n"
        "      [1:UINT16]=0\n"
        "    [123:PATH]\n"
        "      [1:UINT16]=0\n"
        "    [124:PATH]\n"
        "      [1:UINT16]=0\n"
        "    [125:PATH]\n"
        "      [1:UINT16]=1\n"
        "      [2:BINARY]=...\n"
        "    [140:PATH]\n"
        "      [1:UINT32]=2\n"
        "      [2:BINARY]=...\n"
        "    [182:UINT8]=100\n"
        "    [200:PATH]\n"
        "      [1:UINT32]=54632317\n"
        "    [201:PATH]\n"
        "      [1:UINT32]=54632317\n"
        "    [210:UINT8]=100\n"
        "    [211:UINT8]=100\n"
        "    [212:UINT8]=100\n"
        "    [213:UINT8]=100\n"
        "    [214:UINT8]=100\n"
        "}");
}

TEST(RemoteStatus, WithoutDetailsOnlyTheTextsAreWritten)
{
    // Four cameras and code 100 size _motion to four entries, which the copy must keep.
    const auto p = product({4, 0, 0, 1, 0}, {100});
    ZelRemoteStatus_IpCamera camera(&p);
    // With _details false the writer goes straight from the texts to keys 220 to 223, skipping the
    // lists, 182, the times and the flags.
    camera._details = false;
    camera._tag221 = true;
    const std::string texts = "    [20:UINT32]=200\n"
                              "    [21:UINT8]=0\n"
                              "    [120:UINT8]=0\n"
                              "    [121:PATH]\n"
                              "      [1:UINT16]=0\n"
                              "    [122:PATH]\n"
                              "      [1:UINT16]=0\n"
                              "    [123:PATH]\n"
                              "      [1:UINT16]=0\n"
                              "    [124:PATH]\n"
                              "      [1:UINT16]=0\n"
                              "    [125:PATH]\n"
                              "      [1:UINT16]=0\n";
    EXPECT_EQ(dumpOf(1, camera),
        "{\n  [1:PATH]\n" + texts
            + "    [220:UINT8]=0\n"
              "    [221:BOOL]=true\n"
              "    [222:BOOL]=false\n"
              "    [223:BOOL]=false\n"
              "}");
    // The flag is not archived and copies keep it.
    const std::unique_ptr<ZelRemoteStatus> copy(camera.copy());
    // copy() returns the full dynamic type rather than the base, which makes the static_cast below
    // valid.
    EXPECT_EQ(typeid(*copy), typeid(ZelRemoteStatus_IpCamera));
    EXPECT_FALSE(copy->_details);
    EXPECT_EQ(static_cast<ZelRemoteStatus_IpCamera&>(*copy)._motion.size(), 4u);
}

TEST(RemoteStatus, StoredListsReplaceWholeListsAndAbsentOnesKeepThem)
{
    // Sixteen cameras with codes 100 and 203 make _motion, _videoBlind and _camera each start as
    // sixteen entries of 2.
    const auto p = product({16, 0, 0, 0, 0}, {100, 203});
    ZelRemoteStatus_VideoServer status(&p);
    readArchive(1, status, [](ZelArchive& a) {
        const u8 motion[] = {0, 1, 1, 0, 2, 2, 1, 0};
        // Eight stored entries replace the sixteen: a stored list is taken whole, even at a
        // different length.
        a.writeUInt8Array(140, motion, 8);
        a.writeUInt8Array(148, nullptr, 0); // empty: keeps the list
        a.writeUInt8Array(143, motion, 3); // a list the product has not sized
    });
    EXPECT_EQ(status._motion, (std::vector<u8> {0, 1, 1, 0, 2, 2, 1, 0}));
    EXPECT_EQ(status._camera, std::vector<u8>(16, 2));
    // _videoBlind is never written and keeps its constructed contents. _audio was not sized and
    // now holds the three stored bytes.
    EXPECT_EQ(status._videoBlind, std::vector<u8>(16, 2));
    EXPECT_EQ(status._audio, (std::vector<u8> {0, 1, 1}));
    EXPECT_EQ(status._tag182, 100); // absent
}

TEST(RemoteStatus, ReadRemoteStatusBuildsTheStoredClassWithStoredLists)
{
    struct Case {
        u32 type;
        const std::type_info& expected;
    };
    // Only types 100 and 200 map to subclasses; 300 and 0 both give the base class, which still
    // keeps the stored _type and _tag21.
    const Case cases[] = {
        {100, typeid(ZelRemoteStatus_VideoServer)},
        {200, typeid(ZelRemoteStatus_IpCamera)},
        {300, typeid(ZelRemoteStatus)},
        {0, typeid(ZelRemoteStatus)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Every case stores the same items, including list 140 and _tag220, so the class chosen is
        // the only thing that decides which fields are kept.
        const Bytes bytes = archiveWith(3, Items([&](ZelArchive& a) {
            a.writeUInt32(20, c.type);
            a.writeUInt8(21, 9);
            const u8 motion[] = {1, 0, 1};
            a.writeUInt8Array(140, motion, 3);
            a.writeUInt8(220, 4);
        }));
        ArchiveReader reader(bytes);
        const std::unique_ptr<ZelRemoteStatus> status = readRemoteStatus(reader.archive(), 3);
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(typeid(*status), c.expected);
        EXPECT_EQ(status->_type, c.type);
        EXPECT_EQ(status->_tag21, 9);
        // Built without a product, a server has only the lists that were stored, so _camera stays
        // empty.
        if (auto* server = dynamic_cast<ZelRemoteStatus_VideoServer*>(status.get())) {
            EXPECT_EQ(server->_motion, (std::vector<u8> {1, 0, 1}));
            EXPECT_TRUE(server->_camera.empty());
        }
        if (auto* camera = dynamic_cast<ZelRemoteStatus_IpCamera*>(status.get())) {
            EXPECT_EQ(camera->_tag220, 4);
        }
        // Looking up key 4 when only key 3 was written gives null rather than an exception.
        EXPECT_EQ(readRemoteStatus(reader.archive(), 4), nullptr);
    }
}

TEST(RemoteStatus, ArchiveRoundTripKeepsEveryField)
{
    // Counts 2, 1, 3, 1, 1 and one code from each pair size every list, so the dump covers each
    // list key as well as the scalars set below.
    const auto p = product({2, 1, 3, 1, 1}, {1, 3, 100, 102, 104, 120, 201, 203, 205, 300, 500000});
    ZelRemoteStatus_IpCamera status(&p);
    status._tag21 = 1;
    status._tag120 = 2;
    status._alarmIn = {0, 1, 2};
    status._tag182 = 1;
    status._time200 = ZelTime(2011, 3, 5, 14, 7, 9);
    status._flags = {1, 100, 100, 1, 100};
    status._texts[2] = u"X";
    status._tag220 = 7;
    status._tag223 = true;
    // The dump is taken before the write-and-read cycle, so equal dumps show that nothing was lost
    // or reordered.
    const std::string dump = dumpOf(2, status);
    ArchiveReader reader(archiveWith(2, status));
    const auto back = readRemoteStatus(reader.archive(), 2);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(dumpOf(2, *back), dump);
    const auto& camera = dynamic_cast<const ZelRemoteStatus_IpCamera&>(*back);
    EXPECT_EQ(camera._alarmIn, status._alarmIn);
    EXPECT_EQ(camera._time200, status._time200);
    // The product had no setSw call, so text 0 stays empty through the round trip.
    EXPECT_EQ(camera._texts[0].toUtf8(), "");
    // _events104 was sized from the camera count 2 and comes back with the same length.
    EXPECT_EQ(camera._events104.size(), 2u);
}

TEST(RemoteStatus, HostileItemsAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(ZelArchive&)> write;
        i32 code;
    };
    // Each case writes a malformed archive and expects readRemoteStatus to throw a ZelException
    // with the given code. Code 6 is expected when key 3 holds a scalar, when list 180 is a
    // scalar, or when type 20 is a UInt8; code 8 when list 144 claims 0x7FFFFFFF entries.
    const Case cases[] = {
        {"scalar under the key", [](ZelArchive& a) { a.writeUInt32(3, 100); }, 6},
        {"list count that lies",
            [](ZelArchive& a) {
                a.writeObject(3, Items([](ZelArchive& s) {
                    s.writeUInt32(20, 100);
                    // The forged count is written apart from the three data bytes that follow it,
                    // so the count and the data disagree.
                    writeForgedArray(s, 144, 0x7FFFFFFF, hex("01 02 03"));
                }));
            },
            8},
        {"list that is a scalar",
            [](ZelArchive& a) {
                a.writeObject(3, Items([](ZelArchive& s) {
                    s.writeUInt32(20, 100);
                    s.writeUInt8(180, 1);
                }));
            },
            6},
        {"type of another kind",
            [](ZelArchive& a) { a.writeObject(3, Items([](ZelArchive& s) { s.writeUInt8(20, 100); })); }, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveBuffer buffer;
        c.write(buffer.archive());
        ArchiveReader reader(buffer.bytes());
        try {
            readRemoteStatus(reader.archive(), 3);
            // Reached only if readRemoteStatus returned normally, which counts as a failure in
            // every case.
            ADD_FAILURE() << "no exception";
        } catch (const ZelException& e) {
            EXPECT_EQ(e.code(), c.code);
        }
    }
}
