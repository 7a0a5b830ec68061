#include "Quarn/NetworkChannel.h"

#include "Quarn/SocketApiWrapper.h"
#include "Quarn/SocketErrorCodes.h"
#include "Quarn/SocketException.h"
#include "ZelFoundation/ZelMutexGuard.h"

#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>

namespace Tavo {

NetworkChannel::NetworkChannel()
    : _lock(true)
{
}

NetworkChannel::~NetworkChannel()
{
    // A derived class's onClose is gone by now: only the descriptor is released here.
    i32 fd = _descriptor.exchange(-1);
    if (fd != -1) {
        try {
            SocketApiWrapper::closeSocket(fd);
        } catch (const SocketException&) {
        }
    }
}

bool NetworkChannel::open()
{
    close(false);
    i32 fd = createSocket();
    if (fd == -1)
        throw SocketException(SocketApiWrapper::lastError(), nullptr, "NetworkChannel::open:isInvalidFd");
    _descriptor = fd;
    applyPriorityAndDscp();
    return setNagleAlgorithm(_nagle);
}

void NetworkChannel::close(bool graceful)
{
    _closing = true;
    {
        ZelMutexGuard guard(&_lock);
        if (isOpen()) {
            onClosing();
            i32 fd = _descriptor.load();
            try {
                if (graceful)
                    SocketApiWrapper::shutdown(fd);
            } catch (const SocketException&) {
            }
            try {
                SocketApiWrapper::closeSocket(fd);
            } catch (const SocketException&) {
            }
            _descriptor = -1;
            onClose();
        }
    }
    _closing = false;
}

bool NetworkChannel::isOpen() const
{
    return _descriptor.load() != -1;
}

bool NetworkChannel::setPriority(i32 value)
{
    if (static_cast<u32>(value) > 6)
        return false;
    _priority = value;
    // Socket priorities are a no-op on this platform.
    return true;
}

bool NetworkChannel::setDscp(i32 value)
{
    if (static_cast<u32>(value) > 63)
        return false;
    _dscp = value;
    if (isOpen()) {
        try {
            setDscp(_descriptor.load(), value);
        } catch (const SocketException&) {
            return false;
        }
    }
    return true;
}

void NetworkChannel::setDscp(i32 descriptor, i32 dscp)
{
    int tos = dscp << 2;
    if (::setsockopt(descriptor, IPPROTO_IP, IP_TOS, &tos, sizeof tos) != 0) {
        int nativeError = errno;
        SocketApiWrapper::setLastError(socketErrorFromErrno(nativeError));
        throw SocketException::fromErrno(nativeError, "NetworkChannel::setDscp");
    }
}

bool NetworkChannel::setNagleAlgorithm(bool flag)
{
    _nagle = flag;
    if (isOpen()) {
        try {
            SocketApiWrapper::setNagleAlgorithm(_descriptor.load(), flag);
        } catch (const SocketException&) {
            return false;
        }
    }
    return true;
}

void NetworkChannel::applyPriorityAndDscp()
{
    if (_priority != -1)
        setPriority(_priority);
    if (_dscp != -1)
        setDscp(_dscp);
}

} // namespace Tavo
