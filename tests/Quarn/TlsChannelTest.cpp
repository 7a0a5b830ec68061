// TLS on socket channels against a loopback test server whose key and certificate are made when
// the test starts.
// kestrom-test: threaded
#include "LoopbackSockets.h"
#include "support/ThreadWaits.h"

#include "Quarn/NonBlockingSocketChannel.h"
#include "Quarn/Packet.h"
#include "Quarn/SocketApiWrapper.h"
#include "Quarn/TlsLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <string>
#include <thread>
#include <unistd.h>

using namespace Tavo;
using namespace Tavo::test;

namespace {

// Makes a P-256 key and a certificate signed with that same key, valid from now for one hour,
// whose subject and issuer are both CN=127.0.0.1. The destructor frees both, and copying is
// deleted so they are never freed twice. writePem stores the pair as PEM files for the
// client-certificate tests.
struct KeyAndCertificate {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;

    KeyAndCertificate()
    {
        key = EVP_EC_gen("P-256");
        certificate = X509_new();
        // X.509 versions count from zero, so 2 means a v3 certificate.
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
        // 3600 seconds past now, more than enough for a test run.
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(
            name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer set to the subject makes the certificate self-signed.
        X509_set_issuer_name(certificate, name);
        X509_sign(certificate, key, EVP_sha256());
    }
    ~KeyAndCertificate()
    {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
    KeyAndCertificate(const KeyAndCertificate&) = delete;
    KeyAndCertificate& operator=(const KeyAndCertificate&) = delete;

    void writePem(const std::string& certificatePath, const std::string& keyPath) const
    {
        FILE* out = std::fopen(certificatePath.c_str(), "w");
        PEM_write_X509(out, certificate);
        std::fclose(out);
        out = std::fopen(keyPath.c_str(), "w");
        // Null cipher and passphrase write the key unencrypted, so it can be loaded without a
        // password.
        PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(out);
    }
};

// An echo server over TLS, offering every version up to 1.3.
struct EchoResult {
    // Atomic because the server callback writes these while the test thread reads them.
    std::atomic<int> version {0};
    std::atomic<int> endError {-1}; // SSL_get_error of the read that ended the echo
};

void serveEcho(int fd, const KeyAndCertificate& identity, EchoResult& result)
{
    // Serves the test identity, accepts one handshake, records the agreed version, then echoes
    // each read back until a read fails and stores that read's SSL_get_error. ERR_clear_error
    // leaves the thread's library error queue empty afterward.
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(context, identity.certificate);
    SSL_CTX_use_PrivateKey(context, identity.key);
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
        result.version = SSL_version(ssl);
        char buffer[4096];
        for (;;) {
            int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0) {
                result.endError = SSL_get_error(ssl, n);
                break;
            }
            SSL_write(ssl, buffer, n);
        }
    }
    SSL_free(ssl);
    SSL_CTX_free(context);
    ERR_clear_error();
}

// Runs step until it answers other than 0, waiting for what the library asked for.
i32 drive(SocketChannel& channel, const std::function<i32()>& step)
{
    // A step returns 0 for "not yet". Between rounds it waits up to 5 s for write readiness if the
    // library asked for it, otherwise for read readiness. It returns -2 when a wait times out and
    // -3 after 1000 rounds.
    for (int round = 0; round < 1000; ++round) {
        i32 rc = step();
        if (rc != 0)
            return rc;
        short events = channel.lastSslError() == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN;
        if (!waitFor(channel.descriptor(), events, 5000))
            return -2;
    }
    return -3;
}

void connectPlain(NonBlockingSocketChannel& channel, u16 port)
{
    channel.open();
    ConnectResult result = channel.beginConnect(SocketAddress(ZelString("127.0.0.1"), port));
    ASSERT_NE(result.status, ConnectStatus::Failed);
    if (result.status == ConnectStatus::Pending) {
        ASSERT_TRUE(waitFor(channel.descriptor(), POLLOUT, 5000));
        ASSERT_EQ(channel.finishConnect(), 0);
    }
}

i32 handshake(NonBlockingSocketChannel& channel)
{
    // -4 marks "no session made", kept apart from drive's -2 and -3.
    if (!channel.createClientSsl())
        return -4;
    return drive(channel, [&] { return channel.sslConnect(); });
}

class TlsChannel : public ::testing::Test {
protected:
    // One identity for the whole suite, made before its first test and shared by every test in it.
    static void SetUpTestSuite() { _identity = new KeyAndCertificate(); }
    static void TearDownTestSuite()
    {
        delete _identity;
        _identity = nullptr;
    }
    void SetUp() override
    {
        // Runs before every test so each starts with the library up and a client context without a
        // client certificate.
        initializeSsl();
        if (!hasClientSslContext()) {
            ASSERT_TRUE(createClientSslContext(false, nullptr, nullptr));
        }
    }

