// The values a peer or the operator sees on the legacy and server side of the protocol client,
// typed from the protocol's own layouts: the bytes every legacy family writes, the records it
// decodes, the status tables (which payload byte becomes which channel state), the callback
// server's event records and replies, and the setup transfer's file header.
#include "support/LegacyAdminTestKit.h"
#include "support/LegacyEventArchive.h"

#include "DeviceClient/CallbackServerFacade.h"
#include "DeviceClient/CallbackServerPacketAnalyzer.h"
#include "DeviceClient/ClientPacketAnalyzer.h"
#include "DeviceClient/DefaultAdminClientPacketAnalyzer.h"
#include "DeviceClient/LegacyEventLogBlock.h"
#include "DeviceClient/LegacyStatusConversion.h"
#include "DeviceClient/MalformedPacketException.h"
#include "DeviceClient/Marlix_CallbackServerFacade.h"
#include "DeviceClient/Marlix_FileSendManager.h"
#include "DeviceClient/Marlix_FileTransfer.h"
#include "DeviceClient/Queue.h"
#include "DeviceClient/Record264.h"
#include "DeviceClient/SetupIni.h"
#include "DeviceClient/Type1AdminClientPacketAnalyzer.h"
#include "DeviceClient/Type20AdminClientPacketAnalyzer.h"
#include "DeviceClient/Type7AdminClientPacketAnalyzer.h"
#include "DeviceClient/Type9AdminClientPacketAnalyzer.h"
#include "DeviceConfig/ZelRegistryTree.h"
#include "DeviceModel/Catalog/RecorderFamiliesB.h"
#include "DeviceModel/LegacyModelTables.h"
#include "DeviceModel/VersionInfo.h"
#include "DeviceModel/ZelDiskEvent.h"
#include "DeviceModel/ZelProductInfo_IpCamera.h"
#include "DeviceModel/ZelProductInfo_RemoteAccessable.h"
#include "DeviceModel/ZelProductInfo_VideoServer.h"
#include "DeviceModel/ZelRemoteStatus_IpCamera.h"
#include "Quarn/Ostrel/LoginCredentials.h"
#include "Quarn/Ostrel/ServerNetworkInfo.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

using namespace Tavo;
using namespace KestromTest;

namespace {

// Session handle for every decode here; expected call strings carry it as "1000".
constexpr i32 kHandle = 1000;

// 2024-03-15 10:20:30 in the recorders' packing (bits 0-5 year - 2000, 6-9 month, 10-14 day,
// 15-19 hour, 20-25 minute, 26-31 second): 24 | 3 << 6 | 15 << 10 | 10 << 15 | 20 << 20 | 30 << 26.
constexpr u32 kDeviceTime = 24u | 3u << 6 | 15u << 10 | 10u << 15 | 20u << 20 | 30u << 26;
// The same moment as UTC seconds.
constexpr u32 kUtcSeconds = 1710498030;

// Sets the process zone to UTC and reloads it with tzset; nothing restores it, so it holds for the
// rest of the process.
void useUtc()
{
    setenv("TZ", "UTC", 1);
    tzset();
}

// Only type and model are set; the version-based conversions pick their layout by these two.
VersionInfo version(i32 type, i32 model)
{
    VersionInfo v;
    v._type = type;
    v._model = model;
    return v;
}

// Little-endian: byte i gets bits 8i to 8i+7, so 0x01020304 becomes 04 03 02 01. Offsets are not
// checked; at + 4 must not exceed the size.
void putU32(Bytes& b, std::size_t at, u32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<u8>(v >> (8 * i));
}

// b[i] is start + i modulo 256, e.g. pattern(8, 0xB0) is B0 to B7; start 1 keeps copied bytes
// apart from zero fill for lengths below 256.
Bytes pattern(std::size_t size, u8 start = 0)
{
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<u8>(start + i);
    return b;
}

// The families, in the columns of the builder table: Type7, Type9, Default, Type20, Type1.
struct Families {
    Type7AdminClientPacketAnalyzer type7;
    Type9AdminClientPacketAnalyzer type9;
    DefaultAdminClientPacketAnalyzer defaultFamily;
    Type20AdminClientPacketAnalyzer type20;
    Type1AdminClientPacketAnalyzer type1;
    AdminClientPacketAnalyzer* all[5] = {&type7, &type9, &defaultFamily, &type20, &type1};
};
const char* const kFamilyNames[5] = {"Type7", "Type9", "Default", "Type20", "Type1"};

// Every list a status can have is sized: all event codes that name a list, n of every kind.
template <class Product> std::shared_ptr<Product> product(u32 model, u8 n)
{
    auto p = std::make_shared<Product>(1, model, 0, u"P");
    p->_deviceCaps._cameras = n;
    p->_deviceCaps._audioIns = n;
    p->_deviceCaps._alarmIns = n;
    p->_deviceCaps._alarmOuts = n;
    p->_deviceCaps._textIns = n;
    p->_eventCaps._eventCodes = {1, 2, 3, 4, 100, 101, 102, 103, 104, 105, 120, 121, 122, 123, 200, 201, 202,
        203, 204, 205, 206, 300, 301, 302, 500000, 500001};
    p->_remoteSearchCaps._tag1 = 1;
    return p;
}

// Null when there is no status or it is another kind, such as an IP-camera status; tests check
// before use.
const ZelRemoteStatus_VideoServer* server(const std::unique_ptr<ZelRemoteStatus>& s)
{
    return dynamic_cast<const ZelRemoteStatus_VideoServer*>(s.get());
}

// The five flags in the order of keys 210 to 214; flag word 0x1E, bits 1 to 4, gives {0, 1, 1, 1,
// 1}.
std::vector<u8> flags(const ZelRemoteStatus_VideoServer& s)
{
    return {s._flags.begin(), s._flags.end()};
}

// The archive of a built packet's payload, from payload offset skip on.
struct PayloadArchive {
    Packet& packet;
    ZelArchive archive;
    PayloadArchive(Packet& p, u32 skip)
        : packet(p)
    {
        // The seek passes the header, 5 or 8 bytes by the packet's form, so skip counts payload
        // bytes only.
        packet.seek(packet.headerSize() + skip);
        archive.attach(packet, false);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Requests: whole packets, header first.

TEST(LegacyRequestBytes, StatusLogInfoAndLogRequestsPerFamily)
{
    Families f;
    // from 0x11223344, to 0x55667788, valueA 0xAABBCCDD, valueB 0x1FF (low byte goes), flag 0x01020304.
    const Bytes logHead = hex("44 33 22 11 88 77 66 55 DD CC BB AA 04 03 02 01 FF 00 00 00");
    const u16 types[2] = {7, 9};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(kFamilyNames[i]);
        AdminClientPacketAnalyzer& a = *f.all[i];
        const bool type1 = i == 4;
        Packet p;
        ASSERT_TRUE(a.buildStatusRequest(p));
        // The long header is 28 36, the type as u16 and the payload length as u32; Type1's short
        // one is the type byte and the length. Here 0x3E = 62 with no payload against 0x65 = 101
        // with the one byte 02.
        EXPECT_EQ(packetBytes(p), type1 ? hex("3E 00 00 00 00") : hex("28 36 65 00 01 00 00 00 02"));
        ASSERT_TRUE(a.buildLogInfoRequest(p, 5));
        // 0x67 = 103 in both forms; Type1 sends no payload and drops the argument 5, the others
        // send it as one byte.
        EXPECT_EQ(packetBytes(p), type1 ? hex("67 00 00 00 00") : hex("28 36 67 00 01 00 00 00 05"));
        // The log requests go with the 8-byte header in every family, Type1 included.
        ASSERT_TRUE(a.buildSystemLogRequest(p, 0x11223344, 0x55667788, 0xAABBCCDD, 0x1FF, 0x01020304));
        // Type 0x73 = 115 with the 20-byte (0x14) log head.
        EXPECT_EQ(packetBytes(p), cat({hex("28 36 73 00 14 00 00 00"), logHead}));
        // Only the low 16 bits of the count decide whether a type filter follows.
        ASSERT_TRUE(
            a.buildEventLogRequest(p, 0x11223344, 0x55667788, 0xAABBCCDD, 0x1FF, 0x01020304, types, 0));
        // 0x70 = 112; with count 0 no filter follows, only the log head.
        EXPECT_EQ(packetBytes(p), cat({hex("28 36 70 00 14 00 00 00"), logHead}));
        ASSERT_TRUE(
            a.buildEventLogRequest(p, 0x11223344, 0x55667788, 0xAABBCCDD, 0x1FF, 0x01020304, types, 0x10000));
        // 0x10000 has low 16 bits 0, so it adds no filter and gives the same bytes as count 0.
        EXPECT_EQ(packetBytes(p), cat({hex("28 36 70 00 14 00 00 00"), logHead}));
        // The application's first page: (0, 0, valueA 0, valueB 1, flag 0).
        ASSERT_TRUE(a.buildSystemLogRequest(p, 0, 0, 0, 1, 0));
        EXPECT_EQ(packetBytes(p),
            hex("28 36 73 00 14 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00"));
    }
}

TEST(LegacyRequestBytes, EventLogTypeFilterIsAnArchiveBehindTheTwentyBytes)
{
    Families f;
    // The largest u16 shows the filter keeps all 16 bits.
    const u16 types[3] = {1, 300, 0xFFFF};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(kFamilyNames[i]);
        Packet p;
        // A nonzero count appends the type list as an archive after the 20-byte head.
        ASSERT_TRUE(f.all[i]->buildEventLogRequest(p, kDeviceTime, kDeviceTime, 1, 0, 0, types, 3));
        const Bytes bytes = packetBytes(p);
        ASSERT_GT(bytes.size(), 28u);
        // The length field is taken from the packet, since the archive's size is not fixed; the
        // head carries kDeviceTime twice, valueA 1, then zero flag and valueB.
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 28),
            cat({hex("28 36 70 00"), le32(p.payloadLength()), le32(kDeviceTime), le32(kDeviceTime),
                hex("01 00 00 00 00 00 00 00 00 00 00 00")}));
        // 28 is the 8-byte header plus the 20-byte head, where the archive starts.
        p.seek(28);
        ZelArchive archive;
        archive.attach(p, false);
        ASSERT_EQ(archive.readArrayCount(1), 3u);
        u16 read[3] = {};
        ASSERT_TRUE(archive.readUInt16Array(1, read, 0, 3));
        EXPECT_EQ(read[0], 1);
        EXPECT_EQ(read[1], 300);
        EXPECT_EQ(read[2], 0xFFFF);
    }
}

// Which family builds which packet (and with which header), from the builder table; "-" cannot.
TEST(LegacyRequestBytes, BuilderMatrix)
{
    Families f;
    // Values 0 to 6, so each expected packet shows which slice a builder took.
    const u8 bytes7[7] = {0, 1, 2, 3, 4, 5, 6};
    struct Row {
        const char* name;
        std::function<bool(AdminClientPacketAnalyzer&, Packet&)> build;
        // Per family (Type7, Type9, Default, Type20, Type1): the whole packet, or "-".
        const char* expected[5];
    };
    // 0x83 = 131.
    const char* const k131 = "28 36 83 00 00 00 00 00";
    // Each acknowledgement is one above the part it answers: 130 to 131, Type7 210 to 211 (0xD3),
    // Type9 200 to 201 (0xC9), Type1 220 to 221 (0xDD). Type1 uses the short header for its own
    // packets, but the long one for 150, 266, 270, 316, the 3000-range setup packets and the
    // upgrade packets.
    const Row rows[] = {
        {"102", [](auto& a, auto& p) { return a.buildPacket102(p); },
            {"28 36 66 00 00 00 00 00", "28 36 66 00 00 00 00 00", "28 36 66 00 00 00 00 00",
                "28 36 66 00 00 00 00 00", "66 00 00 00 00"}},
        {"123", [](auto& a, auto& p) { return a.buildPacket123(p); },
            {"28 36 7B 00 00 00 00 00", "28 36 7B 00 00 00 00 00", "28 36 7B 00 00 00 00 00",
                "28 36 7B 00 00 00 00 00", "7B 00 00 00 00"}},
        {"122", [](auto& a, auto& p) { return a.buildPacket122(p); },
            {"28 36 7A 00 00 00 00 00", "28 36 7A 00 00 00 00 00", "28 36 7A 00 00 00 00 00",
                "28 36 7A 00 00 00 00 00", "7A 00 00 00 00"}},
        // Type1 sends packet 25 with the given bytes from their fifth on.
        {"105", [&](auto& a, auto& p) { return a.buildPacket105(p, bytes7, 3); },
            {"28 36 69 00 03 00 00 00 00 01 02", "28 36 69 00 03 00 00 00 00 01 02",
                "28 36 69 00 03 00 00 00 00 01 02", "28 36 69 00 03 00 00 00 00 01 02",
                "19 03 00 00 00 04 05 06"}},
        {"150", [](auto& a, auto& p) { return a.buildPacket150(p); },
            {"28 36 96 00 00 00 00 00", "28 36 96 00 00 00 00 00", "28 36 96 00 00 00 00 00",
                "28 36 96 00 00 00 00 00", "28 36 96 00 00 00 00 00"}},
        {"system-log part ack", [](auto& a, auto& p) { return a.buildSystemLogPartAck(p); },
            {"-", "-", k131, k131, "-"}},
        {"event-log part ack", [](auto& a, auto& p) { return a.buildEventLogPartAck(p); },
            {"28 36 D3 00 00 00 00 00", "28 36 C9 00 00 00 00 00", "-", "-", "DD 00 00 00 00"}},
        {"135", [](auto& a, auto& p) { return a.buildPacket135(p); },
            {"-", "-", "28 36 87 00 00 00 00 00", "28 36 87 00 00 00 00 00", "-"}},
        {"137", [](auto& a, auto& p) { return a.buildPacket137(p); },
            {"-", "-", "28 36 89 00 00 00 00 00", "28 36 89 00 00 00 00 00", "-"}},
        {"212", [](auto& a, auto& p) { return a.buildPacket212(p); },
            {"28 36 D4 00 00 00 00 00", "-", "-", "-", "-"}},
        {"3003", [](auto& a, auto& p) { return a.buildPacket3003(p); },
            {"-", "-", "-", "-", "28 36 BB 0B 00 00 00 00"}},
        {"3005", [](auto& a, auto& p) { return a.buildPacket3005(p); },
            {"-", "-", "-", "-", "28 36 BD 0B 00 00 00 00"}},
        {"3008", [&](auto& a, auto& p) { return a.buildFileBlock(p, bytes7, 2); },
            {"-", "-", "-", "-", "28 36 C0 0B 02 00 00 00 00 01"}},
        {"3013", [](auto& a, auto& p) { return a.buildEndOfFiles(p); },
            {"-", "-", "-", "-", "28 36 C5 0B 00 00 00 00"}},
        {"plain 115", [](auto& a, auto& p) { return a.buildPlainSystemLogRequest(p); },
            {"-", "-", "-", "-", "73 00 00 00 00"}},
        {"241", [](auto& a, auto& p) { return a.buildRegistryPartRequest(p); },
            {"-", "-", "-", "-", "F1 00 00 00 00"}},
        {"plain 112", [](auto& a, auto& p) { return a.buildPlainEventLogRequest(p); },
            {"-", "-", "-", "-", "70 00 00 00 00"}},
        {"231", [](auto& a, auto& p) { return a.buildDebugLogPartRequest(p); },
            {"-", "-", "-", "-", "E7 00 00 00 00"}},
        {"26", [](auto& a, auto& p) { return a.buildEventLogDoneAck(p); },
            {"-", "-", "-", "-", "1A 00 00 00 00"}},
        {"140", [](auto& a, auto& p) { return a.buildPacket140(p, 0x0A0B0C0D); },
            {"-", "-", "28 36 8C 00 04 00 00 00 0D 0C 0B 0A", "28 36 8C 00 04 00 00 00 0D 0C 0B 0A", "-"}},
        {"142", [](auto& a, auto& p) { return a.buildPacket142(p, 1); },
            {"-", "-", "28 36 8E 00 04 00 00 00 01 00 00 00", "28 36 8E 00 04 00 00 00 01 00 00 00", "-"}},
        {"143", [](auto& a, auto& p) { return a.buildPacket143(p); },
            {"-", "-", "28 36 8F 00 00 00 00 00", "28 36 8F 00 00 00 00 00", "-"}},
        {"145", [](auto& a, auto& p) { return a.buildPacket145(p, 2); },
            {"-", "-", "28 36 91 00 04 00 00 00 02 00 00 00", "28 36 91 00 04 00 00 00 02 00 00 00", "-"}},
        {"250", [](auto& a, auto& p) { return a.buildPacket250(p, 3); },
            {"-", "-", "28 36 FA 00 04 00 00 00 03 00 00 00", "28 36 FA 00 04 00 00 00 03 00 00 00", "-"}},
        {"258", [](auto& a, auto& p) { return a.buildPacket258(p); },
            {"-", "-", "28 36 02 01 00 00 00 00", "28 36 02 01 00 00 00 00", "-"}},
        {"266", [](auto& a, auto& p) { return a.buildPacket266(p); },
            {"28 36 0A 01 00 00 00 00", "28 36 0A 01 00 00 00 00", "28 36 0A 01 00 00 00 00",
                "28 36 0A 01 00 00 00 00", "28 36 0A 01 00 00 00 00"}},
        {"242", [&](auto& a, auto& p) { return a.buildPacket242(p, 2, bytes7 + 5); },
            {"-", "-", "28 36 F2 00 02 00 00 00 05 06", "28 36 F2 00 02 00 00 00 05 06", "-"}},
        {"243", [&](auto& a, auto& p) { return a.buildPacket243(p, 1, bytes7 + 6); },
            {"-", "-", "28 36 F3 00 01 00 00 00 06", "28 36 F3 00 01 00 00 00 06", "-"}},
        // The flag byte leads the data.
        {"244", [&](auto& a, auto& p) { return a.buildSendFileBlock(p, 3, bytes7 + 1, 1); },
            {"-", "-", "28 36 F4 00 04 00 00 00 01 01 02 03", "28 36 F4 00 04 00 00 00 01 01 02 03", "-"}},
        {"245", [](auto& a, auto& p) { return a.buildNextReceivedFilePart(p); },
            {"-", "-", "28 36 F5 00 00 00 00 00", "28 36 F5 00 00 00 00 00", "-"}},
        {"246", [](auto& a, auto& p) { return a.buildPacket246(p, 0x01000000); },
            {"-", "-", "28 36 F6 00 04 00 00 00 00 00 00 01", "28 36 F6 00 04 00 00 00 00 00 00 01", "-"}},
        {"247", [&](auto& a, auto& p) { return a.buildPacket247(p, 1, bytes7 + 4); },
            {"-", "-", "28 36 F7 00 01 00 00 00 04", "28 36 F7 00 01 00 00 00 04", "-"}},
        {"268", [](auto& a, auto& p) { return a.buildPacket268(p); },
            {"-", "-", "28 36 0C 01 00 00 00 00", "28 36 0C 01 00 00 00 00", "-"}},
        {"270", [](auto& a, auto& p) { return a.buildPacket270(p, 9); },
            {"28 36 0E 01 01 00 00 00 09", "28 36 0E 01 01 00 00 00 09", "28 36 0E 01 01 00 00 00 09",
                "28 36 0E 01 01 00 00 00 09", "28 36 0E 01 01 00 00 00 09"}},
        {"280", [](auto& a, auto& p) { return a.buildPacket280(p); },
            {"-", "-", "-", "28 36 18 01 00 00 00 00", "-"}},
        {"146",
            [](auto& a, auto& p) {
                // Packed as the u32 then three bytes, 7 with no padding: 04 03 02 01 05 06 07.
                Record146 r;
                r.value = 0x01020304;
                r.a = 5;
                r.b = 6;
                r.c = 7;
                return a.buildPacket146(p, r);
            },
            {"-", "-", "28 36 92 00 07 00 00 00 04 03 02 01 05 06 07",
                "28 36 92 00 07 00 00 00 04 03 02 01 05 06 07", "-"}},
        {"316", [](auto& a, auto& p) { return a.buildPacket316(p); },
            {"28 36 3C 01 00 00 00 00", "28 36 3C 01 00 00 00 00", "28 36 3C 01 00 00 00 00",
                "28 36 3C 01 00 00 00 00", "28 36 3C 01 00 00 00 00"}},
        // The upgrade block and header builders of the current protocol stay in every family.
        {"upgrade block", [&](auto& a, auto& p) { return a.buildUpgradeBlock(p, 0x100, 2, 1, bytes7 + 2); },
            {"28 36 B3 04 0B 00 00 00 00 01 00 00 02 00 00 00 01 02 03",
                "28 36 B3 04 0B 00 00 00 00 01 00 00 02 00 00 00 01 02 03",
                "28 36 B3 04 0B 00 00 00 00 01 00 00 02 00 00 00 01 02 03",
                "28 36 B3 04 0B 00 00 00 00 01 00 00 02 00 00 00 01 02 03",
                "28 36 B3 04 0B 00 00 00 00 01 00 00 02 00 00 00 01 02 03"}},
        {"upgrade header", [&](auto& a, auto& p) { return a.buildUpgradeHeader(p, bytes7, 3); },
            {"28 36 B1 04 03 00 00 00 00 01 02", "28 36 B1 04 03 00 00 00 00 01 02",
                "28 36 B1 04 03 00 00 00 00 01 02", "28 36 B1 04 03 00 00 00 00 01 02",
                "28 36 B1 04 03 00 00 00 00 01 02"}},
        // The upgrade end of the Type1 family is 3015; the others keep 1202.
        {"upgrade end", [](auto& a, auto& p) { return a.buildUpgradeEnd(p); },
            {"28 36 B2 04 00 00 00 00", "28 36 B2 04 00 00 00 00", "28 36 B2 04 00 00 00 00",
                "28 36 B2 04 00 00 00 00", "28 36 C7 0B 00 00 00 00"}},
    };
    for (const Row& row : rows) {
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(std::string(row.name) + " " + kFamilyNames[i]);
            Packet p;
            // Each run starts from a finished empty packet of type 999, so a refusing builder can
            // be checked to leave it byte for byte.
            p.begin(999).finish();
            const Bytes before = packetBytes(p);
            const bool built = row.build(*f.all[i], p);
            // "-" means the family does not build this packet: false, and the type-999 bytes stay.
            if (std::string(row.expected[i]) == "-") {
                EXPECT_FALSE(built);
                EXPECT_EQ(packetBytes(p), before);
            } else {
                ASSERT_TRUE(built);
                EXPECT_EQ(packetBytes(p), hex(row.expected[i]));
            }
        }
    }
}

