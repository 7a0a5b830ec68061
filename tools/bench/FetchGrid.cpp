// The controller's fetch over a grid of recorders × records, each cell against the slower of two
// floors measured in the same run: a bare insert of the same rows into the same table in one
// transaction, and a bare socket loop that fetches the same pages from the same simulated
// recorders with as many sessions at once as the controller opens. Every measurement runs in a
// child process of its own (this program again), so its peak RSS is its own; the recorders stay
// in the parent.
//
//   bench_FetchGrid                    a short run: 1 and 4 recorders × 10,000 records, once
//   bench_FetchGrid --grid [--runs N]  recorders {1, 4, 16, 64} × records {10,000, 100,000}, then
//                                      1 × 1,000,000; N runs per cell (default 3), medians
//   bench_FetchGrid --cell R K [--runs N]
//                                      one cell: R recorders × K records, N runs (default 3)
//   bench_FetchGrid --idle [SECONDS]   a started controller with no fetch for SECONDS (default
//                                      60): its process CPU time ÷ wall time, in % of a core
//
// A grid line: recorders, records, the fetch's, the insert's and the socket loop's milliseconds,
// "limit" = fetch ÷ max(insert, socket) (the median of the runs' ratios, each run's three
// measured back to back), "range" = the lowest and highest of those ratios, and the peak RSS in
// MiB of the fetch, the insert and the idle program (a started controller, no fetch).
#include "../tests/support/AppFetchTestKit.h"
#include "App/core/AppClock.h"
#include "App/core/KestromApplication.h"
#include "App/core/KestromController.h"
#include "App/core/MarlixAdminClientPort.h"
#include "App/core/SqliteArchiver.h"
#include "App/core/TarnisNameService.h"
#include "BareLogLink.h"
#include "FetchBenchKit.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

using namespace Tavo;
using namespace Tavo::Kestrom;
using namespace Tavo::Kestrom::Testing;
using namespace Tavo::Sim;
using namespace Tavo::Sim::FetchBench;
using Clock = std::chrono::steady_clock;

namespace {

const std::set<i32> kIds {10001, 10002, 10003, 10004, 10005, 10006, 10007};
constexpr auto kChildDeadline = std::chrono::minutes(15);

// What a child reports on its one output line.
struct Measure {
    bool ok = false;
    double ms = 0;
    double peakMiB = 0;
    double cpuPercent = 0;
};

double peakRssMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void report(const Measure& m)
{
    std::printf("%d %.3f %.3f %.5f\n", m.ok ? 1 : 0, m.ms, m.peakMiB, m.cpuPercent);
}

// Keeps no status lines: a window shows them and lets them go.
class FetchView : public RecordingView {
public:
    void showStatusLine(const ZelString& text) override
    {
        if (text.toUtf8() == "Done.")
            done = true;
    }
    bool done = false;
};

// ---- children ------------------------------------------------------------------------------

// The program's controller with the real admin client, started as the program starts it.
struct StartedController {
    explicit StartedController(const AppClock& clock)
        : folder(freshFolder())
        , controller(
              KestromController::Ports {admin, names, ui, clock, AppFolders {folder, folder + "/config.xml"}},
              view)
    {
        controller.start();
    }
    ~StartedController()
    {
        controller.shutdown();
        ui.runPending();
        std::filesystem::remove_all(folder);
    }

