#pragma once
// A listening socket that never blocks: accept reports SocketError::WouldBlock when no
// connection waits.
#include "Quarn/ServerSocketChannel.h"

namespace Tavo {

class NonBlockingServerSocketChannel : public ServerSocketChannel {
public:
    NonBlockingServerSocketChannel() = default;
    ~NonBlockingServerSocketChannel() override;

    i32 createSocket() override;
};

} // namespace Tavo
