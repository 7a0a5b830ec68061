// The decoding of the legacy admin families: hand-made packets → the receive calls and their
// arguments, per family; packets of one family reach the unhandled path in the others; counts and
// lengths beyond the payload are refused.
#include "support/LegacyAdminTestKit.h"
#include "support/LegacyEventArchive.h"

#include "DeviceClient/MalformedPacketException.h"
#include "DeviceClient/Type1AdminClientPacketAnalyzer.h"
#include "DeviceClient/Type20AdminClientPacketAnalyzer.h"
#include "DeviceClient/Type7AdminClientPacketAnalyzer.h"
#include "DeviceClient/Type9AdminClientPacketAnalyzer.h"
#include "DeviceModel/Catalog/RecorderFamiliesB.h"
#include "DeviceModel/ZelRemoteStatus_VideoServer.h"
#include "ZelFoundation/ZelException.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace KestromTest;

namespace {

// The session handle every decode here passes; each expected call string carries it as its second
// word, "1000", so a decoder that dropped or changed the handle fails every row.
constexpr i32 kHandle = 1000;

// One bit per family, so a table row can name the families that handle its packet as one mask: T7
// 1, T9 2, Default 4, T20 8, T1 16.
enum Family : u32 { T7 = 1, T9 = 2, Def = 4, T20 = 8, T1 = 16 };
// All five bits, 31: a row with this mask must decode the same way in every family.
constexpr u32 kAll = T7 | T9 | Def | T20 | T1;
// Default and Type20 together, 12: the packets only these two families handle.
constexpr u32 kExtended = Def | T20;

// One analyzer of each family, each paired with its bit, so a loop can run one packet through all
// five and pick the expected result by mask.
struct Families {
    Type7AdminClientPacketAnalyzer type7;
    Type9AdminClientPacketAnalyzer type9;
    DefaultAdminClientPacketAnalyzer defaultFamily;
    Type20AdminClientPacketAnalyzer type20;
    Type1AdminClientPacketAnalyzer type1;
    // The pointers refer to this object's own members; a copied Families would keep pointing at
    // the source's analyzers, so the struct is used only where it is declared.
    const std::pair<u32, AdminClientPacketAnalyzer*> all[5]
        = {{T7, &type7}, {T9, &type9}, {Def, &defaultFamily}, {T20, &type20}, {T1, &type1}};
};

using Calls = std::vector<std::string>;

// Wraps the payload in a packet of the given type, decodes it as session kHandle and returns a
// copy of the facade's recorded calls. The facade is not cleared here, so each call needs a fresh
// facade or the result also holds earlier calls.
Calls analyze(
    AdminClientPacketAnalyzer& analyzer, u16 type, const Bytes& payload, RecordingAdminFacade& facade)
{
    auto packet = makePacket(type, payload);
    // True is expected also for packets outside the family, which go to the facade's unhandled
    // call instead of a receive call.
    EXPECT_TRUE(analyzer.analyze(kHandle, *packet, facade));
    return facade.calls;
}

// Byte i holds i modulo 256 through the u8 cast, so pattern(300)[256] is 0; distinct bytes let a
// test see which part of a payload a record kept.
Bytes pattern(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<u8>(i);
    return bytes;
}

} // namespace

