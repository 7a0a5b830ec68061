// The server packet analyzer: replies and answers against bytes made by hand from the packet
// layouts, the parses of hello and logins (scrambled and hashed), and the decoding of client
// requests into the server facade's receive operations with exact and short payloads.
#include "support/DeviceClientTestKit.h"

#include "DeviceClient/ClientPacketAnalyzer.h"
#include "DeviceClient/MalformedPacketException.h"
#include "DeviceClient/ServerPacketAnalyzer.h"
#include "DeviceModel/ZelProductInfo_Orvath_Client.h"
#include "DeviceModel/ZelUPnPPortInquiry.h"
#include "Quarn/Ostrel/LoginCredentials.h"
#include "Quarn/Ostrel/ServerFacade.h"
#include "Quarn/Ostrel/ServerNetworkInfo.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace Tavo;
using namespace KestromTest;

namespace {

// Session handle passed to every analyze call; the recording facade drops the handle argument of
// each callback, so any value gives the same recorded lines.
constexpr i32 kHandle = 1000;

// Identity that every analyzer in this file is built with; its 6 and 1 reappear as the
// little-endian words 06 00 00 00 and 01 00 00 00 in the accepting hello replies' identity bytes.
const VersionInfo kCallbackIdentity(6, 1, u"0100", 0);

// Records every receive operation the analyzer calls as one line.
class RecordingServerFacade : public ServerFacade {
public:
    RecordingServerFacade()
        : ServerFacade(1, 0, nullptr, 30000)
    {
    }
    ~RecordingServerFacade() override { close(); }

    // One line per callback, in call order: the packet type, then its arguments. Tests that expect
    // a single decode also check the size is 1, so an extra or missing callback fails.
    std::vector<std::string> calls;
    // Returned by acceptsUpgradeEnd; the 1202 test shows that while it is false the analyzer never
    // reaches onUpgradeEnd.
    bool acceptEnd = false;

    // Session events are not recorded, so calls holds only the request callbacks and the unhandled
    // fallback.
    void onSessionConnected(i32) override { }
    void onSessionClosed(i32, i32, i32) override { }
    ServerSessionAnalyzer* packetAnalyzer() override { return nullptr; }
    const ZelProductInfo* ownProductInfo() override { return nullptr; }
    const ServerNetworkInfo* serverNetworkInfo() override { return nullptr; }
    // Packets the analyzer does not decode arrive here; only the type is kept, so type 99 with 120
    // bytes of payload records "unhandled 99".
    void onUnhandledPacket(i32, Packet& packet) override
    {
        add("unhandled " + std::to_string(packet.type()));
    }

