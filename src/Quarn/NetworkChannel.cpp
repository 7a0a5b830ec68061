/*
 * The socket channel's life cycle. open swaps in a fresh socket and applies the stored options
 * again. A DescriptorUse counts one call on the current descriptor. close stops new uses, waits
 * until the count reaches zero, and only then closes under _lock, calling onClosing before and
 * onClose after.
 */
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
    // Any earlier socket is closed, and onClose called, before the new one replaces it.
    close(false);
    i32 fd = createSocket();
    if (fd == -1)
        throw SocketException(SocketApiWrapper::lastError(), nullptr, "NetworkChannel::open:isInvalidFd");
    // Stored before the options, so that isOpen is true and setDscp and setNagleAlgorithm apply
    // them to this socket.
    _descriptor = fd;
    applyPriorityAndDscp();
    // A DSCP failure is dropped, since setDscp answers false rather than throwing; only the Nagle
    // step decides the result.
    return setNagleAlgorithm(_nagle);
}

NetworkChannel::DescriptorUse::DescriptorUse(NetworkChannel& channel)
    : _channel(channel)
    , _descriptor(-1)
{
    std::lock_guard<std::mutex> guard(channel._useMutex);
    // Tested under the same mutex that close holds when it counts itself, so a use is either
    // counted before close waits or gets -1.
    if (channel._closers.load() != 0)
        return;
    _descriptor = channel._descriptor.load();
    if (_descriptor != -1)
        ++channel._uses;
}

NetworkChannel::DescriptorUse::~DescriptorUse()
{
    if (_descriptor == -1)
        return;
    std::lock_guard<std::mutex> guard(_channel._useMutex);
    // The last use wakes any close waiting for _uses to reach zero.
    if (--_channel._uses == 0)
        _channel._usesEnded.notify_all();
}

void NetworkChannel::close(bool graceful)
{
    // Decrements _closers on every way out, including an exception from onClosing or onClose, so
    // new uses are not refused for ever.
    struct Closer {
        std::atomic<i32>& closers;
        ~Closer() { --closers; }
    } closer {_closers};
    {
        std::unique_lock<std::mutex> uses(_useMutex);
        ++_closers;
        const i32 fd = _descriptor.load();
        // A call blocked on the socket would hold the close up until the peer sends: shutting
        // the socket down ends it now. The descriptor stays ours until the call is over.
        if (fd != -1 && _uses != 0)
            ::shutdown(fd, SHUT_RDWR);
        // The predicate also covers spurious wakeups.
        _usesEnded.wait(uses, [&] { return _uses == 0; });
    }
    {
        // Two closes may both get past the wait; the first under _lock closes, the second finds
        // isOpen false, so onClose runs once per socket.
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
            // Cleared before onClose, which therefore sees the channel closed.
            _descriptor = -1;
            onClose();
        }
    }
}

bool NetworkChannel::isOpen() const
{
    return _descriptor.load() != -1;
}

bool NetworkChannel::setPriority(i32 value)
{
    // The unsigned cast turns negatives into large values, so -1 (4294967295) and 7 both fail one
    // compare.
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
    // DSCP fills the upper six bits of the TOS byte: 46 gives 184.
    int tos = dscp << 2;
    if (::setsockopt(descriptor, IPPROTO_IP, IP_TOS, &tos, sizeof tos) != 0) {
        int nativeError = errno;
        // Sets the last error as well as throwing, for callers that read it.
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
    // -1 means never set, so nothing is applied.
    if (_priority != -1)
        setPriority(_priority);
    if (_dscp != -1)
        setDscp(_dscp);
}

} // namespace Tavo
