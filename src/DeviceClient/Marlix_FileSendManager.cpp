/*
 * Walks a setup folder into a sorted list of relative file paths with a running byte total, then
 * serves the files one at a time. nextFile picks the next name, openCurrent fills the 520-byte
 * header and opens that file, and readBlock returns successive blocks until the size recorded at
 * open is used up. setFolder must run first, and any open or read failure closes the current file.
 */
#include "DeviceClient/Marlix_FileSendManager.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavo {

namespace {

// Header layout: size as u32 at byte 0, folder name at byte 4, file name at byte 261; each text
// field is 256 bytes of text plus a zero.
constexpr u32 kFolderField = 4;
constexpr u32 kNameField = 261;
constexpr u32 kFieldText = 256;

// At most 256 bytes of text, cut at a character boundary; the field's 257th byte stays zero.
void putText(u8* field, const std::string& text)
{
    // Backs up past UTF-8 continuation bytes so no character is split; if byte 256 is a
    // continuation byte, n drops to that character's lead byte and the whole character is left
    // out.
    std::size_t n = std::min<std::size_t>(text.size(), kFieldText);
    if (n < text.size())
        while (n > 0 && (static_cast<u8>(text[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(field, text.data(), n);
}

bool readFully(int fd, u8* buffer, u32 length)
{
    u32 done = 0;
    while (done < length) {
        const ssize_t n = ::read(fd, buffer + done, length - done);
        // An interrupted read is retried; end of file before length bytes counts as failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<u32>(n);
    }
    return true;
}

} // namespace

Marlix_FileSendManager::Marlix_FileSendManager() = default;

Marlix_FileSendManager::~Marlix_FileSendManager()
{
    close();
}

void Marlix_FileSendManager::close()
{
    if (_file >= 0)
        ::close(_file);
    _file = -1;
    _fileOpen = false;
    _remaining = 0;
}

bool Marlix_FileSendManager::setFolder(const std::filesystem::path& folder)
{
    close();
    _names.clear();
    _fileCount = 0;
    _folder = folder;
    const i64 total = collectFiles(folder);
    // A total of 0 (no regular file found) fails just like a scan error.
    if (total < 1)
        return false;
    _totalBytes = total;
    _nextIndex = 0;
    return true;
}

i64 Marlix_FileSendManager::collectFiles(const std::filesystem::path& folder)
{
    return collect(folder, {}, 0);
}

i64 Marlix_FileSendManager::collect(
    const std::filesystem::path& folder, const std::filesystem::path& relative, int depth)
{
    // Depth 0 is the folder itself, so a subfolder 17 levels down fails the whole scan.
    if (depth > kMaxDepth)
        return -1;
    std::error_code error;
    std::filesystem::directory_iterator it(folder / relative, error);
    if (error)
        return -1;
    // Sorted, so the order does not depend on the file system.
    std::vector<std::filesystem::path> entries;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            return -1;
        entries.push_back(it->path().filename());
    }
    std::sort(entries.begin(), entries.end());
    i64 total = 0;
    for (const std::filesystem::path& entry : entries) {
        const std::filesystem::path name = relative / entry;
        struct stat status { };
        // lstat sees a link as a link, so it is skipped rather than followed.
        if (::lstat((folder / name).c_str(), &status) != 0)
            return -1;
        if (S_ISLNK(status.st_mode))
            continue;
        if (S_ISDIR(status.st_mode)) {
            const i64 sub = collect(folder, name, depth + 1);
            if (sub < 0)
                return -1;
            total += sub;
        } else if (S_ISREG(status.st_mode)) {
            // One file over 100 MiB fails the whole scan, not only that file.
            if (status.st_size > kMaxFileBytes)
                return -1;
            total += status.st_size;
            _names.push_back(name.string());
            ++_fileCount;
        } else {
            continue;
        }
        // Checked after each entry, so the scan stops as soon as the running total passes the cap.
        if (total > kMaxTotalBytes)
            return -1;
    }
    return total;
}

bool Marlix_FileSendManager::isFolder(const std::filesystem::path& path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool Marlix_FileSendManager::nextFile()
{
    if (_nextIndex >= _fileCount)
        return false;
    _currentName = _names[static_cast<std::size_t>(_nextIndex)];
    if (_currentName.empty())
        return false;
    ++_nextIndex;
    return true;
}

bool Marlix_FileSendManager::openCurrent(u8* header)
{
    close();
    std::memset(header, 0, kHeaderBytes);
    std::filesystem::path folder = _folder;
    // A folder given with a trailing separator has an empty filename; its parent path yields the
    // last real component.
    if (!folder.has_filename())
        folder = folder.parent_path();
    putText(header + kFolderField, folder.filename().string());
    putText(header + kNameField, std::filesystem::path(_currentName).filename().string());

    // O_NOFOLLOW refuses a link put there after the scan, and fstat rechecks type and size on the
    // opened descriptor.
    const int fd = ::open((_folder / _currentName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0
        || status.st_size > kMaxFileBytes) {
        ::close(fd);
        return false;
    }
    _file = fd;
    _fileOpen = true;
    _remaining = status.st_size;
    const u32 size = static_cast<u32>(status.st_size);
    // The size is written last, so every failure path leaves the size field at zero.
    std::memcpy(header, &size, sizeof size);
    return true;
}

bool Marlix_FileSendManager::readBlock(u8* buffer, u32& length)
{
    if (!_fileOpen)
        return false;
    if (_remaining <= 0) {
        close();
        return false;
    }
    // With 120000 bytes left, the blocks are 51200, 51200 and 17600, after which the file closes.
    length = static_cast<u32>(std::min<i64>(_remaining, kBlockBytes));
    if (!readFully(_file, buffer, length)) {
        close();
        return false;
    }
    _remaining -= length;
    if (_remaining <= 0)
        close();
    return true;
}

} // namespace Tavo
