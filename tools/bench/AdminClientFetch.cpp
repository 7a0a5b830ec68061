// The admin client fetching 100,000 system-log records in pages of 1,000 from the simulated
// recorder on loopback, the way the application does (read every record of a page, ask for the
// next page from inside the listener call, stop when the last time stamp repeats), against a bare
// socket loop that sends the same requests to the same recorder and reads the same reply bytes,
// one request/reply round per page as the client. PlainFetch only frames the replies;
// PlainFetchDecoded also copies every record out of its page, as the client's reader does.
// AdminClientFetch reports throughput_vs_plain and throughput_vs_decoded: its bytes per second
// over each baseline's.
#include "DeviceClient/Marlix_AdminClient.h"
#include "SimRecorder/SimRecorder.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

using namespace Tavo;
using namespace Tavo::Sim;

namespace {

constexpr u32 kRecords = 100000;
constexpr u32 kPageSize = 1000;

std::vector<SimSystemLogRecord> script()
{
    std::vector<SimSystemLogRecord> records;
    records.reserve(kRecords);
    for (u32 i = 0; i < kRecords; ++i) {
        // Distinct packed times: day, hour, minute and second of 2024-03.
        const u32 s = i % 60, m = (i / 60) % 60, h = (i / 3600) % 24, d = 1 + i / 86400;
        records.push_back({24u | (3u << 6) | (d << 10) | (h << 15) | (m << 20) | (s << 26), i % 200,
            "record " + std::to_string(i)});
    }
    return records;
}

SimRecorder& recorder()
{
    static SimRecorder* instance = [] {
        auto* r = new SimRecorder;
        r->setSystemLog(script());
        r->setPageSize(kPageSize);
        if (!r->start())
            throw std::runtime_error("recorder");
        return r;
    }();
    return *instance;
}

class FetchListener : public AdminClientListener {
public:
    explicit FetchListener(Marlix_AdminClient& client)
        : _client(client)
    {
    }
    void onConnected(i32, i32) override
    {
        signal([&] { _connected = true; });
    }
    void onSystemLogs(i32 site, u32, u32 count) override
    {
        SystemLogRecord record;
        u32 last = 0;
        for (u32 i = 0; i < count; ++i)
            if (_client.getSystemLogRecord(site, i, record))
                last = record.time;
        _bytes += 8 + 8 + u64(count) * 40;
        ++_pages;
        if (_pages > 1 && last == _lastTime) {
            signal([&] { _done = true; });
            return;
        }
        _records += count;
        _lastTime = last;
        _client.requestSystemLog(site, 0, 0, 1, 0, 0);
    }
    void start()
    {
        std::lock_guard<std::mutex> guard(_lock);
        _done = false;
        _pages = 0;
        _records = 0;
        _bytes = 0;
        _lastTime = 0;
    }
    void waitConnected()
    {
        std::unique_lock<std::mutex> guard(_lock);
        if (!_changed.wait_for(guard, std::chrono::seconds(10), [&] { return _connected; }))
            throw std::runtime_error("no login");
    }
    void waitDone()
    {
        std::unique_lock<std::mutex> guard(_lock);
        if (!_changed.wait_for(guard, std::chrono::seconds(60), [&] { return _done; }))
            throw std::runtime_error("fetch stalled");
    }
    u32 records() const { return _records; }
    u64 bytes() const { return _bytes; }

private:
    template <class F> void signal(F f)
    {
        {
            std::lock_guard<std::mutex> guard(_lock);
            f();
        }
        _changed.notify_all();
    }

    Marlix_AdminClient& _client;
    std::mutex _lock;
    std::condition_variable _changed;
    bool _connected = false;
    bool _done = false;
    // Dispatcher thread only between start and waitDone.
    int _pages = 0;
    u32 _records = 0;
    u64 _bytes = 0;
    u32 _lastTime = 0;
};

// A bare client: blocking socket, hand-made request bytes, replies read whole.
class BareLink {
public:
    BareLink()
    {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(recorder().port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("connect");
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
    ~BareLink() { ::close(_fd); }

    // One whole fetch; the bytes read. decode: every record is copied out of its page.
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
            const u32 last = count == 0 ? 0 : u32At(8 + 8 + (count - 1) * 40);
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

// Seconds per byte of each baseline: [0] framed only, [1] decoded.
double& plainSecondsPerByte(bool decode)
{
    static double value[2] = {0, 0};
    return value[decode ? 1 : 0];
}

void runPlain(benchmark::State& state, bool decode)
{
    BareLink link;
    double seconds = 0;
    u64 bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bytes += link.fetch(decode);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    plainSecondsPerByte(decode) = seconds / double(bytes);
}

void PlainFetch(benchmark::State& state)
{
    runPlain(state, false);
}

void PlainFetchDecoded(benchmark::State& state)
{
    runPlain(state, true);
}

void AdminClientFetch(benchmark::State& state)
{
    Marlix_AdminClient client;
    FetchListener listener(client);
    client.setListener(&listener);
    if (!client.open(4, 0, 8201, nullptr, VersionInfo::programVersion(), 30000))
        throw std::runtime_error("open");
    RemoteSiteInfo site;
    const VersionInfo expected(6, 22000, u"0100", 0);
    site.set(u"Remote Site", u"127.0.0.1", u"admin", u"abc", recorder().port(), 0, 0, u"", 10088, 0, 0, 8300,
        1, &expected, 0);
    const i32 index = client.connect(site, 0);
    listener.waitConnected();
    double seconds = 0;
    u64 bytes = 0;
    for (auto _ : state) {
        listener.start();
        const auto start = std::chrono::steady_clock::now();
        client.requestSystemLog(index, 0, 0, 0, 1, 0);
        listener.waitDone();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (listener.records() != kRecords)
            state.SkipWithError("records lost");
        bytes += listener.bytes();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["records"] = listener.records();
    for (const bool decode : {false, true}) {
        if (plainSecondsPerByte(decode) > 0)
            state.counters[decode ? "throughput_vs_decoded" : "throughput_vs_plain"]
                = plainSecondsPerByte(decode) / (seconds / double(bytes));
    }
    client.close();
}

BENCHMARK(PlainFetch)->UseRealTime()->MinTime(2.0);
BENCHMARK(PlainFetchDecoded)->UseRealTime()->MinTime(2.0);
BENCHMARK(AdminClientFetch)->UseRealTime()->MinTime(2.0);

} // namespace