    static KeyAndCertificate* _identity;
};

KeyAndCertificate* TlsChannel::_identity = nullptr;

TEST_F(TlsChannel, RoundTripAtMostTls12AndCloseNotify)
{
    EchoResult result;
    {
        LoopbackPeer peer([&](int fd) { serveEcho(fd, *_identity, result); });
        NonBlockingSocketChannel channel;
        connectPlain(channel, peer.port());

        Packet in(true, 256);
        in.reset();
        // Before a handshake a TLS read fails with -1.
        EXPECT_EQ(channel.sslReadInto(in), -1); // no handshake yet

        ASSERT_EQ(handshake(channel), 1);
        EXPECT_TRUE(channel.isSslEstablished());

        const char message[] = "login over TLS";
        Packet out(true, 256);
        out.write(message, sizeof message);
        out.markEnd();
        i32 written = drive(channel, [&] {
            if (channel.sslWriteFrom(out) > 0)
                return 1;
            i32 error = channel.lastSslError();
            return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE ? 0 : -1;
        });
        ASSERT_EQ(written, 1);
        EXPECT_EQ(out.remains(), 0u);

        // sizeof message counts the terminating NUL, so the echo includes it and EXPECT_STREQ can
        // compare the buffer as text.
        in.setPacketLength(sizeof message);
        while (in.remains() > 0) {
            i32 rc = drive(channel, [&] {
                i32 n = channel.sslReadInto(in);
                // Only WANT_READ asks drive to wait; any other error stops the loop.
                return n > 0 ? 1 : (channel.lastSslError() == SSL_ERROR_WANT_READ ? 0 : -1);
            });
            ASSERT_EQ(rc, 1);
        }
        EXPECT_STREQ(reinterpret_cast<const char*>(in.buffer()), message);

        // The close sends close_notify before the socket goes.
        channel.close(true);
        EXPECT_FALSE(channel.hasSslSession());
        EXPECT_FALSE(channel.isSslEstablished());
    }
    // Checked outside the inner scope, after the peer and channel are gone. TLS1_2_VERSION shows
    // the client capped the version although the server offers 1.3.
    EXPECT_EQ(result.version.load(), TLS1_2_VERSION);
    // SSL_ERROR_ZERO_RETURN means the server saw a close_notify, not just a closed socket.
    EXPECT_EQ(result.endError.load(), SSL_ERROR_ZERO_RETURN);
}

TEST_F(TlsChannel, PlainBytesAfterARecordStayForThePlainRead)
{
    // The protocol mixes TLS records and plain bytes on one stream: reading a record must not
    // take the plain bytes behind it.
    LoopbackPeer peer([&](int fd) {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(context, _identity->certificate);
        SSL_CTX_use_PrivateKey(context, _identity->key);
        SSL* ssl = SSL_new(context);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            // One TLS record, then plain bytes written straight to the socket behind it.
            SSL_write(ssl, "secure", 6);
            ::send(fd, "plain", 5, MSG_NOSIGNAL);
            waitFor(fd, POLLIN, 5000);
        }
        SSL_free(ssl);
        SSL_CTX_free(context);
        ERR_clear_error();
    });
    NonBlockingSocketChannel channel;
    connectPlain(channel, peer.port());
    ASSERT_EQ(handshake(channel), 1);

    Packet secure(true, 64);
    secure.reset();
    // Asks for exactly the 6 bytes of the record, so any plain byte taken by the TLS read would
    // show in position() or be missing later.
    secure.setPacketLength(6);
    i32 rc = drive(channel, [&] {
        i32 n = channel.sslReadInto(secure);
        return n > 0 ? 1 : (channel.lastSslError() == SSL_ERROR_WANT_READ ? 0 : -1);
    });
    ASSERT_EQ(rc, 1);
    ASSERT_EQ(secure.position(), 6u);
    EXPECT_EQ(std::memcmp(secure.buffer(), "secure", 6), 0);

    Packet plain(true, 64);
    plain.reset();
    plain.setPacketLength(5);
    while (plain.remains() > 0) {
        ASSERT_TRUE(waitFor(channel.descriptor(), POLLIN, 5000));
        ASSERT_GT(channel.readInto(plain), 0);
    }
    EXPECT_EQ(std::memcmp(plain.buffer(), "plain", 5), 0);
    channel.close(false);
}