    void onReceive133(i32) override { add("133"); }
    // Records all three words, so a 128 payload of 1, 2, 3 gives "128 1 2 3".
    void onReceive128(i32, const u32 (&v)[3]) override { add("128 " + nums({v[0], v[1], v[2]})); }
    // Keeps all 48 header bytes as hex, so a wrong offset for any one of them changes the line.
    void onUpgradeStartLegacy(i32, const u8 (&h)[48]) override { add("271 " + hexOf(h, 48)); }
    // Only the first and twelfth words are recorded; words 1 to 12 give "1201 1 12", which checks
    // both ends of the array.
    void onUpgradeStart(i32, const u32 (&v)[12]) override { add("1201 " + nums({v[0], v[11]})); }
    // Prints exactly length bytes after offset, length and the last flag; the expected lines show
    // "-" where no bytes are printed, as for a zero-length block.
    bool onUpgradeBlock(i32, u32 offset, u32 length, u8 last, const u8* bytes) override
    {
        add("1203 " + nums({offset, length, last}) + " " + hexOf(bytes, length));
        return true;
    }
    bool onUpgradeEnd(i32) override
    {
        add("1202");
        return true;
    }
    bool acceptsUpgradeEnd() override { return acceptEnd; }
    // Request callbacks carry no code, so file() puts 0 in the code slot, giving lines like "292
    // dir 0 01 02 03".
    void onRequestFileList(i32, const ZelString& n, u32 l, const u8* b) override { file("292", n, 0, l, b); }
    void onRequestFile(i32, const ZelString& n, u32 l, const u8* b) override { file("294", n, 0, l, b); }
    void onRequestDeleteFile(i32, const ZelString& n, u32 l, const u8* b) override
    {
        file("298", n, 0, l, b);
    }
    void onReceiveFile(i32, const ZelString& n, u32 l, const u8* b, bool flag, u32 l2, const u8* b2) override
    {
        // Name, first block, "last" or "more" from the flag, then the second block; 3 data bytes,
        // true and 1 extra byte give "295 a.bin 01 02 03 last 09".
        add("295 " + text(n) + " " + hexOf(b, l) + " " + (flag ? "last" : "more") + " " + hexOf(b2, l2));
    }
    // Error and ack callbacks put their own code in the slot, so a client error built with 103
    // records "296 e 103 -".
    void onFileError(i32, const ZelString& n, i32 c, u32 l, const u8* b) override { file("296", n, c, l, b); }
    void onReceiveFileAck(i32, const ZelString& n, i32 c, u32 l, const u8* b) override
    {
        file("297", n, c, l, b);
    }
    void onReceive252(i32, u32 v) override { add("252 " + std::to_string(v)); }
    void onReceive254(i32, u32 v) override { add("254 " + std::to_string(v)); }
    void onReceive256(i32) override { add("256"); }
    // Prints only the first three and the last three of the 148 bytes; with 0x11 fill and 0x99 at
    // index 147 that is "11 11 11 11 11 99", which checks the record's final byte.
    void onReceive264(i32, const u8 (&r)[148]) override
    {
        add("264 " + hexOf(r, 3) + " " + hexOf(r + 145, 3));
    }
    void onReceive26(i32, u8 v) override { add("26 " + std::to_string(v)); }
    // Records the byte and the list length only; the entries themselves are not compared.
    void onUPnPPortInquiry(i32, u8 v, const std::vector<ZelUPnPPortInquiry>& list) override
    {
        add("320 " + std::to_string(v) + " " + std::to_string(list.size()));
    }

private:
    void add(const std::string& line) { calls.push_back(line); }
    // Joins values with single spaces and no leading or trailing space; {1, 2, 3} gives "1 2 3".
    static std::string nums(std::initializer_list<u32> values)
    {
        std::string out;
        for (u32 v : values)
            out += (out.empty() ? "" : " ") + std::to_string(v);
        return out;
    }
    void file(const char* what, const ZelString& n, i32 code, u32 l, const u8* b)
    {
        add(std::string(what) + " " + text(n) + " " + std::to_string(code) + " " + hexOf(b, l));
    }
};

// Zero-padded 16-byte user field, the start of both login layouts; "admin" gives five name bytes
// then eleven zeros.
Bytes userField(const char* user)
{
    Bytes field(16, 0);
    std::copy(user, user + std::strlen(user), field.begin());
    return field;
}

} // namespace

