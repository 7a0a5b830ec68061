// The client packet analyzer: every builder against bytes made by hand from the packet layouts,
// the login encodings, and every receive decoder with exact, short and over-long payloads.
#include "support/DeviceClientTestKit.h"

#include "DeviceClient/ClientPacketAnalyzer.h"
#include "DeviceClient/MalformedPacketException.h"
#include "DeviceClient/ScramblePassword.h"
#include "DeviceConfig/ConfigurationCategory.h"
#include "Quarn/Ostrel/LoginCredentials.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Tavo;
using namespace KestromTest;

namespace {

// The handle appears as 1000 in every expected call string of the recording facade.
constexpr i32 kHandle = 1000;

Bytes repeat(u8 value, std::size_t count)
{
    return Bytes(count, value);
}

// A packet whose payload is an archive the test writes, as a device would send it.
std::unique_ptr<Packet> archivePacket(u16 type, const std::function<void(ZelArchive&)>& write)
{
    // The payload is an archive filled by the caller's write callback, and finish is called only
    // after it returns.
    auto packet = std::make_unique<Packet>();
    packet->begin(type, Packet::PTYPE_NEW);
    ZelArchive archive;
    archive.attach(*packet, true);
    write(archive);
    packet->finish(false);
    return packet;
}

// The archive at a built packet's payload.
struct BuiltArchive {
    explicit BuiltArchive(Packet& packet)
    {
        // Seeks past the 8-byte header before attaching for reading. Archive item positions are
        // absolute in the packet.
        packet.seek(8);
        archive.attach(packet, false);
    }
    ZelArchive archive;
};

} // namespace

TEST(ClientPacketAnalyzerBuild, FixedLayoutRequests)
{
    ClientPacketAnalyzer a;
    Packet p;
    UpgradeHeaderRecord header;
    header.u1 = 1;
    header.u2 = 2;
    header.u3 = 3;
    header.u4 = 4;
    header.h1 = 0x0506;
    header.h2 = 0xAB34;
    std::fill(std::begin(header.bytes9), std::end(header.bytes9), 0xA9);
    std::fill(std::begin(header.bytes19), std::end(header.bytes19), 0xB1);
    Record264 r264;
    std::fill(std::begin(r264.first), std::end(r264.first), 0x11);
    std::fill(std::begin(r264.second), std::end(r264.second), 0x22);
    r264.value1 = 0x01020304;
    r264.value2 = 5;
    r264.value3 = 0xFFFFFFFF;
    const u8 block[] = {0xAA, 0xBB, 0xCC};

    const struct {
        const char* name;
        std::function<bool()> build;
        Bytes expected;
    } cases[] = {
        {"24", [&] { return a.buildProtocolVersion(p, 22000); }, hex("28 36 18 00 04 00 00 00 F0 55 00 00")},
        {"128", [&] { return a.buildPacket128(p, 1, 2, 0x01020304); },
            hex("28 36 80 00 0C 00 00 00 01 00 00 00 02 00 00 00 04 03 02 01")},
        {"133", [&] { return a.buildPacket133(p); }, hex("28 36 85 00 00 00 00 00")},
        {"252", [&] { return a.buildPacket252(p, 7); }, hex("28 36 FC 00 04 00 00 00 07 00 00 00")},
        {"254", [&] { return a.buildPacket254(p, 0xAABBCCDD); }, hex("28 36 FE 00 04 00 00 00 DD CC BB AA")},
        {"256", [&] { return a.buildPacket256(p); }, hex("28 36 00 01 00 00 00 00")},
        // The five fields make 140 bytes; that is what goes out.
        {"264", [&] { return a.buildPacket264(p, r264); },
            cat({hex("28 36 08 01 8C 00 00 00"), repeat(0x11, 64), hex("04 03 02 01"), repeat(0x22, 64),
                hex("05 00 00 00 FF FF FF FF")})},
        {"271", [&] { return a.buildUpgradeStart(p, header, true); },
            cat({hex("28 36 0F 01 30 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 06 05 34 AB"),
                repeat(0xA9, 9), repeat(0xB1, 19)})},
        // U3 and H1 are not sent; 2 is the third value, then H2's top nibbles.
        {"1201 new form", [&] { return a.buildUpgradeStart(p, header, false); },
            hex("28 36 B1 04 30 00 00 00 01 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00 "
                "00 00 00 00 0A 00 00 00 0B 00 00 00 02 00 00 00 04 00 00 00 00 00 00 00 00 00 00 00")},
        {"1201 header", [&] { return a.buildUpgradeHeader(p, block, 3); },
            hex("28 36 B1 04 03 00 00 00 AA BB CC")},
        {"1202", [&] { return a.buildUpgradeEnd(p); }, hex("28 36 B2 04 00 00 00 00")},
        {"1203", [&] { return a.buildUpgradeBlock(p, 0x100, 3, 1, block); },
            hex("28 36 B3 04 0C 00 00 00 00 01 00 00 03 00 00 00 01 AA BB CC")},
        {"1203 empty", [&] { return a.buildUpgradeBlock(p, 0, 0, 1, nullptr); },
            hex("28 36 B3 04 09 00 00 00 00 00 00 00 00 00 00 00 01")},
    };
    // The same packet p is rebuilt by every builder, so each check sees only that build's bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.build());
        EXPECT_EQ(packetBytes(p), c.expected);
    }
}

