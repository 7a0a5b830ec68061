#pragma once
// The server end of one connection: waits for the hello (optionally after a relay handshake),
// answers it by the release rules, checks the login through its facade, then hands every
// packet to the facade.
#include "Quarn/Ostrel/CommonSession.h"
#include "Quarn/Ostrel/ZelSkivProxyConnectionInfo.h"

#include <mutex>

namespace Tavo {

class ServerFacade;
class ServerSessionAnalyzer;

// Not thread-safe beyond CommonSession: everything runs on the dispatcher thread, except
// packetAnalyzer and peerAddress, which facade callers also use; _proxyLock guards the relay
// record and the proxied flag.
class ServerSession : public CommonSession {
public:
    enum State : i32 {
        Idle = 0,
        WaitingHello = 1,
        SendingHelloReply = 2,
        WaitingLogin = 3,
        CheckingLogin = 4,
        SendingLoginAccepted = 5,
        SendingLoginRefused = 6,
        LoggedIn = 7,
        Closing = 8,
        SendingVersionQuery = 9,
        WaitingVersionReply = 10,
        SendingRelayReply = 12,
    };

    explicit ServerSession(ServerFacade* facade);
    ~ServerSession() override;

    // Session
    void connectCompleted() override;
    void connectionFailed() override;
    void disconnected() override;
    void sendComplete(i32 unused, i32 type) override;
    void handshakeCompleted() override;
    void handshakeFailed() override;
    void handshake2Completed() override;
    void handshake2Failed() override;
    // CommonSession
    void channelAssigned() override;
    void onReleased() override;
    void onPacket(Packet& packet) override;
    SocketAddress peerAddress() override;
    PacketAnalyzer* packetAnalyzer() override;

    // Packet 3: code (value × 4) | 3 for an accepted result 2 or 3, else value × 4.
    void sendLoginReply(i32 result, i32 value, i32 extra);
    // Packet 5501: result, the relay record's byte 17, 0.
    void sendProxyReply(i32 result);

    i32 serverState() const { return _serverState; }
    bool isProxied();
    ZelSkivProxyConnectionInfo proxyInfo();
    const LoginCredentials& credentials() const { return _credentials; }
    const VersionInfo& peerVersion() const { return _peerVersion; }

    // The hello rules: P the peer's protocol number, R the server's release.
    static bool isCompatibleProtocol(i32 protocol);
    static bool isKnownRelease(i32 release);
    static bool isMatchingPair(i32 protocol, i32 release);

private:
    void hello(Packet& packet);
    void relayHello(Packet& packet);
    void login(Packet& packet, i32 type);
    void versionReply(Packet& packet);
    void helloAccepted(bool extended, u32 release);
    // The answer to a first hello is tagged with its own type; the one after the version
    // exchange with 0, like every other packet the session sends.
    void helloRefused(i32 tag);

    ServerFacade* const _serverFacade;
    std::atomic<ServerSessionAnalyzer*> _analyzer {nullptr};
    i32 _serverState = Idle;
    std::mutex _proxyLock;
    // guarded by _proxyLock:
    ZelSkivProxyConnectionInfo _proxyInfo;
    bool _proxied = false;
};

} // namespace Tavo
