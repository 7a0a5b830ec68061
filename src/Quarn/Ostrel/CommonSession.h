#pragma once
// The protocol end of one connection: the receive machine that frames packets off the wire,
// sending through the context's queues, the session state, the peer's identity and credentials,
// and the disconnect reason reported to the facade when the connection ends.
#include "DeviceModel/VersionInfo.h"
#include "Quarn/Ostrel/LoginCredentials.h"
#include "Quarn/Ostrel/LoginInfoEx.h"
#include "Quarn/Ostrel/SessionPacket.h"
#include "Quarn/SocketAddress.h"
#include "Quarn/Wendle/Session.h"
#include "ZelFoundation/ZelMutex.h"

#include <atomic>

namespace Tavo {

class CommonFacade;
class PacketAnalyzer;

// Completions, the receive machine and the per-connection fields on the dispatcher thread;
// sendPacket, close, the state accessors and setDisconnectReason from any thread; setChannel and
// release under the facade's mutex. _stateLock guards _state; the fields other threads read are
// atomics.
class CommonSession : public Session {
public:
    static constexpr u32 kMaxPayload = 0xA00000;
    static constexpr u32 kPacketCapacity = 10240;
    // A receive state no step is waiting in.
    static constexpr i32 kIdle = 0;

    CommonSession(CommonFacade* facade, u32 maxPayload);
    ~CommonSession() override;

    // Session
    void setContext(SessionContext* context) override;
    void errorOccurred(i32 code) override;
    bool receiveComplete(i32 unused) override;
    bool isReleased() const override;
    SessionState state() const override;
    i32 securityMode() const override;
    i32 receiveState() const override;
    i32 sendKind() const override;
    void setReleased(bool released) override;
    void setState(SessionState state) override;
    void setSecurityMode(i32 mode) override;
    void setReceiveState(i32 state) override;
    void setSendKind(i32 kind) override;
    bool filterPacket(i32 type) override;

    virtual void channelAssigned();
    virtual void onReleased();
    // A complete packet, positioned at its payload. Posts the next receive when it wants more.
    virtual void onPacket(Packet& packet) = 0;
    virtual void postReceive();
    virtual SocketAddress peerAddress();
    virtual PacketAnalyzer* packetAnalyzer() = 0;

    // release, then serve channel.
    void setChannel(i32 channel);
    // Back to the start values; nothing when already released.
    void release();
    void close(bool graceful);
    // QueueOverflowException "CommonSession::sendPacket" when the queue has no room.
    void sendPacket(Packet& packet, i32 selector, i32 type, bool copy);
    // As sendPacket, on the context and binding a sender looked up together with the session's
    // handle: a request meant for a connection that has ended is refused, never sent on the next.
    static void sendPacketOn(
        SessionContext* context, u64 binding, Packet& packet, i32 selector, i32 type, bool copy);
    u32 sendQueueFreeSpace() const;

    i32 channel() const { return _channel.load(); }
    i32 userData() const { return _userData.load(); }
    void setUserData(i32 value) { _userData = value; }
    i32 disconnectReason() const { return _disconnectReason.load(); }
    // Sets the reason as it is, replacing any earlier one.
    void setDisconnectReason(i32 reason) { _disconnectReason = reason; }
    u32 maxPayload() const { return _maxPayload; }
    SessionContext* context() const { return _context.load(); }
    CommonFacade* facade() const { return _facade; }
    // Is type one whose body may come partly through TLS (receive side)?
    static bool isReceiveListed(i32 type);

protected:
    // The header is complete: checks its length and arms the body. Answers receiveComplete's result.
    bool validateHeader();

    SessionPacket _outPacket {kPacketCapacity};
    SessionPacket _inPacket {kPacketCapacity};
    VersionInfo _peerVersion;
    LoginCredentials _credentials;
    LoginInfoEx _loginInfo;

    // Peer input the session cannot take (a malformed packet, a length past the largest payload):
    // the connection is aborted, reason 17 unless one was already kept, and closed.
    void abortOnBadInput();

private:
    bool receiveStep();
    // Gives the body room up to the next step and asks for it; the step never passes limit.
    void armBody(u32 limit);
    bool readResult() const;
    void deliver();

    const u32 _maxPayload;
    CommonFacade* const _facade;
    std::atomic<i32> _channel {-1};
    mutable ZelMutex _stateLock {false};
    std::atomic<i32> _userData {0};
    std::atomic<bool> _released {true};
    // guarded by _stateLock:
    SessionState _state = SessionState::Released;
    std::atomic<i32> _securityMode {0};
    std::atomic<i32> _receiveState {0};
    std::atomic<i32> _sendKind {0};
    std::atomic<SessionContext*> _context {nullptr};
    std::atomic<i32> _disconnectReason {0};
    // The end of the packet being received, as its header announced it.
    u32 _bodyEnd = 0;
};

} // namespace Tavo