    std::string folder;
    TestUiQueue ui;
    FetchView view;
    MarlixAdminClientPort admin;
    TarnisNameService names;
    KestromController controller;
};

Measure childFetch(u32 records, const std::vector<u16>& ports)
{
    TestClock clock;
    clock.set(kMarch1 + 40 * 86400);
    StartedController app(clock);
    std::vector<SiteInfo> sites;
    for (std::size_t i = 0; i < ports.size(); ++i)
        sites.push_back(recorderSite(static_cast<int>(i), ports[i]));
    {
        std::lock_guard lock(app.controller.configLoader().lock());
        app.controller.configLoader().configuration.sites = sites;
        app.controller.configLoader().configuration.filterIds = kIds;
    }
    app.view.sites = sites;
    app.view.ids = kIds;
    app.view.rangeFrom = kMarch1 - 3600;
    app.view.rangeTo = kMarch1 + 40 * 86400;

    Measure m;
    const auto start = Clock::now();
    app.controller.handleMessage(AppMessage::RetrieveNow, 0);
    const bool done = app.ui.drainUntil([&] { return app.view.done; }, kChildDeadline);
    m.ms = msSince(start);
    m.peakMiB = peakRssMiB();
    m.ok = done
        && storedRows(app.folder + "/logs.db") == static_cast<i64>(ports.size()) * static_cast<i64>(records);
    return m;
}

Measure childInsert(int recorders, u32 records)
{
    const std::string folder = freshFolder();
    const std::string path = folder + "/logs.db";
    // The program's archiver makes the file and its table, so the file carries whatever it sets.
    {
        SqliteArchiver archiver {ZelString(path)};
        SiteState none;
        if (!archiver.open() || !archiver.archive(none))
            return {};
    }
    Measure m;
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_exec(db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db,
               "INSERT INTO logs (num, id, time, data, sitename, address) VALUES(NULL,?,?,?,?,?)", -1, &stmt,
               nullptr)
            == SQLITE_OK;
    // Texts go in with their terminating zero, as the program stores them.
    for (int r = 0; ok && r < recorders; ++r) {
        const std::string name = "Recorder " + std::to_string(r);
        sqlite3_bind_text(stmt, 4, name.c_str(), static_cast<int>(name.size() + 1), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 5, "127.0.0.1", 10, SQLITE_STATIC);
        for (u32 i = 0; ok && i < records; ++i) {
            const char* text = kTexts[i % 5];
            sqlite3_bind_int64(stmt, 1, 10000 + static_cast<i64>(recordType(i)));
            sqlite3_bind_int64(stmt, 2, kMarch1 + i);
            sqlite3_bind_text(stmt, 3, text, static_cast<int>(std::strlen(text) + 1), SQLITE_STATIC);
            ok = sqlite3_step(stmt) == SQLITE_DONE;
            sqlite3_reset(stmt);
        }
    }
    sqlite3_finalize(stmt);
    ok = ok && sqlite3_exec(db, "END TRANSACTION", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    m.ms = msSince(start);
    m.peakMiB = peakRssMiB();
    m.ok = ok && storedRows(path) == static_cast<i64>(recorders) * static_cast<i64>(records);
    std::filesystem::remove_all(folder);
    return m;
}

Measure childSocket(u32 records, const std::vector<u16>& ports)
{
    const std::size_t sessions
        = std::min(ports.size(), static_cast<std::size_t>(KestromController::kMaxOpenSessions));
    std::atomic<std::size_t> next {0};
    std::atomic<u64> bytes {0};
    std::atomic<bool> failed {false};
    Measure m;
    const auto start = Clock::now();
    {
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < sessions; ++t)
            threads.emplace_back([&] {
                for (std::size_t i = next++; i < ports.size(); i = next++) {
                    try {
                        BareLogLink link(ports[i]);
                        bytes += link.fetch(false);
                    } catch (const std::exception&) {
                        failed = true;
                    }
                }
            });
    }
    m.ms = msSince(start);
    m.peakMiB = peakRssMiB();
    // Every record at least once (the last page comes twice).
    m.ok = !failed && bytes >= u64(ports.size()) * records * 40;
    return m;
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The scheduler's timer ticks every 5 s, as the window's does; in between this thread sleeps, so
// the CPU time is the controller's.
Measure childIdle(double seconds)
{
    AppClock clock;
    StartedController app(clock);
    Measure m;
    const auto start = Clock::now();
    const double cpuStart = processCpuSeconds();
    const auto end
        = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (auto tick = start + std::chrono::seconds(5);; tick += std::chrono::seconds(5)) {
        std::this_thread::sleep_until(std::min(tick, end));
        app.ui.runPending();
        if (Clock::now() >= end)
            break;
        app.controller.onSchedulerTimer();
    }
    m.ms = msSince(start);
    m.cpuPercent = 100.0 * (processCpuSeconds() - cpuStart) / (m.ms / 1000.0);
    m.peakMiB = peakRssMiB();
    m.ok = app.controller.queryOperationState() == Idle;
    return m;
}

std::vector<u16> parsePorts(const char* list)
{
    std::vector<u16> ports;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
        ports.push_back(static_cast<u16>(std::stoul(item)));
    return ports;
}

// argv: --child KIND ARGS...; prints the measure.
int runChild(int argc, char** argv)
{
    useUtc();
    const std::string kind = argc > 2 ? argv[2] : "";
    // The program's libraries count in the program's measures only.
    const bool program = kind == "fetch" || kind == "idle";
    if (program)
        KestromApplication::initializeLibraries();
    Measure m;
    if (kind == "fetch" && argc == 5)
        m = childFetch(static_cast<u32>(std::stoul(argv[3])), parsePorts(argv[4]));
    else if (kind == "insert" && argc == 5)
        m = childInsert(std::stoi(argv[3]), static_cast<u32>(std::stoul(argv[4])));
    else if (kind == "socket" && argc == 5)
        m = childSocket(static_cast<u32>(std::stoul(argv[3])), parsePorts(argv[4]));
    else if (kind == "idle" && argc == 4)
        m = childIdle(std::stod(argv[3]));
    else
        return 2;
    report(m);
    std::fflush(stdout);
    if (program)
        KestromApplication::releaseLibraries();
    return m.ok ? 0 : 1;
}

// ---- parent --------------------------------------------------------------------------------

// Runs this program as a child with args and reads its measure; not ok when it failed.
Measure spawnChild(const std::vector<std::string>& args)
{
    std::vector<std::string> all {"/proc/self/exe", "--child"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    if (spawned != 0)
        return {};
    int status = 0;
    waitpid(pid, &status, 0);
    Measure m;
    int ok = 0;
    if (std::sscanf(text.c_str(), "%d %lf %lf %lf", &ok, &m.ms, &m.peakMiB, &m.cpuPercent) != 4)
        return {};
    m.ok = ok == 1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string joinPorts(const std::vector<std::unique_ptr<SimRecorder>>& recorders)
{
    std::string list;
    for (const auto& r : recorders) {
        if (!list.empty())
            list += ',';
        list += std::to_string(r->port());
    }
    return list;
}

struct Cell {
    int recorders;
    u32 records;
};

// One grid line; false when a measurement failed.
bool runCell(const Cell& cell, int runs, double idleMiB)
{
    std::vector<std::unique_ptr<SimRecorder>> recorders;
    {
        const auto records = script(cell.records);
        for (int r = 0; r < cell.recorders; ++r) {
            auto recorder = std::make_unique<SimRecorder>();
            recorder->setSystemLog(records);
            recorder->setPageSize(kPageSize);
            if (!recorder->start())
                throw std::runtime_error("recorder");
            recorders.push_back(std::move(recorder));
        }
    }
    const std::string ports = joinPorts(recorders);
    const std::string records = std::to_string(cell.records);
    std::vector<double> fetch, insert, socket, ratio, fetchMiB, insertMiB;
    bool ok = true;
    for (int run = 0; run < runs && ok; ++run) {
        const Measure f = spawnChild({"fetch", records, ports});
        const Measure i = spawnChild({"insert", std::to_string(cell.recorders), records});
        const Measure s = spawnChild({"socket", records, ports});
        ok = f.ok && i.ok && s.ok;
        fetch.push_back(f.ms);
        insert.push_back(i.ms);
        socket.push_back(s.ms);
        ratio.push_back(f.ms / std::max(i.ms, s.ms));
        fetchMiB.push_back(f.peakMiB);
        insertMiB.push_back(i.peakMiB);
    }
    if (!ok) {
        std::printf("%9d %9u  FAILED (a child did not finish or stored too few rows)\n", cell.recorders,
            cell.records);
        std::fflush(stdout);
        return false;
    }
    const auto [low, high] = std::minmax_element(ratio.begin(), ratio.end());
    std::printf("%9d %9u %10.0f %10.0f %10.0f %7.2f %5.2f-%4.2f %10.1f %10.1f %8.1f\n", cell.recorders,
        cell.records, median(fetch), median(insert), median(socket), median(ratio), *low, *high,
        median(fetchMiB), median(insertMiB), idleMiB);
    std::fflush(stdout);
    return true;
}

int runGrid(const std::vector<Cell>& cells, int runs)
{
    std::vector<double> idle;
    for (int run = 0; run < runs; ++run) {
        const Measure m = spawnChild({"idle", "1"});
        if (!m.ok) {
            std::printf("the idle program did not start\n");
            return 1;
        }
        idle.push_back(m.peakMiB);
    }
    const double idleMiB = median(idle);
    std::printf("%d run(s) per cell, medians; limit = fetch / max(insert, socket); RSS = peak, MiB\n", runs);
    std::printf("%9s %9s %10s %10s %10s %7s %10s %10s %10s %8s\n", "recorders", "records", "fetch_ms",
        "insert_ms", "socket_ms", "limit", "range", "fetch_RSS", "insert_RSS", "idle_RSS");
    std::fflush(stdout);
    bool ok = true;
    for (const Cell& cell : cells)
        ok = runCell(cell, runs, idleMiB) && ok;
    return ok ? 0 : 1;
}

int runIdle(double seconds)
{
    const Measure m = spawnChild({"idle", std::to_string(seconds)});
    if (!m.ok) {
        std::printf("the idle program did not start\n");
        return 1;
    }
    std::printf("idle controller: %.1f s, CPU %.4f %% of a core, peak RSS %.1f MiB\n", m.ms / 1000.0,
        m.cpuPercent, m.peakMiB);
    return 0;
}

int usage()
{
    std::fprintf(
        stderr, "usage: bench_FetchGrid [--grid [--runs N] | --cell R K [--runs N] | --idle [SECONDS]]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "--child")
            return runChild(argc, argv);
        if (mode.empty())
            return runGrid({{1, 10000}, {4, 10000}}, 1);
        if (mode == "--grid") {
            int runs = 3;
            if (argc == 4 && std::string(argv[2]) == "--runs")
                runs = std::stoi(argv[3]);
            else if (argc != 2)
                return usage();
            if (runs < 1)
                return usage();
            std::vector<Cell> cells;
            for (const u32 records : {10000u, 100000u})
                for (const int recorders : {1, 4, 16, 64})
                    cells.push_back({recorders, records});
            cells.push_back({1, 1000000});
            return runGrid(cells, runs);
        }
        if (mode == "--cell") {
            if (argc != 4 && !(argc == 6 && std::string(argv[4]) == "--runs"))
                return usage();
            const int recorders = std::stoi(argv[2]);
            const auto records = static_cast<u32>(std::stoul(argv[3]));
            const int runs = argc == 6 ? std::stoi(argv[5]) : 3;
            if (recorders < 1 || records < 1 || runs < 1)
                return usage();
            return runGrid({{recorders, records}}, runs);
        }
        if (mode == "--idle") {
            const double seconds = argc > 2 ? std::stod(argv[2]) : 60.0;
            if (argc > 3 || !(seconds > 0))
                return usage();
            return runIdle(seconds);
        }
        return usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_FetchGrid: %s\n", e.what());
        return 1;
    }
}