// Each expected reply starts with the 8-byte header: 28 36, the type as a little-endian u16, then
// the payload length as a u32. For example 134 is 86 00 with length 0C, room for three u32
// arguments, and 1204 is B4 04.
TEST(ServerPacketAnalyzerBuild, FixedLayoutRepliesByHand)
{
    ServerPacketAnalyzer a(kCallbackIdentity);
    // One packet is reused by every case, so each build has to replace what the previous case
    // wrote; leftover bytes would break the exact comparison.
    Packet p;
    const u8 block[] = {0xAA, 0xBB};
    const struct {
        const char* name;
        std::function<bool()> build;
        Bytes expected;
    } cases[] = {
        {"refusing 25", [&] { return a.buildHelloReplyDefault(p); },
            hex("28 36 19 00 17 00 00 00 14 8C 8C 19 FF FF FF FF 00 00 00 00 04 00 30 31 30 30 00 FF FF FF "
                "FF")},
        {"login reply", [&] { return a.buildLoginReply(p, 3, 7); },
            hex("28 36 03 00 08 00 00 00 03 00 00 00 07 00 00 00")},
        {"version query", [&] { return a.buildVersionQuery(p); }, hex("28 36 17 00 00 00 00 00")},
        {"129", [&] { return a.buildPacket129(p); }, hex("28 36 81 00 00 00 00 00")},
        {"134", [&] { return a.buildPacket134(p, 1, 2, 0x01020304); },
            hex("28 36 86 00 0C 00 00 00 01 00 00 00 02 00 00 00 04 03 02 01")},
        {"1204", [&] { return a.buildUpgradeState(p, 2, 0x10); },
            hex("28 36 B4 04 08 00 00 00 02 00 00 00 10 00 00 00")},
        {"253 without object", [&] { return a.buildPacket253(p, 5, 9, nullptr); },
            hex("28 36 FD 00 05 00 00 00 05 00 00 00 09")},
        {"255", [&] { return a.buildPacket255(p, 0x0A0B0C0D, 1); },
            hex("28 36 FF 00 05 00 00 00 0D 0C 0B 0A 01")},
        {"257", [&] { return a.buildPacket257(p, 0xFE); }, hex("28 36 01 01 01 00 00 00 FE")},
        {"265", [&] { return a.buildPacket265(p, 65536); }, hex("28 36 09 01 04 00 00 00 00 00 01 00")},
        {"296", [&] { return a.buildFileError(p, u"a", -2, 2, block); },
            cat({hex("28 36 28 01 67 00 00 00"), archiveHeader(38), archiveItem(1, ZelArchive::PATH, 71, 48),
                archiveItem(1, ZelArchive::UINT16, 60, 2), hex("01 00"),
                archiveItem(2, ZelArchive::BINARY, 0, 1), hex("61"), archiveItem(2, ZelArchive::INT32, 85, 4),
                le32(0xFFFFFFFE), archiveItem(3, ZelArchive::UINT32, 99, 4), le32(2),
                archiveItem(4, ZelArchive::BINARY, 0, 2), hex("AA BB")})},
    };
    // The lambdas capture the analyzer and packet by reference, so each build writes into the
    // shared packet just before its bytes are compared.
    for (const auto& c : cases) {
        ASSERT_TRUE(c.build()) << c.name;
        EXPECT_EQ(packetBytes(p), c.expected) << c.name;
    }
    // With no object given, and with a length of 3 but no bytes, these builders report failure
    // instead of writing a reply.
    EXPECT_FALSE(a.buildConfiguration(p, nullptr));
    EXPECT_FALSE(a.buildReceiveFileAck(p, u"x", 0, 3, nullptr));
}

