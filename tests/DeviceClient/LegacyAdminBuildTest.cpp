// The builders of the legacy admin families: the request bytes, header included, made by hand
// from the packet layouts, and which family builds which request at all.
#include "support/LegacyAdminTestKit.h"

#include "DeviceClient/AdminAnalyzerFactory.h"
#include "DeviceClient/LegacyEventLogAck.h"
#include "DeviceClient/Type1AdminClientPacketAnalyzer.h"
#include "DeviceClient/Type20AdminClientPacketAnalyzer.h"
#include "DeviceClient/Type7AdminClientPacketAnalyzer.h"
#include "DeviceClient/Type9AdminClientPacketAnalyzer.h"
#include "DeviceModel/VersionInfo.h"
#include "ZelFoundation/ZelArchive.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Tavo;
using namespace KestromTest;

namespace {

using Build = std::function<bool(AdminClientPacketAnalyzer&, Packet&)>;

// The five families in the cache's order, with the column each has in the tables below.
struct Families {
    // Each member is a distinct concrete family object; the tests only reach them through the base
    // pointers in all, so one row of expectations can be run against every family in turn.
    Type7AdminClientPacketAnalyzer type7;
    Type9AdminClientPacketAnalyzer type9;
    DefaultAdminClientPacketAnalyzer defaultFamily;
    Type20AdminClientPacketAnalyzer type20;
    Type1AdminClientPacketAnalyzer type1;
    // These pointers aim at members of this same object, so a Families must stay where it was
    // made: a copy would keep pointing at the source's members. Index 4 is Type1, which the
    // per-family tests treat as the odd column.
    AdminClientPacketAnalyzer* all[5] = {&type7, &type9, &defaultFamily, &type20, &type1};
};
// Parallel to all, by index, and used only to label SCOPED_TRACE output so a failure names the
// family.
const char* const kFamilyNames[5] = {"Type7", "Type9", "Default", "Type20", "Type1"};

// Drops the first header bytes of the serialized packet; header must not exceed the packet's size.
// With the long form's 8-byte header this leaves just the payload.
Bytes payloadOf(const Packet& packet, u32 header)
{
    const Bytes all = packetBytes(packet);
    return Bytes(all.begin() + header, all.end());
}

// Two recognisable bytes used as payload; they show up unchanged as AA BB in the expected packets.
const u8 kData[] = {0xAA, 0xBB};
// Four leading bytes before the same AA BB. With length 2 the long-form 105 sends 00 01 from the
// start, while Type1's 25 skips four bytes and sends AA BB, so one buffer tells the two readings
// apart.
const u8 kShifted[] = {0, 1, 2, 3, 0xAA, 0xBB};
// Three event types chosen so byte order (0x0102) and the largest u16 value (0xFFFF) are both
// visible after the archive round trip.
const u16 kTypes[] = {100, 0x0102, 0xFFFF};

} // namespace