TEST(ClientPacketAnalyzerBuild, LoginsInEachEncoding)
{
    ClientPacketAnalyzer a;
    Packet p;
    // The user field is 16 bytes, zero-padded after "admin".
    const Bytes admin = cat({hex("61 64 6D 69 6E"), repeat(0, 11)});
    const std::string digest = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
    const struct {
        const char* user;
        const char* password;
        bool legacy;
        u8 kind;
        Bytes expected;
    } cases[] = {
        {"admin", "abc", true, 1, cat({hex("00 1A 00 00 00"), admin, hex("61 B1 01 ED 3C 8B DA 29 78 C7")})},
        // The zero bytes after a short password are encoded too.
        {"admin", "", true, 1, cat({hex("00 1A 00 00 00"), admin, hex("00 4F 9E ED 3C 8B DA 29 78 C7")})},
        {"admin", "abcdefghijk", true, 2,
            cat({hex("28 36 00 00 1A 00 00 00"), admin, hex("61 B1 01 51 A1 F1 41 91 E1 31")})},
        {"abcdefghijklmnop", "abc", true, 1,
            cat({hex("00 1A 00 00 00 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 70"),
                hex("61 B1 01 ED 3C 8B DA 29 78 C7")})},
        {"admin", "abc", false, 2,
            cat({hex("28 36 01 00 50 00 00 00"), admin, hex("61 62 63"), repeat(0, 61)})},
        {"admin", digest.c_str(), false, 1,
            cat({hex("01 50 00 00 00"), admin, Bytes(digest.begin(), digest.end())})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + "/" + c.password);
        LoginCredentials credentials;
        credentials.set(c.user, c.password);
        ASSERT_TRUE(
            c.legacy ? a.buildLegacyLogin(p, credentials, c.kind) : a.buildLogin(p, credentials, c.kind));
        EXPECT_EQ(packetBytes(p), c.expected);
    }
}

TEST(ClientPacketAnalyzerBuild, ScrambleRoundTrip)
{
    const Bytes scrambled = hex("61 B1 01 ED 3C 8B DA 29 78 C7");
    u8 plain[10];
    // Unscrambling the ten bytes from the "abc" login gives "abc" and seven zeros.
    unscramblePassword(plain, scrambled.data(), 10);
    EXPECT_EQ(Bytes(plain, plain + 10), cat({hex("61 62 63"), repeat(0, 7)}));
    u8 again[11];
    // scramblePassword writes one byte more than the length given, a trailing zero, so the output
    // buffer has 11 bytes for 10.
    scramblePassword(again, plain, 10);
    EXPECT_EQ(Bytes(again, again + 11), cat({scrambled, hex("00")}));
}

TEST(ClientPacketAnalyzerBuild, LoginModeAndDeviceTime)
{
    ClientPacketAnalyzer a;
    // Each pair is a code and the login mode loginModeOf must return for it.
    const std::pair<u32, i32> modes[] = {{1, 2}, {2, 3}, {3, 3}, {5, 2}, {4, 0}, {0, 0}, {6, 3}, {9, 2}};
    for (const auto& [code, mode] : modes)
        EXPECT_EQ(a.loginModeOf(code), mode) << code;
    // 2024-03-15 10:20:30 packed as the device packs it; the suite runs with TZ=UTC.
    EXPECT_EQ(a.deviceTimeToTimeT(0x79453CD8u), static_cast<std::time_t>(1710498030));
}