// Accepting replies carry a 16-byte identity; the extended form adds a flag byte 01 and 1000 as E8
// 03 00 00. After that comes an archive holding the network info as item 1, the product as item 2
// only when one is given, and never item 3.
TEST(ServerPacketAnalyzerBuild, AcceptingHelloRepliesCarryIdentityThenArchive)
{
    ServerPacketAnalyzer a(kCallbackIdentity);
    ServerNetworkInfo network;
    network.setSecurityMode(0);
    // The case list keeps a pointer to this product; it stays alive for the whole loop.
    const ZelProductInfo_Orvath_Client own = ZelProductInfo_Orvath_Client::programIdentity();
    const Bytes identity = hex("14 8C 8C 19 06 00 00 00 01 00 00 00 30 31 30 30");

    struct Case {
        const char* name;
        bool extended;
        const ZelProductInfo* product;
        u16 type;
        Bytes afterIdentity;
    };
    const Case cases[] = {
        {"20 with product", false, &own, 20, {}},
        {"20 network only", false, nullptr, 20, {}},
        {"25 with flag", true, &own, 25, hex("01 E8 03 00 00")},
    };
    for (const Case& c : cases) {
        Packet p;
        ASSERT_TRUE(c.extended ? a.buildHelloReplyEx(p, 1, 1000, &network, c.product, nullptr)
                               : a.buildHelloReply(p, &network, c.product, nullptr))
            << c.name;
        const Bytes bytes = packetBytes(p);
        const Bytes prefix
            = cat({hex("28 36"), le16(c.type), le32(p.payloadLength()), identity, c.afterIdentity});
        ASSERT_GE(bytes.size(), prefix.size()) << c.name;
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + prefix.size()), prefix) << c.name;

        // Seek positions count from the packet start, so the prefix size, header included, puts
        // the read position at the archive's first byte.
        p.seek(static_cast<u32>(prefix.size()));
        ZelArchive archive;
        archive.attach(p, false);
        ServerNetworkInfo read;
        EXPECT_TRUE(archive.readObject(1, read)) << c.name;
        EXPECT_EQ(archive.hasItem(2), c.product != nullptr) << c.name;
        EXPECT_FALSE(archive.hasItem(3)) << c.name;
    }
}

TEST(ServerPacketAnalyzerParse, LoginsHelloAndVersion)
{
    ServerPacketAnalyzer a(kCallbackIdentity);
    // Ten scrambled bytes that the legacy parse turns into "abc", as the checks below show.
    const Bytes scrambledAbc = hex("61 B1 01 ED 3C 8B DA 29 78 C7");

    LoginCredentials plain;
    a.parseLegacyLogin(plain, *makePacket(0, cat({userField("admin"), scrambledAbc})), false);
    EXPECT_STREQ(plain.user(), "admin");
    EXPECT_STREQ(plain.password(), "abc");

    LoginCredentials hashed;
    // With the hash flag the same bytes yield a 64-character uppercase hex string instead of the
    // plain text.
    a.parseLegacyLogin(hashed, *makePacket(0, cat({userField("admin"), scrambledAbc})), true);
    EXPECT_STREQ(hashed.password(), "BA7684446E0BCB012D62784FB209533A2F64ABB3F60A81CB822C81F7BB11AE55");

    LoginCredentials empty;
    // Ten password bytes led by 00 give an empty password.
    a.parseLegacyLogin(
        empty, *makePacket(0, cat({userField("u"), hex("00 4F 9E ED 3C 8B DA 29 78 C7")})), false);
    EXPECT_STREQ(empty.password(), "");

    // The newer login carries a 64-byte password field after the 16-byte user; "pw" followed by 62
    // zeros reads back as "pw".
    Bytes password(64, 0);
    password[0] = 'p';
    password[1] = 'w';
    LoginCredentials login;
    a.parseLogin(login, *makePacket(1, cat({userField("operator"), password})));
    EXPECT_STREQ(login.user(), "operator");
    EXPECT_STREQ(login.password(), "pw");

    VersionInfo peer;
    // A hello payload is 16 bytes: four fixed bytes, type and model as little-endian u32s, then
    // four version characters; 14 00 00 00 is 20 and D2 04 00 00 is 1234.
    a.parseHello(peer, *makePacket(10, hex("14 8C 8C 19 14 00 00 00 D2 04 00 00 30 33 31 32")));
    EXPECT_EQ(peer._type, 20);
    EXPECT_EQ(peer._model, 1234);
    EXPECT_EQ(peer._version.toUtf8(), "0312");

    u32 protocol = 0;
    a.parseU32(protocol, *makePacket(24, le32(22000)));
    EXPECT_EQ(protocol, 22000u);
}

