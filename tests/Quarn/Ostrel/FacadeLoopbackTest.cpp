// kestrom-test: threaded
// Client facades against server facades (and raw peers) over loopback: hello and login in every
// form, refusals and their reasons, the version query, channel limits on both sides, and peers
// that misbehave.
#include "Quarn/LoopbackSockets.h"
#include "support/ByteVectors.h"
#include "support/OstrelTestKit.h"
#include "support/ThreadWaits.h"

#include "DeviceModel/Catalog/ProductInfoFactory.h"
#include "DeviceModel/ZelProductInfo_RemoteAccessable.h"
#include "Quarn/Ostrel/ClientFacade.h"
#include "Quarn/Ostrel/ServerFacade.h"
#include "Quarn/Wendle/SelectDispatcher.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

using namespace KestromTest;
using Tavo::test::connectToLoopback;
using Tavo::test::ScopedFd;

// Events told on dispatcher threads, awaited on the test thread.
class Journal {
public:
    // Appends under the lock and notifies after the lock is released, so woken waiters find the
    // mutex free.
    void add(const std::string& event)
    {
        {
            std::lock_guard<std::mutex> guard(_mutex);
            _events.push_back(event);
        }
        _changed.notify_all();
    }
    // Counts events that start with prefix; rfind(prefix, 0) == 0 is a starts-with test. So
    // "closed " matches every closed event, and "connected" also matches "connected 1000".
    std::size_t count(const std::string& prefix)
    {
        std::lock_guard<std::mutex> guard(_mutex);
        std::size_t n = 0;
        for (const std::string& e : _events)
            n += e.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    // Waits until at least n events start with prefix. The predicate is re-checked on each notify
    // and on spurious wakeups. Returns false if ms passes first.
    bool waitCount(const std::string& prefix, std::size_t n, int ms = 10000)
    {
        std::unique_lock<std::mutex> guard(_mutex);
        return _changed.wait_for(guard, std::chrono::milliseconds(ms), [&] {
            std::size_t seen = 0;
            for (const std::string& e : _events)
                seen += e.rfind(prefix, 0) == 0 ? 1 : 0;
            return seen >= n;
        });
    }
    bool waitFor(const std::string& prefix, int ms = 10000) { return waitCount(prefix, 1, ms); }

private:
    // Guards _events for the dispatcher threads that add and the test thread that counts and
    // waits.
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<std::string> _events;
};

// Same text the client hook journals. The server hook journals no handle, so server waits use the
// prefix "closed " or "closed <reason>".
std::string closedEvent(i32 handle, i32 reason)
{
    return "closed " + std::to_string(handle) + " " + std::to_string(reason);
}

class LoopbackServer : public ServerFacade {
public:
    // Security mode 0 on the network info and the given release are set before start.
    LoopbackServer(SelectDispatcher& dispatcher, i32 channels, i32 idleTimeout = 30000, i32 release = 0)
        : ServerFacade(channels, 0, &dispatcher, idleTimeout)
    {
        setRelease(release);
        networkInfo.setSecurityMode(0);
    }
    // Closing here runs while the journal and analyzer still exist. A close left to the base
    // destructor would run after these members are gone.
    ~LoopbackServer() override { close(); }

    // Before start: the release is cleared by close only.
    void useRelease(i32 release) { setRelease(release); }

    Journal journal;
    TestServerAnalyzer analyzer;
    ServerNetworkInfo networkInfo;
    std::unique_ptr<ZelProductInfo> productInfo;
    // Atomic because checkLogin reads it on a dispatcher thread while the test thread sets it. The
    // default 3 accepts the login.
    std::atomic<i32> loginResult {3};