// Family × request: the packet type built, or 0 for a request the family refuses.
TEST(LegacyAdminBuild, WhichFamilyBuildsWhat)
{
    Families f;
    Record146 r146;
    Record290 r290;
    // Zero-filled 520-byte buffer so the Type1 file-header build has real data of the length it is
    // given; a null pointer is refused.
    const u8 header520[520] = {};
    const struct {
        const char* name;
        Build build;
        // Zero marks a refused request; any other value is the packet type that family must
        // produce.
        u32 expected[5]; // Type7, Type9, Default, Type20, Type1
    } rows[] = {
        {"status", [](auto& a, auto& p) { return a.buildStatusRequest(p); }, {101, 101, 101, 101, 62}},
        {"102", [](auto& a, auto& p) { return a.buildPacket102(p); }, {102, 102, 102, 102, 102}},
        {"log info", [](auto& a, auto& p) { return a.buildLogInfoRequest(p, 0); }, {103, 103, 103, 103, 103}},
        {"123", [](auto& a, auto& p) { return a.buildPacket123(p); }, {123, 123, 123, 123, 123}},
        {"122", [](auto& a, auto& p) { return a.buildPacket122(p); }, {122, 122, 122, 122, 122}},
        {"system log", [](auto& a, auto& p) { return a.buildSystemLogRequest(p, 0, 0, 0, 1, 0); },
            {115, 115, 115, 115, 115}},
        {"event log", [](auto& a, auto& p) { return a.buildEventLogRequest(p, 0, 0, 0, 1, 0, nullptr, 0); },
            {112, 112, 112, 112, 112}},
        {"105", [](auto& a, auto& p) { return a.buildPacket105(p, kShifted, 2); }, {105, 105, 105, 105, 25}},
        {"148", [](auto& a, auto& p) { return a.buildPacket148(p, kData, 2, {}, nullptr, 1); },
            {148, 148, 148, 148, 148}},
        {"150", [](auto& a, auto& p) { return a.buildPacket150(p); }, {150, 150, 150, 150, 150}},
        {"system-log part ack", [](auto& a, auto& p) { return a.buildSystemLogPartAck(p); },
            {0, 0, 131, 131, 0}},
        {"event-log part ack", [](auto& a, auto& p) { return a.buildEventLogPartAck(p); },
            {211, 201, 0, 0, 221}},
        {"135", [](auto& a, auto& p) { return a.buildPacket135(p); }, {0, 0, 135, 135, 0}},
        {"137", [](auto& a, auto& p) { return a.buildPacket137(p); }, {0, 0, 137, 137, 0}},
        {"212", [](auto& a, auto& p) { return a.buildPacket212(p); }, {212, 0, 0, 0, 0}},
        {"3003", [](auto& a, auto& p) { return a.buildPacket3003(p); }, {0, 0, 0, 0, 3003}},
        {"3005", [](auto& a, auto& p) { return a.buildPacket3005(p); }, {0, 0, 0, 0, 3005}},
        {"file header", [&](auto& a, auto& p) { return a.buildFileHeader(p, header520, 520); },
            {0, 0, 0, 0, 3007}},
        {"file block", [](auto& a, auto& p) { return a.buildFileBlock(p, kData, 2); }, {0, 0, 0, 0, 3008}},
        {"end of files", [](auto& a, auto& p) { return a.buildEndOfFiles(p); }, {0, 0, 0, 0, 3013}},
        {"plain system log", [](auto& a, auto& p) { return a.buildPlainSystemLogRequest(p); },
            {0, 0, 0, 0, 115}},
        {"registry part", [](auto& a, auto& p) { return a.buildRegistryPartRequest(p); }, {0, 0, 0, 0, 241}},
        {"plain event log", [](auto& a, auto& p) { return a.buildPlainEventLogRequest(p); },
            {0, 0, 0, 0, 112}},
        {"debug log part", [](auto& a, auto& p) { return a.buildDebugLogPartRequest(p); }, {0, 0, 0, 0, 231}},
        {"event-log done", [](auto& a, auto& p) { return a.buildEventLogDoneAck(p); }, {0, 0, 0, 0, 26}},
        {"140", [](auto& a, auto& p) { return a.buildPacket140(p, 1); }, {0, 0, 140, 140, 0}},
        {"142", [](auto& a, auto& p) { return a.buildPacket142(p, 1); }, {0, 0, 142, 142, 0}},
        {"143", [](auto& a, auto& p) { return a.buildPacket143(p); }, {0, 0, 143, 143, 0}},
        {"145", [](auto& a, auto& p) { return a.buildPacket145(p, 1); }, {0, 0, 145, 145, 0}},
        {"250", [](auto& a, auto& p) { return a.buildPacket250(p, 1); }, {0, 0, 250, 250, 0}},
        {"258", [](auto& a, auto& p) { return a.buildPacket258(p); }, {0, 0, 258, 258, 0}},
        {"266", [](auto& a, auto& p) { return a.buildPacket266(p); }, {266, 266, 266, 266, 266}},
        {"242", [](auto& a, auto& p) { return a.buildPacket242(p, 2, kData); }, {0, 0, 242, 242, 0}},
        {"243", [](auto& a, auto& p) { return a.buildPacket243(p, 2, kData); }, {0, 0, 243, 243, 0}},
        {"send file block", [](auto& a, auto& p) { return a.buildSendFileBlock(p, 2, kData, 0); },
            {0, 0, 244, 244, 0}},
        {"next received part", [](auto& a, auto& p) { return a.buildNextReceivedFilePart(p); },
            {0, 0, 245, 245, 0}},
        {"246", [](auto& a, auto& p) { return a.buildPacket246(p, 1); }, {0, 0, 246, 246, 0}},
        {"247", [](auto& a, auto& p) { return a.buildPacket247(p, 2, kData); }, {0, 0, 247, 247, 0}},
        {"268", [](auto& a, auto& p) { return a.buildPacket268(p); }, {0, 0, 268, 268, 0}},
        {"290", [&](auto& a, auto& p) { return a.buildPacket290(p, r290); }, {0, 0, 290, 290, 0}},
        {"270", [](auto& a, auto& p) { return a.buildPacket270(p, 1); }, {270, 270, 270, 270, 270}},
        {"280", [](auto& a, auto& p) { return a.buildPacket280(p); }, {0, 0, 0, 280, 0}},
        {"146", [&](auto& a, auto& p) { return a.buildPacket146(p, r146); }, {0, 0, 146, 146, 0}},
        {"314", [](auto& a, auto& p) { return a.buildPacket314(p, 1, 2); }, {314, 314, 314, 314, 314}},
        {"316", [](auto& a, auto& p) { return a.buildPacket316(p); }, {316, 316, 316, 316, 316}},
        {"upgrade end", [](auto& a, auto& p) { return a.buildUpgradeEnd(p); },
            {1202, 1202, 1202, 1202, 3015}},
    };
    // Every row runs against all five families, so each cell of the table is checked, including
    // those that must refuse.
    for (const auto& row : rows) {
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(std::string(row.name) + " on " + kFamilyNames[i]);
            // A refused request leaves the packet as it was.
            Packet packet;
            // Type 999 with three payload bytes is a state none of the builders produce, so a
            // refusal that still touched the packet would show up in the byte comparison below.
            fillPacket(packet, 999, hex("01 02 03"));
            const Bytes before = packetBytes(packet);
            const bool built = row.build(*f.all[i], packet);
            // The return value alone must say whether the family supports the request: true
            // exactly when the table has a type.
            EXPECT_EQ(built, row.expected[i] != 0);
            // On success only the type is compared here; full bytes are checked in the tests
            // below.
            if (built)
                EXPECT_EQ(packet.type(), row.expected[i]);
            else
                EXPECT_EQ(packetBytes(packet), before);
        }
    }
}

