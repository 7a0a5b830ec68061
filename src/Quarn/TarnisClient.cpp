/*
 * Opens and closes the single non-blocking TCP connection that a query uses, with every wait
 * bounded by a deadline. initializeConfigureSocket turns the stored server address into a sockaddr
 * and starts the connect. It then waits through waitUntil and reads the pending socket error to
 * tell success from failure. waitUntil polls in slices sized by pollSliceMs, so a set cancel flag
 * is noticed between slices. Each failure path records a failureText and closes, so the next call
 * starts with a new socket.
 */
#include "Quarn/TarnisClient.h"

#include "Quarn/NonBlockingSocketChannel.h"
#include "Quarn/SocketApiWrapper.h"
#include "Quarn/SocketErrorCodes.h"
#include "Quarn/SocketException.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/socket.h>

namespace Tavo {

namespace {

// A cancelled query notices within this slice of any wait.
constexpr i64 kCancelSliceMs = 100;

} // namespace

TarnisClient::TarnisClient()
    : _sendBuffer(new u8[SendBufferSize])
    , _receiveBuffer(new u8[ReceiveBufferSize])
{
}

TarnisClient::~TarnisClient()
{
    close();
}

bool TarnisClient::setServer(const char* serverName, u16 port, const Ipv4Octets& octets)
{
    _octets = octets;
    // Always true: a failed lookup only shows up when a query reaches initializeConfigureSocket.
    _server.resolve(ZelString(serverName != nullptr ? serverName : ""), port);
    return true;
}

int TarnisClient::pollSliceMs(i64 leftMs, bool cancellable)
{
    // For example, (250, true) gives 100, (-5, false) gives 0 and (40, true) gives 40.
    const i64 left = std::max<i64>(leftMs, 0);
    // A time-out past INT_MAX would wrap to a negative one, which poll takes as no limit at all:
    // a longer wait is made of several steps.
    const i64 slice = std::min<i64>(cancellable ? std::min(left, kCancelSliceMs) : left, INT_MAX);
    return static_cast<int>(slice);
}

int TarnisClient::waitUntil(short events, Clock::time_point deadline)
{
    for (;;) {
        if (isCancelled())
            return -1;
        // The remaining time is measured again on each pass, so EINTR retries and cancel slices
        // all share the one deadline.
        i64 left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left < 0)
            left = 0;
        pollfd entry {_socket, events, 0};
        int rc = ::poll(&entry, 1, pollSliceMs(left, _cancel != nullptr));
        if (rc > 0)
            return 1;
        // An EINTR falls through to the deadline check below and loops again.
        if (rc < 0 && errno != EINTR) {
            // Only a broken descriptor makes poll itself fail: the socket call that follows
            // reports it.
            return 1;
        }
        // A pass with 0 ms left still polls once, so a socket already ready at the deadline counts
        // as ready.
        if (left == 0 || Clock::now() >= deadline)
            return 0;
    }
}

bool TarnisClient::initializeConfigureSocket()
{
    // An open socket is reused as it is; the connect is not checked again.
    if (_socket != -1)
        return true;
    if (_server.isUnset()) {
        setFailure("Invalid TARNIS server address!");
        return false;
    }
    sockaddr_in target {};
    if (!_server.toSockaddr(target)) {
        // A failed lookup, or 0.0.0.0, which this platform would take for the local host.
        setFailure("TARNIS server address is not usable!");
        return false;
    }
    _socket = createNonBlockingSocket();
    if (_socket == -1) {
        setFailure("Failed to create a stream socket!");
        return false;
    }
    if (::connect(_socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0)
        return true;
    // EINTR is handled like EINPROGRESS: the connect carries on, and its outcome comes from the
    // readiness wait and the pending error.
    if (errno != EINPROGRESS && errno != EINTR) {
        SocketApiWrapper::setLastError(socketErrorFromErrno(errno));
        setFailure("TARNIS server connect failed!");
        close();
        return false;
    }
    // Readiness of any kind ends the wait. Only the pending error read next decides whether the
    // connect succeeded.
    int ready = waitUntil(POLLIN | POLLOUT, Clock::now() + std::chrono::milliseconds(_selectTimeoutMs));
    if (ready <= 0) {
        setFailure(ready == 0 ? "TARNIS server connect timed out!" : "query cancelled!");
        close();
        return false;
    }
    try {
        // If reading the pending error throws, the catch falls through to the same failure path,
        // without setting a last error here.
        i32 code = SocketApiWrapper::pendingError(_socket);
        if (code == 0)
            return true;
        SocketApiWrapper::setLastError(code);
    } catch (const SocketException&) {
    }
    setFailure("TARNIS server connect failed!");
    close();
    return false;
}

bool TarnisClient::waitWritable()
{
    return waitUntil(POLLOUT, Clock::now() + std::chrono::milliseconds(_selectTimeoutMs)) > 0;
}

bool TarnisClient::waitReadable()
{
    return waitUntil(POLLIN, Clock::now() + std::chrono::milliseconds(_selectTimeoutMs)) > 0;
}

void TarnisClient::close()
{
    if (_socket == -1)
        return;
    try {
        // Errors from closing are ignored. The descriptor is reset to -1 either way, so calling
        // close again does nothing.
        SocketApiWrapper::closeSocket(_socket);
    } catch (const SocketException&) {
    }
    _socket = -1;
}

} // namespace Tavo
