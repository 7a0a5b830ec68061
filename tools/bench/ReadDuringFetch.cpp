// View Logs while a fetch streams in: a load of the 50,000 rows committed before the fetch (the
// window's count and query on the window's own connection, into the page's model), once a second
// while one simulated recorder's records are fetched, against the same load with no fetch.
// The recorder is paced a page at a time so that its session lasts the chosen time.
//
//   bench_ReadDuringFetch [--runs N] [--records K] [--seconds S]
//       N runs (default 3), each with a fresh logs.db and controller; K records (default
//       1,000,000) served over about S seconds (default 12)
//
// A run's line: the fetch's seconds, the idle load's median ms, the loads before the fetch's
// commit (their number, median and longest ms, each over the idle median), and the loads that
// failed with their first cause. The last line gives the medians and ranges of the ratios over the runs.
#include "../tests/support/AppFetchTestKit.h"
#include "App/core/KestromApplication.h"
#include "App/core/KestromController.h"
#include "App/core/LogViewModel.h"
#include "App/core/MarlixAdminClientPort.h"
#include "App/core/SqliteArchiver.h"
#include "App/core/TarnisNameService.h"
#include "FetchBenchKit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace Tavo;
using namespace Tavo::Kestrom;
using namespace Tavo::Kestrom::Testing;
using namespace Tavo::Sim;
using namespace Tavo::Sim::FetchBench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr i32 kCommittedRows = 50000;
constexpr int kIdleLoads = 10;
constexpr u16 kSystemLogRequest = 115;
const std::set<i32> kIds {10001, 10002, 10003, 10004, 10005, 10006, 10007};

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

class FetchView : public RecordingView {
public:
    void showStatusLine(const ZelString& text) override
    {
        if (text.toUtf8() == "Done.")
            done = true;
    }
    bool done = false;
};

// The rows a fetch of another site committed earlier, stored by the program's own archiver.
bool commitEarlierSite(const std::string& path)
{
    SqliteArchiver archiver {ZelString(path)};
    SiteInfo site;
    site.siteName = u"Earlier recorder";
    site.address = u"127.0.0.2";
    if (!archiver.open() || !archiver.beginSite(site))
        return false;
    {
        SqliteArchiver::EntryRun run(archiver);
        const std::string texts[] = {kTexts[0], kTexts[1], kTexts[2], kTexts[3], kTexts[4]};
        for (i32 i = 0; i < kCommittedRows; ++i)
            if (!run.store(10000 + static_cast<i32>(recordType(static_cast<u32>(i))),
                    kMarch1 - kCommittedRows + i, texts[i % 5]))
                return false;
    }
    return archiver.commitSite();
}

struct Load {
    double ms = 0;
    bool ok = false;
    // The fetched site was committed before this load counted.
    bool afterCommit = false;
    std::string error;
};

// What the window does for a view of every row: count, then the rows into the page's model.
Load viewLoad(SqliteArchiver& archiver, LogViewModel& model, i64 fetchedRows = 0)
{
    Load load;
    const auto start = Clock::now();
    LogQueryFilter filter;
    const bool opened = archiver.open();
    model.beginView();
    const i32 count = opened ? archiver.count(filter) : -1;
    if (count > 0) {
        model.setExpectedRows(std::min(count, LogViewModel::kMaxRows));
        filter.limit = LogViewModel::kMaxRows;
        archiver.queryLocked(filter, &model);
    }
    load.ms = msSince(start);
    load.afterCommit = fetchedRows > 0 && count == kCommittedRows + fetchedRows;
    load.ok = count == kCommittedRows && model.rowCount() == kCommittedRows;
    if (!load.ok) {
        load.error = archiver.lastError().toUtf8();
        if (load.error.empty())
            load.error = "count " + std::to_string(count) + ", rows " + std::to_string(model.rowCount());
    }
    return load;
}

// Lets the recorder read one page request per tick: the session then lasts pages × tick.
class Pacer {
public:
    Pacer(SimRecorder& recorder, std::chrono::microseconds tick)
        : _thread([this, &recorder, tick](std::stop_token stop) {
            // The login and the first request go at once.
            while (!stop.stop_requested()
                && !recorder.waitForPacketsOfType(kSystemLogRequest, 1, std::chrono::milliseconds(50))) { }
            std::size_t seen = 1;
            auto next = Clock::now();
            while (!stop.stop_requested()) {
                recorder.pauseReading(true);
                next += tick;
                std::this_thread::sleep_until(next);
                recorder.pauseReading(false);
                while (!stop.stop_requested()
                    && !recorder.waitForPacketsOfType(
                        kSystemLogRequest, seen + 1, std::chrono::milliseconds(50))) { }
                ++seen;
            }
            recorder.pauseReading(false);
        })
    {
    }

private:
    std::jthread _thread;
};

struct RunResult {
    bool ok = false;
    double fetchSeconds = 0;
    double idleMs = 0;
    std::vector<double> duringMs;
    int failed = 0;
    std::string firstError;
};