// Requests whose bytes are the same in every family but Type1, and the Type1 forms.
TEST(LegacyAdminBuild, RequestBytesPerFamily)
{
    Families f;
    // One packet is reused for every row and family, so each build must replace the whole packet;
    // leftover bytes from the previous row would break the full-byte comparison.
    Packet p;
    const struct {
        const char* name;
        Build build;
        // Long form: 28 36, the type as little-endian u16, the payload length as little-endian
        // u32, then the payload. For status, 65 00 is type 101, 01 00 00 00 is length 1, and the
        // payload is 02.
        Bytes others; // Type7, Type9, Default, Type20
        // Type1's short form is one type byte and a u32 length: 3E is 62 with length 0. The
        // log-info flag is not sent here, so flags 0 and 5 give the same five bytes. Several rows
        // still expect the long form from Type1.
        Bytes type1;
    } rows[] = {
        {"status", [](auto& a, auto& p) { return a.buildStatusRequest(p); },
            hex("28 36 65 00 01 00 00 00 02"), hex("3E 00 00 00 00")},
        {"log info flag 0", [](auto& a, auto& p) { return a.buildLogInfoRequest(p, 0); },
            hex("28 36 67 00 01 00 00 00 00"), hex("67 00 00 00 00")},
        {"log info flag 5", [](auto& a, auto& p) { return a.buildLogInfoRequest(p, 5); },
            hex("28 36 67 00 01 00 00 00 05"), hex("67 00 00 00 00")},
        {"102", [](auto& a, auto& p) { return a.buildPacket102(p); }, hex("28 36 66 00 00 00 00 00"),
            hex("66 00 00 00 00")},
        {"123", [](auto& a, auto& p) { return a.buildPacket123(p); }, hex("28 36 7B 00 00 00 00 00"),
            hex("7B 00 00 00 00")},
        {"122", [](auto& a, auto& p) { return a.buildPacket122(p); }, hex("28 36 7A 00 00 00 00 00"),
            hex("7A 00 00 00 00")},
        // The application's values 0, 1, 0: all zero but byte 16; kind 2 for Type1 as well.
        {"system log", [](auto& a, auto& p) { return a.buildSystemLogRequest(p, 0, 0, 0, 1, 0); },
            hex("28 36 73 00 14 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00"),
            hex("28 36 73 00 14 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00")},
        // Each value at its own place; only the low byte of valueB travels.
        {"system log fields",
            [](auto& a, auto& p) {
                // Payload order is first, second, third, fifth, fourth: 44 33 22 11, 88 77 66 55,
                // then 0A for 10 and 0B for 11, and the fourth value last as FF 00 00 00 from
                // 0x1FF.
                return a.buildSystemLogRequest(p, 0x11223344, 0x55667788, 10, 0x1FF, 11);
            },
            hex("28 36 73 00 14 00 00 00 44 33 22 11 88 77 66 55 0A 00 00 00 0B 00 00 00 FF 00 00 00"),
            hex("28 36 73 00 14 00 00 00 44 33 22 11 88 77 66 55 0A 00 00 00 0B 00 00 00 FF 00 00 00")},
        {"event log without types",
            [](auto& a, auto& p) { return a.buildEventLogRequest(p, 0x11223344, 0, 1, 0, 0, kTypes, 0); },
            hex("28 36 70 00 14 00 00 00 44 33 22 11 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00"),
            hex("28 36 70 00 14 00 00 00 44 33 22 11 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00")},
        // 0x10000 types: the low 16 bits are 0, so no filter is sent.
        {"event log type count 0x10000",
            [](auto& a, auto& p) { return a.buildEventLogRequest(p, 0, 0, 0, 0, 0, kTypes, 0x10000); },
            cat({hex("28 36 70 00 14 00 00 00"), Bytes(20, 0)}),
            cat({hex("28 36 70 00 14 00 00 00"), Bytes(20, 0)})},
        {"105", [](auto& a, auto& p) { return a.buildPacket105(p, kShifted, 2); },
            hex("28 36 69 00 02 00 00 00 00 01"), hex("19 02 00 00 00 AA BB")},
        {"150", [](auto& a, auto& p) { return a.buildPacket150(p); }, hex("28 36 96 00 00 00 00 00"),
            hex("28 36 96 00 00 00 00 00")},
        {"266", [](auto& a, auto& p) { return a.buildPacket266(p); }, hex("28 36 0A 01 00 00 00 00"),
            hex("28 36 0A 01 00 00 00 00")},
        {"270", [](auto& a, auto& p) { return a.buildPacket270(p, 9); }, hex("28 36 0E 01 01 00 00 00 09"),
            hex("28 36 0E 01 01 00 00 00 09")},
        {"316", [](auto& a, auto& p) { return a.buildPacket316(p); }, hex("28 36 3C 01 00 00 00 00"),
            hex("28 36 3C 01 00 00 00 00")},
        {"upgrade end", [](auto& a, auto& p) { return a.buildUpgradeEnd(p); }, hex("28 36 B2 04 00 00 00 00"),
            hex("28 36 C7 0B 00 00 00 00")},
    };
    // Both loops must match exactly; i == 4 selects the Type1 expectation, the other four share
    // one.
    for (const auto& row : rows) {
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(std::string(row.name) + " on " + kFamilyNames[i]);
            // ASSERT stops this test at the first refusal, since a refused build would leave the
            // previous row's bytes to compare against.
            ASSERT_TRUE(row.build(*f.all[i], p));
            EXPECT_EQ(packetBytes(p), i == 4 ? row.type1 : row.others);
        }
    }
}

