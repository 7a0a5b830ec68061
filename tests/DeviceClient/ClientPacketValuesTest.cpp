// The values the client's packets must hold, typed from the packet layouts apart from the code:
// the bytes of the logins and of every fixed request, the log requests with their time range and
// paging values, the decoding of the replies, the analyzer choice, the legacy event codes, the
// log-format kinds with their header rule, the multi-part assembly, and hand-made replies run
// through a family analyzer and the admin facade to the listener.
// kestrom-test: threaded
#include "support/ClientPacketValuesKit.h"
#include "support/DeviceClientTestKit.h"
#include "support/LegacyEventArchive.h"

#include "DeviceClient/AdminAnalyzerCache.h"
#include "DeviceClient/AdminAnalyzerFactory.h"
#include "DeviceClient/CommonPacketCodec.h"
#include "DeviceClient/DefaultAdminClientPacketAnalyzer.h"
#include "DeviceClient/LegacyEventCode.h"
#include "DeviceClient/LogFormat.h"
#include "DeviceClient/Marlix_AdminClient.h"
#include "DeviceClient/Marlix_AdminClientFacade.h"
#include "DeviceClient/Marlix_AdminClientRepository.h"
#include "DeviceClient/Marlix_AdminClientRepositoryManager.h"
#include "DeviceClient/Marlix_Buffer.h"
#include "DeviceClient/PartAssembly.h"
#include "DeviceClient/RemoteSiteInfo.h"
#include "DeviceClient/ScramblePassword.h"
#include "DeviceClient/Type1AdminClientPacketAnalyzer.h"
#include "DeviceClient/Type20AdminClientPacketAnalyzer.h"
#include "DeviceClient/Type7AdminClientPacketAnalyzer.h"
#include "DeviceClient/Type9AdminClientPacketAnalyzer.h"
#include "DeviceModel/Catalog/ProductInfoFactory.h"
#include "DeviceModel/VersionInfo.h"
#include "DeviceModel/ZelProductInfo_RemoteAccessable.h"
#include "Quarn/Ostrel/LoginCredentials.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelMemoryStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

using namespace Tavo;
using namespace KestromTest;

namespace {

// Runs the builder on a fresh packet, checks that it reported success, and returns the bytes the
// packet then holds. A builder that returns false still yields whatever bytes it left, so the
// success check and the byte comparison fail separately.
Bytes built(const std::function<bool(Packet&)>& build)
{
    Packet packet;
    EXPECT_TRUE(build(packet));
    return packetBytes(packet);
}

// Kind-2 header: 28 36, u16 type, u32 payload length.
Bytes head2(u16 type, u32 length)
{
    // For example, head2(21, 4) gives 28 36 15 00 04 00 00 00: type and length follow the two
    // fixed bytes in little-endian. That makes eight bytes in all, which is why payload positions
    // in the archive tests start at 8.
    return cat({hex("28 36"), le16(type), le32(length)});
}

// Zero runs serve as padding and as record bodies whose content the check does not care about.
Bytes zeros(std::size_t n)
{
    return Bytes(n, 0);
}

// Copies the text and pads it with zero bytes to exactly width. A longer text is cut to width with
// no terminator, which is how a 16-character user or a 64-character digest fills its field whole.
Bytes textField(const std::string& text, std::size_t width)
{
    Bytes b(text.begin(), text.end());
    b.resize(width, 0);
    return b;
}

// Forces the process time zone to UTC while a test turns calendar seconds into packed device times
// and back, so the expected constants hold on any machine.
class ClientPacketValuesUtc : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old value is copied into the optional before setenv changes the environment, and an
        // absent TZ is recorded as nullopt rather than as an empty string.
        const char* tz = std::getenv("TZ");
        _saved = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
        // tzset must follow setenv so the C library rereads the zone before any local-time
        // conversion in the test.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        // Restores the exact earlier state: a saved value is put back, and a TZ that was never set
        // is removed again.
        if (_saved)
            setenv("TZ", _saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set at SetUp.
    std::optional<std::string> _saved;
};

} // namespace

// ---- Login encodings ----

TEST(ClientPacketValues, ScrambledPasswordBytes)
{
    struct Case {
        std::string password;
        const char* scrambled;
    };
    // Each scrambled byte is the plain byte plus 79 × its index, mod 256. For "abc" that gives 61
    // + 0 = 61, 62 + 4F = B1 and 63 + 9E = 101 → 01, and the zero padding then continues ED, 3C
    // and so on.
    const Case cases[] = {
        {"abc", "61 B1 01 ED 3C 8B DA 29 78 C7"},
        // Zero bytes after a short password encode as 79 × i mod 256.
        {"", "00 4F 9E ED 3C 8B DA 29 78 C7"},
        // Only the first ten bytes count.
        {"ABCDEFGHIJK", "41 91 E1 31 81 D1 21 71 C1 11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        // The input holds 11 bytes, so the eleventh byte ('K' in the last case) sits in memory yet
        // must be ignored when the length is 10.
        Bytes in = textField(c.password, 11);
        // The output is prefilled with EE and is one byte longer than the length. The expected
        // trailing 0 means the scrambler writes a terminator after the ten encoded bytes, and any
        // byte it skipped would still read EE.
        Bytes out(11, 0xEE);
        scramblePassword(out.data(), in.data(), 10);
        EXPECT_EQ(out, cat({hex(c.scrambled), Bytes {0}}));

        // The unscrambled buffer has only ten bytes and gets no terminator check. It must give
        // back the first ten plain bytes, including the zero padding of a short password.
        Bytes back(10, 0xEE);
        unscramblePassword(back.data(), hex(c.scrambled).data(), 10);
        EXPECT_EQ(back, Bytes(in.begin(), in.begin() + 10));
    }
}

TEST(ClientPacketValues, LegacyLoginPacketBytes)
{
    ClientPacketAnalyzer analyzer;
    LoginCredentials credentials;
    credentials.set("admin", "abc");
    // The legacy body is always 26 bytes: a 16-byte user field followed by the ten scrambled
    // password bytes, encoded as in the test above.
    const Bytes body = cat({textField("admin", 16), hex("61 B1 01 ED 3C 8B DA 29 78 C7")});
    // Kind 1: u8 type 0, u32 length 26.
    EXPECT_EQ(built([&](Packet& p) { return analyzer.buildLegacyLogin(p, credentials, Packet::PTYPE_1); }),
        cat({hex("00 1A 00 00 00"), body}));
    // The same body under a kind-2 header shows that the packet kind changes only the header: 00
    // 1A 00 00 00 in kind 1 against 28 36, type 0 and length 26 in kind 2.
    EXPECT_EQ(built([&](Packet& p) { return analyzer.buildLegacyLogin(p, credentials, Packet::PTYPE_NEW); }),
        cat({head2(0, 26), body}));

    // A 16-character user fills the field without terminator; an empty password still sends ten
    // encoded zero bytes.
    credentials.set("ABCDEFGHIJKLMNOP", "");
    // The length stays 26 whatever the user and password lengths, because both fields have a fixed
    // width.
    EXPECT_EQ(built([&](Packet& p) { return analyzer.buildLegacyLogin(p, credentials, Packet::PTYPE_1); }),
        cat({hex("00 1A 00 00 00"), textField("ABCDEFGHIJKLMNOP", 16),
            hex("00 4F 9E ED 3C 8B DA 29 78 C7")}));
}

TEST(ClientPacketValues, LoginPacketBytes)
{
    ClientPacketAnalyzer analyzer;
    LoginCredentials credentials;
    credentials.set("op", "secret");
    // Packet 1 carries 80 bytes, a 16-byte user field and a 64-byte password field. The password
    // is written as plain text, not scrambled as in the legacy login.
    EXPECT_EQ(built([&](Packet& p) { return analyzer.buildLogin(p, credentials, Packet::PTYPE_NEW); }),
        cat({head2(1, 80), textField("op", 16), textField("secret", 64)}));
    // In kind 1 the same 80-byte body follows type byte 01 and the length 50 00 00 00, which is
    // 80.
    EXPECT_EQ(built([&](Packet& p) { return analyzer.buildLogin(p, credentials, Packet::PTYPE_1); }),
        cat({hex("01 50 00 00 00"), textField("op", 16), textField("secret", 64)}));

    // A digest of 64 hexadecimal characters fills the password field whole.
    const std::string digest(64, 'F');
    credentials.set("op", digest.c_str());
    EXPECT_EQ(built([&](Packet& p) { return analyzer.buildLogin(p, credentials, Packet::PTYPE_NEW); }),
        cat({head2(1, 80), textField("op", 16), Bytes(64, 'F')}));
}

TEST(ClientPacketValues, LoginModeOfReplyCode)
{
    ClientPacketAnalyzer analyzer;
    // Every pair fits a rule on the low two bits of the code: 0 gives mode 0, 1 gives 2, and 2 or
    // 3 give 3. Codes 4 to 9 and 0xFFFFFFFF confirm that the higher bits do not change the mode.
    const std::pair<u32, i32> cases[]
        = {{0, 0}, {1, 2}, {2, 3}, {3, 3}, {4, 0}, {5, 2}, {6, 3}, {7, 3}, {9, 2}, {0xFFFFFFFFu, 3}};
    for (const auto& [code, mode] : cases)
        EXPECT_EQ(analyzer.loginModeOf(code), mode) << "code " << code;
}

// ---- Legacy event codes ----

TEST(ClientPacketValues, LegacyEventCodeTable)
{
    // Two device types may share a legacy code (300 and 302 both give 2). After each listed run,
    // its first unlisted neighbour is checked and must give 255, as must 0 and 0xFFFFFFFF.
    const std::pair<u32, int> cases[] = {
        {1, 1},
        {2, 21},
        {3, 10},
        {4, 47},
        {100, 3},
        {101, 29},
        {102, 18},
        {103, 48},
        {104, 64},
        {105, 65},
        {122, 44},
        {123, 66},
        {200, 49},
        {201, 4},
        {202, 28},
        {203, 19},
        {204, 30},
        {205, 67},
        {206, 68},
        {300, 2},
        {301, 50},
        {302, 2},
        {303, 71},
        {304, 72},
        {100000, 8},
        {100001, 52},
        {100002, 0},
        {100003, 53},
        {200000, 11},
        {200001, 12},
        {200002, 54},
        {200003, 13},
        {200004, 55},
        {200005, 36},
        {200006, 40},
        {200007, 41},
        {200008, 70},
        {300000, 14},
        {300001, 15},
        {300002, 20},
        {300003, 23},
        {300004, 24},
        {300005, 37},
        {300006, 38},
        {300007, 39},
        {300008, 45},
        {300009, 46},
        {300011, 77},
        {300012, 78},
        {300013, 79},
        {300014, 80},
        {400000, 9},
        {400001, 51},
        {500000, 61},
        {500001, 62},
        {500002, 63},
        {1000000, 34},
        {1000001, 35},
        {1100000000, 56},
        {1100000001, 57},
        {1100000002, 58},
        {1100000003, 59},
        {1100000004, 60},
        {1100000100, 75},
        {1100000101, 76},
        {1200000000, 16},
        {1200000001, 17},
        // Not listed: 255.
        {0, 255},
        {5, 255},
        {99, 255},
        {106, 255},
        {121, 255},
        {124, 255},
        {207, 255},
        {305, 255},
        {100004, 255},
        {200009, 255},
        {300010, 255},
        {300015, 255},
        {400002, 255},
        {500003, 255},
        {1000002, 255},
        {1100000005, 255},
        {1100000099, 255},
        {1100000102, 255},
        {1200000002, 255},
        {0xFFFFFFFFu, 255},
    };
    for (const auto& [type, code] : cases)
        EXPECT_EQ(int(toLegacyEventCode(type)), code) << "event type " << type;
}

// ---- Builders of every analyzer and of the current protocol ----

TEST(ClientPacketValues, FixedRequestBytes)
{
    ClientPacketAnalyzer a;
    UpgradeHeaderRecord up;
    // Each field gets a distinct value so it can be found at its wire offset in the old-form
    // start. The four u32 come first, then the two u16 as 66 55 and 3C 5A, then the 9 and 19
    // bytes: 48 bytes under type 010F.
    up.u1 = 0x11111111;
    up.u2 = 0x22222222;
    up.u3 = 0x33333333;
    up.u4 = 0x44444444;
    up.h1 = 0x5566;
    // h2 = 0x5A3C also feeds the new form, where 0x5A3C >> 12 = 5 and (0x5A3C >> 8) & 0xF = 0xA
    // are sent as separate u32.
    up.h2 = 0x5A3C;
    for (int i = 0; i < 9; ++i)
        up.bytes9[i] = u8(0x90 + i);
    for (int i = 0; i < 19; ++i)
        up.bytes19[i] = u8(0xA0 + i);
    // The memsets use sizeof, so the expected 64-byte runs of 61 and 62 also confirm that both
    // text blocks of the record are 64 bytes wide.
    Record264 r264;
    std::memset(r264.first, 0x61, sizeof r264.first);
    r264.value1 = 0x01020304;
    std::memset(r264.second, 0x62, sizeof r264.second);
    r264.value2 = 5;
    r264.value3 = 0xFFFFFFFF;
    // These three data bytes go into the upgrade header (type 04B1, length 3) and the upgrade
    // block (type 04B3). The block's length 12 is a u32 offset of 0xC800 = 51200, a u32 size of 3,
    // a u8 flag of 1 and the data; with no data the length drops to 9.
    const u8 data[3] = {0xAA, 0xBB, 0xCC};
    // The nine and nineteen bytes the old-form start must copy from the record, built
    // independently of it.
    Bytes b9, b19;
    for (int i = 0; i < 9; ++i)
        b9.push_back(u8(0x90 + i));
    for (int i = 0; i < 19; ++i)
        b19.push_back(u8(0xA0 + i));

    struct Case {
        const char* name;
        std::function<bool(Packet&)> build;
        Bytes expected;
    };
    // Types appear after 28 36 in little-endian: 133 = 85 00, 252 = FC 00, 254 = FE 00, 256 = 00
    // 01, 264 = 08 01 with length 8C = 140. The protocol version 22000 is 0x55F0, hence F0 55 00
    // 00. The new upgrade start reuses type 04B1 with twelve u32, 48 bytes.
    const Case cases[] = {
        {"echo request", [&](Packet& p) { return a.buildEchoRequest(p, 0x11223344); },
            cat({head2(21, 4), hex("44 33 22 11")})},
        {"echo reply", [&](Packet& p) { return a.buildEchoReply(p, 7); }, cat({head2(22, 4), le32(7)})},
        {"time-sync start", [&](Packet& p) { return a.buildTimeSyncStart(p); }, head2(120, 0)},
        {"protocol version", [&](Packet& p) { return a.buildProtocolVersion(p, 22000); },
            cat({head2(24, 4), hex("F0 55 00 00")})},
        {"128", [&](Packet& p) { return a.buildPacket128(p, 1, 2, 0xFFFFFFFE); },
            cat({head2(128, 12), le32(1), le32(2), le32(0xFFFFFFFE)})},
        {"133", [&](Packet& p) { return a.buildPacket133(p); }, hex("28 36 85 00 00 00 00 00")},
        {"252", [&](Packet& p) { return a.buildPacket252(p, 0x0A0B0C0D); },
            hex("28 36 FC 00 04 00 00 00 0D 0C 0B 0A")},
        {"254", [&](Packet& p) { return a.buildPacket254(p, 9); },
            hex("28 36 FE 00 04 00 00 00 09 00 00 00")},
        {"256", [&](Packet& p) { return a.buildPacket256(p); }, hex("28 36 00 01 00 00 00 00")},
        // 64 bytes, u32, 64 bytes, u32, u32: 140 bytes (the field list, not the stated sum of 148).
        {"264", [&](Packet& p) { return a.buildPacket264(p, r264); },
            cat({hex("28 36 08 01 8C 00 00 00"), Bytes(64, 0x61), hex("04 03 02 01"), Bytes(64, 0x62),
                le32(5), hex("FF FF FF FF")})},
        {"upgrade start, old form", [&](Packet& p) { return a.buildUpgradeStart(p, up, true); },
            cat({hex("28 36 0F 01 30 00 00 00"), le32(0x11111111), le32(0x22222222), le32(0x33333333),
                le32(0x44444444), hex("66 55 3C 5A"), b9, b19})},
        // U1, 0, 2, 0, 0, 0, H2 >> 12, (H2 >> 8) & 0xF, U2, U4, 0, 0.
        {"upgrade start, new form", [&](Packet& p) { return a.buildUpgradeStart(p, up, false); },
            cat({hex("28 36 B1 04 30 00 00 00"), le32(0x11111111), le32(0), le32(2), le32(0), le32(0),
                le32(0), le32(5), le32(0xA), le32(0x22222222), le32(0x44444444), le32(0), le32(0)})},
        {"upgrade header", [&](Packet& p) { return a.buildUpgradeHeader(p, data, 3); },
            hex("28 36 B1 04 03 00 00 00 AA BB CC")},
        {"upgrade end", [&](Packet& p) { return a.buildUpgradeEnd(p); }, hex("28 36 B2 04 00 00 00 00")},
        {"upgrade block", [&](Packet& p) { return a.buildUpgradeBlock(p, 0xC800, 3, 1, data); },
            hex("28 36 B3 04 0C 00 00 00 00 C8 00 00 03 00 00 00 01 AA BB CC")},
        {"empty last upgrade block", [&](Packet& p) { return a.buildUpgradeBlock(p, 51200, 0, 1, nullptr); },
            hex("28 36 B3 04 09 00 00 00 00 C8 00 00 00 00 00 00 01")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(built(c.build), c.expected);
    }
}

TEST(ClientPacketValues, TimeSyncPacketsCarryTheRecordAroundOwnTimeAndTick)
{
    ClientPacketAnalyzer a;
    // The request must be exactly 16 bytes, the header of type 111 plus eight payload bytes. Only
    // the header is compared; the payload content is left unchecked.
    const Bytes request = built([&](Packet& p) { return a.buildTimeSyncRequest(p); });
    ASSERT_EQ(request.size(), 16u);
    EXPECT_EQ(Bytes(request.begin(), request.begin() + 8), head2(111, 8));

    TimeSyncRecord record;
    // Field n holds n in every byte (0x01010101 × n), so a field written to the wrong slot shows
    // up as the wrong repeated byte.
    for (int n = 1; n <= 9; ++n)
        record.field(n) = 0x01010101u * u32(n);
    const Bytes reply = built([&](Packet& p) { return a.buildTimeSyncReply(p, record); });
    // The 28-byte payload is seven u32. Of the record, fields 1 to 4 go first and field 9 goes
    // last. The two u32 between them are the builder's own values and are not compared, so fields
    // 5 to 8 of the record are not expected on the wire.
    ASSERT_EQ(reply.size(), 8u + 28u);
    // Fields 1 to 4, own time and tick, field 9.
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 24),
        cat({head2(112, 28), le32(0x01010101), le32(0x02020202), le32(0x03030303), le32(0x04040404)}));
    // Field 9 closes the payload, after the builder's own two values.
    EXPECT_EQ(Bytes(reply.end() - 4, reply.end()), le32(0x09090909));
}