RunResult runOnce(u32 records, double seconds)
{
    RunResult result;
    const std::string folder = freshFolder();
    const std::string path = folder + "/logs.db";
    if (!commitEarlierSite(path)) {
        result.firstError = "the earlier site could not be stored";
        return result;
    }

    SimRecorder recorder;
    recorder.setSystemLog(script(records));
    recorder.setPageSize(kPageSize);
    if (!recorder.start()) {
        result.firstError = "the recorder did not start";
        return result;
    }

    TestClock clock;
    clock.set(kMarch1 + 40 * 86400);
    TestUiQueue ui;
    FetchView view;
    MarlixAdminClientPort admin;
    TarnisNameService names;
    KestromController controller(
        KestromController::Ports {admin, names, ui, clock, AppFolders {folder, folder + "/config.xml"}},
        view);
    controller.start();
    const std::vector<SiteInfo> sites {recorderSite(0, recorder.port())};
    {
        std::lock_guard lock(controller.configLoader().lock());
        controller.configLoader().configuration.sites = sites;
        controller.configLoader().configuration.filterIds = kIds;
    }
    view.sites = sites;
    view.ids = kIds;
    view.rangeFrom = kMarch1 - 3600;
    view.rangeTo = kMarch1 + 40 * 86400;

    SqliteArchiver& window = controller.mainArchiver();
    LogViewModel model;
    std::vector<double> idle;
    // The first load warms the page cache, as any earlier view has; the others are a second
    // apart, as the loads during the fetch are.
    for (int i = 0; i <= kIdleLoads; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        const Load load = viewLoad(window, model);
        if (!load.ok) {
            result.firstError = "idle load: " + load.error;
            controller.shutdown();
            ui.runPending();
            std::filesystem::remove_all(folder);
            return result;
        }
        if (i > 0)
            idle.push_back(load.ms);
    }
    result.idleMs = median(idle);

    const auto pages = std::max<u32>(1, (records + kPageSize - 1) / kPageSize);
    const auto tick = std::chrono::microseconds(static_cast<i64>(seconds * 1e6 / pages));
    bool done = false;
    bool committed = false;
    {
        Pacer pacer(recorder, tick);
        const auto start = Clock::now();
        auto nextLoad = start + std::chrono::seconds(1);
        controller.handleMessage(AppMessage::RetrieveNow, 0);
        done = ui.drainUntil(
            [&] {
                if (!view.done && !committed && Clock::now() >= nextLoad) {
                    const Load load = viewLoad(window, model, records);
                    // A load that sees the fetched site comes after the fetch's commit.
                    committed = load.afterCommit;
                    if (!committed) {
                        result.duringMs.push_back(load.ms);
                        if (!load.ok && result.failed++ == 0)
                            result.firstError = load.error;
                    }
                    nextLoad += std::chrono::seconds(1);
                }
                return view.done;
            },
            std::chrono::minutes(10));
        result.fetchSeconds = msSince(start) / 1000.0;
    }
    controller.shutdown();
    ui.runPending();
    const i64 stored = storedRows(path);
    result.ok = done && stored == kCommittedRows + static_cast<i64>(records);
    if (!result.ok && result.firstError.empty())
        result.firstError = "the fetch stored " + std::to_string(stored) + " rows";
    std::filesystem::remove_all(folder);
    return result;
}

int usage()
{
    std::fprintf(stderr, "usage: bench_ReadDuringFetch [--runs N] [--records K] [--seconds S]\n");
    return 2;
}

int run(int argc, char** argv)
{
    int runs = 3;
    u32 records = 1000000;
    double seconds = 12;
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return usage();
        if (option == "--runs")
            runs = std::stoi(argv[i + 1]);
        else if (option == "--records")
            records = static_cast<u32>(std::stoul(argv[i + 1]));
        else if (option == "--seconds")
            seconds = std::stod(argv[i + 1]);
        else
            return usage();
    }
    if (runs < 1 || records < 1 || !(seconds > 0))
        return usage();

    std::printf("%u records over about %.0f s; a view of %d committed rows every second; ms\n", records,
        seconds, kCommittedRows);
    std::printf("%4s %9s %8s %6s %10s %9s %10s %9s %7s  %s\n", "run", "fetch_s", "idle_ms", "loads",
        "median_ms", "x_median", "longest_ms", "x_longest", "failed", "first failure");
    std::vector<double> medians, longest;
    bool ok = true;
    for (int r = 0; r < runs; ++r) {
        const RunResult result = runOnce(records, seconds);
        const double during = median(result.duringMs);
        const double most
            = result.duringMs.empty() ? 0 : *std::max_element(result.duringMs.begin(), result.duringMs.end());
        const double idle = result.idleMs > 0 ? result.idleMs : 1;
        std::printf("%4d %9.1f %8.1f %6zu %10.1f %9.2f %10.1f %9.2f %7d  %s\n", r + 1, result.fetchSeconds,
            result.idleMs, result.duringMs.size(), during, during / idle, most, most / idle, result.failed,
            result.firstError.c_str());
        std::fflush(stdout);
        ok = ok && result.ok && result.failed == 0;
        if (!result.duringMs.empty()) {
            medians.push_back(during / idle);
            longest.push_back(most / idle);
        }
    }
    if (!medians.empty())
        std::printf("over %zu run(s): x_median %.2f (%.2f-%.2f), x_longest %.2f (%.2f-%.2f)\n",
            medians.size(), median(medians), *std::min_element(medians.begin(), medians.end()),
            *std::max_element(medians.begin(), medians.end()), median(longest),
            *std::min_element(longest.begin(), longest.end()),
            *std::max_element(longest.begin(), longest.end()));
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    useUtc();
    KestromApplication::initializeLibraries();
    int rc = 1;
    try {
        rc = run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_ReadDuringFetch: %s\n", e.what());
    }
    KestromApplication::releaseLibraries();
    return rc;
}