TEST(LegacyRequestBytes, Packet290AndTheFileHeaderPacket)
{
    Families f;
    // Only the first and last byte of each array and the u32 are set, so the expected bytes show
    // where every field begins and ends.
    Record290 r;
    r.first[0] = 0x11;
    r.first[255] = 0x12;
    r.second[0] = 0x21;
    r.second[255] = 0x22;
    r.value = 0xA1B2C3D4;
    r.third[0] = 0x31;
    r.third[63] = 0x32;
    r.fourth[0] = 0x41;
    r.fourth[63] = 0x42;
    Packet p;
    // Type7 and Type1 refuse 290; Type20 builds it.
    EXPECT_FALSE(f.type7.buildPacket290(p, r));
    EXPECT_FALSE(f.type1.buildPacket290(p, r));
    ASSERT_TRUE(f.type20.buildPacket290(p, r));
    // 0x122 = 290; 644 = 256 + 256 + 4 + 64 + 64, the fields back to back.
    Bytes expected = cat({hex("28 36 22 01"), le32(644)});
    expected.resize(8 + 644, 0);
    expected[8 + 0] = 0x11;
    expected[8 + 255] = 0x12;
    expected[8 + 256] = 0x21;
    expected[8 + 511] = 0x22;
    // The u32 follows the two 256-byte arrays, at payload offset 512.
    putU32(expected, 8 + 512, 0xA1B2C3D4);
    expected[8 + 516] = 0x31;
    expected[8 + 579] = 0x32;
    expected[8 + 580] = 0x41;
    expected[8 + 643] = 0x42;
    EXPECT_EQ(packetBytes(p), expected);

    // 520 bytes counting up from 3, wrapping at 256.
    const Bytes header = pattern(520, 3);
    ASSERT_TRUE(f.type1.buildFileHeader(p, header.data(), 520));
    // Type 0x0BBF = 3007, length 0x208 = 520, then the header as given.
    EXPECT_EQ(packetBytes(p), cat({hex("28 36 BF 0B 08 02 00 00"), header}));
    // The Default family has no file header packet.
    EXPECT_FALSE(f.defaultFamily.buildFileHeader(p, header.data(), 520));
}

// ---------------------------------------------------------------------------------------------
// Replies: hand-made payloads → the receive operations.

namespace {

// Clears the facade's calls first, so one facade can serve several decodes and each result holds
// only its own packet's calls.
std::vector<std::string> analyze(
    AdminClientPacketAnalyzer& a, u16 type, const Bytes& payload, RecordingAdminFacade& facade)
{
    facade.calls.clear();
    auto packet = makePacket(type, payload);
    EXPECT_TRUE(a.analyze(kHandle, *packet, facade));
    return facade.calls;
}

} // namespace

TEST(LegacyReplyDecoding, FamilyPacketsAndTheirArguments)
{
    Families f;
    using Calls = std::vector<std::string>;
    // A packet and, in kFamilyNames order, the calls each family must make.
    struct Case {
        u16 type;
        Bytes payload;
        // Per family (Type7, Type9, Default, Type20, Type1); empty: the unhandled path.
        Calls expected[5];
    };
    // An empty entry stands for the unhandled call with the packet type.
    const Calls none;
    const auto unhandled = [](u16 t) { return Calls {"unhandled 1000 " + std::to_string(t)}; };
    // The leading 0x30 shows the whole payload, first byte included, reaches the part call, which
    // ends with 0.
    const Bytes part = hex("30 AA BB");
    const Calls sysPart {"onReceiveSystemLogPart 1000 [30 AA BB] 0"};
    const Calls evPart {"onReceiveEventLogPart 1000 [30 AA BB] 0"};
    const std::vector<Case> cases = {
        {130, part, {none, none, sysPart, sysPart, none}},
        {200, part, {none, evPart, none, none, none}},
        {210, part, {evPart, none, none, none, none}},
        {220, part, {none, none, none, none, evPart}},
        {136, le32(0x01020304),
            {none, none, {"onReceive136 1000 16909060 0"}, {"onReceive136 1000 16909060 0"}, none}},
        {144, cat({le32(7), le32(0xFFFFFFFF)}),
            {none, none, {"onReceive144 1000 7 4294967295"}, {"onReceive144 1000 7 4294967295"}, none}},
        {141, hex("30 01"), {none, none, {"onReceive141 1000 [30 01]"}, {"onReceive141 1000 [30 01]"}, none}},
        {147, le32(12), {none, none, {"onReceive147 1000 12"}, {"onReceive147 1000 12"}, none}},
        {138, le32(3), {none, none, {"onReceive138 1000 3"}, {"onReceive138 1000 3"}, none}},
        {251, cat({le32(0x100), hex("09")}),
            {none, none, {"onReceive251 1000 256 9"}, {"onReceive251 1000 256 9"}, none}},
        {259, cat({le32(3), hex("AA BB CC")}),
            {none, none, {"onReceiveRegistryData 1000 [AA BB CC]"}, {"onReceiveRegistryData 1000 [AA BB CC]"},
                none}},
        {267, cat({le32(2), hex("01 02")}),
            {{"onReceiveDebugLog 1000 [01 02]"}, {"onReceiveDebugLog 1000 [01 02]"},
                {"onReceiveDebugLog 1000 [01 02]"}, {"onReceiveDebugLog 1000 [01 02]"},
                {"onReceiveDebugLog 1000 [01 02]"}}},
        {269, le32(4), {none, none, {"onReceive269 1000 4"}, {"onReceive269 1000 4"}, none}},
        {291, le32(5), {none, none, {"onReceive291 1000 5"}, {"onReceive291 1000 5"}, none}},
        {244, hex("00 01 02"),
            {none, none, {"onReceiveFilePart 1000 [00 01 02]"}, {"onReceiveFilePart 1000 [00 01 02]"}, none}},
        {245, {}, {none, none, {"onSendNextFileBlock 1000"}, {"onSendNextFileBlock 1000"}, none}},
        {246, {}, {none, none, {"onReceive246 1000"}, {"onReceive246 1000"}, none}},
        {240, part, {none, none, none, none, {"onReceiveRegistryPart 1000 [30 AA BB]"}}},
        {230, part, {none, none, none, none, {"onReceiveDebugLogPart 1000 [30 AA BB]"}}},
        {25, hex("01 02"), {none, none, none, none, {"onReceiveLogInfo 1000 [01 02]"}}},
        {103, hex("01 02"),
            {{"onReceiveLogInfo 1000 [01 02]"}, {"onReceiveLogInfo 1000 [01 02]"},
                {"onReceiveLogInfo 1000 [01 02]"}, {"onReceiveLogInfo 1000 [01 02]"},
                {"onReceiveLogInfo 1000 [01 02]"}}},
        {2, hex("00"), {none, none, none, none, {"onReceive125 1000"}}},
        {2, hex("01"), {none, none, none, none, {"onReceive126 1000"}}},
        {2, hex("30"), {none, none, none, none, {"onReceive126 1000"}}},
        {3011, {}, {none, none, none, none, {"onFileBlockAck 1000"}}},
        {3012, {}, {none, none, none, none, {"onFileDone 1000"}}},
        {3014, {}, {none, none, none, none, {"onTransferComplete 1000"}}},
        {1204, cat({le32(1), le32(0x200)}),
            {{"onUpgradeState 1000 1 512"}, {"onUpgradeState 1000 1 512"}, {"onUpgradeState 1000 1 512"},
                {"onUpgradeState 1000 1 512"}, {"onUpgradeState 1000 1 512"}}},
        {102, hex("0A"),
            {{"onReceive102 1000 [0A]", "onStatusUpdated 1000"},
                {"onReceive102 1000 [0A]", "onStatusUpdated 1000"},
                {"onReceive102 1000 [0A]", "onStatusUpdated 1000"},
                {"onReceive102 1000 [0A]", "onStatusUpdated 1000"},
                {"onReceive102 1000 [0A]", "onStatusUpdated 1000"}}},
        {116, hex("0B 0C"),
            {{"onReceiveSystemLog 1000 [0B 0C]"}, {"onReceiveSystemLog 1000 [0B 0C]"},
                {"onReceiveSystemLog 1000 [0B 0C]"}, {"onReceiveSystemLog 1000 [0B 0C]"},
                {"onReceiveSystemLog 1000 [0B 0C]"}}},
        {113, hex("0D"),
            {{"onReceiveEventLog 1000 1"}, {"onReceiveEventLog 1000 1"}, {"onReceiveEventLog 1000 1"},
                {"onReceiveEventLog 1000 1"}, {"onReceiveEventLog 1000 1"}}},
        {125, {},
            {{"onReceive125 1000"}, {"onReceive125 1000"}, {"onReceive125 1000"}, {"onReceive125 1000"},
                {"onReceive125 1000"}}},
        {126, {},
            {{"onReceive126 1000"}, {"onReceive126 1000"}, {"onReceive126 1000"}, {"onReceive126 1000"},
                {"onReceive126 1000"}}},
        {124, {},
            {{"onReceive124 1000"}, {"onReceive124 1000"}, {"onReceive124 1000"}, {"onReceive124 1000"},
                {"onReceive124 1000"}}},
        {127, {},
            {{"onReceive127 1000"}, {"onReceive127 1000"}, {"onReceive127 1000"}, {"onReceive127 1000"},
                {"onReceive127 1000"}}},
        {1205, {},
            {{"onReceive1205 1000"}, {"onReceive1205 1000"}, {"onReceive1205 1000"}, {"onReceive1205 1000"},
                {"onReceive1205 1000"}}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(std::to_string(c.type) + " " + kFamilyNames[i]);
            RecordingAdminFacade facade;
            const Calls got = analyze(*f.all[i], c.type, c.payload, facade);
            // E.g. case 200 has no entry for Type7, so Type7 must make only "unhandled 1000 200".
            EXPECT_EQ(got, c.expected[i].empty() ? unhandled(c.type) : c.expected[i]);
        }
    }
    // Type1's 27 is consumed without a call.
    RecordingAdminFacade facade;
    EXPECT_TRUE(analyze(f.type1, 27, {}, facade).empty());
}

// Packet 137 reaches onReceive137 only when its length equals the u32 at offset 4.
TEST(LegacyReplyDecoding, Packet137LengthRule)
{
    DefaultAdminClientPacketAnalyzer a;
    // 20 bytes whose u32 at offset 4 is 20, the payload length.
    Bytes payload(20, 0);
    putU32(payload, 4, 20);
    payload[12] = 0x64;
    RecordingAdminFacade facade;
    auto calls = analyze(a, 137, payload, facade);
    ASSERT_EQ(calls.size(), 1u);
    // rfind at 0 tests the prefix; the payload bytes in the call are not compared.
    EXPECT_EQ(calls[0].rfind("onReceive137 1000 [", 0), 0u) << calls[0];
    // 21 and then 19: one above and one below the length both give 138 with 1; analyze clears the
    // reused facade.
    putU32(payload, 4, 21);
    EXPECT_EQ(analyze(a, 137, payload, facade), std::vector<std::string> {"onReceive138 1000 1"});
    putU32(payload, 4, 19);
    EXPECT_EQ(analyze(a, 137, payload, facade), std::vector<std::string> {"onReceive138 1000 1"});
}

// Type1's status reply: the extension is announced only above 156 bytes, before the status.
TEST(LegacyReplyDecoding, Type1StatusExtensionThreshold)
{
    Type1AdminClientPacketAnalyzer a;
    RecordingAdminFacade facade;
    // 156 bytes: no extension, two calls.
    const Bytes p156(156, 1);
    auto calls = analyze(a, 63, p156, facade);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rfind("onReceiveLegacyStatus 1000 [", 0), 0u);
    EXPECT_EQ(calls[1], "onStatusUpdated 1000");
    // One byte more: the extension call comes first, three calls.
    const Bytes p157(157, 1);
    calls = analyze(a, 63, p157, facade);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "onReceiveStatusExtension 1000");
    EXPECT_EQ(calls[1].rfind("onReceiveLegacyStatus 1000 [", 0), 0u);
    EXPECT_EQ(calls[2], "onStatusUpdated 1000");
}

// The packet-281 record: 111 wire bytes into the fields in order.
TEST(LegacyReplyDecoding, Packet281Records)
{
    Bytes rec;
    for (u32 v : {0x01u, 0x02u, 0x03u, 0x04u})
        rec = cat({rec, le32(v)});
    rec = cat({rec, Bytes(16, 0xA1), Bytes(16, 0xA2), Bytes(16, 0xA3)});
    for (u32 v : {0x11u, 0x12u, 0x13u})
        rec = cat({rec, le32(v)});
    rec = cat({rec, pattern(8, 0xB0)});
    for (u32 v : {0x21u, 0x22u, 0x23u, 0x24u, 0x25u})
        rec = cat({rec, le32(v)});
    // value4 lies at offsets 105 to 108, between byte1 at 104 and byte2 at 109.
    rec = cat({rec, hex("C1"), le32(0xDEADBEEF), hex("C2 C3")});
    ASSERT_EQ(rec.size(), 111u);
    // Only byte 0 changes, so record 1 is shown to start right after record 0.
    Bytes second = rec;
    second[0] = 0x99;

    Type20AdminClientPacketAnalyzer t20;
    RecordingAdminFacade facade;
    EXPECT_EQ(analyze(t20, 281, cat({le32(2), rec, second}), facade),
        std::vector<std::string> {"onReceive281 1000 2"});
    ASSERT_EQ(facade.records281.size(), 2u);
    const Record281& r = facade.records281[0];
    EXPECT_EQ(r.values1[0], 1u);
    EXPECT_EQ(r.values1[3], 4u);
    EXPECT_EQ(r.field1[15], 0xA1);
    EXPECT_EQ(r.field2[0], 0xA2);
    EXPECT_EQ(r.field3[15], 0xA3);
    EXPECT_EQ(r.values2[0], 0x11u);
    EXPECT_EQ(r.values2[2], 0x13u);
    EXPECT_EQ(r.bytes8[0], 0xB0);
    EXPECT_EQ(r.bytes8[7], 0xB7);
    EXPECT_EQ(r.values3[0], 0x21u);
    EXPECT_EQ(r.values3[4], 0x25u);
    EXPECT_EQ(r.byte1, 0xC1);
    EXPECT_EQ(r.value4, 0xDEADBEEFu);
    EXPECT_EQ(r.byte2, 0xC2);
    EXPECT_EQ(r.byte3, 0xC3);
    EXPECT_EQ(facade.records281[1].values1[0], 0x99u);

    // Only the Type20 family knows the packet.
    DefaultAdminClientPacketAnalyzer def;
    // Only Type20 knows 281; Default makes the unhandled call.
    EXPECT_EQ(
        analyze(def, 281, cat({le32(1), rec}), facade), std::vector<std::string> {"unhandled 1000 281"});
    // A count beyond the records present is refused.
    EXPECT_ANY_THROW(analyze(t20, 281, cat({le32(3), rec, second}), facade));
}