// Every handled packet with hand-made bytes: the calls in each family that has it, the unhandled
// path in every other.
TEST(LegacyAdminDecode, DispatchPerFamily)
{
    // Item 1 true, item 4 the int32 -2, item 5 an ExtraInfo with tag 3; the call prints -2 as the
    // unsigned 32-bit 4294967294 (2^32 - 2).
    const Bytes extra = archivePayload([](ZelArchive& a) {
        a.writeBool(1, true);
        a.writeInt32(4, -2);
        LegacySetup::ExtraInfo info;
        info._tag1 = 3;
        a.writeObject(5, info);
    });
    // A lone u8 array in item 1 becomes tree 0 with one child per byte plus an empty tree 1,
    // printed as "0 2 4 5 1 0": per tree its id, child count and children.
    const Bytes treeList = archivePayload([](ZelArchive& a) {
        const u8 ids[] = {4, 5};
        a.writeUInt8Array(1, ids, 2);
    });
    // Trees in items 2 and 3, tree 7 with child 8 and a childless tree 9, printed as "7 1 8 9 0".
    const Bytes treeObjects = archivePayload([](ZelArchive& a) {
        ZelRegistryTree first(7);
        first.addChild(8);
        a.writeObject(2, first);
        a.writeObject(3, ZelRegistryTree(9));
    });
    // A default video-server status in item 1 reports type 100; with no item 1 the call prints
    // 4294967295 (0xFFFFFFFF), and onStatusUpdated follows in both cases.
    const Bytes status152
        = archivePayload([](ZelArchive& a) { a.writeObject(1, ZelRemoteStatus_VideoServer(nullptr)); });
    // Item 1 as the u8 9; the empty-archive row shows an absent item gives 0.
    const Bytes value315 = archivePayload([](ZelArchive& a) { a.writeUInt8(1, 9); });
    const Bytes deviceInfo = archivePayload([](ZelArchive& a) { a.writeObject(1, ZelDeviceInfo()); });
    // An archive without items, reused to show each packet's defaults for absent items.
    const Bytes empty = archivePayload([](ZelArchive&) {});

    // A packet type, its payload, the mask of families that decode it and the calls those make;
    // every family outside the mask must make only the unhandled call with the type.
    const struct {
        u16 type;
        Bytes payload;
        u32 families;
        Calls calls;
    } rows[] = {
        {102, hex("01 02"), kAll, {"onReceive102 1000 [01 02]", "onStatusUpdated 1000"}},
        {103, hex("AA"), kAll, {"onReceiveLogInfo 1000 [AA]"}},
        {113, hex("01 02 03"), kAll, {"onReceiveEventLog 1000 3"}},
        {116, hex("05 06"), kAll, {"onReceiveSystemLog 1000 [05 06]"}},
        {124, {}, kAll, {"onReceive124 1000"}},
        {125, {}, kAll, {"onReceive125 1000"}},
        {126, {}, kAll, {"onReceive126 1000"}},
        {127, {}, kAll, {"onReceive127 1000"}},
        {149, extra, kAll, {"onReceive149 1000 1 4294967294 3"}},
        {149, empty, kAll, {"onReceive149 1000 0 0 0"}},
        {151, treeList, kAll, {"onReceiveRegistryTree 1000 0 2 4 5 1 0"}},
        {151, treeObjects, kAll, {"onReceiveRegistryTree 1000 7 1 8 9 0"}},
        {152, status152, kAll, {"onReceiveStatus 1000 100", "onStatusUpdated 1000"}},
        {152, empty, kAll, {"onReceiveStatus 1000 4294967295", "onStatusUpdated 1000"}},
        // The length leads; bytes after the block are not part of it.
        {267, hex("02 00 00 00 AA BB CC"), kAll, {"onReceiveDebugLog 1000 [AA BB]"}},
        {315, value315, kAll, {"onReceive315 1000 9"}},
        {315, empty, kAll, {"onReceive315 1000 0"}},
        {317, deviceInfo, kAll, {"onReceiveDeviceInfo 1000"}},
        {1205, {}, kAll, {"onReceive1205 1000"}},

        {130, hex("01 02"), kExtended, {"onReceiveSystemLogPart 1000 [01 02] 0"}},
        {136, hex("04 03 02 01"), kExtended, {"onReceive136 1000 16909060 0"}},
        // The record holds one u32; what follows has no room.
        {136, hex("04 03 02 01 FF"), kExtended, {"onReceive136 1000 16909060 0"}},
        {138, hex("05 00 00 00"), kExtended, {"onReceive138 1000 5"}},
        {141, hex("AA BB"), kExtended, {"onReceive141 1000 [AA BB]"}},
        {144, hex("01 00 00 00 02 00 00 00"), kExtended, {"onReceive144 1000 1 2"}},
        {147, hex("07 00 00 00"), kExtended, {"onReceive147 1000 7"}},
        {244, hex("AA"), kExtended, {"onReceiveFilePart 1000 [AA]"}},
        {245, {}, kExtended, {"onSendNextFileBlock 1000"}},
        {246, {}, kExtended, {"onReceive246 1000"}},
        {251, hex("01 00 00 00 07"), kExtended, {"onReceive251 1000 1 7"}},
        {259, hex("02 00 00 00 AA BB"), kExtended, {"onReceiveRegistryData 1000 [AA BB]"}},
        {269, hex("09 00 00 00"), kExtended, {"onReceive269 1000 9"}},
        {291, hex("0A 00 00 00"), kExtended, {"onReceive291 1000 10"}},

        {210, hex("01 02"), T7, {"onReceiveEventLogPart 1000 [01 02] 0"}},
        {200, hex("03"), T9, {"onReceiveEventLogPart 1000 [03] 0"}},

        {2, hex("00"), T1, {"onReceive125 1000"}},
        {2, hex("01"), T1, {"onReceive126 1000"}},
        {2, hex("07"), T1, {"onReceive126 1000"}},
        {25, hex("AA BB"), T1, {"onReceiveLogInfo 1000 [AA BB]"}},
        {27, {}, T1, {}},
        {220, hex("01"), T1, {"onReceiveEventLogPart 1000 [01] 0"}},
        {230, hex("02"), T1, {"onReceiveDebugLogPart 1000 [02]"}},
        {240, hex("03"), T1, {"onReceiveRegistryPart 1000 [03]"}},
        {3011, {}, T1, {"onFileBlockAck 1000"}},
        {3012, {}, T1, {"onFileDone 1000"}},
        {3014, {}, T1, {"onTransferComplete 1000"}},
    };
    // One set of analyzers serves all rows, so each row is also decoded by analyzers that have
    // already handled the rows before it.
    Families f;
    for (const auto& row : rows) {
        for (const auto& [family, analyzer] : f.all) {
            // On failure the trace names packet and family bit, e.g. "packet 136 family 8" for
            // Type20.
            SCOPED_TRACE("packet " + std::to_string(row.type) + " family " + std::to_string(family));
            // A fresh facade per run keeps one run's calls out of the next comparison.
            RecordingAdminFacade facade;
            // E.g. row 210 has mask T7 (1): for Type9, bit 2, 1 & 2 is 0, so only "unhandled 1000
            // 210" is expected.
            const Calls expected = (row.families & family) != 0
                ? row.calls
                : Calls {"unhandled 1000 " + std::to_string(row.type)};
            EXPECT_EQ(analyze(*analyzer, row.type, row.payload, facade), expected);
        }
    }
}

