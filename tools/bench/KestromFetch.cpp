// A fetch of 16 simulated recorders at once on loopback, 50,000 system-log records each in pages
// of 1,000, through the main controller and the program's own admin client into a new logs.db,
// against a bare prepared-insert loop writing the same rows (one transaction per site) in the
// same run. Counters of the fetch run: "vs_bare", its rate divided by the bare loop's (1.0: as
// fast), and "dispatcher_cpu", the admin client's dispatcher thread's CPU time as a share of the
// fetch's wall time.
#include "../tests/support/AppFetchTestKit.h"
#include "App/core/KestromController.h"
#include "App/core/MarlixAdminClientPort.h"
#include "App/core/TarnisNameService.h"
#include "FetchBenchKit.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Tavo;
using namespace Tavo::Kestrom;
using namespace Tavo::Kestrom::Testing;
using namespace Tavo::Sim;
using namespace Tavo::Sim::FetchBench;

namespace {

// Each of the kRecorders recorders serves kRecords records, so one fetch stores 16 × 50,000 =
// 800,000 rows. Both benchmarks report that figure as items, and BM_Fetch expects it in logs.db.
constexpr int kRecorders = 16;
constexpr u32 kRecords = 50000;

// Builds the recorders on the first call and shares them with every BM_Fetch iteration. The vector
// is allocated with new and never deleted, so the recorders keep serving until the process exits.
// If a recorder fails to start, the exception leaves the static uninitialized, and a later call
// builds the vector again.
std::vector<std::unique_ptr<SimRecorder>>& recorders()
{
    static std::vector<std::unique_ptr<SimRecorder>>* instance = [] {
        auto* all = new std::vector<std::unique_ptr<SimRecorder>>;
        // One script is shared by all the recorders, so each of them serves the same records.
        const auto records = script(kRecords);
        for (int r = 0; r < kRecorders; ++r) {
            auto recorder = std::make_unique<SimRecorder>();
            recorder->setSystemLog(records);
            recorder->setPageSize(kPageSize);
            if (!recorder->start())
                throw std::runtime_error("recorder");
            all->push_back(std::move(recorder));
        }
        return all;
    }();
    return *instance;
}

// Passes the controller's listener calls on and notes the thread they come from: the client's
// dispatcher.
class CpuNotingListener : public AdminClientListener {
public:
    // Must be called before the first callback arrives, because every forwarding method calls
    // _target without a null check.
    void setTarget(AdminClientListener* target) { _target = target; }
    void onConnected(i32 site, i32 userData) override
    {
        note();
        _target->onConnected(site, userData);
    }
    void onDisconnected(i32 site, i32 reason, i32 userData) override
    {
        note();
        _target->onDisconnected(site, reason, userData);
    }
    // Remote-status and event-log callbacks forward without noting. Only a connect, disconnect or
    // system-log callback captures the dispatcher's clock.
    void onRemoteStatus(i32 site) override { _target->onRemoteStatus(site); }
    void onSystemLogs(i32 site, u32 first, u32 count) override
    {
        note();
        _target->onSystemLogs(site, first, count);
    }
    void onEventLogs(i32 site, u32 first, u32 count) override { _target->onEventLogs(site, first, count); }

    // The dispatcher's CPU seconds so far; 0 before its first call.
    double dispatcherCpuSeconds() const
    {
        // _clock is written before the atomic store of _noted. A reader that sees true therefore
        // also sees the clock id.
        if (!_noted.load())
            return 0;
        timespec ts {};
        if (clock_gettime(_clock, &ts) != 0)
            return 0;
        // Converts the thread's CPU time to seconds. For example, 1 s and 250,000,000 ns gives
        // 1.25.
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    }

private:
    void note()
    {
        // Only the first successful call records the clock. If pthread_getcpuclockid fails, _noted
        // stays false and the next callback tries again.
        if (_noted.load())
            return;
        clockid_t id;
        if (pthread_getcpuclockid(pthread_self(), &id) == 0) {
            _clock = id;
            _noted.store(true);
        }
    }

