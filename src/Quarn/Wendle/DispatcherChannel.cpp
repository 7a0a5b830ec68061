/*
 * Answers whether an established TLS session already holds decrypted bytes, asked under the
 * channel's TLS mutex.
 */
#include "Quarn/Wendle/DispatcherChannel.h"

#include <mutex>
#include <openssl/ssl.h>

namespace Tavo {

DispatcherChannel::~DispatcherChannel() = default;

bool DispatcherChannel::hasPendingTlsBytes()
{
    std::lock_guard<std::mutex> guard(_sslMutex);
    return _ssl != nullptr && _sslEstablished && SSL_pending(_ssl) > 0;
}

} // namespace Tavo