// The 105 of the other families takes the bytes as given; only Type1's 25 starts at the fifth.
TEST(LegacyAdminBuild, Packet105TakesTheBytesAsGiven)
{
    // Type9's long-form 105 copies the two given bytes as they are, with length 02 00 00 00 and
    // payload AA BB.
    Type9AdminClientPacketAnalyzer a;
    Packet p;
    ASSERT_TRUE(a.buildPacket105(p, kData, 2));
    EXPECT_EQ(packetBytes(p), hex("28 36 69 00 02 00 00 00 AA BB"));
    Type1AdminClientPacketAnalyzer t1;
    // Type1 refuses a null buffer even with a nonzero length; the packet contents after a refusal
    // are not checked here.
    EXPECT_FALSE(t1.buildPacket105(p, nullptr, 2));
}

// The family-only requests, each in the family that has it.
TEST(LegacyAdminBuild, FamilyRequestBytes)
{
    // Each row pairs a request with the one family that builds it. Type1 uses the short form for
    // some and the long form for others: BB 0B is 0x0BBB, 3003, and C0 0B is 3008.
    Families f;
    Packet p;
    Record146 r146;
    // Little-endian 04 03 02 01 in the 146 payload, followed by a, b and c as one byte each, for a
    // length of 7.
    r146.value = 0x01020304;
    r146.a = 5;
    r146.b = 6;
    r146.c = 7;
    const struct {
        const char* name;
        AdminClientPacketAnalyzer* analyzer;
        Build build;
        Bytes expected;
    } rows[] = {
        {"131", &f.defaultFamily, [](auto& a, auto& p) { return a.buildSystemLogPartAck(p); },
            hex("28 36 83 00 00 00 00 00")},
        {"201", &f.type9, [](auto& a, auto& p) { return a.buildEventLogPartAck(p); },
            hex("28 36 C9 00 00 00 00 00")},
        {"211", &f.type7, [](auto& a, auto& p) { return a.buildEventLogPartAck(p); },
            hex("28 36 D3 00 00 00 00 00")},
        {"221", &f.type1, [](auto& a, auto& p) { return a.buildEventLogPartAck(p); }, hex("DD 00 00 00 00")},
        {"26", &f.type1, [](auto& a, auto& p) { return a.buildEventLogDoneAck(p); }, hex("1A 00 00 00 00")},
        {"241", &f.type1, [](auto& a, auto& p) { return a.buildRegistryPartRequest(p); },
            hex("F1 00 00 00 00")},
        {"231", &f.type1, [](auto& a, auto& p) { return a.buildDebugLogPartRequest(p); },
            hex("E7 00 00 00 00")},
        {"plain 115", &f.type1, [](auto& a, auto& p) { return a.buildPlainSystemLogRequest(p); },
            hex("73 00 00 00 00")},
        {"plain 112", &f.type1, [](auto& a, auto& p) { return a.buildPlainEventLogRequest(p); },
            hex("70 00 00 00 00")},
        {"3003", &f.type1, [](auto& a, auto& p) { return a.buildPacket3003(p); },
            hex("28 36 BB 0B 00 00 00 00")},
        {"3005", &f.type1, [](auto& a, auto& p) { return a.buildPacket3005(p); },
            hex("28 36 BD 0B 00 00 00 00")},
        {"3008", &f.type1, [](auto& a, auto& p) { return a.buildFileBlock(p, kData, 2); },
            hex("28 36 C0 0B 02 00 00 00 AA BB")},
        {"3013", &f.type1, [](auto& a, auto& p) { return a.buildEndOfFiles(p); },
            hex("28 36 C5 0B 00 00 00 00")},
        {"212", &f.type7, [](auto& a, auto& p) { return a.buildPacket212(p); },
            hex("28 36 D4 00 00 00 00 00")},
        {"280", &f.type20, [](auto& a, auto& p) { return a.buildPacket280(p); },
            hex("28 36 18 01 00 00 00 00")},
        {"140", &f.defaultFamily, [](auto& a, auto& p) { return a.buildPacket140(p, 0x01020304); },
            hex("28 36 8C 00 04 00 00 00 04 03 02 01")},
        {"142", &f.type20, [](auto& a, auto& p) { return a.buildPacket142(p, 7); },
            hex("28 36 8E 00 04 00 00 00 07 00 00 00")},
        {"145", &f.defaultFamily, [](auto& a, auto& p) { return a.buildPacket145(p, 0xFFFFFFFF); },
            hex("28 36 91 00 04 00 00 00 FF FF FF FF")},
        {"246", &f.defaultFamily, [](auto& a, auto& p) { return a.buildPacket246(p, 2); },
            hex("28 36 F6 00 04 00 00 00 02 00 00 00")},
        {"250", &f.defaultFamily, [](auto& a, auto& p) { return a.buildPacket250(p, 0x100); },
            hex("28 36 FA 00 04 00 00 00 00 01 00 00")},
        {"146", &f.defaultFamily, [&](auto& a, auto& p) { return a.buildPacket146(p, r146); },
            hex("28 36 92 00 07 00 00 00 04 03 02 01 05 06 07")},
        {"242", &f.defaultFamily, [](auto& a, auto& p) { return a.buildPacket242(p, 2, kData); },
            hex("28 36 F2 00 02 00 00 00 AA BB")},
        {"243", &f.defaultFamily, [](auto& a, auto& p) { return a.buildPacket243(p, 2, kData); },
            hex("28 36 F3 00 02 00 00 00 AA BB")},
        {"247", &f.defaultFamily, [](auto& a, auto& p) { return a.buildPacket247(p, 2, kData); },
            hex("28 36 F7 00 02 00 00 00 AA BB")},
        // The flag comes first, then the block.
        {"244", &f.defaultFamily, [](auto& a, auto& p) { return a.buildSendFileBlock(p, 2, kData, 1); },
            hex("28 36 F4 00 03 00 00 00 01 AA BB")},
        {"245", &f.defaultFamily, [](auto& a, auto& p) { return a.buildNextReceivedFilePart(p); },
            hex("28 36 F5 00 00 00 00 00")},
        {"268", &f.defaultFamily, [](auto& a, auto& p) { return a.buildPacket268(p); },
            hex("28 36 0C 01 00 00 00 00")},
        {"258", &f.defaultFamily, [](auto& a, auto& p) { return a.buildPacket258(p); },
            hex("28 36 02 01 00 00 00 00")},
        {"143", &f.defaultFamily, [](auto& a, auto& p) { return a.buildPacket143(p); },
            hex("28 36 8F 00 00 00 00 00")},
        {"135", &f.defaultFamily, [](auto& a, auto& p) { return a.buildPacket135(p); },
            hex("28 36 87 00 00 00 00 00")},
        {"137", &f.defaultFamily, [](auto& a, auto& p) { return a.buildPacket137(p); },
            hex("28 36 89 00 00 00 00 00")},
    };
    // The shared packet is overwritten by each row, so every expected value is the whole packet.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.build(*row.analyzer, p));
        EXPECT_EQ(packetBytes(p), row.expected);
    }
}

