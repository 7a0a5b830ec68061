#pragma once
// One static operation per socket call. Each starts the socket layer on first use where the call
// needs it, retries calls interrupted by a signal, records the socket error code of a failure as
// the calling thread's last error, and throws SocketException naming the operation.
#include "ZelFoundation/ZelTypes.h"

#include <netinet/in.h>

namespace Tavo {

class SocketAddress;

class SocketApiWrapper {
public:
    SocketApiWrapper() = delete;

    // Once per process: a send on a reset connection must never raise SIGPIPE, whichever code
    // (ours or the TLS library's) writes it.
    static void initialize();
    static bool isInitialized();

    // A blocking IPv4 stream socket, or -1 (no exception; the last error says why).
    static i32 createSocket();
    static void closeSocket(i32 descriptor);
    // Both directions.
    static void shutdown(i32 descriptor);
    static void configureBlocking(i32 descriptor, bool blocking);
    // The count sent or received (0 from recv: the peer closed).
    static i32 send(i32 descriptor, const void* bytes, u32 count);
    static i32 recv(i32 descriptor, void* bytes, u32 count);
    // The accepted descriptor; its peer goes into peer.
    static i32 accept(i32 descriptor, SocketAddress& peer);
    static void listen(i32 descriptor, i32 backlog);
    // address in network order, 0 = every interface.
    static void bind(i32 descriptor, u16 port, u32 address);
    static void getSocketName(i32 descriptor, sockaddr_in& out);
    static void getPeerName(i32 descriptor, sockaddr_in& out);
    static void setReuseAddress(i32 descriptor, bool flag);
    // flag true: the Nagle algorithm on (TCP_NODELAY 0).
    static void setNagleAlgorithm(i32 descriptor, bool flag);
    // The pending error of the socket (SO_ERROR), as a socket code; reading it clears it.
    static i32 pendingError(i32 descriptor);

    // The calling thread's last socket error code.
    static i32 lastError();
    static void setLastError(i32 code);
};

} // namespace Tavo