TEST(ServerPacketAnalyzerParse, ShortPayloadsThrowAndNeverReadStaleBytes)
{
    ServerPacketAnalyzer a(kCallbackIdentity);
    // A long packet first, so the buffer holds bytes past each short payload.
    Packet p;
    // Fills 200 bytes of 0x41, which stay in the buffer when the shorter payloads are written over
    // them.
    fillPacket(p, 1, Bytes(200, 0x41));
    const struct {
        const char* name;
        u16 type;
        std::size_t length;
        std::function<void(Packet&)> parse;
    } cases[] = {
        {"hello", 10, 15,
            [&](Packet& q) {
                VersionInfo v;
                a.parseHello(v, q);
            }},
        {"u32", 24, 3,
            [&](Packet& q) {
                u32 v;
                a.parseU32(v, q);
            }},
        {"legacy login", 0, 25,
            [&](Packet& q) {
                LoginCredentials c;
                a.parseLegacyLogin(c, q, false);
            }},
        {"login", 1, 79,
            [&](Packet& q) {
                LoginCredentials c;
                a.parseLogin(c, q);
            }},
    };
    for (const auto& c : cases) {
        // Each payload is one byte under its layout: hello 16, u32 4, legacy login 26 (16 user
        // plus 10), login 80 (16 plus 64). The 0x41 bytes left past the end mean a parse that read
        // by buffer size rather than payload length would succeed instead of throwing.
        fillPacket(p, c.type, Bytes(c.length, 0x30));
        EXPECT_THROW(c.parse(p), MalformedPacketException) << c.name;
    }
}

TEST(ServerPacketAnalyzerDecode, FixedLayoutRequests)
{
    ServerPacketAnalyzer a(kCallbackIdentity);
    // Bytes 0 to 47 in order, so any misplaced byte changes the recorded hex.
    Bytes header48(48);
    for (std::size_t i = 0; i < 48; ++i)
        header48[i] = static_cast<u8>(i);
    Bytes record148(148, 0x11);
    record148[147] = 0x99;
    Bytes values1201;
    // Twelve little-endian words 1 to 12, 48 bytes in all.
    for (u32 i = 1; i <= 12; ++i)
        values1201 = cat({values1201, le32(i)});

    const struct {
        u16 type;
        Bytes payload;
        std::string call;
    } cases[] = {
        {128, cat({le32(1), le32(2), le32(3)}), "128 1 2 3"},
        {133, {}, "133"},
        {252, le32(77), "252 77"},
        {254, le32(0xFFFFFFFF), "254 4294967295"},
        {256, {}, "256"},
        {264, record148, "264 11 11 11 11 11 99"},
        {271, header48, "271 " + hexOf(header48.data(), 48)},
        {1201, values1201, "1201 1 12"},
        {1203, cat({le32(51200), le32(3), hex("01 AA BB CC")}), "1203 51200 3 1 AA BB CC"},
        {1203, cat({le32(0), le32(0), hex("00")}), "1203 0 0 0 -"},
        {99, Bytes(120, 1), "unhandled 99"},
        {4242, {}, "unhandled 4242"},
    };
    // A fresh facade per case keeps each case's calls separate. Both unhandled types also return
    // true from analyze.
    for (const auto& c : cases) {
        RecordingServerFacade facade;
        ASSERT_TRUE(a.analyze(kHandle, *makePacket(c.type, c.payload), facade)) << c.type;
        ASSERT_EQ(facade.calls.size(), 1u) << c.type;
        EXPECT_EQ(facade.calls[0], c.call) << c.type;
    }
    // Each of these short by one byte, and a block longer than what arrived.
    const struct {
        u16 type;
        std::size_t length;
    } shorts[] = {{128, 11}, {252, 3}, {264, 139}, {271, 47}, {1201, 47}, {1203, 8}};
    // A short packet throws before any callback runs, so calls stays empty.
    for (const auto& s : shorts) {
        RecordingServerFacade facade;
        EXPECT_THROW(
            a.analyze(kHandle, *makePacket(s.type, Bytes(s.length, 1)), facade), MalformedPacketException)
            << s.type;
        EXPECT_TRUE(facade.calls.empty()) << s.type;
    }
    RecordingServerFacade facade;
    // The block header claims 4 bytes but only 3 follow (9 + 4 = 13 needed, 12 sent), so analyze
    // throws.
    EXPECT_THROW(a.analyze(kHandle, *makePacket(1203, cat({le32(0), le32(4), hex("01 AA BB CC")})), facade),
        MalformedPacketException);
}

