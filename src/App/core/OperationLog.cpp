/*
 * Keeps time-stamped lines in a mutex-guarded list. append stamps the text with the injected
 * clock, or the system time when no clock was given, stores the line, raises the run's sequence
 * number, and then calls the appended handler. lines returns a snapshot together with the sequence
 * it reflects, and saveTo writes such a snapshot to a file with plain POSIX calls.
 */
#include "App/core/OperationLog.h"

#include "App/core/TextHelpers.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Tavo::Kestrom {

OperationLog::OperationLog(Clock clock)
    : _clock(std::move(clock))
{
}

ZelString OperationLog::append(const ZelString& text)
{
    const std::time_t now = _clock ? _clock() : std::time(nullptr);
    ZelString line = ZelString::formatted(u"[%s] %s", formatLogTime(now, 2), text);
    AppendedHandler handler;
    u64 sequence = 0;
    {
        std::lock_guard<std::mutex> guard(_lock);
        _lines.push_back(line);
        // clear does not reset this counter, so sequence numbers keep rising across clears.
        sequence = ++_sequence;
        // The handler is copied under the lock and called after the lock is released, so a handler
        // that appends again or replaces the handler does not deadlock.
        handler = _appended;
    }
    if (handler)
        handler(line, sequence);
    return line;
}

void OperationLog::clear()
{
    std::lock_guard<std::mutex> guard(_lock);
    _lines.clear();
}

std::vector<ZelString> OperationLog::lines(u64* sequence) const
{
    std::lock_guard<std::mutex> guard(_lock);
    if (sequence != nullptr)
        *sequence = _sequence;
    return _lines;
}

bool OperationLog::saveTo(const std::string& path, std::string* failure) const
{
    std::string bytes;
    // The file gets one snapshot; lines appended while it is being written are not in it.
    for (const ZelString& line : lines()) {
        bytes += encodeUtf8Lenient(line);
        bytes += "\r\n";
    }
    auto failed = [&](int error) {
        if (failure != nullptr)
            *failure = std::strerror(error);
        return false;
    };
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return failed(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried, and a write that makes no progress is reported as EIO
        // so the loop cannot spin.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            ::close(fd);
            return failed(error);
        }
        done += static_cast<std::size_t>(written);
    }
    // close can report a delayed write error, so a failing close fails the save too.
    if (::close(fd) != 0)
        return failed(errno);
    return true;
}

void OperationLog::setAppendedHandler(AppendedHandler handler)
{
    std::lock_guard<std::mutex> guard(_lock);
    _appended = std::move(handler);
}

} // namespace Tavo::Kestrom
