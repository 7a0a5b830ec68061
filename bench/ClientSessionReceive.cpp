// A client session receiving a long run of 64 KiB packets on loopback through the whole stack
// (the dispatcher's worker, the session context, the receive machine, the facade and an
// analyzer that counts what it is handed) against a plain recv loop of the same bytes on a
// connection of its own. Each iteration moves 128 packets (8 MiB and their headers).
// StackReceive reports throughput_vs_plain: its bytes per second over PlainReceive's.
#include "Quarn/Ostrel/ClientFacade.h"
#include "Quarn/Ostrel/ClientSessionAnalyzer.h"
#include "Quarn/Packet.h"
#include "Quarn/Wendle/SelectDispatcher.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Tavo;

namespace {

// One run is 128 packets of 8 header bytes plus 65,536 payload bytes, so 128 x 65,544 = 8,389,632
// bytes per oneRun.
constexpr u32 kPayload = 64u << 10;
constexpr u32 kPackets = 128;
constexpr u32 kHeader = 8;

// Every packet gets the same header, and each payload byte of packet i holds i.
std::vector<u8> packetRun()
{
    std::vector<u8> bytes;
    bytes.reserve(std::size_t(kPackets) * (kHeader + kPayload));
    for (u32 i = 0; i < kPackets; ++i) {
        const u8 header[kHeader] = {0x28, 0x36, 0xF4, 0x01, 0x00, 0x00, 0x01, 0x00};
        bytes.insert(bytes.end(), header, header + kHeader);
        bytes.insert(bytes.end(), kPayload, static_cast<u8>(i));
    }
    return bytes;
}

// Loops until every byte is accepted and steps past partial sends; MSG_NOSIGNAL makes a closed
// peer an error return instead of SIGPIPE, and any zero or negative result throws.
void sendAll(int fd, const u8* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            throw std::runtime_error("send failed");
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Reads and discards exactly size bytes; a peer close (recv returning 0) or an error throws.
void receiveExactly(int fd, std::size_t size)
{
    std::vector<u8> sink(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::recv(fd, sink.data() + got, size - got, 0);
        if (n <= 0)
            throw std::runtime_error("recv failed");
        got += static_cast<std::size_t>(n);
    }
}

// A listener on 127.0.0.1 at a port the system chooses.
int listenLoopback(u16& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // sin_port stays 0 from the value-initialisation, so bind picks a free port, and getsockname
    // then reads that port back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("listener");
    port = ntohs(address.sin_port);
    return fd;
}

// Sends the packet run once for every go().
class Writer {
public:
    // _thread is the last member, so loop starts only after the mutex, condition variable and
    // counters it uses are constructed.
    explicit Writer(int fd)
        : _fd(fd)
        , _run(packetRun())
        , _thread([this] { loop(); })
    {
    }
    // Stop is set under the mutex so the waiting thread cannot miss it; the socket, which the
    // Writer owns, is closed only after the join.
    ~Writer()
    {
        {
            std::lock_guard<std::mutex> guard(_mutex);
            _stop = true;
        }
        _changed.notify_all();
        _thread.join();
        ::close(_fd);
    }
    // Each call asks for one more run; calls made during a run queue up, because loop compares the
    // runs it has done against the runs wanted.
    void go()
    {
        {
            std::lock_guard<std::mutex> guard(_mutex);
            ++_wanted;
        }
        _changed.notify_all();
    }
    std::size_t runSize() const { return _run.size(); }

private:
    void loop()
    {
        u64 done = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> guard(_mutex);
                // Stop wins over pending runs, so destruction sends none of the runs still wanted.
                _changed.wait(guard, [&] { return _stop || _wanted > done; });
                if (_stop)
                    return;
            }
            sendAll(_fd, _run.data(), _run.size());
            ++done;
        }
    }

    int _fd;
    std::vector<u8> _run;
    std::mutex _mutex;
    std::condition_variable _changed;
    u64 _wanted = 0;
    bool _stop = false;
    std::thread _thread;
};

// Counts the packets the session hands over.
class CountingAnalyzer : public ClientSessionAnalyzer {
public:
    // The release increment pairs with the acquire load in the predicate of waitFor.
    bool analyze(i32, Packet& packet, CommonFacade&) override
    {
        _bytes.fetch_add(packet.remains(), std::memory_order_relaxed);
        // Notifies under the mutex so a waiter between its predicate check and its wait cannot
        // miss the wakeup; _target starts at the maximum, so nothing notifies before waitFor sets
        // a target.
        if (_count.fetch_add(1, std::memory_order_release) + 1 >= _target.load(std::memory_order_acquire)) {
            std::lock_guard<std::mutex> guard(_mutex);
            _changed.notify_all();
        }
        return true;
    }
    // Builds a login of 26 zero bytes; Stack's scripted peer reads exactly 8 + 26 bytes for it.
    bool buildLegacyLogin(Packet& packet, const LoginCredentials&, u8 headerKind) override
    {
        packet.begin(0, headerKind);
        packet.fill(0, 26);
        packet.finish(false);
        return true;
    }
    // The count is never reset, so callers pass the running total of packets expected, not one
    // run's share.
    void waitFor(u64 target)
    {
        _target = target;
        std::unique_lock<std::mutex> guard(_mutex);
        _changed.wait(guard, [&] { return _count.load(std::memory_order_acquire) >= target; });
    }
    u64 count() const { return _count.load(); }

private:
    std::atomic<u64> _count {0};
    std::atomic<u64> _bytes {0};
    std::atomic<u64> _target {~u64(0)};
    std::mutex _mutex;
    std::condition_variable _changed;
};

