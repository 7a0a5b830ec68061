/*
 * Finds the version text in a setup folder's setup.ini and splits it into three numbers.
 * readVersion reads at most 1 MiB of the file, then walks it line by line, tracking whether the
 * last section header was [version]. It returns the first ver value found there. parseVersion
 * takes that text apart on dots and never throws.
 */
#include "DeviceClient/SetupIni.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>

namespace Tavo {

namespace {

// kMaxValue caps the returned value, and kMaxFile caps how much of the file is read.
constexpr std::size_t kMaxValue = 256;
constexpr std::size_t kMaxFile = 1 << 20;

std::string trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

} // namespace

std::string SetupIni::readVersion(const std::filesystem::path& folder)
{
    // O_NOFOLLOW makes open fail on a symbolic link, which gives the same empty result as a
    // missing file.
    const int fd = ::open((folder / "setup.ini").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read that would pass 1 MiB stops reading and drops that chunk. A read error ends
        // reading like end of file.
        if (n <= 0 || text.size() + static_cast<std::size_t>(n) > kMaxFile)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);

    bool inSection = false;
    std::size_t start = 0;
    // Using <= lets a last line without a newline be parsed; after a final newline, one empty line
    // is seen and skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            // Section names match case-insensitively after trimming, so "[ Version ]" opens the
            // section; a header without ']' closes it.
            inSection = close != std::string::npos && lower(trim(line.substr(1, close - 1))) == "version";
            continue;
        }
        const auto equals = line.find('=');
        if (!inSection || equals == std::string::npos || lower(trim(line.substr(0, equals))) != "ver")
            continue;
        std::string value = trim(line.substr(equals + 1));
        // One pair of enclosing quotes is removed: "\"2.0.1\"" gives 2.0.1.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // The first ver in a [version] section wins, and later ones are never read.
        return value.substr(0, kMaxValue);
    }
    return {};
}

std::array<u32, 3> SetupIni::parseVersion(const std::string& text)
{
    std::array<u32, 3> parts {0, 0, 0};
    std::size_t start = 0;
    for (u32& part : parts) {
        // For "4", start is 2 after the only part, past the size, so the last two parts stay 0.
        if (start > text.size())
            break;
        std::size_t end = text.find('.', start);
        if (end == std::string::npos)
            end = text.size();
        const char* first = text.data() + start;
        while (first < text.data() + end && (*first == ' ' || *first == '\t'))
            ++first;
        // from_chars leaves part unchanged when no digit starts the range or the number overflows
        // u32, so such a part stays 0. It stops at the first non-digit, so "3 " gives 3.
        std::from_chars(first, text.data() + end, part);
        start = end + 1;
    }
    return parts;
}

} // namespace Tavo