// Record 290 is laid out as first[256], second[256], a u32 value, third[64] and fourth[64], 644
// bytes in all, with no padding between them.
TEST(LegacyAdminBuild, Packet290CarriesTheRecordInOrder)
{
    DefaultAdminClientPacketAnalyzer a;
    Record290 r;
    // Only the first and last element of each array is marked, which pins both the start and the
    // end of every field in the output.
    r.first[0] = 0x11;
    r.first[255] = 0x12;
    r.second[0] = 0x21;
    r.second[255] = 0x22;
    r.value = 0x01020304;
    r.third[0] = 0x31;
    r.third[63] = 0x32;
    r.fourth[0] = 0x41;
    r.fourth[63] = 0x42;
    Packet p;
    ASSERT_TRUE(a.buildPacket290(p, r));
    // 84 02 is 0x0284, 644, the payload length; the type bytes 22 01 are 0x0122, 290. The payload
    // starts all zero and the marks are laid over it.
    Bytes expected = cat({hex("28 36 22 01 84 02 00 00"), Bytes(644, 0)});
    // Offsets per field: first 0 to 255, second 256 to 511, value 512 to 515 in little-endian
    // order, third 516 to 579, fourth 580 to 643.
    const std::pair<std::size_t, u8> at[] = {{0, 0x11}, {255, 0x12}, {256, 0x21}, {511, 0x22}, {512, 0x04},
        {513, 0x03}, {514, 0x02}, {515, 0x01}, {516, 0x31}, {579, 0x32}, {580, 0x41}, {643, 0x42}};
    // The 8 skips the long-form header so the offsets are payload offsets.
    for (const auto& [offset, value] : at)
        expected[8 + offset] = value;
    EXPECT_EQ(packetBytes(p), expected);
}

