// Sending packets of 64 bytes to 64 KiB the way a session does (framed into a packet, copied
// into a session-sized send queue, handed out and written through the socket channel on
// loopback TCP) against raw send() of the same bytes in 256 KiB writes on the same connection.
// Each iteration moves about 4 MiB and waits until the peer has read all of it.
// FramedSend and FramedSendBurst report ratio_vs_raw: their time per byte over RawSend's for the
// same packet size.
#include "Quarn/Packet.h"
#include "Quarn/SocketAddress.h"
#include "Quarn/SocketChannel.h"
#include "Quarn/Wendle/SendQueue.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Tavo;

namespace {

constexpr u32 BYTES_PER_ITERATION = 4u << 20;
constexpr u32 RAW_WRITE = 256u << 10;
// A session context's main queue.
constexpr u32 MAIN_QUEUE_CAPACITY = 0x219000;

// A loopback connection: the channel sends, a thread on the accepted end reads everything.
class Loopback {
public:
    Loopback()
    {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), length) != 0
            || ::listen(_listener, 1) != 0
            || ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("loopback listener");
        _channel.open();
        if (!_channel.connect(SocketAddress(u"127.0.0.1", ntohs(address.sin_port))))
            throw std::runtime_error("loopback connect");
        _peer = ::accept(_listener, nullptr, nullptr);
        _reader = std::thread([this] {
            std::vector<char> sink(1 << 20);
            for (;;) {
                const ssize_t n = ::recv(_peer, sink.data(), sink.size(), 0);
                if (n <= 0)
                    break;
                _received.fetch_add(static_cast<u64>(n), std::memory_order_release);
            }
        });
    }
    ~Loopback()
    {
        _channel.close(true);
        _reader.join();
        ::close(_peer);
        ::close(_listener);
    }

    SocketChannel& channel() { return _channel; }
    void expect(u64 bytes) { _sent += bytes; }
    void waitDelivered()
    {
        while (_received.load(std::memory_order_acquire) < _sent)
            std::this_thread::yield();
    }

private:
    int _listener = -1;
    int _peer = -1;
    SocketChannel _channel;
    std::thread _reader;
    std::atomic<u64> _received {0};
    u64 _sent = 0;
};

Loopback& loopback()
{
    static Loopback connection;
    return connection;
}

// Seconds per byte of RawSend, by packet size.
std::map<u32, double>& rawCost()
{
    static std::map<u32, double> costs;
    return costs;
}

u32 packetsPerIteration(u32 packetSize)
{
    return std::max<u32>(1, BYTES_PER_ITERATION / packetSize);
}

void writeAll(SocketChannel& channel, Packet& packet)
{
    while (packet.remains() > 0) {
        if (channel.writeFrom(packet) <= 0)
            throw std::runtime_error("write failed");
    }
}

void drain(SocketChannel& channel, SendQueue& queue)
{
    i32 type;
    while (Packet* view = queue.frontPacket(type)) {
        writeAll(channel, *view);
        queue.pop(type);
    }
}

// burst false: each packet is written as soon as it is queued, as when the dispatcher is idle;
// true: the queue fills up before the dispatcher drains it, as behind a slow peer.
void framedSend(benchmark::State& state, bool burst)
{
    const u32 packetSize = static_cast<u32>(state.range(0));
    const u32 count = packetsPerIteration(packetSize);
    Loopback& link = loopback();
    SendQueue queue(MAIN_QUEUE_CAPACITY);
    Packet packet;
    const std::vector<u8> payload(packetSize - 8, 0x5A);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (u32 i = 0; i < count; ++i) {
            packet.begin(100 + i % 50, Packet::PTYPE_NEW);
            packet.write(payload.data(), static_cast<u32>(payload.size()));
            packet.finish(false);
            if (!queue.push(packet, 0, true)) {
                drain(link.channel(), queue);
                queue.push(packet, 0, true);
            }
            if (!burst)
                drain(link.channel(), queue);
        }
        drain(link.channel(), queue);
        link.expect(u64(count) * packetSize);
        link.waitDelivered();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double bytes = double(state.iterations()) * count * packetSize;
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    if (rawCost().count(packetSize))
        state.counters["ratio_vs_raw"] = (seconds / bytes) / rawCost()[packetSize];
}

// The same framing and queueing without the socket: what the framework adds per packet.
void FrameAndQueueOnly(benchmark::State& state)
{
    const u32 packetSize = static_cast<u32>(state.range(0));
    SendQueue queue(MAIN_QUEUE_CAPACITY);
    Packet packet;
    const std::vector<u8> payload(packetSize - 8, 0x5A);
    u32 i = 0;
    for (auto _ : state) {
        packet.begin(100 + i++ % 50, Packet::PTYPE_NEW);
        packet.write(payload.data(), static_cast<u32>(payload.size()));
        packet.finish(false);
        queue.push(packet, 0, true);
        i32 type;
        Packet* view = queue.frontPacket(type);
        benchmark::DoNotOptimize(view->buffer());
        queue.pop(type);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * packetSize);
}

void FramedSend(benchmark::State& state)
{
    framedSend(state, false);
}
void FramedSendBurst(benchmark::State& state)
{
    framedSend(state, true);
}

void RawSend(benchmark::State& state)
{
    const u32 packetSize = static_cast<u32>(state.range(0));
    const u32 count = packetsPerIteration(packetSize);
    Loopback& link = loopback();
    // The same bytes the framed run sends: the packets one after the other.
    std::vector<u8> bytes(u64(count) * packetSize, 0x5A);
    for (u32 i = 0; i < count; ++i) {
        u8* header = bytes.data() + u64(i) * packetSize;
        const u16 magic = Packet::MAGIC_KIND2;
        const u16 type = static_cast<u16>(100 + i % 50);
        const u32 length = packetSize - 8;
        std::memcpy(header, &magic, 2);
        std::memcpy(header + 2, &type, 2);
        std::memcpy(header + 4, &length, 4);
    }
    const int fd = link.channel().descriptor();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (u64 at = 0; at < bytes.size();) {
            const ssize_t n
                = ::send(fd, bytes.data() + at, std::min<u64>(RAW_WRITE, bytes.size() - at), MSG_NOSIGNAL);
            if (n <= 0)
                throw std::runtime_error("send failed");
            at += static_cast<u64>(n);
        }
        link.expect(bytes.size());
        link.waitDelivered();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double total = double(state.iterations()) * bytes.size();
    state.SetBytesProcessed(static_cast<int64_t>(total));
    rawCost()[packetSize] = seconds / total;
}

// Each raw run comes before the framed run of its size.
void registerAll()
{
    for (int64_t size : {64, 256, 1024, 4096, 16384, 65536}) {
        benchmark::RegisterBenchmark("RawSend", RawSend)->Arg(size)->UseRealTime();
        benchmark::RegisterBenchmark("FramedSend", FramedSend)->Arg(size)->UseRealTime();
        benchmark::RegisterBenchmark("FramedSendBurst", FramedSendBurst)->Arg(size)->UseRealTime();
        benchmark::RegisterBenchmark("FrameAndQueueOnly", FrameAndQueueOnly)->Arg(size);
    }
}

[[maybe_unused]] const int registered = (registerAll(), 0);

} // namespace