TEST_F(TlsChannel, ProtocolFailureRenewsTheContextAndTheNextHandshakeWorks)
{
    // Each acquire hands out a reference that the caller frees with SSL_CTX_free, as done below.
    SSL_CTX* before = acquireClientSslContext();
    ASSERT_NE(before, nullptr);
    {
        // Answers the ClientHello with HTTP text, which the client's handshake must reject as a
        // protocol error.
        LoopbackPeer garbage([](int fd) {
            char hello[512];
            ::recv(fd, hello, sizeof hello, 0);
            const char reply[] = "HTTP/1.1 400 Bad Request\r\n\r\n";
            ::send(fd, reply, sizeof reply - 1, MSG_NOSIGNAL);
            waitFor(fd, POLLIN, 2000);
        });
        NonBlockingSocketChannel channel;
        connectPlain(channel, garbage.port());
        EXPECT_EQ(handshake(channel), -1);
        EXPECT_EQ(channel.lastSslError(), SSL_ERROR_SSL);
        // The session is dropped but the socket stays open.
        EXPECT_FALSE(channel.hasSslSession());
        EXPECT_FALSE(channel.isSslEstablished());
        EXPECT_TRUE(channel.isOpen()); // the session decides what happens to the connection
        channel.close(false);
    }
    SSL_CTX* after = acquireClientSslContext();
    ASSERT_NE(after, nullptr);
    // The failure renewed the shared client context, so a new pointer comes back; the old context
    // lives on until `before` is freed.
    EXPECT_NE(after, before); // the old one is still alive through our reference
    SSL_CTX_free(before);
    SSL_CTX_free(after);

    EchoResult result;
    LoopbackPeer peer([&](int fd) { serveEcho(fd, *_identity, result); });
    NonBlockingSocketChannel channel;
    connectPlain(channel, peer.port());
    // The renewed context still completes a normal handshake.
    EXPECT_EQ(handshake(channel), 1);
    channel.close(true);
}

// A close from another thread ends a TLS read blocked on a silent peer at once; it neither
// waits for the peer nor frees the session under the read.
TEST_F(TlsChannel, CloseEndsABlockedTlsReadAtOnce)
{
    EchoResult result;
    LoopbackPeer peer([&](int fd) {
        // SO_RCVTIMEO ends the server's SSL_read after 10 s if the client's close does not end the
        // echo first.
        timeval patience {10, 0}; // bounds the echo when the close does not end it
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        serveEcho(fd, *_identity, result);
    });
    SocketChannel channel;
    channel.open();
    ASSERT_TRUE(channel.connect(SocketAddress(ZelString("127.0.0.1"), peer.port())));
    ASSERT_TRUE(channel.createClientSsl());
    // A blocking SocketChannel, so one sslConnect runs the whole handshake.
    ASSERT_EQ(channel.sslConnect(), 1); // blocking socket: the whole handshake

    std::atomic<pid_t> tid {0};
    std::atomic<bool> returned {false};
    std::atomic<i32> read {1};
    std::thread reader([&] {
        // The reader's thread id lets waitUntilAsleep confirm it is blocked inside sslReadInto
        // before close is called.
        tid.store(gettid());
        Packet in(true, 64);
        in.reset();
        read.store(channel.sslReadInto(in));
        returned.store(true);
    });
    ASSERT_TRUE(waitUntil([&] { return tid.load() != 0; }, std::chrono::seconds(5)));
    EXPECT_TRUE(waitUntilAsleep(tid.load(), std::chrono::seconds(5)));
    const auto start = std::chrono::steady_clock::now();
    channel.close(false);
    // The close itself must return quickly, not wait for the silent peer or for the reader.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(waitUntil([&] { return returned.load(); }, std::chrono::seconds(5)));
    reader.join();
    EXPECT_EQ(read.load(), -1);
    EXPECT_FALSE(channel.hasSslSession());
}