    ServerSessionAnalyzer* packetAnalyzer() override { return &analyzer; }
    // Null unless a test sets productInfo, as the digest cases do.
    const ZelProductInfo* ownProductInfo() override { return productInfo.get(); }
    const ServerNetworkInfo* serverNetworkInfo() override { return &networkInfo; }
    i32 checkLogin(i32, LoginCredentials& credentials) override
    {
        // Logs the password as the server received it: plain text, a digest, or the caller's text,
        // depending on the case.
        journal.add(std::string("login ") + credentials.user() + ":" + credentials.password());
        return loginResult.load();
    }
    void onSessionConnected(i32) override { journal.add("connected"); }
    // Unlike the client's event, this one has no handle, only the reason.
    void onSessionClosed(i32, i32 reason, i32) override { journal.add("closed " + std::to_string(reason)); }
};

class LoopbackClient : public ClientFacade {
public:
    LoopbackClient(SelectDispatcher& dispatcher, i32 channels)
        : ClientFacade(channels, &dispatcher, 30000)
    {
    }
    ~LoopbackClient() override { close(); }

    Journal journal;
    TestClientAnalyzer analyzer;

    // One analyzer serves every peer version.
    ClientSessionAnalyzer* packetAnalyzerForVersion(const VersionInfo&) override { return &analyzer; }
    std::unique_ptr<ClientSessionAnalyzer> createProtocolVersionAnalyzer() override
    {
        return std::make_unique<TestClientAnalyzer>();
    }
    void onSessionConnected(i32 handle, i32) override { journal.add("connected " + std::to_string(handle)); }
    void onSessionClosed(i32 handle, i32 reason, i32) override { journal.add(closedEvent(handle, reason)); }
};

// The default target, type 6 with protocol 1234, is accepted by a server of release 0, per the
// hello rules in the session tests.
ConnectInfo connectInfo(u16 port, const ZelString& password = u"abc",
    const VersionInfo& target = VersionInfo(6, 1234, u"0100", 0))
{
    return ConnectInfo(u"127.0.0.1", port, u"admin", password, target, 0, 0, 0, 0, 0);
}

// Returns the first remote-accessible catalog product with _tag1 set. Installed as the server's
// product info, it makes the server ask for the digest, per the digest cases. Returns null if the
// catalog has none.
std::unique_ptr<ZelProductInfo> hashedLoginProduct()
{
    for (const CatalogRow& row : catalogRows()) {
        auto product = row.create(0, ZelString(u"N"));
        if (auto* remote = dynamic_cast<ZelProductInfo_RemoteAccessable*>(product.get())) {
            remote->_remoteAccessableCaps._tag1 = true;
            return product;
        }
    }
    return nullptr;
}

struct Stacks {
    // The server dispatcher gets two slots more than the server's channels. The client dispatcher
    // gets exactly its channels.
    explicit Stacks(i32 serverChannels, i32 clientChannels = 4, i32 serverIdle = 30000)
        : serverDispatcher(serverChannels + 2, 1, ZelString(u"test server"), 0x10000, 1024)
        , clientDispatcher(clientChannels, 0, ZelString(u"test client"), 0x10000, 1024)
        , server(serverDispatcher, serverChannels, serverIdle)
        , client(clientDispatcher, clientChannels)
    {
    }
    bool start()
    {
        // Starts on port 0 and reads back the port actually bound, failing if it is still 0,
        // before opening the client.
        return server.start(0, 0, htonl(INADDR_LOOPBACK)) && server.listeningPort() != 0 && client.open();
    }
    u16 port() const { return server.listeningPort(); }