// The setup-version and file-request records are the payloads as they came, zero-filled behind.
TEST(LegacyReplyDecoding, SetupVersionAndFileRequestRecords)
{
    Type1AdminClientPacketAnalyzer a;
    RecordingAdminFacade facade;
    // Limit 3 MiB, flag 1, version "2.0.1" at 5, a text at 26.
    Bytes setup(60, 0);
    putU32(setup, 0, 3);
    setup[4] = 1;
    const std::string ver = "2.0.1";
    std::copy(ver.begin(), ver.end(), setup.begin() + 5);
    setup[26] = 'X';
    EXPECT_EQ(analyze(a, 3004, setup, facade), std::vector<std::string> {"onSetupVersionCheck 1000"});
    EXPECT_EQ(Bytes(facade.setupRecord.bytes.begin(), facade.setupRecord.bytes.end()), setup);

    // Eight bytes into the 72-byte file record: u32s at 0 and 4, zeros behind.
    EXPECT_EQ(analyze(a, 3006, cat({le32(1), le32(2)}), facade),
        std::vector<std::string> {"onFileHeaderRequest 1000"});
    Bytes expected(72, 0);
    putU32(expected, 0, 1);
    putU32(expected, 4, 2);
    EXPECT_EQ(Bytes(facade.fileRecord.bytes.begin(), facade.fileRecord.bytes.end()), expected);
    EXPECT_EQ(analyze(a, 3010, cat({le32(0), le32(9)}), facade),
        std::vector<std::string> {"onFileBlockRequest 1000"});
    // The next request replaces the record: 0 and 9 overwrite 1 and 2.
    putU32(expected, 0, 0);
    putU32(expected, 4, 9);
    EXPECT_EQ(Bytes(facade.fileRecord.bytes.begin(), facade.fileRecord.bytes.end()), expected);
}

// Packet 101 goes by the session's product info, except for an announced type 9, which goes by
// the announced version (4-channel layout: alarm-in 0 at byte 4; the product's 16-channel
// layout has it at byte 16).
TEST(LegacyReplyDecoding, StatusGoesByProductUnlessTheAnnouncedTypeIs9)
{
    // Type 9 model 1 must have an alarm input, or _alarmIn[0] below would not exist.
    ASSERT_GE(legacyAlarmInCount(9, 1), 1);
    // All bytes 7, with alarm-in 0 as 1 at byte 4 (4-channel layout) and 0 at byte 16 (the
    // product's 16-channel layout), so entry 0 tells which layout was read.
    Bytes payload(200, 7);
    payload[4] = 1;
    payload[16] = 0;
    DefaultAdminClientPacketAnalyzer a;
    for (const i32 type : {9, 20}) {
        SCOPED_TRACE(type);
        RecordingAdminFacade facade;
        // The same product is announced in both runs; only the version type differs.
        facade.productInfo = product<ZelProductInfo_VideoServer>(60000, 4);
        facade.versionInfo = version(type, 1);
        analyze(a, 101, payload, facade);
        ASSERT_EQ(facade.calls.size(), 2u);
        EXPECT_EQ(facade.calls[0], "onReceiveStatus 1000 100");
        EXPECT_EQ(facade.calls[1], "onStatusUpdated 1000");
        const auto* s = dynamic_cast<const ZelRemoteStatus_VideoServer*>(facade.status.get());
        ASSERT_NE(s, nullptr);
        ASSERT_FALSE(s->_alarmIn.empty());
        // Type 9 reads byte 4, getting 1; type 20 goes by the product and reads byte 16, getting
        // 0.
        EXPECT_EQ(s->_alarmIn[0], type == 9 ? 1 : 0);
    }
    // A model without a layout still reports, with an empty status.
    RecordingAdminFacade facade;
    // No product and version type 5, which has no layout: type 0xFFFFFFFF, yet both calls come.
    facade.versionInfo = version(5, 1);
    analyze(a, 101, payload, facade);
    EXPECT_EQ(
        facade.calls, (std::vector<std::string> {"onReceiveStatus 1000 4294967295", "onStatusUpdated 1000"}));
}

// ---------------------------------------------------------------------------------------------
// Status conversion by the announced version.

TEST(LegacyStatusTables, FourChannelLayoutByVersion)
{
    useUtc();
    const VersionInfo v = version(8, 1);
    // Counts from the legacy model tables; the asserts keep the indexes used below inside the
    // lists.
    const int cams = legacyCameraCount(8, 1);
    const int alarmIns = legacyAlarmInCount(8, 1);
    const int alarmOuts = legacyAlarmOutCount(8, 1);
    ASSERT_GE(cams, 1);
    ASSERT_GE(alarmIns, 3);
    ASSERT_GE(alarmOuts, 1);
    // 72 bytes, the shortest payload version 8 model 1 accepts.
    Bytes b(72, 0);
    b[0] = 1; // motion 0
    b[4] = 0; // alarm-in 0
    b[5] = 1; // alarm-in 1
    // Bytes other than 0 and 1 become 2, as alarm-in 2 and fault 0 (byte 9) show.
    b[6] = 7; // alarm-in 2
    b[8] = 1; // text-in 0
    b[12] = 1; // video loss 0
    b[16] = 9; // alarm-in fault 0
    // Key 182 comes from the whole u32 at 20, here 1.
    putU32(b, 20, 1); // key 182
    b[28] = 1; // alarm-out 0
    putU32(b, 32, kDeviceTime);
    putU32(b, 36, kDeviceTime + (1u << 26)); // one second later
    // Mode 0 sets key 210, the first flag.
    putU32(b, 40, 0); // recording mode: any other value → key 210
    // The text area runs from 44 to the count word at 68, 24 bytes; the zeros after the five
    // letters end it.
    const std::string text = "HELLO";
    std::copy(text.begin(), text.end(), b.begin() + 44);
    putU32(b, 68, 0);
    // The version form of the conversion: the layout comes from type and model alone.
    const auto status = convertLegacyStatus(v, b.data(), static_cast<u32>(b.size()));
    const auto* s = server(status);
    ASSERT_NE(s, nullptr);
    // 100 marks a video-server status, the kind server() casts to.
    EXPECT_EQ(s->_type, 100u);
    EXPECT_EQ(s->_motion[0], 1);
    EXPECT_EQ(s->_alarmIn[0], 0);
    EXPECT_EQ(s->_alarmIn[1], 1);
    EXPECT_EQ(s->_alarmIn[2], 2);
    EXPECT_EQ(s->_textIn[0], 1);
    EXPECT_EQ(s->_videoLoss[0], 1);
    EXPECT_EQ(s->_alarmInFault[0], 2);
    EXPECT_EQ(s->_alarmOut[0], 1);
    EXPECT_EQ(s->_tag182, 1);
    EXPECT_EQ(s->_time200.value(), ZelTime(2024, 3, 15, 10, 20, 30).value());
    EXPECT_EQ(s->_time201.value(), ZelTime(2024, 3, 15, 10, 20, 31).value());
    EXPECT_EQ(s->_texts[0].toUtf8(), "HELLO");
    EXPECT_EQ(flags(*s), (std::vector<u8> {1, 0, 0, 0, 0}));
    // Lists the old product has no event codes for are absent.
    EXPECT_TRUE(s->_videoBlind.empty());
    EXPECT_TRUE(s->_audio.empty());
}

// Key 182, the recording-mode word and the count word are u32 values, not their low bytes.
TEST(LegacyStatusTables, WordsAreWholeValues)
{
    Bytes b(72, 0);
    // Low byte 0; read whole it is 256, neither 0 nor 1, so 182 becomes 2.
    putU32(b, 20, 0x100); // 182: neither 0 nor 1 → 2
    // Low byte 1 would pick mode 1; the whole word 257 is not 1, so key 210 is set and motion 0
    // keeps its 0 instead of mode 1's 2.
    putU32(b, 40, 0x101); // recording mode: not 1 → key 210
    // Low byte 3; the count word counts only under mode 1.
    putU32(b, 68, 0x103);
    // Version 7/4 reads the 4-channel layout, words at 40 and 68.
    const auto status = convertLegacyStatus(version(7, 4), b.data(), static_cast<u32>(b.size()));
    const auto* s = server(status);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->_tag182, 2);
    EXPECT_EQ(flags(*s), (std::vector<u8> {1, 0, 0, 0, 0}));
    ASSERT_FALSE(s->_motion.empty());
    EXPECT_EQ(s->_motion[0], 0);

    // Mode 1 with count word 0x103: not 3, so no alarm output is marked (type 7 model 4).
    putU32(b, 40, 1);
    const auto mode1 = convertLegacyStatus(version(7, 4), b.data(), static_cast<u32>(b.size()));
    ASSERT_NE(server(mode1), nullptr);
    for (u8 v : server(mode1)->_alarmOut)
        EXPECT_EQ(v, 0);
}

// A payload shorter than its layout reads gives no status; exactly as long gives one.
TEST(LegacyStatusTables, ShortPayloads)
{
    const struct {
        i32 type, model;
        std::size_t length;
    } byVersion[] = {{8, 1, 72}, {7, 5, 112}, {4, 1, 156}, {7, 1, 156}};
    for (const auto& row : byVersion) {
        SCOPED_TRACE(std::to_string(row.type) + "/" + std::to_string(row.model));
        const Bytes b(row.length, 0);
        // Exactly the layout length converts; one byte less gives no status.
        EXPECT_NE(convertLegacyStatus(version(row.type, row.model), b.data(), static_cast<u32>(row.length)),
            nullptr);
        EXPECT_EQ(
            convertLegacyStatus(version(row.type, row.model), b.data(), static_cast<u32>(row.length - 1)),
            nullptr);
    }
    // The 200000 family via product info needs all 424 bytes of the 32-channel layout.
    const auto family = product<ZelProductInfo_VideoServer>(200000, 32);
    const Bytes b(424, 0);
    EXPECT_NE(convertLegacyStatus(*family, b.data(), 424), nullptr);
    EXPECT_EQ(convertLegacyStatus(*family, b.data(), 423), nullptr);
}