// Short payloads and counts or lengths beyond the payload are refused, never read past.
TEST(LegacyAdminDecode, RefusesWhatThePayloadDoesNotHold)
{
    // Each row holds a payload that is too short or announces more than it holds, e.g. 267 with
    // length 3 and two bytes behind, 281 with count 2 and one 111-byte record, or 149 whose three
    // bytes are no archive.
    const struct {
        u16 type;
        Bytes payload;
        u32 families;
    } rows[] = {
        {267, hex("03 00 00 00 AA BB"), kAll},
        {267, hex("FF FF FF FF"), kAll},
        {267, hex("01 00"), kAll},
        {136, hex("04 03 02"), kExtended},
        {137, hex("01 02 03 04"), kExtended},
        // The length test passes, but the stored reply reads bytes 12-15.
        {137, hex("00 00 00 00 08 00 00 00"), kExtended},
        {138, {}, kExtended},
        {144, hex("01 00 00 00"), kExtended},
        {251, hex("01 00 00 00"), kExtended},
        {259, hex("03 00 00 00 AA BB"), kExtended},
        {259, hex("FF FF FF FF"), kExtended},
        {281, hex("01 00 00 00"), T20},
        {281, cat({hex("02 00 00 00"), Bytes(111, 0)}), T20},
        {281, cat({hex("FF FF FF FF"), Bytes(111, 0)}), T20},
        {2, {}, T1},
        {149, hex("01 02 03"), kAll},
    };
    Families f;
    for (const auto& row : rows) {
        for (const auto& [family, analyzer] : f.all) {
            // Families outside the mask send the packet to the unhandled call, which does not
            // throw, so only the listed families are checked.
            if ((row.families & family) == 0)
                continue;
            SCOPED_TRACE("packet " + std::to_string(row.type) + " family " + std::to_string(family) + " of "
                + std::to_string(row.payload.size()) + " bytes");
            RecordingAdminFacade facade;
            // A reused receive packet: stale bytes of a larger packet lie past the payload.
            Packet packet;
            // With 0x11 bytes lying behind the payload, a read going by an announced length
            // instead of the payload's would find data rather than stop: 267 with length 3 and two
            // bytes would take one 0x11.
            fillPacket(packet, row.type, Bytes(400, 0x11));
            fillPacket(packet, row.type, row.payload);
            // The refusal must be a thrown ZelException; a normal return, even false, fails the
            // check.
            EXPECT_THROW(analyzer->analyze(kHandle, packet, facade), ZelException);
            // No receive call may come first: the checks run before anything reaches the facade.
            EXPECT_TRUE(facade.calls.empty());
        }
    }
}

