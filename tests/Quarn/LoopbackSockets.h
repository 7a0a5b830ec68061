#pragma once
// Small helpers for tests that talk over real loopback sockets (127.0.0.1 only, ports the system
// chooses).
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace Tavo::test {

// Owns a descriptor.
class ScopedFd {
public:
    explicit ScopedFd(int fd = -1)
        : _fd(fd)
    {
    }
    ScopedFd(ScopedFd&& other) noexcept
        : _fd(other.release())
    {
    }
    ScopedFd& operator=(ScopedFd&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    ~ScopedFd() { reset(); }
    int get() const { return _fd; }
    int release()
    {
        int fd = _fd;
        _fd = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (_fd >= 0)
            ::close(_fd);
        _fd = fd;
    }

private:
    int _fd;
};

inline sockaddr_in loopback(unsigned short port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A blocking listener on 127.0.0.1 at a port the system chooses.
inline ScopedFd listenOnLoopback(unsigned short& port, int backlog = 8)
{
    ScopedFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = loopback(0);
    if (fd.get() < 0 || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(fd.get(), backlog) != 0)
        return ScopedFd();
    socklen_t length = sizeof address;
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// A port on 127.0.0.1 that nothing listens on (it was bound a moment ago).
inline unsigned short closedLoopbackPort()
{
    unsigned short port = 0;
    listenOnLoopback(port);
    return port;
}

// True when fd shows one of events within ms.
inline bool waitFor(int fd, short events, int ms)
{
    pollfd entry {fd, events, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        int rc = ::poll(&entry, 1, left > 0 ? left : 0);
        if (rc > 0)
            return true;
        if (rc == 0 || errno != EINTR)
            return false;
    }
}

// Accepts one connection within ms, or -1.
inline ScopedFd acceptWithin(int listener, int ms)
{
    if (!waitFor(listener, POLLIN, ms))
        return ScopedFd();
    return ScopedFd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
}

// A blocking client connected to 127.0.0.1:port, or -1.
inline ScopedFd connectToLoopback(unsigned short port)
{
    ScopedFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = loopback(port);
    if (fd.get() < 0 || ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return ScopedFd();
    return fd;
}

// Serves one connection on 127.0.0.1 on its own thread: handler gets the accepted descriptor.
class LoopbackPeer {
public:
    explicit LoopbackPeer(std::function<void(int)> handler)
    {
        _listener = listenOnLoopback(_port);
        _thread = std::thread([this, handler] {
            ScopedFd peer = acceptWithin(_listener.get(), 10000);
            if (peer.get() >= 0)
                handler(peer.get());
        });
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;
    ~LoopbackPeer() { _thread.join(); }
    unsigned short port() const { return _port; }

private:
    unsigned short _port = 0;
    ScopedFd _listener;
    std::thread _thread;
};

} // namespace Tavo::test
