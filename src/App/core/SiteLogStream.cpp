/*
 * Packs log records into fixed byte layouts and keeps such bytes in a temporary spill file. A
 * system record is 4 bytes of time, 4 of log type, then its text array; an event record is 4 bytes
 * of time, 1 of event type, then its text, all in host byte order. SpillFile opens its file on the
 * first append, writes only at the end it tracks, and hands back each block's offset for read.
 */
#include "App/core/SiteLogStream.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Tavo::Kestrom {

// bytes must hold 8 bytes plus the size of record.text.
void packRecord(const SystemLogRecord& record, char* bytes)
{
    std::memcpy(bytes, &record.time, 4);
    std::memcpy(bytes + 4, &record.logType, 4);
    std::memcpy(bytes + 8, record.text, sizeof record.text);
}

void packRecord(const EventLogRecord& record, char* bytes)
{
    std::memcpy(bytes, &record.time, 4);
    // Only the low byte of the event type is kept.
    bytes[4] = static_cast<char>(record.eventType);
    std::memcpy(bytes + 5, record.text, sizeof record.text);
}

SystemLogRecord unpackSystemRecord(const char* bytes)
{
    SystemLogRecord record;
    std::memcpy(&record.time, bytes, 4);
    std::memcpy(&record.logType, bytes + 4, 4);
    std::memcpy(record.text, bytes + 8, sizeof record.text);
    return record;
}

EventLogRecord unpackEventRecord(const char* bytes)
{
    EventLogRecord record;
    std::memcpy(&record.time, bytes, 4);
    record.eventType = static_cast<u8>(bytes[4]);
    std::memcpy(record.text, bytes + 5, sizeof record.text);
    return record;
}

namespace {

int openTemporary()
{
    const char* dir = std::getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0')
        dir = "/tmp";
    // O_TMPFILE creates a file with no name, which disappears once the descriptor is closed.
    int fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    // A file system without unnamed files: a named one, unlinked at once.
    std::string pattern = std::string(dir) + "/kestrom-rows-XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    // Unlinking at once leaves only the open descriptor, so the file is removed when it closes.
    if (fd >= 0)
        ::unlink(pattern.c_str());
    return fd;
}

} // namespace

SpillFile::~SpillFile()
{
    if (_fd >= 0)
        ::close(_fd);
}

bool SpillFile::append(const std::string& bytes, u64& offset)
{
    // A failed open leaves _fd negative, so the next append tries to open again.
    if (_fd < 0 && (_fd = openTemporary()) < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n
            = ::pwrite(_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(_size + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    // offset and _size change only after every byte is written, so a failed append leaves the size
    // as it was and the next append writes over its partial bytes.
    offset = _size;
    _size += bytes.size();
    return true;
}

bool SpillFile::read(u64 offset, std::size_t size, std::string& out) const
{
    // A short read, end of file included, fails; out then keeps its new size with partial
    // contents.
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        // pread does not move the file position, so reads and appends never disturb each other.
        const ssize_t n = ::pread(_fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace Tavo::Kestrom
