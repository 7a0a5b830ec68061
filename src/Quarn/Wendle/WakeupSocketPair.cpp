/*
 * Implements the wakeup pair with every member taking _lock, so a signal from any thread and a
 * drain on the dispatcher thread see one consistent _pending flag. signal writes a byte only when
 * none is outstanding, and drain reads it back, so the read end is readable exactly while a wakeup
 * is pending.
 */
#include "Quarn/Wendle/WakeupSocketPair.h"

#include "Quarn/SocketException.h"
#include "ZelFoundation/ZelMutexGuard.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace Tavo {

WakeupSocketPair::WakeupSocketPair() = default;

WakeupSocketPair::~WakeupSocketPair()
{
    close();
}

void WakeupSocketPair::create()
{
    ZelMutexGuard guard(&_lock);
    if (_created)
        return;
    int ends[2] = {-1, -1};
    // A local pair rather than a loopback listener: nothing outside the process can reach it.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        throw SocketException::fromErrno(errno, "WakeupSocketPair::create");
    _readEnd = ends[0];
    _writeEnd = ends[1];
    _pending = false;
    _created = true;
}

void WakeupSocketPair::signal()
{
    ZelMutexGuard guard(&_lock);
    // A pending byte already keeps the read end readable, so a second signal adds nothing;
    // skipping it also keeps the nonblocking write from filling the pair's buffer.
    if (!_created || _pending)
        return;
    const unsigned char byte = kWakeupByte;
    ssize_t n;
    do {
        n = ::send(_writeEnd, &byte, 1, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    // When the send fails, _pending stays false and the next signal tries again.
    if (n == 1)
        _pending = true;
}

void WakeupSocketPair::drain()
{
    ZelMutexGuard guard(&_lock);
    if (!_created || !_pending)
        return;
    // Reads up to 64 bytes so that any leftover bytes are cleared as well; the socket is
    // nonblocking, so an empty pair returns at once.
    unsigned char bytes[64];
    ssize_t n;
    do {
        n = ::recv(_readEnd, bytes, sizeof bytes, 0);
    } while (n < 0 && errno == EINTR);
    // A read of zero or an error such as EAGAIN leaves _pending set, and the next drain tries
    // again.
    if (n > 0)
        _pending = false;
}

void WakeupSocketPair::close()
{
    ZelMutexGuard guard(&_lock);
    if (!_created)
        return;
    ::close(_readEnd);
    ::close(_writeEnd);
    // Resetting the ends and the flags lets a later create build a fresh pair.
    _readEnd = -1;
    _writeEnd = -1;
    _pending = false;
    _created = false;
}

bool WakeupSocketPair::isCreated() const
{
    ZelMutexGuard guard(&_lock);
    return _created;
}

bool WakeupSocketPair::isPending() const
{
    ZelMutexGuard guard(&_lock);
    return _pending;
}

int WakeupSocketPair::readDescriptor() const
{
    ZelMutexGuard guard(&_lock);
    return _readEnd;
}

} // namespace Tavo
