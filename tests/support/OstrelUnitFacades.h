/*
 * Client and server facades with one session each, wired to a FakeContext the facade owns, so a
 * test can drive a handshake step by step on its own thread. Each records connects and closes, the
 * server also records logins, and each offers the analyzers from OstrelTestKit.
 */
#pragma once
// One-channel facades whose sessions run against a FakeContext instead of a dispatcher.
#include "OstrelTestKit.h"
#include "Quarn/Ostrel/ClientFacade.h"
#include "Quarn/Ostrel/ClientSession.h"
#include "Quarn/Ostrel/ServerFacade.h"
#include "Quarn/Ostrel/ServerSession.h"
#include "ZelFoundation/ZelMutexGuard.h"

#include <memory>
#include <utility>
#include <vector>

namespace KestromTest {

// Not thread-safe: driven by the test's own thread through a fake context; no dispatcher runs.
class UnitClientFacade : public ClientFacade {
public:
    UnitClientFacade()
        : ClientFacade(1, nullptr, 30000)
    {
        // The sessions must exist before session() can return channel 0's session, which the
        // context then wraps.
        createSessions();
        context = std::make_unique<FakeContext>(*session());
        session()->setContext(context.get());
    }
    ~UnitClientFacade() override { close(); }

    TestClientAnalyzer analyzer;
    bool offerAnalyzer = true;
    bool offerVersionAnalyzer = true;
    std::unique_ptr<FakeContext> context;
    std::vector<std::pair<i32, i32>> closed;
    std::vector<i32> connected;

    ClientSession* session() { return static_cast<ClientSession*>(sessionAt(0)); }

    // Channel 0 gets a handle and its session connects; answers the handle.
    i32 start(const ConnectInfo& info)
    {
        i32 handle;
        {
            // The handle is allocated and mapped to channel 0 under _mutex, as the facade's own
            // code expects.
            ZelMutexGuard guard(&_mutex);
            handle = allocateHandle();
            _handleMap.add(0, handle);
        }
        session()->setChannel(0);
        // On FakeContext, connect only counts the call and keeps the address.
        session()->connect(info, SocketAddress());
        return handle;
    }
    // start, the connect completes and the hello (if any) is written.
    i32 startToHelloReply(const ConnectInfo& info)
    {
        const i32 handle = start(info);
        session()->connectCompleted();
        // Completes the hello the session may have queued on connect, so that it counts as
        // written.
        context->completeSends();
        return handle;
    }

    ClientSessionAnalyzer* packetAnalyzerForVersion(const VersionInfo&) override
    {
        // Setting offerAnalyzer false lets a test exercise a version that has no analyzer.
        return offerAnalyzer ? &analyzer : nullptr;
    }
    std::unique_ptr<ClientSessionAnalyzer> createProtocolVersionAnalyzer() override
    {
        // Each call returns a new analyzer unless offerVersionAnalyzer is false.
        return offerVersionAnalyzer ? std::make_unique<TestClientAnalyzer>() : nullptr;
    }
    void onSessionClosed(i32 handle, i32 reason, i32) override { closed.emplace_back(handle, reason); }
    void onSessionConnected(i32 handle, i32) override { connected.push_back(handle); }
};

class UnitServerFacade : public ServerFacade {
public:
    explicit UnitServerFacade(i32 release = 0)
        : ServerFacade(1, 0, nullptr, 30000)
    {
        // The release is set before the sessions are created.
        setRelease(release);
        createSessions();
        context = std::make_unique<FakeContext>(*session());
        session()->setContext(context.get());
    }
    ~UnitServerFacade() override { close(); }

    TestServerAnalyzer analyzer;
    ServerNetworkInfo networkInfo;
    std::unique_ptr<ZelProductInfo> productInfo;
    i32 loginResult = 0;
    std::unique_ptr<FakeContext> context;
    std::vector<std::pair<i32, i32>> closed;
    std::vector<i32> connected;
    std::vector<std::string> logins;

    ServerSession* session() { return static_cast<ServerSession*>(sessionAt(0)); }
    void setReplyValue(i32 value) { setLoginReplyValue(value); }

    i32 accept()
    {
        i32 handle;
        {
            ZelMutexGuard guard(&_mutex);
            handle = allocateHandle();
            _handleMap.add(0, handle);
        }
        // Unlike start, this does not connect; the test then feeds the client's bytes.
        session()->setChannel(0);
        return handle;
    }

    ServerSessionAnalyzer* packetAnalyzer() override { return &analyzer; }
    const ZelProductInfo* ownProductInfo() override { return productInfo.get(); }
    const ServerNetworkInfo* serverNetworkInfo() override { return &networkInfo; }
    i32 checkLogin(i32, LoginCredentials& credentials) override
    {
        // Each login is recorded as "user:password", and every login gets loginResult.
        logins.push_back(std::string(credentials.user()) + ":" + credentials.password());
        return loginResult;
    }
    void onSessionClosed(i32 handle, i32 reason, i32) override { closed.emplace_back(handle, reason); }
    void onSessionConnected(i32 handle) override { connected.push_back(handle); }
};

} // namespace KestromTest