// Archive items of a file packet, positions absolute in the packet: archive at 8, root at 28,
// the name object at 38 with its UINT16 length at 48 and its BINARY text at 60, next item at 72.
Bytes fileArchiveStart(u32 afterName)
{
    // Each archiveItem takes ten bytes. As the positions show, its third argument links to the
    // next sibling, and its last is the first child for an object (type 0) or the data size for a
    // value. The 64 bytes run from 8 to 72: 20 header bytes, root, name object, the UINT16 length
    // 2, the BINARY item and "ab". afterName is the name object's sibling link.
    return cat({archiveFileHeader(), archiveItem(0, 0, 0, 38), archiveItem(1, 0, afterName, 48),
        archiveItem(1, 5, 60, 2), le16(2), archiveItem(2, 12, 0, 2), Bytes {'a', 'b'}});
}

TEST(ClientPacketValues, FilePacketBytes)
{
    ClientPacketAnalyzer a;
    // The name "ab" matches the text fileArchiveStart places at 70–71.
    const ZelString name("ab");
    const u8 xy[2] = {'X', 'Y'};
    const u8 q[1] = {'Q'};
    struct Case {
        const char* name;
        std::function<bool(Packet&)> build;
        Bytes expected;
    };
    // Lengths follow the ten-byte items. For example, 72 + 10 + 4 = 86 for the UINT32 length, then
    // 86 + 10 + 2 = 98 for "XY", giving 98 − 8 = 90. Type 7 holds a UINT32, 12 BINARY data, 6 a
    // signed value (−5 as FB FF FF FF), and 1 the one-byte flag of packet 295.
    const Case cases[] = {
        // 292: name, UINT32 length, BINARY data.
        {"file list with data", [&](Packet& p) { return a.buildRequestFileList(p, name, 2, xy); },
            cat({head2(292, 90), fileArchiveStart(72), archiveItem(2, 7, 86, 4), le32(2),
                archiveItem(3, 12, 0, 2), Bytes {'X', 'Y'}})},
        // No data item for a zero length.
        {"file request without data", [&](Packet& p) { return a.buildRequestFile(p, name, 0, nullptr); },
            cat({head2(294, 78), fileArchiveStart(72), archiveItem(2, 7, 0, 4), le32(0)})},
        {"delete request", [&](Packet& p) { return a.buildRequestDeleteFile(p, name, 1, q); },
            cat({head2(298, 89), fileArchiveStart(72), archiveItem(2, 7, 86, 4), le32(1),
                archiveItem(3, 12, 0, 1), Bytes {'Q'}})},
        // 295: item 3 is written even when empty; item 6 only for a non-zero length2.
        {"file, both blocks empty",
            [&](Packet& p) { return a.buildFile(p, name, 0, nullptr, true, 0, nullptr); },
            cat({head2(295, 113), fileArchiveStart(72), archiveItem(2, 7, 86, 4), le32(0),
                archiveItem(3, 12, 96, 0), archiveItem(4, 1, 107, 1), Bytes {1}, archiveItem(5, 7, 0, 4),
                le32(0)})},
        {"file with a second block", [&](Packet& p) { return a.buildFile(p, name, 1, q, false, 2, xy); },
            cat({head2(295, 126), fileArchiveStart(72), archiveItem(2, 7, 86, 4), le32(1),
                archiveItem(3, 12, 97, 1), Bytes {'Q'}, archiveItem(4, 1, 108, 1), Bytes {0},
                archiveItem(5, 7, 122, 4), le32(2), archiveItem(6, 12, 0, 2), Bytes {'X', 'Y'}})},
        // 296, 297: name, INT32 code, UINT32 length, BINARY data.
        {"file error", [&](Packet& p) { return a.buildFileError(p, name, -5, 1, q); },
            cat({head2(296, 103), fileArchiveStart(72), archiveItem(2, 6, 86, 4), hex("FB FF FF FF"),
                archiveItem(3, 7, 100, 4), le32(1), archiveItem(4, 12, 0, 1), Bytes {'Q'}})},
        {"file ack without data", [&](Packet& p) { return a.buildReceiveFileAck(p, name, 0, 0, nullptr); },
            cat({head2(297, 92), fileArchiveStart(72), archiveItem(2, 6, 86, 4), le32(0),
                archiveItem(3, 7, 0, 4), le32(0)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(built(c.build), c.expected);
    }
}

TEST(ClientPacketValues, FileRepliesDecodedFromHandMadeArchives)
{
    struct Case {
        u16 type;
        Bytes payload;
        const char* call;
    };
    // Each expected string names the facade operation, handle 7, the name and then the decoded
    // values. Where the length item is 0 the string ends in "-", and the bracketed part shows the
    // decoded file list.
    const Case cases[] = {
        // 293 without the list item and with length 0: an empty list and no data block.
        {293, cat({fileArchiveStart(72), archiveItem(3, 7, 0, 4), le32(0)}),
            "onResponseFileList 7 ab [] 0 -"},
        {293,
            cat({fileArchiveStart(72), archiveItem(3, 7, 86, 4), le32(2), archiveItem(4, 12, 0, 2),
                hex("58 59")}),
            "onResponseFileList 7 ab [] 2 58 59"},
        {296,
            cat({fileArchiveStart(72), archiveItem(2, 6, 86, 4), hex("FB FF FF FF"),
                archiveItem(3, 7, 100, 4), le32(1), archiveItem(4, 12, 0, 1), hex("51")}),
            "onFileError 7 ab -5 1 51"},
        {297,
            cat({fileArchiveStart(72), archiveItem(2, 6, 86, 4), le32(0), archiveItem(3, 7, 0, 4), le32(0)}),
            "onReceiveFileAck 7 ab 0 0 -"},
        {299,
            cat({fileArchiveStart(72), archiveItem(2, 6, 86, 4), le32(3), archiveItem(3, 7, 0, 4), le32(0)}),
            "onResponseDeleteFileResult 7 ab 3 0 -"},
        {295,
            cat({fileArchiveStart(72), archiveItem(2, 7, 86, 4), le32(0), archiveItem(3, 12, 96, 0),
                archiveItem(4, 1, 107, 1), Bytes {1}, archiveItem(5, 7, 0, 4), le32(0)}),
            "onReceiveFile 7 ab 0 - true 0 -"},
        // The list item as an object array: count at 82, "x" under key 2 at 96, "yz" under key 3 at
        // 129, then the length item at 163.
        {293,
            cat({fileArchiveStart(72), archiveItem(2, 0, 163, 82), archiveItem(1, 7, 96, 4), le32(2),
                archiveItem(2, 0, 129, 106), archiveItem(1, 5, 118, 2), le16(1), archiveItem(2, 12, 0, 1),
                Bytes {'x'}, archiveItem(3, 0, 0, 139), archiveItem(1, 5, 151, 2), le16(2),
                archiveItem(2, 12, 0, 2), Bytes {'y', 'z'}, archiveItem(3, 7, 0, 4), le32(0)}),
            "onResponseFileList 7 ab [x,yz] 0 -"},
    };
    // One analyzer serves every case, while a fresh recording facade per case stops one case's
    // call from counting as the next case's.
    ClientPacketAnalyzer analyzer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        RecordingClientFacade facade;
        auto packet = makePacket(c.type, c.payload);
        EXPECT_TRUE(analyzer.analyze(7, *packet, facade));
        EXPECT_EQ(facade.last(), c.call);
    }

    // A data block whose size differs from its length item is refused.
    RecordingClientFacade facade;
    // The length item says 2 but the BINARY item holds a single byte, 51. Decoding must throw
    // before any facade operation is called.
    auto packet = makePacket(296,
        cat({fileArchiveStart(72), archiveItem(2, 6, 86, 4), le32(0), archiveItem(3, 7, 100, 4), le32(2),
            archiveItem(4, 12, 0, 1), hex("51")}));
    EXPECT_ANY_THROW(analyzer.analyze(7, *packet, facade));
    EXPECT_TRUE(facade.calls.empty());
}

// ---- Decoding of received packets ----

TEST(ClientPacketValues, ReceivedPacketsReachTheirOperation)
{
    struct Case {
        u16 type;
        Bytes payload;
        const char* call;
    };
    // 287454020 is 0x11223344 and 16909060 is 0x01020304, the little-endian u32 payloads printed
    // in decimal; 4294967295 is 0xFFFFFFFF. A five-byte 253 payload reports "null" for its rest,
    // and a longer one reports "rest".
    const Case cases[] = {
        {21, hex("44 33 22 11"), "onEchoRequest 7 287454020"},
        {22, le32(5), "onEchoReply 7 5"},
        {120, {}, "onTimeSyncStart 7"},
        {129, {}, "onReceive129 7"},
        {134, cat({le32(1), le32(2), le32(0xFFFFFFFF)}), "onReceive134 7 1 2 4294967295"},
        {253, cat({le32(9), hex("05")}), "onReceive253 null 7 9 5"},
        {253, cat({le32(9), hex("05 AA")}), "onReceive253 rest 7 9 5"},
        {255, cat({le32(0x01020304), hex("07")}), "onReceive255 7 16909060 7"},
        {257, hex("FE"), "onReceive257 7 254"},
        {265, le32(65536), "onReceive265 7 65536"},
        {1204, cat({le32(3), le32(77)}), "onUpgradeState 7 3 77"},
        // Remapped types end unhandled, the packet keeps its own type.
        {24, le32(1), "unhandled 7 24"},
        {2152, {}, "unhandled 7 2152"},
        {2202, {}, "unhandled 7 2202"},
        {29, {}, "unhandled 7 29"},
        {2151, {}, "unhandled 7 2151"},
        {2201, {}, "unhandled 7 2201"},
        {2203, {}, "unhandled 7 2203"},
        {16, {}, "unhandled 7 16"},
        {104, {}, "unhandled 7 104"},
        {9999, {}, "unhandled 7 9999"},
    };
    ClientPacketAnalyzer analyzer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        RecordingClientFacade facade;
        auto packet = makePacket(c.type, c.payload);
        // Unhandled types are still answered with true and recorded as "unhandled" with their
        // received type. The count check therefore catches a packet reported twice, or a remapped
        // packet reported under its new type.
        EXPECT_TRUE(analyzer.analyze(7, *packet, facade));
        ASSERT_EQ(facade.calls.size(), 1u);
        EXPECT_EQ(facade.calls[0], c.call);
        // Only the six-byte 253 case has a byte after its u32 and u8, and that byte must reach the
        // facade unchanged.
        if (c.type == 253 && c.payload.size() == 6) {
            EXPECT_EQ(facade.rest253, hex("AA"));
        }
    }
}

TEST(ClientPacketValues, RemappedTypes)
{
    // 24, 2152 and 2202 become 16; 29 becomes 105; 2151 and 2201 become 15; 2203 becomes 104. The
    // targets and the neighbours 25, 2150 and 2204 map to themselves, so each remap covers a
    // single value, not a range.
    const std::pair<u32, u32> cases[] = {{24, 16}, {2152, 16}, {2202, 16}, {29, 105}, {2151, 15}, {2201, 15},
        {2203, 104}, {16, 16}, {15, 15}, {105, 105}, {104, 104}, {25, 25}, {2150, 2150}, {2204, 2204}};
    for (const auto& [type, treatedAs] : cases)
        EXPECT_EQ(CommonPacketCodec::remappedType(type), treatedAs) << type;
}

TEST(ClientPacketValues, ShortPayloadsAreRefused)
{
    // Most payloads are one byte short of what their type reads: 3 of 21's 4, 11 of 134's three
    // u32, 4 of the 5 for 253 and 255, 7 of the 8 for 1204 and 111, and 23 of 112's 24. 265 gets
    // one of its four bytes and 257 none of its one.
    const std::pair<u16, Bytes> cases[]
        = {{21, hex("01 02 03")}, {134, Bytes(11, 1)}, {253, le32(1)}, {255, le32(1)}, {257, {}},
            {265, hex("01")}, {1204, Bytes(7, 1)}, {111, Bytes(7, 1)}, {112, Bytes(23, 1)}};
    ClientPacketAnalyzer analyzer;
    for (const auto& [type, payload] : cases) {
        SCOPED_TRACE(type);
        RecordingClientFacade facade;
        auto packet = makePacket(type, payload);
        EXPECT_ANY_THROW(analyzer.analyze(7, *packet, facade));
        // A refused packet must throw before any facade call, so no half-decoded operation is
        // recorded.
        EXPECT_TRUE(facade.calls.empty());
    }
}

TEST(ClientPacketValues, TimeSyncReplyReadsASeventhValueOnlyFromExactlyFourMoreBytes)
{
    struct Case {
        u32 values;
        u32 field9;
    };
    // With six u32 (24 bytes), field 9 keeps its all-ones default. With seven (28 bytes), the
    // seventh value, 0x77, lands in field 9. With eight (32 bytes), neither extra value is taken
    // and field 9 stays all ones.
    const Case cases[] = {{6, 0xFFFFFFFFu}, {7, 0x77}, {8, 0xFFFFFFFFu}};
    ClientPacketAnalyzer analyzer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        Bytes payload;
        for (u32 i = 1; i <= c.values; ++i)
            payload = cat({payload, le32(i == 7 ? 0x77 : i * 0x10)});
        RecordingClientFacade facade;
        auto packet = makePacket(112, payload);
        EXPECT_TRUE(analyzer.analyze(3, *packet, facade));
        ASSERT_EQ(facade.last(), "onTimeSyncReply 3");
        // In every case, fields 1 to 6 take the first six values in order.
        for (int n = 1; n <= 6; ++n)
            EXPECT_EQ(facade.record.field(n), u32(n) * 0x10) << "field " << n;
        EXPECT_EQ(facade.record.field(9), c.field9);
    }

    // A request: peer time and tick in fields 1 and 2, field 9 all ones.
    RecordingClientFacade facade;
    // An 8-byte request is accepted here, while the short-payload test shows that 7 bytes are
    // refused.
    auto packet = makePacket(111, cat({le32(0xABCD), le32(0x1234)}));
    EXPECT_TRUE(analyzer.analyze(3, *packet, facade));
    ASSERT_EQ(facade.last(), "onTimeSyncRequest 3");
    EXPECT_EQ(facade.record.field(1), 0xABCDu);
    EXPECT_EQ(facade.record.field(2), 0x1234u);
    EXPECT_EQ(facade.record.field(9), 0xFFFFFFFFu);
}