TEST(ClientPacketAnalyzerBuild, FileRequestArchiveByHand)
{
    ClientPacketAnalyzer a;
    Packet p;
    const u8 data[] = {0x01, 0x02};
    ASSERT_TRUE(a.buildRequestFileList(p, u"a", 2, data));
    // Archive positions are absolute in the packet: the archive starts at byte 8.
    const Bytes expected = cat({hex("28 36 24 01 59 00 00 00"), archiveHeader(38),
        archiveItem(1, ZelArchive::PATH, 71, 48), archiveItem(1, ZelArchive::UINT16, 60, 2), hex("01 00"),
        archiveItem(2, ZelArchive::BINARY, 0, 1), hex("61"), archiveItem(2, ZelArchive::UINT32, 85, 4),
        hex("02 00 00 00"), archiveItem(3, ZelArchive::BINARY, 0, 2), hex("01 02")});
    EXPECT_EQ(packetBytes(p), expected);
}

TEST(ClientPacketAnalyzerBuild, ArchiveRequestsHoldTheirItems)
{
    ClientPacketAnalyzer a;
    Packet p;
    const u8 data[] = {0x10, 0x20, 0x30};
    const struct {
        u16 type;
        std::function<bool()> build;
    } requests[] = {
        {292, [&] { return a.buildRequestFileList(p, u"x", 0, nullptr); }},
        {294, [&] { return a.buildRequestFile(p, u"x", 0, nullptr); }},
        {298, [&] { return a.buildRequestDeleteFile(p, u"x", 0, nullptr); }},
    };
    for (const auto& r : requests) {
        ASSERT_TRUE(r.build());
        EXPECT_EQ(p.type(), r.type);
        BuiltArchive built(p);
        ZelString name;
        // Preset to 99 so that the read has to overwrite it with the 0 that was built.
        u32 length = 99;
        EXPECT_TRUE(built.archive.readObject(1, name));
        EXPECT_EQ(name, ZelString(u"x"));
        EXPECT_TRUE(built.archive.readUInt32(2, length));
        EXPECT_EQ(length, 0u);
        // A zero data length must leave out item 3 entirely, not write an empty one.
        EXPECT_FALSE(built.archive.hasItem(3)) << "no data item for length 0";
    }

    // 295: item 3 even when empty; item 6 only with data.
    ASSERT_TRUE(a.buildFile(p, u"f", 0, nullptr, true, 0, nullptr));
    {
        BuiltArchive built(p);
        u8 type = 0;
        // type and size are preset so that hasItem must fill them in for the empty item 3.
        u32 size = 99;
        EXPECT_TRUE(built.archive.hasItem(3, &type, &size));
        EXPECT_EQ(type, ZelArchive::BINARY);
        EXPECT_EQ(size, 0u);
        bool flag = false;
        EXPECT_TRUE(built.archive.readBool(4, flag));
        EXPECT_TRUE(flag);
        EXPECT_FALSE(built.archive.hasItem(6));
    }
    // With a 3-byte first block and a 2-byte second block, item 5 holds 2 and item 6 the data.
    ASSERT_TRUE(a.buildFile(p, u"f", 3, data, false, 2, data));
    {
        BuiltArchive built(p);
        u8 got[3] = {};
        EXPECT_TRUE(built.archive.readBinary(3, got, 3));
        EXPECT_EQ(Bytes(got, got + 3), hex("10 20 30"));
        u32 length2 = 0;
        EXPECT_TRUE(built.archive.readUInt32(5, length2));
        EXPECT_EQ(length2, 2u);
        EXPECT_TRUE(built.archive.readBinary(6, got, 2));
    }

    // 296 and 297: name, INT32 code, UINT32 length, data only when there is some.
    for (const bool ack : {false, true}) {
        ASSERT_TRUE(
            ack ? a.buildReceiveFileAck(p, u"n", -5, 3, data) : a.buildFileError(p, u"n", -5, 0, nullptr));
        EXPECT_EQ(p.type(), ack ? 297 : 296);
        BuiltArchive built(p);
        i32 code = 0;
        EXPECT_TRUE(built.archive.readInt32(2, code));
        EXPECT_EQ(code, -5);
        // Item 4, the data, is present only for the ack built with 3 bytes, not for the
        // zero-length error.
        EXPECT_EQ(built.archive.hasItem(4), ack);
    }

    // 310 and 312: the object as item 1.
    ConfigurationCategory category;
    ASSERT_TRUE(a.buildConfigurationRequest(p, &category));
    EXPECT_EQ(p.type(), 310);
    EXPECT_TRUE(BuiltArchive(p).archive.hasItem(1));
    ASSERT_TRUE(a.buildConfigurationChange(p, &category));
    EXPECT_EQ(p.type(), 312);
    // The builders return false for a null category and for a nonzero length without data.
    EXPECT_FALSE(a.buildConfigurationChange(p, nullptr));
    EXPECT_FALSE(a.buildRequestFile(p, u"x", 4, nullptr));
}

