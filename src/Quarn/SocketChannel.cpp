#include "Quarn/SocketChannel.h"

#include "Quarn/Packet.h"
#include "Quarn/SocketApiWrapper.h"
#include "Quarn/SocketErrorCodes.h"
#include "Quarn/SocketException.h"
#include "Quarn/TlsLibrary.h"
#include "ZelFoundation/ZelMutexGuard.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

namespace Tavo {

namespace {

// The bytes of a packet that a read may fill or a write may send: from its position up to
// its valid length, never past the storage behind it.
u32 transferableBytes(const Packet& packet)
{
    u32 count = packet.remains();
    u32 position = packet.position();
    u32 room = packet.capacity() > position ? packet.capacity() - position : 0;
    if (count > room)
        count = room;
    return count > static_cast<u32>(INT_MAX) ? static_cast<u32>(INT_MAX) : count;
}

// After a TLS call failed: the socket code behind it for the caller's last error.
void recordSslFailure(int sslError, int nativeError)
{
    switch (sslError) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
        SocketApiWrapper::setLastError(SocketError::WouldBlock);
        break;
    case SSL_ERROR_SYSCALL:
        SocketApiWrapper::setLastError(socketErrorFromErrno(nativeError));
        break;
    default:
        SocketApiWrapper::setLastError(0);
        break;
    }
}

// Repeats a socket call that a signal cut short; a failure sets the caller's last error.
template <class Call> i32 retryInterrupted(Call call)
{
    for (;;) {
        ssize_t n = call();
        if (n >= 0)
            return static_cast<i32>(n);
        if (errno != EINTR) {
            SocketApiWrapper::setLastError(socketErrorFromErrno(errno));
            return -1;
        }
    }
}

// Fills an unset address from the socket through query (its own name or its peer's); it stays
// unset when the socket has no IPv4 address to give.
const SocketAddress& askOnce(SocketAddress& address, i32 descriptor, void (*query)(i32, sockaddr_in&))
{
    if (address.isUnset()) {
        try {
            sockaddr_in found {};
            query(descriptor, found);
            if (found.sin_family == AF_INET)
                address.setFromSockaddr(found);
        } catch (const SocketException&) {
            address.clear();
        }
    }
    return address;
}

// Which way bytes go between a packet and the socket. A read adds what came in to the packet's
// content; a write only moves its position past what went out.
enum class Transfer : bool { Into, From };

void moveOn(Packet& packet, Transfer direction, u32 position, u32 count)
{
    if (direction == Transfer::Into)
        packet.advance(count);
    else
        packet.seek(position + count);
}

// One plain read or write (call) over the transferable bytes of packet.
template <class Call> i32 packetTransfer(Packet& packet, Transfer direction, Call call)
{
    if (packet.buffer() == nullptr) {
        SocketApiWrapper::setLastError(SocketError::BadAddress);
        return -1;
    }
    u32 position = packet.position();
    i32 n = call(packet.buffer() + position, transferableBytes(packet));
    if (n > 0)
        moveOn(packet, direction, position, static_cast<u32>(n));
    return n;
}

// One TLS read or write over the transferable bytes of packet. -1 unless the session is
// established, with the library's error for the call in lastSslError (0 when none was made).
i32 sslTransfer(SSL* ssl, bool established, i32& lastSslError, Packet& packet, Transfer direction)
{
    if (!established || ssl == nullptr || packet.buffer() == nullptr) {
        lastSslError = 0;
        return -1;
    }
    u32 position = packet.position();
    u8* bytes = packet.buffer() + position;
    int count = static_cast<int>(transferableBytes(packet));
    ERR_clear_error();
    errno = 0;
    int n = direction == Transfer::Into ? SSL_read(ssl, bytes, count) : SSL_write(ssl, bytes, count);
    if (n > 0) {
        moveOn(packet, direction, position, static_cast<u32>(n));
        return n;
    }
    int nativeError = errno;
    lastSslError = SSL_get_error(ssl, n);
    recordSslFailure(lastSslError, nativeError);
    ERR_clear_error();
    return -1;
}

// A call on a closed (or closing) channel: its old descriptor may be another socket by now.
i32 closedChannel()
{
    SocketApiWrapper::setLastError(SocketError::NotSocket);
    return -1;
}

} // namespace