// The recording-mode word sets one of 210-214; mode 1 (key 212) also marks the channel states
// unavailable, and as many alarm outputs as the count word says.
TEST(LegacyStatusTables, RecordingModeAndItsOverride)
{
    // Model 7/6 needs 4 alarm outputs for entry 3, and a camera and alarm input for entry 0.
    ASSERT_GE(legacyAlarmOutCount(7, 6), 4);
    ASSERT_GE(legacyCameraCount(7, 6), 1);
    ASSERT_GE(legacyAlarmInCount(7, 6), 1);
    // 9-channel layout: motion 0, alarm-in 9, text-in 18, loss 27, fault 36, 182 at 48,
    // alarm-out 61, mode word 80, count word 108.
    Bytes b(112, 0);
    // Alarm-out 3 is byte 61 + 3 = 64; under mode 1 with count 4 only entries 0 to 2 change, so
    // this one keeps 1.
    b[61 + 3] = 1;
    // The word gives 182 as 0; only mode 1 turns it into 2.
    putU32(b, 48, 0);
    // Count 4 marks entries 0 to 2 (c - 2 = 2) under mode 1.
    putU32(b, 108, 4);
    struct Row {
        u32 mode;
        std::vector<u8> flags;
        u8 channels; // motion, alarm-in, loss, fault entry 0
        u8 key182;
    } rows[] = {
        {1, {0, 0, 1, 0, 0}, 2, 2},
        {2, {0, 0, 0, 0, 1}, 0, 0},
        {3, {1, 0, 0, 0, 0}, 0, 0},
        {0, {1, 0, 0, 0, 0}, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        // Only the mode word changes between rows.
        putU32(b, 80, row.mode);
        const auto status = convertLegacyStatus(version(7, 6), b.data(), static_cast<u32>(b.size()));
        const auto* s = server(status);
        ASSERT_NE(s, nullptr);
        // Mode 1 sets 212, mode 2 sets 214, modes 3 and 0 both set 210.
        EXPECT_EQ(flags(*s), row.flags);
        EXPECT_EQ(s->_motion[0], row.channels);
        EXPECT_EQ(s->_alarmIn[0], row.channels);
        EXPECT_EQ(s->_videoLoss[0], row.channels);
        EXPECT_EQ(s->_alarmInFault[0], row.channels);
        EXPECT_EQ(s->_tag182, row.key182);
        EXPECT_EQ(s->_textIn[0], row.channels);
        // Only text-in entry 0 is marked.
        EXPECT_EQ(s->_textIn[1], 0);
        // Count word 4: entries 0 to 2 unavailable under mode 1; entry 3 keeps its byte.
        EXPECT_EQ(s->_alarmOut[0], row.mode == 1 ? 2 : 0);
        EXPECT_EQ(s->_alarmOut[2], row.mode == 1 ? 2 : 0);
        EXPECT_EQ(s->_alarmOut[3], 1);
    }
}

// Alarm outputs under mode 1, by the count word c: 3..5 → entries 0..c-2, 16 → 0..15 (as far as
// the list goes), any other count none for these models.
TEST(LegacyStatusTables, AlarmOutOverrideByCountWord)
{
    struct Row {
        i32 type;
        i32 model;
        u32 count;
        int lastUnavailable; // -1: none
    } rows[] = {
        {7, 8, 3, 1},
        {7, 8, 5, 3},
        {7, 8, 2, -1},
        {7, 8, 6, -1},
        {7, 14, 16, 3},
        {7, 7, 4, 2},
        {7, 10, 3, 1}, // 4-channel: words at 40 and 68
        {7, 12, 4, 2}, // 9-channel: words at 80 and 108
        {4, 1, 4, 2},
        {4, 1, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(
            std::to_string(row.type) + "/" + std::to_string(row.model) + "/" + std::to_string(row.count));
        const int outs = legacyAlarmOutCount(row.type, row.model);
        ASSERT_GE(outs, 1);
        // Type 4 reads the 16-channel layout whatever its camera count.
        const int layout = row.type == 4 ? 16 : legacyCameraCount(row.type, row.model);
        // Mode and count word offsets per layout: 40/68, 80/108, 124/152.
        const std::size_t mode = layout == 4 ? 40 : layout == 9 ? 80 : 124;
        const std::size_t count = layout == 4 ? 68 : layout == 9 ? 108 : 152;
        // Up to the end of the count word, 72, 112 or 156 bytes: the shortest each layout accepts.
        Bytes b(count + 4, 0);
        putU32(b, mode, 1);
        putU32(b, count, row.count);
        const auto status
            = convertLegacyStatus(version(row.type, row.model), b.data(), static_cast<u32>(b.size()));
        const auto* s = server(status);
        ASSERT_NE(s, nullptr);
        // As many entries as the model's alarm outputs in the tables.
        ASSERT_EQ(s->_alarmOut.size(), static_cast<std::size_t>(outs));
        for (int i = 0; i < outs; ++i)
            EXPECT_EQ(s->_alarmOut[i], i <= row.lastUnavailable ? 2 : 0) << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Status conversion by product info: the rule chosen by model code.

TEST(LegacyStatusTables, RuleByModelCode)
{
    // All bytes 7 (→ 2), alarm-in 0 at 4 (4-ch) = 1 and at 16 (16/32-ch) = 0, video blind at 72
    // (rule 2) = 1 and at 172 (rule 5) = 0; flag words 0x07070707 (bits 0, 1, 2).
    Bytes b(424, 7);
    b[4] = 1;
    b[16] = 0;
    b[72] = 1;
    b[172] = 0;
    struct Row {
        u32 model;
        int rule; // 0: no status
    } rows[] = {
        {20005, 2},
        {19901, 2},
        {20099, 2},
        {19900, 5},
        {20100, 5},
        {60000, 3},
        {60099, 3},
        {10200, 3},
        {10101, 3},
        {150000, 3},
        {160050, 3},
        {190000, 3},
        {199950, 4},
        {200000, 4},
        {201000, 4},
        {203099, 4},
        {204099, 4},
        {204100, 5},
        // IP-camera models with a video-server product: no status.
        {20003, 0},
        {50000, 0},
        {170099, 0},
        {130000, 0},
        {180000, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.model);
        // A video server with 4 of everything each time, so only the model code changes.
        const auto p = product<ZelProductInfo_VideoServer>(row.model, 4);
        const auto status = convertLegacyStatus(*p, b.data(), static_cast<u32>(b.size()));
        // IP-camera model codes on a video-server product give no status.
        if (row.rule == 0) {
            EXPECT_EQ(status, nullptr);
            continue;
        }
        const auto* s = server(status);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->_type, 100u);
        ASSERT_FALSE(s->_alarmIn.empty());
        ASSERT_FALSE(s->_videoBlind.empty());
        // Rule 2 reads byte 4 and gets 1; rule 4 reads byte 16, whose 0 the 200000 family inverts
        // to 1; rules 3 and 5 read byte 16 as 0.
        const u8 alarmIn = row.rule == 2 ? 1 : row.rule == 4 ? 1 : 0;
        // Rule 2 reads blind at 72 (1), rule 5 at 172 (0); rules 3 and 4 read a byte holding 7,
        // which becomes 2.
        const u8 blind = row.rule == 2 ? 1 : row.rule == 5 ? 0 : 2;
        EXPECT_EQ(s->_alarmIn[0], alarmIn);
        EXPECT_EQ(s->_videoBlind[0], blind);
        // Rule 4 leaves the flag word aside and sets 210 alone; the others decode bits 0, 1 and 2
        // of 0x07070707 into 210, 212 and 213.
        EXPECT_EQ(
            flags(*s), row.rule == 4 ? (std::vector<u8> {1, 0, 0, 0, 0}) : (std::vector<u8> {1, 0, 1, 1, 0}));
    }
}

// Rule 1: an IP camera (model 20003 or near 50000/170000/130000/180000) with its extra lists.
TEST(LegacyStatusTables, IpCameraRule)
{
    // 88 bytes: the IP-camera lists follow the 4-channel words, at 72, 76, 80 and 84 to 86.
    Bytes b(88, 0);
    b[0] = 1; // motion
    b[72] = 1; // 141
    b[76] = 1; // 143
    b[80] = 1; // 149
    b[84] = 1; // 150
    b[85] = 0;
    b[86] = 5;
    // Bit 4 alone sets key 211, the second flag.
    putU32(b, 40, 1u << 4); // flag word bit 4 → key 211
    for (const u32 model : {20003u, 50099u, 169901u, 130000u, 180000u}) {
        SCOPED_TRACE(model);
        // An IP-camera product is needed: the same codes on a video-server product give no status.
        const auto p = product<ZelProductInfo_IpCamera>(model, 4);
        const auto status = convertLegacyStatus(*p, b.data(), static_cast<u32>(b.size()));
        const auto* s = dynamic_cast<const ZelRemoteStatus_IpCamera*>(status.get());
        ASSERT_NE(s, nullptr);
        // 200 marks an IP-camera status.
        EXPECT_EQ(s->_type, 200u);
        EXPECT_EQ(s->_motion[0], 1);
        // Motion 1 reads byte 1, which is 0.
        EXPECT_EQ(s->_motion[1], 0);
        ASSERT_FALSE(s->_videoBlind.empty());
        ASSERT_FALSE(s->_audio.empty());
        ASSERT_FALSE(s->_events104.empty());
        ASSERT_GE(s->_events205.size(), 3u);
        EXPECT_EQ(s->_videoBlind[0], 1);
        EXPECT_EQ(s->_audio[0], 1);
        EXPECT_EQ(s->_events104[0], 1);
        EXPECT_EQ(s->_events205[0], 1);
        EXPECT_EQ(s->_events205[1], 0);
        // Byte 86 holds 5, which becomes 2.
        EXPECT_EQ(s->_events205[2], 2);
        EXPECT_EQ(flags(*s), (std::vector<u8> {0, 1, 0, 0, 0}));
    }
}

// Rule 5: the 16-channel layout with 142 at 156 and 141 at 172; flag word bits → keys.
TEST(LegacyStatusTables, OtherVideoServerLayoutAndFlagBits)
{
    useUtc();
    // 188 bytes: the 156-byte 16-channel layout plus 16 bytes each for list 142 at 156 and list
    // 141 at 172.
    Bytes b(188, 0);
    b[16 + 3] = 1; // alarm-in 3
    b[32 + 1] = 1; // text-in 1
    b[48 + 2] = 1; // loss 2
    b[64 + 3] = 1; // fault 3
    putU32(b, 80, 0); // 182
    b[100 + 1] = 1; // alarm-out 1
    putU32(b, 116, kDeviceTime);
    putU32(b, 120, kDeviceTime);
    // Bit 1 gives 212, bit 2 213, bit 3 214, bit 4 211; bit 0, clear here, would give 210.
    putU32(b, 124, 0x1E); // bits 1, 2, 3, 4 → 212, 213, 214, 211
    b[128] = 'Z';
    b[156 + 2] = 1; // 142
    b[172 + 3] = 1; // 141
    // 4 of everything, so each list takes the first 4 bytes of its 16-byte block; model 12345
    // falls under rule 5.
    const auto p = product<ZelProductInfo_VideoServer>(12345, 4);
    const auto status = convertLegacyStatus(*p, b.data(), static_cast<u32>(b.size()));
    const auto* s = server(status);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->_alarmIn, (std::vector<u8> {0, 0, 0, 1}));
    EXPECT_EQ(s->_textIn, (std::vector<u8> {0, 1, 0, 0}));
    EXPECT_EQ(s->_videoLoss, (std::vector<u8> {0, 0, 1, 0}));
    EXPECT_EQ(s->_alarmInFault, (std::vector<u8> {0, 0, 0, 1}));
    EXPECT_EQ(s->_alarmOut, (std::vector<u8> {0, 1, 0, 0}));
    EXPECT_EQ(s->_objectTracker, (std::vector<u8> {0, 0, 1, 0}));
    EXPECT_EQ(s->_videoBlind, (std::vector<u8> {0, 0, 0, 1}));
    EXPECT_EQ(s->_tag182, 0);
    EXPECT_EQ(s->_time200.value(), ZelTime(2024, 3, 15, 10, 20, 30).value());
    EXPECT_EQ(s->_texts[0].toUtf8(), "Z");
    EXPECT_EQ(flags(*s), (std::vector<u8> {0, 1, 1, 1, 1}));

    // Not a video server: no status.
    const ZelProductInfo_RemoteAccessable plain(50, 1, 12345, 0, u"R");
    EXPECT_EQ(convertLegacyStatus(plain, b.data(), static_cast<u32>(b.size())), nullptr);
}

// Rule 5 on a plain 16-channel status block (156 bytes, as packet 63 brings it) for a product
// without lists 142 and 141: its alarm outputs, flags and text from the layout alone.
TEST(LegacyStatusTables, OtherVideoServerWithoutTheExtraLists)
{
    // No event codes, so no lists 142 and 141; 16 cameras, alarm inputs and outputs.
    ZelProductInfo_VideoServer p(1, 90001, 0, u"P");
    p._deviceCaps._cameras = 16;
    p._deviceCaps._alarmIns = 16;
    p._deviceCaps._alarmOuts = 16;
    Bytes b(156, 0);
    b[100] = 1; // alarm-out 0
    // 9 becomes 2 in the last alarm output.
    b[100 + 15] = 9; // alarm-out 15
    putU32(b, 124, 0x01); // 210
    b[128] = 'Q';
    b[129] = 'R';
    const auto status = convertLegacyStatus(p, b.data(), static_cast<u32>(b.size()));
    const auto* s = server(status);
    ASSERT_NE(s, nullptr);
    std::vector<u8> outs(16, 0);
    outs[0] = 1;
    outs[15] = 2;
    EXPECT_EQ(s->_alarmOut, outs);
    EXPECT_TRUE(s->_objectTracker.empty());
    EXPECT_TRUE(s->_videoBlind.empty());
    EXPECT_EQ(s->_texts[0].toUtf8(), "QR");
    EXPECT_EQ(flags(*s), (std::vector<u8> {1, 0, 0, 0, 0}));
    // One byte short of the 16-channel layout: no status.
    EXPECT_EQ(convertLegacyStatus(p, b.data(), 155), nullptr);
}

// The 200000-204000 families: 0/1 inverted in the listed byte ranges only, the 32-channel layout
// with its second block, times as seconds, keys 210-214 fixed.
TEST(LegacyStatusTables, Family200000)
{
    useUtc();
    // Zero bytes inside the inverted ranges read as 1, so entries not written here expect 1, e.g.
    // alarm-out 2 or alarm-in 17 (byte 157).
    Bytes b(424, 0);
    putU32(b, 80, 1); // 182 is not inverted
    // Times are whole seconds here, not the packed form; the second is 60 later, one minute on.
    putU32(b, 116, kUtcSeconds);
    putU32(b, 120, kUtcSeconds + 60);
    putU32(b, 124, 0x1F); // ignored: 210-214 are 1, 0, 0, 0, 0
    b[128] = 'A';
    b[129] = 0;
    // Alarm-out 0's 1 is inverted to 0; alarm-out 1's 5 is not 0 or 1 and becomes 2.
    b[100] = 1; // alarm-out 0 → 0
    b[101] = 5; // alarm-out 1 → 2
    b[140] = 1; // motion 16: outside the ranges, stays 1
    b[156] = 1; // alarm-in 16 → 0
    b[188] = 1; // video loss 16 stays 1
    b[204] = 1; // fault 16 stays 1
    b[232] = 0; // alarm-out 16 stays 0
    b[264 + 1] = 1; // object tracker 1 → 0
    b[360] = 1; // camera state 0 stays 1
    b[392 + 2] = 1; // 147 entry 2 → 0
    // The last byte of each range is inverted too.
    for (const std::size_t last : {15, 31, 115, 171, 295, 423})
        b[last] = 1;
    // A copy to show the conversion leaves the caller's bytes as they were.
    const Bytes received = b;
    // Model 202050 with 32 of everything: the 32-channel layout.
    const auto p = product<ZelProductInfo_VideoServer>(202050, 32);
    const auto status = convertLegacyStatus(*p, b.data(), static_cast<u32>(b.size()));
    // The inversion applies to the values read, not to the buffer.
    EXPECT_EQ(b, received);
    const auto* s = server(status);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->_motion.size(), 32u);
    ASSERT_EQ(s->_alarmIn.size(), 32u);
    ASSERT_EQ(s->_alarmOut.size(), 32u);
    ASSERT_EQ(s->_videoLoss.size(), 32u);
    ASSERT_EQ(s->_alarmInFault.size(), 32u);
    ASSERT_EQ(s->_objectTracker.size(), 32u);
    ASSERT_EQ(s->_camera.size(), 32u);
    ASSERT_EQ(s->_events120.size(), 32u);
    ASSERT_FALSE(s->_textIn.empty());
    EXPECT_EQ(s->_motion[0], 1); // 0 inverted
    // Motion 16 reads byte 140, outside the ranges, as 1; motion 17's zero at 141 stays 0.
    EXPECT_EQ(s->_motion[16], 1);
    EXPECT_EQ(s->_motion[17], 0); // outside the ranges, not inverted
    EXPECT_EQ(s->_alarmIn[0], 1);
    EXPECT_EQ(s->_alarmIn[16], 0);
    EXPECT_EQ(s->_alarmIn[17], 1);
    EXPECT_EQ(s->_videoLoss[0], 0);
    EXPECT_EQ(s->_videoLoss[16], 1);
    EXPECT_EQ(s->_alarmInFault[0], 0);
    EXPECT_EQ(s->_alarmInFault[16], 1);
    EXPECT_EQ(s->_alarmOut[0], 0);
    EXPECT_EQ(s->_alarmOut[1], 2);
    EXPECT_EQ(s->_alarmOut[2], 1);
    EXPECT_EQ(s->_alarmOut[16], 0);
    EXPECT_EQ(s->_textIn[0], 0);
    EXPECT_EQ(s->_objectTracker[0], 1);
    EXPECT_EQ(s->_objectTracker[1], 0);
    EXPECT_EQ(s->_camera[0], 1);
    EXPECT_EQ(s->_camera[1], 0);
    EXPECT_EQ(s->_events120[2], 0);
    EXPECT_EQ(s->_events120[3], 1);
    EXPECT_EQ(s->_motion[15], 0);
    EXPECT_EQ(s->_alarmIn[15], 0);
    EXPECT_EQ(s->_alarmOut[15], 0);
    EXPECT_EQ(s->_alarmIn[31], 0);
    EXPECT_EQ(s->_objectTracker[31], 0);
    EXPECT_EQ(s->_events120[31], 0);
    // 182 comes through as 1, not inverted.
    EXPECT_EQ(s->_tag182, 1);
    EXPECT_EQ(s->_time200.value(), ZelTime(2024, 3, 15, 10, 20, 30).value());
    EXPECT_EQ(s->_time201.value(), ZelTime(2024, 3, 15, 10, 21, 30).value());
    EXPECT_EQ(s->_texts[0].toUtf8(), "A");
    // 210 alone, though the flag word is 0x1F.
    EXPECT_EQ(flags(*s), (std::vector<u8> {1, 0, 0, 0, 0}));
}

// Model 200002 reports its own device counts in the status.
TEST(LegacyStatusTables, Model200002CountsFromThePayload)
{
    Bytes b(424, 0);
    b[296] = 4; // cameras
    b[300] = 3; // alarm inputs
    b[304] = 6; // text inputs
    b[308] = 2; // audio inputs
    b[152] = 5; // alarm outputs
    // Only this product type takes its counts from the payload.
    ZelProductInfo_DVR_Model200002 p(0, u"M");
    std::shared_ptr<const ZelProductInfo> updated;
    // The fourth argument receives the updated product; the input product stays as it was.
    const auto status = convertLegacyStatus(p, b.data(), static_cast<u32>(b.size()), &updated);
    ASSERT_NE(server(status), nullptr);
    const auto* u = dynamic_cast<const ZelProductInfo_VideoServer*>(updated.get());
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->_deviceCaps._cameras, 4);
    EXPECT_EQ(u->_deviceCaps._audioIns, 2);
    // Audio outputs come out 1 while audio inputs are 2.
    EXPECT_EQ(u->_deviceCaps._audioOuts, 1);
    EXPECT_EQ(u->_deviceCaps._alarmIns, 3);
    EXPECT_EQ(u->_deviceCaps._alarmOuts, 5);
    EXPECT_EQ(u->_deviceCaps._textIns, 6);
    EXPECT_EQ(server(status)->_motion.size(), 4u);

    // Another product with the model code 200002 keeps its counts.
    const auto other = product<ZelProductInfo_VideoServer>(200002, 6);
    std::shared_ptr<const ZelProductInfo> unchanged;
    const auto otherStatus = convertLegacyStatus(*other, b.data(), static_cast<u32>(b.size()), &unchanged);
    ASSERT_NE(server(otherStatus), nullptr);
    EXPECT_EQ(unchanged, nullptr);
    EXPECT_EQ(server(otherStatus)->_motion.size(), 6u);
    EXPECT_EQ(other->_deviceCaps._cameras, 6);
}

// The event list of packet 153 as a packet-113 block.
TEST(LegacyStatusTables, EventListBlock)
{
    std::vector<std::unique_ptr<ZelEvent>> events;
    // Type 200001 has legacy code 12; _tag22 and _tag23 follow the code byte as the u32 values 7
    // and 0xFFFFFFFF.
    auto disk = std::make_unique<ZelDiskEvent>();
    disk->_type = 200001;
    disk->_tag22 = 7;
    disk->_tag23 = -1;
    disk->_spot._time = ZelTime(2024, 3, 15, 10, 20, 30);
    // Type 302 has legacy code 2; its 40-character text is longer than the record holds.
    auto text = std::make_unique<ZelEvent>(302);
    text->_spot._time = ZelTime(2024, 3, 15, 10, 20, 30);
    text->_text = ZelString(u"0123456789012345678901234567890123456789");
    events.push_back(std::move(disk));
    events.push_back(std::move(text));
    // 8-byte head plus two 37-byte records: 82.
    const std::vector<u8> block = legacyEventLogBlock(events);
    ASSERT_EQ(block.size(), 82u);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 8), hex("02 00 00 00 02 00 00 00"));
    // Record 0: packed time, code of 200001 = 12, the two values.
    EXPECT_EQ(Bytes(block.begin() + 8, block.begin() + 21),
        cat({le32(kDeviceTime), hex("0C 07 00 00 00 FF FF FF FF")}));
    // Record 1: code of 302 = 2, the text cut to 32 bytes.
    EXPECT_EQ(Bytes(block.begin() + 45, block.begin() + 50), cat({le32(kDeviceTime), hex("02")}));
    const std::string cut = "01234567890123456789012345678901";
    // The text takes bytes 50 to 81, all 32 of its room, with no terminator: the 40 characters are
    // cut to 32.
    EXPECT_EQ(std::string(block.begin() + 50, block.begin() + 82), cut);
}

// ---------------------------------------------------------------------------------------------
// The callback server: event records and replies.

namespace {

// Keeps each queued record and answers the peer address with a fixed text; it has no product or
// network info of its own.
struct TestCallbackFacade : CallbackServerFacade {
    TestCallbackFacade()
        : CallbackServerFacade(1, 0, nullptr, 30000)
    {
    }
    // close() runs here, before the records and the base part are destroyed.
    ~TestCallbackFacade() override { close(); }
    std::vector<EVENT_INFO_COMMON> records;
    // Keeps a copy, so later changes by the caller do not show in records.
    void queueEvent(i32, const EVENT_INFO_COMMON* record) override { records.push_back(*record); }
    ZelString peerAddressText(i32) override { return ZelString(u"10.1.2.3"); }
    const ZelProductInfo* ownProductInfo() override { return nullptr; }
    const ServerNetworkInfo* serverNetworkInfo() override { return nullptr; }
};

// All kSize bytes of a record, compared against 340-byte expectations.
Bytes recordBytes(const EVENT_INFO_COMMON& r)
{
    return Bytes(r.bytes(), r.bytes() + EVENT_INFO_COMMON::kSize);
}

// Copies payload bytes [from, to) to record offset at, to build expected records from the mapping
// table.
void place(Bytes& record, std::size_t at, const Bytes& payload, std::size_t from, std::size_t to)
{
    std::copy(payload.begin() + from, payload.begin() + to, record.begin() + at);
}

} // namespace

TEST(CallbackEventRecords, DevicePacketsMapByLength)
{
    struct Row {
        u32 type;
        std::size_t length;
        u32 kind;
        // (record offset, payload from, payload to) copies.
        std::vector<std::array<std::size_t, 3>> copies;
    } rows[] = {
        {104, 120, 0, {{0, 0, 100}, {116, 100, 120}}},
        {104, 136, 0, {{0, 0, 136}}},
        {104, 142, 0, {{0, 0, 136}, {332, 136, 142}}},
        {104, 150, 0, {{0, 0, 136}, {332, 136, 142}}},
        {139, 184, 1, {{0, 0, 100}, {116, 100, 120}, {232, 120, 184}}},
        {139, 200, 1, {{0, 0, 136}, {232, 136, 200}}},
        {139, 206, 1, {{0, 0, 136}, {232, 136, 200}, {332, 200, 206}}},
    };
    // Worked: 104 with 120 bytes puts 0-99 at 0 and 100-119 at 116; from 136 bytes on the first
    // 136 go to 0 and bytes 136-141 to 332, so 150 bytes lose the last 8; 139 adds 64 bytes at
    // 232.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + "/" + std::to_string(row.length));
        // Starting at 1 keeps every copied byte nonzero, so a zero in the expected record means
        // untouched.
        const Bytes payload = pattern(row.length, 1);
        Bytes expected(340, 0);
        for (const auto& c : row.copies)
            place(expected, c[0], payload, c[1], c[2]);
        // The kind at 296: 0 for 104, 1 for 139.
        putU32(expected, 296, row.kind);
        const EVENT_INFO_COMMON r = CallbackServerPacketAnalyzer::recordFromDevicePacket(
            row.type, payload.data(), static_cast<u32>(payload.size()));
        EXPECT_EQ(recordBytes(r), expected);
    }
}