// Only a length equal to the u32 at offset 4 is a 137 reply; any other is 138 with 1.
TEST(LegacyAdminDecode, Packet137LengthRule)
{
    DefaultAdminClientPacketAnalyzer a;
    // 16 bytes whose u32 at offset 4 is 0x10 = 16, equal to the payload length, so the whole
    // payload reaches onReceive137.
    Bytes exact = cat({hex("01 00 00 00 10 00 00 00"), hex("02 00 00 00 03 00 00 00")});
    // The same bytes plus one: 17 against an announced 16 is reported as 138 with 1, not refused.
    Bytes longer = cat({exact, hex("FF")});
    {
        RecordingAdminFacade facade;
        EXPECT_EQ(analyze(a, 137, exact, facade),
            Calls {"onReceive137 1000 [01 00 00 00 10 00 00 00 02 00 00 00 03 00 00 00]"});
    }
    {
        RecordingAdminFacade facade;
        EXPECT_EQ(analyze(a, 137, longer, facade), Calls {"onReceive138 1000 1"});
    }
    {
        RecordingAdminFacade facade;
        // Eight bytes against an announced 9 also gives 138 with 1, with no exception.
        EXPECT_EQ(analyze(a, 137, hex("01 00 00 00 09 00 00 00"), facade), Calls {"onReceive138 1000 1"});
    }
}

// 63 above 156 bytes announces the extension first; at 156 it does not.
TEST(LegacyAdminDecode, Type1StatusExtension)
{
    Type1AdminClientPacketAnalyzer a;
    // One size on each side of the 156-byte threshold.
    for (const std::size_t size : {156u, 157u}) {
        SCOPED_TRACE(size);
        RecordingAdminFacade facade;
        // Distinct bytes show the whole payload, the 157th byte included, reaches
        // onReceiveLegacyStatus unchanged.
        const Bytes payload = pattern(size);
        analyze(a, 63, payload, facade);
        Calls expected;
        // Only 157 bytes add the extension call, and it comes before the status.
        if (size > 156)
            expected.push_back("onReceiveStatusExtension 1000");
        expected.push_back("onReceiveLegacyStatus 1000 [" + hexOf(payload.data(), size) + "]");
        expected.push_back("onStatusUpdated 1000");
        EXPECT_EQ(facade.calls, expected);
    }
}

