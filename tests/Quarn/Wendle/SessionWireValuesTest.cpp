// What a peer sees of the sessions and what decides it, with every expected value typed from
// the protocol's own layouts and tables: hello, relay and login bytes, the hello and login
// decisions of both ends, the disconnect reasons, and how each security mode sends a packet.
#include "support/OstrelUnitFacades.h"
#include "support/SessionWireValuesKit.h"
#include "support/WendleTestSession.h"

#include "DeviceModel/ZelProductInfo_RemoteAccessable.h"
#include "Quarn/Ostrel/DisconnectReason.h"
#include "Quarn/Ostrel/InvalidHandleException.h"
#include "Quarn/Ostrel/QueueOverflowException.h"
#include "Quarn/SocketErrorCodes.h"
#include "Quarn/Wendle/SessionContextImpl.h"
#include "ZelFoundation/ZelTickCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace Tavo;
using namespace Tavo::wirekit;
using KestromTest::UnitClientFacade;
using KestromTest::UnitServerFacade;

namespace {

// Drives client and server sessions through test facades, and a bare session context through a
// fixture, by feeding raw wire bytes and checking the exact bytes, send tags, selectors, states
// and close reasons that come out. The helpers in this namespace build one ConnectInfo and walk a
// client to the hello reply, the login reply or a logged-in state, so each test can start from the
// point it needs. Every table row builds a fresh facade; only the SessionWireContext fixture keeps
// objects across rows, and it resets and rebinds its context for each one. kMagic opens every
// hello and hello reply built here and shows up little-endian as 14 8C 8C 19 in the expected byte
// strings. The context fixture swaps in a fake tick source, so idle time and time-sync stamps
// follow gNow.
constexpr u32 kMagic = 0x198C8C14;

// Used by HelloBytes to take the bytes of the first recorded send for a hex comparison.
Bytes sentBytes(const KestromTest::SentPacket& packet)
{
    return packet.bytes;
}

// Host, port, user and password stay fixed and only the version varies between tests. The password
// "abc" is the one whose SHA-256 digest the digest-login tests expect.
ConnectInfo connectInfo(const VersionInfo& version)
{
    ConnectInfo info;
    info.setHost(u"127.0.0.1");
    info.setPort(9000);
    info.setUser(u"admin");
    info.setPassword(u"abc");
    info.setVersionInfo(version);
    return info;
}

// The current hello reply of a type-6 peer without archive.
Bytes helloReply20()
{
    // The three u32s are the magic, peer type 6 and 1, followed by the four version characters.
    // With nothing after the version text, the client logs in at once instead of asking for a
    // secure handshake (compare HelloArchiveByPeerType).
    return kind2(20, cat({u32s({kMagic, 6, 1}), text("0100")}));
}

// A client that has sent its login and waits for the reply.
i32 toLoginReply(UnitClientFacade& facade)
{
    // Version 2/150 makes the hello carry protocol 18000. The accepted reply queues the login, and
    // completeSends finishes it, which leaves the session in WaitingLoginReply, as LoginReplyTable
    // asserts.
    const i32 handle = facade.startToHelloReply(connectInfo(VersionInfo(2, 150, u"1203", 150)));
    facade.context->feed(helloReply20());
    facade.context->completeSends();
    return handle;
}

i32 loggedIn(UnitClientFacade& facade)
{
    const i32 handle = toLoginReply(facade);
    // A type-3 login reply with value 3 reaches LoggedIn with login mode 3, the first row of
    // LoginReplyTable.
    facade.context->feed(kind2(3, u32s({3})));
    return handle;
}

// ---------------------------------------------------------------------------------------------
// Disconnect reasons

TEST(SessionWireReasons, CodeToReasonTable)
{
    struct Row {
        i32 code;
        i32 reason;
    };
    // Framework codes 1, 2, 26, 28, 29 and 31 come back as themselves, and the listed socket codes
    // map to their reasons. Every other code maps to 0, including framework codes 3, 4, 27 and 30,
    // the negative -1 and socket codes such as 10048.
    const Row rows[] = {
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
        {3, 0},
        {4, 0},
        {27, 0},
        {-1, 0},
        {30, 0},
        {10048, 0},
        {10057, 0},
        {10013, 0},
        {10052, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DisconnectReason::fromCode(row.code), row.reason) << "code " << row.code;
}

TEST(SessionWireReasons, NativeErrorsReachTheirReasons)
{
    // winsock is the code socketErrorFromErrno must return for native; reason is what
    // DisconnectReason::fromCode then gives for that code.
    struct Row {
        int native;
        i32 winsock; // 0: not checked
        i32 reason;
    };
    // Some errno values share a code and so a reason: EPIPE lands on ECONNRESET's 10054, and EBADF
    // on ENOTSOCK's 10038. Codes such as address-in-use or access-denied are still translated, but
    // they map to reason 0.
    const Row rows[] = {
        {ECONNREFUSED, 10061, 10},
        {ENETDOWN, 10050, 11},
        {ENETUNREACH, 10051, 12},
        {ETIMEDOUT, 10060, 13},
        {ECONNRESET, 10054, 14},
        {EPIPE, 10054, 14},
        {EHOSTDOWN, 10064, 15},
        {EHOSTUNREACH, 10065, 16},
        {EADDRNOTAVAIL, 10049, 16},
        {ECONNABORTED, 10053, 17},
        {ENOTSOCK, 10038, 20},
        {EBADF, 10038, 20},
        {EADDRINUSE, 10048, 0},
        {ENOTCONN, 10057, 0},
        {ESHUTDOWN, 10058, 0},
        {EACCES, 10013, 0},
        {EPERM, 10013, 0},
        {ENOBUFS, 10055, 0},
        {EMFILE, 10024, 0},
        {EINVAL, 10022, 0},
        {EALREADY, 10037, 0},
        // Raw values that would read as framework reasons if they were passed on unmapped.
        {ENOENT, 0, 0},
        {ETXTBSY, 0, 0},
        {ENOSPC, 0, 0},
        {ESPIPE, 0, 0},
        {EMLINK, 0, 0},
    };
    for (const Row& row : rows) {
        const i32 code = socketErrorFromErrno(row.native);
        if (row.winsock != 0) {
            EXPECT_EQ(code, row.winsock) << "errno " << row.native;
        }
        // Every row, the unmapped ones included, must come back different from the errno it
        // started as. For the last five rows this check and reason 0 are all that is tested.
        EXPECT_NE(code, row.native) << "errno " << row.native;
        EXPECT_EQ(DisconnectReason::fromCode(code), row.reason) << "errno " << row.native;
    }
}

TEST(SessionWireReasons, FirstReasonWinsAndALocalDisconnectReportsOne)
{
    UnitClientFacade facade;
    const i32 handle = loggedIn(facade);
    ClientSession& session = *facade.session();
    session.errorOccurred(27); // maps to nothing: the reason stays unset
    EXPECT_EQ(session.disconnectReason(), 0);
    // 10054 maps to 14 and sets the reason. 10060 would map to 13 but comes second and is ignored,
    // so the first mapped code wins.
    session.errorOccurred(10054);
    session.errorOccurred(10060);
    EXPECT_EQ(session.disconnectReason(), 14);

    // A local, non-graceful disconnect asks the context for a hard close. After finishClose, the
    // closed callback reports reason 1 for this handle, not the 14 kept before.
    facade.disconnect(handle, false);
    EXPECT_TRUE(facade.context->disconnectAsked);
    EXPECT_FALSE(facade.context->gracefulClose);
    facade.context->finishClose();
    ASSERT_EQ(facade.closed.size(), 1u);
    EXPECT_EQ(facade.closed[0].first, handle);
    EXPECT_EQ(facade.closed[0].second, 1);
}

// While the client waits for the hello reply every end but a local one or a failed TLS
// handshake reads as "refused by the server"; once logged in the reason stands as it is.
TEST(SessionWireReasons, ReasonReportedAtTheEndDependsOnTheClientState)
{
    struct Row {
        bool loggedIn;
        i32 code; // given to errorOccurred; 0: none
        i32 direct; // set directly; 0: none
        i32 reported;
    };
    // Worked case: in row {false, 10054, 0, 2}, 10054 would map to 14, yet the client still
    // waiting for its hello reply reports 2. The same code once logged in reports 14. A logged-in
    // session with no reason at all reports 0.
    const Row rows[] = {
        {false, 0, 0, 2},
        {false, 10054, 0, 2},
        {false, 10061, 0, 2},
        {false, 28, 0, 2},
        {false, 0, 27, 27},
        {false, 0, 1, 1},
        {true, 0, 0, 0},
        {true, 10054, 0, 14},
        {true, 29, 0, 29},
        {true, 10060, 0, 13},
    };
    for (const Row& row : rows) {
        UnitClientFacade facade;
        if (row.loggedIn)
            loggedIn(facade);
        else
            facade.startToHelloReply(connectInfo(VersionInfo(2, 150, u"1203", 150)));
        if (row.code != 0)
            facade.session()->errorOccurred(row.code);
        if (row.direct != 0)
            facade.session()->setDisconnectReason(row.direct);
        // No disconnect call is made here; finishClose alone triggers the single closed callback
        // that carries the reported reason.
        facade.context->finishClose();
        ASSERT_EQ(facade.closed.size(), 1u);
        EXPECT_EQ(facade.closed[0].second, row.reported)
            << "logged in " << row.loggedIn << " code " << row.code << " direct " << row.direct;
    }
}

// A failed connect reports the mapped socket error; a server session reports its reason as it
// is, whatever its state, and forgets the relay.
TEST(SessionWireReasons, FailedConnectAndServerEnd)
{
    struct ConnectRow {
        i32 code;
        i32 reason;
    };
    // -1 maps to no reason, so that failed connect reports 0.
    const ConnectRow connectRows[] = {{10061, 10}, {10060, 13}, {10051, 12}, {-1, 0}};
    for (const ConnectRow& row : connectRows) {
        UnitClientFacade facade;
        const i32 handle = facade.start(connectInfo(VersionInfo(2, 150, u"1203", 150)));
        facade.session()->errorOccurred(row.code);
        // connectionFailed reports the close at once, with no finishClose needed. It then releases
        // the session, clears its kept reason and returns it to Idle.
        facade.session()->connectionFailed();
        ASSERT_EQ(facade.closed.size(), 1u) << row.code;
        EXPECT_EQ(facade.closed[0], std::make_pair(handle, row.reason)) << row.code;
        EXPECT_TRUE(facade.session()->isReleased()) << row.code;
        EXPECT_EQ(facade.session()->disconnectReason(), 0) << row.code;
        EXPECT_EQ(facade.session()->clientState(), ClientSession::Idle) << row.code;
    }

    struct ServerRow {
        bool relayed;
        i32 code;
        i32 reason;
    };
    // A server close reports the mapped reason (10054 gives 14, 10053 gives 17), or 0 when no
    // error was given. A relayed session is checked the same way.
    const ServerRow serverRows[] = {{false, 10054, 14}, {true, 10053, 17}, {false, 0, 0}};
    for (const ServerRow& row : serverRows) {
        UnitServerFacade facade;
        const i32 handle = facade.accept();
        if (row.relayed) {
            // A type-5500 request carrying a relay record makes the server session proxied before
            // it is closed.
            Packet request;
            request.begin(5500, Packet::PTYPE_NEW);
            {
                ZelArchive archive;
                archive.attach(request, true);
                archive.writeObject(1, ZelSkivProxyConnectionInfo());
            }
            request.finish(false);
            // The request is fed as raw bytes, so it goes through the same receive framing as
            // network input.
            facade.context->feed(Bytes(request.buffer(), request.buffer() + request.packetLength()));
            ASSERT_TRUE(facade.session()->isProxied());
        }
        if (row.code != 0)
            facade.session()->errorOccurred(row.code);
        facade.context->finishClose();
        ASSERT_EQ(facade.closed.size(), 1u) << row.code;
        EXPECT_EQ(facade.closed[0], std::make_pair(handle, row.reason)) << row.code;
        // After the close the relay flag is cleared and the reason reset to 0. State 3 is also the
        // value sessionState gives for an unknown handle in FullQueueAndUnknownHandles.
        EXPECT_FALSE(facade.session()->isProxied()) << row.code;
        EXPECT_EQ(facade.session()->disconnectReason(), 0) << row.code;
        EXPECT_EQ(static_cast<int>(facade.session()->state()), 3) << row.code;
    }
}

// ---------------------------------------------------------------------------------------------
// Client: hello, relay hello, hello replies, version exchange, login

TEST(SessionWireClient, HelloBytes)
{
    struct Row {
        VersionInfo version;
        bool alternate;
        const char* bytes;
    };
    // Each direct hello is 0A plus a u32 length of 16, then kMagic, the type, the protocol number
    // and four version characters. Worked: 2/150 sends protocol 18000 (50 46 00 00) and 480 sends
    // 23000 (D8 59). For OEM 241 the model 77 (4D) goes in that slot. The alternate hello has a
    // 26-byte payload and carries 1 and 1 in place of the configured type and number.
    const Row rows[] = {
        {VersionInfo(2, 150, u"1203", 150), false,
            "0A 10 00 00 00 14 8C 8C 19 02 00 00 00 50 46 00 00 31 32 30 33"},
        // The program's own identity: 22000 is sent as it is.
        {VersionInfo(6, 22000, u"0100", 0), false,
            "0A 10 00 00 00 14 8C 8C 19 06 00 00 00 F0 55 00 00 30 31 30 30"},
        // The protocol number follows the OEM code (480 → 23000); 241 has no number of its own.
        {VersionInfo(1, 5, u"0312", 480), false,
            "0A 10 00 00 00 14 8C 8C 19 01 00 00 00 D8 59 00 00 30 33 31 32"},
        {VersionInfo(1, 77, u"0312", 241), false,
            "0A 10 00 00 00 14 8C 8C 19 01 00 00 00 4D 00 00 00 30 33 31 32"},
        {VersionInfo(2, 150, u"1203", 150), true,
            "0A 1A 00 00 00 00 00 00 00 00 00 00 00 14 8C 8C 19 01 00 00 00 01 00 00 00 30 34 30 30 00 00"},
    };
    for (const Row& row : rows) {
        UnitClientFacade facade;
        ConnectInfo info = connectInfo(row.version);
        info.setAlternateHello(row.alternate ? 1 : 0);
        facade.start(info);
        facade.session()->connectCompleted();
        ASSERT_EQ(facade.context->sent.size(), 1u) << row.bytes;
        // The comparison is between hex strings, so a mismatch prints both byte sequences in
        // readable form.
        EXPECT_EQ(hex(sentBytes(facade.context->sent[0])), hex(fromHex(row.bytes)));
        // The client hello goes on selector 1 with tag 0. The server's hello answers, by contrast,
        // carry their own type as the tag.
        EXPECT_EQ(facade.context->sent[0].selector, 1);
        EXPECT_EQ(facade.context->sent[0].tag, 0);
        // The state moves from SendingHello to WaitingHelloReply only once completeSends reports
        // the write as done.
        EXPECT_EQ(facade.session()->clientState(), ClientSession::SendingHello);
        facade.context->completeSends();
        EXPECT_EQ(facade.session()->clientState(), ClientSession::WaitingHelloReply);
        // The receive of the reply starts with the 5-byte sniff.
        ASSERT_FALSE(facade.context->armedLengths.empty());
        EXPECT_EQ(facade.context->armedLengths.back(), 5u);
    }
}

TEST(SessionWireClient, SkipHelloSendsNothingAndWaitsForThePeer)
{
    UnitClientFacade facade;
    ConnectInfo info = connectInfo(VersionInfo(2, 150, u"1203", 150));
    // With skip-hello the connect completes without sending anything. The only receive armed is
    // the 5-byte sniff for whatever the peer sends first.
    info.setSkipHello(1);
    facade.start(info);
    facade.session()->connectCompleted();
    EXPECT_TRUE(facade.context->sent.empty());
    EXPECT_EQ(facade.session()->clientState(), ClientSession::WaitingHelloReply);
    ASSERT_EQ(facade.context->armedLengths.size(), 1u);
    EXPECT_EQ(facade.context->armedLengths[0], 5u);
}

TEST(SessionWireClient, RelayHelloThenTheRelayAnswer)
{
    struct Row {
        Bytes answer;
        bool helloFollows;
        u32 relayValue;
        i32 reason;
    };
    // In these rows an answer whose first u32 is 0 lets the normal hello follow. A first word of 7
    // makes the relay refuse, and the third word, 4242, becomes the reported reason. The second
    // word is kept as relayValue in both cases.
    const Row rows[] = {
        {u32s({0, 0x55, 0}), true, 0x55, -1},
        {u32s({7, 0x66, 4242}), false, 0x66, 4242},
    };
    for (const Row& row : rows) {
        UnitClientFacade facade;
        ConnectInfo info = connectInfo(VersionInfo(2, 150, u"1203", 150));
        // With a relay address set, the client connects to the relay on port 7000 instead of port
        // 9000 from connectInfo.
        info.relay().relayAddress() = SocketAddress(u"127.0.0.2", 7000);
        facade.start(info);
        EXPECT_EQ(facade.context->connectedTo.port(), 7000);
        facade.session()->connectCompleted();
        EXPECT_EQ(facade.session()->clientState(), ClientSession::SendingRelayHello);
        ASSERT_EQ(facade.context->sent.size(), 1u);
        const Bytes relayHello = facade.context->sent[0].bytes;
        ASSERT_GT(relayHello.size(), 8u);
        // Kind 2, type 5500, unpadded archive payload.
        EXPECT_EQ(hex(Bytes(relayHello.begin(), relayHello.begin() + 4)), hex(fromHex("28 36 7C 15")));
        // The u32 at offset 4 must equal the total size minus the 8-byte header.
        EXPECT_EQ(u32At(relayHello, 4), relayHello.size() - 8);
        EXPECT_EQ(facade.context->sent[0].tag, 0);
        facade.context->completeSends();
        EXPECT_EQ(facade.session()->clientState(), ClientSession::WaitingRelayAnswer);

        // The relay answer is type 5501, one above the 5500 request.
        facade.context->feed(kind2(5501, row.answer));
        EXPECT_EQ(facade.session()->relayValue(), row.relayValue);
        if (row.helloFollows) {
            ASSERT_EQ(facade.context->sent.size(), 2u);
            // The hello that follows is byte for byte the direct hello of the first HelloBytes
            // row.
            EXPECT_EQ(hex(facade.context->sent[1].bytes),
                hex(fromHex("0A 10 00 00 00 14 8C 8C 19 02 00 00 00 50 46 00 00 31 32 30 33")));
            EXPECT_EQ(facade.session()->clientState(), ClientSession::SendingHello);
        } else {
            EXPECT_EQ(facade.context->sent.size(), 1u);
            EXPECT_EQ(facade.session()->clientState(), ClientSession::RefusedByRelay);
            EXPECT_TRUE(facade.context->disconnectAsked);
            EXPECT_FALSE(facade.context->gracefulClose);
            facade.context->finishClose();
            ASSERT_EQ(facade.closed.size(), 1u);
            EXPECT_EQ(facade.closed[0].second, row.reason);
        }
    }
}

TEST(SessionWireClient, HelloReplyDecisions)
{
    struct Row {
        const char* name;
        Bytes reply;
        i32 reason; // -1: the session goes on
        i32 state;
    };
    // Reasons here: 2 for the outright refusal (type 9); 3 for a rejecting or malformed extended
    // reply (negative type, flag 0, or the captured kind-2 type-25 bytes 28 36 19 00); 4 for a
    // legacy reply from the wrong type or a bad magic in kind 1 or kind 2. Every refusal leaves
    // the state Failed.
    const Row rows[] = {
        {"9 refuses", kind2(9, {}), 2, ClientSession::Failed},
        {"20 with a negative type", kind2(20, cat({u32s({kMagic, 0xFFFFFFFF, 1}), text("0100")})), 3,
            ClientSession::Failed},
        {"25 with flag 0", kind2(25, cat({u32s({kMagic, 6, 1}), text("0100"), Bytes {0}, u32s({0})})), 3,
            ClientSession::Failed},
        {"the callback server's refusing 25",
            fromHex("28 36 19 00 17 00 00 00 14 8C 8C 19 FF FF FF FF 00 00 00 00 04 00 30 31 30 30 00 FF FF "
                    "FF FF"),
            3, ClientSession::Failed},
        {"legacy 10 from type 2",
            kind1(10, cat({Bytes(8, 0), u32s({kMagic, 2, 1}), text("0100"), Bytes(2, 0)})), 4,
            ClientSession::Failed},
        {"legacy 10 with a bad magic",
            kind1(10, cat({Bytes(8, 0), u32s({kMagic + 1, 1, 1}), text("0100"), Bytes(2, 0)})), 4,
            ClientSession::Failed},
        {"20 with a bad magic", kind2(20, cat({u32s({kMagic + 1, 6, 1}), text("0100")})), 4,
            ClientSession::Failed},
        // In header kind 1 the first u32 is read but not compared.
        {"20 in kind 1 with any first word", kind1(20, cat({u32s({0x12345678, 6, 1}), text("0100")})), -1,
            ClientSession::SendingLogin},
        {"20 accepted", helloReply20(), -1, ClientSession::SendingLogin},
        {"25 with flag 1", kind2(25, cat({u32s({kMagic, 6, 1}), text("0100"), Bytes {1}, u32s({0})})), -1,
            ClientSession::SendingLogin},
        {"legacy 10 from type 1",
            kind1(10, cat({Bytes(8, 0), u32s({kMagic, 1, 9}), text("0312"), Bytes(2, 0)})), -1,
            ClientSession::SendingLogin},
        {"another type is ignored", kind2(77, {}), -1, ClientSession::WaitingHelloReply},
    };
    for (const Row& row : rows) {
        UnitClientFacade facade;
        facade.startToHelloReply(connectInfo(VersionInfo(2, 150, u"1203", 150)));
        // receivesArmed is sampled before the feed so the ignored-type row can prove the session
        // arms another receive instead of stalling.
        const int receivesBefore = facade.context->receivesArmed;
        facade.context->feed(row.reply);
        EXPECT_EQ(facade.session()->clientState(), row.state) << row.name;
        // A negative reason marks a row where the session goes on, so no close may have been asked
        // for.
        if (row.reason >= 0) {
            EXPECT_TRUE(facade.context->disconnectAsked) << row.name;
            EXPECT_FALSE(facade.context->gracefulClose) << row.name;
            facade.context->finishClose();
            ASSERT_EQ(facade.closed.size(), 1u) << row.name;
            EXPECT_EQ(facade.closed[0].second, row.reason) << row.name;
        } else {
            EXPECT_FALSE(facade.context->disconnectAsked) << row.name;
            if (row.state == ClientSession::WaitingHelloReply) {
                EXPECT_GT(facade.context->receivesArmed, receivesBefore) << row.name;
            }
        }
    }
}

TEST(SessionWireClient, LegacyReplyReadsThePeerAndLogsInWithHeaderKindOne)
{
    struct Row {
        const char* version;
        i32 model;
    };
    // All three replies carry 9 in the third word. Only 0312 keeps it as the model, while 0512 and
    // 0400 read as model 3.
    const Row rows[] = {{"0512", 3}, {"0400", 3}, {"0312", 9}};
    for (const Row& row : rows) {
        UnitClientFacade facade;
        facade.startToHelloReply(connectInfo(VersionInfo(2, 150, u"1203", 150)));
        facade.context->feed(
            kind1(10, cat({Bytes(8, 0), u32s({kMagic, 1, 9}), text(row.version), Bytes(2, 0)})));
        const VersionInfo peer = facade.session()->peerVersionCopy();
        EXPECT_EQ(peer._type, 1);
        EXPECT_EQ(peer._model, row.model) << row.version;
        EXPECT_EQ(peer._version.toUtf8(), row.version);
        ASSERT_EQ(facade.context->sent.size(), 2u);
        const Bytes login = facade.context->sent[1].bytes;
        // Kind 1: type byte 0 or 1, then the payload length.
        ASSERT_GE(login.size(), 5u);
        EXPECT_LE(login[0], 1);
        // The kind-1 header is 5 bytes long, one type byte plus a u32 length, so the length must
        // be the size minus 5.
        EXPECT_EQ(u32At(login, 1), login.size() - 5);
        EXPECT_EQ(facade.context->sent[1].tag, 0);
    }
}

TEST(SessionWireClient, VersionQueryIsAnsweredWithTheProtocolNumber)
{
    struct Row {
        Bytes reply; // the hello reply after the answer
        i32 reason;
    };
    // The extended reply that follows the version answer is decided as in HelloReplyDecisions:
    // flag 1 goes on to the login, and flag 0 ends with reason 3.
    const Row rows[] = {
        {kind2(25, cat({u32s({kMagic, 6, 1}), text("0100"), Bytes {1}, u32s({0})})), -1},
        {kind2(25, cat({u32s({kMagic, 6, 1}), text("0100"), Bytes {0}, u32s({0})})), 3},
    };
    for (const Row& row : rows) {
        UnitClientFacade facade;
        facade.startToHelloReply(connectInfo(VersionInfo(2, 150, u"1203", 150)));
        // Type 23 is the server's version query; the client answers it with a type-24 packet on
        // selector 1.
        facade.context->feed(kind2(23, {}));
        EXPECT_EQ(facade.session()->clientState(), ClientSession::SendingProtocolVersion);
        ASSERT_EQ(facade.context->sent.size(), 2u);
        const Bytes answer = facade.context->sent[1].bytes;
        // Bytes 2 and 3 hold the little-endian type of a kind-2 header, read the same way typeOf
        // reads them.
        EXPECT_EQ(answer[2] | answer[3] << 8, 24);
        // The answer ends with the protocol number for version 2/150, 18000, the same value the
        // hello carried.
        EXPECT_EQ(u32At(answer, answer.size() - 4), 18000u);
        EXPECT_EQ(facade.context->sent[1].selector, 1);
        EXPECT_EQ(facade.context->sent[1].tag, 0);
        facade.context->completeSends();
        EXPECT_EQ(facade.session()->clientState(), ClientSession::WaitingVersionReply);

        facade.context->feed(row.reply);
        if (row.reason < 0) {
            EXPECT_EQ(facade.session()->clientState(), ClientSession::SendingLogin);
            ASSERT_EQ(facade.context->sent.size(), 3u);
            // Here the login is recognised only by its kind-2 marker bytes 28 36; its layout is
            // checked in LoginFormFollowsThePeerCaps.
            EXPECT_EQ(
                hex(Bytes(facade.context->sent[2].bytes.begin(), facade.context->sent[2].bytes.begin() + 2)),
                "28 36 ");
        } else {
            // The state stays; only the reason and the close.
            EXPECT_EQ(facade.session()->clientState(), ClientSession::WaitingVersionReply);
            EXPECT_TRUE(facade.context->disconnectAsked);
            facade.context->finishClose();
            ASSERT_EQ(facade.closed.size(), 1u);
            EXPECT_EQ(facade.closed[0].second, row.reason);
        }
    }
}

// A peer that asks for the digest form (remote-access caps flag 1) gets packet 1 with the
// upper-case SHA-256 hex of the password, unless the caller already gave the digest; any other
// peer gets the legacy packet 0.
TEST(SessionWireClient, LoginFormFollowsThePeerCaps)
{
    struct Row {
        bool remote;
        bool wantsDigest;
        bool alreadyHashed;
        u16 type;
        const char* password; // in the 64-byte field of packet 1
    };
    // The digest row expects the upper-case SHA-256 of "abc". With the password marked as already
    // hashed, the field holds "abc" unchanged. Without the caps flag, or with a product that is
    // not remote-accessible, type 0 goes out and its layout is left unchecked.
    const Row rows[] = {
        {true, true, false, 1, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {true, true, true, 1, "abc"},
        {true, false, false, 0, nullptr},
        {false, false, false, 0, nullptr},
    };
    for (const Row& row : rows) {
        UnitClientFacade facade;
        ConnectInfo info = connectInfo(VersionInfo(2, 150, u"1203", 150));
        info.setPasswordIsHashed(row.alreadyHashed ? 1 : 0);
        const i32 handle = facade.startToHelloReply(info);
        if (row.remote) {
            // The peer product is set before the hello reply arrives, because the login is built
            // in reaction to that reply.
            auto product = std::make_shared<ZelProductInfo_RemoteAccessable>(6, 0, 1, 0, u"peer");
            product->_remoteAccessableCaps._tag1 = row.wantsDigest;
            ASSERT_TRUE(facade.setPeerProductInfo(handle, product));
        } else {
            ASSERT_TRUE(facade.setPeerProductInfo(
                handle, std::make_shared<ZelProductInfo>(6u, 0u, 1u, 0u, ZelString(u"peer"))));
        }
        facade.context->feed(helloReply20());

        ASSERT_EQ(facade.context->sent.size(), 2u) << row.type;
        const Bytes login = facade.context->sent[1].bytes;
        ASSERT_GE(login.size(), 8u);
        EXPECT_EQ(hex(Bytes(login.begin(), login.begin() + 2)), "28 36 ");
        EXPECT_EQ(login[2] | login[3] << 8, row.type);
        if (row.password != nullptr) {
            // The test analyzer's layout: user[16], password[64].
            ASSERT_EQ(login.size(), 8u + 16 + 64);
            // The password field runs from byte 24 (8-byte header plus 16-byte user) to the end.
            // The comparison stops at the first zero byte, so a zero-padded value matches.
            const std::string password(login.begin() + 24, login.end());
            EXPECT_EQ(password.substr(0, password.find('\0')), row.password);
        }
    }
}

// Where the hello archive is looked for, by peer type, and what its network info starts: the
// secure handshake for a mode of 1 to 4, the login at once for 0.
TEST(SessionWireClient, HelloArchiveByPeerType)
{
    struct Row {
        u32 peerType;
        u32 filler; // zero bytes between the version text and the archive
        i32 mode;
        bool handshake;
    };
    // The send count follows from the handshake flag. With a handshake, only the hello has been
    // sent and the client still waits for the reply. Without one, the login is the second send and
    // the state is SendingLogin.
    const Row rows[] = {
        {6, 0, 2, true},
        {10, 0, 2, true},
        {15, 0, 3, true},
        {6, 0, 0, false},
        // Types 0 and 1 keep 20 bytes before the archive, or carry it at once.
        {1, 20, 2, true},
        {0, 20, 1, true},
        {1, 0, 4, true},
        // No archive for these types, whatever follows.
        {14, 0, 2, false},
        {5, 0, 2, false},
        {2, 0, 2, false},
    };
    for (const Row& row : rows) {
        UnitClientFacade facade;
        facade.startToHelloReply(connectInfo(VersionInfo(2, 150, u"1203", 150)));
        ServerNetworkInfo network;
        network.setSecurityMode(row.mode);
        Packet reply;
        // The reply is built by hand so that the optional filler and an archived ServerNetworkInfo
        // can follow the version text.
        reply.begin(20, Packet::PTYPE_NEW).writeUInt32(kMagic);
        reply.writeUInt32(row.peerType);
        reply.writeUInt32(1);
        reply.writeBytes("0100", 4);
        for (u32 i = 0; i < row.filler; ++i)
            reply.writeUInt8(0);
        {
            ZelArchive archive;
            archive.attach(reply, true);
            archive.writeObject(1, network);
        }
        reply.finish(false);
        facade.context->feed(Bytes(reply.buffer(), reply.buffer() + reply.packetLength()));
        const std::string name
            = "type " + std::to_string(row.peerType) + " filler " + std::to_string(row.filler);
        EXPECT_FALSE(facade.context->disconnectAsked) << name;
        EXPECT_EQ(facade.context->handshake2Asked, row.handshake) << name;
        if (row.handshake) {
            EXPECT_EQ(facade.context->sent.size(), 1u) << name;
            EXPECT_EQ(facade.session()->clientState(), ClientSession::WaitingHelloReply) << name;
        } else {
            EXPECT_EQ(facade.context->sent.size(), 2u) << name;
            EXPECT_EQ(facade.session()->clientState(), ClientSession::SendingLogin) << name;
        }
    }
}

// After the secure handshake the session takes the peer's mode and logs in (header kind 2 for a
// peer that is no video server); a failed handshake ends with 27, which the wait for the hello
// reply keeps; a mode outside 0 to 4 is refused with 27 instead of a handshake that protects
// nothing.
TEST(SessionWireClient, SecureHandshakeOutcome)
{
    struct Row {
        i32 mode;
        bool succeeds;
        i32 reason; // -1: logs in
    };
    const Row rows[] = {
        {2, true, -1},
        {3, true, -1},
        {1, false, 27},
        {9, true, 27},
        {-1, true, 27},
    };
    for (const Row& row : rows) {
        UnitClientFacade facade;
        facade.startToHelloReply(connectInfo(VersionInfo(2, 150, u"1203", 150)));
        ServerNetworkInfo network;
        network.setSecurityMode(row.mode);
        Packet reply;
        reply.begin(20, Packet::PTYPE_NEW).writeUInt32(kMagic);
        reply.writeUInt32(6);
        reply.writeUInt32(1);
        reply.writeBytes("0100", 4);
        {
            ZelArchive archive;
            archive.attach(reply, true);
            archive.writeObject(1, network);
        }
        reply.finish(false);
        facade.context->feed(Bytes(reply.buffer(), reply.buffer() + reply.packetLength()));
        const std::string name = "mode " + std::to_string(row.mode);
        // Only a requested handshake is completed or failed. For modes 9 and -1 no handshake is
        // asked for, so their succeeds flag plays no part and the row checks the refusal alone.
        if (facade.context->handshake2Asked) {
            if (row.succeeds)
                facade.session()->handshake2Completed();
            else
                facade.session()->handshake2Failed();
        }
        if (row.reason < 0) {
            // The session takes the peer's mode only after the handshake has completed.
            EXPECT_EQ(facade.session()->securityMode(), row.mode) << name;
            EXPECT_EQ(facade.session()->clientState(), ClientSession::SendingLogin) << name;
            ASSERT_EQ(facade.context->sent.size(), 2u) << name;
            EXPECT_EQ(
                hex(Bytes(facade.context->sent[1].bytes.begin(), facade.context->sent[1].bytes.begin() + 2)),
                "28 36 ")
                << name;
        } else {
            EXPECT_TRUE(facade.context->disconnectAsked) << name;
            EXPECT_FALSE(facade.context->gracefulClose) << name;
            EXPECT_EQ(facade.context->sent.size(), 1u) << name;
            facade.context->finishClose();
            ASSERT_EQ(facade.closed.size(), 1u) << name;
            EXPECT_EQ(facade.closed[0].second, row.reason) << name;
        }
    }
}

// A packet while the client is sending, failed or refused ends the session with reason 0,
// replacing whatever was kept.
TEST(SessionWireClient, PacketInASendingStateEndsWithReasonZero)
{
    struct Row {
        const char* name;
        i32 state;
    };
    const Row rows[] = {
        {"hello being sent", ClientSession::SendingHello},
        {"login being sent", ClientSession::SendingLogin},
        {"version answer being sent", ClientSession::SendingProtocolVersion},
        {"relay hello being sent", ClientSession::SendingRelayHello},
    };
    for (const Row& row : rows) {
        UnitClientFacade facade;
        ConnectInfo info = connectInfo(VersionInfo(2, 150, u"1203", 150));
        if (row.state == ClientSession::SendingRelayHello)
            info.relay().relayAddress() = SocketAddress(u"127.0.0.2", 7000);
        facade.start(info);
        facade.session()->connectCompleted();
        // The login and version-answer states are reached by finishing the hello send and feeding
        // the packet that starts that send. The hello and relay-hello states are entered by
        // connectCompleted alone.
        if (row.state == ClientSession::SendingLogin || row.state == ClientSession::SendingProtocolVersion) {
            facade.context->completeSends();
            facade.context->feed(row.state == ClientSession::SendingLogin ? helloReply20() : kind2(23, {}));
        }
        ASSERT_EQ(facade.session()->clientState(), row.state) << row.name;
        // A kept reason of 14 is set first so the test can show the stray packet replaces it with
        // 0.
        facade.session()->errorOccurred(10054);
        Packet stray;
        stray.begin(5, Packet::PTYPE_NEW).writeUInt32(1);
        stray.finish(false);
        stray.payload();
        // The packet goes to onPacket directly, bypassing the receive framing that feed would use.
        facade.session()->onPacket(stray);
        EXPECT_TRUE(facade.context->disconnectAsked) << row.name;
        EXPECT_FALSE(facade.context->gracefulClose) << row.name;
        facade.context->finishClose();
        ASSERT_EQ(facade.closed.size(), 1u) << row.name;
        EXPECT_EQ(facade.closed[0].second, 0) << row.name;
    }
}

// The older reply reads whatever follows it as the hello archive, with nothing skipped.
TEST(SessionWireClient, LegacyReplyArchiveAsksForTheHandshake)
{
    UnitClientFacade facade;
    facade.startToHelloReply(connectInfo(VersionInfo(2, 150, u"1203", 150)));
    ServerNetworkInfo network;
    network.setSecurityMode(2);
    Packet reply;
    // PTYPE_1 gives header kind 1 with type 10, the legacy reply.
    reply.begin(10, Packet::PTYPE_1);
    // Eight zero bytes, magic, type 1, word 9, "0312" and two zero bytes form the same layout as
    // the legacy rows elsewhere; the archive comes directly after them.
    for (int i = 0; i < 8; ++i)
        reply.writeUInt8(0);
    reply.writeUInt32(kMagic);
    reply.writeUInt32(1);
    reply.writeUInt32(9);
    reply.writeBytes("0312", 4);
    reply.writeUInt16(0);
    {
        ZelArchive archive;
        archive.attach(reply, true);
        archive.writeObject(1, network);
    }
    reply.finish(false);
    facade.context->feed(Bytes(reply.buffer(), reply.buffer() + reply.packetLength()));
    EXPECT_FALSE(facade.context->disconnectAsked);
    ASSERT_TRUE(facade.context->handshake2Asked);
    // Until the handshake completes, only the hello has been sent. Completion takes mode 2 from
    // the archive and sends the login as the second packet.
    EXPECT_EQ(facade.context->sent.size(), 1u);
    facade.session()->handshake2Completed();
    EXPECT_EQ(facade.session()->securityMode(), 2);
    ASSERT_EQ(facade.context->sent.size(), 2u);
}

TEST(SessionWireClient, LoginReplyTable)
{
    struct Row {
        u16 type;
        Bytes payload;
        i32 mode; // 0: refused
        i32 value; // checked when >= 0
        u32 detail;
    };
    // For type 3, values 1 and 5 give login mode 2, values 2, 3 and 7 give mode 3, and 0 and 4
    // refuse. Type 3002 accepts only 0, reported as mode 3 with value 3. On a refusal, a second
    // u32 becomes loginDetail (99). Worked: a single 0xFF byte reads as -1 and accepts as mode 3,
    // while 04 00 refuses like a full 4.
    const Row rows[] = {
        {3, u32s({3}), 3, 3, 0},
        {3, u32s({1}), 2, 1, 0},
        {3, u32s({2}), 3, 2, 0},
        {3, u32s({5}), 2, 5, 0},
        {3, u32s({7}), 3, 7, 0},
        {3, u32s({4}), 0, -1, 0},
        {3, u32s({0}), 0, -1, 0},
        {3, u32s({0, 99}), 0, -1, 99},
        {3002, u32s({0}), 3, 3, 0},
        {3002, u32s({7}), 0, -1, 0},
        // Shorter than 4 bytes: the first byte, sign-extended.
        {3, Bytes {0x01}, 2, -1, 0},
        {3, Bytes {0xFF}, 3, -1, 0},
        {3, Bytes {0x04, 0x00}, 0, -1, 0},
        {3, Bytes {0x05, 0x00, 0x00}, 2, -1, 0},
    };
    for (const Row& row : rows) {
        UnitClientFacade facade;
        const i32 handle = toLoginReply(facade);
        ASSERT_EQ(facade.session()->clientState(), ClientSession::WaitingLoginReply);
        facade.context->feed(kind2(row.type, row.payload));
        const std::string name = std::to_string(row.type) + " " + hex(row.payload);
        if (row.mode != 0) {
            EXPECT_EQ(facade.session()->clientState(), ClientSession::LoggedIn) << name;
            EXPECT_EQ(facade.session()->loginMode(), row.mode) << name;
            if (row.value >= 0) {
                EXPECT_EQ(facade.session()->loginValue(), row.value) << name;
            }
            EXPECT_EQ(facade.session()->state(), SessionState::Connected) << name;
            EXPECT_EQ(facade.connected, std::vector<i32> {handle}) << name;
            EXPECT_FALSE(facade.context->disconnectAsked) << name;
        } else {
            EXPECT_EQ(facade.session()->clientState(), ClientSession::Failed) << name;
            EXPECT_EQ(facade.session()->loginDetail(), row.detail) << name;
            EXPECT_TRUE(facade.context->disconnectAsked) << name;
            EXPECT_FALSE(facade.context->gracefulClose) << name;
            facade.context->finishClose();
            ASSERT_EQ(facade.closed.size(), 1u) << name;
            // Every refused login reports reason 4 after a non-graceful close.
            EXPECT_EQ(facade.closed[0].second, 4) << name;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Server: relay reply, hello decision, version exchange, login reply

Bytes helloWithProtocol(u32 protocol)
{
    // A kind-1 type-10 hello from type 1, with the given protocol number as its third word. It has
    // none of the leading zero bytes of the client-side legacy reply.
    return kind1(10, cat({u32s({kMagic, 1, protocol}), text("0100")}));
}

u16 typeOf(const Bytes& kind2Packet)
{
    // Reads the little-endian u16 type at bytes 2 and 3 of a kind-2 packet. Because it uses at, a
    // packet shorter than 4 bytes throws instead of reading past its end.
    return static_cast<u16>(kind2Packet.at(2) | kind2Packet.at(3) << 8);
}

TEST(SessionWireServer, RelayHandshakeIsAnsweredThenTheHelloIsAwaited)
{
    UnitServerFacade facade;
    facade.accept();
    ZelSkivProxyConnectionInfo relay;
    // Byte 17 is set to a visible value so the test can find it in the reply.
    relay.setByte17(0xAB);
    Packet request;
    request.begin(5500, Packet::PTYPE_NEW);
    {
        ZelArchive archive;
        archive.attach(request, true);
        archive.writeObject(1, relay);
    }
    request.finish(false);
    facade.context->feed(Bytes(request.buffer(), request.buffer() + request.packetLength()));

    ASSERT_EQ(facade.context->sent.size(), 1u);
    // The expected reply is type 5501 with a 12-byte payload of three u32s: 0, the record's 0xAB,
    // then 0.
    EXPECT_EQ(hex(facade.context->sent[0].bytes),
        hex(fromHex("28 36 7D 15 0C 00 00 00 00 00 00 00 AB 00 00 00 00 00 00 00")));
    EXPECT_EQ(facade.context->sent[0].selector, 1);
    EXPECT_EQ(facade.context->sent[0].tag, 0);
    EXPECT_EQ(facade.session()->serverState(), ServerSession::SendingRelayReply);
    EXPECT_TRUE(facade.session()->isProxied());
    facade.context->completeSends();
    EXPECT_EQ(facade.session()->serverState(), ServerSession::WaitingHello);
    EXPECT_EQ(facade.context->armedLengths.back(), 5u);

    // Protocol 1234 with no known release is accepted with the plain type-20 reply, as in
    // HelloDecisionByProtocolAndRelease.
    facade.context->feed(helloWithProtocol(1234));
    EXPECT_EQ(facade.session()->serverState(), ServerSession::SendingHelloReply);
}

TEST(SessionWireServer, HelloDecisionByProtocolAndRelease)
{
    struct Row {
        u32 protocol;
        i32 release;
        u16 reply;
        i32 state;
    };
    // An unknown release (0 or 490) refuses a compatible protocol unless it forms a matching pair.
    // Yet it accepts a protocol outside the compatible set, such as 1234, with the plain 20.
    // Worked: 18000/0 is refused with 25 and the session closes, while 1234/0 is answered with 20.
    const Row rows[] = {
        // Compatible protocol, release 0 (not known): only a matching pair is accepted.
        {18000, 0, 25, ServerSession::Closing},
        {23000, 0, 25, ServerSession::Closing},
        {1234, 0, 20, ServerSession::SendingHelloReply},
        // Known release with a compatible protocol: ask for the version.
        {15000, 140, 23, ServerSession::SendingVersionQuery},
        {18000, 150, 23, ServerSession::SendingVersionQuery},
        {21000, 241, 23, ServerSession::SendingVersionQuery},
        {23000, 170, 23, ServerSession::SendingVersionQuery},
        // Known release, incompatible protocol: refused.
        {1234, 150, 25, ServerSession::Closing},
        {17000, 480, 25, ServerSession::Closing},
        // 490 is not a known release, yet 22000-490 is a matching pair.
        {22000, 490, 20, ServerSession::SendingHelloReply},
        {19000, 490, 25, ServerSession::Closing},
        {1234, 490, 20, ServerSession::SendingHelloReply},
    };
    // The constructor argument is the server's own release; VersionAnswerDecidesTheExtendedReply
    // finds that same value echoed in the extended reply.
    for (const Row& row : rows) {
        UnitServerFacade facade(row.release);
        facade.accept();
        facade.context->feed(helloWithProtocol(row.protocol));
        const std::string name = std::to_string(row.protocol) + "/" + std::to_string(row.release);
        ASSERT_EQ(facade.context->sent.size(), 1u) << name;
        EXPECT_EQ(typeOf(facade.context->sent[0].bytes), row.reply) << name;
        // The hello answers carry their own type as the tag.
        EXPECT_EQ(facade.context->sent[0].tag, row.reply) << name;
        EXPECT_EQ(facade.context->sent[0].selector, 1) << name;
        EXPECT_EQ(facade.session()->serverState(), row.state) << name;
    }
}

TEST(SessionWireServer, VersionAnswerDecidesTheExtendedReply)
{
    struct Row {
        i32 release;
        u32 answer;
        bool accepted;
    };
    // Release 150 takes only 18000. Releases 240 and 242 take 19000, 170 takes 22000, 480 takes
    // 23000, and 280 takes 21000 where 270 does not. A mismatch is still answered with type 25,
    // but the session moves to Closing.
    const Row rows[] = {
        {150, 18000, true},
        {150, 19000, false},
        {240, 19000, true},
        {242, 19000, true},
        {170, 22000, true},
        {480, 23000, true},
        {480, 22000, false},
        {280, 21000, true},
        {270, 21000, false},
    };
    for (const Row& row : rows) {
        UnitServerFacade facade(row.release);
        facade.accept();
        // Protocol 15000 with a known release draws the version query (23), the state this test
        // starts from.
        facade.context->feed(helloWithProtocol(15000));
        ASSERT_EQ(facade.session()->serverState(), ServerSession::SendingVersionQuery);
        facade.context->completeSends();
        EXPECT_EQ(facade.session()->serverState(), ServerSession::WaitingVersionReply);
        facade.context->feed(kind2(24, u32s({row.answer})));
        const std::string name = std::to_string(row.release) + "/" + std::to_string(row.answer);
        ASSERT_EQ(facade.context->sent.size(), 2u) << name;
        const Bytes reply = facade.context->sent[1].bytes;
        // Both outcomes answer with type 25 and tag 0. Only accepted rows are checked for the flag
        // byte and the release that follow the identity.
        EXPECT_EQ(typeOf(reply), 25) << name;
        EXPECT_EQ(facade.context->sent[1].tag, 0) << name;
        if (row.accepted) {
            EXPECT_EQ(facade.session()->serverState(), ServerSession::SendingHelloReply) << name;
            // The test analyzer's extended reply: identity[16], then the flag and the release.
            EXPECT_EQ(reply.at(8 + 16), 1) << name;
            EXPECT_EQ(u32At(reply, 8 + 17), static_cast<u32>(row.release)) << name;
        } else {
            EXPECT_EQ(facade.session()->serverState(), ServerSession::Closing) << name;
        }
    }
}

TEST(SessionWireServer, LoginReplyCodeTable)
{
    struct Row {
        i32 result;
        i32 replyValue;
        i32 code; // -1: no reply yet
        i32 state;
        i32 stateAfterSend;
    };
    // An accepted code is the result code plus replyValue × 4. Result 3 codes as 3, or 23 with
    // value 5 (5 × 4 + 3). Result 2 also codes as 3, or 7 with value 1. Result 1 codes as 0, or 20
    // with value 5. Result 0 refuses with 0 or 20. Result -1 leaves the check pending with no
    // reply.
    const Row rows[] = {
        {0, 0, 0, ServerSession::SendingLoginRefused, ServerSession::Closing},
        {3, 0, 3, ServerSession::SendingLoginAccepted, ServerSession::LoggedIn},
        {2, 0, 3, ServerSession::SendingLoginAccepted, ServerSession::LoggedIn},
        {1, 0, 0, ServerSession::SendingLoginAccepted, ServerSession::LoggedIn},
        {3, 5, 23, ServerSession::SendingLoginAccepted, ServerSession::LoggedIn},
        {2, 1, 7, ServerSession::SendingLoginAccepted, ServerSession::LoggedIn},
        {1, 5, 20, ServerSession::SendingLoginAccepted, ServerSession::LoggedIn},
        {0, 5, 20, ServerSession::SendingLoginRefused, ServerSession::Closing},
        {-1, 0, -1, ServerSession::CheckingLogin, ServerSession::CheckingLogin},
    };
    for (const Row& row : rows) {
        UnitServerFacade facade;
        // The facade's login check returns loginResult. With -1 the session stays in CheckingLogin
        // and nothing beyond the hello reply is sent.
        facade.loginResult = row.result;
        facade.setReplyValue(row.replyValue);
        const i32 handle = facade.accept();
        facade.context->feed(helloWithProtocol(1234));
        facade.context->completeSends();
        ASSERT_EQ(facade.session()->serverState(), ServerSession::WaitingLogin);
        // The login payload for type 1: the user in the first 16 bytes and the password from byte
        // 16, 80 bytes in all, matching the client's digest-form login.
        Bytes fields(80, 0);
        std::memcpy(fields.data(), "admin", 5);
        std::memcpy(fields.data() + 16, "secret", 6);
        facade.context->feed(kind2(1, fields));
        const std::string name = std::to_string(row.result) + "/" + std::to_string(row.replyValue);
        // The facade records each plain login check as user:password.
        EXPECT_EQ(facade.logins, std::vector<std::string> {"admin:secret"}) << name;
        EXPECT_EQ(facade.session()->serverState(), row.state) << name;
        if (row.code < 0) {
            EXPECT_EQ(facade.context->sent.size(), 1u) << name;
            continue;
        }
        ASSERT_EQ(facade.context->sent.size(), 2u) << name;
        const Bytes reply = facade.context->sent[1].bytes;
        EXPECT_EQ(typeOf(reply), 3) << name;
        EXPECT_EQ(u32At(reply, 8), static_cast<u32>(row.code)) << name;
        EXPECT_EQ(facade.context->sent[1].tag, 0) << name;
        facade.context->completeSends();
        EXPECT_EQ(facade.session()->serverState(), row.stateAfterSend) << name;
        if (row.stateAfterSend == ServerSession::LoggedIn) {
            EXPECT_EQ(facade.connected, std::vector<i32> {handle}) << name;
            EXPECT_EQ(facade.session()->state(), SessionState::Connected) << name;
            EXPECT_FALSE(facade.context->disconnectAsked) << name;
        } else {
            EXPECT_TRUE(facade.connected.empty()) << name;
            EXPECT_TRUE(facade.context->disconnectAsked) << name;
            EXPECT_FALSE(facade.context->gracefulClose) << name;
        }
    }
}

// Devices with OEM code 200 decide logins with a value, which goes back as the reply's extra.
class ValueLoginFacade : public UnitServerFacade {
public:
    // Counts the call, hands back 9 through value and accepts with result 3. When this path is
    // taken, the plain check that records logins is not called.
    i32 checkLoginWithValue(i32, LoginCredentials&, i32& value) override
    {
        ++withValue;
        value = 9;
        return 3;
    }
    // The number of calls checkLoginWithValue has received.
    int withValue = 0;
};

TEST(SessionWireServer, LoginCheckFollowsTheOwnOemCode)
{
    struct Row {
        u32 oem;
        bool withValue;
        u32 extra;
    };
    // Only OEM code 200 takes the value path; codes 0 and 201 use the plain check and send 0 as
    // the extra.
    const Row rows[] = {{200, true, 9}, {0, false, 0}, {201, false, 0}};
    for (const Row& row : rows) {
        ValueLoginFacade facade;
        facade.productInfo = std::make_unique<ZelProductInfo>(6u, 0u, 1u, row.oem, ZelString(u"own"));
        facade.loginResult = 3;
        facade.setReplyValue(2);
        facade.accept();
        facade.context->feed(helloWithProtocol(1234));
        facade.context->completeSends();
        // The 80 bytes of the same filler supply both user and password; their content is not
        // checked here.
        facade.context->feed(kind2(1, Bytes(80, 0x41)));
        const std::string name = "oem " + std::to_string(row.oem);
        EXPECT_EQ(facade.withValue, row.withValue ? 1 : 0) << name;
        EXPECT_EQ(facade.logins.size(), row.withValue ? 0u : 1u) << name;
        ASSERT_EQ(facade.context->sent.size(), 2u) << name;
        const Bytes reply = facade.context->sent[1].bytes;
        EXPECT_EQ(u32At(reply, 8), 11u) << name; // 2 × 4 | 3
        // The u32 after the code carries the value from checkLoginWithValue, 9, and only on the
        // value path.
        EXPECT_EQ(u32At(reply, 12), row.extra) << name;
    }
}

// After the accepted hello a secure server waits for its handshake before reading the login.
TEST(SessionWireServer, SecureModeHandshakeBeforeTheLogin)
{
    struct Row {
        i32 mode;
        int outcome; // 0: no handshake, 1: it completes, 2: it fails
    };
    // Mode 0 arms the login receive as soon as the hello reply is sent. Mode 3 asks for a
    // handshake and arms the receive only when it completes. Mode 1's handshake fails, and the
    // session closes.
    const Row rows[] = {{0, 0}, {3, 1}, {1, 2}};
    for (const Row& row : rows) {
        UnitServerFacade facade;
        facade.accept();
        // The server's mode is set before the hello arrives, so it is in force when the hello
        // reply finishes sending.
        facade.session()->setSecurityMode(row.mode);
        facade.context->feed(helloWithProtocol(1234));
        // Sampled after the hello is fed, so the count covers only receives armed by the end of
        // the reply send and by the handshake.
        const int receivesBefore = facade.context->receivesArmed;
        facade.context->completeSends();
        const std::string name = "mode " + std::to_string(row.mode);
        EXPECT_EQ(facade.session()->serverState(), ServerSession::WaitingLogin) << name;
        EXPECT_EQ(facade.context->handshakeAsked, row.outcome != 0) << name;
        EXPECT_EQ(facade.context->receivesArmed, receivesBefore + (row.outcome == 0 ? 1 : 0)) << name;
        if (row.outcome == 1) {
            facade.session()->handshakeCompleted();
            EXPECT_EQ(facade.context->receivesArmed, receivesBefore + 1) << name;
            EXPECT_EQ(facade.context->armedLengths.back(), 5u) << name;
        } else if (row.outcome == 2) {
            facade.session()->handshakeFailed();
            EXPECT_EQ(facade.session()->serverState(), ServerSession::Closing) << name;
            EXPECT_TRUE(facade.context->disconnectAsked) << name;
            EXPECT_FALSE(facade.context->gracefulClose) << name;
        }
    }
}

// A relayed peer is known by the address its relay record names: key 15 when keys 4 and 16
// agree, else key 16; only dotted text is taken.
TEST(SessionWireServer, RelayedPeerAddress)
{
    struct Row {
        const char* text4;
        const char* text15;
        const char* text16;
        const char* address;
    };
    // Row 1: keys 4 and 16 agree, so key 15's address is taken. Row 2: they differ, so key 16's is
    // taken. Row 3: both keys are empty and so agree, which gives key 15 again.
    const Row rows[] = {
        {"10.0.0.1", "192.168.7.9", "10.0.0.1", "192.168.7.9"},
        {"10.0.0.1", "192.168.7.9", "10.0.0.2", "10.0.0.2"},
        {"", "172.16.0.5", "", "172.16.0.5"},
    };
    for (const Row& row : rows) {
        UnitServerFacade facade;
        const i32 handle = facade.accept();
        ZelSkivProxyConnectionInfo relay;
        relay.setText4(ZelString(row.text4));
        relay.setText15(ZelString(row.text15));
        relay.setText16(ZelString(row.text16));
        Packet request;
        request.begin(5500, Packet::PTYPE_NEW);
        {
            ZelArchive archive;
            archive.attach(request, true);
            archive.writeObject(1, relay);
        }
        request.finish(false);
        facade.context->feed(Bytes(request.buffer(), request.buffer() + request.packetLength()));
        // The address the facade knows for the handle is compared as text against the expected
        // dotted form.
        EXPECT_EQ(facade.peerAddressOf(handle).addressText().toUtf8(), row.address) << row.text16;
    }
}

// In the wait for the hello a stray packet is dropped and nothing more is read (the idle time-out
// ends such a peer); in the sending states any packet closes the connection.
TEST(SessionWireServer, StrayPacketsByState)
{
    struct Row {
        const char* name;
        int steps; // 0: waiting for the hello, 1: hello reply being sent, 2: version query being sent
        bool closes;
    };
    const Row rows[] = {
        {"waiting for the hello", 0, false},
        {"hello reply being sent", 1, true},
        {"version query being sent", 2, true},
    };
    for (const Row& row : rows) {
        // Release 150 with protocol 18000 draws the version query, the second sending state.
        // Release 0 with 1234 gets the plain hello reply.
        UnitServerFacade facade(row.steps == 2 ? 150 : 0);
        facade.accept();
        if (row.steps > 0)
            facade.context->feed(helloWithProtocol(row.steps == 2 ? 18000 : 1234));
        // No completeSends follows the hello, so the session is still in its sending state when
        // the stray packet arrives.
        const int receivesBefore = facade.context->receivesArmed;
        const std::size_t sentBefore = facade.context->sent.size();
        Packet stray;
        stray.begin(77, Packet::PTYPE_NEW).writeUInt32(1);
        stray.finish(false);
        stray.payload();
        facade.session()->onPacket(stray);
        EXPECT_EQ(facade.context->disconnectAsked, row.closes) << row.name;
        // In every state the stray packet arms no receive and sends nothing; only whether a close
        // is asked for differs.
        EXPECT_EQ(facade.context->receivesArmed, receivesBefore) << row.name;
        EXPECT_EQ(facade.context->sent.size(), sentBefore) << row.name;
    }
}

// The older login carries its password scrambled; a server whose own product asks for the
// digest form compares the digest.
TEST(SessionWireServer, LegacyLoginDigestFollowsTheOwnCaps)
{
    struct Row {
        bool remote;
        bool wantsDigest;
        const char* login;
    };
    // Only the remote-accessible own product with the digest flag turns the recovered "abc" into
    // its upper-case SHA-256 before the check.
    const Row rows[] = {
        {true, true, "admin:BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {true, false, "admin:abc"},
        {false, false, "admin:abc"},
    };
    for (const Row& row : rows) {
        UnitServerFacade facade;
        if (row.remote) {
            auto own = std::make_unique<ZelProductInfo_RemoteAccessable>(6u, 0u, 1u, 0u, ZelString(u"own"));
            own->_remoteAccessableCaps._tag1 = row.wantsDigest;
            facade.productInfo = std::move(own);
        } else {
            facade.productInfo = std::make_unique<ZelProductInfo>(6u, 0u, 1u, 0u, ZelString(u"own"));
        }
        facade.loginResult = 3;
        facade.accept();
        facade.context->feed(helloWithProtocol(1234));
        facade.context->completeSends();
        // The test analyzer's older layout: user[16], then 10 bytes each raised by 79 × index.
        Bytes payload(26, 0);
        std::memcpy(payload.data(), "admin", 5);
        const char* password = "abc";
        // Worked: byte 17 is 'b' + 79 = 98 + 79 = 177 (0xB1). From index 3 on, the byte is 0 + 79
        // × i cut to 8 bits, so index 4 gives 316 − 256 = 60.
        for (u32 i = 0; i < 10; ++i)
            payload[16 + i] = static_cast<u8>((i < 3 ? static_cast<u8>(password[i]) : 0) + 79 * i);
        // A kind-1 type-0 packet is the older login; its 26-byte payload holds 16 bytes of user
        // and 10 of scrambled password.
        facade.context->feed(kind1(0, payload));
        EXPECT_EQ(facade.logins, std::vector<std::string> {row.login}) << row.login;
    }
}

TEST(SessionWireServer, OtherPacketWhileWaitingForTheLoginCloses)
{
    UnitServerFacade facade;
    facade.accept();
    facade.context->feed(helloWithProtocol(1234));
    facade.context->completeSends();
    // A type-5 packet arriving where the login is due closes the session without calling the login
    // check.
    facade.context->feed(kind2(5, u32s({1})));
    EXPECT_EQ(facade.session()->serverState(), ServerSession::Closing);
    EXPECT_TRUE(facade.context->disconnectAsked);
    EXPECT_FALSE(facade.context->gracefulClose);
    EXPECT_TRUE(facade.logins.empty());
}

// ---------------------------------------------------------------------------------------------
// Receive framing: which bodies come in two steps, and the largest payload

TEST(SessionWireReceive, BodyStepsByModeAndType)
{
    struct Row {
        i32 mode;
        u16 type;
        u32 payload;
        std::vector<u32> armed; // after the 5-byte sniff
    };
    // In mode 4, a body of a receive-listed type longer than 1024 bytes is read as 1024 bytes and
    // then the rest (3000 gives 1024 + 1976). A body of exactly 1024 is read in one step. Other
    // modes and unlisted types take the body whole. The 3 is the rest of the 8-byte kind-2 header,
    // and each list ends with the next 5-byte sniff.
    const Row rows[] = {
        {4, 80, 3000, {3, 1024, 1976, 5}},
        {4, 32, 3000, {3, 1024, 1976, 5}},
        {4, 35, 1500, {3, 1024, 476, 5}},
        // 38 is listed for sending only; 200010 is no wire type.
        {4, 38, 3000, {3, 3000, 5}},
        {4, 80, 1024, {3, 1024, 5}},
        {4, 0, 3000, {3, 3000, 5}},
        {3, 80, 3000, {3, 3000, 5}},
        {2, 80, 3000, {3, 3000, 5}},
        {0, 80, 3000, {3, 3000, 5}},
    };
    for (const Row& row : rows) {
        UnitClientFacade facade;
        loggedIn(facade);
        // The mode is changed only after login, so the login exchange itself was read in the
        // default mode.
        facade.session()->setSecurityMode(row.mode);
        facade.analyzer.analyzed.clear();
        const std::size_t before = facade.context->armedLengths.size();
        ASSERT_EQ(facade.context->armedLengths.back(), 5u);
        // The payload is filler; only the lengths of the reads matter.
        facade.context->feed(kind2(row.type, Bytes(row.payload, 0x5A)));
        const std::vector<u32> armed(
            facade.context->armedLengths.begin() + before, facade.context->armedLengths.end());
        const std::string name = std::to_string(row.mode) + "/" + std::to_string(row.type);
        EXPECT_EQ(armed, row.armed) << name;
        // The analyzer sees the packet once, however many steps its body took.
        EXPECT_EQ(facade.analyzer.analyzed, std::vector<i32> {row.type}) << name;
    }
}

// Each header kind is read as the 5-byte sniff and then the rest of its header.
TEST(SessionWireReceive, HeaderKinds)
{
    struct Row {
        const char* name;
        Bytes bytes;
        std::vector<u32> armed; // after the sniff
        i32 type;
    };
    // After the sniff, each kind arms the rest of its header. Kind 1's 5-byte header needs nothing
    // more, kind 2 needs 3 (8 bytes), kind 4 needs 7 (12) and kind 5 needs 5 (10). An empty body
    // goes straight to the next sniff. Kinds 4 and 5 read the type 1E 01 as 0x011E.
    const Row rows[] = {
        {"kind 1", fromHex("1E 04 00 00 00 AA BB CC DD"), {4, 5}, 30},
        {"kind 2", fromHex("28 36 1E 00 04 00 00 00 AA BB CC DD"), {3, 4, 5}, 30},
        {"kind 4", fromHex("12 A4 00 01 1E 01 04 00 00 00 00 00 AA BB CC DD"), {7, 4, 5}, 0x011E},
        {"kind 5", fromHex("1F 6F 01 00 1E 01 04 00 00 00 AA BB CC DD"), {5, 4, 5}, 0x011E},
        {"kind 2, empty", fromHex("28 36 1F 00 00 00 00 00"), {3, 5}, 31},
    };
    for (const Row& row : rows) {
        UnitClientFacade facade;
        loggedIn(facade);
        facade.analyzer.analyzed.clear();
        const std::size_t before = facade.context->armedLengths.size();
        facade.context->feed(row.bytes, 1);
        const std::vector<u32> armed(
            facade.context->armedLengths.begin() + before, facade.context->armedLengths.end());
        EXPECT_EQ(armed, row.armed) << row.name;
        EXPECT_EQ(facade.analyzer.analyzed, std::vector<i32> {row.type}) << row.name;
        EXPECT_FALSE(facade.context->disconnectAsked) << row.name;
    }
}

TEST(SessionWireReceive, LargestPayloadIsInclusive)
{
    struct Row {
        u32 length;
        bool closes;
    };
    // A payload length of 0xA00000 (10,485,760) is the largest taken. One byte more, or the
    // largest u32, closes the session before any body is read.
    const Row rows[] = {{0xA00000, false}, {0xA00001, true}, {0xFFFFFFFF, true}};
    for (const Row& row : rows) {
        UnitClientFacade facade;
        loggedIn(facade);
        facade.analyzer.analyzed.clear();
        Bytes header;
        // Only the 8-byte kind-2 header is sent: marker 0x3628 written little-endian as 28 36,
        // type 30, then the length under test.
        putU16(header, 0x3628);
        putU16(header, 30);
        putU32(header, row.length);
        facade.context->feed(header);
        EXPECT_EQ(facade.context->disconnectAsked, row.closes) << row.length;
        EXPECT_TRUE(facade.analyzer.analyzed.empty()) << row.length;
        if (row.closes) {
            // Input the session cannot take ends it as aborted (17), never as a normal end.
            facade.context->finishClose();
            ASSERT_EQ(facade.closed.size(), 1u);
            EXPECT_EQ(facade.closed[0].second, 17) << row.length;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Common facade: control-queue replies and handle errors

// Builds the two time-sync packets the way their analyzers would: 111 empty, 112 with the
// record's extra value.
class TimeSyncAnalyzer : public KestromTest::TestClientAnalyzer {
public:
    bool buildTimeSyncRequest(Packet& packet) override
    {
        packet.begin(111, Packet::PTYPE_NEW).finish(false);
        return true;
    }
    bool buildTimeSyncReply(Packet& packet, const TimeSyncRecord& record) override
    {
        // The facade passes in its own record, so field 9 carries the facade's extra value; the 5
        // the test writes into its own record never appears.
        packet.begin(112, Packet::PTYPE_NEW).writeUInt32(record.field(9));
        packet.finish(false);
        return true;
    }
};

class TimeSyncFacade : public UnitClientFacade {
public:
    TimeSyncAnalyzer sync;
    // Every client session of this facade gets the time-sync analyzer, whatever the peer's
    // version.
    ClientSessionAnalyzer* packetAnalyzerForVersion(const VersionInfo&) override { return &sync; }
};

TEST(SessionWireFacade, EchoAndTimeSyncGoOnTheControlQueue)
{
    TimeSyncFacade facade;
    const i32 handle = loggedIn(facade);
    const std::size_t before = facade.context->sent.size();
    // The echo is type 22 (16 00) and returns the value as a little-endian u32: 0x11223344 goes
    // out as 44 33 22 11.
    facade.onEchoRequest(handle, 0x11223344);
    ASSERT_EQ(facade.context->sent.size(), before + 1);
    EXPECT_EQ(hex(facade.context->sent.back().bytes), hex(fromHex("28 36 16 00 04 00 00 00 44 33 22 11")));

    // onTimeSyncStart sends the empty 111 request, and onTimeSyncRequest sends the 112 reply. With
    // the echo, that makes three sends after the baseline.
    facade.onTimeSyncStart(handle);
    TimeSyncRecord record;
    record.field(9) = 5;
    facade.onTimeSyncRequest(handle, record);
    ASSERT_EQ(facade.context->sent.size(), before + 3);
    for (std::size_t i = before; i < before + 3; ++i) {
        // All three replies use selector 0, the control queue, which QueueingRules shows holds
        // 1024 bytes, and carry tag 0.
        EXPECT_EQ(facade.context->sent[i].selector, 0);
        EXPECT_EQ(facade.context->sent[i].tag, 0);
    }
    EXPECT_EQ(typeOf(facade.context->sent[before + 1].bytes), 111);
    // The reply carries the facade's extra value, -1 by default.
    EXPECT_EQ(
        hex(facade.context->sent[before + 2].bytes), hex(fromHex("28 36 70 00 04 00 00 00 FF FF FF FF")));
}

TEST(SessionWireFacade, ReservedChannels)
{
    UnitClientFacade facade;
    auto freeChannel = [&] {
        ZelMutexGuard guard(&facade.mutex());
        return facade.findFreeChannel();
    };
    // A single channel exists here. Reserving 0 leaves none free (-1), a second reserve of 0
    // fails, and -1 is never a channel to reserve or release.
    EXPECT_EQ(freeChannel(), 0);
    EXPECT_TRUE(facade.reserveChannel(0));
    EXPECT_FALSE(facade.reserveChannel(0));
    EXPECT_EQ(freeChannel(), -1);
    EXPECT_FALSE(facade.reserveChannel(-1));
    EXPECT_TRUE(facade.releaseChannel(0));
    EXPECT_FALSE(facade.releaseChannel(0));
    EXPECT_FALSE(facade.releaseChannel(-1));
    EXPECT_EQ(freeChannel(), 0);
    // A session in use is not free either.
    loggedIn(facade);
    EXPECT_EQ(freeChannel(), -1);
    // The logged-in session counts as the one connection and occupies channel 0.
    EXPECT_EQ(facade.connectionCount(), 1);
}

TEST(SessionWireFacade, FullQueueAndUnknownHandles)
{
    UnitClientFacade facade;
    const i32 handle = loggedIn(facade);
    // Four bytes of room is less than the 12-byte echo or any 8-byte header, so every send below
    // overflows.
    facade.context->queueRoom = 4;
    // An echo that does not fit is dropped; the session stays.
    EXPECT_NO_THROW(facade.onEchoRequest(handle, 1));
    EXPECT_FALSE(facade.context->disconnectAsked);

    Packet packet;
    packet.begin(30, Packet::PTYPE_NEW).writeUInt32(1);
    packet.finish(false);
    try {
        // Unlike the echo, an explicit sendPacket throws on a full queue, and its message names
        // the method that threw.
        facade.sendPacket(handle, packet, 1, 0, true);
        ADD_FAILURE() << "a full queue must throw";
    } catch (const QueueOverflowException& e) {
        EXPECT_EQ(e.message().toUtf8(), "CommonSession::sendPacket");
    }
    try {
        facade.disconnect(handle + 12345, false);
        ADD_FAILURE() << "an unknown handle must throw";
    } catch (const InvalidHandleException& e) {
        EXPECT_EQ(e.message().toUtf8(), "CommonFacade::disconnect");
    }
    // sessionState gives 3 for a handle it does not know and 1 for the logged-in session.
    EXPECT_EQ(static_cast<int>(facade.sessionState(handle + 12345)), 3);
    EXPECT_EQ(static_cast<int>(facade.sessionState(handle)), 1);
}

// ---------------------------------------------------------------------------------------------
// Session context: send kinds, TLS per mode, the listed types, the time-sync stamp, idle time

u32 gNow = 0;
// The tick source for the context fixture: it returns gNow, which the tests set to move time.
u32 fakeTicks()
{
    return gNow;
}

// One write of the dispatcher: the send kind the session was told, the byte count, TLS or plain.
struct Write {
    // kind is session.sendKind() as read at the moment the write starts.
    i32 kind;
    u32 bytes;
    bool tls;
};

class SessionWireContext : public ::testing::Test {
protected:
    // The fake tick source and gNow = 1000 are in place before bindSession, so the binding starts
    // its idle time at tick 1000. The 30000 passed to bindSession is the idle limit that
    // IdleTimeoutAcrossTheTickWrap reaches exactly.
    SessionWireContext()
        : context(0x219000, 1024)
    {
        setTickSource(&fakeTicks);
        gNow = 1000;
        channel.setEstablished(true);
        context.bindSession(&channel, &dispatcher, &session, 30000, 0);
    }
    // Restores the default tick source so later tests see real time.
    ~SessionWireContext() override { setTickSource(nullptr); }

    // Plays the dispatcher: each write takes all the entry has left.
    std::vector<Write> drain()
    {
        std::vector<Write> writes;
        // Caps the loop at 100 writes, so a context that never clears its send bits cannot hang
        // the test.
        for (int guard = 0; guard < 100; ++guard) {
            const u32 bits = context.requestBits();
            // The loop stops as soon as neither a plain nor a secure send is in progress.
            if ((bits & (SessionContextImpl::SendInProgress | SessionContextImpl::SecureSendInProgress)) == 0)
                break;
            Packet* packet = context.sendBuffer();
            // Each write consumes everything left in the current buffer; sendCompleted then moves
            // the context on to the next part or entry.
            const u32 n = packet->remains();
            writes.push_back({session.sendKind(), n, (bits & SessionContextImpl::SecureSendInProgress) != 0});
            packet->seek(packet->position() + n);
            context.sendCompleted();
        }
        return writes;
    }

    test::CountingDispatcher dispatcher;
    test::TlsFlagChannel channel;
    test::RecordingSession session;
    SessionContextImpl context;
};

// The payload bytes count up from 0 and wrap at 256, so a packet with n payload bytes is 8 + n
// bytes long.
void buildPacket(Packet& packet, u16 type, u32 payload)
{
    packet.begin(type, Packet::PTYPE_NEW);
    for (u32 i = 0; i < payload; ++i)
        packet.writeUInt8(static_cast<u8>(i));
    packet.finish(false);
}

// Renders the writes as (kind,bytes,tls) so a mismatch shows the whole sequence in one message.
std::string describe(const std::vector<Write>& writes)
{
    std::string out;
    for (const auto& w : writes)
        out += "(" + std::to_string(w.kind) + "," + std::to_string(w.bytes) + (w.tls ? ",tls) " : ",plain) ");
    return out;
}

TEST_F(SessionWireContext, SendKindAndTlsOfEachWrite)
{
    using W = Write;
    struct Row {
        bool established;
        i32 mode;
        i32 selector;
        i32 declared;
        u32 payload;
        std::vector<W> writes;
    };
    // Kinds seen: 5 for a whole ordinary packet, 3 for type 20, 4 for 25, 6 for a listed body, 2
    // or 1 for a header sent apart on selector 1 or 0, and 7 for a TLS body part of up to 1024
    // bytes in mode 4. Worked: 5000 bytes in mode 4 gives 8 + 1024 + 3976.
    const std::vector<Row> rows = {
        {true, 0, 1, 0, 16, {{5, 24, false}}},
        {true, 0, 1, 20, 16, {{3, 24, false}}},
        {true, 0, 1, 25, 16, {{4, 24, false}}},
        {true, 0, 1, 80, 16, {{6, 24, false}}},
        {true, 1, 1, 0, 16, {{2, 8, true}, {5, 16, false}}},
        {true, 1, 0, 0, 16, {{1, 8, true}, {5, 16, false}}},
        {true, 1, 1, 23, 16, {{5, 24, false}}},
        {true, 1, 1, 24, 16, {{5, 24, false}}},
        {true, 1, 1, 20, 16, {{3, 24, false}}},
        {true, 1, 1, 80, 16, {{2, 8, true}, {6, 16, false}}},
        {true, 2, 1, 0, 16, {{5, 24, true}}},
        {true, 2, 1, 25, 16, {{4, 24, false}}},
        {true, 2, 1, 80, 16, {{2, 8, true}, {6, 16, false}}},
        {true, 2, 1, 200010, 16, {{2, 8, true}, {6, 16, false}}},
        {true, 2, 0, 13, 16, {{1, 8, true}, {6, 16, false}}},
        // 32 is listed for receiving only: on the send side it is any other type.
        {true, 2, 1, 32, 16, {{5, 24, true}}},
        {true, 3, 1, 80, 16, {{6, 24, true}}},
        {true, 3, 1, 0, 16, {{5, 24, true}}},
        {true, 3, 1, 20, 16, {{3, 24, false}}},
        {true, 4, 1, 0, 16, {{5, 24, true}}},
        {true, 4, 1, 25, 16, {{4, 24, false}}},
        {true, 4, 1, 80, 16, {{2, 8, true}, {7, 16, true}}},
        {true, 4, 1, 80, 5000, {{2, 8, true}, {7, 1024, true}, {6, 3976, false}}},
        {true, 4, 1, 38, 1024, {{2, 8, true}, {7, 1024, true}}},
        {true, 4, 1, 22300, 1025, {{2, 8, true}, {7, 1024, true}, {6, 1, false}}},
        // Before the TLS session exists nothing goes through it, split or not.
        {false, 3, 1, 0, 16, {{5, 24, false}}},
        {false, 1, 1, 0, 16, {{2, 8, false}, {5, 16, false}}},
    };
    for (const Row& row : rows) {
        // reset followed by bindSession gives each row a fresh context. The channel and session
        // objects persist across rows, so their settings are set again for each one.
        context.reset();
        context.bindSession(&channel, &dispatcher, &session, 30000, 0);
        channel.setEstablished(row.established);
        session.setSecurityMode(row.mode);
        Packet packet;
        buildPacket(packet, static_cast<u16>(row.declared), row.payload);
        // The declared type is passed apart from the packet's own. 200010 does not fit a u16, so
        // its packet carries 3402, yet it splits as a send-listed type: the context goes by the
        // declared type.
        ASSERT_TRUE(context.asyncSend(packet, row.selector, row.declared, true));
        const std::vector<W> writes = drain();
        EXPECT_EQ(describe(writes), describe(row.writes))
            << "established " << row.established << " mode " << row.mode << " selector " << row.selector
            << " type " << row.declared << " payload " << row.payload;
    }
    const auto events = session.events();
    // Header parts carry tag -1 and are never reported; every declared entry is, once.
    EXPECT_EQ(std::count(events.begin(), events.end(), "sent:-1"), 0);
    // Six rows declare type 80, including the one whose body left in two writes.
    EXPECT_EQ(std::count(events.begin(), events.end(), "sent:80"), 6);
}

TEST_F(SessionWireContext, QueueingRules)
{
    Packet packet;
    buildPacket(packet, 80, 16);
    session.setSecurityMode(2);

    // Only selectors 0 and 1 exist.
    EXPECT_FALSE(context.asyncSend(packet, 2, 80, true));
    EXPECT_TRUE(drain().empty());

    // The session's filter withdraws both parts of a split packet; the sender still hears true.
    session.filter = [](i32 type) { return type != 80; };
    EXPECT_TRUE(context.asyncSend(packet, 1, 80, true));
    EXPECT_TRUE(drain().empty());
    // One the filter refuses is still refused first for not fitting its queue (the control queue
    // holds 1,024 bytes).
    Packet big;
    buildPacket(big, 80, 2000);
    EXPECT_FALSE(context.asyncSend(big, 0, 80, true));
    EXPECT_TRUE(drain().empty());
    session.filter = nullptr;

    // Graceful close: what is queued still leaves, what comes after is dropped with true, and
    // the close is due only once both queues are empty.
    EXPECT_TRUE(context.asyncSend(packet, 1, 80, true));
    context.setGraceful(true);
    // setGraceful before disconnect makes this a graceful close; the type-80 entry is still
    // queued.
    context.disconnect();
    EXPECT_FALSE(context.isCloseDue());
    EXPECT_TRUE(context.asyncSend(packet, 0, 0, true));
    // Only the type-80 entry queued before the close leaves, split the way mode 2 splits a listed
    // type. The type-0 entry sent after the close never appears.
    EXPECT_EQ(describe(drain()), describe({{2, 8, true}, {6, 16, false}}));
    EXPECT_TRUE(context.isCloseDue());

    // A released context drops every packet and answers true.
    context.reset();
    EXPECT_TRUE(context.isReleased());
    // A reset context reports state 3, the same value as a closed server session.
    EXPECT_EQ(static_cast<int>(context.state()), 3);
    EXPECT_TRUE(context.asyncSend(packet, 1, 0, true));
    // With nothing queued after the release, nextSendPacket has no packet to give.
    EXPECT_FALSE(context.nextSendPacket());
    EXPECT_TRUE(drain().empty());
}

TEST_F(SessionWireContext, MustEncryptAndTheTwoListedSets)
{
    // The two lists differ: 32 and 35 appear only on the receive side, and 38 and 200010 only on
    // the send side.
    const std::set<i32> sendListed
        = {5, 13, 30, 38, 40, 80, 20038, 20039, 22123, 22136, 22197, 22300, 200010};
    const std::set<i32> receiveListed = {5, 13, 30, 32, 35, 40, 80, 20038, 20039, 22123, 22136, 22197, 22300};
    const std::set<i32> neverSplit = {20, 23, 24, 25};
    const i32 types[] = {0, 1, 3, 5, 13, 20, 21, 23, 24, 25, 30, 32, 35, 38, 40, 80, 81, 111, 112, 20038,
        20039, 22123, 22136, 22197, 22300, 200010};
    for (i32 type : types) {
        EXPECT_EQ(SessionContextImpl::isSecureType(type), sendListed.count(type) == 1) << type;
        EXPECT_EQ(CommonSession::isReceiveListed(type), receiveListed.count(type) == 1) << type;
        for (i32 mode = 0; mode <= 5; ++mode) {
            session.setSecurityMode(mode);
            // The expectation traced per type: types 20, 23, 24 and 25 never; mode 1 every other
            // type; modes 2 and 4 only send-listed types; modes 0, 3 and 5 nothing.
            bool expected = false;
            if (neverSplit.count(type) == 0) {
                if (mode == 1)
                    expected = true;
                else if (mode == 2 || mode == 4)
                    expected = sendListed.count(type) == 1;
            }
            EXPECT_EQ(context.mustEncrypt(type), expected) << "mode " << mode << " type " << type;
        }
    }
}

TEST_F(SessionWireContext, SecureReceiveByModeAndReceiveState)
{
    // Expected secure receive: never without an established channel. Once established, mode 3
    // always, modes 2 and 4 in every receive state but 6, mode 1 only in states 1 to 4, and modes
    // 0 and 5 never.
    for (bool established : {true, false}) {
        channel.setEstablished(established);
        for (i32 mode = 0; mode <= 5; ++mode) {
            for (i32 state = 0; state <= 7; ++state) {
                session.setSecurityMode(mode);
                session.setReceiveState(state);
                bool expected = false;
                if (established) {
                    if (mode == 3)
                        expected = true;
                    else if (mode == 2 || mode == 4)
                        expected = state != 6;
                    else if (mode == 1)
                        expected = state >= 1 && state <= 4;
                }
                EXPECT_EQ(context.isSecureReceive(), expected)
                    << "established " << established << " mode " << mode << " state " << state;
            }
        }
    }
}

TEST_F(SessionWireContext, TimeSyncReplyIsStampedAsItLeaves)
{
    struct Row {
        i32 declared;
        bool stamped;
    };
    // Every row's packet carries 112 in its header, yet only a declared 112 is stamped, since the
    // context reads the declared type.
    const Row rows[] = {{112, true}, {0, false}, {111, false}};
    for (const Row& row : rows) {
        context.reset();
        context.bindSession(&channel, &dispatcher, &session, 30000, 0);
        session.setSecurityMode(0);
        Packet packet;
        // 24 bytes of 0xEE make a 32-byte packet, and the stamp takes its last 8 bytes.
        packet.begin(112, Packet::PTYPE_NEW);
        for (int i = 0; i < 24; ++i)
            packet.writeUInt8(0xEE);
        packet.finish(false);
        ASSERT_TRUE(context.asyncSend(packet, 0, row.declared, true));

        // The stamp is written when sendBuffer hands out the packet, so gNow changes just before.
        // The packed time is sampled on both sides in case the clock moves during the call.
        gNow = 0x01020304;
        ZelPackedTime before;
        currentPacketTime(before);
        Packet* out = context.sendBuffer();
        ZelPackedTime after;
        currentPacketTime(after);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->position(), 0u);
        ASSERT_EQ(out->remains(), 32u);
        const Bytes bytes(out->buffer(), out->buffer() + 32);
        EXPECT_EQ(hex(Bytes(bytes.begin(), bytes.begin() + 24)),
            hex(cat({fromHex("28 36 70 00 18 00 00 00"), Bytes(16, 0xEE)})))
            << row.declared;
        if (row.stamped) {
            // Payload bytes 16 to 19 hold the packed time and bytes 20 to 23 the tick count,
            // 0x01020304.
            const u32 stamp = u32At(bytes, 24);
            EXPECT_TRUE(stamp == before.value() || stamp == after.value()) << std::hex << stamp;
            EXPECT_EQ(u32At(bytes, 28), 0x01020304u);
        } else {
            EXPECT_EQ(hex(Bytes(bytes.begin() + 24, bytes.end())), hex(Bytes(8, 0xEE))) << row.declared;
        }
        // The write is completed and gNow restored, so the next row starts from the fixture's
        // tick.
        out->seek(32);
        context.sendCompleted();
        gNow = 1000;
    }
}

TEST_F(SessionWireContext, IdleTimeoutAcrossTheTickWrap)
{
    struct Row {
        u32 bind;
        u32 now;
        bool timedOut;
    };
    // The limit is 30000 ticks, inclusive: bound at 1000, tick 31000 is still in time and 31001 is
    // out. Across the wrap the difference is taken in u32. Bound at 0xFFFFFF00, the 0x100 ticks
    // before zero count, so 0x7530 − 0x100 is exactly 30000 later.
    const Row rows[] = {
        {1000, 1000, false},
        {1000, 31000, false},
        {1000, 31001, true},
        {0xFFFFFF00u, 0x00007000u, false},
        {0xFFFFFF00u, 0x00007530u - 0x100u, false},
        {0xFFFFFF00u, 0x00007530u - 0x100u + 1, true},
    };
    for (const Row& row : rows) {
        // gNow is set before reset and bindSession because binding records the current tick as the
        // start of idle time.
        gNow = row.bind;
        context.reset();
        context.bindSession(&channel, &dispatcher, &session, 30000, 0);
        gNow = row.now;
        EXPECT_EQ(context.isIdleTimedOut(), row.timedOut) << std::hex << row.bind << " " << row.now;
    }
}

} // namespace