SocketChannel::SocketChannel() = default;

SocketChannel::~SocketChannel()
{
    close(false);
}

i32 SocketChannel::createSocket()
{
    return SocketApiWrapper::createSocket();
}

void SocketChannel::onClosing()
{
    // The close_notify must go out while the descriptor is still ours: once closed, its number
    // may already belong to another thread's socket.
    if (_ssl != nullptr && _sslEstablished) {
        SSL_shutdown(_ssl);
        ERR_clear_error();
    }
}

void SocketChannel::onClose()
{
    _connected = false;
    _remote.clear();
    _local.clear();
    freeSsl();
    _sslEstablished = false;
}

void SocketChannel::freeSsl()
{
    if (_ssl != nullptr) {
        SSL_free(_ssl);
        _ssl = nullptr;
    }
    ERR_clear_error();
}

bool SocketChannel::implConnect(i32 descriptor, const sockaddr* address, u32 length)
{
    if (::connect(descriptor, address, length) == 0)
        return true;
    if (errno == EINTR) {
        // The connect goes on in the background: wait for its end and take its result.
        pollfd entry {descriptor, POLLOUT, 0};
        while (::poll(&entry, 1, -1) < 0 && errno == EINTR) { }
        i32 code = SocketApiWrapper::pendingError(descriptor);
        if (code == 0)
            return true;
        SocketApiWrapper::setLastError(code);
        throw SocketException(code, nullptr, "SocketChannel::implConnect");
    }
    int nativeError = errno;
    SocketApiWrapper::setLastError(socketErrorFromErrno(nativeError));
    throw SocketException::fromErrno(nativeError, "SocketChannel::implConnect");
}

i32 SocketChannel::read(i32 descriptor, void* buffer, u32 count)
{
    return retryInterrupted([&] { return ::recv(descriptor, buffer, count, 0); });
}

i32 SocketChannel::write(i32 descriptor, const void* buffer, u32 count)
{
    return retryInterrupted([&] { return ::send(descriptor, buffer, count, MSG_NOSIGNAL); });
}

void SocketChannel::attach(i32 descriptor, const sockaddr_in& peer)
{
    if (isOpen())
        close(false);
    _descriptor = descriptor;
    applyPriorityAndDscp();
    _connected = true;
    updateAddresses(peer);
}

void SocketChannel::attachAccepted(i32 descriptor, const sockaddr_in& peer)
{
    _sslEstablished = false;
    attach(descriptor, peer);
}

bool SocketChannel::connect(const SocketAddress& address)
{
    return beginConnect(address).status == ConnectStatus::Connected;
}

ConnectResult SocketChannel::beginConnect(const SocketAddress& address)
{
    _sslEstablished = false;
    sockaddr_in target {};
    if (!address.toSockaddr(target)) {
        SocketApiWrapper::setLastError(SocketError::AddressNotAvailable);
        return {ConnectStatus::Failed, SocketError::AddressNotAvailable};
    }
    {
        DescriptorUse use(*this);
        if (use.descriptor() == -1) {
            SocketApiWrapper::setLastError(SocketError::NotSocket);
            return {ConnectStatus::Failed, SocketError::NotSocket};
        }
        try {
            if (!implConnect(use.descriptor(), reinterpret_cast<const sockaddr*>(&target), sizeof target))
                return {ConnectStatus::Pending, 0};
        } catch (const SocketException& e) {
            return {ConnectStatus::Failed, e.code()};
        }
    }
    _connected = true;
    updateAddresses(target);
    return {ConnectStatus::Connected, 0};
}

i32 SocketChannel::finishConnect()
{
    DescriptorUse use(*this);
    const i32 fd = use.descriptor();
    if (fd == -1)
        return SocketError::NotSocket;
    try {
        i32 code = SocketApiWrapper::pendingError(fd);
        if (code != 0)
            return code;
        // No pending error yet no peer: the connect has not finished (or its error was taken).
        sockaddr_in peer {};
        SocketApiWrapper::getPeerName(fd, peer);
        _connected = true;
        updateAddresses(peer);
        return 0;
    } catch (const SocketException& e) {
        return e.code();
    }
}

