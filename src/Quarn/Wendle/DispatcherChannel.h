#pragma once
// The dispatcher's client channel: a non-blocking channel that can tell whether its TLS session
// already holds decrypted bytes, which no readiness wait would report.
#include "Quarn/NonBlockingSocketChannel.h"

namespace Tavo {

// Not thread-safe: the dispatcher thread only (the base channel's own rules apply to the rest).
class DispatcherChannel : public NonBlockingSocketChannel {
public:
    DispatcherChannel() = default;
    ~DispatcherChannel() override;

    bool hasPendingTlsBytes() const;
};

} // namespace Tavo