// ---- Analyzer choice ----

TEST(ClientPacketValues, AnalyzerFamilyByAnnouncedTypeAndModel)
{
    using F = AdminAnalyzerFamily;
    struct Case {
        i32 type;
        i32 model;
        std::optional<F> family;
    };
    // Type 14 joins the type-9 family, and type 7 takes any model, even 99. For other types the
    // legacy camera table decides, so (10, 2) and (10, 8) give Default but (10, 3) gives none, and
    // type 2 model 1 gives none at all.
    const Case cases[] = {
        {1, 1, F::Type1},
        {1, 3, F::Type1},
        // The camera table knows (1, 4), yet type 1 takes only models 1 and 3.
        {1, 2, std::nullopt},
        {1, 4, std::nullopt},
        {7, 1, F::Type7},
        {7, 2, F::Type7},
        {7, 99, F::Type7},
        {9, 1, F::Type9},
        {9, 50, F::Type9},
        {14, 1, F::Type9},
        {20, 0, F::Type20},
        {20, 5, F::Type20},
        // Any other type: the default family when the legacy camera table knows the pair.
        {4, 7, F::Default},
        {8, 1, F::Default},
        {10, 2, F::Default},
        {10, 8, F::Default},
        {10, 3, std::nullopt},
        {12, 77, F::Default},
        {13, 6, F::Default},
        {13, 10, std::nullopt},
        {15, 2, F::Default},
        {15, 4, std::nullopt},
        {16, 2, F::Default},
        {17, 3, F::Default},
        {100, 99, F::Default},
        {100, 14, F::Default},
        {2, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.model));
        // Version text and OEM are the same in every case, so only type and model vary the result.
        EXPECT_EQ(AdminAnalyzerCache::familyForVersion(VersionInfo(c.type, c.model, "0100", 0)), c.family);
    }
}

TEST(ClientPacketValues, OneCachedAnalyzerPerFamily)
{
    // The cache calls the factory the first time a family is asked for and returns the same
    // pointer afterwards, as the comparisons below check.
    AdminAnalyzerCache cache(createAdminAnalyzer);
    ClientPacketAnalyzer* nine = cache.analyzerForVersion(VersionInfo(9, 1, "0100", 0));
    ASSERT_NE(nine, nullptr);
    EXPECT_NE(dynamic_cast<Type9AdminClientPacketAnalyzer*>(nine), nullptr);
    // Type 14 model 3 maps to the Type9 family, so it gets the very instance made for 9/1.
    EXPECT_EQ(cache.analyzerForVersion(VersionInfo(14, 3, "0100", 0)), nine);
    EXPECT_EQ(cache.cached(AdminAnalyzerFamily::Type9), nine);

    ClientPacketAnalyzer* one = cache.analyzerForVersion(VersionInfo(1, 1, "0312", 0));
    EXPECT_NE(dynamic_cast<Type1AdminClientPacketAnalyzer*>(one), nullptr);
    EXPECT_EQ(cache.analyzerForVersion(VersionInfo(1, 3, "0312", 0)), one);
    // Type 1 model 2 has no family, so the cache answers null rather than falling back to Default.
    EXPECT_EQ(cache.analyzerForVersion(VersionInfo(1, 2, "0312", 0)), nullptr);

    ClientPacketAnalyzer* twenty = cache.analyzerForVersion(VersionInfo(20, 1, "0100", 0));
    ClientPacketAnalyzer* fallback = cache.analyzerForVersion(VersionInfo(12, 1, "0100", 0));
    EXPECT_NE(dynamic_cast<Type20AdminClientPacketAnalyzer*>(twenty), nullptr);
    // Type20 derives from Default, so only the exact class tells them apart.
    EXPECT_EQ(typeid(*fallback), typeid(DefaultAdminClientPacketAnalyzer));
    // Type 20 and type 12 land in different families, so each gets its own instance even though
    // one class derives from the other.
    EXPECT_NE(twenty, fallback);
    EXPECT_NE(
        dynamic_cast<Type7AdminClientPacketAnalyzer*>(cache.analyzerForVersion(VersionInfo(7, 3, "0100", 0))),
        nullptr);

    // A family that cannot be created stays empty.
    AdminAnalyzerCache failing([](AdminAnalyzerFamily) { return std::unique_ptr<ClientPacketAnalyzer>(); });
    EXPECT_EQ(failing.analyzerForVersion(VersionInfo(7, 1, "0100", 0)), nullptr);
    // After the failed creation, cached also answers null, so nothing was stored for the family.
    EXPECT_EQ(failing.cached(AdminAnalyzerFamily::Type7), nullptr);
}

// ---- Log requests: time range and paging ----