TEST(LegacyAdminBuild, FileHeaderIsTheGivenBytes)
{
    Type1AdminClientPacketAnalyzer a;
    // Each byte is its index cast to u8, which wraps every 256, so a misplaced or shifted copy
    // would differ from the expected bytes.
    Bytes header(520);
    for (std::size_t i = 0; i < header.size(); ++i)
        header[i] = static_cast<u8>(i);
    Packet p;
    ASSERT_TRUE(a.buildFileHeader(p, header.data(), 520));
    // BF 0B is 3007 and 08 02 is 0x0208, 520: the given bytes follow the header unchanged.
    EXPECT_EQ(packetBytes(p), cat({hex("28 36 BF 0B 08 02 00 00"), header}));
    // A null header pointer is refused even with a valid length.
    EXPECT_FALSE(a.buildFileHeader(p, nullptr, 520));
}

// With types the 20 bytes are followed by an archive whose item 1 is the UINT16 array.
TEST(LegacyAdminBuild, EventLogRequestWithTypes)
{
    Families f;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(kFamilyNames[i]);
        Packet p;
        // Arguments 1 to 5 come out as 01, 02, 03, 05, 04 in the fixed part: the fifth value
        // precedes the fourth, as in the system-log request.
        ASSERT_TRUE(f.all[i]->buildEventLogRequest(p, 1, 2, 3, 4, 5, kTypes, 3));
        const Bytes payload = payloadOf(p, 8);
        // More than 20 bytes means the archive was appended after the fixed part.
        ASSERT_GT(payload.size(), 20u);
        EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 20),
            hex("01 00 00 00 02 00 00 00 03 00 00 00 05 00 00 00 04 00 00 00"));
        // Even Type1 writes this request in the long form, so the 8-byte header skipped by
        // payloadOf holds for all five.
        EXPECT_EQ(packetBytes(p)[0], 0x28);
        // The header's length covers the archive too, not just the fixed 20 bytes.
        EXPECT_EQ(p.payloadLength(), payload.size());
        // 28 is the 8-byte header plus the 20 fixed bytes, the point where the archive begins; the
        // archive reads from the packet's current position.
        p.seek(28);
        ZelArchive archive;
        archive.attach(p, false);
        // Item 1 must hold exactly the three types passed in, in order.
        ASSERT_EQ(archive.readArrayCount(1), 3u);
        u16 types[3] = {};
        ASSERT_TRUE(archive.readUInt16Array(1, types, 0, 3));
        EXPECT_EQ(types[0], 100);
        EXPECT_EQ(types[1], 0x0102);
        EXPECT_EQ(types[2], 0xFFFF);
    }
    Packet p;
    // A null type list with a nonzero count is refused.
    EXPECT_FALSE(f.type9.buildEventLogRequest(p, 0, 0, 0, 0, 0, nullptr, 2));
}

