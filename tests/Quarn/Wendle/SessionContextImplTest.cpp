// The session context against a fake dispatcher, a fake channel and a recording session: which
// bytes leave in which order and whether through TLS, graceful close, the control queue, refused
// packets, receives in parts and the idle clock.
#include "support/WendleTestSession.h"

#include "Quarn/Wendle/SessionContextImpl.h"
#include "ZelFoundation/ZelAssert.h"
#include "ZelFoundation/ZelTickCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Tavo;
using namespace Tavo::test;

namespace {

// One logical write as drain sees it: the bytes, and whether they went through TLS.
struct Write {
    std::string bytes;
    bool tls;
};

// Plain, not atomic: in these tests the clock is only used on the test thread.
u32 gNow = 0;
u32 fakeTicks()
{
    return gNow;
}

// A kind-2 packet of the given wire type whose payload bytes count up from 1.
void buildPacket(Packet& packet, u16 wireType, u32 payloadLength)
{
    // Payload bytes are 1, 2, 3 and so on, wrapping through u8, so every offset is
    // distinguishable.
    packet.begin(wireType, Packet::PTYPE_NEW);
    for (u32 i = 0; i < payloadLength; ++i)
        packet.writeUInt8(static_cast<u8>(i + 1));
    packet.finish();
}

// The whole frame, header and payload, as it sits in the packet buffer.
std::string bytesOf(Packet& packet)
{
    return std::string(
        reinterpret_cast<const char*>(packet.buffer()), static_cast<std::size_t>(packet.packetLength()));
}

class SessionContextTest : public ::testing::Test {
protected:
    // The clock is set to 1000 before binding, so idle time counts from 1000 ms. The channel
    // reports an established TLS session, so the secure modes actually use TLS.
    SessionContextTest()
        : context(0x219000, 1024)
    {
        setTickSource(&fakeTicks);
        gNow = 1000;
        channel.setEstablished(true);
        context.bindSession(&channel, &dispatcher, &session, 30000, 7);
    }
    ~SessionContextTest() override { setTickSource(nullptr); }

    // Plays the dispatcher's write step until nothing is in progress, at most chunk bytes a write.
    std::vector<Write> drain(u32 chunk = 0xFFFFFFFF)
    {
        std::vector<Write> writes;
        // The guard bounds the loop in case a completion never clears the in-progress bits.
        for (int guard = 0; guard < 1000; ++guard) {
            const u32 bits = context.requestBits();
            if ((bits & (SessionContextImpl::SendInProgress | SessionContextImpl::SecureSendInProgress)) == 0)
                break;
            Packet* packet = context.sendBuffer();
            // A limited chunk emulates a partial write of min(remaining, chunk) bytes.
            const u32 n = std::min(packet->remains(), chunk);
            const bool tls = (bits & SessionContextImpl::SecureSendInProgress) != 0;
            std::string bytes(reinterpret_cast<const char*>(packet->buffer() + packet->position()), n);
            // With a limited chunk, consecutive parts with the same TLS flag are merged back into
            // one logical write; with no limit, each pass is one whole entry.
            if (!writes.empty() && writes.back().tls == tls && chunk != 0xFFFFFFFF)
                writes.back().bytes += bytes; // parts of one logical write
            else
                writes.push_back({bytes, tls});
            // Advancing the position past the written bytes before sendCompleted is what lets the
            // context continue at the first unsent byte.
            packet->seek(packet->position() + n);
            context.sendCompleted();
        }
        return writes;
    }

