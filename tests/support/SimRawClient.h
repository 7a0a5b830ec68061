#pragma once
// A raw loopback client for the tests of the simulated peers: it sends bytes made by hand and
// reads the replies back as bytes, with bounded waits, so nothing of the peers' own framing is
// reused to check them.
#include "ZelFoundation/ZelTypes.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace Tavo::test {

using RawBytes = std::vector<u8>;

class SimRawClient {
public:
    enum class End { Open, Closed, Reset };

    explicit SimRawClient(u16 port)
    {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (_fd >= 0 && ::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(_fd);
            _fd = -1;
        }
        int one = 1;
        if (_fd >= 0)
            ::setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    SimRawClient(const SimRawClient&) = delete;
    SimRawClient& operator=(const SimRawClient&) = delete;
    ~SimRawClient()
    {
        if (_fd >= 0)
            ::close(_fd);
    }

    bool connected() const { return _fd >= 0; }

    bool send(const RawBytes& bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Exactly count bytes, or fewer when the wait ends or the peer hangs up first.
    RawBytes read(std::size_t count, int ms = 5000)
    {
        RawBytes out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (out.size() < count) {
            if (!wait(deadline))
                break;
            u8 chunk[65536];
            const std::size_t want = std::min(count - out.size(), sizeof chunk);
            ssize_t n = ::recv(_fd, chunk, want, 0);
            if (n <= 0) {
                _end = n == 0 ? End::Closed : (errno == ECONNRESET ? End::Reset : End::Closed);
                break;
            }
            out.insert(out.end(), chunk, chunk + n);
        }
        return out;
    }

    // One kind-2 packet (8-byte header, then the payload it announces), whole.
    RawBytes readKind2(int ms = 5000)
    {
        RawBytes header = read(8, ms);
        if (header.size() < 8)
            return header;
        const u32 length = static_cast<u32>(header[4]) | (static_cast<u32>(header[5]) << 8)
            | (static_cast<u32>(header[6]) << 16) | (static_cast<u32>(header[7]) << 24);
        RawBytes payload = read(length, ms);
        header.insert(header.end(), payload.begin(), payload.end());
        return header;
    }

    // How the connection ends within ms: Open when nothing happens by then. Bytes that arrive
    // first are collected in `extra`.
    End waitForEnd(int ms, RawBytes* extra = nullptr)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (_end == End::Open && wait(deadline)) {
            u8 chunk[4096];
            ssize_t n = ::recv(_fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                if (extra != nullptr)
                    extra->insert(extra->end(), chunk, chunk + n);
                continue;
            }
            _end = n == 0 ? End::Closed : (errno == ECONNRESET ? End::Reset : End::Closed);
        }
        return _end;
    }

private:
    bool wait(std::chrono::steady_clock::time_point deadline)
    {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0)
                return false;
            pollfd entry {_fd, POLLIN, 0};
            int rc = ::poll(&entry, 1, static_cast<int>(left));
            if (rc > 0)
                return true;
            if (rc == 0 || errno != EINTR)
                return false;
        }
    }

    int _fd = -1;
    End _end = End::Open;
};

// Concatenation of byte pieces, for writing expected bytes in readable chunks.
inline RawBytes cat(std::initializer_list<RawBytes> parts)
{
    RawBytes out;
    for (const RawBytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// "28 36 65 00" → bytes; blanks between the pairs are optional.
inline RawBytes hex(const char* text)
{
    RawBytes out;
    auto nibble = [](char c) { return static_cast<u8>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10); };
    for (std::size_t i = 0; text[i] != 0;) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<u8>(nibble(text[i]) << 4 | nibble(text[i + 1])));
        i += 2;
    }
    return out;
}

// n bytes of value.
inline RawBytes fill(std::size_t n, u8 value = 0)
{
    return RawBytes(n, value);
}

// text's bytes, zero-padded to width.
inline RawBytes field(const char* text, std::size_t width)
{
    RawBytes out(text, text + std::strlen(text));
    out.resize(width, 0);
    return out;
}

} // namespace Tavo::test