TEST(CallbackEventRecords, Packet99ChannelMaskAndRemainder)
{
    for (const u32 channel : {3u, 35u}) {
        SCOPED_TRACE(channel);
        Bytes payload = pattern(130, 1);
        // The channel number is a u32 at payload offset 16; in the record that slot becomes a
        // mask.
        putU32(payload, 16, channel);
        Bytes expected(340, 0);
        place(expected, 0, payload, 0, 100);
        place(expected, 116, payload, 100, 120);
        place(expected, 200, payload, 120, 130);
        // Mask 8 = 1 << 3 in both runs: 35 wraps to bit 3 (35 mod 32).
        putU32(expected, 16, 8);
        // Kind 2 for packet 99; its last 10 bytes go to 200.
        putU32(expected, 296, 2);
        const EVENT_INFO_COMMON r = CallbackServerPacketAnalyzer::recordFromDevicePacket(
            99, payload.data(), static_cast<u32>(payload.size()));
        EXPECT_EQ(recordBytes(r), expected);
    }
    // One short of the shortest 104 form, 120: the mapping throws.
    const Bytes shortPayload(119, 0);
    EXPECT_THROW(CallbackServerPacketAnalyzer::recordFromDevicePacket(104, shortPayload.data(), 119),
        MalformedPacketException);
}

TEST(CallbackEventRecords, AnalyzedPacketCarriesThePeerAddress)
{
    CallbackServerPacketAnalyzer a;
    TestCallbackFacade facade;
    const Bytes payload = pattern(120, 1);
    // 2203 is remapped to 104.
    for (const u16 type : {u16(104), u16(2203)}) {
        facade.records.clear();
        auto packet = makePacket(type, payload);
        ASSERT_TRUE(a.analyze(kHandle, *packet, facade));
        ASSERT_EQ(facade.records.size(), 1u);
        Bytes expected(340, 0);
        place(expected, 0, payload, 0, 100);
        place(expected, 116, payload, 100, 120);
        const std::string address = "10.1.2.3";
        // The facade's address text goes to 300; the device payload does not reach it.
        std::copy(address.begin(), address.end(), expected.begin() + 300);
        EXPECT_EQ(recordBytes(facade.records[0]), expected);
    }
}

TEST(CallbackEventRecords, RecordFromArchivedEvent)
{
    useUtc();
    // Of the value 0x1234 the record keeps only the low byte 0x34, at offset 7.
    ZelEvent event(1, 0x1234);
    event._spot._time = ZelTime(2024, 3, 15, 10, 20, 30);
    event._spot._sequence = 0x0A0B0C0D;
    // Channels map to mask bits modulo 32: 0 to bit 0, 3 and 35 to bit 3, mask 9.
    event._channels = ZelChannelSet {0, 3, 35};
    event._text = ZelString(u"AB");
    const u8 extra[6] = {1, 2, 3, 4, 5, 6};
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named);
        const EVENT_INFO_COMMON r = CallbackServerFacade::recordFromEvent(
            event, named ? ZelString(u"Site") : ZelString(), ZelString(u"192.168.0.7"), extra);
        Bytes expected(340, 0);
        expected[6] = 1; // legacy code of type 1
        expected[7] = 0x34;
        putU32(expected, 8, kDeviceTime);
        putU32(expected, 12, 0x0A0B0C0D);
        putU32(expected, 16, 0x9); // channels 0 and 3 (35 mod 32 = 3)
        expected[84] = 'A';
        expected[85] = 'B';
        expected[133] = 16;
        // A site name fills 232 onward and sets kind 1; without one that area stays zero and kind
        // is 0.
        if (named) {
            const std::string site = "Site";
            std::copy(site.begin(), site.end(), expected.begin() + 232);
        }
        putU32(expected, 296, named ? 1 : 0);
        const std::string address = "192.168.0.7";
        std::copy(address.begin(), address.end(), expected.begin() + 300);
        std::copy(extra, extra + 6, expected.begin() + 332);
        EXPECT_EQ(recordBytes(r), expected);
    }
    // Name at most 63 bytes, text at most 32.
    event._text = ZelString(std::u16string(40, u'x'));
    const EVENT_INFO_COMMON r = CallbackServerFacade::recordFromEvent(
        event, ZelString(std::u16string(80, u'n')), ZelString(u"1.2.3.4"), extra);
    // The text area takes 32 bytes with no terminator.
    EXPECT_EQ(std::string(r.text, r.text + 32), std::string(32, 'x'));
    // The name keeps 63 bytes and a zero as its 64th.
    EXPECT_EQ(std::string(r.siteName, r.siteName + 64), std::string(63, 'n') + std::string(1, '\0'));
}

TEST(CallbackServerReplies, RepliesAndLoginAcceptance)
{
    CallbackServerPacketAnalyzer a;
    // The server side announces type 6, model 1, version "0100".
    EXPECT_EQ(a.versionInfo()._type, 6);
    EXPECT_EQ(a.versionInfo()._model, 1);
    EXPECT_EQ(a.versionInfo()._version.toUtf8(), "0100");
    Packet p;
    // Type 0x19 = 25 with a 23-byte payload: 4 + 4 + 4 + 2 + 4 + 1 + 4 bytes, the version
    // characters in the middle.
    ASSERT_TRUE(a.buildHelloReplyDefault(p));
    EXPECT_EQ(packetBytes(p),
        hex("28 36 19 00 17 00 00 00 14 8C 8C 19 FF FF FF FF 00 00 00 00 04 00 30 31 30 30 00 FF FF FF FF"));

    const ServerNetworkInfo info;
    const ZelProductInfo_VideoServer own(1, 22000, 0, u"Own");
    // The plain hello reply is type 0x14 = 20; its archive follows 16 fixed payload bytes.
    ASSERT_TRUE(a.buildHelloReply(p, &info, &own, nullptr));
    Bytes bytes = packetBytes(p);
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), hex("28 36 14 00"));
    // The fixed part: the 4-byte lead, type 6 and model 1 as u32, then the version text.
    EXPECT_EQ(
        Bytes(bytes.begin() + 8, bytes.begin() + 24), hex("14 8C 8C 19 06 00 00 00 01 00 00 00 30 31 30 30"));
    // The archive begins right after, at packet offset 24.
    EXPECT_EQ(bytes[24], archiveFileHeader()[0]);

    // The extended form adds byte 1 and the u32 0x01020304 after the version, moving the archive
    // to payload offset 21.
    ASSERT_TRUE(a.buildHelloReplyEx(p, 1, 0x01020304, &info, &own, nullptr));
    bytes = packetBytes(p);
    ASSERT_GT(bytes.size(), 29u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), hex("28 36 19 00"));
    EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 29),
        hex("14 8C 8C 19 06 00 00 00 01 00 00 00 30 31 30 30 01 04 03 02 01"));
    EXPECT_EQ(bytes[29], archiveFileHeader()[0]);
    {
        // The archive: 1 network info, 2 product info, 3 the status only when given.
        PayloadArchive r(p, 21);
        EXPECT_TRUE(r.archive.hasItem(1));
        EXPECT_TRUE(r.archive.hasItem(2));
        // No status was passed, so no item 3.
        EXPECT_FALSE(r.archive.hasItem(3));
    }
    const ZelRemoteStatus_VideoServer status(&own);
    // With a status, item 3 appears; this is the plain reply, so the archive is at 16.
    ASSERT_TRUE(a.buildHelloReply(p, &info, &own, &status));
    {
        PayloadArchive r(p, 16);
        EXPECT_TRUE(r.archive.hasItem(1));
        EXPECT_TRUE(r.archive.hasItem(2));
        EXPECT_TRUE(r.archive.hasItem(3));
    }

    struct Row {
        std::function<bool(Packet&)> build;
        const char* bytes;
    } rows[] = {
        {[&](Packet& q) { return a.buildLoginReply(q, 3, 0x10); },
            "28 36 03 00 08 00 00 00 03 00 00 00 10 00 00 00"},
        {[&](Packet& q) { return a.buildCallbackLoginReply(q, 1); }, "28 36 03 00 04 00 00 00 02 00 00 00"},
        {[&](Packet& q) { return a.buildCallbackLoginReply(q, 6); }, "28 36 03 00 04 00 00 00 02 00 00 00"},
        {[&](Packet& q) { return a.buildCallbackLoginReply(q, 4); }, "28 36 03 00 04 00 00 00 00 00 00 00"},
        {[&](Packet& q) { return a.buildVersionQuery(q); }, "28 36 17 00 00 00 00 00"},
        {[&](Packet& q) { return a.buildPacket129(q); }, "28 36 81 00 00 00 00 00"},
        {[&](Packet& q) { return a.buildPacket134(q, 1, 2, 3); },
            "28 36 86 00 0C 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00"},
        {[&](Packet& q) { return a.buildUpgradeState(q, 2, 0x100); },
            "28 36 B4 04 08 00 00 00 02 00 00 00 00 01 00 00"},
        {[&](Packet& q) { return a.buildPacket253(q, 7, 8, nullptr); },
            "28 36 FD 00 05 00 00 00 07 00 00 00 08"},
        {[&](Packet& q) { return a.buildPacket255(q, 7, 8); }, "28 36 FF 00 05 00 00 00 07 00 00 00 08"},
        {[&](Packet& q) { return a.buildPacket257(q, 9); }, "28 36 01 01 01 00 00 00 09"},
        {[&](Packet& q) { return a.buildPacket265(q, 0xFFFFFFFE); }, "28 36 09 01 04 00 00 00 FE FF FF FF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes);
        Packet q;
        ASSERT_TRUE(row.build(q));
        EXPECT_EQ(packetBytes(q), hex(row.bytes));
    }

    TestCallbackFacade facade;
    LoginCredentials anyone;
    anyone.set("nobody", "wrong");
    // Credentials that match nothing get 3.
    EXPECT_EQ(facade.checkLogin(kHandle, anyone), 3);
}

TEST(CallbackServerReplies, ParsingHelloAndLogins)
{
    CallbackServerPacketAnalyzer a;
    // Payload: the 4-byte lead, type 9, model 0x4650 = 18000, four version characters.
    auto hello = makePacket(10, hex("14 8C 8C 19 09 00 00 00 50 46 00 00 30 33 31 32"));
    VersionInfo v;
    a.parseHello(v, *hello);
    EXPECT_EQ(v._type, 9);
    EXPECT_EQ(v._model, 18000);
    EXPECT_EQ(v._version.toUtf8(), "0312");

    u32 value = 0;
    // Only the first 4 bytes are read, little-endian; the trailing FF is left.
    auto reply = makePacket(24, hex("78 56 34 12 FF"));
    a.parseU32(value, *reply);
    EXPECT_EQ(value, 0x12345678u);

    // A 16-byte user field, zero-padded.
    Bytes user(16, 0);
    const std::string name = "admin";
    std::copy(name.begin(), name.end(), user.begin());
    // "abc" scrambled: out[i] = in[i] + 79 i.
    auto legacy = makePacket(0, cat({user, hex("61 B1 01 ED 3C 8B DA 29 78 C7")}));
    LoginCredentials plain;
    a.parseLegacyLogin(plain, *legacy, false);
    EXPECT_STREQ(plain.user(), "admin");
    EXPECT_STREQ(plain.password(), "abc");
    LoginCredentials hashed;
    // With the flag set the user is the same and the password comes out as the 64-character hex
    // text below instead of the plain one.
    a.parseLegacyLogin(hashed, *legacy, true);
    EXPECT_STREQ(hashed.user(), "admin");
    EXPECT_STREQ(hashed.password(), "BA7684446E0BCB012D62784FB209533A2F64ABB3F60A81CB822C81F7BB11AE55");

    // The current login: 16 user bytes and a 64-byte password field, 80 in all.
    Bytes pw(64, 0);
    pw[0] = 'p';
    pw[1] = 'w';
    auto login = makePacket(1, cat({user, pw}));
    LoginCredentials current;
    a.parseLogin(current, *login);
    EXPECT_STREQ(current.user(), "admin");
    EXPECT_STREQ(current.password(), "pw");
}

// ---------------------------------------------------------------------------------------------
// The setup transfer: setup.ini, the 520-byte file header and the block sizes.

namespace {

// A fresh folder under /tmp, removed with all it holds when the object ends.
struct TempFolder {
    std::filesystem::path root;
    TempFolder()
    {
        // mkdtemp rewrites the X characters in place, so the template must be a writable array.
        char templ[] = "/tmp/legacy-values-XXXXXX";
        root = mkdtemp(templ);
    }
    ~TempFolder() { std::filesystem::remove_all(root); }
    void write(const std::filesystem::path& rel, const std::string& content) const
    {
        // Parent folders come first, so paths such as "S/setup.ini" work.
        std::filesystem::create_directories((root / rel).parent_path());
        // The temporary stream is flushed and closed at the end of this statement.
        std::ofstream(root / rel, std::ios::binary) << content;
    }
};

} // namespace

TEST(SetupTransferValues, SetupIniVersion)
{
    TempFolder t;
    // No setup.ini gives the empty string.
    EXPECT_EQ(SetupIni::readVersion(t.root), "");
    // Only ver under [version] counts; the one under [other] is passed over.
    t.write("setup.ini", "[other]\nver=9.9.9\n[version]\nver=2.0.1\n");
    EXPECT_EQ(SetupIni::readVersion(t.root), "2.0.1");
    EXPECT_EQ(SetupIni::parseVersion("2.0.1"), (std::array<u32, 3> {2, 0, 1}));
    EXPECT_EQ(SetupIni::parseVersion("1.9.9"), (std::array<u32, 3> {1, 9, 9}));
    // A missing third part is 0.
    EXPECT_EQ(SetupIni::parseVersion("10.2"), (std::array<u32, 3> {10, 2, 0}));
    // Trailing non-digits in a part are dropped: "3x" is 3.
    EXPECT_EQ(SetupIni::parseVersion("3x.4.5y"), (std::array<u32, 3> {3, 4, 5}));
}

TEST(SetupTransferValues, FileHeaderAndBlocks)
{
    TempFolder t;
    const std::filesystem::path folder = t.root / "SETUPDIR";
    const std::string content(120000, 'q');
    t.write("SETUPDIR/app.bin", content);
    Marlix_FileSendManager m;
    ASSERT_TRUE(m.setFolder(folder));
    EXPECT_EQ(m.totalBytes(), 120000);
    EXPECT_EQ(m.fileCount(), 1);
    ASSERT_TRUE(m.nextFile());
    u8 header[520];
    std::fill(std::begin(header), std::end(header), 0);
    // 520 bytes: size as u32 at 0, top folder name at 4, file name at 261, zeros elsewhere.
    ASSERT_TRUE(m.openCurrent(header));
    Bytes expected(520, 0);
    putU32(expected, 0, 120000);
    const std::string top = "SETUPDIR", name = "app.bin";
    std::copy(top.begin(), top.end(), expected.begin() + 4);
    std::copy(name.begin(), name.end(), expected.begin() + 261);
    EXPECT_EQ(Bytes(header, header + 520), expected);

    std::vector<u8> buffer(Marlix_FileSendManager::kBlockBytes);
    std::vector<u32> sizes;
    u32 length = 0;
    // readBlock returns false after the current file's last block.
    while (m.readBlock(buffer.data(), length))
        sizes.push_back(length);
    // 51200 + 51200 + 17600 = 120000: full 51200-byte blocks and a shorter last one.
    EXPECT_EQ(sizes, (std::vector<u32> {51200, 51200, 17600}));
    // The folder held one file.
    EXPECT_FALSE(m.nextFile());
}

// ---------------------------------------------------------------------------------------------
// Archived replies and requests.

namespace {

// Short name for archivePayload in the tests below.
Bytes archived(const std::function<void(ZelArchive&)>& write)
{
    return archivePayload(write);
}

} // namespace

// Packet 153: event i is key (i mod 250) + 1 of container 10 + i div 250.
TEST(LegacyReplyDecoding, EventListContainersOf250)
{
    std::vector<ZelEvent> events;
    for (int i = 0; i < 251; ++i) {
        ZelEvent e(1);
        // Every record's time is the packed kDeviceTime.
        e._spot._time = ZelTime(2024, 3, 15, 10, 20, 30);
        e._text = ZelString(std::to_string(i));
        events.push_back(e);
    }
    // The one event in the second container has type 100.
    events[250]._type = 100;
    Type9AdminClientPacketAnalyzer a;
    RecordingAdminFacade facade;
    EXPECT_EQ(analyze(a, 153, eventListPayload(251, events), facade),
        std::vector<std::string> {"onReceiveEventLog 1000 " + std::to_string(8 + 251 * 37)});
    ASSERT_EQ(facade.eventLog.size(), 8u + 251u * 37u);
    EXPECT_EQ(Bytes(facade.eventLog.begin(), facade.eventLog.begin() + 8), cat({le32(251), le32(251)}));
    // Record 250 starts at 8 + 9250 = 9258.
    const std::size_t r250 = 8 + 250 * 37;
    // Type 100 is legacy code 3; its text "250".
    EXPECT_EQ(Bytes(facade.eventLog.begin() + r250, facade.eventLog.begin() + r250 + 9),
        cat({le32(kDeviceTime), hex("03 32 35 30 00")}));
    // Record 249, the last of the first container: code 1, then its text.
    const std::size_t r249 = 8 + 249 * 37;
    EXPECT_EQ(
        Bytes(facade.eventLog.begin() + r249 + 4, facade.eventLog.begin() + r249 + 9), hex("01 32 34 39 00"));
    // A count above the events present is refused.
    EXPECT_ANY_THROW(analyze(a, 153, eventListPayload(252, events), facade));
}

// Packet 151: a byte array becomes tree 0 with one child per byte, and an empty tree 1.
TEST(LegacyReplyDecoding, RegistryTreeFromByteArray)
{
    DefaultAdminClientPacketAnalyzer a;
    RecordingAdminFacade facade;
    // Three ids, the largest 200, all kept as children of tree 0.
    const u8 ids[3] = {5, 9, 200};
    const Bytes payload = archived([&](ZelArchive& ar) { ar.writeUInt8Array(1, ids, 3); });
    EXPECT_EQ(analyze(a, 151, payload, facade),
        std::vector<std::string> {"onReceiveRegistryTree 1000 0 3 5 9 200 1 0"});
    // Items 2 and 3: the two trees as written.
    ZelRegistryTree first(7), second(8);
    first.addChild(1);
    const Bytes trees = archived([&](ZelArchive& ar) {
        ar.writeObject(2, first);
        ar.writeObject(3, second);
    });
    EXPECT_EQ(
        analyze(a, 151, trees, facade), std::vector<std::string> {"onReceiveRegistryTree 1000 7 1 1 8 0"});
}