    // The context is declared last, so it is built after the fakes it binds to and destroyed
    // before them.
    CountingDispatcher dispatcher;
    TlsFlagChannel channel;
    RecordingSession session;
    SessionContextImpl context;
};

struct ModeRow {
    i32 mode;
    i32 declaredType;
    u32 payload;
    // The writes as (byte count, through TLS).
    std::vector<std::pair<u32, bool>> writes;
};

TEST_F(SessionContextTest, SecurityModeAndDeclaredTypeDecideTheWrites)
{
    // Each frame is an 8-byte header plus its payload, so 16 payload bytes give 24. Example: mode
    // 4 with type 80 and 5000 bytes gives 8 header bytes through TLS, then 1024 payload bytes
    // through TLS, then 3976 plain; 8 + 1024 + 3976 = 5008.
    const std::vector<ModeRow> rows = {
        {0, 0, 16, {{24, false}}},
        {0, 20, 16, {{24, false}}},
        {0, 25, 16, {{24, false}}},
        {0, 80, 16, {{24, false}}},
        {0, 80, 5000, {{5008, false}}},
        {1, 0, 16, {{8, true}, {16, false}}},
        {1, 20, 16, {{24, false}}},
        {1, 25, 16, {{24, false}}},
        {1, 23, 16, {{24, false}}},
        {1, 80, 16, {{8, true}, {16, false}}},
        {1, 80, 5000, {{8, true}, {5000, false}}},
        {2, 0, 16, {{24, true}}},
        {2, 20, 16, {{24, false}}},
        {2, 25, 16, {{24, false}}},
        {2, 80, 16, {{8, true}, {16, false}}},
        {2, 80, 5000, {{8, true}, {5000, false}}},
        {3, 0, 16, {{24, true}}},
        {3, 20, 16, {{24, false}}},
        {3, 25, 16, {{24, false}}},
        {3, 80, 16, {{24, true}}},
        {3, 80, 5000, {{5008, true}}},
        {4, 0, 16, {{24, true}}},
        {4, 20, 16, {{24, false}}},
        {4, 25, 16, {{24, false}}},
        {4, 80, 16, {{8, true}, {16, true}}},
        {4, 80, 5000, {{8, true}, {1024, true}, {3976, false}}},
        // A mode outside 0 to 4 encrypts nothing.
        {7, 0, 16, {{24, false}}},
    };
    for (const ModeRow& row : rows) {
        SCOPED_TRACE("mode " + std::to_string(row.mode) + " type " + std::to_string(row.declaredType)
            + " payload " + std::to_string(row.payload));
        session.setSecurityMode(row.mode);
        session.setSendKind(0);
        // A marker, so that exactly one event, the send completion, must follow it for each row.
        session.record("--");
        Packet packet;
        // The wire type is not what decides: only the declared one.
        buildPacket(packet, 0x1234, row.payload);
        const std::string expected = bytesOf(packet);
        ASSERT_TRUE(context.asyncSend(packet, SessionContextImpl::kMainQueue, row.declaredType, true));
        std::vector<Write> writes = drain();
        ASSERT_EQ(writes.size(), row.writes.size());
        std::string all;
        for (std::size_t i = 0; i < writes.size(); ++i) {
            EXPECT_EQ(writes[i].bytes.size(), row.writes[i].first) << "write " << i;
            EXPECT_EQ(writes[i].tls, row.writes[i].second) << "write " << i;
            all += writes[i].bytes;
        }
        // Joined together, the writes equal the original frame, so splitting neither reorders nor
        // loses bytes.
        EXPECT_EQ(all, expected);
        // One completion, with the declared type, never for a header part.
        std::vector<std::string> events = session.events();
        EXPECT_EQ(events.back(), "sent:" + std::to_string(row.declaredType));
        EXPECT_EQ(events[events.size() - 2], "--");
    }
}

TEST_F(SessionContextTest, WithoutAnEstablishedTlsSessionEverythingIsPlain)
{
    channel.setEstablished(false);
    session.setSecurityMode(4);
    Packet packet;
    // Wire type 80 here, but declared type 80 is what counts.
    buildPacket(packet, 80, 5000);
    ASSERT_TRUE(context.asyncSend(packet, SessionContextImpl::kMainQueue, 80, true));
    std::vector<Write> writes = drain();
    // Still split into header and payload, but neither goes through TLS.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_FALSE(writes[0].tls);
    EXPECT_FALSE(writes[1].tls);
    EXPECT_EQ(writes[0].bytes.size() + writes[1].bytes.size(), 5008u);
}

TEST_F(SessionContextTest, AnEmptyPayloadInASplitModeIsOneHeaderEntryThatReportsItsCompletion)
{
    // Mode 1 with declared type 0 would split, yet an empty payload leaves only the header.
    session.setSecurityMode(1);
    Packet packet;
    buildPacket(packet, 0x1234, 0);
    ASSERT_TRUE(context.asyncSend(packet, SessionContextImpl::kMainQueue, 0, true));
    std::vector<Write> writes = drain();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].bytes, std::string("\x28\x36\x34\x12\x00\x00\x00\x00", 8));
    EXPECT_TRUE(session.has("sent:0"));
}