TEST_F(ClientPacketValuesUtc, DeviceTimesOfTheRequestedRange)
{
    struct Case {
        std::time_t t;
        std::optional<u32> device;
    };
    // From bit 0 up, the packed value holds year − 2000 mod 64 (6 bits), month (4), day (5), hour
    // (5), minute (6) and second (6). For 2024-03-15 10:20:30 that is 24 + 3 << 6 + 15 << 10 + 10
    // << 15 + 20 << 20 + 30 << 26 = 0x79453CD8. One hour later only bit 15 changes, giving
    // 0x7945BCD8.
    const Case cases[] = {
        // 2024-03-15 10:20:30.
        {1710498030, 0x79453CD8u},
        // 2024-03-15 11:20:30.
        {1710501630, 0x7945BCD8u},
        // 1999-12-31 23:59:59: year field 63.
        {946684799, 0xEFBBFF3Fu},
        // 2000-01-01 00:00:00.
        {946684800, 0x00000440u},
        // 1970-01-01 00:00:01: year field (1970 - 2000) mod 64 = 34.
        {1, 0x04000462u},
        // 2033-12-31 23:59:59: year field 33.
        {2019686399, 0xEFBBFF21u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // requestTime agrees with toDeviceTime on every ordinary time in the table; the checks
        // below cover its special inputs.
        EXPECT_EQ(Marlix_AdminClientFacade::toDeviceTime(c.t), c.device);
        EXPECT_EQ(Marlix_AdminClientFacade::requestTime(c.t), c.device);
    }
    // −1 becomes all ones and 0 stays 0 instead of being packed as times. At the top end,
    // 2019686400 is 2034-01-01 00:00:00, whose year field would be 34, the same as 1970's.
    EXPECT_EQ(Marlix_AdminClientFacade::requestTime(-1), 0xFFFFFFFFu);
    EXPECT_EQ(Marlix_AdminClientFacade::requestTime(0), 0u);
    // A year the six-bit field cannot carry is refused rather than wrapped to another year.
    EXPECT_EQ(Marlix_AdminClientFacade::requestTime(2019686400), std::nullopt);
}

TEST_F(ClientPacketValuesUtc, DeviceTimeBackToLocalSeconds)
{
    // The analyzer's conversion adds 2000 to the year field: field 63 is 2063, outside the packed
    // local time's range, so it comes back as the invalid value's time (month 13, day 0, 25:61:61
    // of 1970, normalised to 1971-01-01 02:02:01), never as 1999.
    const std::pair<u32, std::time_t> cases[] = {{0x79453CD8u, 1710498030}, {0x00000440u, 946684800},
        {0xEFBBFF21u, 2019686399}, {0xEFBBFF3Fu, 31543321}};
    // The conversion back uses the same bit layout. Under the fixture's UTC zone, local time
    // equals UTC, so ordinary values return their original seconds.
    ClientPacketAnalyzer analyzer;
    for (const auto& [device, seconds] : cases)
        EXPECT_EQ(analyzer.deviceTimeToTimeT(device), seconds) << std::hex << device;
}

TEST(ClientPacketValues, LogRequestBytesOfEveryFamily)
{
    Type7AdminClientPacketAnalyzer type7;
    Type9AdminClientPacketAnalyzer type9;
    DefaultAdminClientPacketAnalyzer fallback;
    Type20AdminClientPacketAnalyzer type20;
    Type1AdminClientPacketAnalyzer type1;
    // All five families must build identical 115 and 112 requests, byte for byte.
    AdminClientPacketAnalyzer* families[] = {&type7, &type9, &fallback, &type20, &type1};

    // First page (from, to, valueA 0, valueB 1, flag 0): from at 0, to at 4, valueA at 8, flag at
    // 12, valueB's low byte at 16, three zero bytes.
    const Bytes firstPage = hex("D8 3C 45 79 D8 BC 45 79 00 00 00 00 00 00 00 00 01 00 00 00");
    // Next page (0, 0, 1, 0, 0).
    const Bytes nextPage = hex("00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00");
    // Every field in its own place.
    const Bytes distinct = hex("FF FF FF FF 01 02 03 04 11 12 13 14 21 22 23 24 34 00 00 00");
    // Each family is run through the same five checks; the typeid name in the trace tells which
    // one failed.
    for (AdminClientPacketAnalyzer* a : families) {
        SCOPED_TRACE(typeid(*a).name());
        EXPECT_EQ(
            built([&](Packet& p) { return a->buildSystemLogRequest(p, 0x79453CD8, 0x7945BCD8, 0, 1, 0); }),
            cat({head2(115, 20), firstPage}));
        EXPECT_EQ(built([&](Packet& p) { return a->buildSystemLogRequest(p, 0, 0, 1, 0, 0); }),
            cat({head2(115, 20), nextPage}));
        // The arguments are from, to, valueA, valueB and flag. On the wire, the flag 0x24232221
        // sits at 12, and valueB 0x1234 keeps only its low byte, 34, at 16. The order on the wire
        // therefore differs from the order of the call.
        EXPECT_EQ(built([&](Packet& p) {
            return a->buildSystemLogRequest(p, 0xFFFFFFFF, 0x04030201, 0x14131211, 0x1234, 0x24232221);
        }),
            cat({head2(115, 20), distinct}));
        EXPECT_EQ(built([&](Packet& p) {
            return a->buildEventLogRequest(p, 0x79453CD8, 0x7945BCD8, 0, 1, 0, nullptr, 0);
        }),
            cat({head2(112, 20), firstPage}));
        EXPECT_EQ(built([&](Packet& p) { return a->buildEventLogRequest(p, 0, 0, 1, 0, 0, nullptr, 0); }),
            cat({head2(112, 20), nextPage}));

        // With chosen event types: an archive after the 20 bytes, item 1 a UINT16 array. Positions
        // in the archive are absolute in the packet: archive at 28, root at 48, array at 58, count
        // item at 68, data item at 82, elements at 92.
        const u16 types[3] = {1, 100, 300};
        // The archive is 70 bytes: a 20-byte header, the root and array items, the count item
        // holding 3, and the data item with the six element bytes 01 00, 64 00 and 2C 01 (1, 100,
        // 300). 20 + 70 gives the length 90 seen later on the wire.
        const Bytes archive
            = cat({hex("47 91 56 63 01"), zeros(15), archiveItem(0, 0, 0, 58), archiveItem(1, 0, 0, 68),
                archiveItem(1, 7, 82, 4), le32(3), archiveItem(2, 12, 0, 6), hex("01 00 64 00 2C 01")});
        EXPECT_EQ(built([&](Packet& p) {
            return a->buildEventLogRequest(p, 0x79453CD8, 0x7945BCD8, 0, 1, 0, types, 3);
        }),
            cat({head2(112, 20 + u32(archive.size())), firstPage, archive}));
        // Only the low 16 bits of the count decide whether the filter is written.
        EXPECT_EQ(built([&](Packet& p) { return a->buildEventLogRequest(p, 0, 0, 1, 0, 0, types, 0x10000); }),
            cat({head2(112, 20), nextPage}));
    }
}

TEST(ClientPacketValues, StatusLogInfoAndAcknowledgementBytesByFamily)
{
    Type7AdminClientPacketAnalyzer type7;
    Type9AdminClientPacketAnalyzer type9;
    DefaultAdminClientPacketAnalyzer fallback;
    Type20AdminClientPacketAnalyzer type20;
    Type1AdminClientPacketAnalyzer type1;
    struct Case {
        const char* name;
        AdminClientPacketAnalyzer* analyzer;
        std::function<bool(AdminClientPacketAnalyzer&, Packet&)> build;
        std::optional<Bytes> expected;
    };
    auto status = [](AdminClientPacketAnalyzer& a, Packet& p) { return a.buildStatusRequest(p); };
    auto logInfo = [](AdminClientPacketAnalyzer& a, Packet& p) { return a.buildLogInfoRequest(p, 1); };
    auto systemAck = [](AdminClientPacketAnalyzer& a, Packet& p) { return a.buildSystemLogPartAck(p); };
    auto eventAck = [](AdminClientPacketAnalyzer& a, Packet& p) { return a.buildEventLogPartAck(p); };
    auto doneAck = [](AdminClientPacketAnalyzer& a, Packet& p) { return a.buildEventLogDoneAck(p); };
    auto registryNext = [](AdminClientPacketAnalyzer& a, Packet& p) { return a.buildRegistryPartRequest(p); };
    auto debugNext = [](AdminClientPacketAnalyzer& a, Packet& p) { return a.buildDebugLogPartRequest(p); };
    // In kind 2, status is type 101 (65 00) with the byte 02, and log info is type 103 carrying
    // its argument 1. Type1 sends kind-1 packets 62 (3E) and 103 (67) with no payload, dropping
    // the argument. The acknowledgements are 131 (83), 211 (D3) for Type7, 201 (C9) for Type9, and
    // kind-1 221 (DD), 26 (1A), 241 (F1) and 231 (E7) for Type1.
    const Case cases[] = {
        {"status 7", &type7, status, hex("28 36 65 00 01 00 00 00 02")},
        {"status 9", &type9, status, hex("28 36 65 00 01 00 00 00 02")},
        {"status default", &fallback, status, hex("28 36 65 00 01 00 00 00 02")},
        {"status 20", &type20, status, hex("28 36 65 00 01 00 00 00 02")},
        {"status 1", &type1, status, hex("3E 00 00 00 00")},
        {"log info 7", &type7, logInfo, hex("28 36 67 00 01 00 00 00 01")},
        {"log info 20", &type20, logInfo, hex("28 36 67 00 01 00 00 00 01")},
        {"log info 1", &type1, logInfo, hex("67 00 00 00 00")},
        {"system part ack 7", &type7, systemAck, std::nullopt},
        {"system part ack 9", &type9, systemAck, std::nullopt},
        {"system part ack default", &fallback, systemAck, hex("28 36 83 00 00 00 00 00")},
        {"system part ack 20", &type20, systemAck, hex("28 36 83 00 00 00 00 00")},
        {"system part ack 1", &type1, systemAck, std::nullopt},
        {"event part ack 7", &type7, eventAck, hex("28 36 D3 00 00 00 00 00")},
        {"event part ack 9", &type9, eventAck, hex("28 36 C9 00 00 00 00 00")},
        {"event part ack default", &fallback, eventAck, std::nullopt},
        {"event part ack 20", &type20, eventAck, std::nullopt},
        {"event part ack 1", &type1, eventAck, hex("DD 00 00 00 00")},
        {"event done ack 1", &type1, doneAck, hex("1A 00 00 00 00")},
        {"event done ack 7", &type7, doneAck, std::nullopt},
        {"event done ack 9", &type9, doneAck, std::nullopt},
        {"registry next 1", &type1, registryNext, hex("F1 00 00 00 00")},
        {"registry next default", &fallback, registryNext, std::nullopt},
        {"debug next 1", &type1, debugNext, hex("E7 00 00 00 00")},
        {"debug next 9", &type9, debugNext, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Packet packet;
        // Each case starts from a finished type-99 packet holding 5A. A refusing builder must
        // leave those bytes as they were, and a succeeding one must replace them entirely.
        packet.begin(99, Packet::PTYPE_NEW).writeUInt8(0x5A);
        packet.finish(false);
        const Bytes before = packetBytes(packet);
        const bool ok = c.build(*c.analyzer, packet);
        // Success is expected exactly where expected bytes are given.
        EXPECT_EQ(ok, c.expected.has_value());
        // A family that lacks the packet leaves it alone.
        EXPECT_EQ(packetBytes(packet), c.expected.value_or(before));
    }
}

// ---- Log replies ----

TEST(ClientPacketValues, LogFormatKindOfAnnouncedTypeAndModel)
{
    struct Case {
        i32 type;
        i32 model;
        i32 kind;
    };
    // Type 4 models 1 to 4, type 7 models 1, 3 to 8 and 10 to 17, type 8 model 1 and type 9 models
    // 1 to 4 have kinds. Type 7 pairs share a kind two models at a time from 3 on. Type 7 models
    // 2, 9 and 18, type 8 model 2, type 9 model 5, and types 1, 14, 20 and −2 give −1.
    const Case cases[] = {
        {4, 1, 3},
        {4, 2, 12},
        {4, 3, 11},
        {4, 4, 10},
        {4, 5, -1},
        {7, 1, 4},
        {7, 2, -1},
        {7, 3, 0},
        {7, 4, 0},
        {7, 5, 1},
        {7, 6, 1},
        {7, 7, 2},
        {7, 8, 2},
        {7, 9, -1},
        {7, 10, 5},
        {7, 11, 5},
        {7, 12, 6},
        {7, 13, 6},
        {7, 14, 7},
        {7, 15, 7},
        {7, 16, 8},
        {7, 17, 8},
        {7, 18, -1},
        {8, 1, 9},
        {8, 2, -1},
        {9, 1, 18},
        {9, 2, 19},
        {9, 3, 20},
        {9, 4, 23},
        {9, 5, -1},
        {1, 1, -1},
        {14, 1, -1},
        {20, 1, -1},
        {-2, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logFormatKind(c.type, c.model), c.kind) << c.type << "/" << c.model;

    // The one-value header: system log for kinds 3, 4, 10, 11, 12; event log without 4.
    for (i32 kind = -1; kind <= 24; ++kind) {
        const bool system = kind == 3 || kind == 4 || kind == 10 || kind == 11 || kind == 12;
        const bool event = kind == 3 || kind == 10 || kind == 11 || kind == 12;
        EXPECT_EQ(usesOneValueHeader(kind, LogReply::System), system) << kind;
        EXPECT_EQ(usesOneValueHeader(kind, LogReply::Event), event) << kind;
    }
}

TEST(ClientPacketValues, LogReplyHeaderByKind)
{
    // Enough records behind the header for any count below.
    auto reply = [](u32 bytes0, u32 bytes4, u32 records, u32 recordSize) {
        // Two u32 head the payload, followed by records zero-filled bytes each.
        return cat({le32(bytes0), le32(bytes4), zeros(std::size_t(records) * recordSize)});
    };
    struct Case {
        const char* name;
        i32 kind;
        LogReply log;
        u32 bytes0;
        u32 bytes4;
        u32 first;
        u32 count;
    };
    // With one value, count is the first u32, divided by 10 once it reaches 100000 (123456 →
    // 12345, while 99999 is kept); first is 0 and the second u32 is ignored. With two values,
    // first is bytes 0–3 and count is bytes 4–7.
    const Case cases[] = {
        // Type 4 model 2: one value, divided by 10 from 100000 up.
        {"kind 12, 100000", 12, LogReply::System, 100000, 77, 0, 10000},
        {"kind 12, 99999", 12, LogReply::System, 99999, 77, 0, 99999},
        {"kind 3, 123456", 3, LogReply::Event, 123456, 77, 0, 12345},
        // Type 7 model 3: two values.
        {"kind 0", 0, LogReply::System, 100000, 4, 100000, 4},
        // Type 7 model 1: one value for the system log, two for the event log.
        {"kind 4 system", 4, LogReply::System, 20, 3, 0, 20},
        {"kind 4 event", 4, LogReply::Event, 20, 3, 20, 3},
        {"unknown device", -1, LogReply::Event, 5, 2, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A system-log record is 40 bytes and an event-log record 37, as the checks at the end
        // confirm.
        const u32 size = c.log == LogReply::System ? 40 : 37;
        // One record more than the count, so that a count read too large shows.
        const Bytes payload = reply(c.bytes0, c.bytes4, c.count + 1, size);
        // The payload holds count + 1 records, so any clamping to the records present never lowers
        // the expected count.
        const LogReplyHeader header = readLogReplyHeader(payload, c.kind, c.log);
        EXPECT_EQ(header.first, c.first);
        EXPECT_EQ(header.count, c.count);
    }
    EXPECT_EQ(logRecordSize(LogReply::System), 40u);
    EXPECT_EQ(logRecordSize(LogReply::Event), 37u);
}

TEST(ClientPacketValues, LogRecordsReadFromAHandMadeReply)
{
    Marlix_AdminClientRepository repository;
    // Three system-log records: 2024-03-15 10:20:30 type 3 "Power on"; a second with a full
    // 32-byte text and no NUL; a third.
    const Bytes full(32, 'Z');
    // Each 40-byte system record is a u32 time, a u32 log type and 32 text bytes. The third
    // record's time, 0x440, is 2000-01-01 00:00:00.
    const Bytes system = cat({le32(5), le32(3), le32(0x79453CD8), le32(3), textField("Power on", 32),
        le32(0x7945BCD8), le32(0x102), full, le32(0x00000440), le32(0), textField("x", 32)});
    ASSERT_EQ(system.size(), 8u + 3 * 40);
    // Kind −1 reads two header values, so first is 5 and count is 3.
    const LogReplyHeader header = repository.storeSystemLog(system, -1);
    EXPECT_EQ(header.first, 5u);
    EXPECT_EQ(header.count, 3u);

    SystemLogRecord record;
    ASSERT_TRUE(repository.systemLogRecord(0, record));
    EXPECT_EQ(record.time, 0x79453CD8u);
    EXPECT_EQ(record.logType, 3u);
    EXPECT_EQ(std::string(record.text, 8), "Power on");
    // The stored text keeps the zero padding after "Power on".
    EXPECT_EQ(record.text[8], 0);
    ASSERT_TRUE(repository.systemLogRecord(1, record));
    EXPECT_EQ(record.time, 0x7945BCD8u);
    EXPECT_EQ(record.logType, 0x102u);
    // All 32 text bytes come back when none of them is zero.
    EXPECT_EQ(Bytes(record.text, record.text + 32), full);
    ASSERT_TRUE(repository.systemLogRecord(2, record));
    EXPECT_EQ(record.time, 0x440u);
    EXPECT_EQ(record.text[0], 'x');
    // Past the stored records: refused rather than an invented row.
    EXPECT_FALSE(repository.systemLogRecord(3, record));

    // A shorter reply after the longer one shows nothing of the older.
    repository.storeSystemLog(cat({le32(0), le32(1), le32(1), le32(2), textField("y", 32)}), -1);
    // The second store held a single record, so index 1, valid before, is now refused.
    EXPECT_FALSE(repository.systemLogRecord(1, record));

    // Event-log records: u32 time, u8 type, 32 text bytes; record i at 8 + 37 i.
    const Bytes event = cat({le32(0), le32(2), le32(0x79453CD8), hex("2A"), textField("Motion 1", 32),
        le32(0xEFBBFF3F), hex("FF"), full});
    // Record 1 begins at 8 + 37 = 45. Kind −1 reads two header values, so first is 0 and count is
    // 2.
    const LogReplyHeader eventHeader = repository.storeEventLog(event, -1);
    EXPECT_EQ(eventHeader.first, 0u);
    EXPECT_EQ(eventHeader.count, 2u);
    EventLogRecord e;
    ASSERT_TRUE(repository.eventLogRecord(1, e));
    EXPECT_EQ(e.time, 0xEFBBFF3Fu);
    // The type byte FF must come back as 255.
    EXPECT_EQ(e.eventType, 0xFF);
    EXPECT_EQ(Bytes(e.text, e.text + 32), full);
    ASSERT_TRUE(repository.eventLogRecord(0, e));
    EXPECT_EQ(e.eventType, 0x2A);
    // A text shorter than 32 bytes ends at its first zero padding byte.
    EXPECT_EQ(std::string(e.text), "Motion 1");
    EXPECT_FALSE(repository.eventLogRecord(2, e));
}

TEST(ClientPacketValues, LogReplyCountIsBoundedByTheRecordsPresent)
{
    // Two records behind a header announcing ten: only two can be read.
    const Bytes payload = cat({le32(0), le32(10), zeros(2 * 40)});
    // (88 − 8) / 40 = 2 whole records, so the announced count of 10 is lowered to 2.
    EXPECT_EQ(readLogReplyHeader(payload, -1, LogReply::System).count, 2u);
    // A header shorter than its rule reads is malformed.
    EXPECT_ANY_THROW(readLogReplyHeader(le32(1), -1, LogReply::System));
    // Kind 3 reads one header value, so four bytes are enough, and its count of 0 needs no
    // records. The two-value rule of kind −1 needs eight bytes and throws on four.
    EXPECT_NO_THROW(readLogReplyHeader(le32(0), 3, LogReply::System));
}

// ---- Multi-part assembly ----

TEST(ClientPacketValues, LastPartFlagConventions)
{
    using K = PartAssembly::Kind;
    struct Case {
        K kind;
        u8 flag;
        bool last;
    };
    // In these cases the system log ends on any non-zero flag. The other kinds treat 0x30 as
    // "more" and end on 0x00, 0x01 or 0x31.
    const Case cases[] = {
        {K::SystemLog, 0x00, false},
        {K::SystemLog, 0x01, true},
        {K::SystemLog, 0x30, true},
        {K::SystemLog, 0xFF, true},
        {K::EventLog, 0x00, true},
        {K::EventLog, 0x01, true},
        {K::EventLog, 0x30, false},
        {K::Registry, 0x00, true},
        {K::Registry, 0x30, false},
        {K::Registry, 0x31, true},
        {K::DebugLog, 0x00, true},
        {K::DebugLog, 0x30, false},
        {K::Part141, 0x00, true},
        {K::Part141, 0x30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.kind)) + " flag " + std::to_string(c.flag));
        PartAssembly assembly(c.kind);
        // append and isLast must agree on the same flag, and the assembly is reset before its
        // first part.
        assembly.reset();
        // One data byte follows the flag, so completion depends on the flag alone.
        const Bytes part = {c.flag, 0xAB};
        const PartAssembly::Result r = assembly.append(part);
        EXPECT_EQ(r.complete, c.last);
        EXPECT_EQ(assembly.isLast(c.flag), c.last);
    }
}

TEST(ClientPacketValues, PartTotalsAndData)
{
    using K = PartAssembly::Kind;
    struct Case {
        K kind;
        u8 more;
        u8 last;
        i64 total;
    };
    // Parts of 5, 5 and 3 data bytes: data + 1, except packet 141.
    const Case cases[] = {{K::SystemLog, 0x00, 0x01, 14}, {K::EventLog, '0', 0x00, 14},
        {K::Registry, '0', '1', 14}, {K::DebugLog, '0', '1', 14}, {K::Part141, '0', '1', 13}};
    // The running totals 5 and 10 count only data bytes. data() returns the 13 data bytes without
    // any of the three flag bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        PartAssembly assembly(c.kind);
        assembly.reset();
        auto r = assembly.append(cat({Bytes {c.more}, hex("01 02 03 04 05")}));
        EXPECT_FALSE(r.complete);
        EXPECT_EQ(r.total, 5);
        r = assembly.append(cat({Bytes {c.more}, hex("06 07 08 09 0A")}));
        EXPECT_FALSE(r.complete);
        EXPECT_EQ(r.total, 10);
        r = assembly.append(cat({Bytes {c.last}, hex("0B 0C 0D")}));
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(r.total, c.total);
        const auto data = assembly.data();
        EXPECT_EQ(Bytes(data.begin(), data.end()), hex("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D"));
    }

    // A part without its flag byte is malformed.
    PartAssembly assembly(K::EventLog);
    assembly.reset();
    // An empty part has no flag byte to read, so append throws.
    EXPECT_ANY_THROW(assembly.append(Bytes {}));
}

TEST(ClientPacketValues, ReassemblyAreaGrowth)
{
    struct Case {
        std::size_t first;
        std::size_t area;
    };
    // After a reset the area is 1 MiB; it grows by 1 MiB while received + n + 1024 passes it, or by
    // n for n of 1 MiB and more.
    const Case cases[]
        = {{1000, 1048576}, {1047552, 1048576}, {1047553, 2097152}, {1048576, 2097152}, {2000000, 3048576}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        PartAssembly assembly(PartAssembly::Kind::SystemLog);
        assembly.reset();
        EXPECT_EQ(assembly.areaSize(), 1048576u);
        // The part has first + 1 bytes, and its leading flag 0 keeps the system log open without
        // being counted, so n equals first. For example, 1047552 + 1024 = 1048576 still fits,
        // 1047553 + 1024 passes by one, and 2000000 ≥ 1 MiB gives 1048576 + 2000000 = 3048576.
        Bytes part(c.first + 1, 0x11);
        part[0] = 0;
        assembly.append(part);
        EXPECT_EQ(assembly.areaSize(), c.area);
    }
}

TEST(ClientPacketValues, SystemLogProgressFromTheAnnouncedSize)
{
    struct Case {
        u32 expected;
        std::size_t received;
        i32 percent;
    };
    // Percent is received × 100 / expected, truncated: 999 gives 99 and 1 of 3 gives 33, while an
    // expected size of 0 gives 0 instead of dividing. 30000000 × 100 = 3,000,000,000 exceeds i32's
    // 2,147,483,647, yet 50 is expected.
    const Case cases[] = {{1000, 250, 25}, {0, 250, 0}, {1000, 999, 99}, {3, 1, 33},
        // received × 100 would pass 32 bits.
        {60000000, 30000000, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.received);
        Marlix_AdminClientRepository repository;
        repository.resetSystemLog();
        // Packet 137: the expected size in bytes 12-15.
        repository.setReply137(cat({le32(1), le32(16), le32(2), le32(c.expected)}));
        EXPECT_EQ(repository.systemLogExpected(), i32(c.expected));
        // The flag 0 keeps the part from being the last, so progress is read mid-transfer over
        // received data bytes.
        Bytes part(c.received + 1, 0x22);
        part[0] = 0;
        const auto r = repository.appendSystemLogPart(part);
        EXPECT_FALSE(r.complete);
        EXPECT_EQ(repository.systemLogProgress(), c.percent);
    }
}

TEST(ClientPacketValues, BufferKeepsItsLargestBlock)
{
    Marlix_Buffer buffer;
    const Bytes six = hex("01 02 03 04 05 06");
    // A size of 0 or less stores nothing and returns null. The buffer then stays at size 0 and
    // every read fails.
    EXPECT_EQ(buffer.assign(six.data(), 0), nullptr);
    EXPECT_EQ(buffer.assign(six.data(), -1), nullptr);
    EXPECT_EQ(buffer.size(), 0);
    u8 out[6] = {};
    EXPECT_EQ(buffer.read(out, 0, 1), nullptr);

    // read(out, offset, n) copies n bytes from offset and returns out. It returns null when offset
    // + n passes the stored payload or either value is negative; for example, 3 + 4 = 7 > 6 fails.
    ASSERT_NE(buffer.assign(six.data(), 6), nullptr);
    EXPECT_EQ(buffer.size(), 6);
    EXPECT_EQ(buffer.read(out, 2, 4), out);
    EXPECT_EQ(Bytes(out, out + 4), hex("03 04 05 06"));
    EXPECT_EQ(buffer.read(out, 3, 4), nullptr);
    EXPECT_EQ(buffer.read(out, -1, 1), nullptr);
    EXPECT_EQ(buffer.read(out, 0, -1), nullptr);

    const Bytes two = hex("AA BB");
    // size() still reports 6 after a two-byte assign, the largest block held, while reads stay
    // bounded by the current payload of 2.
    buffer.assign(two.data(), 2);
    EXPECT_EQ(buffer.size(), 6);
    EXPECT_EQ(buffer.read(out, 0, 2), out);
    EXPECT_EQ(Bytes(out, out + 2), two);
    // The older payload's bytes past the new one are not handed out.
    EXPECT_EQ(buffer.read(out, 2, 2), nullptr);
    // n < 1 leaves the stored payload as it was.
    buffer.assign(six.data(), 0);
    EXPECT_EQ(buffer.read(out, 0, 2), out);
    EXPECT_EQ(Bytes(out, out + 2), two);
}

TEST(ClientPacketValues, RepositoryManagerKeysByChannel)
{
    // The manager is built for 3 slots, but entries exist only after allocate. Until then find
    // answers null and setKey fails.
    Marlix_AdminClientRepositoryManager manager(3);
    EXPECT_EQ(manager.find(1000), nullptr);
    EXPECT_FALSE(manager.setKey(1000, 0));
    manager.allocate();
    Marlix_AdminClientRepository* first[3] = {manager.at(0), manager.at(1), manager.at(2)};
    for (auto* r : first)
        EXPECT_NE(r, nullptr);
    EXPECT_EQ(manager.at(3), nullptr);
    EXPECT_EQ(manager.at(-1), nullptr);
    // A second allocate creates nothing new.
    manager.allocate();
    EXPECT_EQ(manager.at(1), first[1]);

    // setKey(key, index) needs an index from 0 to 2. Index 3 and −1 are refused, and the key stays
    // unknown, so indexOf gives −1.
    EXPECT_FALSE(manager.setKey(1000, 3));
    EXPECT_FALSE(manager.setKey(1000, -1));
    EXPECT_EQ(manager.indexOf(1000), -1);
    // The same key may be set on two slots. Every other slot keeps key 0, as keyAt(0) shows.
    EXPECT_TRUE(manager.setKey(1000, 1));
    EXPECT_TRUE(manager.setKey(1000, 2));
    // The first matching entry answers.
    EXPECT_EQ(manager.find(1000), first[1]);
    EXPECT_EQ(manager.indexOf(1000), 1);
    EXPECT_EQ(manager.keyAt(0), 0);
    EXPECT_EQ(manager.keyAt(2), 1000);
    // clearKey clears the first slot holding the key, so the key is then found at slot 2. A third
    // call finds none and returns false.
    EXPECT_TRUE(manager.clearKey(1000));
    EXPECT_EQ(manager.indexOf(1000), 2);
    EXPECT_TRUE(manager.clearKey(1000));
    EXPECT_FALSE(manager.clearKey(1000));
    EXPECT_EQ(manager.find(1000), nullptr);
}

TEST(ClientPacketValues, RepositoryKeepsTheFieldsOfEachReply)
{
    Marlix_AdminClientRepository repository;
    // value136 is the first four bytes read little-endian; the two trailing bytes play no part.
    repository.setValue136(hex("EF BE AD DE 01 02"));
    EXPECT_EQ(repository.value136(), 0xDEADBEEFu);

    // 137: bytes 12-15 are the expected size of the multi-part system log.
    const Bytes reply137 = cat({le32(1), le32(20), le32(2), le32(5000), le32(9)});
    // reply137Length reads the u32 at offset 4 (20) and systemLogExpected the one at 12 (5000).
    // The fifth u32, 9, is not read by either.
    repository.setReply137(reply137);
    EXPECT_EQ(repository.systemLogExpected(), 5000);
    EXPECT_EQ(repository.reply137Length(), 20);

    repository.resetEventLog();
    repository.setLogInfo(hex("0A 0B 0C 0D 0E"));
    EXPECT_EQ(repository.logInfo(), hex("0A 0B 0C 0D 0E"));
    // resetEventLog clears the stored log info, so the second reset must leave it empty.
    repository.resetEventLog();
    EXPECT_TRUE(repository.logInfo().empty());

    // Setup-version record: u32 limit in MiB, u8 flag, text at 5, text at 26.
    struct Case {
        Bytes record;
        u32 limit;
        u8 flag;
        std::string version;
        std::string text;
    };
    // The record is 60 bytes: a u32 limit, a u8 flag, a 21-byte version field at 5 and a 34-byte
    // text field at 26. The caps of 20 and 33 characters are one less than those widths.
    const Case cases[] = {
        {cat({le32(3), hex("01"), textField("1.2.3", 21), textField("ABC", 34)}), 3, 1, "1.2.3", "ABC"},
        // Texts without a NUL are cut to 20 and 33 characters.
        {cat({le32(0x100), hex("00"), Bytes(21, 'v'), Bytes(34, 't')}), 0x100, 0, std::string(20, 'v'),
            std::string(33, 't')},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.record.size(), 60u);
        repository.setSetupInfo(c.record);
        EXPECT_EQ(repository.setupLimitMiB(), c.limit);
        EXPECT_EQ(repository.setupFlag(), c.flag);
        EXPECT_EQ(std::string(repository.setupVersion()), c.version);
        EXPECT_EQ(std::string(repository.setupText()), c.text);
    }
}

