// Socket channels over real loopback sockets: options, connect and accept without blocking,
// connect failures, partial transfers, and the end of a connection.
#include "LoopbackSockets.h"

#include "Quarn/NonBlockingServerSocketChannel.h"
#include "Quarn/NonBlockingSocketChannel.h"
#include "Quarn/Packet.h"
#include "Quarn/SocketApiWrapper.h"
#include "Quarn/SocketErrorCodes.h"
#include "Quarn/SocketException.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/ip.h>
#include <netinet/tcp.h>
#include <vector>

using namespace Tavo;
using namespace Tavo::test;

namespace {

const u32 kLoopback = htonl(INADDR_LOOPBACK);

// value starts at -1, so a getsockopt call that fails reads back as -1 rather than as a plausible
// option value.
int intOption(int fd, int level, int name)
{
    int value = -1;
    socklen_t length = sizeof value;
    ::getsockopt(fd, level, name, &value, &length);
    return value;
}

// A listening non-blocking channel on 127.0.0.1 and a client connected to it, both ends as
// non-blocking channels.
class ConnectedPair : public ::testing::Test {
protected:
    // The listener binds port 0 so the kernel picks a free port, which port() then reads back. A
    // pending connect must become writable before finishConnect can report 0. The listener is
    // polled for readable before accept, because accept with nothing queued throws WouldBlock, as
    // AcceptWithNothingPendingWouldBlock shows.
    void SetUp() override
    {
        _server.open();
        _server.setReuseAddress(true);
        _server.bindAndListen(0, 16, kLoopback);
        _client.open();
        ConnectResult result = _client.beginConnect(SocketAddress(ZelString("127.0.0.1"), port()));
        ASSERT_NE(result.status, ConnectStatus::Failed) << result.error;
        if (result.status == ConnectStatus::Pending) {
            ASSERT_TRUE(waitFor(_client.descriptor(), POLLOUT, 5000));
            ASSERT_EQ(_client.finishConnect(), 0);
        }
        ASSERT_TRUE(waitFor(_server.descriptor(), POLLIN, 5000));
        _server.accept(_accepted);
    }

    // Read from the bound local address, since the port was chosen by the kernel rather than
    // given.
    u16 port() { return _server.localAddress().port(); }