TEST_F(SessionContextTest, PartialWritesContinueAtTheFirstUnsentByte)
{
    Packet packet;
    buildPacket(packet, 0x1234, 100);
    const std::string expected = bytesOf(packet);
    ASSERT_TRUE(context.asyncSend(packet, SessionContextImpl::kMainQueue, 0, true));
    // The frame is 8 + 100 = 108 bytes. With 7-byte parts that is 15 full parts plus one of 3, 16
    // writes in all, merged back into one by drain.
    std::vector<Write> writes = drain(7);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].bytes, expected);
    // 16 partial writes still produce a single completion.
    EXPECT_EQ(session.events(), std::vector<std::string>({"sent:0"}));
}

TEST_F(SessionContextTest, ControlEntriesGoNextExceptBetweenAHeaderAndItsPayload)
{
    Packet main1, main2, echo;
    buildPacket(main1, 0x1001, 16);
    buildPacket(main2, 0x1002, 16);
    buildPacket(echo, 0x0023, 4);

    // Mode 0: the main packet being written finishes, then the echo, then the next main packet.
    ASSERT_TRUE(context.asyncSend(main1, SessionContextImpl::kMainQueue, 0, true));
    ASSERT_TRUE(context.asyncSend(main2, SessionContextImpl::kMainQueue, 0, true));
    ASSERT_TRUE(context.asyncSend(echo, SessionContextImpl::kControlQueue, 0, true));
    std::vector<Write> writes = drain();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].bytes, bytesOf(main1));
    EXPECT_EQ(writes[1].bytes, bytesOf(echo));
    EXPECT_EQ(writes[2].bytes, bytesOf(main2));

    // Mode 1: the echo arrives while a split packet's header is being written; its payload goes
    // first. The echo declares 23, which is never split.
    session.setSecurityMode(1);
    session.setSendKind(0);
    buildPacket(main1, 0x1001, 16);
    ASSERT_TRUE(context.asyncSend(main1, SessionContextImpl::kMainQueue, 0, true));
    const std::string whole = bytesOf(main1);
    ASSERT_TRUE(context.asyncSend(echo, SessionContextImpl::kControlQueue, 23, true));
    writes = drain();
    // The header goes through TLS and its plain payload follows. The echo waits until the whole
    // split packet has left.
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].bytes, whole.substr(0, 8));
    EXPECT_TRUE(writes[0].tls);
    EXPECT_EQ(writes[1].bytes, whole.substr(8));
    EXPECT_EQ(writes[2].bytes, bytesOf(echo));
}

TEST_F(SessionContextTest, ARefusedPacketIsWithdrawnWholeAndReportedAsSent)
{
    session.setSecurityMode(2);
    // The filter refuses declared type 80. The send still returns true, but nothing is queued or
    // requested.
    session.filter = [](i32 type) { return type != 80; };
    const u32 freeBefore = context.sendQueueFreeSpace();
    Packet refused, kept;
    buildPacket(refused, 0x50, 40);
    buildPacket(kept, 0x51, 12);
    EXPECT_TRUE(context.asyncSend(refused, SessionContextImpl::kMainQueue, 80, true));
    EXPECT_EQ(context.sendQueueFreeSpace(), freeBefore);
    EXPECT_EQ(context.requestBits(), 0u);
    EXPECT_EQ(dispatcher.sendRequests, 0);

    ASSERT_TRUE(context.asyncSend(kept, SessionContextImpl::kMainQueue, 0, true));
    std::vector<Write> writes = drain();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].bytes, bytesOf(kept));
}