// The setup records get the payload up to their room; missing bytes stay zero.
TEST(LegacyAdminDecode, Type1SetupRecords)
{
    Type1AdminClientPacketAnalyzer a;
    {
        RecordingAdminFacade facade;
        // 70 bytes into the 60-byte setup record: bytes 60 to 69 are dropped, so the record equals
        // pattern(60).
        analyze(a, 3004, pattern(70), facade);
        EXPECT_EQ(facade.calls, Calls {"onSetupVersionCheck 1000"});
        const Bytes expected = pattern(60);
        EXPECT_EQ(Bytes(facade.setupRecord.bytes.begin(), facade.setupRecord.bytes.end()), expected);
    }
    // Both packets fill the same 72-byte file record; here only the record and the number of calls
    // are checked.
    for (const u16 type : {3006, 3010}) {
        RecordingAdminFacade facade;
        analyze(a, type, hex("05 00 00 00 06 00 00 00"), facade);
        EXPECT_EQ(facade.calls.size(), 1u);
        // The payload is the little-endian u32s 5 and 6 at offsets 0 and 4; bytes 8 to 71 stay
        // zero.
        Bytes expected(72, 0);
        expected[0] = 5;
        expected[4] = 6;
        EXPECT_EQ(Bytes(facade.fileRecord.bytes.begin(), facade.fileRecord.bytes.end()), expected);
    }
    {
        RecordingAdminFacade facade;
        // 100 bytes into 72 of room: the record keeps bytes 0 to 71.
        analyze(a, 3010, pattern(100), facade);
        EXPECT_EQ(facade.calls, Calls {"onFileBlockRequest 1000"});
        EXPECT_EQ(Bytes(facade.fileRecord.bytes.begin(), facade.fileRecord.bytes.end()), pattern(72));
    }
}

// 281: u32 count, then 111-byte records laid out field by field.
TEST(LegacyAdminDecode, Type20Records281)
{
    Bytes record;
    // 16 + 48 + 12 + 8 + 20 + 1 + 4 + 2 = 111. The u32 after byte1 starts at offset 105, so the
    // record has no padding and must be read field by field.
    record = cat({le32(1), le32(2), le32(3), le32(4), Bytes(16, 0xA1), Bytes(16, 0xA2), Bytes(16, 0xA3),
        le32(5), le32(6), le32(7), Bytes(8, 0xB8), le32(8), le32(9), le32(10), le32(11), le32(12), hex("C1"),
        le32(13), hex("C2 C3")});
    ASSERT_EQ(record.size(), 111u);
    // Record 1 differs only in its first byte; values1[0] reading 0x21 shows it was taken from
    // payload offset 4 + 111 = 115.
    Bytes second = record;
    second[0] = 0x21;
    Type20AdminClientPacketAnalyzer a;
    RecordingAdminFacade facade;
    // Count 2 then both records: 4 + 222 = 226 bytes.
    analyze(a, 281, cat({le32(2), record, second}), facade);
    // The call carries only the count; the records land in facade.records281.
    ASSERT_EQ(facade.calls, Calls {"onReceive281 1000 2"});
    ASSERT_EQ(facade.records281.size(), 2u);
    const Record281& r = facade.records281[0];
    EXPECT_EQ(r.values1[0], 1u);
    EXPECT_EQ(r.values1[3], 4u);
    EXPECT_EQ(r.field1[15], 0xA1);
    EXPECT_EQ(r.field3[0], 0xA3);
    EXPECT_EQ(r.values2[2], 7u);
    EXPECT_EQ(r.bytes8[7], 0xB8);
    EXPECT_EQ(r.values3[0], 8u);
    EXPECT_EQ(r.values3[4], 12u);
    // byte1 at offset 104, value4 at 105 to 108, byte2 at 109 and byte3 at 110: the unaligned tail
    // of the record.
    EXPECT_EQ(r.byte1, 0xC1);
    EXPECT_EQ(r.value4, 13u);
    EXPECT_EQ(r.byte2, 0xC2);
    EXPECT_EQ(r.byte3, 0xC3);
    EXPECT_EQ(facade.records281[1].values1[0], 0x21u);

    RecordingAdminFacade none;
    // Count 0 with no records is accepted and still makes one call.
    analyze(a, 281, le32(0), none);
    EXPECT_EQ(none.calls, Calls {"onReceive281 1000 0"});
}

