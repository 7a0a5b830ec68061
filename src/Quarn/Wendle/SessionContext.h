#pragma once
// What a session asks of the connection it is bound to: connect, accept, receive, send,
// handshakes and disconnect. The requests are recorded and performed later by the dispatcher.
#include "Quarn/Wendle/GenericProtector.h"
#include "Quarn/Wendle/SessionState.h"

namespace Tavo {

class Packet;
class ServerSocketChannel;
class SocketAddress;
class SocketChannel;

// Thread-safe: every operation may be called from any thread (see SessionContextImpl), except
// closeNow, which closes the socket and so belongs to the dispatcher thread.
class SessionContext : public GenericProtector {
public:
    SessionContext() = default;
    ~SessionContext() override;

    // The session is told it is disconnected, then the context is released. Dispatcher thread.
    virtual void closeNow() = 0;
    virtual SessionState state() const = 0;
    virtual bool isReleased() const = 0;
    virtual bool isClosing() const = 0;
    virtual void accept() = 0;
    virtual void connect(const SocketAddress& address) = 0;
    virtual void disconnect() = 0;
    // selector 1: the main queue, 0: the control queue. False when the packet does not fit or the
    // selector is neither; true (nothing queued) when the context serves no connection, closes
    // gracefully or the session's filter refuses the type.
    virtual bool asyncSend(Packet& packet, i32 selector, i32 type, bool copy) = 0;
    // Changes whenever the context is bound to a connection or released: a sender that looked
    // the context up on one thread and sends on another names the binding it meant.
    virtual u64 binding() const;
    // As asyncSend while binding is still current; false, nothing queued, once it has changed,
    // so a request never reaches the next connection on the context.
    virtual bool asyncSendOn(u64 binding, Packet& packet, i32 selector, i32 type, bool copy);
    // The packet belongs to the session and must stay alive until the receive completes.
    virtual void receive(Packet& packet) = 0;
    virtual void startHandshake() = 0;
    virtual void startHandshake2() = 0;
    virtual bool canSend(u32 length, i32 selector) const = 0;
    virtual u32 priorityPacketCount() const = 0;
    virtual u32 sendQueueFreeSpace() const = 0;
    virtual u32 sendQueueCapacity() const = 0;
    virtual SocketAddress localAddress() = 0;
    virtual SocketAddress remoteAddress() = 0;
    virtual void connectWith(i32 value) = 0;
    virtual void disconnectWith(i32 value) = 0;
    // Graceful: what is queued still goes out before the close; new packets are dropped.
    virtual void setGraceful(bool flag) = 0;
    virtual ServerSocketChannel* serverChannel() const = 0;
    virtual SocketChannel* channel() const = 0;
};

} // namespace Tavo
