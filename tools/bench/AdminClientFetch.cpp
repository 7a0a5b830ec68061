// The admin client fetching 100,000 system-log records in pages of 1,000 from the simulated
// recorder on loopback, the way the application does (read every record of a page, ask for the
// next page from inside the listener call, stop when the last time stamp repeats), against a bare
// socket loop that sends the same requests to the same recorder and reads the same reply bytes,
// one request/reply round per page as the client. PlainFetch only frames the replies;
// PlainFetchDecoded also copies every record out of its page, as the client's reader does.
// AdminClientFetch reports throughput_vs_plain and throughput_vs_decoded: its bytes per second
// over each baseline's.
#include "BareLogLink.h"
#include "DeviceClient/Marlix_AdminClient.h"
#include "SimRecorder/SimRecorder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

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

// Seconds per byte of each baseline: [0] framed only, [1] decoded.
double& plainSecondsPerByte(bool decode)
{
    static double value[2] = {0, 0};
    return value[decode ? 1 : 0];
}

void runPlain(benchmark::State& state, bool decode)
{
    BareLogLink link(recorder().port());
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
