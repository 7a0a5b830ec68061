#pragma once
// A TCP connection on a NetworkChannel, blocking, with the TLS session it may carry.
// Threads: as NetworkChannel; the TLS calls of one channel are one at a time (_sslMutex guards
// the session and its flags), so a blocking TLS read holds up a TLS write until it ends.
#include "Quarn/NetworkChannel.h"
#include "Quarn/SocketAddress.h"

#include <atomic>
#include <mutex>
#include <netinet/in.h>

typedef struct ssl_st SSL;

namespace Tavo {

class Packet;

// What a connect attempt came to.
enum class ConnectStatus : u8 {
    Connected,
    Pending, // a non-blocking connect in progress: wait for readiness, then finishConnect
    Failed,
};

struct ConnectResult {
    ConnectStatus status = ConnectStatus::Failed;
    // The socket error code of a failure, 0 otherwise.
    i32 error = 0;
};

// Thread-safe: any thread may call close(); the socket calls run outside every lock as counted
// descriptor uses, which close() ends (shutdown) and waits for before the descriptor goes.
class SocketChannel : public NetworkChannel {
public:
    SocketChannel();
    ~SocketChannel() override;

    i32 createSocket() override;
    void onClose() override;
    // connect(2); true on success. Failure throws SocketException "SocketChannel::implConnect".
    virtual bool implConnect(i32 descriptor, const sockaddr* address, u32 length);
    // recv and send without flags (the send never raises SIGPIPE); -1 on failure with the
    // thread's last error set (SocketApiWrapper::lastError).
    virtual i32 read(i32 descriptor, void* buffer, u32 count);
    virtual i32 write(i32 descriptor, const void* buffer, u32 count);
    // Adopts an accepted descriptor: stored priority and DSCP applied, addresses updated.
    virtual void attach(i32 descriptor, const sockaddr_in& peer);
    // A new accepted connection: the TLS-established flag cleared, then attach.
    void attachAccepted(i32 descriptor, const sockaddr_in& peer);

    // True when connected at once; false when the connect is pending or failed (use
    // beginConnect to tell them apart). Clears the TLS-established flag.
    bool connect(const SocketAddress& address);
    // The same attempt, telling connected, pending and failed apart. An address that is not
    // dotted text, or 0.0.0.0, fails with SocketError::AddressNotAvailable.
    ConnectResult beginConnect(const SocketAddress& address);
    // For a pending connect once the socket is ready in any way: 0 when connected (the addresses
    // are then updated), else the socket error code of the failure. Reads SO_ERROR once.
    i32 finishConnect();

    void updateAddresses(const sockaddr_in& peer);
    // Filled from the socket when still unset (cleared when that fails).
    const SocketAddress& localAddress();
    const SocketAddress& remoteAddress();
    bool isConnected() const { return _connected; }

    // Up to the packet's remaining count at its position; the position advances by the count.
    // The count, 0 when the peer closed (read) or nothing was written, or -1 on failure with the
    // last error set (SocketError::WouldBlock: try again later).
    i32 readInto(Packet& packet);
    i32 writeFrom(Packet& packet);

    // TLS (TlsLibrary.h holds the process-wide part).
    // A TLS session on the current socket from the connect-side (accept-side) context; false when
    // the channel is closing or closed, or that context does not exist.
    bool createClientSsl();
    bool createServerSsl();
    // One handshake step: 1 complete, 0 repeat later (lastSslError says whether the library
    // wants to read or write), -1 failed (the TLS session is gone; the channel stays open).
    i32 sslConnect();
    i32 sslAccept();
    // As readInto / writeFrom through TLS; -1 unless the handshake completed. After -1,
    // lastSslError tells want-read (2) and want-write (3) from failure.
    i32 sslReadInto(Packet& packet);
    i32 sslWriteFrom(Packet& packet);
    // Read by senders on any thread while the dispatcher may be closing the channel.
    bool isSslEstablished() const { return _sslEstablished.load(); }
    bool hasSslSession() const { return _ssl != nullptr; }
    // The TLS library's error class of the last failed TLS call on this channel (0 none).
    i32 lastSslError() const { return _lastSslError; }

protected:
    void onClosing() override;
    void freeSsl();

    SocketAddress _remote;
    SocketAddress _local;
    bool _connected = false;
    SSL* _ssl = nullptr;
    std::atomic<bool> _sslEstablished {false};
    i32 _lastSslError = 0;
    std::mutex _sslMutex;

private:
    bool createSsl(bool clientSide);
    i32 sslStep(bool clientSide);
};

} // namespace Tavo