// Packets 149 and 315 read their items; absent ones take their defaults.
TEST(LegacyReplyDecoding, Packets149And315)
{
    Type7AdminClientPacketAnalyzer a;
    RecordingAdminFacade facade;
    // Items 1 and 4 only; the missing item 5 gives 0 as the third argument.
    const Bytes full = archived([](ZelArchive& ar) {
        ar.writeBool(1, true);
        ar.writeInt32(4, -2);
    });
    // -2 prints as the unsigned 4294967294.
    EXPECT_EQ(analyze(a, 149, full, facade), std::vector<std::string> {"onReceive149 1000 1 4294967294 0"});
    const Bytes empty = archived([](ZelArchive&) {});
    EXPECT_EQ(analyze(a, 149, empty, facade), std::vector<std::string> {"onReceive149 1000 0 0 0"});
    const Bytes b315 = archived([](ZelArchive& ar) { ar.writeUInt8(1, 42); });
    EXPECT_EQ(analyze(a, 315, b315, facade), std::vector<std::string> {"onReceive315 1000 42"});
}

// The server analyzer hands a client's requests to the server facade.
TEST(CallbackServerReplies, ClientRequestsReachTheServerFacade)
{
    // Records each request as text; acceptEnd decides what acceptsUpgradeEnd answers.
    struct Facade : TestCallbackFacade {
        std::vector<std::string> calls;
        bool acceptEnd = false;
        void onReceive133(i32) override { calls.push_back("133"); }
        void onReceive128(i32, const u32 (&v)[3]) override
        {
            calls.push_back(
                "128 " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]));
        }
        void onReceive252(i32, u32 v) override { calls.push_back("252 " + std::to_string(v)); }
        void onReceive254(i32, u32 v) override { calls.push_back("254 " + std::to_string(v)); }
        void onReceive256(i32) override { calls.push_back("256"); }
        void onReceive26(i32, u8 v) override { calls.push_back("26 " + std::to_string(v)); }
        void onUpgradeStart(i32, const u32 (&v)[12]) override
        {
            calls.push_back("1201 " + std::to_string(v[0]) + " " + std::to_string(v[11]));
        }
        bool onUpgradeBlock(i32, u32 offset, u32 length, u8 last, const u8* bytes) override
        {
            calls.push_back("1203 " + std::to_string(offset) + " " + std::to_string(length) + " "
                + std::to_string(last) + " " + hexOf(bytes, length));
            return true;
        }
        bool onUpgradeEnd(i32) override
        {
            calls.push_back("1202");
            return true;
        }
        // Whether 1202 reaches onUpgradeEnd.
        bool acceptsUpgradeEnd() override { return acceptEnd; }
        void onUnhandledPacket(i32, Packet& packet) override
        {
            calls.push_back("unhandled " + std::to_string(packet.type()));
        }
    };
    CallbackServerPacketAnalyzer a;
    // Twelve u32 values 1 to 12; the facade prints the first and the last.
    Bytes twelve;
    for (u32 i = 1; i <= 12; ++i)
        twelve = cat({twelve, le32(i)});
    const struct {
        u16 type;
        Bytes payload;
        const char* call;
    } rows[] = {
        {133, {}, "133"},
        {128, cat({le32(1), le32(2), le32(0xFFFFFFFF)}), "128 1 2 4294967295"},
        {252, le32(7), "252 7"},
        {254, le32(8), "254 8"},
        {256, {}, "256"},
        {26, archived([](ZelArchive& ar) { ar.writeUInt8(1, 9); }), "26 9"},
        {1201, twelve, "1201 1 12"},
        {1203, cat({le32(51200), le32(2), hex("01 AA BB")}), "1203 51200 2 1 AA BB"},
        {1202, {}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        Facade facade;
        auto packet = makePacket(row.type, row.payload);
        ASSERT_TRUE(a.analyze(kHandle, *packet, facade));
        // An empty call text means no call, as for 1202 while acceptEnd is false.
        EXPECT_EQ(facade.calls,
            std::string(row.call).empty() ? std::vector<std::string> {}
                                          : std::vector<std::string> {row.call});
    }
    Facade facade;
    // With acceptEnd set, the same empty 1202 reaches onUpgradeEnd.
    facade.acceptEnd = true;
    auto end = makePacket(1202, {});
    ASSERT_TRUE(a.analyze(kHandle, *end, facade));
    EXPECT_EQ(facade.calls, std::vector<std::string> {"1202"});
}

// Packet 5201: an archived event with its name and six extra bytes.
TEST(CallbackEventRecords, ArchivedEventPacket)
{
    useUtc();
    // Type 100 is legacy code 3; of the value 0x105 the record keeps the low byte 5.
    ZelEvent event(100, 0x105);
    event._spot._time = ZelTime(2024, 3, 15, 10, 20, 30);
    // Channel 1 alone: mask 2.
    event._channels = ZelChannelSet {1};
    const u8 extra[6] = {0xA, 0xB, 0xC, 0xD, 0xE, 0xF};
    CallbackServerPacketAnalyzer a;
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named);
        TestCallbackFacade facade;
        const ZelString name = named ? ZelString(u"Lobby") : ZelString();
        auto packet = makePacket(5201, archived([&](ZelArchive& ar) {
            ar.writeObject(1, event);
            ar.writeObject(2, name);
            ar.writeUInt8Array(3, extra, 6);
        }));
        ASSERT_TRUE(a.analyze(kHandle, *packet, facade));
        ASSERT_EQ(facade.records.size(), 1u);
        const EVENT_INFO_COMMON& r = facade.records[0];
        EXPECT_EQ(r.code, 3);
        EXPECT_EQ(r.value, 5);
        EXPECT_EQ(r.time, kDeviceTime);
        EXPECT_EQ(r.channelMask, 2u);
        EXPECT_EQ(r.bytes()[133], 16);
        // A name sets kind 1; an empty one gives kind 0 and an empty site name.
        EXPECT_EQ(r.kind, named ? 1u : 0u);
        EXPECT_EQ(std::string(r.siteName), named ? "Lobby" : "");
        // The address comes from the facade, not the packet.
        EXPECT_EQ(std::string(r.peerAddress), "10.1.2.3");
        EXPECT_EQ(Bytes(r.extra, r.extra + 6), hex("0A 0B 0C 0D 0E 0F"));
    }
    // Extra bytes other than six are refused.
    TestCallbackFacade facade;
    auto packet = makePacket(5201, archived([&](ZelArchive& ar) {
        ar.writeObject(1, event);
        ar.writeObject(2, ZelString(u"x"));
        // Five extra bytes instead of six.
        ar.writeUInt8Array(3, extra, 5);
    }));
    EXPECT_ANY_THROW(a.analyze(kHandle, *packet, facade));
    // Nothing was queued before the refusal.
    EXPECT_TRUE(facade.records.empty());
}

TEST(CallbackEventRecords, QueueHoldsNinetyNine)
{
    // A capacity of 100 holds 99 records.
    Queue<EVENT_INFO_COMMON, 100> q;
    // An empty queue gives null for front, back and pop.
    EXPECT_EQ(q.front(), nullptr);
    EXPECT_EQ(q.back(), nullptr);
    EXPECT_EQ(q.pop(), nullptr);
    EVENT_INFO_COMMON r {};
    for (u32 i = 1; i <= 99; ++i) {
        r.sequence = i;
        ASSERT_TRUE(q.push(r)) << i;
    }
    r.sequence = 100;
    // The 100th push is refused and front and back stay as they were.
    EXPECT_FALSE(q.push(r));
    EXPECT_EQ(q.back()->sequence, 99u);
    EXPECT_EQ(q.front()->sequence, 1u);
    EXPECT_EQ(q.pop()->sequence, 1u);
    // The pop freed a slot, so this push succeeds.
    ASSERT_TRUE(q.push(r));
    // The write index wrapped to 0: back is slot 99.
    EXPECT_EQ(q.back()->sequence, 100u);
    EXPECT_EQ(q.front()->sequence, 2u);
    q.clear();
    EXPECT_EQ(q.front(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The transfers, through a port that records what would go on the wire and to the listener.

namespace {

// The site the port reports for kHandle; reports in these tests carry 3.
constexpr i32 kSite = 3;

// Records each send as its packet number and each report as a word with site and values; the last
// header and every block are kept for checks.
struct RecordingPort : FileTransferPort {
    std::vector<std::string> calls;
    Bytes header;
    std::vector<Bytes> blocks;
    // Only kHandle has a site; any other handle maps to -1.
    i32 siteOfHandle(i32 handle) override { return handle == kHandle ? kSite : -1; }
    void sendSetupVersionQuery(i32) override { calls.push_back("3003"); }
    void sendSetupStart(i32) override { calls.push_back("3005"); }
    void sendSetupFileHeader(i32, const u8* h, u32 n) override
    {
        header.assign(h, h + n);
        calls.push_back("3007 " + std::to_string(n));
    }
    void sendSetupBlock(i32, const u8* d, u32 n) override
    {
        blocks.emplace_back(d, d + n);
        calls.push_back("3008 " + std::to_string(n));
    }
    void sendSetupEnd(i32) override { calls.push_back("3013"); }
    void sendUpgradeBlock(i32, u32 offset, u32 length, u8 last, const u8* data) override
    {
        blocks.emplace_back(data, data + length);
        calls.push_back(
            "1203 " + std::to_string(offset) + " " + std::to_string(length) + " " + std::to_string(last));
    }
    void sendLegacyFileBlock(i32, u32 length, const u8* data, bool done) override
    {
        blocks.emplace_back(data, data + length);
        calls.push_back("244 " + std::to_string(length) + " " + std::to_string(done));
    }
    void sendLegacyPartRequest(i32) override { calls.push_back("245"); }
    void sendFile(i32, const ZelString&, u32 length, const u8*, bool last, u32, const u8*) override
    {
        calls.push_back("295 " + std::to_string(length) + " " + std::to_string(last));
    }
    void sendReceiveFileAck(i32, const ZelString& name, i32 code, u32, const u8*) override
    {
        calls.push_back("297 " + name.toUtf8() + " " + std::to_string(code));
    }
    void reportTransferResult(i32 site, i32 code) override
    {
        calls.push_back("result " + std::to_string(site) + " " + std::to_string(code));
    }
    void reportTransferProgress(i32 site, u64 done, u64 total) override
    {
        calls.push_back(
            "progress " + std::to_string(site) + " " + std::to_string(done) + "/" + std::to_string(total));
    }
    void reportTransferDone(i32 site) override { calls.push_back("done " + std::to_string(site)); }
    void reportRegistryData(i32 site) override { calls.push_back("registry " + std::to_string(site)); }
    void reportDebugLog(i32 site) override { calls.push_back("debuglog " + std::to_string(site)); }
    void reportFile(i32, const ZelString&, u32, const u8*) override { calls.push_back("file"); }
    void reportReceiveFileAck(i32 site, const ZelString&, i32 result, u32, const u8*) override
    {
        calls.push_back("ack " + std::to_string(site) + " " + std::to_string(result));
    }
    void reportFileError(i32 site, const ZelString&, i32 code, u32, const u8*) override
    {
        calls.push_back("fileError " + std::to_string(site) + " " + std::to_string(code));
    }
    void reportFileTransferState(i32 site, i32 state) override
    {
        calls.push_back("state " + std::to_string(site) + " " + std::to_string(state));
    }
    void reportFileSendProgress(i32 site, i32 percent) override
    {
        calls.push_back("sendProgress " + std::to_string(site) + " " + std::to_string(percent));
    }
};

// The limit in MiB as a little-endian u32 at 0 and the version text from 5, as in the 60-byte
// setup record.
LegacySetupVersionRecord setupRecord(u32 limitMiB, const std::string& version)
{
    LegacySetupVersionRecord r;
    for (int i = 0; i < 4; ++i)
        r.bytes[i] = static_cast<u8>(limitMiB >> (8 * i));
    std::copy(version.begin(), version.end(), r.bytes.begin() + 5);
    return r;
}

} // namespace

TEST(SetupTransferValues, VersionCheckCodes)
{
    const struct {
        const char* local; // nullptr: no setup.ini
        const char* device;
        const char* expected;
    } rows[] = {
        {"2.0.0", "1.9.9", "3005"},
        {"2.0.0", "2.0.0", "result 3 35"},
        {"2.0.0", "2.0.1", "result 3 35"},
        {"2.0.0", "3.0.0", "result 3 35"},
        // Numbers, not texts: 9.10.0 is newer than 9.9.0, 10.0.0 newer than 9.0.0.
        {"9.9.0", "9.10.0", "result 3 35"},
        {"9.0.0", "10.0.0", "result 3 35"},
        {"9.10.0", "9.9.0", "3005"},
        {nullptr, "1.0.0", "result 3 16"},
        {"", "1.0.0", "result 3 16"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.local ? row.local : "(none)") + " vs " + row.device);
        TempFolder t;
        if (row.local != nullptr)
            t.write("setup.ini", std::string("[version]\nver=") + row.local + "\n");
        // A nonempty file so the folder passes the setup folder's checks; an empty folder is
        // refused.
        t.write("a.bin", "x");
        RecordingPort port;
        Marlix_FileTransfer transfer(port, t.root);
        ASSERT_TRUE(transfer.startSetupTransfer(kHandle, t.root));
        // The start sends 3003; it is cleared to look at the answer alone.
        port.calls.clear();
        // A limit of 100 MiB, far above the folder's size.
        transfer.onSetupVersionCheck(kHandle, setupRecord(100, row.device));
        // Only a local version newer than the device's starts the transfer (3005); equal or older
        // gives 35, no or an empty setup.ini 16. Parts compare as numbers, so 9.10.0 is above
        // 9.9.0.
        EXPECT_EQ(port.calls, std::vector<std::string> {row.expected});
    }
}

TEST(SetupTransferValues, HeaderLimitAndBlocks)
{
    struct Row {
        u32 limitMiB;
        std::vector<std::string> expected;
    } rows[] = {
        {3, {"result 3 31"}},
        {4, {"3007 520"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.limitMiB);
        TempFolder t;
        t.write("S/setup.ini", "[version]\nver=2.0.0\n");
        // setup.ini itself is one of the files: 3 MiB in all.
        const std::string ini = "[version]\nver=2.0.0\n";
        // setup.ini plus big.bin add up to 3 × 1048576 = 3145728 bytes.
        t.write("S/big.bin", std::string(3 * 1048576 - ini.size(), 'b'));
        RecordingPort port;
        Marlix_FileTransfer transfer(port, t.root);
        ASSERT_TRUE(transfer.startSetupTransfer(kHandle, t.root / "S"));
        transfer.onSetupVersionCheck(kHandle, setupRecord(row.limitMiB, "1.0.0"));
        port.calls.clear();
        transfer.onFileHeaderRequest(kHandle, 1, 0);
        // A limit of 3 MiB refuses exactly 3 MiB with 31; at 4 MiB the header goes out.
        EXPECT_EQ(port.calls, row.expected);
    }

    TempFolder t;
    t.write("S/setup.ini", "[version]\nver=2.0.0\n");
    RecordingPort port;
    Marlix_FileTransfer transfer(port, t.root);
    ASSERT_TRUE(transfer.startSetupTransfer(kHandle, t.root / "S"));
    transfer.onSetupVersionCheck(kHandle, setupRecord(10, "1.0.0"));
    port.calls.clear();
    transfer.onFileHeaderRequest(kHandle, 0, 5);
    transfer.onFileBlockRequest(kHandle, 0, 5);
    // Header and block requests with arguments 0 and 5 give different codes, 30 and 34.
    EXPECT_EQ(port.calls, (std::vector<std::string> {"result 3 30", "result 3 34"}));
}

TEST(SetupTransferValues, WholeSetupExchange)
{
    TempFolder t;
    const std::string ini = "[version]\nver=2.0.0\n";
    // Only setup.ini exists when the transfer starts.
    t.write("SETUP/setup.ini", ini);
    RecordingPort port;
    Marlix_FileTransfer transfer(port, t.root);
    ASSERT_TRUE(transfer.startSetupTransfer(kHandle, t.root / "SETUP"));
    EXPECT_EQ(port.calls, std::vector<std::string> {"3003"});
    // Written after the start but before the version check, and still one of the two files sent:
    // the folder is read after the start.
    t.write("SETUP/data.bin", std::string(120000, 'd'));
    // Device 1.0.0 is older than the local 2.0.0, so the transfer goes on.
    transfer.onSetupVersionCheck(kHandle, setupRecord(10, "1.0.0"));
    transfer.onFileHeaderRequest(kHandle, 1, 0);
    ASSERT_EQ(port.header.size(), 520u);
    // The first file's size, little-endian at 0.
    const u32 firstSize = port.header[0] | port.header[1] << 8 | port.header[2] << 16 | port.header[3] << 24;
    const std::string firstName(reinterpret_cast<const char*>(port.header.data()) + 261);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(port.header.data()) + 4), "SETUP");
    // The order of the two files is not fixed; the size must match whichever came first.
    EXPECT_EQ(firstSize, firstName == "data.bin" ? 120000u : ini.size());
    // The blocks of whichever file comes first, then the next header, then the end.
    port.calls.clear();
    transfer.onFileBlockRequest(kHandle, 1, 0);
    std::vector<std::string> expected;
    if (firstName == "data.bin") {
        // File 1 of 2, then its first block: 51200 bytes of data.bin, or all of setup.ini.
        expected = {"progress 3 1/2", "3008 51200"};
    } else {
        expected = {"progress 3 1/2", "3008 " + std::to_string(ini.size())};
    }
    EXPECT_EQ(port.calls, expected);
    port.calls.clear();
    if (firstName == "data.bin") {
        transfer.onFileBlockAck(kHandle);
        transfer.onFileBlockAck(kHandle);
        transfer.onFileBlockAck(kHandle);
        // 51200 + 51200 + 17600 = 120000; the acknowledgement after the last block gives result
        // 33.
        EXPECT_EQ(port.calls, (std::vector<std::string> {"3008 51200", "3008 17600", "result 3 33"}));
    } else {
        transfer.onFileBlockAck(kHandle);
        EXPECT_EQ(port.calls, (std::vector<std::string> {"result 3 33"}));
    }
    port.calls.clear();
    transfer.onFileDone(kHandle);
    // onFileDone announces the next file with a new 520-byte header.
    EXPECT_EQ(port.calls, std::vector<std::string> {"3007 520"});
    EXPECT_NE(std::string(reinterpret_cast<const char*>(port.header.data()) + 261), firstName);
    port.calls.clear();
    transfer.onFileDone(kHandle);
    transfer.onTransferComplete(kHandle);
    // After the last file: the end of files, then the report that the transfer is done.
    EXPECT_EQ(port.calls, (std::vector<std::string> {"3013", "done 3"}));
}

TEST(SetupTransferValues, UpgradeImageBlocks)
{
    TempFolder t;
    // A 48-byte header of 'h' before 102400 bytes of 'i'; 102400 = 2 × 51200.
    t.write("image.bin", std::string(48, 'h') + std::string(102400, 'i'));
    // Progress counts image bytes only, so that it ends at 100 % (the header went with the start).
    RecordingPort port;
    Marlix_FileTransfer transfer(port, t.root);
    ASSERT_TRUE(transfer.startUpgrade(kHandle, t.root / "image.bin"));
    port.calls.clear();
    transfer.onUpgradeState(kHandle, 1, 0);
    transfer.onUpgradeState(kHandle, 2, 0);
    // States 1 and 2 each send the next 51200-byte block; the second is flagged last.
    EXPECT_EQ(port.calls,
        (std::vector<std::string> {
            "progress 3 51200/102400", "1203 0 51200 0", "progress 3 102400/102400", "1203 51200 51200 1"}));
    ASSERT_EQ(port.blocks.size(), 2u);
    // The first block holds image bytes only; the 48-byte header is not sent again.
    EXPECT_EQ(port.blocks[0], Bytes(51200, 'i'));
    port.calls.clear();
    // State 3 finishes.
    transfer.onUpgradeState(kHandle, 3, 0);
    EXPECT_EQ(port.calls, std::vector<std::string> {"done 3"});

    // State 0 reports the device's code; the large blocks end with an empty last block.
    RecordingPort port2;
    Marlix_FileTransfer failing(port2, t.root);
    ASSERT_TRUE(failing.startUpgrade(kHandle, t.root / "image.bin"));
    port2.calls.clear();
    // State 0 reports the given code, 77.
    failing.onUpgradeState(kHandle, 0, 77);
    EXPECT_EQ(port2.calls, std::vector<std::string> {"result 3 77"});

    RecordingPort port3;
    Marlix_FileTransfer large(port3, t.root);
    ASSERT_TRUE(large.startUpgrade(kHandle, t.root / "image.bin"));
    port3.calls.clear();
    // Acknowledgement 6 sends the whole image as one 102400-byte block, then an empty block
    // flagged last at offset 102400.
    large.onUpgradeAck(kHandle, 6);
    large.onUpgradeAck(kHandle, 6);
    EXPECT_EQ(port3.calls,
        (std::vector<std::string> {
            "progress 3 102400/102400", "1203 0 102400 0", "progress 3 102400/102400", "1203 102400 0 1"}));
    port3.calls.clear();
    // Acknowledgement 0 finishes.
    large.onUpgradeAck(kHandle, 0);
    EXPECT_EQ(port3.calls, std::vector<std::string> {"done 3"});
}

TEST(SetupTransferValues, LegacySendAndReceive)
{
    TempFolder t;
    // 20000 bytes: a 16384-byte block, then 3616.
    t.write("out.bin", std::string(20000, 's'));
    RecordingPort port;
    Marlix_FileTransfer transfer(port, t.root);
    ASSERT_TRUE(transfer.startLegacySend(kHandle, t.root / "out.bin"));
    port.calls.clear();
    transfer.onSendNextFileBlock(kHandle);
    transfer.onSendNextFileBlock(kHandle);
    // Progress is in whole percent: 16384 / 20000 = 81.92 is reported as 81.
    EXPECT_EQ(port.calls,
        (std::vector<std::string> {
            "244 16384 0", "sendProgress 3 81", "244 3616 1", "sendProgress 3 100", "state 3 3"}));

    ASSERT_TRUE(transfer.startLegacyReceive(kHandle, t.root / "in.bin"));
    port.calls.clear();
    // A part's first byte marks the end: 00 asks for the next part (245), 01 closes with state 1;
    // only the bytes after it go to the file.
    transfer.onReceiveFilePart(kHandle, hex("00 41 42").data(), 3);
    transfer.onReceiveFilePart(kHandle, hex("01 43").data(), 2);
    EXPECT_EQ(port.calls, (std::vector<std::string> {"245", "state 3 1"}));
    std::ifstream in(t.root / "in.bin", std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "AB" from the first part, "C" from the last.
    EXPECT_EQ(content, "ABC");
}

// A file in a subfolder is announced by its own name, in the top folder's name.
TEST(SetupTransferValues, NestedFileHeader)
{
    TempFolder t;
    t.write("TOP/sub/inner.bin", std::string(10, 'n'));
    Marlix_FileSendManager m;
    ASSERT_TRUE(m.setFolder(t.root / "TOP"));
    // The file in the subfolder counts toward the total.
    EXPECT_EQ(m.totalBytes(), 10);
    ASSERT_TRUE(m.nextFile());
    u8 header[520] = {};
    ASSERT_TRUE(m.openCurrent(header));
    Bytes expected(520, 0);
    putU32(expected, 0, 10);
    const std::string top = "TOP", name = "inner.bin";
    std::copy(top.begin(), top.end(), expected.begin() + 4);
    std::copy(name.begin(), name.end(), expected.begin() + 261);
    // The header names the top folder and the bare file name, not the subfolder.
    EXPECT_EQ(Bytes(header, header + 520), expected);
    std::vector<u8> buffer(Marlix_FileSendManager::kBlockBytes);
    u32 length = 0;
    ASSERT_TRUE(m.readBlock(buffer.data(), length));
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + length), std::string(10, 'n'));
}