// ---- Admin client ----

TEST(ClientPacketValues, SiteRecordSetStoresEachValueInItsField)
{
    RemoteSiteInfo info;
    const VersionInfo version(6, 22000, "0100", 170);
    // The arguments to set are, in order: name, host, user, password, admin port, watch port,
    // option byte 1, name-service host and port, option bytes 2 and 3, alternate port, option
    // word, version pointer and connect option. The host is also stored in _hostCopy.
    info.set("Remote Site", "10.0.0.9", "op", "pw", 8000, 8001, 11, "ns.example", 10088, 22, 33, 8300, 1,
        &version, 44);
    EXPECT_EQ(text(info._name), "Remote Site");
    EXPECT_EQ(text(info._host), "10.0.0.9");
    EXPECT_EQ(text(info._hostCopy), "10.0.0.9");
    EXPECT_EQ(text(info._user), "op");
    EXPECT_EQ(text(info._password), "pw");
    EXPECT_EQ(info._adminPort, 8000u);
    EXPECT_EQ(info._watchPort, 8001u);
    EXPECT_EQ(info._optionByte1, 11);
    EXPECT_EQ(text(info._nameServiceHost), "ns.example");
    EXPECT_EQ(info._nameServicePort, 10088u);
    EXPECT_EQ(info._optionByte2, 22);
    EXPECT_EQ(info._optionByte3, 33);
    EXPECT_EQ(info._alternatePort, 8300u);
    EXPECT_EQ(info._optionWord, 1);
    EXPECT_EQ(info._versionInfo._type, 6);
    EXPECT_EQ(info._versionInfo._model, 22000);
    EXPECT_EQ(text(info._versionInfo._version), "0100");
    EXPECT_EQ(info._versionInfo._oem, 170);
    EXPECT_EQ(info._connectOption, 44);
    // set leaves both port flags at 0; the wire tests turn them on by assigning the fields
    // directly.
    EXPECT_EQ(info._useWatchPort, 0);
    EXPECT_EQ(info._useAlternatePort, 0);
}

