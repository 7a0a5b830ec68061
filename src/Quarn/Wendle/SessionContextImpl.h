#pragma once
// The per-connection meeting point of a session and its dispatcher. Requests become bits that
// the dispatcher thread reads; outgoing packets wait in two send queues (control and main); the
// context decides which packets, and which part of a packet, go through TLS.
#include "Quarn/SocketAddress.h"
#include "Quarn/Wendle/SendQueue.h"
#include "Quarn/Wendle/SessionContext.h"

#include <atomic>
#include <optional>

namespace Tavo {

class Acceptor;
class Dispatcher;
class Session;

// Thread-safe: the session's requests, asyncSend, canSend and the queries from any thread; the
// completions, sendBuffer, nextSendPacket and the bit tests on the dispatcher thread (bind and
// reset also from registration and stop). Lock order: _releaseLock before _sendLock or
// _receiveLock, those before _bitsLock; the queues' locks inside _sendLock; the dispatcher's
// wake-up lock innermost. A bind or reset changes the binding and empties the queues under
// _sendLock, and a send checks the binding and queues under it in one step; the session's
// filter runs before, with no context lock held. No context lock is held while a session or
// acceptor completion runs, except where noted.
class SessionContextImpl : public SessionContext {
public:
    enum RequestBit : u32 {
        AcceptWanted = 0x1,
        ConnectWanted = 0x2,
        ReceiveWanted = 0x4,
        SendInProgress = 0x8,
        CloseWanted = 0x10,
        ConnectPending = 0x20,
        HandshakeWanted = 0x40,
        HandshakePending = 0x80,
        Handshake2Wanted = 0x100,
        Handshake2Pending = 0x200,
        SecureReceiveWanted = 0x400,
        SecureSendInProgress = 0x800,
    };

    // What is going out, told to the session when an entry starts.
    enum SendKind : i32 {
        ControlHeaderPart = 1,
        MainHeaderPart = 2,
        HelloReply20 = 3,
        HelloReply25 = 4,
        OtherType = 5,
        SecureType = 6,
        SecureTypeMode4 = 7,
    };

    static constexpr i32 kMainQueue = 1;
    static constexpr i32 kControlQueue = 0;
    // Mode 4 sends this much of a listed type's payload through TLS, the rest plain.
    static constexpr u32 kSecurePrefixLength = 1024;
    static constexpr i32 kTimeSyncReplyType = 112;

    SessionContextImpl(u32 mainQueueCapacity, u32 controlQueueCapacity);
    ~SessionContextImpl() override;

    // SessionContext
    void closeNow() override;
    SessionState state() const override;
    bool isReleased() const override;
    bool isClosing() const override;
    void accept() override;
    void connect(const SocketAddress& address) override;
    void disconnect() override;
    bool asyncSend(Packet& packet, i32 selector, i32 type, bool copy) override;
    u64 binding() const override;
    bool asyncSendOn(u64 binding, Packet& packet, i32 selector, i32 type, bool copy) override;
    void receive(Packet& packet) override;
    void startHandshake() override;
    void startHandshake2() override;
    bool canSend(u32 length, i32 selector) const override;
    u32 priorityPacketCount() const override;
    u32 sendQueueFreeSpace() const override;
    u32 sendQueueCapacity() const override;
    SocketAddress localAddress() override;
    SocketAddress remoteAddress() override;
    void connectWith(i32 value) override;
    void disconnectWith(i32 value) override;
    void setGraceful(bool flag) override;
    ServerSocketChannel* serverChannel() const override { return _serverChannel; }
    SocketChannel* channel() const override { return _channel; }