// Registry data and the debug log: exactly the payload's bytes into INIT, then the report.
TEST(SetupTransferValues, RegistryDataAndDebugLogFiles)
{
    TempFolder t;
    RecordingPort port;
    Marlix_FileTransfer transfer(port, t.root);
    // The transfer's own folder, under which the INIT files are written.
    const std::filesystem::path folder = transfer.privateFolder();
    ASSERT_FALSE(folder.empty());
    // Includes 00, FF and a CR LF pair, which must arrive unchanged.
    const Bytes data = hex("00 01 FF 0D 0A");
    ASSERT_TRUE(transfer.expectRegistryData(kHandle));
    transfer.onReceiveRegistryData(kHandle, data.data(), static_cast<u32>(data.size()));
    ASSERT_TRUE(transfer.expectDebugLog(kHandle));
    // Only the first two bytes are passed, and only they are written.
    transfer.onReceiveDebugLog(kHandle, data.data(), 2);
    EXPECT_EQ(port.calls, (std::vector<std::string> {"registry 3", "debuglog 3"}));
    const auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(read(folder / "INIT" / "registry.dat"), data);
    EXPECT_EQ(read(folder / "INIT" / "debug.log"), hex("00 01"));
}

// Queueing by kind: 0, 1 and 2 are queued and reach the owner's notification of that kind; any
// other kind is neither. A full queue keeps its 99 records and drops the new one (and, as decided
// for this program, notifies only records that were queued).
TEST(CallbackEventRecords, QueueingByKind)
{
    struct Owner : CallbackServerOwner {
        std::vector<std::string> calls;
        void onCallbackEvent0(i32 site) override { calls.push_back("0 " + std::to_string(site)); }
        void onCallbackEvent1(i32 site) override { calls.push_back("1 " + std::to_string(site)); }
        void onCallbackEvent2(i32 site) override { calls.push_back("2 " + std::to_string(site)); }
    } owner;
    Marlix_CallbackServerFacade facade(&owner, 5, 0, 120000);
    EVENT_INFO_COMMON r {};
    // Three queued kinds and two others; sequence equals kind so the records can be told apart.
    for (const u32 kind : {0u, 1u, 2u, 3u, 0xFFFFFFFFu}) {
        r.kind = kind;
        r.sequence = kind;
        facade.queueEvent(kHandle, &r);
    }
    // One notification per queued kind, with site -1.
    EXPECT_EQ(owner.calls, (std::vector<std::string> {"0 -1", "1 -1", "2 -1"}));
    ASSERT_EQ(facade.queuedCount(), 3u);
    EVENT_INFO_COMMON out {};
    ASSERT_TRUE(facade.popEvent(out));
    EXPECT_EQ(out.kind, 0u);
    // Record kind 0 went in all zero and comes back all zero.
    EXPECT_EQ(recordBytes(out), recordBytes([] {
        EVENT_INFO_COMMON z {};
        return z;
    }()));
    ASSERT_TRUE(facade.popEvent(out));
    EXPECT_EQ(out.sequence, 1u);

    r.kind = 2;
    // With one record left, 120 more of kind 2: 98 fit, the other 22 are dropped.
    for (u32 i = 0; i < 120; ++i) {
        r.sequence = 1000 + i;
        facade.queueEvent(kHandle, &r);
    }
    EXPECT_EQ(facade.queuedCount(), 99u);
    // 3 earlier notifications, then the 98 records that found room.
    EXPECT_EQ(owner.calls.size(), 3u + 98u);
    ASSERT_TRUE(facade.popEvent(out));
    // The order holds: the kind-2 record from the first loop is next.
    EXPECT_EQ(out.sequence, 2u);
}

// ---------------------------------------------------------------------------------------------
// Archived payloads, read back item by item.

TEST(LegacyRequestBytes, Packets148And314Archives)
{
    DefaultAdminClientPacketAnalyzer a;
    const u8 data[3] = {0xD1, 0xD2, 0xD3};
    const u8 entries[2] = {4, 9};
    Packet p;
    // With entries and no tree: item 1 the ids, 2 the length, 3 the bytes, no item 4.
    ASSERT_TRUE(a.buildPacket148(p, data, 3, entries, nullptr, 1));
    EXPECT_EQ(p.type(), 148);
    {
        PayloadArchive r(p, 0);
        ASSERT_EQ(r.archive.readArrayCount(1), 2u);
        u8 ids[2] = {};
        ASSERT_TRUE(r.archive.readUInt8Array(1, ids, 0, 2));
        EXPECT_EQ(ids[0], 4);
        EXPECT_EQ(ids[1], 9);
        u32 length = 0;
        ASSERT_TRUE(r.archive.readUInt32(2, length));
        EXPECT_EQ(length, 3u);
        u8 bytes[3] = {};
        ASSERT_TRUE(r.archive.readBinary(3, bytes, 3));
        EXPECT_EQ(Bytes(bytes, bytes + 3), hex("D1 D2 D3"));
        EXPECT_FALSE(r.archive.hasItem(4));
    }
    ZelRegistryTree tree(6);
    // No entries and a tree: no item 1, the tree in item 4.
    ASSERT_TRUE(a.buildPacket148(p, data, 3, {}, &tree, 2));
    {
        PayloadArchive r(p, 0);
        EXPECT_FALSE(r.archive.hasItem(1));
        ZelRegistryTree read(0);
        ASSERT_TRUE(r.archive.readObject(4, read));
        EXPECT_EQ(read.id, 6);
        u32 length = 0;
        ASSERT_TRUE(r.archive.readUInt32(2, length));
        EXPECT_EQ(length, 3u);
    }
    // Item 1 the u8 7, item 2 the u32.
    ASSERT_TRUE(a.buildPacket314(p, 7, 0x01020304));
    EXPECT_EQ(p.type(), 314);
    {
        PayloadArchive r(p, 0);
        u8 first = 0;
        u32 second = 0;
        ASSERT_TRUE(r.archive.readUInt8(1, first));
        ASSERT_TRUE(r.archive.readUInt32(2, second));
        EXPECT_EQ(first, 7);
        EXPECT_EQ(second, 0x01020304u);
    }
}

TEST(CallbackServerReplies, FileAnswersAndPacket253)
{
    CallbackServerPacketAnalyzer a;
    Packet p;
    const u8 data[2] = {0xEE, 0xEF};
    // 293: the list only when it has entries, the data only when its length is not 0.
    ASSERT_TRUE(a.buildResponseFileList(p, ZelString(u"dir"), {}, 0, nullptr));
    EXPECT_EQ(p.type(), 293);
    {
        PayloadArchive r(p, 0);
        EXPECT_TRUE(r.archive.hasItem(1));
        EXPECT_FALSE(r.archive.hasItem(2));
        // Starts at 9 so the read has to overwrite it.
        u32 length = 9;
        ASSERT_TRUE(r.archive.readUInt32(3, length));
        EXPECT_EQ(length, 0u);
        EXPECT_FALSE(r.archive.hasItem(4));
    }
    // Two names in item 2 and two data bytes in item 4.
    ASSERT_TRUE(a.buildResponseFileList(p, ZelString(u"dir"), {ZelString(u"a"), ZelString(u"b")}, 2, data));
    {
        PayloadArchive r(p, 0);
        EXPECT_EQ(r.archive.readArrayCount(2), 2u);
        u8 bytes[2] = {};
        ASSERT_TRUE(r.archive.readBinary(4, bytes, 2));
        EXPECT_EQ(bytes[1], 0xEF);
    }
    // 299: name, INT32 code, length, data.
    ASSERT_TRUE(a.buildResponseDeleteFileResult(p, ZelString(u"f"), -5, 0, nullptr));
    EXPECT_EQ(p.type(), 299);
    {
        PayloadArchive r(p, 0);
        i32 code = 0;
        ASSERT_TRUE(r.archive.readInt32(2, code));
        EXPECT_EQ(code, -5);
        u32 length = 9;
        ASSERT_TRUE(r.archive.readUInt32(3, length));
        EXPECT_EQ(length, 0u);
        EXPECT_FALSE(r.archive.hasItem(4));
    }
    // 253 with an object: u32, u8, then the archive with item 1.
    ZelRegistryTree tree(3);
    // A u32, a u8, then the archive with the object.
    ASSERT_TRUE(a.buildPacket253(p, 0x0A0B0C0D, 0x7F, &tree));
    const Bytes bytes = packetBytes(p);
    ASSERT_GT(bytes.size(), 13u);
    EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 13), hex("0D 0C 0B 0A 7F"));
    // The archive starts at payload offset 5.
    PayloadArchive r(p, 5);
    ZelRegistryTree read(0);
    ASSERT_TRUE(r.archive.readObject(1, read));
    EXPECT_EQ(read.id, 3);
}

TEST(CallbackServerReplies, LoginFieldsUsedWhole)
{
    CallbackServerPacketAnalyzer a;
    // A 16-byte user name without terminator; "0123456789" scrambled ends in a 00 byte that is
    // not a terminator.
    const Bytes user
        = Bytes({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p'});
    auto packet = makePacket(0, cat({user, hex("30 80 D0 20 70 C0 10 60 B0 00")}));
    LoginCredentials out;
    a.parseLegacyLogin(out, *packet, false);
    EXPECT_STREQ(out.user(), "abcdefghijklmnop");
    // All ten password bytes count, the 00 one included.
    EXPECT_STREQ(out.password(), "0123456789");
    // Shorter than 26 bytes: refused.
    auto shortPacket = makePacket(0, cat({user, hex("30 80 D0")}));
    LoginCredentials none;
    EXPECT_ANY_THROW(a.parseLegacyLogin(none, *shortPacket, false));
}

// The status times and key 182 are filled only when the product's status-time flag is set: any
// of the RemoteSearchCaps bytes with tags 1 to 3, or its flag with tag 4.
TEST(LegacyStatusTables, StatusTimeFlag)
{
    // 182 as 1 and both times kDeviceTime; they show only when the flag is set.
    Bytes b(188, 0);
    putU32(b, 80, 1);
    putU32(b, 116, kDeviceTime);
    putU32(b, 120, kDeviceTime);
    const struct {
        u32 tag1, tag2, tag3;
        bool tag4;
        bool set;
    } rows[] = {
        {0, 0, 0, false, false},
        {1, 0, 0, false, true},
        {0, 1, 0, false, true},
        {0, 0, 9, false, true},
        {0, 0, 0, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.tag1) + std::to_string(row.tag2) + std::to_string(row.tag3)
            + std::to_string(row.tag4));
        // Each row starts from a product with _tag1 = 1 and then sets all four tags.
        auto p = product<ZelProductInfo_VideoServer>(60000, 4);
        p->_remoteSearchCaps._tag1 = row.tag1;
        p->_remoteSearchCaps._tag2 = row.tag2;
        p->_remoteSearchCaps._tag3 = row.tag3;
        p->_remoteSearchCaps._tag4 = row.tag4;
        const auto status = convertLegacyStatus(*p, b.data(), static_cast<u32>(b.size()));
        const auto* s = server(status);
        ASSERT_NE(s, nullptr);
        // A default status for the same product: without the flag, 182 and the times keep these
        // values.
        const ZelRemoteStatus_VideoServer fresh(p.get());
        if (row.set) {
            EXPECT_EQ(s->_tag182, 1);
            EXPECT_EQ(s->_time200.value(), ZelTime(2024, 3, 15, 10, 20, 30).value());
            EXPECT_EQ(s->_time201.value(), ZelTime(2024, 3, 15, 10, 20, 30).value());
        } else {
            EXPECT_EQ(s->_tag182, fresh._tag182);
            EXPECT_EQ(s->_time200.value(), fresh._time200.value());
            EXPECT_EQ(s->_time201.value(), fresh._time201.value());
        }
    }
}

// The setup folder's limits: a file of at most 100 MiB, at most 2,000,000,000 bytes in all, at
// least one byte; a file gone before it is opened is announced with size 0.
TEST(SetupTransferValues, FolderLimits)
{
    // One byte written, then grown to the size, so large files need no written data.
    const auto sparse = [](const std::filesystem::path& path, std::uintmax_t size) {
        std::ofstream(path, std::ios::binary).put('x');
        std::filesystem::resize_file(path, size);
    };
    const struct {
        std::vector<std::uintmax_t> sizes;
        bool accepted;
    } rows[] = {
        {{104857600}, true},
        {{104857601}, false},
        {{}, false},
        {{0}, false},
        {std::vector<std::uintmax_t>(19, 104857600), true},
        // Exactly 2,000,000,000 in all is still allowed; one byte more is not.
        {std::vector<std::uintmax_t>(20, 100000000), true},
        {std::vector<std::uintmax_t>(20, 100000001), false},
    };
    // Worked: 104857600 = 100 MiB per file passes, one byte more fails; 19 × 100 MiB = 1992294400
    // in all passes; 20 × 100000001 = 2000000020 fails.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sizes.size());
        TempFolder t;
        std::filesystem::create_directories(t.root / "S");
        for (std::size_t i = 0; i < row.sizes.size(); ++i)
            sparse(t.root / "S" / ("f" + std::to_string(i)), row.sizes[i]);
        Marlix_FileSendManager m;
        EXPECT_EQ(m.setFolder(t.root / "S"), row.accepted);
    }

    TempFolder t;
    t.write("S/gone.bin", "abc");
    Marlix_FileSendManager m;
    ASSERT_TRUE(m.setFolder(t.root / "S"));
    // Removed after setFolder accepted it.
    std::filesystem::remove(t.root / "S" / "gone.bin");
    ASSERT_TRUE(m.nextFile());
    u8 header[520] = {};
    // Opening fails, yet the header is filled with size 0 and both names.
    EXPECT_FALSE(m.openCurrent(header));
    EXPECT_EQ(Bytes(header, header + 4), hex("00 00 00 00"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header) + 4), "S");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header) + 261), "gone.bin");
    u32 length = 0;
    std::vector<u8> buffer(Marlix_FileSendManager::kBlockBytes);
    // No block can be read from it.
    EXPECT_FALSE(m.readBlock(buffer.data(), length));
}