TEST(ClientPacketValues, AdminClientAnswersNeutralValuesBeforeOpen)
{
    Marlix_AdminClient client;
    RemoteSiteInfo info;
    info.set("Remote Site", "127.0.0.1", "u", "p", 1, 2, 0, "", 10088, 0, 0, 8300, 1, nullptr, 0);
    // connect returns −1 until open is called. Every per-site query on site 0 then answers false,
    // null or nullopt, disconnect and close are accepted on the unopened client, and connecting
    // after close still fails.
    EXPECT_EQ(client.connect(info, 5), -1);
    EXPECT_FALSE(client.siteInfo(0).has_value());
    EXPECT_FALSE(client.requestStatus(0));
    EXPECT_FALSE(client.requestSystemLog(0, 0, 0, 1, 0, 0));
    const u16 types[1] = {1};
    EXPECT_FALSE(client.requestEventLog(0, 0, 0, 1, 0, 0, types, 1));
    SystemLogRecord s;
    EventLogRecord e;
    EXPECT_FALSE(client.getSystemLogRecord(0, 0, s));
    EXPECT_FALSE(client.getEventLogRecord(0, 0, e));
    EXPECT_EQ(client.remoteStatus(0), nullptr);
    EXPECT_EQ(client.deviceVersionInfo(0), std::nullopt);
    EXPECT_EQ(client.productInfo(0), nullptr);
    EXPECT_EQ(client.peerNetworkInfo(0), std::nullopt);
    EXPECT_FALSE(client.connectInfoOf(0).has_value());
    EXPECT_EQ(client.peerRemoteStatus(0), nullptr);
    client.disconnect(0);
    client.close();
    EXPECT_EQ(client.connect(info, 5), -1);
}

// ---- Replies through a family analyzer, the facade's slots and the listener ----

namespace {

// n records of size bytes, each its index in every byte.
Bytes records(u32 n, u32 size)
{
    // Every byte of record i is u8(i), so indices past 255 wrap; the 10001-record payloads only
    // need their size.
    Bytes out;
    for (u32 i = 0; i < n; ++i)
        out.insert(out.end(), size, u8(i));
    return out;
}

// An archive whose only item is item 1 = UINT8 value; positions absolute in a kind-2 packet.
Bytes uint8Archive(u8 value)
{
    // Positions count from the packet start: archive at 8, root at 28, the item at 38 and its
    // value byte at 48.
    return cat({archiveFileHeader(), archiveItem(0, 0, 0, 38), archiveItem(1, 3, 0, 1), Bytes {value}});
}

} // namespace

TEST(ClientPacketValues, RepliesReachTheListenerThroughTheFacade)
{
    // The family picks which analyzer decodes the packet, while the case's type and model go into
    // the peer version, which picks the log-format kind.
    enum class Family { Type1, Type7, Type9, Default, Type20 };
    struct Case {
        const char* name;
        Family family;
        i32 type;
        i32 model;
        u16 packet;
        Bytes payload;
        std::vector<std::string> calls;
        // The acknowledgement the slot sends afterwards cannot go out without a network session.
        bool ackFails = false;
    };
    // Type 4 model 2 is kind 12 with one value, so 100000 becomes 10000 records and 20 stays 20.
    // Type 7 model 1 reads one value for 116 (count 3) and two for 113 (first 3, count 1).
    // Completed parts report data bytes plus one ("00 0A 0B" gives 3), except 141 ("31 0A 0B"
    // gives 2).
    const Case cases[] = {
        // Log replies: (first, count) by the device's log-format kind.
        {"116 two values", Family::Type20, 20, 1, 116, cat({le32(3), le32(2), records(3, 40)}),
            {"onSystemLogs(2,3,2)"}},
        {"113 two values", Family::Type20, 20, 1, 113, cat({le32(0), le32(1), records(2, 37)}),
            {"onEventLogs(2,0,1)"}},
        {"116 of type 4 model 2", Family::Default, 4, 2, 116,
            cat({le32(100000), le32(77), records(10001, 40)}), {"onSystemLogs(2,0,10000)"}},
        {"113 of type 4 model 2", Family::Default, 4, 2, 113, cat({le32(20), le32(77), records(21, 37)}),
            {"onEventLogs(2,0,20)"}},
        {"116 of type 7 model 1", Family::Type7, 7, 1, 116, cat({le32(3), le32(1), records(4, 40)}),
            {"onSystemLogs(2,0,3)"}},
        {"113 of type 7 model 1", Family::Type7, 7, 1, 113, cat({le32(3), le32(1), records(4, 37)}),
            {"onEventLogs(2,3,1)"}},
        {"116 of type 7 model 3", Family::Type7, 7, 3, 116, cat({le32(100000), le32(1), records(2, 40)}),
            {"onSystemLogs(2,100000,1)"}},
        {"103", Family::Type20, 20, 1, 103, hex("01 02 03 04 05"), {"onLogInfo(2,5)"}},
        {"Type1 25", Family::Type1, 1, 1, 25, hex("01 02 03"), {"onLogInfo(2,3)"}},
        // The last part of a multi-part system log reports the data bytes plus one.
        {"130 last", Family::Default, 12, 1, 130, hex("01 0A 0B 0C"), {"onLogInfo(2,4)"}},
        {"130 with 0x30 is last", Family::Default, 12, 1, 130, hex("30 0A"), {"onLogInfo(2,2)"}},
        {"141 last", Family::Type20, 20, 1, 141, hex("31 0A 0B"), {"onPacket141(2,2)"}},
        {"141 not last", Family::Type20, 20, 1, 141, hex("30 0A 0B"), {}},
        {"Type1 240 last", Family::Type1, 1, 1, 240, hex("00 0A"), {"onRegistryProgress(2,2)"}},
        {"Type1 230 last", Family::Type1, 1, 1, 230, hex("31 0A 0B"), {"onDebugLogProgress(2,3)"}},
        {"Type1 220 last", Family::Type1, 1, 1, 220, hex("00 0A 0B"), {"onEventLogComplete(2,3)"}, true},
        {"Type7 210 last", Family::Type7, 7, 1, 210, hex("01 0A"), {"onEventLogComplete(2,2)"}, true},
        {"Type9 200 last", Family::Type9, 9, 1, 200, hex("00"), {"onEventLogComplete(2,1)"}, true},
        {"Type9 200 more", Family::Type9, 9, 1, 200, hex("30 0A"), {}, true},
        {"Default 130 more", Family::Default, 12, 1, 130, hex("00 0A"), {"onSystemLogProgress(2,0)"}, true},
        // Notices and numbered replies.
        {"124", Family::Type20, 20, 1, 124, {}, {"onNotice(2,22)"}},
        {"125", Family::Type20, 20, 1, 125, {}, {"onNotice(2,21)"}},
        {"1205", Family::Type7, 7, 1, 1205, {}, {"onNotice(2,20)"}},
        {"126", Family::Type9, 9, 1, 126, {}, {"onPacket126(2)"}},
        {"127", Family::Type20, 20, 1, 127, {}, {"onPacket127(2)"}},
        {"Type1 2 with 0", Family::Type1, 1, 1, 2, hex("00"), {"onNotice(2,21)"}},
        {"Type1 2 with 1", Family::Type1, 1, 3, 2, hex("01"), {"onPacket126(2)"}},
        {"Type1 27", Family::Type1, 1, 1, 27, {}, {}},
        // A status of more than 156 bytes first reports its extension; a type-1 version alone gives
        // the conversion no layout, so no status is stored, yet the update is reported.
        {"Type1 63 of 157 bytes", Family::Type1, 1, 1, 63, Bytes(157, 0),
            {"onStatusExtension(2)", "onStatusUpdated(2)"}},
        {"Type1 63 of 156 bytes", Family::Type1, 1, 1, 63, Bytes(156, 0), {"onStatusUpdated(2)"}},
        {"129", Family::Type20, 20, 1, 129, {}, {"onPacket129(2)"}},
        {"134", Family::Type20, 20, 1, 134, cat({le32(1), le32(2), le32(3)}), {"onPacket134(2)"}},
        // 137 stands when its length field (offset 4) is the payload's length.
        {"137", Family::Type20, 20, 1, 137, cat({le32(0), le32(16), le32(0), le32(1000)}),
            {"onPacket137(2)"}},
        {"137 with a wrong length", Family::Type20, 20, 1, 137, cat({le32(0), le32(17), le32(0), le32(1000)}),
            {"onPacket138(2,1)"}},
        {"138", Family::Default, 12, 1, 138, le32(9), {"onPacket138(2,9)"}},
        // 136 hands the slot a pointer to its value and 0; the slot stores the value and forwards the 0.
        {"136", Family::Type20, 20, 1, 136, le32(55), {"onPacket136(2,0)"}},
        {"144", Family::Default, 12, 1, 144, cat({le32(1), le32(2)}), {"onPacket144(2,1,2)"}},
        {"147", Family::Default, 12, 1, 147, le32(5), {"onPacket147(2,5)"}},
        {"251", Family::Type20, 20, 1, 251, cat({le32(6), hex("07")}), {"onPacket251(2,6,7)"}},
        {"255", Family::Type20, 20, 1, 255, cat({le32(6), hex("08")}), {"onPacket255(2,6,8)"}},
        {"257", Family::Type9, 9, 1, 257, hex("09"), {"onPacket257(2,9)"}},
        {"265", Family::Type7, 7, 1, 265, le32(10), {"onPacket265(2,10)"}},
        {"269", Family::Type20, 20, 1, 269, le32(11), {"onPacket269(2,11)"}},
        {"291", Family::Default, 12, 1, 291, le32(12), {"onPacket291(2,12)"}},
        {"246", Family::Default, 12, 1, 246, {}, {"onFileTransferState(2,2)"}},
        {"315", Family::Type20, 20, 1, 315, uint8Archive(13), {"onPacket315(2,13)"}},
        // Family-only packets are unhandled elsewhere.
        {"200 on Type7", Family::Type7, 7, 1, 200, hex("00"), {}},
        {"251 on Type9", Family::Type9, 9, 1, 251, cat({le32(6), hex("07")}), {}},
    };
    Type1AdminClientPacketAnalyzer type1;
    Type7AdminClientPacketAnalyzer type7;
    Type9AdminClientPacketAnalyzer type9;
    DefaultAdminClientPacketAnalyzer fallback;
    Type20AdminClientPacketAnalyzer type20;
    // Maps a case's family to one of the five analyzers. Type20, and anything reaching the end of
    // the switch, returns type20.
    auto analyzerOf = [&](Family f) -> AdminClientPacketAnalyzer& {
        switch (f) {
        case Family::Type1:
            return type1;
        case Family::Type7:
            return type7;
        case Family::Type9:
            return type9;
        case Family::Default:
            return fallback;
        case Family::Type20:
            break;
        }
        return type20;
    };

    // kSite is the number the listener reports (the 2 in every expected call); kHandle is the
    // connection handle passed to analyze.
    constexpr i32 kSite = 2;
    constexpr i32 kHandle = 4242;
    RecordingAdminListener listener;
    HandBoundClient client;
    client.setListener(&listener);
    // The client is opened first; the site is then bound to the handle, and the handle leads to
    // its repository.
    ASSERT_TRUE(client.open(4, 0, 8201, nullptr, VersionInfo::programVersion(), 5000));
    client.bound().bind(kSite, kHandle, VersionInfo(20, 1, "0100", 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener.clear();
        // Each case sets the peer version to its own type and model and resets both logs, so
        // neither a previous log kind nor leftover parts carry over.
        client.bound().repositoryManager().find(kHandle)->setPeerVersionInfo(
            VersionInfo(c.type, c.model, "0100", 0));
        client.bound().repositoryManager().find(kHandle)->resetSystemLog();
        client.bound().repositoryManager().find(kHandle)->resetEventLog();
        auto packet = makePacket(c.packet, c.payload);
        // With ackFails the analyzer throws only after the listener has been called, so the
        // recorded calls are still compared.
        if (c.ackFails)
            EXPECT_ANY_THROW(analyzerOf(c.family).analyze(kHandle, *packet, client.bound()));
        else
            EXPECT_TRUE(analyzerOf(c.family).analyze(kHandle, *packet, client.bound()));
        EXPECT_EQ(listener.calls(), c.calls);
    }

    // The "136" case stored 55, and no later case overwrote it.
    EXPECT_EQ(client.bound().repositoryManager().find(kHandle)->value136(), 55u);

    // A multi-part system log paced by 137's announced size, then an event log in parts: progress in
    // percent of the announced size, totals of the data bytes plus one.
    auto run = [&](AdminClientPacketAnalyzer& analyzer, u16 type, const Bytes& payload) {
        auto p = makePacket(type, payload);
        analyzer.analyze(kHandle, *p, client.bound());
    };
    listener.clear();
    Marlix_AdminClientRepository* repository = client.bound().repositoryManager().find(kHandle);
    repository->setPeerVersionInfo(VersionInfo(12, 1, "0100", 0));
    repository->resetSystemLog();
    // 137 announces 1000 bytes, with its length field 16 matching the payload.
    run(fallback, 137, cat({le32(0), le32(16), le32(0), le32(1000)}));
    // 251 bytes with flag 0 give 250 data bytes, 25 percent of 1000. The throw comes from the part
    // acknowledgement, after the progress was reported.
    Bytes middle(251, 0x41);
    middle[0] = 0x00;
    EXPECT_ANY_THROW(run(fallback, 130, middle));
    // Flag 01 ends the log with 3 more data bytes: 253 received, reported as 254.
    run(fallback, 130, hex("01 42 43 44"));
    EXPECT_EQ(listener.calls(),
        (std::vector<std::string> {"onPacket137(2)", "onSystemLogProgress(2,25)", "onLogInfo(2,254)"}));
    EXPECT_EQ(repository->systemLogParts().received(), 253);

    listener.clear();
    repository->setPeerVersionInfo(VersionInfo(9, 1, "0100", 0));
    repository->resetEventLog();
    // Five data bytes, then three, make 8, reported as 9. Both parts throw on their
    // acknowledgement, yet only the completion reaches the listener.
    EXPECT_ANY_THROW(run(type9, 200, hex("30 01 02 03 04 05")));
    EXPECT_ANY_THROW(run(type9, 200, hex("00 06 07 08")));
    EXPECT_EQ(listener.calls(), (std::vector<std::string> {"onEventLogComplete(2,9)"}));
    const auto events = repository->eventLogParts().data();
    EXPECT_EQ(Bytes(events.begin(), events.end()), hex("01 02 03 04 05 06 07 08"));

    // The records of the last log reply, read through the site.
    listener.clear();
    // Type 20 model 1 reads two header values, so the two records arrive with first 0 and count 2.
    client.bound().repositoryManager().find(kHandle)->setPeerVersionInfo(VersionInfo(20, 1, "0100", 0));
    auto packet = makePacket(116,
        cat({le32(0), le32(2), le32(0x79453CD8), le32(12), textField("Reboot", 32), le32(0x7945BCD8),
            le32(34), textField("Login", 32)}));
    EXPECT_TRUE(type20.analyze(kHandle, *packet, client.bound()));
    SystemLogRecord record;
    // getSystemLogRecord takes the site number, not the handle, and reaches the repository bound
    // to that site.
    ASSERT_TRUE(client.getSystemLogRecord(kSite, 1, record));
    EXPECT_EQ(record.time, 0x7945BCD8u);
    EXPECT_EQ(record.logType, 34u);
    EXPECT_EQ(std::string(record.text), "Login");
    client.close();
}

TEST(ClientPacketValues, ForwardingGatesOfTheAdminClient)
{
    RecordingAdminListener listener;
    Marlix_AdminClient client;
    client.setListener(&listener);
    VersionInfo next;
    // Closed: only the status extension passes.
    client.onRemoteStatus(1);
    // On the closed client, onRemoteStatus, onSystemLogs, onCallbackEvent0 and onTransferProgress
    // reach no listener, and askReconnect answers false without consulting it.
    client.onSystemLogs(1, 0, 3);
    client.onStatusExtension(1);
    client.onCallbackEvent0(1);
    client.onTransferProgress(1, 3, 4);
    EXPECT_FALSE(client.askReconnect(1, VersionInfo(20, 1, "0100", 0), next));
    EXPECT_EQ(listener.calls(), (std::vector<std::string> {"onStatusExtension(1)"}));

    listener.clear();
    ASSERT_TRUE(client.open(4, 0, 8201, nullptr, VersionInfo::programVersion(), 5000));
    // Once open, onTransferProgress(1, 3, 4) reports 3 × 100 / 4 = 75. onReceivedFileComplete
    // becomes file-transfer state 1, and onFileTransferState246 becomes state 2.
    client.onSystemLogs(1, 7, 3);
    client.onTransferProgress(1, 3, 4);
    client.onReceivedFileComplete(1, 5000);
    client.onFileTransferState246(1);
    // No callback server was asked for: its events stay out.
    client.onCallbackEvent1(1);
    // Open, the listener is asked (the recording one answers false unless told otherwise).
    EXPECT_FALSE(client.askReconnect(1, VersionInfo(20, 1, "0100", 0), next));
    // askReconnect reaches the listener as shouldReconnect with the offered type 20 and model 1.
    EXPECT_EQ(listener.calls(),
        (std::vector<std::string> {"onSystemLogs(1,7,3)", "onTransferProgress(1,75)",
            "onFileTransferState(1,1)", "onFileTransferState(1,2)", "shouldReconnect(1,20,1)"}));
    // A listener without overrides refuses.
    AdminClientListener silent;
    EXPECT_FALSE(silent.shouldReconnect(1, VersionInfo(20, 1, "0100", 0), next));
    client.close();
}

TEST(ClientPacketValues, Packet281RecordsAreHeldWithNaturalAlignment)
{
    // Wire record, 111 bytes: u32 ×4, 3 × 16 bytes, u32 ×3, 8 bytes, u32 ×5, u8, u32, u8, u8.
    // Held in 116: three padding bytes before the u32 at 108, two at the end.
    class Listener : public RecordingAdminListener {
    public:
        // The records arrive in 116-byte slots; the override copies count × 116 bytes before
        // passing the call on.
        void onPacket281(i32 site, u32 count, const u8* records) override
        {
            held.assign(records, records + std::size_t(count) * 116);
            RecordingAdminListener::onPacket281(site, count, records);
        }
        Bytes held;
    };
    Bytes wire;
    // Record 0 holds the bytes 0 to 110 and record 1 the bytes from 0x80 upward, so every byte is
    // distinct within a record and the two records differ.
    for (int i = 0; i < 2 * 111; ++i)
        wire.push_back(u8(i < 111 ? i : 0x80 + (i - 111)));
    Listener listener;
    HandBoundClient client;
    client.setListener(&listener);
    ASSERT_TRUE(client.open(4, 0, 8201, nullptr, VersionInfo::programVersion(), 5000));
    client.bound().bind(1, 5000, VersionInfo(20, 1, "0100", 0));
    Type20AdminClientPacketAnalyzer analyzer;
    auto packet = makePacket(281, cat({le32(2), wire}));
    EXPECT_TRUE(analyzer.analyze(5000, *packet, client.bound()));
    EXPECT_EQ(listener.calls(), (std::vector<std::string> {"onPacket281(1,2,0)"}));
    ASSERT_EQ(listener.held.size(), 232u);
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        const u8* w = wire.data() + r * 111;
        const u8* h = listener.held.data() + r * 116;
        // Bytes 0–104 are copied directly. The u32 and two u8 at wire offsets 105–110 move to
        // 108–113, after three padding bytes.
        EXPECT_EQ(Bytes(h, h + 105), Bytes(w, w + 105));
        EXPECT_EQ(Bytes(h + 108, h + 114), Bytes(w + 105, w + 111));
    }
    // A count the payload cannot hold is refused.
    auto lying = makePacket(281, cat({le32(3), wire}));
    // Three records need 3 × 111 = 333 bytes, but only 222 are present.
    EXPECT_ANY_THROW(analyzer.analyze(5000, *lying, client.bound()));
    client.close();
}

