/*
 * Listens on an IPv4 port and hands each accepted connection's descriptor and peer address to a
 * SocketChannel. bindAndListen must run first: it records the bound port in the local address and
 * sets the bound flag that accept checks. accept then blocks in acceptSocket, which repeats calls
 * cut short by a signal and reports a failure through the calling thread's last error.
 */
#include "Quarn/ServerSocketChannel.h"

#include "Quarn/SocketApiWrapper.h"
#include "Quarn/SocketChannel.h"
#include "Quarn/SocketErrorCodes.h"
#include "Quarn/SocketException.h"

#include <cerrno>
#include <sys/socket.h>

namespace Tavo {

ServerSocketChannel::~ServerSocketChannel()
{
    close(false);
}

i32 ServerSocketChannel::createSocket()
{
    return SocketApiWrapper::createSocket();
}

void ServerSocketChannel::onClose()
{
    _bound = false;
    _local.clear();
}

i32 ServerSocketChannel::acceptSocket(sockaddr_in& peer)
{
    // The peer is zeroed first, so a failed accept leaves no stale address in it.
    peer = sockaddr_in {};
    // A close from another thread shuts the listener down, which ends a blocked accept.
    DescriptorUse use(*this);
    if (use.descriptor() == -1) {
        SocketApiWrapper::setLastError(SocketError::NotSocket);
        return -1;
    }
    for (;;) {
        socklen_t length = sizeof peer;
        int fd = ::accept4(use.descriptor(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (fd >= 0)
            return fd;
        if (errno != EINTR) {
            SocketApiWrapper::setLastError(socketErrorFromErrno(errno));
            return -1;
        }
    }
}

void ServerSocketChannel::bindAndListen(u16 port, i32 backlog, u32 address)
{
    _bound = false;
    i32 fd = descriptor();
    SocketApiWrapper::bind(fd, port, address);
    // With port 0 the system picks a port; reading it back keeps the local address from showing 0.
    if (port == 0) {
        sockaddr_in bound {};
        SocketApiWrapper::getSocketName(fd, bound);
        port = ntohs(bound.sin_port);
    }
    _local.setLocal(port);
    _bound = true;
    SocketApiWrapper::listen(fd, backlog);
}

void ServerSocketChannel::accept(SocketChannel& channel)
{
    if (!_bound)
        throw SocketException(0, "Socket is not bound yet", "ServerSocketChannel::accept:isBound");
    sockaddr_in peer {};
    i32 fd = acceptSocket(peer);
    if (fd == -1)
        throw SocketException(
            SocketApiWrapper::lastError(), nullptr, "ServerSocketChannel::accept:isInvalidFd");
    channel.attachAccepted(fd, peer);
}

void ServerSocketChannel::setReuseAddress(bool flag)
{
    SocketApiWrapper::setReuseAddress(descriptor(), flag);
}

} // namespace Tavo