TEST(SetupTransferValues, UnusableFolderOtherStatesAndCodes)
{
    TempFolder t;
    t.write("S/setup.ini", "[version]\nver=2.0.0\n");
    std::ofstream(t.root / "S" / "huge.bin").put('x');
    // One byte over 100 MiB.
    std::filesystem::resize_file(t.root / "S" / "huge.bin", 104857601);
    RecordingPort port;
    Marlix_FileTransfer transfer(port, t.root);
    // The start succeeds; the oversized file is refused only at the header request, with 32.
    ASSERT_TRUE(transfer.startSetupTransfer(kHandle, t.root / "S"));
    // 4000 MiB, so the total limit does not decide.
    transfer.onSetupVersionCheck(kHandle, setupRecord(4000, "1.0.0"));
    port.calls.clear();
    transfer.onFileHeaderRequest(kHandle, 1, 0);
    EXPECT_EQ(port.calls, std::vector<std::string> {"result 3 32"});

    t.write("image.bin", std::string(48 + 10, 'i'));
    RecordingPort port2;
    Marlix_FileTransfer upgrade(port2, t.root);
    ASSERT_TRUE(upgrade.startUpgrade(kHandle, t.root / "image.bin"));
    port2.calls.clear();
    upgrade.onUpgradeState(kHandle, 4, 0);
    upgrade.onUpgradeState(kHandle, 0xFFFFFFFF, 0);
    // States 4 and 0xFFFFFFFF make no call.
    EXPECT_TRUE(port2.calls.empty());
    upgrade.onUpgradeAck(kHandle, 9);
    // Acknowledgement 9 reports 9 as the result.
    EXPECT_EQ(port2.calls, std::vector<std::string> {"result 3 9"});
}

// A file the device fetches: each acknowledgement 0 gets the next block of up to 16,384 bytes,
// the last one flagged; the acknowledgement after it is reported; no file open → error 103.
TEST(SetupTransferValues, FetchedFileBlocks)
{
    TempFolder t;
    t.write("offer.bin", std::string(20000, 'o'));
    RecordingPort port;
    Marlix_FileTransfer transfer(port, t.root);
    const ZelString name(u"offer.bin");
    transfer.onReceiveFileAck(kHandle, name, 0, 0, nullptr);
    // With no file offered, an acknowledgement gives error 103.
    EXPECT_EQ(port.calls, std::vector<std::string> {"fileError 3 103"});
    ASSERT_TRUE(transfer.offerFile(kHandle, t.root / "offer.bin", name));
    port.calls.clear();
    transfer.onReceiveFileAck(kHandle, name, 0, 0, nullptr);
    transfer.onReceiveFileAck(kHandle, name, 0, 0, nullptr);
    transfer.onReceiveFileAck(kHandle, name, 0, 0, nullptr);
    // 16384 + 3616 = 20000; the third acknowledgement is reported.
    EXPECT_EQ(port.calls, (std::vector<std::string> {"295 16384 0", "295 3616 1", "ack 3 0"}));
    port.calls.clear();
    transfer.onReceiveFileAck(kHandle, name, 7, 0, nullptr);
    // A nonzero code is reported as it came.
    EXPECT_EQ(port.calls, std::vector<std::string> {"ack 3 7"});
}

// Packet 264 as the client builds it (64 bytes, u32, 64 bytes, u32, u32: 140 bytes) is read by
// the server side; the facade's record has room for 148 bytes, the rest stays zero.
TEST(CallbackServerReplies, Packet264FromTheClientBuilder)
{
    struct Facade : TestCallbackFacade {
        std::optional<Bytes> record;
        // The record arrives as 148 bytes.
        void onReceive264(i32, const u8 (&r)[148]) override { record = Bytes(r, r + 148); }
    };
    Record264 r;
    std::fill(std::begin(r.first), std::end(r.first), 0x11);
    r.value1 = 0x01020304;
    std::fill(std::begin(r.second), std::end(r.second), 0x22);
    r.value2 = 5;
    r.value3 = 0xFFFFFFFF;
    ClientPacketAnalyzer client;
    Packet p;
    ASSERT_TRUE(client.buildPacket264(p, r));
    // 64 + 4 + 64 + 4 + 4 = 140 = 0x8C; type 0x108 = 264.
    Bytes payload = cat({Bytes(64, 0x11), le32(0x01020304), Bytes(64, 0x22), le32(5), le32(0xFFFFFFFF)});
    ASSERT_EQ(packetBytes(p), cat({hex("28 36 08 01 8C 00 00 00"), payload}));

    CallbackServerPacketAnalyzer server;
    Facade facade;
    auto packet = makePacket(264, payload);
    ASSERT_TRUE(server.analyze(kHandle, *packet, facade));
    ASSERT_TRUE(facade.record.has_value());
    // The expected record: the 140 bytes, zero-filled to 148.
    payload.resize(148, 0);
    EXPECT_EQ(*facade.record, payload);

    // A sender of 148 bytes keeps them all; fewer than the 140 the fields need is refused.
    const Bytes longer = pattern(148, 1);
    Facade facade2;
    auto packet2 = makePacket(264, longer);
    ASSERT_TRUE(server.analyze(kHandle, *packet2, facade2));
    // 148 bytes fill the record whole.
    EXPECT_EQ(facade2.record, std::optional<Bytes>(longer));
    Facade facade3;
    // 139 bytes, one short of 140.
    auto packet3 = makePacket(264, pattern(139));
    EXPECT_ANY_THROW(server.analyze(kHandle, *packet3, facade3));
    EXPECT_FALSE(facade3.record.has_value());
}

// ---------------------------------------------------------------------------------------------
// The two sides of the program read what the other side builds.

namespace {

// A built packet as a receiver sees it: its type and payload in a fresh packet.
std::unique_ptr<Packet> received(const Packet& built)
{
    const Bytes all = packetBytes(built);
    // Copies the type and the payload past the built header, 5 or 8 bytes, into a new packet as
    // the other side receives it.
    return makePacket(built.type(), Bytes(all.begin() + built.headerSize(), all.end()));
}

// Prints each request with its arguments; an empty data area appears as "-" in the expected texts.
struct RoundTripServerFacade : TestCallbackFacade {
    std::vector<std::string> calls;
    void add(std::string s) { calls.push_back(std::move(s)); }
    void onReceive133(i32) override { add("133"); }
    void onReceive128(i32, const u32 (&v)[3]) override
    {
        add("128 " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]));
    }
    void onReceive252(i32, u32 v) override { add("252 " + std::to_string(v)); }
    void onReceive254(i32, u32 v) override { add("254 " + std::to_string(v)); }
    void onReceive256(i32) override { add("256"); }
    void onUpgradeStartLegacy(i32, const u8 (&h)[48]) override { add("271 " + hexOf(h, 48)); }
    void onUpgradeStart(i32, const u32 (&v)[12]) override
    {
        std::string s = "1201";
        for (u32 x : v)
            s += " " + std::to_string(x);
        add(s);
    }
    bool onUpgradeBlock(i32, u32 offset, u32 length, u8 last, const u8* bytes) override
    {
        add("1203 " + std::to_string(offset) + " " + std::to_string(length) + " " + std::to_string(last) + " "
            + hexOf(bytes, length));
        return true;
    }
    void onRequestFileList(i32, const ZelString& n, u32 l, const u8* b) override
    {
        add("292 " + n.toUtf8() + " " + std::to_string(l) + " " + hexOf(b, l));
    }
    void onRequestFile(i32, const ZelString& n, u32 l, const u8* b) override
    {
        add("294 " + n.toUtf8() + " " + std::to_string(l) + " " + hexOf(b, l));
    }
    void onRequestDeleteFile(i32, const ZelString& n, u32 l, const u8* b) override
    {
        add("298 " + n.toUtf8() + " " + std::to_string(l) + " " + hexOf(b, l));
    }
    void onReceiveFile(i32, const ZelString& n, u32 l, const u8* b, bool flag, u32 l2, const u8* b2) override
    {
        add("295 " + n.toUtf8() + " " + hexOf(b, l) + " " + std::to_string(flag) + " " + hexOf(b2, l2));
    }
    void onFileError(i32, const ZelString& n, i32 c, u32 l, const u8* b) override
    {
        add("296 " + n.toUtf8() + " " + std::to_string(c) + " " + hexOf(b, l));
    }
    void onReceiveFileAck(i32, const ZelString& n, i32 c, u32 l, const u8* b) override
    {
        add("297 " + n.toUtf8() + " " + std::to_string(c) + " " + hexOf(b, l));
    }
};

} // namespace

TEST(CallbackServerReplies, ClientRequestsRoundTrip)
{
    ClientPacketAnalyzer client;
    const u8 data[3] = {0xC1, 0xC2, 0xC3};
    UpgradeHeaderRecord h;
    h.u1 = 1;
    h.u2 = 2;
    h.u3 = 3;
    h.u4 = 4;
    h.h1 = 0x0506;
    // h1 goes out only in the old form; h2 = 0x7800 gives 0x7800 >> 12 = 7 and (0x7800 >> 8) & 0xF
    // = 8 in the new one.
    h.h2 = 0x7800;
    h.bytes9[0] = 0x99;
    h.bytes19[18] = 0x19;
    // Old form: U1-U4 as u32, H1, H2 as u16, the 9 bytes, the 19 bytes.
    const Bytes old48 = cat({le32(1), le32(2), le32(3), le32(4), le16(0x0506), le16(0x7800), hex("99"),
        Bytes(8, 0), Bytes(18, 0), hex("19")});
    // 16 + 2 + 2 + 9 + 19 = 48 bytes.
    ASSERT_EQ(old48.size(), 48u);
    const ZelString name(u"cfg.bin");
    const struct {
        std::function<bool(Packet&)> build;
        std::string call;
    } rows[] = {
        {[&](Packet& p) { return client.buildPacket133(p); }, "133"},
        {[&](Packet& p) { return client.buildPacket128(p, 1, 2, 0xFFFFFFFF); }, "128 1 2 4294967295"},
        {[&](Packet& p) { return client.buildPacket252(p, 7); }, "252 7"},
        {[&](Packet& p) { return client.buildPacket254(p, 8); }, "254 8"},
        {[&](Packet& p) { return client.buildPacket256(p); }, "256"},
        {[&](Packet& p) { return client.buildUpgradeStart(p, h, true); }, "271 " + hexOf(old48.data(), 48)},
        // New form: U1, 0, 2, 0, 0, 0, H2 >> 12, (H2 >> 8) AND 0xF, U2, U4, 0, 0.
        {[&](Packet& p) { return client.buildUpgradeStart(p, h, false); }, "1201 1 0 2 0 0 0 7 8 2 4 0 0"},
        {[&](Packet& p) { return client.buildUpgradeBlock(p, 51200, 3, 1, data); },
            "1203 51200 3 1 C1 C2 C3"},
        {[&](Packet& p) { return client.buildRequestFileList(p, name, 3, data); }, "292 cfg.bin 3 C1 C2 C3"},
        {[&](Packet& p) { return client.buildRequestFile(p, name, 0, nullptr); }, "294 cfg.bin 0 -"},
        {[&](Packet& p) { return client.buildRequestDeleteFile(p, name, 1, data); }, "298 cfg.bin 1 C1"},
        {[&](Packet& p) { return client.buildFile(p, name, 2, data, true, 1, data + 2); },
            "295 cfg.bin C1 C2 1 C3"},
        {[&](Packet& p) { return client.buildFileError(p, name, -3, 0, nullptr); }, "296 cfg.bin -3 -"},
        {[&](Packet& p) { return client.buildReceiveFileAck(p, name, 0, 1, data); }, "297 cfg.bin 0 C1"},
    };
    // Each request the client side builds is decoded by the server side.
    CallbackServerPacketAnalyzer server;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        Packet p;
        ASSERT_TRUE(row.build(p));
        RoundTripServerFacade facade;
        auto in = received(p);
        ASSERT_TRUE(server.analyze(kHandle, *in, facade));
        EXPECT_EQ(facade.calls, std::vector<std::string> {row.call});
    }
}

TEST(CallbackServerReplies, ServerAnswersRoundTrip)
{
    CallbackServerPacketAnalyzer server;
    const u8 data[3] = {0xC1, 0xC2, 0xC3};
    const ZelString name(u"cfg.bin");
    const struct {
        std::function<bool(Packet&)> build;
        std::string call;
    } rows[] = {
        {[&](Packet& p) { return server.buildPacket129(p); }, "onReceive129 1000"},
        {[&](Packet& p) { return server.buildPacket134(p, 1, 2, 3); }, "onReceive134 1000 1 2 3"},
        {[&](Packet& p) { return server.buildUpgradeState(p, 2, 9); }, "onUpgradeState 1000 2 9"},
        {[&](Packet& p) { return server.buildPacket253(p, 4, 5, nullptr); }, "onReceive253 null 1000 4 5"},
        {[&](Packet& p) { return server.buildPacket255(p, 6, 7); }, "onReceive255 1000 6 7"},
        {[&](Packet& p) { return server.buildPacket257(p, 8); }, "onReceive257 1000 8"},
        {[&](Packet& p) { return server.buildPacket265(p, 9); }, "onReceive265 1000 9"},
        {[&](Packet& p) {
             return server.buildResponseFileList(p, name, {ZelString(u"a"), ZelString(u"b")}, 1, data);
         },
            "onResponseFileList 1000 cfg.bin [a,b] 1 C1"},
        {[&](Packet& p) { return server.buildResponseFileList(p, name, {}, 0, nullptr); },
            "onResponseFileList 1000 cfg.bin [] 0 -"},
        {[&](Packet& p) { return server.buildFile(p, name, 2, data, false, 0, nullptr); },
            "onReceiveFile 1000 cfg.bin 2 C1 C2 false 0 -"},
        {[&](Packet& p) { return server.buildFileError(p, name, 103, 0, nullptr); },
            "onFileError 1000 cfg.bin 103 0 -"},
        {[&](Packet& p) { return server.buildReceiveFileAck(p, name, 0, 3, data); },
            "onReceiveFileAck 1000 cfg.bin 0 3 C1 C2 C3"},
        {[&](Packet& p) { return server.buildResponseDeleteFileResult(p, name, -1, 0, nullptr); },
            "onResponseDeleteFileResult 1000 cfg.bin -1 0 -"},
    };
    // Each answer the server side builds is decoded by the client side.
    ClientPacketAnalyzer client;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        Packet p;
        ASSERT_TRUE(row.build(p));
        RecordingClientFacade facade;
        auto in = received(p);
        ASSERT_TRUE(client.analyze(kHandle, *in, facade));
        EXPECT_EQ(facade.calls, std::vector<std::string> {row.call});
    }
    // 253 with an object: the rest is the archive with item 1.
    ZelRegistryTree tree(3);
    Packet p;
    // With an object, the client reports the rest as the archive.
    ASSERT_TRUE(server.buildPacket253(p, 4, 5, &tree));
    RecordingClientFacade facade;
    auto in = received(p);
    ASSERT_TRUE(client.analyze(kHandle, *in, facade));
    EXPECT_EQ(facade.calls, std::vector<std::string> {"onReceive253 rest 1000 4 5"});
    EXPECT_FALSE(facade.rest253.empty());
}

// The Type1 family's replies arrive with the 5-byte header; they decode as with the 8-byte one.
TEST(LegacyReplyDecoding, Type1RepliesWithTheShortHeader)
{
    // A short-header packet: the type byte, the payload when there is one, then finish(false).
    const auto kind1 = [](u8 type, const Bytes& payload) {
        auto packet = std::make_unique<Packet>();
        packet->begin(type, Packet::PTYPE_1);
        if (!payload.empty())
            packet->writeBytes(payload.data(), static_cast<u32>(payload.size()));
        packet->finish(false);
        return packet;
    };
    Type1AdminClientPacketAnalyzer a;
    const struct {
        u8 type;
        Bytes payload;
        std::vector<std::string> calls;
    } rows[] = {
        {2, hex("01"), {"onReceive126 1000"}},
        {25, hex("05 06"), {"onReceiveLogInfo 1000 [05 06]"}},
        {220, hex("30 07"), {"onReceiveEventLogPart 1000 [30 07] 0"}},
        {240, hex("31"), {"onReceiveRegistryPart 1000 [31]"}},
        {63, Bytes(157, 0),
            {"onReceiveStatusExtension 1000",
                "onReceiveLegacyStatus 1000 [" + hexOf(Bytes(157, 0).data(), 157) + "]",
                "onStatusUpdated 1000"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.type));
        RecordingAdminFacade facade;
        auto packet = kind1(row.type, row.payload);
        // The short header is 5 bytes.
        ASSERT_EQ(packet->headerSize(), 5u);
        ASSERT_TRUE(a.analyze(kHandle, *packet, facade));
        EXPECT_EQ(facade.calls, row.calls);
    }
}

TEST(CallbackServerReplies, LoginsRoundTrip)
{
    ClientPacketAnalyzer client;
    CallbackServerPacketAnalyzer server;
    LoginCredentials sent;
    sent.set("operator", "s3cret!");
    Packet legacy;
    ASSERT_TRUE(client.buildLegacyLogin(legacy, sent, Packet::PTYPE_1));
    // 16 user bytes and 10 password bytes.
    EXPECT_EQ(legacy.payloadLength(), 26u);
    LoginCredentials got;
    auto in = received(legacy);
    server.parseLegacyLogin(got, *in, false);
    EXPECT_STREQ(got.user(), "operator");
    EXPECT_STREQ(got.password(), "s3cret!");

    Packet current;
    ASSERT_TRUE(client.buildLogin(current, sent, Packet::PTYPE_NEW));
    // 16 user bytes and a 64-byte password field.
    EXPECT_EQ(current.payloadLength(), 80u);
    LoginCredentials got2;
    auto in2 = received(current);
    server.parseLogin(got2, *in2);
    EXPECT_STREQ(got2.user(), "operator");
    EXPECT_STREQ(got2.password(), "s3cret!");
}