TEST(LegacyAdminBuild, ArchivedRequests)
{
    DefaultAdminClientPacketAnalyzer a;
    Packet p;
    {
        // 314 carries its two arguments as archive items rather than fixed bytes: item 1 as u8,
        // item 2 as u32.
        ASSERT_TRUE(a.buildPacket314(p, 7, 0x01020304));
        EXPECT_EQ(p.type(), 314);
        // The archive starts right after the long-form header.
        p.seek(8);
        ZelArchive archive;
        archive.attach(p, false);
        u8 first = 0;
        u32 second = 0;
        EXPECT_TRUE(archive.readUInt8(1, first));
        EXPECT_TRUE(archive.readUInt32(2, second));
        EXPECT_EQ(first, 7);
        EXPECT_EQ(second, 0x01020304u);
    }
    {
        const u8 entries[] = {3, 9};
        // Selector 1 with an entry list: item 1 holds the entries, item 2 the data length, item 3
        // the data, and no object item.
        ASSERT_TRUE(a.buildPacket148(p, kData, 2, entries, nullptr, 1));
        p.seek(8);
        ZelArchive archive;
        archive.attach(p, false);
        ASSERT_EQ(archive.readArrayCount(1), 2u);
        u8 ids[2] = {};
        archive.readUInt8Array(1, ids, 0, 2);
        EXPECT_EQ(ids[0], 3);
        EXPECT_EQ(ids[1], 9);
        // Item 4 is the object slot; with a null object and selector 1 it is absent.
        EXPECT_FALSE(archive.hasItem(4));
        u32 length = 0;
        EXPECT_TRUE(archive.readUInt32(2, length));
        EXPECT_EQ(length, 2u);
        u8 bytes[2] = {};
        EXPECT_TRUE(archive.readBinary(3, bytes, 2));
        EXPECT_EQ(Bytes(bytes, bytes + 2), hex("AA BB"));
    }
    {
        // A registry tree with id 5, so the round trip can be checked by id alone.
        const ZelRegistryTree object(5);
        // An empty entry list with selector 2 and an object: no item 1 is written, the object goes
        // in item 4, and the data still goes in item 3.
        ASSERT_TRUE(a.buildPacket148(p, kData, 2, {}, &object, 2));
        p.seek(8);
        ZelArchive archive;
        archive.attach(p, false);
        EXPECT_FALSE(archive.hasItem(1));
        ZelRegistryTree read(0);
        EXPECT_TRUE(archive.readObject(4, read));
        EXPECT_EQ(read.id, 5);
        EXPECT_EQ(archive.readDataSize(3), 2u);
        // Selector 2 without an object is refused.
        EXPECT_FALSE(a.buildPacket148(p, kData, 2, {}, nullptr, 2));
    }
}

