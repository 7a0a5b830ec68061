// A fetch of 16 recorders at once, 50,000 system-log records each in pages of 1,000, through the
// main controller into a new logs.db, against a bare prepared-insert loop writing the same rows
// (one transaction per site) in the same run. The recorders are the scripted admin client of the
// tests, which reports from one dispatcher thread as the real client does. Counters of the fetch
// run: "vs_bare", its rate divided by the bare loop's (1.0: as fast), and "dispatcher_cpu", the
// dispatcher thread's CPU time as a share of the fetch's wall time.
#include "../tests/support/AppFetchTestKit.h"
#include "App/core/KestromController.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Tavo;
using namespace Tavo::Kestrom;
using namespace Tavo::Kestrom::Testing;

namespace {

constexpr int kRecorders = 16;
constexpr int kRecords = 50000;
constexpr int kPageSize = 1000;
const char* const kTexts[]
    = {"Disk 1", "Motion on camera 12", "Remote Login admin", "SCSI 2", "Video Loss 4"};

// A new temporary folder per call, so every fetch or insert pass starts without a logs.db.
std::string freshFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrom-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp");
    return pattern;
}

u32 recordTime(int i)
{
    // 2011-02-08 from 00:00:00, one record a second.
    return packTime(
        11, 2, 8, static_cast<u32>(i / 3600), static_cast<u32>(i / 60 % 60), static_cast<u32>(i % 60));
}

std::string host(int recorder)
{
    return "10.0.0." + std::to_string(recorder + 1);
}

// Builds 50 pages of 1,000 records; the i < kRecords bound would cut a last partial page short.
// Record ids cycle 1 to 7 and texts cycle by i % 5.
RecorderScript recorderScript()
{
    RecorderScript script;
    for (int first = 0; first < kRecords; first += kPageSize) {
        std::vector<SystemLogRecord> page;
        for (int i = first; i < first + kPageSize && i < kRecords; ++i)
            page.push_back(systemRecord(recordTime(i), 1 + static_cast<u32>(i % 7), kTexts[i % 5]));
        script.systemPages.push_back(std::move(page));
    }
    return script;
}

double bareSecondsPerFetch = 0;

void BM_BareInsert(benchmark::State& state)
{
    const RecorderScript script = recorderScript();
    // Rows are unpacked before timing: three bit fields of each packed time are weighted by 3600,
    // 60 and 1 onto a fixed base, giving one integer time per record.
    std::vector<std::pair<i64, std::string>> rows;
    for (const auto& page : script.systemPages)
        for (const auto& r : page)
            rows.emplace_back(
                1297123200 + (r.time >> 15 & 0x1F) * 3600 + (r.time >> 20 & 0x3F) * 60 + (r.time >> 26),
                std::string(r.text));
    double total = 0;
    for (auto _ : state) {
        // Creating the folder, database and table is kept out of both the framework's time and
        // total.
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
        // total runs from prepare to finalize: 16 transactions of 50,000 inserts, 800,000 rows.
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
            "INSERT INTO logs (num, id, time, data, sitename, address) VALUES(NULL,?,?,?,?,?)", -1, &stmt,
            nullptr);
        for (int recorder = 0; recorder < kRecorders; ++recorder) {
            const std::string name = "Recorder " + std::to_string(recorder);
            const std::string address = host(recorder);
            sqlite3_exec(db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                // Ids 10001 to 10007 follow i % 7, the same cycle as the scripted records' ids.
                sqlite3_bind_int64(stmt, 1, 10001 + static_cast<i64>(i % 7));
                sqlite3_bind_int64(stmt, 2, rows[i].first);
                // SQLITE_STATIC binds without a copy; the row, name and address strings stay alive
                // across each step.
                sqlite3_bind_text(stmt, 3, rows[i].second.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(stmt, 4, name.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(stmt, 5, address.c_str(), -1, SQLITE_STATIC);
                sqlite3_step(stmt);
                // reset lets the one prepared statement be reused for every row.
                sqlite3_reset(stmt);
            }
            sqlite3_exec(db, "END TRANSACTION", nullptr, nullptr, nullptr);
        }
        sqlite3_finalize(stmt);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Closing the database and removing the folder stay out of the measurements.
        state.PauseTiming();
        sqlite3_close(db);
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    // BM_Fetch, registered after this, reads the value; left at 0, the vs_bare counter is left
    // out.
    bareSecondsPerFetch = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecorders * kRecords);
}
BENCHMARK(BM_BareInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Fetch(benchmark::State& state)
{
    const RecorderScript script = recorderScript();
    double total = 0;
    double dispatcherCpu = 0;
    bool complete = true;
    // Each pass builds a whole controller over fakes in a fresh folder; only the span from
    // RetrieveNow to the view's "Done." line is timed.
    for (auto _ : state) {
        state.PauseTiming();
        const std::string folder = freshFolder();
        {
            TestUiQueue ui;
            RecordingView view;
            FakeAdminClient admin;
            FakeNameService names;
            TestClock clock;
            KestromController controller(KestromController::Ports {admin, names, ui, clock,
                                             AppFolders {folder, folder + "/config.xml"}},
                view);
            KestromController::Timing timing;
            timing.destroyPause = std::chrono::milliseconds(0);
            controller.setTiming(timing);
            controller.start();
            std::vector<SiteInfo> sites;
            for (int recorder = 0; recorder < kRecorders; ++recorder) {
                admin.script(host(recorder), script);
                SiteInfo site;
                site.siteId = ZelString(std::to_string(recorder + 1));
                site.siteName = ZelString("Recorder " + std::to_string(recorder));
                site.address = ZelString(host(recorder));
                site.adminPort = 8016;
                sites.push_back(site);
            }
            {
                // The configuration is changed under the loader's lock.
                std::lock_guard lock(controller.configLoader().lock());
                controller.configLoader().configuration.sites = sites;
                controller.configLoader().configuration.filterIds
                    = {10001, 10002, 10003, 10004, 10005, 10006, 10007};
            }
            view.sites = sites;
            view.ids = {10001, 10002, 10003, 10004, 10005, 10006, 10007};
            // The CPU baseline is taken just before timing resumes, so dispatcher_cpu covers the
            // fetch alone.
            const double cpuBefore = admin.dispatcherCpuSeconds();
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            controller.handleMessage(AppMessage::RetrieveNow, 0);
            // A pass that reaches the 10-minute limit marks the whole run incomplete; the AND
            // keeps later passes from clearing an earlier failure.
            complete
                = ui.drainUntil([&] { return view.hasLine("Done."); }, std::chrono::minutes(10)) && complete;
            const double seconds
                = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.PauseTiming();
            total += seconds;
            // Per-pass share of wall time, averaged below: 0.3 s of dispatcher CPU over a 1.2 s
            // fetch adds 0.25.
            dispatcherCpu += (admin.dispatcherCpuSeconds() - cpuBefore) / seconds;
            // Shutdown and the pending UI work run untimed, and the block closes before
            // remove_all, so the controller and fakes are destroyed before their folder goes.
            controller.shutdown();
            ui.runPending();
        }
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    if (!complete)
        state.SkipWithError("the fetch did not end");
    const double seconds = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecorders * kRecords);
    state.counters["dispatcher_cpu"] = dispatcherCpu / static_cast<double>(state.iterations());
    // Bare seconds over fetch seconds: 2 s against 4 s gives 0.5.
    if (bareSecondsPerFetch > 0)
        state.counters["vs_bare"] = bareSecondsPerFetch / seconds;
}
// Three iterations, in real time, because the fetch work runs on threads other than the
// benchmark's.
BENCHMARK(BM_Fetch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
