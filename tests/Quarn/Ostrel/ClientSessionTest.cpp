// The client session against a fake context: hello bytes, hello replies, the login form and
// the login reply, the relay answer, and the reason each failure ends with.
#include "support/ByteVectors.h"
#include "support/OstrelUnitFacades.h"

#include "DeviceModel/Catalog/ProductInfoFactory.h"
#include "DeviceModel/Catalog/RecorderFamiliesB.h"
#include "DeviceModel/ZelProductInfo_RemoteAccessable.h"
#include "Quarn/Ostrel/NullPacketAnalyzerException.h"

#include <gtest/gtest.h>

namespace {

using namespace KestromTest;

// Every test connects with these arguments; the login tests below find "admin" and "abc" in the
// login bytes, so the third and fourth arguments reach the login form.
ConnectInfo connectInfo(const VersionInfo& target = VersionInfo(2, 150, u"1203", 0))
{
    return ConnectInfo(u"127.0.0.1", 1, u"admin", u"abc", target, 0, 0, 0, 0, 0);
}

// Frames a payload behind an 8-byte header: the 16-bit marker 0x3628, the 16-bit packet type, then
// the 32-bit payload length. For example, kind2(3, le32(1)) gives 28 36 03 00 04 00 00 00 01 00 00
// 00.
Bytes kind2(u16 type, const Bytes& payload)
{
    return cat({le16(0x3628), le16(type), le32(static_cast<u32>(payload.size())), payload});
}

// std::strlen stops before the terminating NUL, so no zero byte is added; cases that need padding
// append Bytes(n, 0) themselves.
Bytes text(const char* s)
{
    return Bytes(s, s + std::strlen(s));
}

// The peer closes the connection as the dispatcher would report it.
void peerCloses(UnitClientFacade& facade)
{
    // Closure reasons reach facade.closed only after this call, so every test that checks closed
    // calls it first.
    facade.context->finishClose();
}

// For each case a fresh facade is started and connectCompleted is called. That call must write
// exactly one packet, the hello, with selector 1 and tag 0.
TEST(ClientSession, HelloBytesFollowTheLayouts)
{
    struct Case {
        const char* what;
        VersionInfo target;
        u8 alternate;
        Bytes wire;
    };
    const Case cases[] = {
        {"standard, protocol of OEM code 150", VersionInfo(2, 150, u"1203", 150), 0,
            hex("0A 10 00 00 00 14 8C 8C 19 02 00 00 00 50 46 00 00 31 32 30 33")},
        {"standard, a model without OEM code is sent as it is", VersionInfo(2, 150, u"1203", 0), 0,
            hex("0A 10 00 00 00 14 8C 8C 19 02 00 00 00 96 00 00 00 31 32 30 33")},
        {"the program's own identity", VersionInfo(6, 22000, u"0100", 0), 0,
            hex("0A 10 00 00 00 14 8C 8C 19 06 00 00 00 F0 55 00 00 30 31 30 30")},
        {"alternate", VersionInfo(2, 150, u"1203", 0), 1,
            hex("0A 1A 00 00 00 00 00 00 00 00 00 00 00 14 8C 8C 19 01 00 00 00 01 00 00 00 30 34 30 30 00 "
                "00")},
        {"short version text padded", VersionInfo(2, 150, u"12", 150), 0,
            hex("0A 10 00 00 00 14 8C 8C 19 02 00 00 00 50 46 00 00 31 32 00 00")},
    };
    for (const Case& c : cases) {
        UnitClientFacade facade;
        ConnectInfo info = connectInfo(c.target);
        // Only the "alternate" case sets 1, and its wire differs from the standard layout in both
        // length and field order.
        info.setAlternateHello(c.alternate);
        facade.start(info);
        facade.session()->connectCompleted();
        ASSERT_EQ(facade.context->sent.size(), 1u) << c.what;
        EXPECT_EQ(facade.context->sent[0].bytes, c.wire) << c.what;
        EXPECT_EQ(facade.context->sent[0].selector, 1) << c.what;
        EXPECT_EQ(facade.context->sent[0].tag, 0) << c.what;
    }
}

// With the hello skipped, connectCompleted sends nothing and moves straight to waiting for the
// peer, with a receive already armed.
TEST(ClientSession, SkipHelloWaitsForThePeer)
{
    UnitClientFacade facade;
    ConnectInfo info = connectInfo();
    info.setSkipHello(1);
    facade.start(info);
    facade.session()->connectCompleted();
    EXPECT_TRUE(facade.context->sent.empty());
    EXPECT_EQ(facade.session()->clientState(), ClientSession::WaitingHelloReply);
    EXPECT_NE(facade.context->armed(), nullptr);
}

// Each refused reply must make the session ask for a non-graceful disconnect. Once the peer close
// is reported, exactly one closure carries the reason, and the session ends released and Idle.
TEST(ClientSession, RefusedHelloRepliesEndWithTheirReasons)
{
    // The same four bytes, 14 8C 8C 19, appear in every hello wire above.
    const Bytes magic = le32(0x198C8C14);
    struct Case {
        const char* what;
        Bytes reply;
        i32 reason;
    };
    const Case cases[] = {
        {"packet 9", kind2(9, {}), 2},
        {"packet 20 from a negative type", kind2(20, cat({magic, le32(0xFFFFFFFF), le32(0), text("0100")})),
            3},
        {"refusing packet 25 of the callback server",
            hex("28 36 19 00 17 00 00 00 14 8C 8C 19 FF FF FF FF 00 00 00 00 04 00 30 31 30 30 00 FF FF FF "
                "FF"),
            3},
        {"legacy reply from a peer of type 2",
            cat({hex("0A 1A 00 00 00"), Bytes(8, 0), magic, le32(2), le32(5), text("0512"), Bytes(2, 0)}), 4},
        {"packet 20 with a bad magic", kind2(20, cat({le32(0x12345678), le32(2), le32(5), text("0100")})), 4},
        {"no analyzer for the peer", kind2(20, cat({magic, le32(2), le32(5), text("0100")})), 3},
        {"packet 20 shorter than its layout", kind2(20, cat({magic, le32(2)})), 2},
    };
    for (const Case& c : cases) {
        UnitClientFacade facade;
        // The case is picked by its text, so renaming "no analyzer for the peer" silently turns
        // the analyzer back on for it.
        facade.offerAnalyzer = std::string(c.what) != "no analyzer for the peer";
        // The returned handle is what the closure entry must carry beside the reason.
        const i32 handle = facade.startToHelloReply(connectInfo());
        facade.context->feed(c.reply, 3);
        EXPECT_TRUE(facade.context->disconnectAsked) << c.what;
        EXPECT_FALSE(facade.context->gracefulClose) << c.what;
        peerCloses(facade);
        ASSERT_EQ(facade.closed.size(), 1u) << c.what;
        EXPECT_EQ(facade.closed[0], std::make_pair(handle, c.reason)) << c.what;
        EXPECT_TRUE(facade.session()->isReleased()) << c.what;
        EXPECT_EQ(facade.session()->clientState(), ClientSession::Idle) << c.what;
    }
}

// Header type 0x19 (25) with a length of 0x17 (23). After the magic come FF FF FF FF (type -1) and
// four zero bytes, then the 16-bit length 04 00 that must be skipped before the text "0100".
TEST(ClientSession, RefusingReply25SkipsTheLengthBeforeTheText)
{
    UnitClientFacade facade;
    facade.startToHelloReply(connectInfo());
    // Observed before the close releases the session.
    facade.context->feed(
        hex("28 36 19 00 17 00 00 00 14 8C 8C 19 FF FF FF FF 00 00 00 00 04 00 30 31 30 30 00 FF FF FF FF"));
    // The copy is taken before any peerCloses call, while the session still holds the peer
    // version.
    const VersionInfo peer = facade.session()->peerVersionCopy();
    EXPECT_EQ(peer._type, -1);
    EXPECT_EQ(peer._version, ZelString(u"0100"));
}

// The legacy reply is the 5-byte header 0A 1A 00 00 00, eight zero bytes, the magic, type 1, model
// 5, the text "0512" and two zero bytes. The session records the model as 3.
TEST(ClientSession, LegacyReplyFromVersionFourOnIsModelThree)
{
    UnitClientFacade facade;
    facade.startToHelloReply(connectInfo());
    facade.context->feed(cat(
        {hex("0A 1A 00 00 00"), Bytes(8, 0), le32(0x198C8C14), le32(1), le32(5), text("0512"), Bytes(2, 0)}));
    const VersionInfo peer = facade.session()->peerVersionCopy();
    EXPECT_EQ(peer._type, 1);
    EXPECT_EQ(peer._model, 3);
    // Logged in with the legacy header after a legacy reply.
    ASSERT_EQ(facade.context->sent.size(), 2u);
    EXPECT_EQ(facade.context->sent[1].bytes[0], 0x00);
    // The 26-byte body is "admin" (5 bytes), 11 zero bytes and 10 scrambled password bytes, as in
    // the legacy login case further down.
    EXPECT_EQ(facade.context->sent[1].bytes.size(), 5u + 26u);
}

// An older peer's hello reply carries no product info: the session builds one from the
// announced version, and none for a version the model tables do not know.
TEST(ClientSession, OlderPeerGetsTheProductInfoOfItsVersion)
{
    struct Case {
        const char* what;
        i32 model;
        const char* version;
        bool known;
    };
    const Case cases[] = {
        {"type 1 model 5 from version 4 on is model 3", 5, "0512", true},
        {"type 1 model 2 is not in the tables", 2, "0100", false},
    };
    // The reply is the legacy layout again, with only the model and the version text varying per
    // case.
    for (const Case& c : cases) {
        UnitClientFacade facade;
        facade.startToHelloReply(connectInfo());
        facade.context->feed(cat({hex("0A 1A 00 00 00"), Bytes(8, 0), le32(0x198C8C14), le32(1),
            le32(static_cast<u32>(c.model)), text(c.version), Bytes(2, 0)}));
        // Null here means the session built no product info for that model and version.
        const std::shared_ptr<const ZelProductInfo> product = facade.session()->peerProductInfo();
        if (!c.known) {
            EXPECT_EQ(product, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(product, nullptr) << c.what;
        // typeid on the dereferenced pointer compares the dynamic class, not the static
        // ZelProductInfo.
        EXPECT_EQ(typeid(*product), typeid(ZelProductInfo_DVR_Model200002)) << c.what;
    }
}

TEST(ClientSession, ConnectionLostWhileWaitingForTheHelloReply)
{
    struct Case {
        i32 recorded; // errorOccurred code, or -2 for a facade disconnect
        i32 reported;
    };
    // Error codes 0, 10054 and 28 all report reason 2, while a disconnect asked through the facade
    // reports 1.
    const Case cases[] = {{0, 2}, {10054, 2}, {-2, 1}, {28, 2}};
    for (const Case& c : cases) {
        UnitClientFacade facade;
        const i32 handle = facade.startToHelloReply(connectInfo());
        if (c.recorded == -2)
            facade.disconnect(handle, false);
        else
            facade.session()->errorOccurred(c.recorded);
        peerCloses(facade);
        ASSERT_EQ(facade.closed.size(), 1u);
        EXPECT_EQ(facade.closed[0].second, c.reported) << c.recorded;
    }
    // A failed secure handshake keeps its own reason.
    UnitClientFacade facade;
    facade.startToHelloReply(connectInfo());
    // Unlike the codes above, a failed secure handshake reports 27, not 2.
    facade.session()->handshake2Failed();
    peerCloses(facade);
    ASSERT_EQ(facade.closed.size(), 1u);
    EXPECT_EQ(facade.closed[0].second, 27);
}

// A product info the catalog reads back as a remote-accessible class with the hashed-login flag.
std::unique_ptr<ZelProductInfo> hashedLoginProduct()
{
    // Tries each catalog row in order and returns the first product whose hashed-login flag
    // survives a write and read with archive version 2. It returns the product it built, not the
    // one read back, and yields nullptr when no row keeps the flag.
    for (const CatalogRow& row : catalogRows()) {
        auto product = row.create(0, ZelString(u"N"));
        auto* remote = dynamic_cast<ZelProductInfo_RemoteAccessable*>(product.get());
        if (remote == nullptr)
            continue;
        remote->_remoteAccessableCaps._tag1 = true;
        ZelMemoryStream stream(1024, true);
        ZelArchive out;
        out.attach(stream, true);
        out.writeObject(2, *product);
        // Rewinding is needed so the reading archive starts at the first byte the writer produced.
        stream.seek(0);
        ZelArchive in;
        in.attach(stream, false);
        auto back = readProductInfo(in, 2);
        auto* backRemote = dynamic_cast<ZelProductInfo_RemoteAccessable*>(back.get());
        if (backRemote != nullptr && backRemote->_remoteAccessableCaps._tag1)
            return product;
    }
    return nullptr;
}

// A hello reply 20 from a peer of type 10 (whose replies carry an archive) with product (or none).
Bytes helloReply20(const ZelProductInfo* product, i32 securityMode = 0)
{
    // A server analyzer for a type-10 peer builds the reply, so the client must decode the archive
    // form that carries the product info.
    TestServerAnalyzer server(VersionInfo(10, 5, u"0100", 0));
    ServerNetworkInfo network;
    network.setSecurityMode(securityMode);
    Packet packet;
    server.buildHelloReply(packet, &network, product, nullptr);
    // Only packetLength bytes are copied, not the whole buffer.
    return Bytes(packet.buffer(), packet.buffer() + packet.packetLength());
}

// The login goes out as the second packet after the hello. With the hashed-login flag the header
// is type 1 with length 0x50 (80): 5 bytes of "admin", 11 zero bytes and 64 characters of digest.
// Likewise, "abc" plus 61 zero bytes when the password is already hashed. Without product info the
// legacy form is type 0 with length 0x1A (26).
TEST(ClientSession, LoginFormFollowsThePeersCapabilities)
{
    const auto hashed = hashedLoginProduct();
    ASSERT_NE(hashed, nullptr);
    const std::string digest = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
    struct Case {
        const char* what;
        const ZelProductInfo* product;
        u8 passwordIsHashed;
        Bytes login;
    };
    const Case cases[] = {
        {"digest asked", hashed.get(), 0,
            cat({hex("28 36 01 00 50 00 00 00"), text("admin"), Bytes(11, 0), text(digest.c_str())})},
        {"digest asked, password already hashed", hashed.get(), 1,
            cat({hex("28 36 01 00 50 00 00 00"), text("admin"), Bytes(11, 0), text("abc"), Bytes(61, 0)})},
        {"no product info: legacy login, scrambled", nullptr, 0,
            cat({hex("28 36 00 00 1A 00 00 00"), text("admin"), Bytes(11, 0),
                hex("61 B1 01 ED 3C 8B DA 29 78 C7")})},
    };
    for (const Case& c : cases) {
        UnitClientFacade facade;
        ConnectInfo info = connectInfo();
        info.setPasswordIsHashed(c.passwordIsHashed);
        facade.startToHelloReply(info);
        // The session should stay in SendingLogin until the fake context completes the send.
        facade.context->feed(helloReply20(c.product), 7);
        ASSERT_EQ(facade.context->sent.size(), 2u) << c.what;
        EXPECT_EQ(facade.context->sent[1].bytes, c.login) << c.what;
        EXPECT_EQ(facade.session()->clientState(), ClientSession::SendingLogin) << c.what;
    }
}

// Security mode 2 in the reply makes the session start the handshake and hold back the login. Only
// after handshake2Completed does the login go out, starting with 0x28.
TEST(ClientSession, SecureModeAskedByThePeerStartsTheHandshakeFirst)
{
    UnitClientFacade facade;
    facade.startToHelloReply(connectInfo());
    facade.context->feed(helloReply20(nullptr, 2));
    EXPECT_TRUE(facade.context->handshake2Asked);
    EXPECT_EQ(facade.context->sent.size(), 1u);
    facade.session()->handshake2Completed();
    EXPECT_EQ(facade.session()->securityMode(), 2);
    ASSERT_EQ(facade.context->sent.size(), 2u);
    EXPECT_EQ(facade.context->sent[1].bytes[0], 0x28);
}

// Across the cases, code 3 gives mode 3 and code 1 gives mode 2, while code 4 is refused. For
// reply 3002, code 0 gives mode 3 and code 7 is refused. A single 0xFF byte gives mode 3. In a
// refusal, the second 32-bit word becomes loginDetail.
TEST(ClientSession, LoginReplies)
{
    struct Case {
        const char* what;
        Bytes reply;
        i32 mode; // 0: refused with reason 4
        u32 detail;
    };
    const Case cases[] = {
        {"3 with code 3", kind2(3, le32(3)), 3, 0},
        {"3 with code 1", kind2(3, le32(1)), 2, 0},
        {"3 with code 4", kind2(3, le32(4)), 0, 0},
        {"3002 with code 0", kind2(3002, le32(0)), 3, 0},
        {"3002 with code 7", kind2(3002, le32(7)), 0, 0},
        {"refusal with a detail", kind2(3, cat({le32(0), le32(0x01020304)})), 0, 0x01020304},
        {"one byte, sign-extended", kind2(3, Bytes {0xFF}), 3, 0},
        {"one byte 1", kind2(3, Bytes {0x01}), 2, 0},
    };
    for (const Case& c : cases) {
        UnitClientFacade facade;
        const i32 handle = facade.startToHelloReply(connectInfo());
        facade.context->feed(helloReply20(nullptr));
        // Completing the login send is what moves the session from SendingLogin to
        // WaitingLoginReply.
        facade.context->completeSends();
        ASSERT_EQ(facade.session()->clientState(), ClientSession::WaitingLoginReply) << c.what;
        // Packets of other types are skipped while waiting.
        facade.context->feed(kind2(77, le32(1)));
        facade.context->feed(c.reply, 2);
        EXPECT_EQ(facade.session()->loginMode(), c.mode) << c.what;
        // A nonzero mode means the connection was reported for this handle with no disconnect
        // asked. Mode 0 means nothing was reported connected and reason 4 follows the close.
        if (c.mode != 0) {
            EXPECT_EQ(facade.connected, std::vector<i32> {handle}) << c.what;
            EXPECT_EQ(facade.session()->state(), SessionState::Connected) << c.what;
            EXPECT_FALSE(facade.context->disconnectAsked) << c.what;
        } else {
            EXPECT_TRUE(facade.connected.empty()) << c.what;
            EXPECT_EQ(facade.session()->loginDetail(), c.detail) << c.what;
            peerCloses(facade);
            ASSERT_EQ(facade.closed.size(), 1u) << c.what;
            EXPECT_EQ(facade.closed[0].second, 4) << c.what;
        }
    }
}

// A query of type 23 is answered at once with type 0x18 (24), a length of 4 and the value 18000.
// The login is sent only after a type-25 reply, and that reply is read only in
// WaitingVersionReply.
TEST(ClientSession, VersionQueryIsAnsweredThenTheReplyLogsIn)
{
    UnitClientFacade facade;
    facade.startToHelloReply(connectInfo(VersionInfo(2, 150, u"1203", 150)));
    facade.context->feed(kind2(23, {}));
    ASSERT_EQ(facade.context->sent.size(), 2u);
    EXPECT_EQ(facade.context->sent[1].bytes, cat({hex("28 36 18 00 04 00 00 00"), le32(18000)}));
    facade.context->completeSends();
    EXPECT_EQ(facade.session()->clientState(), ClientSession::WaitingVersionReply);
    // A reply 20 is not what this state reads.
    facade.context->feed(helloReply20(nullptr));
    // The count stays at two, showing the reply 20 produced no login.
    EXPECT_EQ(facade.context->sent.size(), 2u);
    facade.context->feed(
        kind2(25, cat({le32(0x198C8C14), le32(2), le32(5), text("0100"), Bytes {1}, le32(150)})));
    ASSERT_EQ(facade.context->sent.size(), 3u);
    // Byte 2 is the low byte of the packet type in the kind2 header, so 0x00 is packet 0.
    EXPECT_EQ(facade.context->sent[2].bytes[2], 0x00); // legacy login, packet 0, header kind 2
}

// Without a version analyzer the query cannot be answered, and the session closes with reason 4.
TEST(ClientSession, VersionQueryWithoutAnAnalyzerFails)
{
    UnitClientFacade facade;
    facade.offerVersionAnalyzer = false;
    facade.startToHelloReply(connectInfo());
    facade.context->feed(kind2(23, {}));
    peerCloses(facade);
    ASSERT_EQ(facade.closed.size(), 1u);
    EXPECT_EQ(facade.closed[0].second, 4);
}

// With a relay configured, the session connects to the relay address first and sends a packet
// starting 28 36 7C 15, which is type 0x157C. The type-5501 reply carries a result, an echoed
// value and a reason.
TEST(ClientSession, RelayAnswer)
{
    struct Case {
        u32 result;
        i32 reason;
    };
    // A zero result continues to the hello, which starts with 0x0A. A nonzero result disconnects
    // with the reply's third word, 77, as the reason, so the -1 of the first case is never
    // checked.
    for (const Case c : {Case {0, -1}, Case {1, 77}}) {
        UnitClientFacade facade;
        ConnectInfo info = connectInfo();
        info.relay().relayAddress().resolve(u"127.0.0.2", 9);
        info.relay().setByte17(0xAB);
        facade.start(info);
        EXPECT_EQ(facade.context->connectedTo.addressText(), ZelString(u"127.0.0.2"));
        facade.session()->connectCompleted();
        ASSERT_EQ(facade.context->sent.size(), 1u);
        const Bytes& relayHello = facade.context->sent[0].bytes;
        EXPECT_EQ(Bytes(relayHello.begin(), relayHello.begin() + 4), hex("28 36 7C 15"));
        facade.context->completeSends();
        facade.context->feed(kind2(5501, cat({le32(c.result), le32(0xAB), le32(77)})));
        // The second word of the reply becomes relayValue whatever the result is, and it matches
        // the 0xAB set through setByte17.
        EXPECT_EQ(facade.session()->relayValue(), 0xABu);
        if (c.result == 0) {
            ASSERT_EQ(facade.context->sent.size(), 2u);
            EXPECT_EQ(facade.context->sent[1].bytes[0], 0x0A);
            EXPECT_FALSE(facade.context->disconnectAsked);
        } else {
            EXPECT_TRUE(facade.context->disconnectAsked);
            peerCloses(facade);
            ASSERT_EQ(facade.closed.size(), 1u);
            EXPECT_EQ(facade.closed[0].second, c.reason);
        }
    }
}

// An error is recorded while the hello is still being written, then a packet arrives. The close
// then reports 0, not the 2 an error gives while waiting for the hello reply.
TEST(ClientSession, PacketWhileSendingEndsWithReasonZero)
{
    UnitClientFacade facade;
    facade.start(connectInfo());
    facade.session()->connectCompleted();
    facade.session()->errorOccurred(10054);
    // A receive posted although the hello is still being written.
    facade.session()->postReceive();
    facade.context->feed(kind2(9, {}));
    EXPECT_TRUE(facade.context->disconnectAsked);
    peerCloses(facade);
    ASSERT_EQ(facade.closed.size(), 1u);
    EXPECT_EQ(facade.closed[0].second, 0);
}

TEST(ClientSession, AnalyzerIsNoneBeforeTheLogin)
{
    UnitClientFacade facade;
    facade.start(connectInfo());
    // Before a login completes, the session has no analyzer, and asking for one throws rather than
    // returning null.
    EXPECT_THROW(facade.session()->packetAnalyzer(), NullPacketAnalyzerException);
}

} // namespace
