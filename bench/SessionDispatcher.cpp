// One select dispatcher serving 16 loopback sessions, each receiving a stream of 64 KiB packets
// framed the way sessions frame them (header, then payload), against a plain poll loop reading
// the same streams from 16 non-blocking sockets, one read of up to 64 KiB per ready socket and wait. Each
// iteration takes in 32 MiB. DispatcherSessions reports ratio_vs_plain (its throughput over the plain loop's)
// and both report cpu_ms_per_MiB, the reading thread's CPU time per MiB.
#include "Quarn/Packet.h"
#include "Quarn/SocketAddress.h"
#include "Quarn/SocketApiWrapper.h"
#include "Quarn/Wendle/SelectDispatcher.h"
#include "Quarn/Wendle/Session.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace Tavo;

namespace {

// Sixteen connections in both runs; it is also the listener's backlog.
constexpr int kSessions = 16;
// Payload of every fed packet. With the 8-byte header a packet is 65544 bytes, which is also the
// size of each plain recv buffer and of each session's receive packet.
constexpr u32 kPayload = 64u << 10;
constexpr u32 kHeader = 8;
// Summed over all sessions, this is about 512 packets of 65544 bytes per timed iteration.
constexpr u64 kBytesPerIteration = 32ull << 20;

// PlainPollLoop sets this as bytes per wall second. While it is still 0, as when the plain run has
// not run first, DispatcherSessions leaves ratio_vs_plain out.
double gPlainBytesPerSecond = 0;

// Reads any CPU-time clock as seconds. The return value of clock_gettime is not checked, so a
// failed read leaves now zeroed and gives 0.
double threadCpuSeconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The CPU clock of another thread of this process, by its system id.
clockid_t cpuClockOf(u32 tid)
{
    // The id is built from the thread id by bit operations alone, with no system call and no
    // thread handle. It is only ever passed to clock_gettime through threadCpuSeconds.
    return static_cast<clockid_t>((~static_cast<clockid_t>(tid) << 3) | 6);
}

// A listener on 127.0.0.1 at a port the system chooses.
int listenLoopback(u16& port)
{
    // Binding port 0 lets the system pick a free port. getsockname then reads the chosen one back
    // into address, and it goes out in host order through port.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, kSessions) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("loopback listener");
    port = ntohs(address.sin_port);
    return fd;
}

// Writes a stream of framed 64 KiB packets on each connection until stopped.
class Feeders {
public:
    // Takes ownership of fd, which the destructor shuts down and closes. Each fd gets its own
    // writer thread.
    void add(int fd)
    {
        _fds.push_back(fd);
        _threads.emplace_back([this, fd] {
            // One block of sixteen packets is built once per thread. Packet i has every payload
            // byte equal to i, so the block is 16 × 65544 = 1,048,704 bytes.
            std::vector<u8> packets;
            for (int i = 0; i < 16; ++i) {
                // The first four bytes are fixed and the last four are the payload length, low
                // byte first. 65536 gives 0x00, 0x00, 0x01, 0x00, which StreamSession reads back
                // at offset 4.
                const u8 header[kHeader] = {0x28, 0x36, 0x02, 0x01, u8(kPayload), u8(kPayload >> 8),
                    u8(kPayload >> 16), u8(kPayload >> 24)};
                packets.insert(packets.end(), header, header + kHeader);
                packets.resize(packets.size() + kPayload, u8(i));
            }
            // The flag is only checked between whole blocks, so a thread blocked in send is
            // released by the destructor's shutdown, not by the flag.
            while (!_stop.load(std::memory_order_relaxed)) {
                std::size_t at = 0;
                while (at < packets.size()) {
                    const ssize_t n = ::send(fd, packets.data() + at, packets.size() - at, MSG_NOSIGNAL);
                    // A send error or a closed peer ends the thread. MSG_NOSIGNAL turns a write to
                    // a closed peer into an error instead of SIGPIPE.
                    if (n <= 0)
                        return;
                    at += static_cast<std::size_t>(n);
                }
            }
        });
    }
    ~Feeders()
    {
        // The order is needed: set the flag, shut down to wake any send blocked on a full socket,
        // join, and only then close. That way no thread writes to a descriptor number already
        // closed and reused.
        _stop = true;
        for (int fd : _fds)
            ::shutdown(fd, SHUT_RDWR);
        for (auto& thread : _threads)
            thread.join();
        for (int fd : _fds)
            ::close(fd);
    }

private:
    std::atomic<bool> _stop {false};
    std::vector<int> _fds;
    std::vector<std::thread> _threads;
};

// Frames the stream: an 8-byte header, then its payload, and reads on at once.
class StreamSession : public Session {
public:
    // The receive packet holds one whole packet and is reused for every packet on this session.
    explicit StreamSession(std::atomic<u64>& counter)
        : _in(true, kHeader + kPayload)
        , _counter(counter)
    {
    }
    // Starts each packet by resetting the buffer and asking the context for exactly the 8 header
    // bytes. The context must already be set.
    void armHeader()
    {
        _in.reset();
        _in.setHeaderKind(Packet::PTYPE_NEW);
        _in.setPacketLength(kHeader);
        _inBody = false;
        _context.load()->receive(_in);
    }
    SessionContext* context() const { return _context.load(); }
    void setContext(SessionContext* context) override { _context = context; }
    void connectCompleted() override { armHeader(); }
    void connectionFailed() override { }
    void disconnected() override { }
    void errorOccurred(i32) override { }
    void sendComplete(i32, i32) override { }
    // On the first call it takes the payload length from offset 4 and asks for the rest of the
    // packet into the same buffer. On the second it counts the packet and arms the next header.
    bool receiveComplete(i32) override
    {
        if (!_inBody) {
            const u32 length = _in.readU32At(4);
            _in.setPacketLength(static_cast<i32>(kHeader + length));
            _inBody = true;
            _context.load()->receive(_in);
            return true;
        }
        // position() includes the header, so each packet adds 65544. Relaxed order suffices
        // because the counter is only read as a running total.
        _counter.fetch_add(_in.position(), std::memory_order_relaxed);
        armHeader();
        return true;
    }
    // The remaining hooks do nothing or give fixed answers: the session always reports Connected,
    // unreleased, with security mode 0.
    void handshakeCompleted() override { }
    void handshakeFailed() override { }
    void handshake2Completed() override { }
    void handshake2Failed() override { }
    bool isReleased() const override { return false; }
    SessionState state() const override { return SessionState::Connected; }
    i32 securityMode() const override { return 0; }
    i32 receiveState() const override { return 0; }
    i32 sendKind() const override { return _sendKind; }
    void setReleased(bool) override { }
    void setState(SessionState) override { }
    void setSecurityMode(i32) override { }
    void setReceiveState(i32) override { }
    void setSendKind(i32 kind) override { _sendKind = kind; }

private:
    Packet _in;
    std::atomic<u64>& _counter;
    // Atomic because it is set through setContext and read both by the callbacks and by context()
    // on the benchmark thread.
    std::atomic<SessionContext*> _context {nullptr};
    bool _inBody = false;
    i32 _sendKind = 0;
};

void PlainPollLoop(benchmark::State& state)
{
    u16 port = 0;
    const int listener = listenLoopback(port);
    std::vector<int> readers;
    Feeders feeders;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // connect blocks until the connection is made. Only then is the socket made non-blocking, so a
    // recv on a drained socket returns at once instead of stalling the loop.
    for (int i = 0; i < kSessions; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("connect");
        SocketApiWrapper::configureBlocking(fd, false);
        readers.push_back(fd);
        feeders.add(::accept(listener, nullptr, nullptr));
    }
    std::vector<pollfd> entries;
    for (int fd : readers)
        entries.push_back(pollfd {fd, POLLIN, 0});
    std::vector<u8> buffer(kHeader + kPayload);
    double seconds = 0;
    double cpu = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        u64 received = 0;
        // Bytes read past 32 MiB in the last pass are not carried over, and the reported bytes are
        // the target rather than the count read.
        while (received < kBytesPerIteration) {
            // A 3-second timeout or a failed poll just polls again.
            if (::poll(entries.data(), entries.size(), 3000) <= 0)
                continue;
            for (pollfd& entry : entries) {
                if ((entry.revents & POLLIN) == 0)
                    continue;
                // One recv per ready socket per poll. A return of 0 or -1, for example nothing
                // left on a non-blocking socket, adds nothing.
                const ssize_t n = ::recv(entry.fd, buffer.data(), buffer.size(), 0);
                if (n > 0)
                    received += static_cast<u64>(n);
            }
        }
        cpu += threadCpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double bytes = double(state.iterations()) * double(kBytesPerIteration);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    gPlainBytesPerSecond = bytes / seconds;
    // For example, 10 iterations with 0.16 s of CPU in all give 160 ms over 320 MiB, which is 0.5
    // ms per MiB.
    state.counters["cpu_ms_per_MiB"] = cpu * 1000.0 / (bytes / double(1 << 20));
    for (int fd : readers)
        ::close(fd);
    ::close(listener);
}

void DispatcherSessions(benchmark::State& state)
{
    // The sessions are created before the dispatcher and outlive it, since the dispatcher lives
    // only in the inner block.
    SocketApiWrapper::initialize();
    std::atomic<u64> received {0};
    std::vector<std::unique_ptr<StreamSession>> sessions;
    for (int i = 0; i < kSessions; ++i)
        sessions.push_back(std::make_unique<StreamSession>(received));
    u16 port = 0;
    const int listener = listenLoopback(port);
    // Declared outside the block, so the feeders keep writing until the dispatcher has stopped and
    // been destroyed.
    Feeders feeders;
    {
        SelectDispatcher dispatcher(kSessions, 0, ZelString(u"bench dispatcher"), 0x219000, 1024);
        if (!dispatcher.start())
            throw std::runtime_error("dispatcher start");
        for (auto& session : sessions) {
            // registerConnect must give the session its context, because the next line
            // dereferences it. Once the connect completes, connectCompleted arms the first header
            // read.
            if (!dispatcher.registerConnect(session.get(), 600000, 0))
                throw std::runtime_error("register");
            session->context()->connect(SocketAddress(ZelString(u"127.0.0.1"), port));
            // accept blocks until this session's connection reaches the listener.
            feeders.add(::accept(listener, nullptr, nullptr));
        }
        // CPU is taken from the dispatcher's worker thread, since it does the reading while this
        // thread only sleeps and checks the counter.
        const clockid_t workerClock = cpuClockOf(dispatcher.workerThreadId());
        double seconds = 0;
        double cpu = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = threadCpuSeconds(workerClock);
            // The sessions keep receiving between iterations, so the count already reached is the
            // baseline.
            const u64 target = received.load() + kBytesPerIteration;
            // Polling every 200 µs adds up to that much wall time per iteration but almost no
            // worker CPU.
            while (received.load(std::memory_order_relaxed) < target)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            cpu += threadCpuSeconds(workerClock) - cpuStart;
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        const double bytes = double(state.iterations()) * double(kBytesPerIteration);
        state.SetBytesProcessed(static_cast<int64_t>(bytes));
        state.counters["cpu_ms_per_MiB"] = cpu * 1000.0 / (bytes / double(1 << 20));
        if (gPlainBytesPerSecond > 0)
            state.counters["ratio_vs_plain"] = (bytes / seconds) / gPlainBytesPerSecond;
        dispatcher.stop();
    }
    ::close(listener);
}

} // namespace

// Registered first, so in the default order the plain run has set gPlainBytesPerSecond before
// DispatcherSessions reads it.
BENCHMARK(PlainPollLoop)->UseRealTime()->MinTime(2.0);
BENCHMARK(DispatcherSessions)->UseRealTime()->MinTime(2.0);
