// The common facade's handle operations, reservations, echo and senders, over one-channel
// facades whose sessions run against a fake context.
#include "support/ByteVectors.h"
#include "support/OstrelUnitFacades.h"

#include "Quarn/Ostrel/InvalidHandleException.h"
#include "Quarn/Ostrel/UnsupportedPacketTypeException.h"

#include <gtest/gtest.h>

namespace {

using namespace KestromTest;

ConnectInfo connectInfo()
{
    return ConnectInfo(u"127.0.0.1", 1, u"admin", u"abc", VersionInfo(10, 1234, u"0100", 0), 0, 0, 0, 0, 0);
}

// Frames a payload behind a kind-2 header: the marker 0x3628, the 16-bit type and the 32-bit
// payload length, little-endian as the "28 36" bytes in the expectations show. An empty payload
// yields the bare 8-byte header.
Bytes kind2(u16 type, const Bytes& payload)
{
    return cat({le16(0x3628), le16(type), le32(static_cast<u32>(payload.size())), payload});
}

// A hello reply 20 of a type-10 peer without archive, then an accepting login reply.
i32 logIn(UnitClientFacade& facade)
{
    const i32 handle = facade.startToHelloReply(connectInfo());
    facade.context->feed(kind2(20, cat({le32(0x198C8C14), le32(10), le32(5), hex("30 31 30 30")})));
    // Completes the writes the hello reply caused before the login reply is fed.
    facade.context->completeSends();
    // Value 3 is the accepting login result, as in the server-side case "accepted 3".
    facade.context->feed(kind2(3, le32(3)));
    return handle;
}

// An unknown handle is no error for the queries. Each gives a sentinel: Released, version type -1,
// no network info, a null product and an empty user. Only disconnect and sessionByHandle throw.
TEST(CommonFacade, UnknownHandles)
{
    UnitClientFacade facade;
    EXPECT_EQ(facade.sessionState(123456), SessionState::Released);
    EXPECT_THROW(facade.disconnect(123456, true), InvalidHandleException);
    EXPECT_THROW(facade.sessionByHandle(123456), InvalidHandleException);
    EXPECT_EQ(facade.peerVersionInfo(123456)._type, -1);
    EXPECT_FALSE(facade.peerNetworkInfo(123456).has_value());
    EXPECT_EQ(facade.peerProductInfo(123456), nullptr);
    EXPECT_TRUE(facade.sessionConnectInfo(123456).user().isEmpty());
}

TEST(CommonFacade, LocalDisconnectReportsOneWhateverCameBefore)
{
    UnitClientFacade facade;
    const i32 handle = logIn(facade);
    ASSERT_EQ(facade.sessionState(handle), SessionState::Connected);
    // Keeps a reset code as the session's reason. The local disconnect below must still report 1,
    // not the reason that code maps to.
    facade.session()->errorOccurred(10054);
    facade.disconnect(handle, true);
    // A graceful disconnect only starts the close. The handle reads Closing until the context
    // finishes it.
    EXPECT_TRUE(facade.context->gracefulClose);
    EXPECT_EQ(facade.sessionState(handle), SessionState::Closing);
    facade.context->finishClose();
    // The closed hook runs once, at finishClose, with reason 1. Only then is the handle Released
    // and the connection count back to 0.
    EXPECT_EQ(facade.closed, (std::vector<std::pair<i32, i32>> {{handle, 1}}));
    EXPECT_EQ(facade.sessionState(handle), SessionState::Released);
    EXPECT_EQ(facade.connectionCount(), 0);
}

TEST(CommonFacade, ReservedChannelsAreSkipped)
{
    UnitClientFacade facade;
    // The facade has one channel, so channel 0 is the only one findFreeChannel can give.
    EXPECT_EQ(facade.findFreeChannel(), 0);
    EXPECT_TRUE(facade.reserveChannel(0));
    EXPECT_FALSE(facade.reserveChannel(0));
    // Reserving twice fails, and so does an index out of range.
    EXPECT_FALSE(facade.reserveChannel(-1));
    EXPECT_EQ(facade.findFreeChannel(), -1);
    // With the only channel reserved, connect has no channel and answers -1 instead of a handle.
    EXPECT_EQ(facade.connect(connectInfo(), 0), -1);
    EXPECT_TRUE(facade.releaseChannel(0));
    // Release is no more repeatable than reserve.
    EXPECT_FALSE(facade.releaseChannel(0));
    EXPECT_FALSE(facade.releaseChannel(-1));
    EXPECT_EQ(facade.findFreeChannel(), 0);
}

TEST(CommonFacade, EchoIsAnsweredOnTheControlQueueOrDropped)
{
    UnitClientFacade facade;
    const i32 handle = logIn(facade);
    const std::size_t before = facade.context->sent.size();
    // An echo request, type 21, arriving on a logged-in session.
    facade.context->feed(kind2(21, le32(0x01020304)));
    ASSERT_EQ(facade.context->sent.size(), before + 1);
    // The answer repeats the four payload bytes unchanged behind a header of the layout kind2
    // builds. Selector 0 is the control queue.
    EXPECT_EQ(facade.context->sent.back().bytes, cat({hex("28 36 16 00 04 00 00 00"), le32(0x01020304)}));
    EXPECT_EQ(facade.context->sent.back().selector, 0);
    // No room: dropped, and the session reads on.
    facade.context->queueRoom = 0;
    facade.context->feed(kind2(21, le32(7)));
    EXPECT_EQ(facade.context->sent.size(), before + 1);
    // Dropping the answer neither disconnects nor stops reading, since a receive is still armed.
    EXPECT_FALSE(facade.context->disconnectAsked);
    EXPECT_NE(facade.context->armed(), nullptr);
    EXPECT_EQ(facade.sessionState(handle), SessionState::Connected);
}

TEST(CommonFacade, FileSenderThatCannotBuildThrowsItsNameAndQueuesNothing)
{
    UnitClientFacade facade;
    const i32 handle = logIn(facade);
    const std::size_t before = facade.context->sent.size();
    const u8 data[3] = {1, 2, 3};
    try {
        // By default the test analyzer cannot build file packets, so the send throws.
        facade.sendRequestFile(handle, u"a.txt", 3, data);
        FAIL() << "no exception";
    } catch (const UnsupportedPacketTypeException& e) {
        // The exception message names the sender method.
        EXPECT_EQ(e.message(), ZelString(u"ClientFacade::sendRequestFile"));
    }
    // A failed build leaves the send queue as it was.
    EXPECT_EQ(facade.context->sent.size(), before);
    facade.analyzer.canBuildFiles = true;
    facade.sendRequestFile(handle, u"a.txt", 3, data);
    ASSERT_EQ(facade.context->sent.size(), before + 1);
    EXPECT_EQ(
        facade.context->sent.back().bytes, cat({hex("28 36 26 01 07 00 00 00"), le32(3), Bytes {1, 2, 3}}));
    // File requests go on selector 1, not the control queue used for the echo answer.
    EXPECT_EQ(facade.context->sent.back().selector, 1);
    // An unknown handle throws even once building is possible.
    EXPECT_THROW(facade.sendRequestFile(handle + 1000, u"a.txt", 3, data), InvalidHandleException);
}

TEST(CommonFacade, PeerQueriesAreCopies)
{
    UnitClientFacade facade;
    const i32 handle = logIn(facade);
    // Both queries return copies taken while the session is live.
    const VersionInfo peer = facade.peerVersionInfo(handle);
    EXPECT_EQ(peer._type, 10);
    EXPECT_EQ(peer._model, 5);
    const ConnectInfo info = facade.sessionConnectInfo(handle);
    EXPECT_EQ(info.user(), ZelString(u"admin"));
    facade.disconnect(handle, false);
    facade.context->finishClose();
    // The session's records are gone with the connection; the copies stay.
    EXPECT_EQ(facade.peerVersionInfo(handle)._type, -1);
    EXPECT_EQ(peer._type, 10);
    // The session's own connect info has lost its password once the connection is gone.
    EXPECT_TRUE(facade.session()->connectInfoCopy().password().isEmpty());
}

TEST(CommonFacade, SessionEndWithoutHandleCallsNoHook)
{
    UnitClientFacade facade;
    logIn(facade);
    // The qualified call runs the base close, not any override in UnitClientFacade. Sessions it
    // ends report through no closed hook, yet are still released and leave channel -1.
    facade.CommonFacade::close();
    facade.context->finishClose();
    EXPECT_TRUE(facade.closed.empty());
    EXPECT_TRUE(facade.session()->isReleased());
    EXPECT_EQ(facade.session()->channel(), -1);
}

} // namespace