TEST_F(SessionContextTest, QueueOverflowAndBadSelectorsAreRefused)
{
    // A 64-byte queue cannot hold the 108-byte frame on either queue.
    SessionContextImpl small(64, 64);
    small.bindSession(&channel, &dispatcher, &session, 30000, 0);
    Packet big;
    buildPacket(big, 0x10, 100);
    EXPECT_FALSE(small.asyncSend(big, SessionContextImpl::kMainQueue, 0, true));
    EXPECT_FALSE(small.asyncSend(big, SessionContextImpl::kControlQueue, 0, true));
    Packet little;
    buildPacket(little, 0x10, 4);
    // Queue selector 2 is neither the main nor the control queue, so the send is refused and no
    // bits are set.
    EXPECT_FALSE(context.asyncSend(little, 2, 0, true));
    EXPECT_EQ(context.requestBits(), 0u);
}

TEST_F(SessionContextTest, AReleasedContextDropsPacketsAndReportsSuccess)
{
    // Never bound, so it starts released.
    SessionContextImpl released(1024, 1024);
    Packet packet;
    buildPacket(packet, 0x10, 4);
    EXPECT_TRUE(released.isReleased());
    EXPECT_EQ(released.state(), SessionState::Released);
    EXPECT_TRUE(released.asyncSend(packet, SessionContextImpl::kMainQueue, 0, true));
    EXPECT_EQ(released.sendQueueFreeSpace(), 1024u - 10u);
    EXPECT_EQ(dispatcher.sendRequests, 0);
}

// A sender on another thread names the binding it looked up: once the context has been reset
// and bound to the next connection, that packet is refused and the next queue stays empty.
TEST_F(SessionContextTest, APacketForAnEndedBindingNeverJoinsTheNextConnection)
{
    Packet packet;
    buildPacket(packet, 0x10, 4);
    // The binding identifies this connection. A sender holding it keeps it across a reset.
    const u64 first = context.binding();
    ASSERT_TRUE(context.asyncSendOn(first, packet, SessionContextImpl::kMainQueue, 0, true));
    EXPECT_EQ(drain().size(), 1u);
    context.reset();
    RecordingSession next;
    context.bindSession(&channel, &dispatcher, &next, 30000, 7);
    const u32 freeSpace = context.sendQueueFreeSpace();
    // The old binding is refused after reset and rebind, and the queue for the new connection is
    // left untouched.
    EXPECT_FALSE(context.asyncSendOn(first, packet, SessionContextImpl::kMainQueue, 0, true));
    EXPECT_EQ(context.sendQueueFreeSpace(), freeSpace);
    EXPECT_EQ(context.requestBits(), 0u);
    ASSERT_TRUE(context.asyncSendOn(context.binding(), packet, SessionContextImpl::kMainQueue, 0, true));
    const std::vector<Write> writes = drain();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].bytes, bytesOf(packet));
}

TEST_F(SessionContextTest, GracefulCloseWritesWhatIsQueuedThenCloses)
{
    Packet first, second, late;
    buildPacket(first, 0x21, 16);
    buildPacket(second, 0x22, 16);
    buildPacket(late, 0x23, 16);
    ASSERT_TRUE(context.asyncSend(first, SessionContextImpl::kMainQueue, 0, true));
    ASSERT_TRUE(context.asyncSend(second, SessionContextImpl::kControlQueue, 0, true));
    // With grace, disconnect moves to Closing and asks for a close. The close is not due while
    // queued bytes remain.
    context.setGraceful(true);
    context.disconnect();
    EXPECT_EQ(context.state(), SessionState::Closing);
    EXPECT_TRUE(context.hasRequest(SessionContextImpl::CloseWanted));
    EXPECT_FALSE(context.isCloseDue());
    // Dropped, yet reported as accepted.
    const u32 freeBefore = context.sendQueueFreeSpace();
    EXPECT_TRUE(context.asyncSend(late, SessionContextImpl::kMainQueue, 0, true));
    EXPECT_EQ(context.sendQueueFreeSpace(), freeBefore);

    std::vector<Write> writes = drain();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].bytes, bytesOf(first));
    EXPECT_EQ(writes[1].bytes, bytesOf(second));
    // The close becomes due only after both queued packets have been written.
    EXPECT_TRUE(context.isCloseDue());

    // Only closeCompleted followed by reset releases the context, clears the graceful flag and
    // tells the session.
    context.closeCompleted();
    context.reset();
    EXPECT_TRUE(context.isReleased());
    EXPECT_FALSE(context.isGraceful());
    EXPECT_TRUE(session.has("disconnected"));
}

