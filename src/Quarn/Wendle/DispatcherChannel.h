#pragma once
// The dispatcher's client channel: a non-blocking channel that can tell whether its TLS session
// already holds decrypted bytes, which no readiness wait would report.
#include "Quarn/NonBlockingSocketChannel.h"

namespace Tavo {

// Thread-safe as SocketChannel; hasPendingTlsBytes is asked by the dispatcher thread.
class DispatcherChannel : public NonBlockingSocketChannel {
public:
    DispatcherChannel() = default;
    ~DispatcherChannel() override;

    bool hasPendingTlsBytes();
};

} // namespace Tavo
