// The common session's receive machine over a fake context, the disconnect-reason mapping, and
// the server session's hello, relay and login states.
#include "support/ByteVectors.h"
#include "support/OstrelUnitFacades.h"

#include "DeviceModel/Catalog/ProductInfoFactory.h"
#include "DeviceModel/ZelProductInfo_RemoteAccessable.h"
#include "Quarn/Ostrel/DisconnectReason.h"

#include <gtest/gtest.h>

namespace {

using namespace KestromTest;

Bytes text(const char* s)
{
    // The characters without the terminating NUL.
    return Bytes(s, s + std::strlen(s));
}

// Same kind-2 framing as in the facade tests: marker 0x3628, 16-bit type, 32-bit payload length.
Bytes kind2(u16 type, const Bytes& payload)
{
    return cat({le16(0x3628), le16(type), le32(static_cast<u32>(payload.size())), payload});
}

// Delivers every framed packet: (type, payload), and reads on.
class FramingSession : public CommonSession {
public:
    FramingSession()
        : CommonSession(nullptr, kMaxPayload)
        , context(*this)
    {
        setContext(&context);
        setChannel(0);
    }
    FakeContext context;
    std::vector<std::pair<i32, Bytes>> delivered;

    // Copies whatever payload remains. readBytes is skipped for an empty payload.
    void onPacket(Packet& packet) override
    {
        Bytes payload(packet.remains());
        if (!payload.empty())
            packet.readBytes(payload.data(), static_cast<u32>(payload.size()));
        delivered.emplace_back(packet.type(), payload);
        // Re-arms the receive; the back-to-back cases need it to read the second packet.
        postReceive();
    }
    PacketAnalyzer* packetAnalyzer() override { return nullptr; }
    void connectCompleted() override { }
    void connectionFailed() override { }
    void disconnected() override { }
    void sendComplete(i32, i32) override { }
    void handshakeCompleted() override { }
    void handshakeFailed() override { }
    void handshake2Completed() override { }
    void handshake2Failed() override { }
};

TEST(SessionReceive, FramesEveryHeaderKind)
{
    // Three hundred bytes of 0x5A. Each case expects the first `payload` bytes of it, so the empty
    // case compares an empty vector.
    const Bytes body(300, 0x5A);
    struct Case {
        const char* what;
        Bytes wire;
        i32 type;
        std::size_t payload;
    };
    const Case cases[] = {
        {"kind 1", cat({Bytes {0x07}, le32(300), body}), 7, 300},
        {"kind 2", kind2(0x1234, body), 0x1234, 300},
        {"kind 4", cat({hex("12 A4 00 01 02 01"), le32(300), hex("00 00"), body}), 0x0102, 300},
        {"kind 5", cat({hex("1F 6F 01 00 02 01"), le32(300), body}), 0x0102, 300},
        {"empty payload", kind2(21, {}), 21, 0},
    };
    for (const Case& c : cases) {
        // Chunks of 1, 5 and 64 bytes split the headers at every point. 1 << 20 feeds both packets
        // at once.
        for (std::size_t chunk : {std::size_t(1), std::size_t(5), std::size_t(64), std::size_t(1) << 20}) {
            FramingSession session;
            session.postReceive();
            // Two packets back to back: each is framed once.
            const Bytes twice = cat({c.wire, c.wire});
            // feed returns the bytes consumed, which must be all of them.
            EXPECT_EQ(session.context.feed(twice.data(), twice.size(), chunk), twice.size()) << c.what;
            ASSERT_EQ(session.delivered.size(), 2u) << c.what << " chunk " << chunk;
            for (const auto& [type, payload] : session.delivered) {
                EXPECT_EQ(type, c.type) << c.what;
                EXPECT_EQ(payload, Bytes(body.begin(), body.begin() + static_cast<long>(c.payload)))
                    << c.what;
            }
        }
    }
}

TEST(SessionReceive, Kind2HeaderArrivesInTwoSteps)
{
    FramingSession session;
    session.postReceive();
    const Bytes wire = kind2(9, text("abc"));
    // Only 5 of the 8 header bytes arrive. The session first arms 5, the length of a kind-1 header
    // (one type byte plus a 32-bit length), and then arms the 3 that complete a kind-2 header.
    session.context.feed(wire.data(), 5, 5);
    EXPECT_TRUE(session.context.lastResult);
    EXPECT_EQ(session.context.armedLengths, (std::vector<u32> {5, 3}));
    session.context.feed(wire.data() + 5, wire.size() - 5, 100);
    // After the header comes 3 for the "abc" payload, then 5 for the next header.
    EXPECT_EQ(session.context.armedLengths, (std::vector<u32> {5, 3, 3, 5}));
    ASSERT_EQ(session.delivered.size(), 1u);
    EXPECT_EQ(session.delivered[0].second, text("abc"));
}

TEST(SessionReceive, PayloadLimitIsInclusive)
{
    // 0xA00000 is accepted and one byte more is refused, so the limit is inclusive.
    for (u32 length : {0xA00000u, 0xA00001u}) {
        FramingSession session;
        session.postReceive();
        Bytes wire = cat({le16(0x3628), le16(5000), le32(length)});
        wire.resize(wire.size() + length, 0x11);
        session.context.feed(wire, 1 << 16);
        EXPECT_EQ(session.delivered.size(), length == 0xA00000u ? 1u : 0u) << length;
        EXPECT_EQ(session.context.disconnectAsked, length != 0xA00000u) << length;
    }
}

TEST(SessionReceive, AnAnnouncedLengthAloneAllocatesNothing)
{
    FramingSession session;
    session.postReceive();
    Bytes wire = cat({le16(0x3628), le16(5000), le32(0xA00000u)});
    wire.resize(wire.size() + 1000, 0x11);
    session.context.feed(wire, 1 << 16);
    EXPECT_TRUE(session.delivered.empty());
    // After an announced 0xA00000 and only 1000 bytes, capacity stays at most 20480, far below the
    // announced size.
    EXPECT_LE(session.context.largestCapacity, 20480u);
    // Room grows with the bytes that arrive.
    Bytes more(100000, 0x22);
    session.context.feed(more, 1 << 16);
    // The bound follows the bytes received: 2 * (8 + 1000 + 100000) + 10240 = 212256.
    EXPECT_LE(session.context.largestCapacity, 2u * (8u + 1000u + 100000u) + 10240u);
}

TEST(SessionReceive, ModeFourListedBodyComesInTwoParts)
{
    FramingSession session;
    session.setSecurityMode(4);
    session.postReceive();
    const Bytes body(3000, 0x33);
    session.context.feed(kind2(13, body), 1 << 16);
    // Header 5 + 3, then type 13's body in two parts, 1024 and 3000 - 1024 = 1976, then 5 for the
    // next header.
    EXPECT_EQ(session.context.armedLengths, (std::vector<u32> {5, 3, 1024, 1976, 5}));
    ASSERT_EQ(session.delivered.size(), 1u);
    EXPECT_EQ(session.delivered[0].second, body);
    // A type that is not listed takes one step even in mode 4.
    session.context.armedLengths.clear();
    session.context.feed(kind2(14, body), 1 << 16);
    // Type 14 starts from the 3 that finish the header, since the first 5 were armed after the
    // previous packet. Its 3000-byte body then takes one step.
    EXPECT_EQ(session.context.armedLengths, (std::vector<u32> {3, 3000, 5}));
}

TEST(SessionReceive, ACompletionNoStepWaitsForEndsTheSession)
{
    FramingSession session;
    // Receive state 9 is not one a receive step waits for.
    session.setReceiveState(9);
    // The completion is rejected with false and asks for a disconnect without delivering anything.
    EXPECT_FALSE(session.receiveComplete(0));
    EXPECT_TRUE(session.delivered.empty());
    EXPECT_TRUE(session.context.disconnectAsked);
}

TEST(DisconnectReasons, CodesMapAsTheTableSays)
{
    // Codes 1, 2, 26, 28, 29 and 31 pass through unchanged. The listed 10000-range codes map to
    // reasons; 10049 and 10065 both give 16. Every other code gives 0.
    const std::pair<i32, i32> table[] = {
        {1, 1},
        {2, 2},
        {26, 26},
        {28, 28},
        {29, 29},
        {31, 31},
        {10038, 20},
        {10049, 16},
        {10065, 16},
        {10050, 11},
        {10051, 12},
        {10053, 17},
        {10054, 14},
        {10060, 13},
        {10061, 10},
        {10064, 15},
        {0, 0},
        {-1, 0},
        {3, 0},
        {27, 0},
        {4, 0},
        {10048, 0},
        {10035, 0},
    };
    for (const auto& [code, reason] : table) {
        EXPECT_EQ(DisconnectReason::fromCode(code), reason) << code;
        FramingSession session;
        // The same mapping applies when the code reaches a session through errorOccurred.
        session.errorOccurred(code);
        EXPECT_EQ(session.disconnectReason(), reason) << code;
    }
    FramingSession first;
    first.errorOccurred(10054);
    first.errorOccurred(10060);
    // The first error kept wins: the later 10060 does not replace 14.
    EXPECT_EQ(first.disconnectReason(), 14);
}

// The hello from the program's own client: type 6, protocol number P, "0100".
Bytes helloFor(u32 protocol)
{
    // A fixed prefix, then the protocol number as a little-endian u32 and the four ASCII
    // characters "0100".
    return cat({hex("0A 10 00 00 00 14 8C 8C 19 06 00 00 00"), le32(protocol), text("0100")});
}

TEST(ServerSession, HelloRules)
{
    struct Case {
        i32 release;
        u32 protocol;
        u16 reply; // 20 accepted, 25 refused, 23 version query
    };
    // Release 0 accepts 1234 only. Release 150 queries 18000 and refuses 1234. Release 490 accepts
    // 22000 and refuses 18000. Release 999 accepts 1234.
    const Case cases[] = {
        {0, 18000, 25},
        {0, 1234, 20},
        {0, 22000, 25},
        {150, 18000, 23},
        {150, 1234, 25},
        {490, 22000, 20},
        {490, 18000, 25},
        {999, 1234, 20},
    };
    for (const Case& c : cases) {
        UnitServerFacade facade(c.release);
        facade.accept();
        // Fed in 4-byte chunks, so the hello is framed across splits.
        facade.context->feed(helloFor(c.protocol), 4);
        ASSERT_EQ(facade.context->sent.size(), 1u) << c.release << "/" << c.protocol;
        const Bytes& reply = facade.context->sent[0].bytes;
        // Bytes 2 and 3 are the little-endian type field of the kind-2 header.
        EXPECT_EQ(reply[2] | reply[3] << 8, c.reply) << c.release << "/" << c.protocol;
        // The send's tag carries the same reply type.
        EXPECT_EQ(facade.context->sent[0].tag, c.reply) << c.release << "/" << c.protocol;
        facade.context->completeSends();
        // A refused peer is closed once the refusal is written; the others wait.
        EXPECT_EQ(facade.context->disconnectAsked, c.reply == 25) << c.release << "/" << c.protocol;
    }
}

TEST(ServerSession, RefusalIsTheDefaultReply)
{
    UnitServerFacade facade;
    facade.accept();
    facade.context->feed(helloFor(22000));
    ASSERT_EQ(facade.context->sent.size(), 1u);
    // Without a release set, 22000 gets the default refusal, whole.
    EXPECT_EQ(facade.context->sent[0].bytes,
        hex("28 36 19 00 17 00 00 00 14 8C 8C 19 FF FF FF FF 00 00 00 00 04 00 30 31 30 30 00 FF FF FF FF"));
}

TEST(ServerSession, VersionAnswerDecides)
{
    for (const auto& [answer, accepted] :
        {std::pair<u32, bool> {18000, true}, std::pair<u32, bool> {19000, false}}) {
        UnitServerFacade facade(150);
        facade.accept();
        facade.context->feed(helloFor(18000));
        // Writing the version query moves the session to wait for its answer.
        facade.context->completeSends();
        EXPECT_EQ(facade.session()->serverState(), ServerSession::WaitingVersionReply);
        // Type 24 carries the peer's answer. Only 18000, the announced protocol, is accepted.
        facade.context->feed(kind2(24, le32(answer)));
        ASSERT_EQ(facade.context->sent.size(), 2u);
        const Bytes& reply = facade.context->sent[1].bytes;
        EXPECT_EQ(reply[2], 25);
        if (accepted) {
            // flag 1 and the release after the identity.
            EXPECT_EQ(Bytes(reply.begin() + 24, reply.begin() + 29), cat({Bytes {1}, le32(150)}));
            facade.context->completeSends();
            EXPECT_EQ(facade.session()->serverState(), ServerSession::WaitingLogin);
        } else {
            EXPECT_EQ(facade.session()->serverState(), ServerSession::Closing);
        }
    }
}

TEST(ServerSession, RelayHandshakeIsAnsweredThenTheHelloFollows)
{
    UnitServerFacade facade;
    facade.accept();
    ZelSkivProxyConnectionInfo relay;
    relay.setByte17(0xAB);
    relay.setText4(u"a");
    relay.setText16(u"a");
    relay.setText15(u"127.0.0.9");
    Packet hello;
    hello.begin(5500, Packet::PTYPE_NEW);
    ZelArchive archive;
    archive.attach(hello, true);
    archive.writeObject(1, relay);
    hello.finish(false);
    // The relay packet is fed in 7-byte chunks.
    facade.context->feed(Bytes(hello.buffer(), hello.buffer() + hello.packetLength()), 7);
    ASSERT_EQ(facade.context->sent.size(), 1u);
    EXPECT_EQ(
        facade.context->sent[0].bytes, hex("28 36 7D 15 0C 00 00 00 00 00 00 00 AB 00 00 00 00 00 00 00"));
    facade.context->completeSends();
    // Once the relay reply is written, the session waits for the hello again. The peer address now
    // comes from the relay info's text15.
    EXPECT_EQ(facade.session()->serverState(), ServerSession::WaitingHello);
    EXPECT_EQ(facade.session()->peerAddress().addressText(), ZelString(u"127.0.0.9"));
    facade.context->feed(helloFor(1234));
    // The hello after the relay is answered as usual, making the second send.
    EXPECT_EQ(facade.context->sent.size(), 2u);
}

TEST(ServerSession, ProxiedPeerAddressIsDottedTextOnly)
{
    struct Case {
        const char16_t* key4;
        const char16_t* key15;
        const char16_t* key16;
        const char16_t* address;
    };
    // Case 2: a dotted text16 replaces text15. Case 1: with text16 "x", text15 stands. Case 3: the
    // host name "host.invalid" leaves the address empty.
    const Case cases[] = {
        {u"x", u"127.0.0.9", u"x", u"127.0.0.9"},
        {u"x", u"127.0.0.9", u"127.0.0.8", u"127.0.0.8"},
        {u"x", u"127.0.0.9", u"host.invalid", u""},
    };
    for (const Case& c : cases) {
        UnitServerFacade facade;
        facade.accept();
        ZelSkivProxyConnectionInfo relay;
        relay.setText4(c.key4);
        relay.setText15(c.key15);
        relay.setText16(c.key16);
        Packet hello;
        hello.begin(5500, Packet::PTYPE_NEW);
        ZelArchive archive;
        archive.attach(hello, true);
        archive.writeObject(1, relay);
        hello.finish(false);
        facade.context->feed(Bytes(hello.buffer(), hello.buffer() + hello.packetLength()));
        EXPECT_EQ(facade.session()->peerAddress().addressText(), ZelString(c.address));
    }
}

TEST(ServerSession, LoginsAndTheirReplies)
{
    // The kind-2 length checks out: 5 + 11 + 10 = 26 = 0x1A.
    const Bytes legacyAbc = cat(
        {hex("28 36 00 00 1A 00 00 00"), text("admin"), Bytes(11, 0), hex("61 B1 01 ED 3C 8B DA 29 78 C7")});
    // The name is padded to 16 bytes and the password to 64: 5 + 11 + 3 + 61 = 80 = 0x50.
    const Bytes loginAbc
        = cat({hex("28 36 01 00 50 00 00 00"), text("admin"), Bytes(11, 0), text("abc"), Bytes(61, 0)});
    struct Case {
        const char* what;
        Bytes login;
        i32 result;
        i32 replyValue;
        u32 code;
    };
    // The reply code depends on the login result and the reply value together: 0 refuses, 3
    // accepts with 3, result 2 with value 5 gives 23, result 1 with value 5 gives 20.
    const Case cases[] = {
        {"refused by default", legacyAbc, 0, 0, 0},
        {"accepted 3", loginAbc, 3, 0, 3},
        {"accepted 2 with a reply value", loginAbc, 2, 5, 23},
        {"result 1 with a reply value", legacyAbc, 1, 5, 20},
    };
    for (const Case& c : cases) {
        UnitServerFacade facade;
        facade.loginResult = c.result;
        facade.setReplyValue(c.replyValue);
        const i32 handle = facade.accept();
        facade.context->feed(helloFor(1234));
        facade.context->completeSends();
        // The login is fed in 9-byte chunks.
        facade.context->feed(c.login, 9);
        // Both login forms reach checkLogin as the same "admin:abc".
        EXPECT_EQ(facade.logins, std::vector<std::string> {"admin:abc"}) << c.what;
        ASSERT_EQ(facade.context->sent.size(), 2u) << c.what;
        EXPECT_EQ(facade.context->sent[1].bytes, cat({hex("28 36 03 00 08 00 00 00"), le32(c.code), le32(0)}))
            << c.what;
        facade.context->completeSends();
        if (c.result == 0) {
            EXPECT_TRUE(facade.context->disconnectAsked) << c.what;
            facade.context->finishClose();
            // A refused login ends with reason 0 once the reply is written and the close finishes.
            EXPECT_EQ(facade.closed, (std::vector<std::pair<i32, i32>> {{handle, 0}})) << c.what;
            EXPECT_TRUE(facade.session()->isReleased()) << c.what;
        } else {
            EXPECT_EQ(facade.connected, std::vector<i32> {handle}) << c.what;
            EXPECT_EQ(facade.session()->state(), SessionState::Connected) << c.what;
            // After login, packets go to the analyzer in arrival order.
            facade.context->feed(kind2(128, le32(1)));
            facade.context->feed(kind2(133, {}));
            EXPECT_EQ(facade.analyzer.analyzed, (std::vector<i32> {128, 133})) << c.what;
        }
    }
}

TEST(ServerSession, LegacyLoginIsHashedWhenTheServerAsksForTheDigest)
{
    UnitServerFacade facade;
    for (const CatalogRow& row : catalogRows()) {
        auto product = row.create(0, ZelString(u"N"));
        if (auto* remote = dynamic_cast<ZelProductInfo_RemoteAccessable*>(product.get())) {
            remote->_remoteAccessableCaps._tag1 = true;
            facade.productInfo = std::move(product);
            break;
        }
    }
    // Fails fast if the catalog holds no remote-accessible product.
    ASSERT_NE(facade.productInfo, nullptr);
    facade.accept();
    facade.context->feed(helloFor(1234));
    facade.context->completeSends();
    facade.context->feed(cat(
        {hex("28 36 00 00 1A 00 00 00"), text("admin"), Bytes(11, 0), hex("61 B1 01 ED 3C 8B DA 29 78 C7")}));
    // With the digest asked for, the legacy login reaches checkLogin as the digest, not as "abc".
    EXPECT_EQ(facade.logins,
        std::vector<std::string> {"admin:BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"});
}

TEST(ServerSession, UnexpectedPacketsBeforeTheLogin)
{
    // Before the hello: dropped, and nothing more is read.
    UnitServerFacade early;
    early.accept();
    early.context->feed(kind2(21, le32(1)));
    EXPECT_TRUE(early.context->sent.empty());
    // Nothing is armed, so the session reads no further, yet no disconnect is asked.
    EXPECT_EQ(early.context->armed(), nullptr);
    EXPECT_FALSE(early.context->disconnectAsked);
    // Instead of the login: the session ends.
    UnitServerFacade late;
    late.accept();
    late.context->feed(helloFor(1234));
    late.context->completeSends();
    late.context->feed(kind2(21, le32(1)));
    EXPECT_TRUE(late.context->disconnectAsked);
    // A login shorter than its layout ends the session too.
    UnitServerFacade shortLogin;
    shortLogin.accept();
    shortLogin.context->feed(helloFor(1234));
    shortLogin.context->completeSends();
    // Only the 5-byte user arrives, shorter than the 80-byte login layout, so checkLogin is never
    // called.
    shortLogin.context->feed(kind2(1, text("admin")));
    EXPECT_TRUE(shortLogin.context->disconnectAsked);
    EXPECT_TRUE(shortLogin.logins.empty());
}

} // namespace