    AdminClientListener* _target = nullptr;
    clockid_t _clock {};
    std::atomic<bool> _noted {false};
};

class NotingPort : public MarlixAdminClientPort {
public:
    void setListener(AdminClientListener* listener) override
    {
        noting.setTarget(listener);
        // A null listener is passed through as null rather than as noting. Passing noting would
        // send callbacks on to a null target.
        MarlixAdminClientPort::setListener(listener != nullptr ? &noting : nullptr);
    }
    CpuNotingListener noting;
};

// Written by BM_BareInsert and read by BM_Fetch. It stays 0, and vs_bare is left out, whenever
// BM_BareInsert has not run earlier in the process.
double bareSecondsPerFetch = 0;

void BM_BareInsert(benchmark::State& state)
{
    useUtc();
    const auto records = script(kRecords);
    double total = 0;
    for (auto _ : state) {
        // Creating the folder, opening the database and making the schema are kept out of the
        // measured time. Only the prepare, the inserts and the finalize are timed.
        state.PauseTiming();
        const std::string folder = freshFolder();
        sqlite3* db = nullptr;
        sqlite3_open_v2(
            (folder + "/logs.db").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db,
            "CREATE TABLE logs (num INTEGER PRIMARY KEY AUTOINCREMENT, id INTEGER NOT NULL, time INTEGER, "
            "data "
            "CHARACTER(32), sitename CHARACTER(64), address CHARACTER(64))",
            nullptr, nullptr, nullptr);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
            "INSERT INTO logs (num, id, time, data, sitename, address) VALUES(NULL,?,?,?,?,?)", -1, &stmt,
            nullptr);
        // One transaction per recorder, so each recorder's 50,000 inserts commit together. Passing
        // NULL for num lets AUTOINCREMENT number the rows.
        for (int recorder = 0; recorder < kRecorders; ++recorder) {
            const std::string name = "Recorder " + std::to_string(recorder);
            sqlite3_exec(db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
            for (u32 i = 0; i < kRecords; ++i) {
                sqlite3_bind_int64(stmt, 1, 10000 + static_cast<i64>(records[i].type));
                // Row i gets the time kMarch1 + i, so each recorder's rows lie one second apart.
                sqlite3_bind_int64(stmt, 2, kMarch1 + i);
                // SQLITE_STATIC makes SQLite use these pointers without copying them. records and
                // name both outlive every sqlite3_step that reads them.
                sqlite3_bind_text(stmt, 3, records[i].text.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(stmt, 4, name.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(stmt, 5, "127.0.0.1", -1, SQLITE_STATIC);
                sqlite3_step(stmt);
                sqlite3_reset(stmt);
            }
            sqlite3_exec(db, "END TRANSACTION", nullptr, nullptr, nullptr);
        }
        sqlite3_finalize(stmt);
        // Measured with its own clock, so only the timed part is summed. For example, runs of 2.1,
        // 2.0 and 1.9 s give bareSecondsPerFetch = 2.0.
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        sqlite3_close(db);
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    bareSecondsPerFetch = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecorders * kRecords);
}
BENCHMARK(BM_BareInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Fetch(benchmark::State& state)
{
    useUtc();
    auto& peers = recorders();
    const std::set<i32> ids {10001, 10002, 10003, 10004, 10005, 10006, 10007};
    double total = 0;
    double dispatcherCpu = 0;
    bool complete = true;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string folder = freshFolder();
        {
            TestUiQueue ui;
            RecordingView view;
            NotingPort admin;
            TarnisNameService names;
            TestClock clock;
            clock.set(kMarch1 + 86400);
            view.rangeFrom = kMarch1 - 3600;
            view.rangeTo = kMarch1 + 86400;
            KestromController controller(KestromController::Ports {admin, names, ui, clock,
                                             AppFolders {folder, folder + "/config.xml"}},
                view);
            KestromController::Timing timing;
            timing.destroyPause = std::chrono::milliseconds(0);
            controller.setTiming(timing);
            controller.start();
            std::vector<SiteInfo> sites;
            for (int recorder = 0; recorder < kRecorders; ++recorder)
                sites.push_back(recorderSite(recorder, peers[static_cast<std::size_t>(recorder)]->port()));
            {
                std::lock_guard lock(controller.configLoader().lock());
                controller.configLoader().configuration.sites = sites;
                controller.configLoader().configuration.filterIds = ids;
            }
            // The view gets the same sites and ids as the configuration, so the two agree.
            view.sites = sites;
            view.ids = ids;
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            // Timing runs from RetrieveNow until drainUntil sees "Done." or gives up after 10
            // minutes. A timeout sets complete to false, but its time is still counted.
            controller.handleMessage(AppMessage::RetrieveNow, 0);
            complete
                = ui.drainUntil([&] { return view.hasLine("Done."); }, std::chrono::minutes(10)) && complete;
            const double seconds
                = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.PauseTiming();
            total += seconds;
            // Dispatcher CPU seconds divided by the fetch's wall seconds. For example, 0.6 s of
            // CPU over a 2.0 s fetch adds 0.3.
            dispatcherCpu += admin.noting.dispatcherCpuSeconds() / seconds;
            controller.shutdown();
            // Runs the UI tasks left after shutdown before the stored rows are counted.
            ui.runPending();
            if (storedRows(folder + "/logs.db") != static_cast<i64>(kRecorders) * kRecords)
                complete = false;
        }
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    // Any failed iteration marks the whole benchmark as errored once the loop is over.
    if (!complete)
        state.SkipWithError("the fetch did not store every record");
    const double seconds = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecorders * kRecords);
    state.counters["dispatcher_cpu"] = dispatcherCpu / static_cast<double>(state.iterations());
    if (bareSecondsPerFetch > 0)
        state.counters["vs_bare"] = bareSecondsPerFetch / seconds;
}
BENCHMARK(BM_Fetch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