// An empty 1202 reaches onUpgradeEnd only when acceptsUpgradeEnd returns true; analyze's result is
// not checked here.
TEST(ServerPacketAnalyzerDecode, UpgradeEndOnlyWhenAccepted)
{
    ServerPacketAnalyzer a(kCallbackIdentity);
    RecordingServerFacade refusing;
    a.analyze(kHandle, *makePacket(1202, {}), refusing);
    EXPECT_TRUE(refusing.calls.empty());
    RecordingServerFacade accepting;
    accepting.acceptEnd = true;
    a.analyze(kHandle, *makePacket(1202, {}), accepting);
    EXPECT_EQ(accepting.calls, std::vector<std::string> {"1202"});
}

// Requests are built by the client analyzer, so decoding is checked against the client's own
// archive layout rather than hand-made bytes. A null block with length 0 records "-", and a length
// of 1 over three data bytes takes only 01.
TEST(ServerPacketAnalyzerDecode, FileArchivesAsTheClientBuildsThem)
{
    ServerPacketAnalyzer a(kCallbackIdentity);
    ClientPacketAnalyzer client;
    const u8 data[] = {1, 2, 3};
    const u8 extra[] = {9};
    const struct {
        const char* name;
        std::function<bool(Packet&)> build;
        std::string call;
    } cases[] = {
        {"292", [&](Packet& p) { return client.buildRequestFileList(p, u"dir", 3, data); },
            "292 dir 0 01 02 03"},
        {"294", [&](Packet& p) { return client.buildRequestFile(p, u"f.bin", 0, nullptr); }, "294 f.bin 0 -"},
        {"298", [&](Packet& p) { return client.buildRequestDeleteFile(p, u"old", 1, data); }, "298 old 0 01"},
        {"295", [&](Packet& p) { return client.buildFile(p, u"a.bin", 3, data, true, 1, extra); },
            "295 a.bin 01 02 03 last 09"},
        {"295 empty", [&](Packet& p) { return client.buildFile(p, u"a.bin", 0, nullptr, false, 0, nullptr); },
            "295 a.bin - more -"},
        {"296", [&](Packet& p) { return client.buildFileError(p, u"e", 103, 0, nullptr); }, "296 e 103 -"},
        {"297", [&](Packet& p) { return client.buildReceiveFileAck(p, u"k", 0, 2, data); }, "297 k 0 01 02"},
    };
    for (const auto& c : cases) {
        Packet p;
        ASSERT_TRUE(c.build(p)) << c.name;
        RecordingServerFacade facade;
        ASSERT_TRUE(a.analyze(kHandle, p, facade)) << c.name;
        ASSERT_EQ(facade.calls.size(), 1u) << c.name;
        EXPECT_EQ(facade.calls[0], c.call) << c.name;
    }
}

// A 295 archive written by hand whose item 2 claims 1000 bytes while item 3 holds 3. Any exception
// type passes, but no callback may run first.
TEST(ServerPacketAnalyzerDecode, FileBlockWhoseLengthItemLiesIsRefused)
{
    ServerPacketAnalyzer a(kCallbackIdentity);
    const u8 data[] = {1, 2, 3};
    auto packet = std::make_unique<Packet>();
    packet->begin(295, Packet::PTYPE_NEW);
    ZelArchive archive;
    archive.attach(*packet, true);
    archive.writeObject(1, ZelString(u"a"));
    archive.writeUInt32(2, 1000);
    archive.writeBinary(3, data, 3);
    archive.writeBool(4, true);
    archive.writeUInt32(5, 0);
    packet->finish(false);
    RecordingServerFacade facade;
    EXPECT_ANY_THROW(a.analyze(kHandle, *packet, facade));
    EXPECT_TRUE(facade.calls.empty());
}