TEST(ClientPacketAnalyzerDecode, FixedLayoutRepliesExactShortAndLong)
{
    const struct {
        u16 type;
        Bytes payload;
        // Each case sends one packet. A non-empty call is the single line the facade must record;
        // an empty one means the decoder must throw and record nothing.
        std::string call; // empty: malformed
    } cases[] = {
        {129, {}, "onReceive129 1000"},
        {129, hex("01"), "onReceive129 1000"},
        {134, hex("01 00 00 00 02 00 00 00 03 00 00 00"), "onReceive134 1000 1 2 3"},
        {134, hex("01 00 00 00 02 00 00 00 03 00 00 00 04"), "onReceive134 1000 1 2 3"},
        {134, hex("01 00 00 00 02 00 00 00 03 00 00"), ""},
        {253, hex("04 03 02 01 09"), "onReceive253 null 1000 16909060 9"},
        {253, hex("04 03 02 01 09 AA BB"), "onReceive253 rest 1000 16909060 9"},
        {253, hex("04 03 02 01"), ""},
        {255, hex("FF FF FF FF 02"), "onReceive255 1000 4294967295 2"},
        {255, hex("FF FF FF FF 02 03"), "onReceive255 1000 4294967295 2"},
        {255, hex("FF FF FF FF"), ""},
        {257, hex("80"), "onReceive257 1000 128"},
        {257, hex("80 81"), "onReceive257 1000 128"},
        {257, {}, ""},
        {265, hex("10 00 00 00"), "onReceive265 1000 16"},
        {265, hex("10 00 00"), ""},
        {1204, hex("03 00 00 00 07 00 00 00"), "onUpgradeState 1000 3 7"},
        {1204, hex("03 00 00 00 07 00 00 00 08"), "onUpgradeState 1000 3 7"},
        {1204, hex("03 00 00 00 07 00 00"), ""},
        // Replies of the older protocol are not this class's: they go on as unhandled.
        {116, hex("00 00 00 00 00 00 00 00"), "unhandled 1000 116"},
        {21, hex("01 00 00 00"), "onEchoRequest 1000 1"},
    };
    // Bytes past a type's fixed size are ignored, except for 253. Fewer bytes than the fixed size
    // throw.
    ClientPacketAnalyzer analyzer;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " with " << c.payload.size() << " bytes");
        RecordingClientFacade facade;
        auto packet = makePacket(c.type, c.payload);
        if (c.call.empty()) {
            EXPECT_THROW(analyzer.analyze(kHandle, *packet, facade), MalformedPacketException);
            EXPECT_TRUE(facade.calls.empty());
        } else {
            EXPECT_TRUE(analyzer.analyze(kHandle, *packet, facade));
            EXPECT_EQ(facade.calls, std::vector<std::string> {c.call});
        }
    }
}

TEST(ClientPacketAnalyzerDecode, Packet253RestIsBoundedByThePayload)
{
    ClientPacketAnalyzer analyzer;
    RecordingClientFacade facade;
    Packet packet;
    // The second, shorter payload leaves CC to FF in the reused buffer. The rest passed to the
    // facade must stop at the payload's end, two bytes.
    fillPacket(packet, 253, hex("04 03 02 01 09 AA BB CC DD EE FF"));
    analyzer.analyze(kHandle, packet, facade);
    fillPacket(packet, 253, hex("04 03 02 01 09 AA BB"));
    analyzer.analyze(kHandle, packet, facade);
    EXPECT_EQ(facade.rest253, hex("AA BB"));
}

