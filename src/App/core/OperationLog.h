#pragma once
// The operation log: time-stamped lines of every fetch, kept for the whole run.

#include "ZelFoundation/ZelString.h"
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Tavo::Kestrom {

// Thread-safe: append, clear, lines and saveTo may be called from any thread; _lock guards
// _lines. The appended handler runs on the appending thread, outside the lock (the window posts
// from it).
class OperationLog {
public:
    using Clock = std::function<std::time_t()>;
    // sequence counts every append of the run, from 1.
    using AppendedHandler = std::function<void(const ZelString& line, u64 sequence)>;

    explicit OperationLog(Clock clock = {});

    // Adds "[MM-DD-YYYY hh:mm:ss] text" at the end; returns the line.
    ZelString append(const ZelString& text);
    void clear();
    // With sequence, the number of the last append the lines include.
    std::vector<ZelString> lines(u64* sequence = nullptr) const;
    // Every line in order as UTF-8, each followed by CR LF; the file is created or truncated.
    // False when the file cannot be written, with the system's reason in failure.
    bool saveTo(const std::string& path, std::string* failure = nullptr) const;
    void setAppendedHandler(AppendedHandler handler);

private:
    Clock _clock;
    mutable std::mutex _lock;
    std::vector<ZelString> _lines;
    u64 _sequence = 0;
    AppendedHandler _appended;
};

} // namespace Tavo::Kestrom