class BenchClient : public ClientFacade {
public:
    explicit BenchClient(Dispatcher& dispatcher)
        : ClientFacade(1, &dispatcher, 600000)
    {
    }
    ~BenchClient() override { close(); }
    CountingAnalyzer analyzer;
    std::atomic<bool> loggedIn {false};
    // Returns the same analyzer for any version, so every packet of the session reaches it.
    ClientSessionAnalyzer* packetAnalyzerForVersion(const VersionInfo&) override { return &analyzer; }
    // Stack's constructor spins on loggedIn until this callback sets it.
    void onSessionConnected(i32, i32) override { loggedIn = true; }
    void onSessionClosed(i32, i32, i32) override { }
};

// The client stack logged in to a scripted peer that then streams packet runs.
class Stack {
public:
    // The handshake runs in a fixed order: listen, open and connect the client, accept, consume
    // its 21-byte first message, reply, read the login, accept it, and wait for the session
    // callback; only then does the Writer start on the peer socket, so packet runs never mix with
    // the handshake.
    Stack()
        : _dispatcher(1, 0, ZelString(u"bench client"), 0x10000, 1024)
        , _client(_dispatcher)
    {
        u16 port = 0;
        const int listener = listenLoopback(port);
        if (!_client.open())
            throw std::runtime_error("open");
        const ConnectInfo info(
            u"127.0.0.1", port, u"admin", u"abc", VersionInfo(6, 1234, u"0100", 0), 0, 0, 0, 0, 0);
        if (_client.connect(info, 0) < 0)
            throw std::runtime_error("connect");
        const int peer = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        receiveExactly(peer, 21);
        const u8 reply[] = {0x28, 0x36, 0x14, 0x00, 0x10, 0x00, 0x00, 0x00, 0x14, 0x8C, 0x8C, 0x19, 0x0A,
            0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, '0', '1', '0', '0'};
        sendAll(peer, reply, sizeof reply);
        receiveExactly(peer, 8 + 26);
        const u8 accepted[] = {0x28, 0x36, 0x03, 0x00, 0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00};
        sendAll(peer, accepted, sizeof accepted);
        while (!_client.loggedIn.load())
            std::this_thread::yield();
        _writer = std::make_unique<Writer>(peer);
    }
    // Each run raises the expected total by 128 and blocks until the analyzer has counted that
    // many packets.
    void oneRun()
    {
        _expected += kPackets;
        _writer->go();
        _client.analyzer.waitFor(_expected);
    }
    std::size_t runSize() const { return _writer->runSize(); }

private:
    // Declaration order matters: the client is built on the dispatcher and destroyed before it,
    // and the Writer, declared last, stops its thread and closes the peer first.
    SelectDispatcher _dispatcher;
    BenchClient _client;
    std::unique_ptr<Writer> _writer;
    u64 _expected = 0;
};

// The same bytes read by a plain loop.
class Plain {
public:
    // connect completes against the listener's backlog before accept is called; the accepted
    // socket goes to the Writer, which closes it.
    Plain()
    {
        u16 port = 0;
        const int listener = listenLoopback(port);
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("connect");
        _writer = std::make_unique<Writer>(::accept(listener, nullptr, nullptr));
        ::close(listener);
        _buffer.resize(kPayload);
    }
    // The Writer goes first, so its thread is joined and its end closed before this side's socket
    // closes.
    ~Plain()
    {
        _writer.reset();
        ::close(_fd);
    }
    // Drains exactly one run's bytes, at most 64 KiB per recv, and discards them.
    void oneRun()
    {
        _writer->go();
        std::size_t left = _writer->runSize();
        while (left > 0) {
            const ssize_t n = ::recv(_fd, _buffer.data(), std::min(left, _buffer.size()), 0);
            if (n <= 0)
                throw std::runtime_error("recv failed");
            left -= static_cast<std::size_t>(n);
        }
    }
    std::size_t runSize() const { return _writer->runSize(); }

private:
    int _fd = -1;
    std::unique_ptr<Writer> _writer;
    std::vector<u8> _buffer;
};

// PlainReceive writes this and StackReceive reads it; if PlainReceive has not run it stays 0 and
// the ratio is left out.
double& plainSecondsPerByte()
{
    static double value = 0;
    return value;
}

// Only oneRun is timed, and the result is seconds per byte: 0.5 s over 8,389,632 bytes gives about
// 6e-8.
template <class Link> double measure(benchmark::State& state, Link& link)
{
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        link.oneRun();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double bytes = double(state.iterations()) * double(link.runSize());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    return seconds / bytes;
}

void PlainReceive(benchmark::State& state)
{
    Plain link;
    plainSecondsPerByte() = measure(state, link);
}

void StackReceive(benchmark::State& state)
{
    Stack link;
    const double perByte = measure(state, link);
    // Plain seconds per byte over the stack's is the stack's throughput as a share of plain: 2e-9
    // against 4e-9 gives 0.5.
    if (plainSecondsPerByte() > 0)
        state.counters["throughput_vs_plain"] = plainSecondsPerByte() / perByte;
}

// Real time is used because the work runs on the Writer and dispatcher threads, not on the
// benchmark thread; PlainReceive is registered first, so its figure exists when StackReceive runs.
BENCHMARK(PlainReceive)->UseRealTime()->MinTime(2.0);
BENCHMARK(StackReceive)->UseRealTime()->MinTime(2.0);

} // namespace