// 153: events in containers of 250; the list ends as a 113-form block at onReceiveEventLog.
TEST(LegacyAdminDecode, EventListContainers)
{
    // No events, one full container of 250, and 251, which puts one event into a second container.
    for (const u32 count : {0u, 250u, 251u}) {
        SCOPED_TRACE(count);
        std::vector<ZelEvent> events;
        for (u32 i = 0; i < count; ++i) {
            // Each event's text is its index, so its place in the block can be checked.
            ZelEvent e(1);
            e._text = ZelString(std::to_string(i).c_str());
            events.push_back(e);
        }
        Type9AdminClientPacketAnalyzer a;
        RecordingAdminFacade facade;
        analyze(a, 153, eventListPayload(count, events), facade);
        // An 8-byte head plus 37 bytes per event: 8, 9258 and 9295 for the three counts.
        const u32 size = 8 + 37 * count;
        ASSERT_EQ(facade.calls, Calls {"onReceiveEventLog 1000 " + std::to_string(size)});
        ASSERT_EQ(facade.eventLog.size(), size);
        // The head is the count written twice as little-endian u32.
        EXPECT_EQ(
            Bytes(facade.eventLog.begin(), facade.eventLog.begin() + 8), cat({le32(count), le32(count)}));
        // Event i's text is its number: the order survives the containers.
        for (u32 i : {0u, 249u, 250u}) {
            if (i >= count)
                continue;
            const std::string t = std::to_string(i);
            // Records start at 8, 37 bytes each, with the text 5 bytes in after the 4-byte time
            // and the code byte; event 250's text is at 8 + 9250 + 5 = 9263.
            const u8* field = facade.eventLog.data() + 8 + 37 * i + 5;
            // The string stops at the first zero byte, so the text must end with a zero inside its
            // record.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(field)), t);
        }
    }
}

TEST(LegacyAdminDecode, EventListCountBeyondTheEvents)
{
    // Three events, so every count below asks for more than the list holds.
    std::vector<ZelEvent> events(3, ZelEvent(1));
    DefaultAdminClientPacketAnalyzer a;
    // 4 is one too many, 251 also asks for a second container, and 0xFFFFFFFF is the largest
    // count; each must be refused with no call.
    for (const u32 count : {4u, 251u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        RecordingAdminFacade facade;
        auto packet = makePacket(153, eventListPayload(count, events));
        EXPECT_THROW(a.analyze(kHandle, *packet, facade), ZelException);
        EXPECT_TRUE(facade.calls.empty());
    }
}

// 101 converts by the product info unless the announced type is 9, else by the version; no
// conversion still reports an (empty) status.
TEST(LegacyAdminDecode, StatusConversionChoice)
{
    // A video server, model 60001, with one camera and event codes 100 and 101, so the status has
    // motion and alarm-in lists.
    auto server = std::make_shared<ZelProductInfo_VideoServer>(1, 60001, 0, u"S");
    server->_deviceCaps._cameras = 1;
    server->_eventCaps._eventCodes = {100, 101};
    // 152 bytes with motion 0 set; the row with 151 bytes gets no status, so 152 is the shortest
    // the product path takes here.
    Bytes payload16(152, 0);
    payload16[0] = 1;
    // 72 bytes, the 4-channel length, with motion 0 clear: version rows read 0 where the product
    // row reads 1.
    Bytes payload4(72, 0);
    payload4[0] = 0;

    const struct {
        const char* name;
        std::shared_ptr<const ZelProductInfo> product;
        i32 type;
        i32 model;
        Bytes payload;
        u32 expectedType;
        u8 motion0;
    } rows[] = {
        {"by product", server, 10, 1, payload16, 100, 1},
        // Type 9 goes by the version even with a product: 4-channel layout, motion from byte 0.
        {"type 9 by version", server, 9, 1, payload4, 100, 0},
        {"no product", nullptr, 8, 1, payload4, 100, 0},
        {"unknown version", nullptr, 5, 1, payload4, 0xFFFFFFFF, 0},
        {"short payload", server, 10, 1, Bytes(151, 0), 0xFFFFFFFF, 0},
    };
    DefaultAdminClientPacketAnalyzer a;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingAdminFacade facade;
        // The analyzer takes product and version from the facade, so each row sets both before
        // decoding.
        facade.productInfo = row.product;
        facade.versionInfo._type = row.type;
        facade.versionInfo._model = row.model;
        analyze(a, 101, row.payload, facade);
        // Both calls come in every row; when no conversion applies the status type prints as
        // 0xFFFFFFFF.
        EXPECT_EQ(facade.calls,
            (Calls {"onReceiveStatus 1000 " + std::to_string(row.expectedType), "onStatusUpdated 1000"}));
        if (row.expectedType != 0xFFFFFFFF) {
            const auto* status = dynamic_cast<const ZelRemoteStatus_VideoServer*>(facade.status.get());
            ASSERT_NE(status, nullptr);
            ASSERT_FALSE(status->_motion.empty());
            EXPECT_EQ(status->_motion[0], row.motion0);
        }
    }
}

