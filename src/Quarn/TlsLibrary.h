#pragma once
// The process-wide part of TLS: library start and stop, and the contexts from which channels
// make their TLS sessions. Connections offer TLS 1.0 to 1.2 only: the protocol mixes plain and
// TLS bytes on one stream, and TLS 1.3 sends records after the handshake that would land among
// the plain ones. No peer certificate is examined; the peer decides whether TLS is used.
// Threads: any thread may call every function; one process-wide mutex guards the flag, the
// contexts and the settings the connect-side context was made with.
typedef struct ssl_ctx_st SSL_CTX;

namespace Tavo {

// Once at program start (later calls do nothing).
void initializeSsl();
// At program exit, after freeClientSslContext; nothing when not initialised. The library itself
// stays loaded, so initializeSsl may run again.
void cleanupSsl();
bool isSslInitialized();

// The connect-side context, optionally with a client certificate and its key (PEM files). False
// when not initialised, when a context already exists (it is kept), or when the library refuses
// (its errors go to stderr; a certificate and key that do not belong together leave no context).
bool createClientSslContext(bool useCertificate, const char* certificateFile, const char* keyFile);
void freeClientSslContext();
bool hasClientSslContext();
// Replaces the connect-side context by a new one made with the same certificate and key, after
// a handshake failed with a protocol error, so that a spoiled context is not reused. When no
// new one can be made, the old one stays.
void renewClientSslContext();

// The accept-side context: nothing creates one, so accept-side handshakes fail at once.
bool hasServerSslContext();

// A new reference to a context for SSL_new (the caller releases it with SSL_CTX_free), or null.
SSL_CTX* acquireClientSslContext();
SSL_CTX* acquireServerSslContext();

} // namespace Tavo
