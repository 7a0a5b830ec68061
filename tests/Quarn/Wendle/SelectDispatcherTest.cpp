// The select dispatcher on loopback sockets: connects that succeed, are refused or fail at once,
// accepts with and without a free channel, orderly and abortive closes, idle time-outs, a failing
// session among healthy ones, stop and restart, the wake-up pair and TLS through the worker.
// kestrom-test: threaded
#include "Quarn/LoopbackSockets.h"
#include "support/WendleTestSession.h"

#include "Quarn/ServerSocketChannel.h"
#include "Quarn/SocketApiWrapper.h"
#include "Quarn/SocketChannel.h"
#include "Quarn/TlsLibrary.h"
#include "Quarn/Wendle/Acceptor.h"
#include "Quarn/Wendle/SelectDispatcher.h"
#include "ZelFoundation/ZelAssert.h"
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTickCount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <time.h>

using namespace Tavo;
using namespace Tavo::test;

namespace {

constexpr u32 kIdleNever = 600000;

// Every test connects over IPv4 loopback, so the listeners made by listenOnLoopback and the
// dispatcher's own listener are reachable at this address.
SocketAddress loopbackAddress(u16 port)
{
    return SocketAddress(ZelString(u"127.0.0.1"), port);
}

// A kind-2 packet of type 0x0102 whose payload is text.
void buildPacket(Packet& packet, const std::string& text)
{
    // The tests read back an 8-byte header followed by the text, so "hello" gives a frame of 8 + 5
    // = 13 bytes.
    packet.begin(0x0102, Packet::PTYPE_NEW);
    packet.write(text.data(), static_cast<u32>(text.size()));
    packet.finish();
}

// Stops early on a time-out, on an orderly close (recv returns 0) or on an error, and returns
// whatever arrived; the tests use an empty result as proof that the far side closed the socket.
// Each recv asks for no more than the bytes still missing, so bytes beyond count stay in the
// socket for the next read.
std::string readExactly(int fd, std::size_t count, int ms = 10000)
{
    std::string out;
    char buffer[4096];
    while (out.size() < count) {
        if (!waitFor(fd, POLLIN, ms))
            break;
        const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, count - out.size()), 0);
        if (n <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

// MSG_NOSIGNAL makes a write to a socket the dispatcher has already closed fail with an error
// instead of raising SIGPIPE and ending the test process. A failed send returns quietly; the waits
// that follow are what report the failure.
void sendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

// Registers a session and starts its connect.
bool connectSession(SelectDispatcher& dispatcher, RecordingSession& session, u16 port, u32 idle = kIdleNever)
{
    // Registration fails when every channel is taken. session.context() is only used after a
    // successful registration, because the session has no context before it.
    if (!dispatcher.registerConnect(&session, idle, 0))
        return false;
    session.context()->connect(loopbackAddress(port));
    return true;
}

// Accepts every connection into the next of its sessions and arms a 4-byte receive on it; gives
// connections beyond its sessions back (closed).
class TestAcceptor : public Acceptor {
public:
    // Each connection goes to the first listed session that has never been bound or whose context
    // has been released.
    TestAcceptor(SelectDispatcher& dispatcher, std::vector<RecordingSession*> sessions)
        : _dispatcher(dispatcher)
        , _sessions(std::move(sessions))
    {
    }
    // Atomic because the test thread reads it through context() while the accept callbacks also
    // use it.
    void setContext(SessionContext* context) override { _context = context; }
    void acceptCompleted(SocketChannel* channel) override
    {
        // The loop breaks after the first free session even when registerAccepted fails, so a
        // connection is offered to at most one session.
        for (RecordingSession* session : _sessions) {
            if (session->context() == nullptr || session->context()->isReleased()) {
                if (_dispatcher.registerAccepted(session, channel, kIdleNever)) {
                    session->record("accepted");
                    if (handshake)
                        session->context()->startHandshake();
                    else
                        session->armReceive(4);
                }
                break;
            }
        }
        // Accepting is re-armed after every completion. Without this step the listener would take
        // only the first connection.
        _context.load()->accept();
    }
    // Receives a bare descriptor with no channel, which happens when no channel is free. Closing
    // it is what lets the client see end of stream. An exception from the close is swallowed so
    // that accepting is still re-armed.
    void acceptFailed(i32 descriptor) override
    {
        ++failed;
        try {
            SocketApiWrapper::closeSocket(descriptor);
        } catch (...) {
        }
        _context.load()->accept();
    }
    SessionContext* context() const { return _context.load(); }

    // Read by the test thread while the accept callbacks increment it.
    std::atomic<int> failed {0};
    // When set, an accepted session starts a server-side handshake instead of arming a 4-byte
    // receive.
    bool handshake = false;

private:
    SelectDispatcher& _dispatcher;
    std::vector<RecordingSession*> _sessions;
    std::atomic<SessionContext*> _context {nullptr};
};

// The listener binds port 0, so the system picks the port and the test reads it back from the
// server channel.
u16 listenerPort(TestAcceptor& acceptor)
{
    return acceptor.context()->serverChannel()->localAddress().port();
}

// Stops the dispatcher before the sessions declared ahead of it go away.
class StopAtExit {
public:
    explicit StopAtExit(SelectDispatcher& dispatcher)
        : _dispatcher(dispatcher)
    {
    }
    // A StopAtExit is declared after the sessions, so by the reverse order of destruction it runs
    // first. The worker is stopped before it could call into a session that no longer exists.
    ~StopAtExit() { _dispatcher.stop(); }

private:
    SelectDispatcher& _dispatcher;
};

class SelectDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override { SocketApiWrapper::initialize(); }
};

TEST_F(SelectDispatcherTest, ConnectSendReceiveAndOrderlyClose)
{
    // The first argument is the number of channels; ConnectFailuresCarryTheirCodes shows that two
    // channels admit exactly two registrations.
    SelectDispatcher dispatcher(4, 0, ZelString(u"test dispatcher"), 0x10000, 1024);
    ASSERT_TRUE(dispatcher.start());
    EXPECT_TRUE(dispatcher.start()); // once only
    ScopedFd peer;
    u16 port = 0;
    ScopedFd listener = listenOnLoopback(port);
    RecordingSession session;
    // Arms 5 bytes so that the later "world" completes exactly one receive.
    session.onConnected = [&] { session.armReceive(5); };
    StopAtExit stopper(dispatcher);
    ASSERT_TRUE(connectSession(dispatcher, session, port));
    peer = acceptWithin(listener.get(), 5000);
    ASSERT_GE(peer.get(), 0);
    ASSERT_TRUE(session.waitFor("connectCompleted"));
    EXPECT_EQ(session.context()->state(), SessionState::Connected);

    // Queued from this thread while the worker waits (3 s): the wake-up makes it go out now.
    Packet packet;
    buildPacket(packet, "hello");
    const auto before = std::chrono::steady_clock::now();
    // The packet is queued on the test thread, not on the worker.
    ASSERT_TRUE(session.context()->asyncSend(packet, 1, 0, true));
    EXPECT_EQ(readExactly(peer.get(), 13), std::string("\x28\x36\x02\x01\x05\x00\x00\x00hello", 13));
    // The 1500 ms bound is below the worker's 3 s wait. Passing it shows the wake-up pair
    // interrupted the wait rather than the wait running out.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1500));
    // The completion carries the declared type given to asyncSend, here 0.
    ASSERT_TRUE(session.waitFor("sent:0"));

    sendAll(peer.get(), "world");
    ASSERT_TRUE(session.waitForBytes(5));
    EXPECT_EQ(session.received(), "world");

    // Re-arming leaves a read outstanding when the peer closes.
    session.armReceive(5);
    peer.reset();
    ASSERT_TRUE(session.waitFor("disconnected"));
    // The peer's orderly close carries no error.
    EXPECT_TRUE(session.has("error:0"));
    // Release may follow the disconnected event a little later, so the test polls for it instead
    // of checking once.
    EXPECT_TRUE(session.waitUntil([&] { return session.context()->isReleased(); }));
    dispatcher.stop();
    // stop also runs again when the stopper leaves scope, which is a stop on a dispatcher that is
    // already stopped.
    EXPECT_FALSE(dispatcher.isStarted());
}

TEST_F(SelectDispatcherTest, ConnectFailuresCarryTheirCodes)
{
    struct Row {
        const char* what;
        SocketAddress address;
        const char* error;
    };
    const Row rows[] = {
        {"refused", loopbackAddress(closedLoopbackPort()), "error:10061"},
        // Fails before any packet leaves: reported at once, never as pending.
        {"address 0.0.0.0", SocketAddress(ZelString(u"0.0.0.0"), 80), "error:10049"},
    };
    // Two channels, so the final block can prove that both failed rows returned their channel.
    SelectDispatcher dispatcher(2, 0, ZelString(), 0x10000, 1024);
    ASSERT_TRUE(dispatcher.start());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh session per row. It is only destroyed after its context is released, which keeps
        // the worker from touching it afterwards.
        RecordingSession session;
        ASSERT_TRUE(dispatcher.registerConnect(&session, kIdleNever, 0));
        session.context()->connect(row.address);
        ASSERT_TRUE(session.waitFor("connectionFailed"));
        // Exactly two events per row, the code and then connectionFailed; no connectCompleted is
        // ever seen.
        EXPECT_EQ(session.events(), std::vector<std::string>({row.error, "connectionFailed"}));
        // Waiting for release frees the channel, both for the next row and for the capacity check
        // below.
        EXPECT_TRUE(session.waitUntil([&] { return session.context()->isReleased(); }));
    }
    // Every channel is free again.
    RecordingSession a, b;
    // With both channels bound again, a third registration must fail.
    EXPECT_TRUE(dispatcher.registerConnect(&a, kIdleNever, 0));
    EXPECT_TRUE(dispatcher.registerConnect(&b, kIdleNever, 0));
    RecordingSession c;
    // The stopper is declared after a, b and c, so the dispatcher stops before any of them is
    // destroyed.
    StopAtExit stopper(dispatcher);
    EXPECT_FALSE(dispatcher.registerConnect(&c, kIdleNever, 0));
}

