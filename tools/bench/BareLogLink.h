#pragma once
// A bare client of the simulated recorder's system log: blocking socket, hand-made request
// bytes, replies read whole, one request/reply round per page as the admin client does. The
// floor that the benchmarks hold the program's own fetch against.
#include "DeviceClient/SystemLogRecord.h"
#include "SimRecorder/SimWire.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace Tavo::Sim {

// Not thread-safe: one link per thread.
class BareLogLink {
public:
    // Connects to 127.0.0.1:port, then hello and login.
    explicit BareLogLink(u16 port)
    {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (_fd < 0)
            throw std::runtime_error("socket");
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(_fd);
            throw std::runtime_error("connect");
        }
        int one = 1;
        ::setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Standard hello: type 6, protocol 22000, "0100".
        send({0x0A, 0x10, 0, 0, 0, 0x14, 0x8C, 0x8C, 0x19, 6, 0, 0, 0, 0xF0, 0x55, 0, 0, '0', '1', '0', '0'});
        readPacket();
        // Legacy login 0 in kind 2: a 16-byte user field and ten password bytes.
        Bytes login {0x28, 0x36, 0, 0, 26, 0, 0, 0};
        login.resize(login.size() + 26, 0);
        send(login);
        readPacket();
    }
    ~BareLogLink() { ::close(_fd); }
    BareLogLink(const BareLogLink&) = delete;
    BareLogLink& operator=(const BareLogLink&) = delete;

    // One whole fetch, until a page's last time stamp repeats; the bytes read. decode: every
    // record is copied out of its page, as the client's reader does.
    u64 fetch(bool decode)
    {
        u64 bytes = 0;
        u32 lastTime = 0;
        int pages = 0;
        send(request(0, 1));
        for (;;) {
            const std::size_t n = readPacket();
            bytes += n;
            ++pages;
            const u32 count = u32At(8 + 4);
            const u32 last = count == 0 ? 0 : u32At(8 + 8 + (count - 1) * std::size_t(40));
            if (decode)
                decodePage(count);
            if (pages > 1 && last == lastTime)
                return bytes;
            lastTime = last;
            send(request(1, 0));
        }
    }

private:
    void decodePage(u32 count)
    {
        SystemLogRecord record;
        for (u32 i = 0; i < count && 8 + 8 + (i + 1) * std::size_t(40) <= _buffer.size(); ++i) {
            const std::size_t at = 8 + 8 + i * std::size_t(40);
            record.time = u32At(at);
            record.logType = u32At(at + 4);
            std::memcpy(record.text, _buffer.data() + at + 8, sizeof record.text);
            benchmark::DoNotOptimize(record);
        }
    }
    // 115: from 0, to 0, valueA, flag 0, valueB, three zero bytes.
    static Bytes request(u8 valueA, u8 valueB)
    {
        return {0x28, 0x36, 0x73, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, valueA, 0, 0, 0, 0, 0, 0, 0, valueB,
            0, 0, 0};
    }
    void send(const Bytes& bytes)
    {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::send(_fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                throw std::runtime_error("send");
            at += static_cast<std::size_t>(n);
        }
    }
    void readExactly(std::size_t at, std::size_t size)
    {
        if (_buffer.size() < at + size)
            _buffer.resize(at + size);
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::recv(_fd, _buffer.data() + at + got, size - got, 0);
            if (n <= 0)
                throw std::runtime_error("recv");
            got += static_cast<std::size_t>(n);
        }
    }
    // A kind-2 packet into _buffer; its whole length.
    std::size_t readPacket()
    {
        readExactly(0, 8);
        const u32 length = u32At(4);
        readExactly(8, length);
        return 8 + std::size_t(length);
    }
    u32 u32At(std::size_t at) const
    {
        return u32(_buffer[at]) | (u32(_buffer[at + 1]) << 8) | (u32(_buffer[at + 2]) << 16)
            | (u32(_buffer[at + 3]) << 24);
    }

    int _fd = -1;
    Bytes _buffer;
};

} // namespace Tavo::Sim
