// SqliteArchiver::archive of one site with 100,000 entries into a new database, against a bare
// prepared-insert loop writing the same rows in one transaction in the same run. The "vs_bare"
// counter of the archiver run is its rate divided by the bare loop's (1.0: as fast).
#include "App/core/SqliteArchiver.h"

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

namespace {

constexpr int kEntries = 100000;
const char* const kSchema
    = "CREATE TABLE logs (num INTEGER PRIMARY KEY AUTOINCREMENT, id INTEGER NOT NULL, time "
      "INTEGER, data CHARACTER(32), sitename CHARACTER(64), address CHARACTER(64))";

const char* const kTexts[]
    = {"Disk 1", "Motion on camera 12", "Remote Login admin", "SCSI 2", "Video Loss 4"};

std::string freshDatabase()
{
    // The folder is made once by mkdtemp on the first call, and mkdtemp failing throws. Each call
    // then returns logs1.db, logs2.db and so on in it, removing any file already at that path.
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrom-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp");
        return pattern;
    }();
    static int serial = 0;
    const std::string path = folder + "/logs" + std::to_string(++serial) + ".db";
    std::filesystem::remove(path);
    return path;
}

const SiteState& site()
{
    // Built once on first use and shared by both benchmarks. Every third entry (i = 0, 3, 6…) has
    // id 3 and is an event. The rest have ids 10000 to 10022 and are system entries; for example,
    // i = 4 gives 10004. Times rise one second per entry, and the texts cycle through the five
    // strings.
    static const SiteState state = [] {
        SiteInfo info;
        info.siteName = ZelString("North gate recorder");
        info.address = ZelString("10.20.30.40");
        SiteState s(info);
        s.logs.reserve(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            LogRecord r;
            r.id = i % 3 == 0 ? 3 : 10000 + i % 23;
            r.kind = r.id < 10000 ? LogKindEvent : LogKindSystem;
            r.time = 1297148709 + i;
            r.text = ZelString(kTexts[i % 5]);
            s.logs.push_back(std::move(r));
        }
        return s;
    }();
    return state;
}

double bareSecondsPerSite = 0;

void BM_BareInsert(benchmark::State& state)
{
    const SiteState& s = site();
    // The rows as the database gets them, converted before the clock starts.
    std::vector<std::string> texts;
    for (const LogRecord& r : s.logs)
        texts.push_back(r.text.toUtf8());
    const std::string siteName = s.site.siteName.toUtf8();
    const std::string address = s.site.address.toUtf8();
    double total = 0;
    for (auto _ : state) {
        // Opening the file and creating the table fall outside the benchmark's time, and total
        // covers only the transaction.
        state.PauseTiming();
        const std::string path = freshDatabase();
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // One transaction wraps all 100,000 inserts. The statement is prepared once per timed
        // iteration and reused through reset for every row.
        sqlite3_exec(db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
            "INSERT INTO logs (num, id, time, data, sitename, address) VALUES(NULL,?,?,?,?,?)", -1, &stmt,
            nullptr);
        for (std::size_t i = 0; i < s.logs.size(); ++i) {
            sqlite3_bind_int64(stmt, 1, s.logs[i].id);
            sqlite3_bind_int64(stmt, 2, s.logs[i].time);
            // The length passed counts the terminating zero, so each stored text includes it.
            // SQLITE_STATIC holds because texts, siteName and address outlive the statement.
            sqlite3_bind_text(
                stmt, 3, texts[i].c_str(), static_cast<int>(texts[i].size() + 1), SQLITE_STATIC);
            sqlite3_bind_text(
                stmt, 4, siteName.c_str(), static_cast<int>(siteName.size() + 1), SQLITE_STATIC);
            sqlite3_bind_text(stmt, 5, address.c_str(), static_cast<int>(address.size() + 1), SQLITE_STATIC);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "END TRANSACTION", nullptr, nullptr, nullptr);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        sqlite3_close(db);
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    // Average seconds per site, read by BM_SqliteArchiver. Being registered first, this run comes
    // first in the default order.
    bareSecondsPerSite = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntries);
}
BENCHMARK(BM_BareInsert)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SqliteArchiver(benchmark::State& state)
{
    const SiteState& s = site();
    double total = 0;
    // stored starts true and any failed iteration makes it false for good.
    bool stored = true;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = freshDatabase();
        // Creating and opening the archiver, and later destroying it and its file, are excluded
        // from the timing.
        auto archiver = std::make_unique<SqliteArchiver>(ZelString(path));
        archiver->open();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // A new file: the archiver also checks for and creates the table, as in a first fetch.
        stored = archiver->archiveLocked(s) && stored;
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        // The archiver is destroyed before its file is removed.
        archiver.reset();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    // The error is reported only after all iterations have run.
    if (!stored)
        state.SkipWithError("archive failed");
    const double seconds = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntries);
    if (bareSecondsPerSite > 0)
        state.counters["vs_bare"] = bareSecondsPerSite / seconds;
}
BENCHMARK(BM_SqliteArchiver)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
