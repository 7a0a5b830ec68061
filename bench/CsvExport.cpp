// A CSV export of 100,000 rows through CsvArchiver, against a plain buffered write of the same
// text in the same run. The "vs_plain" counter of the export run is its rate divided by the plain
// write's (1.0: as fast).
#include "App/core/CsvArchiver.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Tavo;
using namespace Tavo::Kestrom;

namespace {

constexpr int kRows = 100000;

// Created once, on first use, and shared by both benchmarks; mkdtemp replaces the X's in place, so
// the string has to be mutable.
const std::string& folder()
{
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrom-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp");
        return pattern;
    }();
    return path;
}

const std::vector<CsvExportRow>& rows()
{
    // Built once: 100,000 rows cycling through five event names and infos by i % 5, with log type
    // Event for odd i and System for even i.
    static const std::vector<CsvExportRow> all = [] {
        const char* events[] = {"Alarm In", "Motion Detection", "Disk Bad", "Remote Login", "Video Loss"};
        const char* infos[] = {"Disk 1", "camera 12", "SCSI 2", "admin", "Caf\xC3\xA9 entrance"};
        std::vector<CsvExportRow> out;
        out.reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            out.emplace_back(ZelString("North gate recorder"), ZelString("10.20.30.40"),
                ZelString(i % 2 ? "Event" : "System"), ZelString(events[i % 5]), ZelString(infos[i % 5]),
                ZelString("02-08-2011 07:05:09"));
        return out;
    }();
    return all;
}

double plainSecondsPerExport = 0;

void BM_PlainBufferedWrite(benchmark::State& state)
{
    // The CSV text is built before the loop, so only the file write is timed.
    std::vector<std::string> lines;
    lines.push_back("Log Type (System/Event),Site Name,Site Address,Event Name,Event Info,Occur Time\r\n");
    for (const CsvExportRow& r : rows())
        lines.push_back(r.logType.toUtf8() + "," + r.siteName.toUtf8() + "," + r.siteAddress.toUtf8() + ","
            + r.eventName.toUtf8() + "," + r.eventInfo.toUtf8() + "," + r.occurTime.toUtf8() + "\r\n");
    const std::string path = folder() + "/plain.csv";
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            // The stream's scope ends inside the timed span, so closing and flushing count; the
            // file is removed untimed after each pass, so append mode always starts on an empty
            // file.
            std::ofstream out(path, std::ios::out | std::ios::app | std::ios::binary);
            for (const std::string& line : lines)
                out.write(line.data(), static_cast<std::streamsize>(line.size()));
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    // BM_CsvArchiver, registered after this, reads the value; left at 0, the vs_plain counter is
    // left out.
    plainSecondsPerExport = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows);
}
BENCHMARK(BM_PlainBufferedWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CsvArchiver(benchmark::State& state)
{
    const std::vector<CsvExportRow>& all = rows();
    std::time_t clock = 1297148709;
    double total = 0;
    for (auto _ : state) {
        // Each export gets its own clock value, one second past the previous one.
        ++clock;
        const auto start = std::chrono::steady_clock::now();
        std::string path;
        {
            // The archiver closes inside the timed span; its path is taken first so that the file
            // can be removed untimed.
            CsvArchiver csv(folder(), [clock] { return clock; });
            csv.open();
            for (const CsvExportRow& row : all)
                csv.writeRow(row);
            path = csv.filePath();
            csv.close();
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    const double seconds = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows);
    // Plain seconds over archiver seconds: 40 ms against 50 ms gives 0.8.
    if (plainSecondsPerExport > 0)
        state.counters["vs_plain"] = plainSecondsPerExport / seconds;
}
BENCHMARK(BM_CsvArchiver)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
