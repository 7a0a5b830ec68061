// The log viewer's load of 50,000 rows from logs.db into its model plus one sort, against a bare
// SQLite scan of the same rows in the same run. The "x_bare" counter of the viewer run is its
// time divided by the bare scan's (target: 3 or below).
#include "App/core/LogViewModel.h"
#include "App/core/SqliteArchiver.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

using namespace Tavo;
using namespace Tavo::Kestrom;

namespace {

constexpr int kRows = 50000;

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
        sqlite3_exec(db,
            "CREATE TABLE logs (num INTEGER PRIMARY KEY AUTOINCREMENT, id INTEGER NOT NULL, time INTEGER, "
            "data CHARACTER(32), sitename CHARACTER(64), address CHARACTER(64));"
            "BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
            "INSERT INTO logs (id, time, data, sitename, address) SELECT CASE i % 3 WHEN 0 THEN 3 ELSE 10000 "
            "+ "
            "i % 23 END, 1297148709 + i * 37, 'Motion on camera ' || (i % 16), 'North gate recorder ' || (i "
            "% 7), "
            "'10.20.30.' || (i % 200) FROM n;"
            "COMMIT;",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return file;
    }();
    return path;
}

double bareSeconds = 0;

void BM_BareScan(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(database().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    double total = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM logs", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int c = 0; c < 6; ++c)
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))
                    + (sqlite3_column_text(stmt, c) != nullptr);
        sqlite3_finalize(stmt);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(bytes);
    sqlite3_close(db);
    bareSeconds = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows);
}
BENCHMARK(BM_BareScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ViewLoadAndSort(benchmark::State& state)
{
    SqliteArchiver archiver(ZelString(database()), SqliteArchiver::OpenMode::ReadOnly);
    archiver.open();
    double total = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        LogViewModel model;
        const auto start = std::chrono::steady_clock::now();
        // As the main window does: count, then query with the page as listener.
        model.beginView();
        LogQueryFilter filter;
        model.setExpectedRows(std::min(archiver.count(filter), LogViewModel::kMaxRows));
        filter.limit = LogViewModel::kMaxRows;
        archiver.queryLocked(filter, &model);
        model.sortByColumn(6);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rows = model.rows().size();
    }
    if (rows != kRows)
        state.SkipWithError("not every row loaded");
    const double seconds = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows);
    if (bareSeconds > 0)
        state.counters["x_bare"] = seconds / bareSeconds;
}
BENCHMARK(BM_ViewLoadAndSort)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