// A protocol failure with one peer renews the context the same way it was made: a client
// certificate stays for later connections.
TEST_F(TlsChannel, RenewedContextKeepsTheClientCertificate)
{
    // The process id in the name keeps concurrent runs from sharing a folder.
    const std::string folder
        = std::filesystem::temp_directory_path() / ("tls-renew-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    _identity->writePem(folder + "/cert.pem", folder + "/key.pem");
    // Freed first, because createClientSslContext returns false while a context already exists.
    freeClientSslContext();
    ASSERT_TRUE(createClientSslContext(true, (folder + "/cert.pem").c_str(), (folder + "/key.pem").c_str()));
    SSL_CTX* before = acquireClientSslContext();
    renewClientSslContext();
    SSL_CTX* after = acquireClientSslContext();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    // The renewed context was made with the same certificate files.
    EXPECT_NE(SSL_CTX_get0_certificate(after), nullptr);
    SSL_CTX_free(before);
    SSL_CTX_free(after);

    // Files gone: the renewal cannot make a context with the certificate and keeps the old one.
    std::filesystem::remove_all(folder);
    SSL_CTX* kept = acquireClientSslContext();
    renewClientSslContext();
    // Drops any errors the failed renewal queued, so later checks start clean.
    ERR_clear_error();
    SSL_CTX* still = acquireClientSslContext();
    EXPECT_EQ(still, kept);
    SSL_CTX_free(kept);
    SSL_CTX_free(still);
    // Puts back the plain client context that SetUp expects for the rest of the suite.
    freeClientSslContext();
    ASSERT_TRUE(createClientSslContext(false, nullptr, nullptr));
}

TEST_F(TlsChannel, ClosedChannelsAndTheAcceptSideHaveNoTls)
{
    NonBlockingSocketChannel closed;
    // A channel that was never opened can make no session, and its handshake step fails with -1.
    EXPECT_FALSE(closed.createClientSsl());
    EXPECT_EQ(closed.sslConnect(), -1);

    LoopbackPeer peer([](int fd) { waitFor(fd, POLLIN, 2000); });
    NonBlockingSocketChannel channel;
    connectPlain(channel, peer.port());
    // No server context was ever made, so the accept side cannot start TLS.
    EXPECT_FALSE(hasServerSslContext());
    EXPECT_FALSE(channel.createServerSsl());
    EXPECT_EQ(channel.sslAccept(), -1);
    // A step before any session was made fails without touching the library.
    EXPECT_EQ(channel.sslConnect(), -1);
    channel.close(false);
}

TEST_F(TlsChannel, AReusedChannelStartsPlain)
{
    EchoResult result;
    NonBlockingSocketChannel channel;
    {
        LoopbackPeer peer([&](int fd) { serveEcho(fd, *_identity, result); });
        connectPlain(channel, peer.port());
        ASSERT_EQ(handshake(channel), 1);
        channel.close(true);
    }
    LoopbackPeer plain([](int fd) { waitFor(fd, POLLIN, 2000); });
    // The same channel object reconnects after close(true); it must carry no TLS state from the
    // earlier connection.
    connectPlain(channel, plain.port());
    EXPECT_FALSE(channel.isSslEstablished());
    Packet in(true, 16);
    in.reset();
    EXPECT_EQ(channel.sslReadInto(in), -1);
    channel.close(false);
}

TEST(TlsLibrary, ContextLifecycleAndCertificates)
{
    // Tears everything down first; a second cleanupSsl is harmless, and creating a context needs
    // an initialised library.
    freeClientSslContext();
    cleanupSsl();
    cleanupSsl(); // without initialisation: nothing
    EXPECT_FALSE(isSslInitialized());
    EXPECT_FALSE(createClientSslContext(false, nullptr, nullptr));
    EXPECT_FALSE(hasClientSslContext());

    initializeSsl();
    initializeSsl();
    EXPECT_TRUE(isSslInitialized());
    ASSERT_TRUE(createClientSslContext(false, nullptr, nullptr));
    SSL_CTX* first = acquireClientSslContext();
    // A second create fails and keeps the first context, so both acquires return the same pointer
    // and each reference is freed.
    EXPECT_FALSE(createClientSslContext(false, nullptr, nullptr));
    SSL_CTX* kept = acquireClientSslContext();
    EXPECT_EQ(kept, first);
    SSL_CTX_free(first);
    SSL_CTX_free(kept);
    freeClientSslContext();
    EXPECT_FALSE(hasClientSslContext());

    const std::string folder = std::filesystem::temp_directory_path() / ("tls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    KeyAndCertificate mine;
    KeyAndCertificate other;
    mine.writePem(folder + "/cert.pem", folder + "/key.pem");
    other.writePem(folder + "/other-cert.pem", folder + "/other-key.pem");

    EXPECT_TRUE(createClientSslContext(true, (folder + "/cert.pem").c_str(), (folder + "/key.pem").c_str()));
    freeClientSslContext();
    // A key that does not belong to the certificate leaves no context.
    EXPECT_FALSE(
        createClientSslContext(true, (folder + "/cert.pem").c_str(), (folder + "/other-key.pem").c_str()));
    EXPECT_FALSE(hasClientSslContext());
    EXPECT_FALSE(
        createClientSslContext(true, (folder + "/missing.pem").c_str(), (folder + "/key.pem").c_str()));
    EXPECT_FALSE(hasClientSslContext());
    std::filesystem::remove_all(folder);

    // Stopping does not keep the library from starting again.
    cleanupSsl();
    // After cleanup, initializeSsl works again and a new context can be made.
    initializeSsl();
    EXPECT_TRUE(createClientSslContext(false, nullptr, nullptr));
}

} // namespace