    SelectDispatcher serverDispatcher;
    SelectDispatcher clientDispatcher;
    LoopbackServer server;
    LoopbackClient client;
};

TEST(FacadeLoopback, LogsInInEveryForm)
{
    // The password form the server expects to see for "abc" when it asks for the digest.
    const std::string digest = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
    struct Case {
        const char* what;
        bool serverAsksDigest;
        const char16_t* password;
        u8 passwordIsHashed;
        std::string seen;
    };
    // Legacy login hands the server the plain password. Digest login has the client turn "abc"
    // into the digest. A password flagged as already hashed is passed on untouched.
    const Case cases[] = {
        {"legacy login", false, u"abc", 0, "login admin:abc"},
        {"digest login", true, u"abc", 0, "login admin:" + digest},
        {"digest given by the caller", true, u"XYZ", 1, "login admin:XYZ"},
    };
    for (const Case& c : cases) {
        // Fresh stacks per case, so each journal starts empty and the count below is exactly 1.
        Stacks stacks(2);
        if (c.serverAsksDigest)
            stacks.server.productInfo = hashedLoginProduct();
        ASSERT_TRUE(stacks.start());
        ConnectInfo info = connectInfo(stacks.port(), c.password);
        info.setPasswordIsHashed(c.passwordIsHashed);
        const i32 handle = stacks.client.connect(info, 5);
        // Client handles start at 1000; anything lower is the -1 failure.
        ASSERT_GE(handle, 1000) << c.what;
        ASSERT_TRUE(stacks.client.journal.waitFor("connected " + std::to_string(handle))) << c.what;
        ASSERT_TRUE(stacks.server.journal.waitFor("connected")) << c.what;
        EXPECT_EQ(stacks.server.journal.count(c.seen), 1u) << c.what;
        EXPECT_EQ(stacks.client.sessionState(handle), SessionState::Connected) << c.what;
        EXPECT_EQ(stacks.client.peerVersionInfo(handle)._type, 6) << c.what;
        // A local logout reports 1 to the client; the server sees the connection go.
        stacks.client.disconnect(handle, false);
        EXPECT_TRUE(stacks.client.journal.waitFor(closedEvent(handle, 1))) << c.what;
        EXPECT_TRUE(stacks.server.journal.waitFor("closed ")) << c.what;
        // The connection count falls only after the closed hook has run, so it is polled rather
        // than asserted at once.
        EXPECT_TRUE(Tavo::test::waitUntil(
            [&] { return stacks.client.connectionCount() == 0; }, std::chrono::seconds(10)))
            << c.what;
    }
}

TEST(FacadeLoopback, RefusalsEndWithTheirReasons)
{
    struct Case {
        const char* what;
        VersionInfo target;
        i32 loginResult;
        i32 reason;
    };
    const Case cases[] = {
        // The program's own identity against a server of release 0: refused hello.
        {"refused hello", VersionInfo(6, 22000, u"0100", 0), 3, 3},
        {"refused login", VersionInfo(6, 1234, u"0100", 0), 0, 4},
    };
    for (const Case& c : cases) {
        Stacks stacks(2);
        stacks.server.loginResult = c.loginResult;
        ASSERT_TRUE(stacks.start());
        const i32 handle = stacks.client.connect(connectInfo(stacks.port(), u"abc", c.target), 0);
        ASSERT_GE(handle, 0);
        EXPECT_TRUE(stacks.client.journal.waitFor(closedEvent(handle, c.reason))) << c.what;
        // The prefix "connected" counts any connected event, so neither refusal reached the hook.
        EXPECT_EQ(stacks.client.journal.count("connected"), 0u) << c.what;
        EXPECT_TRUE(stacks.server.journal.waitFor("closed ")) << c.what;
    }
}

TEST(FacadeLoopback, VersionQueryPath)
{
    Stacks stacks(2);
    // Set before start, since once started the release is cleared only by close.
    stacks.server.useRelease(150);
    ASSERT_TRUE(stacks.start());
    // OEM code 150 announces protocol 18000, which the server checks by a version query.
    const i32 handle
        = stacks.client.connect(connectInfo(stacks.port(), u"abc", VersionInfo(6, 1, u"0100", 150)), 0);
    ASSERT_GE(handle, 0);
    // Both hooks fire only after the version query exchange has accepted the peer.
    EXPECT_TRUE(stacks.client.journal.waitFor("connected " + std::to_string(handle)));
    EXPECT_TRUE(stacks.server.journal.waitFor("connected"));
}

TEST(FacadeLoopback, SeventeenthConnectOfSixteenChannelsIsRefused)
{
    unsigned short port = 0;
    // Backlog 64 leaves room for the 17 connects made here.
    ScopedFd silent = Tavo::test::listenOnLoopback(port, 64);
    ASSERT_GE(silent.get(), 0);
    SelectDispatcher dispatcher(16, 0, ZelString(u"test client"), 0x10000, 1024);
    LoopbackClient client(dispatcher, 16);
    ASSERT_TRUE(client.open());
    std::vector<i32> handles;
    for (int i = 0; i < 16; ++i) {
        handles.push_back(client.connect(connectInfo(port), i));
        ASSERT_GE(handles.back(), 1000);
    }
    // The 17th connect finds no free channel and answers -1.
    EXPECT_EQ(client.connect(connectInfo(port), 16), -1);
    // A channel whose session ended serves the next connect.
    client.disconnect(handles[3], false);
    ASSERT_TRUE(client.journal.waitFor(closedEvent(handles[3], 1)));
    // The hook runs before the channel is freed, and the dispatcher frees its socket and context
    // a moment after the facade's channel: until then a connect answers -1.
    i32 again = -1;
    ASSERT_TRUE(Tavo::test::waitUntil(
        [&] { return (again = client.connect(connectInfo(port), 17)) >= 0; }, std::chrono::seconds(10)));
    EXPECT_GE(again, 1000);
    // Handles are not reused: the new one differs from all sixteen earlier ones.
    EXPECT_EQ(std::count(handles.begin(), handles.end(), again), 0);
    // Channel 3 was the only free one, so the retried connect holds it and a connect pinned to it
    // is refused.
    EXPECT_EQ(client.connectOnChannel(connectInfo(port), 3, 0), -1);
}

TEST(FacadeLoopback, NoFreeClientChannelWithdrawsTheHandle)
{
    unsigned short port = 0;
    ScopedFd silent = Tavo::test::listenOnLoopback(port);
    // The dispatcher has one slot but the facade two channels, so the second connect finds a
    // facade channel the dispatcher cannot serve.
    SelectDispatcher dispatcher(1, 0, ZelString(u"test client"), 0x10000, 1024);
    LoopbackClient client(dispatcher, 2);
    ASSERT_TRUE(client.open());
    EXPECT_GE(client.connect(connectInfo(port), 0), 1000);
    // The failed connect withdraws its handle. The count stays 1 and channel 1 is free again.
    EXPECT_EQ(client.connect(connectInfo(port), 0), -1);
    EXPECT_EQ(client.connectionCount(), 1);
    EXPECT_EQ(client.findFreeChannel(), 1);
}

TEST(FacadeLoopback, TwoChannelServerClosesTheThirdPeer)
{
    Stacks stacks(2);
    ASSERT_TRUE(stacks.start());
    const i32 first = stacks.client.connect(connectInfo(stacks.port()), 0);
    const i32 second = stacks.client.connect(connectInfo(stacks.port()), 0);
    // Both of the server's two channels are now taken.
    ASSERT_TRUE(stacks.client.journal.waitCount("connected", 2));
    const i32 third = stacks.client.connect(connectInfo(stacks.port()), 0);
    ASSERT_GE(third, 0);
    // Closed before any hello reply: reason 2.
    EXPECT_TRUE(stacks.client.journal.waitFor(closedEvent(third, 2)));
    stacks.client.disconnect(first, false);
    // The server seeing the first close frees one of its channels.
    ASSERT_TRUE(stacks.server.journal.waitFor("closed "));
    const i32 fourth = stacks.client.connect(connectInfo(stacks.port()), 0);
    EXPECT_TRUE(stacks.client.journal.waitFor("connected " + std::to_string(fourth)));
    // The refusal and the reconnect leave the other session untouched.
    EXPECT_EQ(stacks.client.sessionState(second), SessionState::Connected);
}

TEST(FacadeLoopback, MisbehavingPeersLoseTheirConnection)
{
    // The server idle time-out is 300, far below the default of 30000, and the short dispatcher
    // wait timeout of 100 goes with it.
    Stacks stacks(2, 4, 300);
    stacks.serverDispatcher.setWaitTimeout(100);
    ASSERT_TRUE(stacks.start());
    const u16 port = stacks.port();
    // Half a hello, then gone.
    {
        ScopedFd peer = connectToLoopback(port);
        ASSERT_GE(peer.get(), 0);
        // The first seven bytes of the hello that helloFor builds in the session tests. Leaving
        // the scope closes the socket with the header unfinished.
        const Bytes half = hex("0A 10 00 00 00 14 8C");
        // MSG_NOSIGNAL keeps a closed socket from raising SIGPIPE in the test.
        ASSERT_EQ(
            ::send(peer.get(), half.data(), half.size(), MSG_NOSIGNAL), static_cast<ssize_t>(half.size()));
    }
    ASSERT_TRUE(stacks.server.journal.waitCount("closed ", 1));
    // A header announcing more than any packet may hold: closed without reading on.
    {
        ScopedFd peer = connectToLoopback(port);
        const Bytes huge = hex("28 36 0A 00 01 00 A0 00");
        ASSERT_EQ(
            ::send(peer.get(), huge.data(), huge.size(), MSG_NOSIGNAL), static_cast<ssize_t>(huge.size()));
        // The server closes without sending anything. recv then answers 0 on an orderly close, or
        // below 0 on an error such as a reset.
        ASSERT_TRUE(Tavo::test::waitFor(peer.get(), POLLIN, 10000));
        char byte;
        EXPECT_LE(::recv(peer.get(), &byte, 1, 0), 0);
    }
    ASSERT_TRUE(stacks.server.journal.waitCount("closed ", 2));
    // A peer that says nothing: the idle time-out of a quiet network.
    {
        ScopedFd peer = connectToLoopback(port);
        // Reason 28 is the idle time-out named above.
        ASSERT_TRUE(stacks.server.journal.waitFor("closed 28"));
    }
    // The server still serves.
    const i32 handle = stacks.client.connect(connectInfo(port), 0);
    EXPECT_TRUE(stacks.client.journal.waitFor("connected " + std::to_string(handle)));
}

TEST(FacadeLoopback, PeerQueriesRaceNoSessionEnd)
{
    Stacks stacks(2);
    stacks.server.productInfo = hashedLoginProduct();
    ASSERT_TRUE(stacks.start());
    // Starts at -1, so the first queries exercise the unknown-handle paths.
    std::atomic<i32> current {-1};
    std::atomic<bool> stop {false};
    std::thread asker([&] {
        while (!stop.load()) {
            const i32 handle = current.load();
            const VersionInfo version = stacks.client.peerVersionInfo(handle);
            const auto product = stacks.client.peerProductInfo(handle);
            const ConnectInfo info = stacks.client.sessionConnectInfo(handle);
            const auto network = stacks.client.peerNetworkInfo(handle);
            (void)stacks.client.sessionState(handle);
            // A copy is whole even when the session ends meanwhile.
            if (product != nullptr && product->modelCodes().empty())
                ADD_FAILURE();
            (void)version;
            (void)info;
            (void)network;
        }
    });
    for (int round = 0; round < 20; ++round) {
        const i32 handle = stacks.client.connect(connectInfo(stacks.port()), round);
        ASSERT_GE(handle, 0);
        current = handle;
        ASSERT_TRUE(stacks.client.journal.waitFor("connected " + std::to_string(handle)));
        // Alternates graceful and non-graceful logouts. Both must report reason 1.
        stacks.client.disconnect(handle, round % 2 == 0);
        ASSERT_TRUE(stacks.client.journal.waitFor(closedEvent(handle, 1)));
    }
    // Joining is required before the scope ends: the thread uses stacks, and a joinable
    // std::thread's destructor terminates the program.
    stop = true;
    asker.join();
}

TEST(FacadeLoopback, PortInUseFailsCleanly)
{
    unsigned short port = 0;
    // Holds the port, so the server's bind to it must fail.
    ScopedFd holder = Tavo::test::listenOnLoopback(port);
    ASSERT_GE(holder.get(), 0);
    SelectDispatcher dispatcher(4, 1, ZelString(u"test server"), 0x10000, 1024);
    LoopbackServer server(dispatcher, 2);
    EXPECT_FALSE(server.start(port, 0, htonl(INADDR_LOOPBACK)));
    // A failed start leaves the dispatcher unstarted and no session at channel 0.
    EXPECT_FALSE(dispatcher.isStarted());
    EXPECT_EQ(server.sessionAt(0), nullptr);
}

} // namespace
