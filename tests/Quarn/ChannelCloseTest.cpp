// Closing a channel while another thread is inside a call on its socket.
// kestrom-test: threaded
#include "LoopbackSockets.h"
#include "support/ThreadWaits.h"

#include "Quarn/Packet.h"
#include "Quarn/ServerSocketChannel.h"
#include "Quarn/SocketApiWrapper.h"
#include "Quarn/SocketChannel.h"
#include "Quarn/SocketErrorCodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace Tavo;
using namespace Tavo::test;
using namespace std::chrono_literals;

namespace {

const u32 kLoopback = htonl(INADDR_LOOPBACK);

// A close from another thread ends a call blocked on the socket at once, instead of leaving it
// blocked until the peer does something (here: 10 s later).
TEST(ChannelClose, EndsABlockedCallAtOnce)
{
    enum Call { Read, Accept };
    for (const Call call : {Read, Accept}) {
        SCOPED_TRACE(call == Read ? "read" : "accept");
        LoopbackPeer peer([](int fd) { waitFor(fd, POLLIN, 10000); });
        SocketChannel client;
        ServerSocketChannel server;
        NetworkChannel* closing = nullptr;
        std::function<i32()> blocking;
        Packet in(true, 16);
        sockaddr_in from {};
        if (call == Read) {
            client.open();
            ASSERT_TRUE(client.connect(SocketAddress(ZelString("127.0.0.1"), peer.port())));
            in.reset();
            blocking = [&] { return client.readInto(in); };
            closing = &client;
        } else {
            server.open();
            server.bindAndListen(0, 4, kLoopback);
            blocking = [&] { return server.acceptSocket(from); };
            closing = &server;
            // Only the listener is used: a connection that ends at once lets the peer finish.
            ScopedFd unused = connectToLoopback(peer.port());
        }

        std::atomic<pid_t> tid {0};
        std::atomic<bool> returned {false};
        std::atomic<i32> result {1};
        std::thread caller([&] {
            tid.store(gettid());
            result.store(blocking());
            returned.store(true);
        });
        ASSERT_TRUE(waitUntil([&] { return tid.load() != 0; }, 5s));
        EXPECT_TRUE(waitUntilAsleep(tid.load(), 5s));
        const u16 listening = call == Accept ? server.localAddress().port() : 0;
        closing->close(false);
        EXPECT_TRUE(waitUntil([&] { return returned.load(); }, 5s));
        if (!returned.load() && call == Accept) {
            // Old behaviour: nothing ends the accept but a connection.
            ScopedFd late = connectToLoopback(listening);
            caller.join();
        } else {
            caller.join();
        }
        EXPECT_LE(result.load(), 0);
        EXPECT_FALSE(closing->isOpen());
    }
}

// A call that took the descriptor before a close never reaches the socket that reuses the
// number once the close is done.
TEST(ChannelClose, ACallInFlightNeverReachesAReusedDescriptor)
{
    class SlowChannel : public SocketChannel {
    public:
        std::atomic<bool> inRead {false};
        std::atomic<bool> reused {false};

        i32 read(i32 descriptor, void* buffer, u32 count) override
        {
            inRead.store(true);
            // Go on once the close has begun (it must wait for this call) or, when it does not
            // wait, once the test has put another socket at the same number.
            waitUntil([&] { return isClosing() || reused.load(); }, 10s);
            return SocketChannel::read(descriptor, buffer, count);
        }
    } channel;
    LoopbackPeer peer([](int fd) { waitFor(fd, POLLIN, 10000); });
    channel.open();
    ASSERT_TRUE(channel.connect(SocketAddress(ZelString("127.0.0.1"), peer.port())));
    const i32 number = channel.descriptor();

    Packet in(true, 16);
    in.reset();
    std::atomic<i32> result {1};
    std::thread reader([&] { result.store(channel.readInto(in)); });
    ASSERT_TRUE(waitUntil([&] { return channel.inRead.load(); }, 5s));
    channel.close(false);

    // The lowest free numbers go to a new pair: the closed channel's number is among them.
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ScopedFd a(pair[0]);
    ScopedFd b(pair[1]);
    const int mine = pair[0] == number ? pair[0] : pair[1];
    const int other = mine == pair[0] ? pair[1] : pair[0];
    ASSERT_EQ(mine, number);
    ASSERT_EQ(::send(other, "X", 1, MSG_NOSIGNAL), 1);
    channel.reused.store(true);
    reader.join();
    EXPECT_LE(result.load(), 0);
    // The byte is still there for its own socket.
    char byte = 0;
    EXPECT_EQ(::recv(mine, &byte, 1, MSG_DONTWAIT), 1);
    EXPECT_EQ(byte, 'X');
}

TEST(ChannelClose, CallsOnAClosedChannelFailWithoutTouchingAnyDescriptor)
{
    SocketChannel channel;
    Packet in(true, 16);
    in.reset();
    EXPECT_EQ(channel.readInto(in), -1);
    EXPECT_EQ(SocketApiWrapper::lastError(), SocketError::NotSocket);
    EXPECT_EQ(channel.writeFrom(in), -1);
    EXPECT_EQ(channel.beginConnect(SocketAddress(ZelString("127.0.0.1"), 1)).status, ConnectStatus::Failed);
    ServerSocketChannel server;
    sockaddr_in from {};
    EXPECT_EQ(server.acceptSocket(from), -1);
    EXPECT_EQ(SocketApiWrapper::lastError(), SocketError::NotSocket);
}

// A sender on another thread asks whether the channel speaks TLS (to choose how a packet goes
// out) while the dispatcher closes the channel and connects it again.
TEST(ChannelClose, TheTlsFlagMayBeReadWhileTheChannelClosesAndConnects)
{
    unsigned short port = 0;
    ScopedFd listener = listenOnLoopback(port, 64);
    ASSERT_GE(listener.get(), 0);
    SocketChannel channel;
    std::atomic<bool> reading {false};
    std::atomic<bool> stop {false};
    std::thread sender([&] {
        while (!stop.load()) {
            (void)channel.isSslEstablished();
            reading.store(true);
        }
    });
    while (!reading.load())
        std::this_thread::yield();
    for (int i = 0; i < 20; ++i) {
        channel.open();
        EXPECT_TRUE(channel.connect(SocketAddress(ZelString("127.0.0.1"), port)));
        channel.close(false);
    }
    stop.store(true);
    sender.join();
    EXPECT_FALSE(channel.isSslEstablished());
}

} // namespace