TEST(ClientPacketValues, EventListBecomesAnEventLogWithItsCountTwice)
{
    // The converted block's header is (count, count): two values give first = count; the one-value
    // kinds give first 0. Each record carries the legacy code of its event type.
    struct Case {
        i32 type;
        i32 model;
        const char* call;
    };
    // Type 20 model 1 reads two header values, so first equals the count, 2. Type 4 model 2 (kind
    // 12) reads one and gives first 0.
    const Case cases[] = {{20, 1, "onEventLogs(1,2,2)"}, {4, 2, "onEventLogs(1,0,2)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        RecordingAdminListener listener;
        HandBoundClient client;
        client.setListener(&listener);
        ASSERT_TRUE(client.open(4, 0, 8201, nullptr, VersionInfo::programVersion(), 5000));
        client.bound().bind(1, 5001, VersionInfo(c.type, c.model, "0100", 0));
        DefaultAdminClientPacketAnalyzer analyzer;
        // The two events of types 100 and 300003 become legacy codes 3 and 23, as in the
        // event-code table.
        auto packet = makePacket(153, eventListPayload(2, {ZelEvent(100), ZelEvent(300003)}));
        EXPECT_TRUE(analyzer.analyze(5001, *packet, client.bound()));
        EXPECT_EQ(listener.calls(), (std::vector<std::string> {c.call}));
        EventLogRecord record;
        ASSERT_TRUE(client.getEventLogRecord(1, 0, record));
        EXPECT_EQ(record.eventType, 3);
        ASSERT_TRUE(client.getEventLogRecord(1, 1, record));
        EXPECT_EQ(record.eventType, 23);
        client.close();
    }
}

// ---- What goes on the wire to a recorder made by hand ----

TEST_F(ClientPacketValuesUtc, HelloLoginAndLogRequestsOnTheWire)
{
    HandRecorder recorder;
    ASSERT_NE(recorder.port(), 0);
    RecordingAdminListener listener;
    Marlix_AdminClient client;
    client.setListener(&listener);
    ASSERT_TRUE(client.open(4, 0, 8201, nullptr, VersionInfo::programVersion(), 5000));

    // The application's record of a site.
    RemoteSiteInfo info;
    const VersionInfo expected(6, 22000, "0100", 0);
    info.set("Remote Site", "127.0.0.1", "op", "abc", recorder.port(), 0, 0, "", 10088, 0, 0, 8300, 1,
        &expected, 0);
    // connect returns the site number, 0 for the first site; the 77 comes back in onConnected.
    const i32 site = client.connect(info, 77);
    ASSERT_EQ(site, 0);
    const std::optional<RemoteSiteInfo> kept = client.siteInfo(site);
    ASSERT_TRUE(kept);
    EXPECT_EQ(text(kept->_host), "127.0.0.1");
    EXPECT_EQ(kept->_adminPort, recorder.port());
    // After accept the client speaks first with a 21-byte kind-1 hello: type 0A and length 16,
    // holding four magic bytes, u32 6, u32 22000 (F0 55 00 00) and "0100" from the expected
    // version given to set.
    ASSERT_TRUE(recorder.accept());

    // Hello, kind 1: magic, type 6, protocol number 22000, "0100".
    EXPECT_EQ(recorder.read(21), hex("0A 10 00 00 00 14 8C 8C 19 06 00 00 00 F0 55 00 00 30 31 30 30"));
    // A recorder of type 7 model 3 answers with packet 20 (kind 2); it brings no product info, so
    // the login is the older one: user field and the scrambled password.
    ASSERT_TRUE(recorder.write(cat({head2(20, 16), hex("14 8C 8C 19 07 00 00 00 03 00 00 00 30 32 30 30")})));
    // readPacket2 reads one whole kind-2 packet, here the 26-byte legacy login, scrambled as in
    // the scramble test.
    EXPECT_EQ(recorder.readPacket2(),
        cat({head2(0, 26), textField("op", 16), hex("61 B1 01 ED 3C 8B DA 29 78 C7")}));
    // Packet 3 carrying u32 3 completes the login, and the listener then reports onConnected.
    ASSERT_TRUE(recorder.write(cat({head2(3, 4), le32(3)})));
    ASSERT_TRUE(listener.waitFor("onConnected"));
    EXPECT_EQ(listener.calls(), (std::vector<std::string> {"onConnected(0,77)"}));

    // System log: first page over 2024-03-15 10:20:30 to 11:20:30, then the next page.
    ASSERT_TRUE(client.requestSystemLog(site, 1710498030, 1710501630, 0, 1, 0));
    EXPECT_EQ(recorder.readPacket2(),
        cat({head2(115, 20), hex("D8 3C 45 79 D8 BC 45 79 00 00 00 00 00 00 00 00 01 00 00 00")}));
    ASSERT_TRUE(client.requestSystemLog(site, 0, 0, 1, 0, 0));
    EXPECT_EQ(recorder.readPacket2(),
        cat({head2(115, 20), hex("00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00")}));
    // A year the device cannot carry sends nothing.
    EXPECT_FALSE(client.requestSystemLog(site, 2019686400, 2019686500, 0, 1, 0));

    // Event log from -1 with three chosen types, then the next page without them.
    const u16 types[3] = {1, 100, 300};
    // The from value −1 goes out as FF FF FF FF and the to value is packed as 11:20:30; the filter
    // archive makes the payload 20 + 70 = 90.
    ASSERT_TRUE(client.requestEventLog(site, -1, 1710501630, 0, 1, 0, types, 3));
    const Bytes archive
        = cat({hex("47 91 56 63 01"), zeros(15), archiveItem(0, 0, 0, 58), archiveItem(1, 0, 0, 68),
            archiveItem(1, 7, 82, 4), le32(3), archiveItem(2, 12, 0, 6), hex("01 00 64 00 2C 01")});
    EXPECT_EQ(recorder.readPacket2(),
        cat({head2(112, 90), hex("FF FF FF FF D8 BC 45 79 00 00 00 00 00 00 00 00 01 00 00 00"), archive}));
    ASSERT_TRUE(client.requestEventLog(site, 0, 0, 1, 0, 0, nullptr, 0));
    EXPECT_EQ(recorder.readPacket2(),
        cat({head2(112, 20), hex("00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00")}));

    // Replies: type 7 model 3 reads two header values.
    listener.clear();
    // 88 = 8 + 2 × 40; type 7 model 3 reads two values, first 4 and count 2.
    ASSERT_TRUE(recorder.write(cat({head2(116, 88), le32(4), le32(2), le32(0x79453CD8), le32(21),
        textField("Disk full", 32), le32(0x7945BCD8), le32(1), textField("Power on", 32)})));
    ASSERT_TRUE(listener.waitFor("onSystemLogs"));
    EXPECT_EQ(listener.calls(), (std::vector<std::string> {"onSystemLogs(0,4,2)"}));
    SystemLogRecord record;
    ASSERT_TRUE(client.getSystemLogRecord(site, 0, record));
    EXPECT_EQ(record.time, 0x79453CD8u);
    EXPECT_EQ(record.logType, 21u);
    EXPECT_EQ(std::string(record.text), "Disk full");

    listener.clear();
    // 45 = 8 + 37, and the event type byte 64 is 100.
    ASSERT_TRUE(recorder.write(
        cat({head2(113, 45), le32(0), le32(1), le32(0x79453CD8), hex("64"), textField("Cam 3", 32)})));
    ASSERT_TRUE(listener.waitFor("onEventLogs"));
    EXPECT_EQ(listener.calls(), (std::vector<std::string> {"onEventLogs(0,0,1)"}));
    EventLogRecord event;
    ASSERT_TRUE(client.getEventLogRecord(site, 0, event));
    EXPECT_EQ(event.time, 0x79453CD8u);
    EXPECT_EQ(event.eventType, 100);
    EXPECT_EQ(std::string(event.text), "Cam 3");
    client.close();
}

TEST_F(ClientPacketValuesUtc, OlderRecorderMixesHeaderKindsOnTheWire)
{
    HandRecorder recorder;
    ASSERT_NE(recorder.port(), 0);
    RecordingAdminListener listener;
    Marlix_AdminClient client;
    client.setListener(&listener);
    ASSERT_TRUE(client.open(4, 0, 8201, nullptr, VersionInfo::programVersion(), 5000));
    RemoteSiteInfo info;
    const VersionInfo expected(6, 22000, "0100", 0);
    info.set("Remote Site", "127.0.0.1", "admin", "", recorder.port(), 0, 0, "", 10088, 0, 0, 8300, 1,
        &expected, 0);
    const i32 site = client.connect(info, 5);
    ASSERT_EQ(site, 0);
    ASSERT_TRUE(recorder.accept());
    // The hello is the same as for the newer recorder; the reply decides the packet kinds used
    // afterwards.
    EXPECT_EQ(recorder.read(21), hex("0A 10 00 00 00 14 8C 8C 19 06 00 00 00 F0 55 00 00 30 31 30 30"));

    // The older hello reply 10 in kind 1: 8 bytes, magic, type 1, model 1, "0312", 2 bytes.
    ASSERT_TRUE(recorder.write(cat({hex("0A 1A 00 00 00"), zeros(8),
        hex("14 8C 8C 19 01 00 00 00 01 00 00 00"), hex("30 33 31 32 00 00")})));
    // The login follows in kind 1; the empty password is ten encoded zero bytes.
    EXPECT_EQ(recorder.read(31),
        cat({hex("00 1A 00 00 00"), textField("admin", 16), hex("00 4F 9E ED 3C 8B DA 29 78 C7")}));
    // A kind-1 packet 3 of length 4 carrying 1 completes this login.
    ASSERT_TRUE(recorder.write(hex("03 04 00 00 00 01 00 00 00")));
    ASSERT_TRUE(listener.waitFor("onConnected"));

    // Status in kind 1, the log requests in kind 2.
    ASSERT_TRUE(client.requestStatus(site));
    // Status goes to this recorder in kind 1, type 3E (62) with no payload.
    EXPECT_EQ(recorder.read(5), hex("3E 00 00 00 00"));
    ASSERT_TRUE(client.requestSystemLog(site, 1710498030, 1710501630, 0, 1, 0));
    EXPECT_EQ(recorder.readPacket2(),
        cat({head2(115, 20), hex("D8 3C 45 79 D8 BC 45 79 00 00 00 00 00 00 00 00 01 00 00 00")}));
    ASSERT_TRUE(client.requestEventLog(site, 0, 0, 1, 0, 0, nullptr, 0));
    EXPECT_EQ(recorder.readPacket2(),
        cat({head2(112, 20), hex("00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00")}));

    // An event log in parts 220, each but the last acknowledged with 221 in kind 1, the last with 26.
    listener.clear();
    // The first part has flag 30 and two data bytes, so it is acknowledged with kind-1 221 (DD).
    ASSERT_TRUE(recorder.write(cat({head2(220, 3), hex("30 0A 0B")})));
    EXPECT_EQ(recorder.read(5), hex("DD 00 00 00 00"));
    // Flag 00 ends the log with one data byte and is acknowledged with 26 (1A). The total is 2 + 1
    // + 1 = 4.
    ASSERT_TRUE(recorder.write(cat({head2(220, 2), hex("00 0C")})));
    EXPECT_EQ(recorder.read(5), hex("1A 00 00 00 00"));
    ASSERT_TRUE(listener.waitFor("onEventLogComplete"));
    EXPECT_EQ(listener.calls(), (std::vector<std::string> {"onEventLogComplete(0,4)"}));
    client.close();
}

TEST(ClientPacketValues, PortChoiceAndHelloFormOfTheSiteRecord)
{
    RecordingAdminListener listener;
    Marlix_AdminClient client;
    client.setListener(&listener);
    ASSERT_TRUE(client.open(4, 0, 8201, nullptr, VersionInfo::programVersion(), 5000));
    const VersionInfo expected(6, 22000, "0100", 0);

    // The connect option asks for the alternate hello: 8 zero bytes, magic, 1, 1, "0400", 2 zero
    // bytes.
    {
        HandRecorder recorder;
        RemoteSiteInfo info;
        // The admin port is the recorder's and the watch port 1 goes unused, since the watch flag
        // is off; the final 1 is the connect option.
        info.set("Remote Site", "127.0.0.1", "op", "abc", recorder.port(), 1, 0, "", 10088, 0, 0, 2, 1,
            &expected, 1);
        ASSERT_GE(client.connect(info, 1), 0);
        ASSERT_TRUE(recorder.accept());
        EXPECT_EQ(recorder.read(31),
            cat({hex("0A 1A 00 00 00"), zeros(8),
                hex("14 8C 8C 19 01 00 00 00 01 00 00 00 30 34 30 30 00 00")}));
    }

    // Both port flags: the watch port wins; the alternate-port flag also leaves the hello out, so the
    // recorder speaks first and the next thing it hears is the login.
    {
        HandRecorder recorder;
        RemoteSiteInfo info;
        // The admin port is 1 and the watch port is the recorder's, so reaching the recorder
        // proves that the watch port was chosen.
        info.set("Remote Site", "127.0.0.1", "op", "abc", 1, recorder.port(), 0, "", 10088, 0, 0, 2, 1,
            &expected, 0);
        info._useWatchPort = 1;
        info._useAlternatePort = 1;
        ASSERT_GE(client.connect(info, 2), 0);
        ASSERT_TRUE(recorder.accept());
        // The recorder's packet 20 (type 7, model 3) is what draws the 26-byte legacy login.
        ASSERT_TRUE(
            recorder.write(cat({head2(20, 16), hex("14 8C 8C 19 07 00 00 00 03 00 00 00 30 32 30 30")})));
        EXPECT_EQ(recorder.readPacket2(),
            cat({head2(0, 26), textField("op", 16), hex("61 B1 01 ED 3C 8B DA 29 78 C7")}));
    }
    client.close();
}

TEST(ClientPacketValues, MultiPartSystemLogPacedByAcknowledgementsOnTheWire)
{
    HandRecorder recorder;
    RecordingAdminListener listener;
    Marlix_AdminClient client;
    client.setListener(&listener);
    ASSERT_TRUE(client.open(4, 0, 8201, nullptr, VersionInfo::programVersion(), 5000));
    RemoteSiteInfo info;
    const VersionInfo expected(6, 22000, "0100", 0);
    info.set("Remote Site", "127.0.0.1", "op", "abc", recorder.port(), 0, 0, "", 10088, 0, 0, 8300, 1,
        &expected, 0);
    const i32 site = client.connect(info, 3);
    ASSERT_GE(site, 0);
    ASSERT_TRUE(recorder.accept());
    // The hello is only checked for having arrived; its bytes match the earlier tests.
    ASSERT_TRUE(recorder.read(21));
    // A type-20 recorder without a hello archive: its product asks for no digest, so the older login.
    ASSERT_TRUE(recorder.write(cat({head2(20, 16), hex("14 8C 8C 19 14 00 00 00 01 00 00 00 30 31 30 30")})));
    // Packet 20 announces type 0x14 = 20, model 1. The client answers with the 26-byte legacy
    // login.
    EXPECT_EQ(recorder.readPacket2(),
        cat({head2(0, 26), textField("op", 16), hex("61 B1 01 ED 3C 8B DA 29 78 C7")}));
    ASSERT_TRUE(recorder.write(cat({head2(3, 4), le32(3)})));
    ASSERT_TRUE(listener.waitFor("onConnected"));
    listener.clear();

    // 137 announces 10 bytes; each part but the last is acknowledged with an empty 131.
    ASSERT_TRUE(recorder.write(cat({head2(137, 16), le32(0), le32(16), le32(0), le32(10)})));
    // Flag 00 with five data bytes gives 5 of 10 = 50 percent and draws an empty 131 (83).
    ASSERT_TRUE(recorder.write(cat({head2(130, 6), hex("00 01 02 03 04 05")})));
    EXPECT_EQ(recorder.readPacket2(), hex("28 36 83 00 00 00 00 00"));
    // Two more data bytes make 7, which is 70 percent, and draw another 131.
    ASSERT_TRUE(recorder.write(cat({head2(130, 3), hex("00 06 07")})));
    EXPECT_EQ(recorder.readPacket2(), hex("28 36 83 00 00 00 00 00"));
    // Flag 01 ends the log with 8 data bytes, reported as 9, and draws no acknowledgement.
    ASSERT_TRUE(recorder.write(cat({head2(130, 2), hex("01 08")})));
    ASSERT_TRUE(listener.waitFor("onLogInfo"));
    EXPECT_EQ(listener.calls(),
        (std::vector<std::string> {
            "onPacket137(0)", "onSystemLogProgress(0,50)", "onSystemLogProgress(0,70)", "onLogInfo(0,9)"}));
    // Nothing follows the last part: the next packet the recorder hears is the next request.
    ASSERT_TRUE(client.requestStatus(site));
    // Status in kind 2: type 101 carrying the byte 02.
    EXPECT_EQ(recorder.readPacket2(), hex("28 36 65 00 01 00 00 00 02"));
    client.close();
}

TEST(ClientPacketValues, HashedLoginWhenTheRecorderAsksForIt)
{
    // A type-2 video server of model code 50000 whose product asks for the digest (flag 1).
    std::unique_ptr<ZelProductInfo> product;
    // Searches the catalog for the row of type 2 and code 50000. If none is found, product stays
    // null, the dynamic_cast gives null and the ASSERT below stops the test.
    for (const CatalogRow& row : catalogRows()) {
        if (row.type == 2 && row.code == 50000) {
            product = row.create(0, ZelString("HAND"));
            break;
        }
    }
    auto* remote = dynamic_cast<ZelProductInfo_RemoteAccessable*>(product.get());
    ASSERT_NE(remote, nullptr);
    // _tag1 is the flag the comment above calls flag 1, which asks for the digest.
    remote->_remoteAccessableCaps._tag1 = true;
    // The hello archive lies after the 8-byte header and the 16 fixed bytes: its links count from
    // the packet's start.
    ZelMemoryStream stream(8192, true);
    // Twenty-four zero bytes stand for the 8-byte header and the 16 fixed bytes, so the archive's
    // absolute links match its place in packet 20. Only the bytes after them are sent.
    const Bytes lead(24, 0);
    stream.writeBytes(lead.data(), 24);
    ZelArchive archive;
    archive.attach(stream, true);
    archive.writeObject(2, *product);
    const Bytes helloArchive(stream.buffer() + 24, stream.buffer() + stream.size());

    HandRecorder recorder;
    RecordingAdminListener listener;
    Marlix_AdminClient client;
    client.setListener(&listener);
    ASSERT_TRUE(client.open(4, 0, 8201, nullptr, VersionInfo::programVersion(), 5000));
    RemoteSiteInfo info;
    const VersionInfo expected(6, 22000, "0100", 0);
    info.set("Remote Site", "127.0.0.1", "op", "abc", recorder.port(), 0, 0, "", 10088, 0, 0, 8300, 1,
        &expected, 0);
    ASSERT_GE(client.connect(info, 3), 0);
    ASSERT_TRUE(recorder.accept());
    ASSERT_TRUE(recorder.read(21));
    // The packet length is the 16 fixed bytes plus the archive.
    ASSERT_TRUE(recorder.write(cat({head2(20, 16 + u32(helloArchive.size())),
        hex("14 8C 8C 19 14 00 00 00 01 00 00 00 30 31 30 30"), helloArchive})));
    // Packet 1: the user field and the upper-case hexadecimal SHA-256 of "abc" filling the
    // 64-byte password field.
    const std::string digest = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
    // The hashed login is packet 1 with its 80-byte body, the digest's 64 characters leaving the
    // password field with no zero byte.
    EXPECT_EQ(recorder.readPacket2(),
        cat({head2(1, 80), textField("op", 16), Bytes(digest.begin(), digest.end())}));
    // A reply 3 carrying 1 is also taken as a completed login.
    ASSERT_TRUE(recorder.write(cat({head2(3, 4), le32(1)})));
    ASSERT_TRUE(listener.waitFor("onConnected"));
    client.close();
}