TEST(LegacyAdminBuild, FactoryMakesEachFamily)
{
    const struct {
        AdminAnalyzerFamily family;
        u32 statusType;
        bool builds280;
    } rows[] = {
        {AdminAnalyzerFamily::Type7, 101, false},
        {AdminAnalyzerFamily::Type9, 101, false},
        {AdminAnalyzerFamily::Default, 101, false},
        {AdminAnalyzerFamily::Type20, 101, true},
        {AdminAnalyzerFamily::Type1, 62, false},
    };
    for (const auto& row : rows) {
        // The factory returns an owning pointer; the cast checks it is an admin analyzer before
        // its builders are called.
        auto analyzer = createAdminAnalyzer(row.family);
        auto* admin = dynamic_cast<AdminClientPacketAnalyzer*>(analyzer.get());
        ASSERT_NE(admin, nullptr);
        Packet p;
        // The status type tells the families apart by the short form: 101 for four of them, 62 for
        // Type1.
        ASSERT_TRUE(admin->buildStatusRequest(p));
        EXPECT_EQ(p.type(), row.statusType);
        // Only Type20 builds 280, so this column separates Type20 from Default, which share every
        // other build here.
        EXPECT_EQ(admin->buildPacket280(p), row.builds280);
    }

    // The facade's cache with this factory: the announced type picks the class.
    AdminAnalyzerCache cache(createAdminAnalyzer);
    // Builds a version with only type and model set and asks the cache for the analyzer; the model
    // varies between calls but the checks below depend on the type.
    auto of = [&](i32 type, i32 model) {
        VersionInfo v;
        v._type = type;
        v._model = model;
        return cache.analyzerForVersion(v);
    };
    EXPECT_NE(dynamic_cast<Type1AdminClientPacketAnalyzer*>(of(1, 3)), nullptr);
    EXPECT_NE(dynamic_cast<Type7AdminClientPacketAnalyzer*>(of(7, 1)), nullptr);
    // Announced type 14 maps to the Type9 class.
    EXPECT_NE(dynamic_cast<Type9AdminClientPacketAnalyzer*>(of(14, 1)), nullptr);
    EXPECT_NE(dynamic_cast<Type20AdminClientPacketAnalyzer*>(of(20, 1)), nullptr);
    // Type 8 has no class of its own and falls back to the default family.
    auto* fallback = of(8, 1);
    EXPECT_NE(dynamic_cast<DefaultAdminClientPacketAnalyzer*>(fallback), nullptr);
    // Together with the previous check this rules out the Type20 class for the fallback.
    EXPECT_EQ(dynamic_cast<Type20AdminClientPacketAnalyzer*>(fallback), nullptr);
    // Asking again with the same version gives the same object, so the cache keeps the analyzer it
    // made instead of building a new one.
    EXPECT_EQ(of(8, 1), fallback);
}

// After each event-log part: the family's acknowledgement; type 1 gets only 26 after the last.
TEST(LegacyAdminBuild, EventLogAcknowledgementPerAnnouncedType)
{
    // Each row pairs an analyzer with an announced type, since buildLegacyEventLogAck chooses from
    // both: Type1 switches between 221 and 26 on the last flag, Type7 and Type9 send the same ack
    // either way.
    Families f;
    const struct {
        AdminClientPacketAnalyzer* analyzer;
        i32 type;
        bool last;
        Bytes expected; // empty: none can be built
    } rows[] = {
        {&f.type1, 1, false, hex("DD 00 00 00 00")},
        {&f.type1, 1, true, hex("1A 00 00 00 00")},
        {&f.type7, 7, false, hex("28 36 D3 00 00 00 00 00")},
        {&f.type7, 7, true, hex("28 36 D3 00 00 00 00 00")},
        {&f.type9, 9, false, hex("28 36 C9 00 00 00 00 00")},
        {&f.type9, 14, true, hex("28 36 C9 00 00 00 00 00")},
        {&f.defaultFamily, 8, true, {}},
    };
    // Type 14 uses the Type9 analyzer and gets 201, like type 9; the default family with type 8
    // gets no acknowledgement.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + (row.last ? " last" : " not last"));
        Packet p;
        // The helper builds into p and reports whether any ack applies to this type and position.
        const bool built = buildLegacyEventLogAck(*row.analyzer, p, row.type, row.last);
        // An empty expected value means the helper must refuse; otherwise the whole packet is
        // compared.
        EXPECT_EQ(built, !row.expected.empty());
        if (built) {
            EXPECT_EQ(packetBytes(p), row.expected);
        }
    }
}
