#include "Quarn/Wendle/DispatcherChannel.h"

#include <openssl/ssl.h>

namespace Tavo {

DispatcherChannel::~DispatcherChannel() = default;

bool DispatcherChannel::hasPendingTlsBytes() const
{
    return _ssl != nullptr && _sslEstablished && SSL_pending(_ssl) > 0;
}

} // namespace Tavo