TEST_F(SelectDispatcherTest, AbortivePeerCloseReportsAReset)
{
    SelectDispatcher dispatcher(1, 0, ZelString(), 0x10000, 1024);
    ASSERT_TRUE(dispatcher.start());
    u16 port = 0;
    ScopedFd listener = listenOnLoopback(port);
    RecordingSession session;
    session.onConnected = [&] { session.armReceive(4); };
    StopAtExit stopper(dispatcher);
    ASSERT_TRUE(connectSession(dispatcher, session, port));
    ScopedFd peer = acceptWithin(listener.get(), 5000);
    ASSERT_TRUE(session.waitFor("connectCompleted"));
    // SO_LINGER enabled with a zero time-out makes close send a reset instead of an orderly
    // shutdown.
    linger hard {1, 0};
    ::setsockopt(peer.get(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    peer.reset();
    ASSERT_TRUE(session.waitFor("disconnected"));
    EXPECT_TRUE(session.has("error:10054"));
}

// Atomic because the worker reads it through fakeTicks while the test thread advances it.
std::atomic<u32> gTicks {0};
u32 fakeTicks()
{
    return gTicks.load();
}

// The tick count the dispatcher sees, moved by the test.
class FakeClock {
public:
    // The clock starts at 5000 rather than 0. The destructor passes nullptr to setTickSource,
    // handing timing back from the fake source.
    FakeClock()
    {
        gTicks = 5000;
        setTickSource(&fakeTicks);
    }
    ~FakeClock() { setTickSource(nullptr); }
    void advance(u32 ms) { gTicks += ms; }
};

TEST_F(SelectDispatcherTest, APeerThatNeverAnswersTimesOut)
{
    u16 port = 0;
    ScopedFd listener = listenOnLoopback(port);

    // Alone: found in a round where nothing was ready (28).
    {
        // The clock is declared before the dispatcher and the stopper, so it is destroyed after
        // the worker stops. The worker never reads a tick source that has just been removed.
        FakeClock clock;
        SelectDispatcher dispatcher(2, 0, ZelString(), 0x10000, 1024);
        // A short wait produces frequent rounds with nothing ready, which is where the lone idle
        // session is found.
        dispatcher.setWaitTimeout(20);
        ASSERT_TRUE(dispatcher.start());
        RecordingSession silent;
        silent.onConnected = [&] { silent.armReceive(4); };
        StopAtExit stopper(dispatcher);
        ASSERT_TRUE(connectSession(dispatcher, silent, port, 30000));
        ScopedFd peer = acceptWithin(listener.get(), 5000);
        ASSERT_TRUE(silent.waitFor("connectCompleted"));
        // Counted from the bind, through the connect.
        clock.advance(30001);
        ASSERT_TRUE(silent.waitFor("disconnected"));
        EXPECT_EQ(
            silent.events(), std::vector<std::string>({"connectCompleted", "error:28", "disconnected"}));
    }
    // Beside a connection that is read in the same round (29).
    {
        FakeClock clock;
        SelectDispatcher dispatcher(2, 0, ZelString(), 0x10000, 1024);
        ASSERT_TRUE(dispatcher.start());
        RecordingSession busy;
        // Re-arming a 1-byte receive on every byte keeps this session read in every round where
        // data arrives.
        busy.onConnected = [&] { busy.armReceive(1); };
        busy.onReceived = [&](const std::string&) {
            busy.armReceive(1);
            return false;
        };
        RecordingSession silent;
        silent.onConnected = [&] { silent.armReceive(4); };
        StopAtExit stopper(dispatcher);
        ASSERT_TRUE(connectSession(dispatcher, silent, port, 30000));
        ScopedFd silentPeer = acceptWithin(listener.get(), 5000);
        // This session is bound at the same fake time, so it is also past its limit after the
        // advance.
        ASSERT_TRUE(connectSession(dispatcher, busy, port, 30000));
        ScopedFd busyPeer = acceptWithin(listener.get(), 5000);
        ASSERT_TRUE(silent.waitFor("connectCompleted"));
        ASSERT_TRUE(busy.waitFor("connectCompleted"));
        clock.advance(30001);
        // The byte makes busy ready in the same round in which silent's time-out is found, which
        // produces the second code.
        sendAll(busyPeer.get(), "x");
        ASSERT_TRUE(silent.waitFor("disconnected"));
        EXPECT_EQ(
            silent.events(), std::vector<std::string>({"connectCompleted", "error:29", "disconnected"}));
        ASSERT_TRUE(busy.waitForBytes(1));
        // busy was past the same limit too, yet the read it got in that round keeps it connected.
        EXPECT_FALSE(busy.has("disconnected"));
    }
}

TEST_F(SelectDispatcherTest, ASessionThatThrowsLosesOnlyItsOwnConnection)
{
    SelectDispatcher dispatcher(2, 0, ZelString(), 0x10000, 1024);
    ASSERT_TRUE(dispatcher.start());
    u16 port = 0;
    ScopedFd listener = listenOnLoopback(port);
    RecordingSession faulty, healthy;
    faulty.onConnected = [&] { faulty.armReceive(4); };
    // The throw happens on the worker, inside the receive callback.
    faulty.onReceived = [](const std::string&) -> bool { throw std::runtime_error("bad packet"); };
    healthy.onConnected = [&] { healthy.armReceive(4); };
    healthy.onReceived = [&](const std::string&) {
        healthy.armReceive(4);
        return false;
    };
    StopAtExit stopper(dispatcher);
    ASSERT_TRUE(connectSession(dispatcher, faulty, port));
    ScopedFd faultyPeer = acceptWithin(listener.get(), 5000);
    ASSERT_TRUE(connectSession(dispatcher, healthy, port));
    ScopedFd healthyPeer = acceptWithin(listener.get(), 5000);
    ASSERT_TRUE(faulty.waitFor("connectCompleted"));
    ASSERT_TRUE(healthy.waitFor("connectCompleted"));

    sendAll(faultyPeer.get(), "boom");
    ASSERT_TRUE(faulty.waitFor("disconnected"));
    EXPECT_TRUE(faulty.waitUntil([&] { return faulty.context()->isReleased(); }));
    // An empty read within 5 s shows that the dispatcher closed this session's socket.
    EXPECT_EQ(readExactly(faultyPeer.get(), 1, 5000), ""); // its socket was closed

    // Two separate 4-byte sends. healthy re-arms after each, so 8 bytes arrive in total.
    sendAll(healthyPeer.get(), "abcd");
    sendAll(healthyPeer.get(), "efgh");
    ASSERT_TRUE(healthy.waitForBytes(8));
    EXPECT_EQ(healthy.received(), "abcdefgh");
    EXPECT_FALSE(healthy.has("disconnected"));
}

TEST_F(SelectDispatcherTest, AcceptsIntoFreeChannelsAndTurnsAwayTheRest)
{
    // One channel, so a second simultaneous connection has nowhere to go.
    SelectDispatcher dispatcher(1, 1, ZelString(u"callback_server_dispatcher"), 1024, 1024);
    RecordingSession session;
    session.onReceived = [&](const std::string&) {
        session.armReceive(4);
        return false;
    };
    TestAcceptor acceptor(dispatcher, {&session});
    StopAtExit stopper(dispatcher);
    // Listening on port 0 before start; the first accept can only be armed once the context
    // exists.
    ASSERT_TRUE(dispatcher.listen(&acceptor, 0, htonl(INADDR_LOOPBACK)));
    ASSERT_TRUE(dispatcher.start());
    // The test arms the first accept itself. From then on the acceptor re-arms after every
    // callback.
    acceptor.context()->accept();
    const u16 port = listenerPort(acceptor);
    ASSERT_NE(port, 0);

    ScopedFd first = connectToLoopback(port);
    ASSERT_TRUE(session.waitFor("accepted"));
    sendAll(first.get(), "ping");
    ASSERT_TRUE(session.waitForBytes(4));
    EXPECT_EQ(session.received(), "ping");

    // No channel is free: accepted and closed at once; the listener stays armed.
    ScopedFd second = connectToLoopback(port);
    EXPECT_EQ(readExactly(second.get(), 1, 5000), "");
    // The refused connection reached acceptFailed exactly once.
    EXPECT_EQ(acceptor.failed.load(), 1);

    // Closing the first client releases the only channel, and the third connection is then
    // accepted into the same session.
    first.reset();
    ASSERT_TRUE(session.waitUntil([&] { return session.context()->isReleased(); }));
    ScopedFd third = connectToLoopback(port);
    ASSERT_TRUE(session.waitUntil([&] {
        auto events = session.events();
        return std::count(events.begin(), events.end(), "accepted") == 2;
    }));
    sendAll(third.get(), "pong");
    // received() accumulates across connections, so 8 bytes means "ping" followed by "pong".
    ASSERT_TRUE(session.waitForBytes(8));
    EXPECT_EQ(session.received(), "pingpong");
}

TEST_F(SelectDispatcherTest, StopLeavesSessionsUntoldAndARestartWorks)
{
    SelectDispatcher dispatcher(2, 0, ZelString(), 0x10000, 1024);
    ASSERT_TRUE(dispatcher.start());
    u16 port = 0;
    ScopedFd listener = listenOnLoopback(port);
    RecordingSession session;
    session.onConnected = [&] { session.armReceive(4); };
    StopAtExit stopper(dispatcher);
    ASSERT_TRUE(connectSession(dispatcher, session, port));
    ScopedFd peer = acceptWithin(listener.get(), 5000);
    ASSERT_TRUE(session.waitFor("connectCompleted"));

    const auto before = std::chrono::steady_clock::now();
    dispatcher.stop();
    // stop returns well within the worker's wait, so it must wake the worker rather than wait for
    // the wait to end.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1500));
    EXPECT_FALSE(session.has("disconnected"));
    EXPECT_TRUE(session.context()->isReleased());
    EXPECT_EQ(readExactly(peer.get(), 1, 5000), ""); // its socket is closed
    // The wake-up pair survives stop, which leaves it ready for the restart below.
    EXPECT_TRUE(dispatcher.wakeupPair().isCreated());

    ASSERT_TRUE(dispatcher.start());
    RecordingSession again;
    again.onConnected = [&] { again.armReceive(4); };
    // Both stoppers run at exit, so stop is called twice, the second time on a stopped dispatcher.
    StopAtExit stopperAgain(dispatcher);
    ASSERT_TRUE(connectSession(dispatcher, again, port));
    ScopedFd peer2 = acceptWithin(listener.get(), 5000);
    ASSERT_TRUE(again.waitFor("connectCompleted"));
    sendAll(peer2.get(), "more");
    ASSERT_TRUE(again.waitForBytes(4));
}

std::atomic<int> gAssertions {0};
void countAssertion(const ZelString&, const ZelString&, const ZelString&, const ZelString&, int)
{
    ++gAssertions;
}

TEST_F(SelectDispatcherTest, StoppingFromTheWorkerIsRefused)
{
    // The previous handler is saved here and restored after the block, so later tests use the
    // original handler.
    const ZelAssertionHandler previous = *assertionHook();
    *assertionHook() = &countAssertion;
    gAssertions = 0;
    {
        SelectDispatcher dispatcher(1, 0, ZelString(), 0x10000, 1024);
        ASSERT_TRUE(dispatcher.start());
        u16 port = 0;
        ScopedFd listener = listenOnLoopback(port);
        RecordingSession session;
        // stop is called from inside a worker callback. The dispatcher reports this through the
        // assertion hook, counted here, and stays started; the stopper then stops it from the test
        // thread.
        session.onConnected = [&] { dispatcher.stop(); };
        StopAtExit stopper(dispatcher);
        ASSERT_TRUE(connectSession(dispatcher, session, port));
        ASSERT_TRUE(session.waitUntil([] { return gAssertions.load() == 1; }));
        EXPECT_TRUE(dispatcher.isStarted());
    }
    *assertionHook() = previous;
}

TEST(WakeupSocketPair, ManySignalsLeaveOneByte)
{
    WakeupSocketPair pair;
    pair.signal(); // not created: nothing
    EXPECT_FALSE(pair.isPending());
    pair.create();
    // FIONREAD below shows that five signals leave a single byte to read, not five.
    for (int i = 0; i < 5; ++i)
        pair.signal();
    EXPECT_TRUE(pair.isPending());
    int waiting = 0;
    ASSERT_EQ(::ioctl(pair.readDescriptor(), FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 1);
    // drain empties the read side, and the next signal makes the pair pending again.
    pair.drain();
    EXPECT_FALSE(pair.isPending());
    ASSERT_EQ(::ioctl(pair.readDescriptor(), FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 0);
    pair.signal();
    EXPECT_TRUE(pair.isPending());
    pair.close();
    EXPECT_FALSE(pair.isCreated());
    EXPECT_EQ(pair.readDescriptor(), -1);
}

// TLS.

struct Identity {
    // A throwaway P-256 key with a self-signed certificate: issuer and subject carry the same
    // name, and the certificate is signed with its own key. It is valid from now for 3600 s, and
    // version value 2 denotes an X.509 v3 certificate.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    Identity()
    {
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(
            name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(certificate, name);
        X509_sign(certificate, key, EVP_sha256());
    }
    ~Identity()
    {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
};

// Reads exactly count bytes through TLS.
std::string sslReadExactly(SSL* ssl, std::size_t count)
{
    // Stops at the first SSL_read that returns 0 or less, and returns the bytes read so far.
    std::string out;
    char buffer[4096];
    while (out.size() < count) {
        const int n = SSL_read(ssl, buffer, static_cast<int>(std::min(sizeof buffer, count - out.size())));
        if (n <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

TEST_F(SelectDispatcherTest, TlsHandshakeAndSplitTrafficThroughTheWorker)
{
    // The client context is process-wide, so it is created only if an earlier test has not already
    // made one.
    initializeSsl();
    if (!hasClientSslContext()) {
        ASSERT_TRUE(createClientSslContext(false, nullptr, nullptr));
    }
    Identity identity;
    u16 port = 0;
    ScopedFd listener = listenOnLoopback(port);

    SelectDispatcher dispatcher(1, 0, ZelString(), 0x10000, 1024);
    ASSERT_TRUE(dispatcher.start());
    RecordingSession session;
    session.setSecurityMode(4);
    session.onConnected = [&] { session.context()->startHandshake2(); };
    Packet packet;
    // 5000 bytes of a to z repeating, so a misplaced split shows up as a wrong substring.
    std::string payload(5000, '\0');
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>('a' + i % 26);
    session.onHandshake2Done = [&] {
        buildPacket(packet, payload);
        // Declared type 80 is one of the listed secure types, so mode 4 splits this packet.
        session.context()->asyncSend(packet, 1, 80, true);
        // Two 8-byte receives out of one 16-byte record: the second half already waits inside
        // the TLS session, where no readiness wait can see it.
        session.setReceiveState(1);
        session.armReceive(8);
    };
    session.onReceived = [&](const std::string&) {
        // Re-arms until all 16 bytes have arrived, so the second 8-byte receive is served from
        // data already held inside the TLS session.
        if (session.received().size() < 16)
            session.armReceive(8);
        return false;
    };
    StopAtExit stopper(dispatcher);
    ASSERT_TRUE(connectSession(dispatcher, session, port));
    ScopedFd peer = acceptWithin(listener.get(), 5000);
    ASSERT_GE(peer.get(), 0);

    // The server side runs on the test thread through OpenSSL directly, using the accepted socket.
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(context, identity.certificate);
    SSL_CTX_use_PrivateKey(context, identity.key);
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, peer.get());
    // SSL_accept blocks this thread until the worker has completed the client side of the
    // handshake.
    ASSERT_EQ(SSL_accept(ssl), 1);
    ASSERT_TRUE(session.waitFor("handshake2Completed"));

    // Mode 4, a listed type: header and the first 1024 payload bytes through TLS, the rest plain.
    EXPECT_EQ(sslReadExactly(ssl, 8), std::string("\x28\x36\x02\x01\x88\x13\x00\x00", 8));
    EXPECT_EQ(sslReadExactly(ssl, 1024), payload.substr(0, 1024));
    // The 5000-byte payload minus the 1024 bytes sent through TLS leaves 3976 bytes, which are
    // read straight from the socket as plain bytes.
    EXPECT_EQ(readExactly(peer.get(), 3976), payload.substr(1024));
    ASSERT_TRUE(session.waitFor("sent:80"));

    const auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(SSL_write(ssl, "0123456789ABCDEF", 16), 16);
    ASSERT_TRUE(session.waitForBytes(16));
    EXPECT_EQ(session.received(), "0123456789ABCDEF");
    // The time bound shows the second receive did not sit waiting on socket readiness that would
    // never come.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1500));

    // The SSL objects are freed here, while the socket stays owned by peer, which closes it later.
    SSL_free(ssl);
    SSL_CTX_free(context);
    ERR_clear_error();
    dispatcher.stop();
}

// CPU time the worker has used so far, by its system thread id.
double workerCpuSeconds(const SelectDispatcher& dispatcher)
{
    // Builds a CPU-time clock id for the worker thread from its system thread id. The result is in
    // seconds, so 0.1 means 100 ms of CPU.
    const clockid_t clock
        = static_cast<clockid_t>((~static_cast<clockid_t>(dispatcher.workerThreadId()) << 3) | 6);
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

TEST_F(SelectDispatcherTest, APendingHandshakeWaitsWithoutSpinning)
{
    initializeSsl();
    if (!hasClientSslContext()) {
        ASSERT_TRUE(createClientSslContext(false, nullptr, nullptr));
    }
    u16 port = 0;
    ScopedFd listener = listenOnLoopback(port);
    SelectDispatcher dispatcher(1, 0, ZelString(), 0x10000, 1024);
    ASSERT_TRUE(dispatcher.start());
    RecordingSession session;
    session.setSecurityMode(3);
    session.onConnected = [&] { session.context()->startHandshake2(); };
    StopAtExit stopper(dispatcher);
    ASSERT_TRUE(connectSession(dispatcher, session, port));
    // The peer takes the connection and never answers the client hello.
    ScopedFd peer = acceptWithin(listener.get(), 5000);
    // Waits until the client hello reaches the peer, so the handshake is already pending when
    // measuring starts.
    ASSERT_TRUE(waitFor(peer.get(), POLLIN, 5000));
    const double before = workerCpuSeconds(dispatcher);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Less than 0.1 s of CPU in 500 ms. A worker that retried the pending handshake in a loop
    // would use close to the whole half second.
    EXPECT_LT(workerCpuSeconds(dispatcher) - before, 0.1);
    EXPECT_FALSE(session.has("handshake2Completed"));
    EXPECT_FALSE(session.has("handshake2Failed"));
    // Closing the peer makes the pending handshake fail.
    peer.reset();
    ASSERT_TRUE(session.waitFor("handshake2Failed"));
}

TEST_F(SelectDispatcherTest, AcceptSideHandshakeFailsWithoutAServerContext)
{
    // No server TLS context is created in this test, so the handshake started by the acceptor must
    // fail.
    SelectDispatcher dispatcher(1, 1, ZelString(), 1024, 1024);
    RecordingSession session;
    TestAcceptor acceptor(dispatcher, {&session});
    acceptor.handshake = true;
    StopAtExit stopper(dispatcher);
    ASSERT_TRUE(dispatcher.listen(&acceptor, 0, htonl(INADDR_LOOPBACK)));
    ASSERT_TRUE(dispatcher.start());
    acceptor.context()->accept();
    ScopedFd client = connectToLoopback(listenerPort(acceptor));
    ASSERT_TRUE(session.waitFor("handshakeFailed"));
}

} // namespace
