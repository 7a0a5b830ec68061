#pragma once
// A SocketChannel whose socket never blocks: connects report "pending" and reads and writes
// report SocketError::WouldBlock instead of waiting.
#include "Quarn/SocketChannel.h"

namespace Tavo {

class NonBlockingSocketChannel : public SocketChannel {
public:
    NonBlockingSocketChannel() = default;
    ~NonBlockingSocketChannel() override;

    // A non-blocking socket, or -1 (the new socket is closed again when switching fails).
    i32 createSocket() override;
    // True when connected at once, false when in progress; any other failure throws
    // SocketException (message "SocketException") with its code.
    bool implConnect(i32 descriptor, const sockaddr* address, u32 length) override;
    // The base attach, then the descriptor is made non-blocking.
    void attach(i32 descriptor, const sockaddr_in& peer) override;
};

// A non-blocking IPv4 stream socket, or -1 with the last error set.
i32 createNonBlockingSocket();

} // namespace Tavo
