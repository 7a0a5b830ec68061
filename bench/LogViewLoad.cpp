// The log viewer's first view of 50,000 rows from logs.db plus one sort by time, against a bare
// SQLite scan of the same rows with the C API, measured in the same run:
// - cold: each side once in a fresh child process, several times, alternating; "x_bare" is the
//   median of the viewer's times over the median of the scan's (target: 3 or below);
// - warm: later views in this process into the same page model, each beside a scan; "x_bare"
//   is their time's ratio (target: 2 or below);
//   "x_stored" is the viewer's memory for the rows over the bytes the scan reads (target: 3).
#include "App/core/LogViewModel.h"
#include "App/core/SqliteArchiver.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Tavo;
using namespace Tavo::Kestrom;

namespace {

constexpr int kRows = 50000;
constexpr int kColdRuns = 9;

// The benchmark's folder, removed at exit.
struct BenchFolder {
    BenchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrom-viewbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp");
        path = pattern;
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const std::string& database()
{
    static const BenchFolder folder;
    static const std::string path = [] {
        const std::string file = folder.path + "/logs.db";
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        // Texts as a fetch stores them, with their zero byte; 40 sites, device texts that repeat
        // in part.
        sqlite3_exec(db,
            "CREATE TABLE logs (num INTEGER PRIMARY KEY AUTOINCREMENT, id INTEGER NOT NULL, time INTEGER, "
            "data CHARACTER(32), sitename CHARACTER(64), address CHARACTER(64));"
            "BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
            "INSERT INTO logs (id, time, data, sitename, address) SELECT "
            "CASE i % 3 WHEN 0 THEN 3 ELSE 10000 + i % 23 END, 1297148709 + i * 37, "
            "CAST('Motion on camera ' || (i % 16) || ' #' || (i % 997) || x'00' AS TEXT), "
            "CAST('North gate recorder ' || (i % 40) || x'00' AS TEXT), "
            "CAST('10.20.30.' || (i % 40) || x'00' AS TEXT) FROM n;"
            "COMMIT;",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return file;
    }();
    return path;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The bare scan: every column of every row read as the viewer gets it. Returns the bytes read,
// 8 for each integer.
std::size_t bareScan(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM logs LIMIT 50000", -1, &stmt, nullptr);
    std::size_t bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < 6; ++c) {
            const unsigned char* text = sqlite3_column_text(stmt, c);
            bytes += c < 3 ? 8 : static_cast<std::size_t>(sqlite3_column_bytes(stmt, c));
            benchmark::DoNotOptimize(text);
        }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return bytes;
}

// What the window does for a view, then one click on "Time": count, query, sort.
std::size_t viewAndSort(const std::string& path, LogViewModel& model)
{
    SqliteArchiver archiver(ZelString(path), SqliteArchiver::OpenMode::ReadOnly);
    archiver.open();
    model.beginView();
    LogQueryFilter filter;
    model.setExpectedRows(std::min(archiver.count(filter), LogViewModel::kMaxRows));
    filter.limit = LogViewModel::kMaxRows;
    archiver.queryLocked(filter, &model);
    model.sortByColumn(6);
    return static_cast<std::size_t>(model.rowCount());
}

// A child process's run: its time in seconds on stdout.
int coldChild(const char* what, const char* path)
{
    const auto start = Clock::now();
    std::size_t result = 0;
    if (std::strcmp(what, "scan") == 0) {
        result = bareScan(path);
    } else {
        LogViewModel model;
        result = viewAndSort(path, model);
    }
    const double seconds = secondsSince(start);
    std::printf("%.9f %zu\n", seconds, result);
    return 0;
}

struct ColdRun {
    double seconds = 0;
    long maxRssKiB = 0;
};

ColdRun runChild(const char* what)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[1], 1);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        const std::string path = database();
        ::execl(
            "/proc/self/exe", "bench_LogViewLoad", "--cold", what, path.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(pipeEnds[1]);
    char buffer[128] = {};
    std::size_t got = 0;
    ssize_t n;
    while (got < sizeof buffer - 1 && (n = ::read(pipeEnds[0], buffer + got, sizeof buffer - 1 - got)) > 0)
        got += static_cast<std::size_t>(n);
    ::close(pipeEnds[0]);
    int status = 0;
    rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    ColdRun run;
    run.seconds = std::strtod(buffer, nullptr);
    run.maxRssKiB = usage.ru_maxrss;
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_ColdFirstView(benchmark::State& state)
{
    database();
    std::vector<double> scan, view;
    long scanRss = 0, viewRss = 0;
    for (auto _ : state) {
        for (int i = 0; i < kColdRuns; ++i) {
            const ColdRun s = runChild("scan");
            const ColdRun v = runChild("view");
            scan.push_back(s.seconds);
            view.push_back(v.seconds);
            scanRss = std::max(scanRss, s.maxRssKiB);
            viewRss = std::max(viewRss, v.maxRssKiB);
        }
    }
    if (median(scan) <= 0 || median(view) <= 0) {
        state.SkipWithError("a child did not report");
        return;
    }
    state.counters["scan_ms"] = median(scan) * 1e3;
    state.counters["scan_min_ms"] = *std::min_element(scan.begin(), scan.end()) * 1e3;
    state.counters["scan_max_ms"] = *std::max_element(scan.begin(), scan.end()) * 1e3;
    state.counters["view_ms"] = median(view) * 1e3;
    state.counters["view_min_ms"] = *std::min_element(view.begin(), view.end()) * 1e3;
    state.counters["view_max_ms"] = *std::max_element(view.begin(), view.end()) * 1e3;
    state.counters["x_bare"] = median(view) / median(scan);
    state.counters["scan_rss_MiB"] = static_cast<double>(scanRss) / 1024;
    state.counters["view_rss_MiB"] = static_cast<double>(viewRss) / 1024;
}
BENCHMARK(BM_ColdFirstView)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ViewLoadAndSort(benchmark::State& state)
{
    const std::string& path = database();
    // The scan runs beside every view, so both meet the same load of the machine.
    double viewTotal = 0, scanTotal = 0;
    std::size_t rows = 0, memory = 0, storedBytes = 0;
    // The page keeps its model from view to view, as the window does.
    LogViewModel model;
    for (auto _ : state) {
        state.PauseTiming();
        auto start = Clock::now();
        storedBytes = bareScan(path);
        scanTotal += secondsSince(start);
        state.ResumeTiming();
        start = Clock::now();
        rows = viewAndSort(path, model);
        viewTotal += secondsSince(start);
        memory = model.memoryBytes();
    }
    if (rows != kRows)
        state.SkipWithError("not every row loaded");
    const double iterations = static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows);
    state.counters["scan_ms"] = scanTotal / iterations * 1e3;
    state.counters["view_ms"] = viewTotal / iterations * 1e3;
    state.counters["x_bare"] = viewTotal / scanTotal;
    state.counters["bytes_per_row"] = static_cast<double>(memory) / kRows;
    state.counters["x_stored"] = static_cast<double>(memory) / static_cast<double>(storedBytes);
}
BENCHMARK(BM_ViewLoadAndSort)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--cold") == 0)
        return coldChild(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
