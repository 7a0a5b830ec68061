#pragma once
// The log entries of one fetch site on their way to the log databases: the kept records as the
// recorder sent them (40 bytes a system-log record, 37 an event-log record), page by page, made
// into rows only when stored. Pages beyond the fetch's memory budget wait in a temporary file.
#include "App/core/SiteInfo.h"
#include "DeviceClient/EventLogRecord.h"
#include "DeviceClient/SystemLogRecord.h"
#include "ZelFoundation/ZelTypes.h"

#include <deque>
#include <string>

namespace Tavo::Kestrom {

constexpr std::size_t kSystemRecordBytes = 40;
constexpr std::size_t kEventRecordBytes = 37;

// A record as the recorder sent it (little-endian host), and back.
void packRecord(const SystemLogRecord& record, char* bytes);
void packRecord(const EventLogRecord& record, char* bytes);
SystemLogRecord unpackSystemRecord(const char* bytes);
EventLogRecord unpackEventRecord(const char* bytes);

// An unnamed temporary file that only grows; gone when closed.
// Not thread-safe: append on one thread, read on another only for ranges already appended.
class SpillFile {
public:
    SpillFile() = default;
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;
    ~SpillFile();

    // The offset the bytes were written at; false when they could not be written.
    bool append(const std::string& bytes, u64& offset);
    bool read(u64 offset, std::size_t size, std::string& out) const;

private:
    int _fd = -1;
    u64 _size = 0;
};

// Records of one log kind, in memory or in the stream's spill file.
struct LogChunk {
    bool eventLog = false;
    bool inFile = false;
    std::string records;
    u64 offset = 0;
    u64 size = 0;
};

// Thread-safe through its owner: the controller's archive-queue lock guards every field but
// spill, which the producer appends to and the writer reads ranges already published.
struct SiteLogStream {
    SiteLogStream(const SiteInfo& info, u64 fetchNumber)
        : site(info)
        , fetch(fetchNumber)
    {
    }
    const SiteInfo site;
    // The fetch the site belongs to (the controller's count of fetches begun).
    const u64 fetch;
    std::deque<LogChunk> chunks;
    // The session ended normally: every record is in chunks.
    bool complete = false;
    // The session failed or the fetch was cancelled: nothing of it may be stored.
    bool aborted = false;
    // The writer has begun this site's transaction.
    bool serving = false;
    // The writer has seen the site queued and readied the database for it.
    bool readied = false;
    SpillFile spill;
};

} // namespace Tavo::Kestrom