// Model 200002 reports its counts: the session's product info is replaced by an updated copy
// before the status is reported; the shared one is not touched.
TEST(LegacyAdminDecode, Model200002CountsReplaceTheProductInfo)
{
    auto product = std::make_shared<ZelProductInfo_DVR_Model200002>(0, u"DVR");
    const u8 camerasBefore = product->_deviceCaps._cameras;
    // 424 bytes, the 32-channel length; counts at 296 cameras, 300 alarm inputs, 304 text inputs,
    // 308 audio inputs and 152 alarm outputs.
    Bytes payload(424, 0);
    payload[296] = 4;
    payload[300] = 2;
    payload[304] = 1;
    payload[308] = 0;
    payload[152] = 3;
    Type1AdminClientPacketAnalyzer a;
    RecordingAdminFacade facade;
    facade.productInfo = product;
    // Not type 9, so packet 101 goes by the product, here a Model200002.
    facade.versionInfo._type = 1;
    facade.versionInfo._model = 3;
    analyze(a, 101, payload, facade);
    // The product update comes first, then the status and the update notice.
    EXPECT_EQ(facade.calls,
        (Calls {"onPeerProductInfoUpdated 1000", "onReceiveStatus 1000 100", "onStatusUpdated 1000"}));
    const auto* updated
        = dynamic_cast<const ZelProductInfo_DVR_Model200002*>(facade.updatedProductInfo.get());
    ASSERT_NE(updated, nullptr);
    EXPECT_EQ(updated->_deviceCaps._cameras, 4);
    EXPECT_EQ(updated->_deviceCaps._alarmIns, 2);
    EXPECT_EQ(updated->_deviceCaps._textIns, 1);
    EXPECT_EQ(updated->_deviceCaps._audioIns, 0);
    // Audio outputs come out 1 though no payload byte set them.
    EXPECT_EQ(updated->_deviceCaps._audioOuts, 1);
    EXPECT_EQ(updated->_deviceCaps._alarmOuts, 3);
    // The shared product keeps its old count: the new counts went into a copy.
    EXPECT_EQ(product->_deviceCaps._cameras, camerasBefore);
    const auto* status = dynamic_cast<const ZelRemoteStatus_VideoServer*>(facade.status.get());
    ASSERT_NE(status, nullptr);
    // The status is sized by the updated 4 cameras.
    EXPECT_EQ(status->_motion.size(), 4u);
}

// A facade that is no admin receiver gets every legacy packet as unhandled.
TEST(LegacyAdminDecode, OtherFacadesGetTheUnhandledPath)
{
    Type20AdminClientPacketAnalyzer a;
    RecordingClientFacade facade;
    // 103 is decoded by every family for an admin facade; for this client facade it still reaches
    // only the unhandled call.
    auto packet = makePacket(103, hex("01"));
    EXPECT_TRUE(a.analyze(kHandle, *packet, facade));
    EXPECT_EQ(facade.calls, Calls {"unhandled 1000 103"});
}