    // Dispatcher side.
    void bindSession(
        SocketChannel* channel, Dispatcher* dispatcher, Session* session, u32 idleTimeout, i32 userValue);
    void bindAcceptor(ServerSocketChannel* serverChannel, Dispatcher* dispatcher, Acceptor* acceptor);
    void reset();
    void connectCompleted();
    void connectFailed(i32 error);
    void markConnectPending();
    void acceptCompleted(SocketChannel* channel);
    void acceptFailed(i32 descriptor);
    void handshakeCompleted();
    void handshakeFailed();
    void markHandshakePending();
    void handshake2Completed();
    void handshake2Failed();
    void markHandshake2Pending();
    void closeCompleted();
    // After a read of at least one byte; true: read again at once.
    bool receiveCompleted();
    // After a write of at least one byte.
    void sendCompleted();
    // Picks the next entry to write; false when there is none or the context is released.
    bool nextSendPacket();
    // The entry being written, stamped when it is a time-sync reply about to leave.
    Packet* sendBuffer();
    bool isIdleTimedOut() const;
    bool isSecureSend() const;
    bool isSecureReceive() const;
    bool mustEncrypt(i32 type) const;
    // Close wanted, and not graceful or both queues empty.
    bool isCloseDue() const;

    // Held by the dispatcher around sendBuffer and the write from it.
    ZelMutex& sendLock() const { return _sendLock; }
    u32 requestBits() const;
    bool hasRequest(u32 bits) const;
    Packet* receivePacket() const;
    SocketAddress connectAddress() const;
    Session* session() const { return _session; }
    Acceptor* acceptor() const { return _acceptor; }
    bool isGraceful() const;
    u32 idleTimeout() const { return _idleTimeout.load(); }
    i32 userValue() const { return _userValue.load(); }

    // The types whose payload may travel outside TLS in the split modes.
    static bool isSecureType(i32 type);

private:
    // meant: the binding the sender looked up, none for the bound session's own sends.
    bool queuePacket(Packet& packet, i32 selector, i32 type, bool copy, std::optional<u64> meant);
    void setBits(u32 bits);
    void clearBits(u32 bits);
    void changeBits(u32 clear, u32 set);
    // Not released and not closing.
    bool isActive() const;
    SendQueue* queueFor(i32 selector);
    const SendQueue* queueFor(i32 selector) const;
    i32 sendKindFor(i32 queue, i32 type) const;
    void stampTimeSync(Packet& packet);

    Dispatcher* _dispatcher = nullptr;
    Session* _session = nullptr;
    Acceptor* _acceptor = nullptr;
    SocketChannel* _channel = nullptr;
    ServerSocketChannel* _serverChannel = nullptr;

    mutable ZelMutex _bitsLock {true};
    mutable ZelMutex _releaseLock {true};
    mutable ZelMutex _sendLock {true};
    mutable ZelMutex _receiveLock {true};
    mutable ZelMutex _closingLock {true};

    // guarded by _bitsLock:
    u32 _requestBits = 0;
    // guarded by _releaseLock (read without it, so a sender never takes it inside the send lock):
    SessionState _state = SessionState::Released;
    std::atomic<bool> _released {true};
    // written under _releaseLock and _sendLock, read under either (or alone, as a snapshot):
    std::atomic<u64> _binding {0};
    // guarded by _closingLock:
    std::atomic<bool> _closing {false};
    // Queue choice and the entry being written: guarded by _sendLock.
    SendQueue _controlQueue;
    SendQueue _mainQueue;
    std::atomic<i32> _currentQueue {kMainQueue};
    std::atomic<Packet*> _currentSendPacket {nullptr};
    std::atomic<i32> _currentSendType {0};
    std::atomic<u32> _savedSecureLength {0};
    // guarded by _receiveLock:
    Packet* _receivePacket = nullptr;
    bool _receiveDone = true;

    std::atomic<bool> _graceful {false};
    std::atomic<u32> _idleTimeout {0};
    std::atomic<u32> _lastActivity {0};
    std::atomic<i32> _userValue {0};
    // guarded by _bitsLock, set with the connect bit:
    SocketAddress _connectAddress;
};

} // namespace Tavo
