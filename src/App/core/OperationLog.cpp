#include "App/core/OperationLog.h"

#include "App/core/TextHelpers.h"

#include <fstream>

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
        sequence = ++_sequence;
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

bool OperationLog::saveTo(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    for (const ZelString& line : lines()) {
        const std::string bytes = encodeUtf8Lenient(line);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.write("\r\n", 2);
    }
    return static_cast<bool>(out.flush());
}

void OperationLog::setAppendedHandler(AppendedHandler handler)
{
    std::lock_guard<std::mutex> guard(_lock);
    _appended = std::move(handler);
}

} // namespace Tavo::Kestrom