void SocketChannel::updateAddresses(const sockaddr_in& peer)
{
    try {
        sockaddr_in local {};
        SocketApiWrapper::getSocketName(descriptor(), local);
        // A socket of a local pair has no IPv4 addresses to show.
        if (local.sin_family != AF_INET) {
            _local.clear();
            _remote.clear();
            return;
        }
        _local.setFromSockaddr(local);
        _remote.setFromSockaddr(peer);
    } catch (const SocketException&) {
        _local.clear();
        _remote.clear();
    }
}

const SocketAddress& SocketChannel::localAddress()
{
    return askOnce(_local, descriptor(), &SocketApiWrapper::getSocketName);
}

const SocketAddress& SocketChannel::remoteAddress()
{
    return askOnce(_remote, descriptor(), &SocketApiWrapper::getPeerName);
}

i32 SocketChannel::readInto(Packet& packet)
{
    DescriptorUse use(*this);
    return packetTransfer(packet, Transfer::Into, [&](u8* bytes, u32 count) {
        return use.descriptor() == -1 ? closedChannel() : read(use.descriptor(), bytes, count);
    });
}

i32 SocketChannel::writeFrom(Packet& packet)
{
    DescriptorUse use(*this);
    return packetTransfer(packet, Transfer::From, [&](u8* bytes, u32 count) {
        return use.descriptor() == -1 ? closedChannel() : write(use.descriptor(), bytes, count);
    });
}

bool SocketChannel::createClientSsl()
{
    return createSsl(true);
}

bool SocketChannel::createServerSsl()
{
    return createSsl(false);
}

bool SocketChannel::createSsl(bool clientSide)
{
    DescriptorUse use(*this);
    if (use.descriptor() == -1)
        return false;
    std::lock_guard<std::mutex> guard(_sslMutex);
    SSL_CTX* context = clientSide ? acquireClientSslContext() : acquireServerSslContext();
    if (context == nullptr)
        return false;
    freeSsl();
    _sslEstablished = false;
    _lastSslError = 0;
    _ssl = SSL_new(context);
    SSL_CTX_free(context); // the session holds its own reference
    if (_ssl == nullptr || SSL_set_fd(_ssl, use.descriptor()) != 1) {
        ERR_print_errors_fp(stderr);
        freeSsl();
        return false;
    }
    return true;
}

i32 SocketChannel::sslConnect()
{
    return sslStep(true);
}

i32 SocketChannel::sslAccept()
{
    return sslStep(false);
}

i32 SocketChannel::sslStep(bool clientSide)
{
    DescriptorUse use(*this);
    if (use.descriptor() == -1)
        return -1;
    std::lock_guard<std::mutex> guard(_sslMutex);
    if ((clientSide ? !hasClientSslContext() : !hasServerSslContext()) || _ssl == nullptr)
        return -1;
    ERR_clear_error();
    errno = 0;
    int rc = clientSide ? SSL_connect(_ssl) : SSL_accept(_ssl);
    if (rc > 0) {
        _sslEstablished = true;
        _lastSslError = 0;
        return 1;
    }
    int nativeError = errno;
    int error = SSL_get_error(_ssl, rc);
    _lastSslError = error;
    recordSslFailure(error, nativeError);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
        return 0;
    ERR_print_errors_fp(stderr);
    // After a fatal error the library forbids a shutdown: the session is only freed.
    freeSsl();
    if (clientSide && error == SSL_ERROR_SSL)
        renewClientSslContext();
    return -1;
}

i32 SocketChannel::sslReadInto(Packet& packet)
{
    // As a use: a close from another thread shuts the socket down, which ends the call, and
    // frees the session only after it.
    DescriptorUse use(*this);
    std::lock_guard<std::mutex> guard(_sslMutex);
    return sslTransfer(
        use.descriptor() == -1 ? nullptr : _ssl, _sslEstablished, _lastSslError, packet, Transfer::Into);
}

i32 SocketChannel::sslWriteFrom(Packet& packet)
{
    DescriptorUse use(*this);
    std::lock_guard<std::mutex> guard(_sslMutex);
    return sslTransfer(
        use.descriptor() == -1 ? nullptr : _ssl, _sslEstablished, _lastSslError, packet, Transfer::From);
}

} // namespace Tavo
