#pragma once
// What the controller's fetch benchmarks share: the recorders' system-log script, the rows it
// becomes in logs.db, and scratch folders.
#include "App/core/SiteInfo.h"
#include "SimRecorder/SimRecorder.h"

#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace Tavo::Sim::FetchBench {

// 2024-03-01 00:00:00 UTC: record i is stored with the time kMarch1 + i.
constexpr i64 kMarch1 = 1709251200;
constexpr u32 kPageSize = 1000;
inline const char* const kTexts[]
    = {"Disk 1", "Motion on camera 12", "Remote Login admin", "SCSI 2", "Video Loss 4"};

// Every record is stored as a UTC time.
inline void useUtc()
{
    setenv("TZ", "UTC", 1);
    tzset();
}

inline std::string freshFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrom-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp");
    return pattern;
}

// Record i: 2024-03-01 plus i seconds, device-packed (days past the first count in the day field).
inline u32 packedTime(u32 i)
{
    const u32 s = i % 60, m = i / 60 % 60, h = i / 3600 % 24, d = 1 + i / 86400;
    return 24u | (3u << 6) | (d << 10) | (h << 15) | (m << 20) | (s << 26);
}

// Record i has the type 1 + i % 7 (log id 10001 to 10007) and the text kTexts[i % 5].
inline u32 recordType(u32 i)
{
    return 1 + i % 7;
}

inline std::vector<SimSystemLogRecord> script(u32 records)
{
    std::vector<SimSystemLogRecord> out;
    out.reserve(records);
    for (u32 i = 0; i < records; ++i)
        out.push_back({packedTime(i), recordType(i), kTexts[i % 5]});
    return out;
}

// Recorder index as a site of the program, reached at 127.0.0.1:port.
inline Kestrom::SiteInfo recorderSite(int index, u16 port)
{
    Kestrom::SiteInfo site;
    site.siteId = ZelString(std::to_string(index + 1));
    site.siteName = ZelString("Recorder " + std::to_string(index));
    site.address = u"127.0.0.1";
    site.user = u"admin";
    site.password = u"pw";
    site.adminPort = port;
    return site;
}

// The rows of the table "logs"; -1 when it cannot be read.
inline i64 storedRows(const std::string& path)
{
    sqlite3* db = nullptr;
    i64 rows = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM logs", -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            rows = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

} // namespace Tavo::Sim::FetchBench
