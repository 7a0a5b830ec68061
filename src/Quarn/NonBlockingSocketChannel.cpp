/*
 * Supplies non-blocking sockets to the channels and adapts connect and attach to them; a pending
 * connect answers false with WouldBlock as the last error.
 */
#include "Quarn/NonBlockingSocketChannel.h"

#include "Quarn/SocketApiWrapper.h"
#include "Quarn/SocketErrorCodes.h"
#include "Quarn/SocketException.h"

#include <cerrno>
#include <sys/socket.h>

namespace Tavo {

i32 createNonBlockingSocket()
{
    i32 fd = SocketApiWrapper::createSocket();
    if (fd == -1)
        return -1;
    try {
        SocketApiWrapper::configureBlocking(fd, false);
    } catch (const SocketException& e) {
        try {
            // The half-made socket is closed so it does not leak; a failure here is ignored.
            SocketApiWrapper::closeSocket(fd);
        } catch (const SocketException&) {
        }
        // Set after the close so the error reported is the one from switching modes.
        SocketApiWrapper::setLastError(e.code());
        return -1;
    }
    return fd;
}

NonBlockingSocketChannel::~NonBlockingSocketChannel()
{
    // Closing here rather than in the base destructor keeps this object's onClose reachable.
    close(false);
}

i32 NonBlockingSocketChannel::createSocket()
{
    return createNonBlockingSocket();
}

bool NonBlockingSocketChannel::implConnect(i32 descriptor, const sockaddr* address, u32 length)
{
    if (::connect(descriptor, address, length) == 0)
        return true;
    int nativeError = errno;
    // An interrupted non-blocking connect goes on in the background, as one in progress does.
    if (nativeError == EINPROGRESS || nativeError == EINTR) {
        SocketApiWrapper::setLastError(SocketError::WouldBlock);
        return false;
    }
    SocketApiWrapper::setLastError(socketErrorFromErrno(nativeError));
    throw SocketException::fromErrno(nativeError, "SocketException");
}

void NonBlockingSocketChannel::attach(i32 descriptor, const sockaddr_in& peer)
{
    SocketChannel::attach(descriptor, peer);
    SocketApiWrapper::configureBlocking(descriptor, false);
}

} // namespace Tavo