    NonBlockingServerSocketChannel _server;
    NonBlockingSocketChannel _client;
    NonBlockingSocketChannel _accepted;
};

TEST(NetworkChannel, OptionsAreCheckedStoredAndAppliedOnOpen)
{
    NonBlockingSocketChannel channel;
    // Set while closed: stored, applied by open.
    EXPECT_TRUE(channel.setDscp(10));
    EXPECT_TRUE(channel.setNagleAlgorithm(false));
    channel.open();
    // DSCP fills the upper six bits of the TOS byte, so 10 reads back as 10 << 2 = 40 and 46 as
    // 184.
    EXPECT_EQ(intOption(channel.descriptor(), IPPROTO_IP, IP_TOS), 40);
    EXPECT_EQ(intOption(channel.descriptor(), IPPROTO_TCP, TCP_NODELAY), 1);

    EXPECT_TRUE(channel.setDscp(46));
    EXPECT_EQ(intOption(channel.descriptor(), IPPROTO_IP, IP_TOS), 184);
    // DSCP has six bits, so 64 and -1 are refused. Both the stored value and the socket option
    // stay at 46.
    EXPECT_FALSE(channel.setDscp(64));
    EXPECT_FALSE(channel.setDscp(-1));
    EXPECT_EQ(channel.dscp(), 46);
    EXPECT_EQ(intOption(channel.descriptor(), IPPROTO_IP, IP_TOS), 184);

    // Priority 7 is refused and leaves the unset value -1 in place; 6 is accepted.
    EXPECT_FALSE(channel.setPriority(7));
    EXPECT_EQ(channel.priority(), -1);
    EXPECT_TRUE(channel.setPriority(6));
    EXPECT_EQ(channel.priority(), 6);

    // Turning Nagle on means TCP_NODELAY reads 0.
    EXPECT_TRUE(channel.setNagleAlgorithm(true));
    EXPECT_EQ(intOption(channel.descriptor(), IPPROTO_TCP, TCP_NODELAY), 0);
    EXPECT_NE(fcntl(channel.descriptor(), F_GETFL) & O_NONBLOCK, 0);
}

TEST(NetworkChannel, OpenWithoutSocketThrowsAndCloseWhenClosedDoesNothing)
{
    // createSocket fails with TooManyOpenSockets as its last error, so open throws with that code.
    // onClose is counted to show whether close reaches it.
    struct NoSocketChannel : SocketChannel {
        int closes = 0;
        i32 createSocket() override
        {
            SocketApiWrapper::setLastError(SocketError::TooManyOpenSockets);
            return -1;
        }
        void onClose() override
        {
            ++closes;
            SocketChannel::onClose();
        }
    } channel;
    try {
        channel.open();
        FAIL() << "open without a socket must throw";
    } catch (const SocketException& e) {
        EXPECT_EQ(e.message(), ZelString("NetworkChannel::open:isInvalidFd"));
        EXPECT_EQ(e.code(), SocketError::TooManyOpenSockets);
    }
    // open never got a socket, so close does not reach onClose and the channel is neither closing
    // nor open.
    channel.close(true);
    EXPECT_EQ(channel.closes, 0);
    EXPECT_FALSE(channel.isClosing());
    EXPECT_FALSE(channel.isOpen());
}

TEST_F(ConnectedPair, BothEndsKnowTheirAddresses)
{
    EXPECT_NE(port(), 0);
    sockaddr_in bound {};
    // The port from localAddress is checked against getsockname on the same descriptor.
    SocketApiWrapper::getSocketName(_server.descriptor(), bound);
    EXPECT_EQ(port(), ntohs(bound.sin_port));
    EXPECT_TRUE(_server.isBound());

    EXPECT_TRUE(_client.isConnected());
    EXPECT_EQ(_client.remoteAddress().addressText(), ZelString("127.0.0.1"));
    EXPECT_EQ(_client.remoteAddress().port(), port());

    EXPECT_TRUE(_accepted.isConnected());
    // The accepted end's peer address is built from the kernel's sockaddr, so its host name is
    // "Unknown", as with setFromSockaddr.
    EXPECT_EQ(_accepted.remoteAddress().hostName(), ZelString("Unknown"));
    EXPECT_EQ(_accepted.remoteAddress().addressText(), ZelString("127.0.0.1"));
    EXPECT_EQ(_accepted.remoteAddress().port(), _client.localAddress().port());
    EXPECT_EQ(_accepted.localAddress().port(), port());
    // Linux does not pass O_NONBLOCK from a listener to the accepted socket.
    EXPECT_NE(fcntl(_accepted.descriptor(), F_GETFL) & O_NONBLOCK, 0);
}

TEST_F(ConnectedPair, PartialReceivesStopAtThePacketsLength)
{
    // With a length of 100, readInto takes at most the packet's remains on each call.
    Packet in(true, 100);
    in.reset();
    in.setPacketLength(100);
    // Nothing there yet: the read would block.
    EXPECT_EQ(_accepted.readInto(in), -1);
    EXPECT_EQ(SocketApiWrapper::lastError(), SocketError::WouldBlock);

    // Byte i holds i, so memcmp shows any reordering and the first leftover byte reads 100.
    std::vector<u8> bytes(110);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<u8>(i);
    ASSERT_EQ(::send(_client.descriptor(), bytes.data(), 60, MSG_NOSIGNAL), 60);
    ASSERT_TRUE(waitFor(_accepted.descriptor(), POLLIN, 5000));
    EXPECT_EQ(_accepted.readInto(in), 60);
    EXPECT_EQ(in.position(), 60u);
    EXPECT_EQ(in.remains(), 40u);

    // 50 more arrive; only the 40 the packet still wants are taken.
    ASSERT_EQ(::send(_client.descriptor(), bytes.data() + 60, 50, MSG_NOSIGNAL), 50);
    // The 50 bytes may arrive in pieces, so the loop reads until the packet's 100 bytes are
    // complete.
    u32 total = 60;
    while (total < 100) {
        ASSERT_TRUE(waitFor(_accepted.descriptor(), POLLIN, 5000));
        i32 n = _accepted.readInto(in);
        ASSERT_GT(n, 0);
        total += static_cast<u32>(n);
    }
    EXPECT_EQ(total, 100u);
    EXPECT_EQ(std::memcmp(in.buffer(), bytes.data(), 100), 0);

    u8 rest[16] = {};
    // The 10 bytes the packet did not want stay queued on the socket, starting at byte value 100.
    EXPECT_EQ(::recv(_accepted.descriptor(), rest, sizeof rest, 0), 10);
    EXPECT_EQ(rest[0], 100);
}

TEST_F(ConnectedPair, PartialSendsResumeWhereTheyStopped)
{
    // More than the socket buffers hold: writes stop with "would block" part-way.
    const u32 size = 16u << 20;
    std::vector<u8> data(size);
    for (u32 i = 0; i < size; ++i)
        data[i] = static_cast<u8>(i * 7 + (i >> 13));
    Packet out(true, size);
    out.write(data.data(), size);
    out.markEnd();

    Packet in(true, size);
    in.reset();
    in.setPacketLength(static_cast<i32>(size));

    // Nobody reads yet: the writes fill the socket buffers and stop part-way.
    i32 n = 0;
    // Writes continue until one stops short; with no reader, the socket buffers fill before 16 MiB
    // go out.
    while ((n = _client.writeFrom(out)) > 0) { }
    ASSERT_EQ(n, -1);
    EXPECT_EQ(SocketApiWrapper::lastError(), SocketError::WouldBlock);
    EXPECT_GT(out.position(), 0u);
    EXPECT_LT(out.position(), size);

    // Writing whatever fits and then reading lets both sides move. The 5000 ms poll keeps a stall
    // from hanging the test.
    while (in.remains() > 0) {
        if (out.remains() > 0) {
            n = _client.writeFrom(out);
            ASSERT_TRUE(n > 0 || SocketApiWrapper::lastError() == SocketError::WouldBlock);
        }
        ASSERT_TRUE(waitFor(_accepted.descriptor(), POLLIN, 5000)) << "no progress";
        n = _accepted.readInto(in);
        ASSERT_TRUE(n > 0 || SocketApiWrapper::lastError() == SocketError::WouldBlock);
    }
    EXPECT_EQ(out.position(), size);
    EXPECT_EQ(std::memcmp(in.buffer(), data.data(), size), 0);
}

TEST_F(ConnectedPair, OrderlyCloseReadsZeroAndLaterSendsFailWithoutSignal)
{
    // Closing also clears the client's remote address, which then reads as unset.
    _client.close(true);
    EXPECT_FALSE(_client.isOpen());
    EXPECT_FALSE(_client.isConnected());
    EXPECT_TRUE(_client.remoteAddress().isUnset());

    Packet in(true, 64);
    in.reset();
    ASSERT_TRUE(waitFor(_accepted.descriptor(), POLLIN, 5000));
    // A read of 0 marks the peer's orderly close, as opposed to -1 for would-block.
    EXPECT_EQ(_accepted.readInto(in), 0);

    // The peer is gone: the first send may still be taken, a later one fails with a reset, and a
    // send must never raise SIGPIPE even where the process has not ignored it.
    struct sigaction previous { };
    struct sigaction fallback { };
    fallback.sa_handler = SIG_DFL;
    // SIGPIPE is set to its default action, which ends the process, so any send raising it would
    // stop the test. The previous handler is put back afterwards.
    sigaction(SIGPIPE, &fallback, &previous);
    Packet out(true, 64);
    out.write("0123456789", 10);
    out.markEnd();
    i32 last = 0;
    // The same 10 bytes are resent up to 50 times. The short poll gives the peer's reset time to
    // arrive, and the loop ends at the first failed write.
    for (int i = 0; i < 50 && last >= 0; ++i) {
        out.seek(0);
        last = _accepted.writeFrom(out);
        if (last >= 0)
            waitFor(_accepted.descriptor(), POLLIN, 20);
    }
    sigaction(SIGPIPE, &previous, nullptr);
    EXPECT_EQ(last, -1);
    EXPECT_EQ(SocketApiWrapper::lastError(), SocketError::ConnectionReset);
}

TEST(SocketChannel, RefusedConnectReportsConnectionRefused)
{
    u16 port = closedLoopbackPort();
    NonBlockingSocketChannel channel;
    channel.open();
    ConnectResult result = channel.beginConnect(SocketAddress(ZelString("127.0.0.1"), port));
    i32 code = result.error;
    // A non-blocking connect to a closed port may be refused at once or only after it is pending;
    // both paths must end in ConnectionRefused.
    if (result.status == ConnectStatus::Pending) {
        // Linux shows a refused connect as readable and writable; SO_ERROR tells.
        ASSERT_TRUE(waitFor(channel.descriptor(), POLLIN | POLLOUT, 5000));
        code = channel.finishConnect();
    } else {
        EXPECT_EQ(result.status, ConnectStatus::Failed);
    }
    EXPECT_EQ(code, SocketError::ConnectionRefused);
    EXPECT_FALSE(channel.isConnected());

    // The blocking form answers false.
    SocketChannel blocking;
    blocking.open();
    // The blocking form reports the refusal by returning false and leaving ConnectionRefused as
    // the last error.
    EXPECT_FALSE(blocking.connect(SocketAddress(ZelString("127.0.0.1"), port)));
    EXPECT_EQ(SocketApiWrapper::lastError(), SocketError::ConnectionRefused);
}

TEST(SocketChannel, BlockingConnectSucceedsAtOnce)
{
    u16 port = 0;
    // listenOnLoopback fills port with the port it bound.
    ScopedFd listener = listenOnLoopback(port);
    SocketChannel channel;
    channel.open();
    EXPECT_TRUE(channel.connect(SocketAddress(ZelString("127.0.0.1"), port)));
    EXPECT_TRUE(channel.isConnected());
    EXPECT_EQ(channel.remoteAddress().port(), port);
    // Accepting within 5000 ms shows the listener really received the connection the blocking
    // connect reported.
    ScopedFd peer = acceptWithin(listener.get(), 5000);
    EXPECT_GE(peer.get(), 0);
}

TEST(SocketChannel, AnyAddressAndUnusableTextAreRefusedBeforeConnecting)
{
    // Three unusable targets: the any-address, and two that leave the address text empty.
    const char* targets[] = {"0.0.0.0", "", "not-an-address"};
    for (const char* target : targets) {
        NonBlockingSocketChannel channel;
        channel.open();
        SocketAddress address;
        if (*target != '\0' && std::strcmp(target, "not-an-address") != 0)
            address = SocketAddress(ZelString(target), 80);
        else
            address.setGivenName(ZelString(target)); // address text stays empty
        ConnectResult result = channel.beginConnect(address);
        EXPECT_EQ(result.status, ConnectStatus::Failed) << target;
        EXPECT_EQ(result.error, SocketError::AddressNotAvailable) << target;
        EXPECT_EQ(SocketApiWrapper::lastError(), SocketError::AddressNotAvailable);
        sockaddr_in peer {};
        socklen_t length = sizeof peer;
        // getpeername failing shows the socket was never connected, so beginConnect refused before
        // connecting.
        EXPECT_NE(::getpeername(channel.descriptor(), reinterpret_cast<sockaddr*>(&peer), &length), 0);
    }
}

TEST(ServerSocketChannel, AcceptBeforeBindThrows)
{
    NonBlockingServerSocketChannel server;
    server.open();
    NonBlockingSocketChannel target;
    try {
        server.accept(target);
        FAIL() << "accept on an unbound channel must throw";
    } catch (const SocketException& e) {
        EXPECT_EQ(e.message(), ZelString("ServerSocketChannel::accept:isBound"));
        // This failure is not errno-based, so its code is 0 and its text is fixed.
        EXPECT_EQ(e.code(), 0);
        EXPECT_EQ(e.text(), ZelString("Socket is not bound yet"));
    }
    EXPECT_FALSE(target.isOpen());
}

TEST(ServerSocketChannel, AcceptWithNothingPendingWouldBlock)
{
    NonBlockingServerSocketChannel server;
    server.open();
    server.bindAndListen(0, 4, kLoopback);
    NonBlockingSocketChannel target;
    try {
        server.accept(target);
        FAIL() << "accept with nothing pending must throw";
    } catch (const SocketException& e) {
        EXPECT_EQ(e.message(), ZelString("ServerSocketChannel::accept:isInvalidFd"));
        EXPECT_EQ(e.code(), SocketError::WouldBlock);
    }
    // close(false) also drops the bound state and clears the local address.
    server.close(false);
    EXPECT_FALSE(server.isBound());
    EXPECT_TRUE(server.localAddress().isUnset());
}

} // namespace