namespace {

// Starts a packet of the given type, lets the caller write archive items, then finishes it; the
// same begin, attach, write, finish order as the hand-made 295 packet.
std::unique_ptr<Packet> archivePacket(u16 type, const std::function<void(ZelArchive&)>& write)
{
    auto packet = std::make_unique<Packet>();
    packet->begin(type, Packet::PTYPE_NEW);
    ZelArchive archive;
    archive.attach(*packet, true);
    write(archive);
    packet->finish(false);
    return packet;
}

} // namespace

TEST(ServerPacketAnalyzerDecode, ArchivedRequests)
{
    ServerPacketAnalyzer a(kCallbackIdentity);
    // Two default-built entries; the facade records only how many arrive.
    const std::vector<ZelUPnPPortInquiry> two(2);
    const struct {
        const char* name;
        std::unique_ptr<Packet> packet;
        std::string call;
    } cases[] = {
        {"26", archivePacket(26, [](ZelArchive& ar) { ar.writeUInt8(1, 7); }), "26 7"},
        {"320 without list", archivePacket(320, [](ZelArchive& ar) { ar.writeUInt8(1, 1); }), "320 1 0"},
        {"320 with list",
            archivePacket(320,
                [&](ZelArchive& ar) {
                    ar.writeUInt8(1, 2);
                    ar.writeObjects(2, two.begin(), two.end());
                }),
            "320 2 2"},
    };
    for (const auto& c : cases) {
        RecordingServerFacade facade;
        ASSERT_TRUE(a.analyze(kHandle, *c.packet, facade)) << c.name;
        EXPECT_EQ(facade.calls, std::vector<std::string> {c.call}) << c.name;
    }
}

// Byte 2 is the low byte of the type: 0x25 for the file list reply, 0x2B for the delete result.
// Item 2 appears only when names are given, and item 4 only when the length is nonzero.
TEST(ServerPacketAnalyzerBuild, FileListAndDeleteResultWriteOptionalItemsOnlyWhenGiven)
{
    ServerPacketAnalyzer a(kCallbackIdentity);
    const u8 data[] = {5, 6};
    struct Case {
        const char* name;
        bool list;
        u32 length;
    };
    for (const Case& c : {Case {"empty", false, 0}, Case {"full", true, 2}}) {
        Packet p;
        std::vector<ZelString> names;
        if (c.list)
            names = {u"x", u"y"};
        ASSERT_TRUE(a.buildResponseFileList(p, u"dir", names, c.length, data));
        EXPECT_EQ(packetBytes(p).at(2), 0x25) << c.name;
        // Skips the 8-byte header to reach the archive.
        p.seek(8);
        ZelArchive archive;
        archive.attach(p, false);
        EXPECT_EQ(archive.hasItem(2), c.list) << c.name;
        EXPECT_EQ(archive.hasItem(4), c.length != 0) << c.name;

        Packet q;
        ASSERT_TRUE(a.buildResponseDeleteFileResult(q, u"f", 1, c.length, data));
        EXPECT_EQ(packetBytes(q).at(2), 0x2B) << c.name;
        q.seek(8);
        ZelArchive result;
        result.attach(q, false);
        i32 code = 0;
        // Item 2 of the delete result carries the code 1 passed to the builder, whatever the
        // length.
        EXPECT_TRUE(result.readInt32(2, code));
        EXPECT_EQ(code, 1);
        EXPECT_EQ(result.hasItem(4), c.length != 0) << c.name;
    }
}