TEST_F(SessionContextTest, ACloseWithoutGraceIsDueAtOnce)
{
    Packet packet;
    buildPacket(packet, 0x21, 16);
    ASSERT_TRUE(context.asyncSend(packet, SessionContextImpl::kMainQueue, 0, true));
    // Without grace the close is due at once, even with a packet still queued.
    context.disconnect();
    EXPECT_TRUE(context.isCloseDue());
}

TEST_F(SessionContextTest, AReceiveCompletesOnlyWhenEveryExpectedByteHasArrived)
{
    session.onReceived = [](const std::string&) { return true; };
    session.setContext(&context);
    session.armReceive(100);
    Packet& in = *context.receivePacket();
    EXPECT_FALSE(context.hasRequest(SessionContextImpl::SecureReceiveWanted));
    EXPECT_TRUE(context.hasRequest(SessionContextImpl::ReceiveWanted));
    const int before = dispatcher.receiveRequests;
    // 30 + 30 + 39 = 99 of 100 bytes. Each partial completion returns false and asks the
    // dispatcher for another receive, three requests in all.
    for (u32 part : {30u, 30u, 39u}) {
        in.advance(part);
        EXPECT_FALSE(context.receiveCompleted());
    }
    EXPECT_EQ(dispatcher.receiveRequests, before + 3);
    EXPECT_TRUE(session.received().empty());
    // The hundredth byte completes the receive, hands the data to the session and clears the
    // request.
    in.advance(1);
    EXPECT_TRUE(context.receiveCompleted());
    EXPECT_EQ(session.received().size(), 100u);
    EXPECT_FALSE(context.hasRequest(SessionContextImpl::ReceiveWanted));
}

TEST_F(SessionContextTest, SecureReceiveFollowsModeAndReceiveState)
{
    struct Row {
        i32 mode;
        i32 receiveState;
        bool secure;
    };
    // Whether a receive is secure depends on both the mode and the receive state set by the
    // session.
    const Row rows[] = {
        {0, 1, false},
        {1, 1, true},
        {1, 4, true},
        {1, 5, false},
        {1, 6, false},
        {2, 5, true},
        {2, 6, false},
        {3, 6, true},
        {4, 7, true},
        {4, 6, false},
        {5, 1, false},
    };
    Packet in;
    for (const Row& row : rows) {
        SCOPED_TRACE("mode " + std::to_string(row.mode) + " state " + std::to_string(row.receiveState));
        session.setSecurityMode(row.mode);
        session.setReceiveState(row.receiveState);
        in.reset();
        in.setPacketLength(8);
        context.receive(in);
        EXPECT_EQ(context.hasRequest(SessionContextImpl::SecureReceiveWanted), row.secure);
        EXPECT_EQ(context.hasRequest(SessionContextImpl::ReceiveWanted), !row.secure);
        in.advance(8);
        // Completing each row's receive clears its request before the next row arms one.
        context.receiveCompleted();
    }
    // Without an established TLS session, even mode 3 receives plain.
    channel.setEstablished(false);
    session.setSecurityMode(3);
    in.reset();
    in.setPacketLength(8);
    context.receive(in);
    EXPECT_TRUE(context.hasRequest(SessionContextImpl::ReceiveWanted));
}