TEST(ClientPacketAnalyzerDecode, RepliesReachAFacadeOfAnotherKindAsUnhandled)
{
    ClientPacketAnalyzer analyzer;
    PlainFacade facade;
    // Against this facade even type 134 with no payload, shorter than the 12 bytes its decoder
    // needs, returns true as unhandled instead of throwing.
    for (const u16 type : {129, 134, 311, 1204}) {
        auto packet = makePacket(type, {});
        EXPECT_TRUE(analyzer.analyze(kHandle, *packet, facade));
    }
    EXPECT_EQ(facade.unhandled, (std::vector<u16> {129, 134, 311, 1204}));
}

TEST(ClientPacketAnalyzerDecode, FileArchives)
{
    ClientPacketAnalyzer analyzer;
    const u8 data[] = {0x0A, 0x0B, 0x0C};
    const struct {
        const char* name;
        std::unique_ptr<Packet> packet;
        // Each case is an archive packet and the single expected call, with absent items shown as
        // empty lists, 0 or "-". An empty call means a ZelException and no facade call.
        std::string call; // empty: malformed
    } cases[] = {
        {"293 without list, no data",
            archivePacket(293,
                [&](ZelArchive& ar) {
                    ar.writeObject(1, ZelString(u"dir"));
                    ar.writeUInt32(3, 0);
                }),
            "onResponseFileList 1000 dir [] 0 -"},
        {"293 with list and data",
            archivePacket(293,
                [&](ZelArchive& ar) {
                    ar.writeObject(1, ZelString(u"dir"));
                    const std::vector<ZelString> list {u"a.bin", u"b.bin"};
                    ar.writeObjects(2, list.begin(), list.end());
                    ar.writeUInt32(3, 3);
                    ar.writeBinary(4, data, 3);
                }),
            "onResponseFileList 1000 dir [a.bin,b.bin] 3 0A 0B 0C"},
        {"293 data shorter than its length",
            archivePacket(293,
                [&](ZelArchive& ar) {
                    ar.writeUInt32(3, 3);
                    ar.writeBinary(4, data, 2);
                }),
            ""},
        {"293 length without data", archivePacket(293, [&](ZelArchive& ar) { ar.writeUInt32(3, 1000000); }),
            ""},
        {"295 empty first block",
            archivePacket(295,
                [&](ZelArchive& ar) {
                    ar.writeObject(1, ZelString(u"f"));
                    ar.writeUInt32(2, 0);
                    ar.writeBinary(3, nullptr, 0);
                    ar.writeBool(4, true);
                    ar.writeUInt32(5, 2);
                    ar.writeBinary(6, data, 2);
                }),
            "onReceiveFile 1000 f 0 - true 2 0A 0B"},
        {"295 second length without data",
            archivePacket(295,
                [&](ZelArchive& ar) {
                    ar.writeUInt32(2, 0);
                    ar.writeUInt32(5, 2);
                }),
            ""},
        {"295 announcing 0xFFFFFFFF bytes next to a 3-byte block",
            archivePacket(295,
                [&](ZelArchive& ar) {
                    ar.writeUInt32(2, 0xFFFFFFFF);
                    ar.writeBinary(3, data, 3);
                }),
            ""},
        {"296",
            archivePacket(296,
                [&](ZelArchive& ar) {
                    ar.writeObject(1, ZelString(u"e"));
                    ar.writeInt32(2, -7);
                    ar.writeUInt32(3, 0);
                }),
            "onFileError 1000 e -7 0 -"},
        {"297",
            archivePacket(297,
                [&](ZelArchive& ar) {
                    ar.writeObject(1, ZelString(u"k"));
                    ar.writeInt32(2, 0);
                    ar.writeUInt32(3, 1);
                    ar.writeBinary(4, data, 1);
                }),
            "onReceiveFileAck 1000 k 0 1 0A"},
        {"299",
            archivePacket(299,
                [&](ZelArchive& ar) {
                    ar.writeObject(1, ZelString(u"d"));
                    ar.writeInt32(2, 3);
                }),
            "onResponseDeleteFileResult 1000 d 3 0 -"},
        {"296 code of the wrong type", archivePacket(296, [&](ZelArchive& ar) { ar.writeUInt8(2, 1); }), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingClientFacade facade;
        if (c.call.empty()) {
            EXPECT_THROW(analyzer.analyze(kHandle, *c.packet, facade), ZelException);
            EXPECT_TRUE(facade.calls.empty());
        } else {
            EXPECT_TRUE(analyzer.analyze(kHandle, *c.packet, facade));
            EXPECT_EQ(facade.calls, std::vector<std::string> {c.call});
        }
    }
}

TEST(ClientPacketAnalyzerDecode, ObjectArchives)
{
    ClientPacketAnalyzer analyzer;
    ZelFrame frame;
    frame._index._channel = 3;
    frame._index._frameType = ZelFrame::TYPE_INDEX_ONLY;
    ZelDeviceControlResult control;
    control._tag1 = 1;
    control._tag2 = 2;
    control._tag3 = 300;
    ConfigurationModifyResult modify;
    modify.append(ConfigurationModifyResult::Result(4, 1));
    ZelUPnPPortSet portSet;
    portSet._tag1 = 8080;
    ZelUPnPPortInquiry inquiry;
    inquiry._tag3 = 6;
    const struct {
        const char* name;
        std::unique_ptr<Packet> packet;
        std::string call;
    } cases[] = {
        {"28", archivePacket(28, [&](ZelArchive& ar) { ar.writeObject(1, frame); }),
            "onReceiveFrame 1000 0 3"},
        {"319", archivePacket(319, [&](ZelArchive& ar) { ar.writeObject(1, control); }),
            "onReceiveDeviceControlResult 1000 1 2 300"},
        {"313", archivePacket(313, [&](ZelArchive& ar) { ar.writeObject(1, modify); }),
            "onReceiveConfigurationModifyResult 1000 1"},
        {"311", archivePacket(311, [&](ZelArchive& ar) { ar.writeObject(1, ConfigurationSet()); }),
            "onReceiveConfiguration 1000"},
        {"321 with both lists",
            archivePacket(321,
                [&](ZelArchive& ar) {
                    ar.writeUInt8(1, 9);
                    const std::vector<ZelUPnPPortSet> sets {portSet, portSet};
                    ar.writeObjects(2, sets.begin(), sets.end());
                    const std::vector<ZelUPnPPortInquiry> inquiries {inquiry};
                    ar.writeObjects(3, inquiries.begin(), inquiries.end());
                }),
            "onReceive321 1000 9 2 1 8080 8080 6"},
        {"321 value only", archivePacket(321, [&](ZelArchive& ar) { ar.writeUInt8(1, 9); }),
            "onReceive321 1000 9 0 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingClientFacade facade;
        EXPECT_TRUE(analyzer.analyze(kHandle, *c.packet, facade));
        EXPECT_EQ(facade.calls, std::vector<std::string> {c.call});
    }
}

TEST(ClientPacketAnalyzerDecode, ArchiveReadsStopAtThePayloadEnd)
{
    // A valid archive, then the payload cut short by one byte: the archive's last item now reaches
    // past the payload, whatever the packet's buffer still holds there.
    ClientPacketAnalyzer analyzer;
    auto full = archivePacket(321, [](ZelArchive& ar) { ar.writeUInt8(1, 9); });
    const Bytes bytes = packetBytes(*full);
    Packet packet;
    // Dropping the first 8 bytes strips the header, leaving just the archive payload.
    fillPacket(packet, 321, Bytes(bytes.begin() + 8, bytes.end()));
    RecordingClientFacade facade;
    analyzer.analyze(kHandle, packet, facade);
    ASSERT_EQ(facade.last(), "onReceive321 1000 9 0 0");
    // The last byte stays in the reused buffer but outside the new payload. The decoder must throw
    // and add no second call.
    fillPacket(packet, 321, Bytes(bytes.begin() + 8, bytes.end() - 1));
    EXPECT_THROW(analyzer.analyze(kHandle, packet, facade), ZelException);
    EXPECT_EQ(facade.calls.size(), 1u);
}
