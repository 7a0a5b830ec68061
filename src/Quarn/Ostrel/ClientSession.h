#pragma once
// The client end of one connection to a recorder: connect (directly or through a relay), the
// relay hello, the hello, the peer's hello reply, the optional secure handshake, the login in
// the form the peer asks for, and once logged in every packet to the facade.
#include "Quarn/Ostrel/CommonSession.h"
#include "Quarn/Ostrel/ConnectInfo.h"
#include "Quarn/Ostrel/ServerNetworkInfo.h"

#include <memory>
#include <mutex>
#include <optional>

namespace Tavo {

class ClientFacade;
class ClientSessionAnalyzer;
class ZelProductInfo;
class ZelRemoteStatus;

// Not thread-safe beyond CommonSession: connect on the caller's thread under the facade's mutex
// before the context connects, everything else on the dispatcher thread. _peerLock guards the
// peer records and the connect record, which the facade copies for callers.
class ClientSession : public CommonSession {
public:
    static constexpr u32 kHelloMagic = 0x198C8C14;

    enum State : i32 {
        Idle = 0,
        WaitingHelloReply = 1,
        SendingHello = 2,
        WaitingLoginReply = 3,
        SendingLogin = 4,
        LoggedIn = 5,
        Failed = 6,
        SendingProtocolVersion = 7,
        WaitingVersionReply = 8,
        SendingRelayHello = 9,
        WaitingRelayAnswer = 10,
        RefusedByRelay = 11,
    };

    explicit ClientSession(ClientFacade* facade);
    ~ClientSession() override;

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
    void onReleased() override;
    void onPacket(Packet& packet) override;
    // NullPacketAnalyzerException "ClientSession::packetAnalyzer" before the login chose one.
    PacketAnalyzer* packetAnalyzer() override;

    // Starts the connection on the assigned channel; address is the direct address, resolved
    // by the caller (no lookup happens here).
    void connect(const ConnectInfo& info, const SocketAddress& address);
    void reset();
    VersionInfo targetVersionInfo();

    void sendHello();
    void sendProxyHello();
    void sendLogin(u8 headerKind);

    i32 clientState() const { return _clientState.load(); }
    i32 loginMode() const { return _loginMode; }
    i32 loginValue() const { return _loginValue; }
    u32 relayValue() const { return _relayValue; }
    u32 loginDetail() const { return _loginDetail; }

    VersionInfo peerVersionCopy();
    std::optional<ServerNetworkInfo> peerNetworkInfoCopy();
    ConnectInfo connectInfoCopy();
    std::shared_ptr<const ZelProductInfo> peerProductInfo();
    std::shared_ptr<const ZelRemoteStatus> peerRemoteStatus();

private:
    void fail(i32 reason);
    void helloReply(Packet& packet, bool afterVersionQuery);
    void legacyHelloReply(Packet& packet);
    void currentHelloReply(Packet& packet, i32 type, bool afterVersionQuery);
    void answerVersionQuery();
    // The archive of a hello reply at the packet's position (20 bytes further first when asked).
    void readHelloArchive(Packet& packet, bool skipTwenty);
    // After the hello reply: the secure handshake when the peer asks for it, else the login.
    void proceedToLogin(u8 headerKind);
    void loginReply(Packet& packet, i32 type);
    void relayAnswer(Packet& packet);
    bool hasRelay();

    ClientFacade* const _clientFacade;
    std::atomic<ClientSessionAnalyzer*> _analyzer {nullptr};
    std::atomic<i32> _clientState {Idle};
    i32 _loginMode = 0;
    i32 _loginValue = 0;
    u32 _relayValue = 0;
    u32 _loginDetail = 0;
    std::mutex _peerLock;
    // guarded by _peerLock:
    ConnectInfo _connectInfo;
    std::optional<ServerNetworkInfo> _peerNetworkInfo;
    std::shared_ptr<const ZelProductInfo> _peerProductInfo;
    std::shared_ptr<const ZelRemoteStatus> _peerRemoteStatus;
    SocketAddress _directAddress;
};

} // namespace Tavo