TEST_F(SessionContextTest, IdleTimeoutCountsFromTheLastActivityAcrossTheWrap)
{
    // Bound at 1000 with 30000 ms.
    gNow = 1000 + 30000;
    // Exactly 30000 ms since binding is not a time-out. The limit must be exceeded, as the next
    // check shows.
    EXPECT_FALSE(context.isIdleTimedOut());
    gNow = 1000 + 30001;
    EXPECT_TRUE(context.isIdleTimedOut());

    gNow = 0xFFFFFF00u;
    // Rebinding restarts the idle clock just before the u32 tick count wraps.
    context.bindSession(&channel, &dispatcher, &session, 30000, 0);
    gNow = 0x00007000u; // 28928 ms later
    EXPECT_FALSE(context.isIdleTimedOut());
    // 0x100 ticks up to the wrap plus 0x7431 after it gives 256 + 29745 = 30001 ms. Unsigned
    // subtraction carries the count across the wrap.
    gNow = 0x00007431u; // 30001 ms later
    EXPECT_TRUE(context.isIdleTimedOut());

    // A written part counts as activity.
    Packet packet;
    buildPacket(packet, 0x10, 4);
    ASSERT_TRUE(context.asyncSend(packet, SessionContextImpl::kMainQueue, 0, true));
    drain();
    // The write done by drain at the current tick counts as activity and restarts the idle count.
    EXPECT_FALSE(context.isIdleTimedOut());
}

TEST_F(SessionContextTest, ATimeSyncReplyIsStampedAsItLeaves)
{
    gNow = 0x12345678u;
    Packet packet;
    buildPacket(packet, 112, 32);
    ASSERT_TRUE(context.asyncSend(
        packet, SessionContextImpl::kMainQueue, SessionContextImpl::kTimeSyncReplyType, true));
    std::vector<Write> writes = drain();
    ASSERT_EQ(writes.size(), 1u);
    const std::string& bytes = writes[0].bytes;
    // 8 header bytes plus a 32-byte payload.
    ASSERT_EQ(bytes.size(), 40u);
    // Bytes 24 to 27: the packed local time; 28 to 31: the tick count.
    EXPECT_EQ(bytes.substr(28, 4), std::string("\x78\x56\x34\x12", 4));
    EXPECT_NE(bytes.substr(24, 4), std::string("\x17\x18\x19\x1A", 4));
    // Payload bytes before the stamped fields leave unchanged.
    EXPECT_EQ(bytes.substr(8, 16), bytesOf(packet).substr(8, 16));
}

TEST_F(SessionContextTest, RequestsSetTheirBitsAndCompletionsClearThem)
{
    SocketAddress address(ZelString(u"127.0.0.1"), 9);
    context.connect(address);
    EXPECT_EQ(context.state(), SessionState::Connecting);
    EXPECT_EQ(context.requestBits(), u32(SessionContextImpl::ConnectWanted));
    // Marking the connect pending replaces the ConnectWanted bit with ConnectPending.
    context.markConnectPending();
    EXPECT_EQ(context.requestBits(), u32(SessionContextImpl::ConnectPending));
    context.connectCompleted();
    EXPECT_EQ(context.state(), SessionState::Connected);
    EXPECT_EQ(context.requestBits(), 0u);

    context.startHandshake2();
    context.markHandshake2Pending();
    EXPECT_EQ(context.requestBits(), u32(SessionContextImpl::Handshake2Pending));
    // A failed handshake clears its pending bit. The session sees only the two events listed
    // below; starting the handshake records nothing.
    context.handshake2Failed();
    EXPECT_EQ(context.requestBits(), 0u);
    EXPECT_EQ(session.events(), std::vector<std::string>({"connectCompleted", "handshake2Failed"}));

    // A new connect after the failed handshake; its failure reports the code first and then
    // connectionFailed.
    context.connect(address);
    context.connectFailed(10061);
    EXPECT_EQ(session.events().back(), "connectionFailed");
    EXPECT_EQ(session.events()[session.events().size() - 2], "error:10061");

    // closeNow releases the context at once, with no graceful phase.
    context.closeNow();
    EXPECT_TRUE(context.isReleased());
    // A released context ignores requests.
    context.connect(address);
    context.disconnect();
    EXPECT_EQ(context.requestBits(), 0u);
}

TEST(SessionContextTypes, ListedSecureTypes)
{
    // These types count as secure: packets declared with them are split or sent through TLS,
    // depending on the mode.
    for (i32 type : {5, 13, 30, 38, 40, 80, 20038, 20039, 22123, 22136, 22197, 22300, 200010})
        EXPECT_TRUE(SessionContextImpl::isSecureType(type)) << type;
    for (i32 type : {0, 20, 25, 32, 35, 112, 200011})
        EXPECT_FALSE(SessionContextImpl::isSecureType(type)) << type;
}

} // namespace
