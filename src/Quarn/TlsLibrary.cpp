#include "Quarn/TlsLibrary.h"

#include <cstdio>
#include <mutex>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <string>

namespace Tavo {

namespace {

// Guards the flag and both context pointers: a dispatcher thread may renew the connect-side
// context while another creates a session from it.
std::mutex gTlsMutex;
bool gInitialized = false;
SSL_CTX* gClientContext = nullptr;
SSL_CTX* gServerContext = nullptr;
// What the connect-side context was made with, so that a renewed one is made the same way.
bool gUseCertificate = false;
std::string gCertificateFile;
std::string gKeyFile;

SSL_CTX* makeClientContext(bool useCertificate, const char* certificateFile, const char* keyFile)
{
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (context == nullptr) {
        ERR_print_errors_fp(stderr);
        return nullptr;
    }
    // Older recorders speak TLS 1.0 or 1.1 with small keys; the library's default security
    // level would refuse them, and nothing here checks a certificate anyway.
    SSL_CTX_set_security_level(context, 0);
    SSL_CTX_set_min_proto_version(context, TLS1_VERSION);
    SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_options(context, SSL_OP_LEGACY_SERVER_CONNECT);
    if (!useCertificate)
        return context;
    if (SSL_CTX_use_certificate_file(context, certificateFile, SSL_FILETYPE_PEM) <= 0
        || SSL_CTX_use_PrivateKey_file(context, keyFile, SSL_FILETYPE_PEM) <= 0) {
        ERR_print_errors_fp(stderr);
        SSL_CTX_free(context);
        return nullptr;
    }
    if (!SSL_CTX_check_private_key(context)) {
        std::fputs("Private key does not match the certificate public key\n", stderr);
        ERR_clear_error();
        SSL_CTX_free(context);
        return nullptr;
    }
    return context;
}

SSL_CTX* acquire(SSL_CTX* context)
{
    if (context != nullptr && SSL_CTX_up_ref(context) != 1)
        return nullptr;
    return context;
}

} // namespace

void initializeSsl()
{
    std::lock_guard<std::mutex> guard(gTlsMutex);
    if (gInitialized)
        return;
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    gInitialized = true;
}

void cleanupSsl()
{
    std::lock_guard<std::mutex> guard(gTlsMutex);
    if (!gInitialized)
        return;
    // The library frees its own tables at process exit; stopping it here would keep it from ever
    // starting again in this process.
    ERR_clear_error();
    gInitialized = false;
}

bool isSslInitialized()
{
    std::lock_guard<std::mutex> guard(gTlsMutex);
    return gInitialized;
}

bool createClientSslContext(bool useCertificate, const char* certificateFile, const char* keyFile)
{
    std::lock_guard<std::mutex> guard(gTlsMutex);
    if (!gInitialized || gClientContext != nullptr)
        return false;
    gClientContext = makeClientContext(useCertificate, certificateFile, keyFile);
    if (gClientContext == nullptr)
        return false;
    gUseCertificate = useCertificate;
    gCertificateFile = useCertificate ? certificateFile : "";
    gKeyFile = useCertificate ? keyFile : "";
    return true;
}

void freeClientSslContext()
{
    std::lock_guard<std::mutex> guard(gTlsMutex);
    if (gClientContext != nullptr) {
        // Sessions made from it hold their own reference.
        SSL_CTX_free(gClientContext);
        gClientContext = nullptr;
    }
}

void renewClientSslContext()
{
    std::lock_guard<std::mutex> guard(gTlsMutex);
    if (!gInitialized)
        return;
    // One peer's failed handshake must not take the client certificate from every later
    // connection: the new context is made as the old one was.
    SSL_CTX* renewed = makeClientContext(gUseCertificate, gCertificateFile.c_str(), gKeyFile.c_str());
    if (renewed == nullptr)
        return; // the old one is kept rather than none
    if (gClientContext != nullptr)
        SSL_CTX_free(gClientContext);
    gClientContext = renewed;
}

bool hasClientSslContext()
{
    std::lock_guard<std::mutex> guard(gTlsMutex);
    return gClientContext != nullptr;
}

bool hasServerSslContext()
{
    std::lock_guard<std::mutex> guard(gTlsMutex);
    return gServerContext != nullptr;
}

SSL_CTX* acquireClientSslContext()
{
    std::lock_guard<std::mutex> guard(gTlsMutex);
    return acquire(gClientContext);
}

SSL_CTX* acquireServerSslContext()
{
    std::lock_guard<std::mutex> guard(gTlsMutex);
    return acquire(gServerContext);
}

} // namespace Tavo
