/*
 * Wraps each POSIX socket call used by the channels in a static function. A failure captures errno
 * at once, stores its socket-code mapping as the calling thread's last error and throws
 * SocketException naming the operation; createSocket alone returns -1 instead. Calls that a signal
 * can cut short are repeated through retryInterrupted. initialize runs once per process through
 * call_once and ignores SIGPIPE; createSocket calls it whenever the atomic flag shows it has not
 * run yet.
 */
#include "Quarn/SocketApiWrapper.h"

#include "Quarn/SocketAddress.h"
#include "Quarn/SocketErrorCodes.h"
#include "Quarn/SocketException.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Tavo {

namespace {

// Kept per thread, so one thread's failure never overwrites a code another thread is about to
// read.
thread_local i32 tLastError = 0;
std::once_flag gInitializeOnce;
std::atomic<bool> gInitialized {false};

[[noreturn]] void fail(const char* operation)
{
    // errno is read before anything else runs, because the conversion or the exception could
    // change it.
    int nativeError = errno;
    tLastError = socketErrorFromErrno(nativeError);
    throw SocketException::fromErrno(nativeError, operation);
}

template <class Call> auto retryInterrupted(Call call)
{
    for (;;) {
        auto rc = call();
        // A result of zero or more, or any error other than EINTR, ends the loop; errno still
        // holds the failure for the caller.
        if (rc >= 0 || errno != EINTR)
            return rc;
    }
}

} // namespace

void SocketApiWrapper::initialize()
{
    std::call_once(gInitializeOnce, [] {
        std::signal(SIGPIPE, SIG_IGN);
        // The flag is set inside the once-call, so isInitialized turns true only after SIGPIPE is
        // ignored.
        gInitialized = true;
    });
}

bool SocketApiWrapper::isInitialized()
{
    return gInitialized;
}

i32 SocketApiWrapper::createSocket()
{
    // The atomic flag lets every later socket skip the call_once.
    if (!gInitialized)
        initialize();
    // SOCK_CLOEXEC keeps the descriptor out of programs started by exec.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        tLastError = socketErrorFromErrno(errno);
        return -1;
    }
    return fd;
}

void SocketApiWrapper::closeSocket(i32 descriptor)
{
    // The descriptor is gone even when close reports EINTR: never close it twice.
    if (::close(descriptor) != 0 && errno != EINTR)
        fail("SocketApiWrapper::closeSocket");
}

void SocketApiWrapper::shutdown(i32 descriptor)
{
    if (::shutdown(descriptor, SHUT_RDWR) != 0)
        fail("SocketApiWrapper::shutdown");
}

void SocketApiWrapper::configureBlocking(i32 descriptor, bool blocking)
{
    int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0)
        fail("SocketApiWrapper::configureBlocking");
    // Only the O_NONBLOCK bit changes; the other status flags are kept.
    int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    // No second fcntl is made when the flag is already as wanted.
    if (wanted != flags && ::fcntl(descriptor, F_SETFL, wanted) != 0)
        fail("SocketApiWrapper::configureBlocking");
}

i32 SocketApiWrapper::send(i32 descriptor, const void* bytes, u32 count)
{
    // MSG_NOSIGNAL stops SIGPIPE for this send even if initialize has not run.
    ssize_t n = retryInterrupted([&] { return ::send(descriptor, bytes, count, MSG_NOSIGNAL); });
    if (n < 0)
        fail("SocketApiWrapper::send");
    return static_cast<i32>(n);
}

i32 SocketApiWrapper::recv(i32 descriptor, void* bytes, u32 count)
{
    ssize_t n = retryInterrupted([&] { return ::recv(descriptor, bytes, count, 0); });
    if (n < 0)
        fail("SocketApiWrapper::recv");
    return static_cast<i32>(n);
}

i32 SocketApiWrapper::accept(i32 descriptor, SocketAddress& peer)
{
    sockaddr_in address {};
    socklen_t length = sizeof address;
    int fd = retryInterrupted(
        [&] { return ::accept4(descriptor, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC); });
    if (fd < 0)
        fail("SocketApiWrapper::accept");
    // The peer address is filled only after a successful accept.
    peer.setFromSockaddr(address);
    return fd;
}

void SocketApiWrapper::listen(i32 descriptor, i32 backlog)
{
    if (::listen(descriptor, backlog) != 0)
        fail("SocketApiWrapper::listen");
}

void SocketApiWrapper::bind(i32 descriptor, u16 port, u32 address)
{
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = address;
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        fail("SocketApiWrapper::bind");
}

void SocketApiWrapper::getSocketName(i32 descriptor, sockaddr_in& out)
{
    out = sockaddr_in {};
    socklen_t length = sizeof out;
    if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&out), &length) != 0)
        fail("SocketApiWrapper::getSocketName");
}

void SocketApiWrapper::getPeerName(i32 descriptor, sockaddr_in& out)
{
    out = sockaddr_in {};
    socklen_t length = sizeof out;
    if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&out), &length) != 0)
        fail("SocketApiWrapper::getPeerName");
}

void SocketApiWrapper::setReuseAddress(i32 descriptor, bool flag)
{
    int value = flag ? 1 : 0;
    if (::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &value, sizeof value) != 0)
        fail("SocketApiWrapper::setReuseAddress");
}

void SocketApiWrapper::setNagleAlgorithm(i32 descriptor, bool flag)
{
    int value = flag ? 0 : 1;
    if (::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value) != 0)
        fail("SocketApiWrapper::setNagleAlgorithm");
}

i32 SocketApiWrapper::pendingError(i32 descriptor)
{
    int value = 0;
    socklen_t length = sizeof value;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &value, &length) != 0)
        fail("SocketApiWrapper::pendingError");
    // SO_ERROR yields the errno value held by the socket, converted with the same mapping used for
    // failed calls.
    return socketErrorFromErrno(value);
}

i32 SocketApiWrapper::lastError()
{
    return tLastError;
}

void SocketApiWrapper::setLastError(i32 code)
{
    tLastError = code;
}

} // namespace Tavo
