#pragma once
// The files of a setup folder, sent one after another in blocks of 51200 bytes: the folder is
// scanned (subfolders too, never through a link, to a bounded depth), each file is opened by its
// path below the folder and announced by a 520-byte header with its size, the folder's last
// component and its own name.
#include "ZelFoundation/ZelTypes.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Tavo {

// Not thread-safe: its owner serialises every call.
class Marlix_FileSendManager {
public:
    static constexpr u32 kBlockBytes = 51200;
    static constexpr u32 kHeaderBytes = 520;
    static constexpr i64 kMaxFileBytes = 104857600;
    static constexpr i64 kMaxTotalBytes = 2000000000;
    static constexpr int kMaxDepth = 16;

    Marlix_FileSendManager();
    Marlix_FileSendManager(const Marlix_FileSendManager&) = delete;
    Marlix_FileSendManager& operator=(const Marlix_FileSendManager&) = delete;
    virtual ~Marlix_FileSendManager();

    // False when the folder holds no file to send, a file above 100 MiB or more than 2,000,000,000
    // bytes in all.
    bool setFolder(const std::filesystem::path& folder);
    // Total bytes, or -1 (the names found so far are kept).
    i64 collectFiles(const std::filesystem::path& folder);
    static bool isFolder(const std::filesystem::path& path);
    bool nextFile();
    // Fills header (520 bytes) and opens the current file; false, with size 0 in the header, when
    // it cannot be opened or is empty or too large.
    bool openCurrent(u8* header);
    // The next block (up to 51200 bytes) into buffer. False at the end of the file, when no file
    // is open, or when the file gives fewer bytes than it held (nothing stale is ever sent).
    bool readBlock(u8* buffer, u32& length);
    void close();

    i64 totalBytes() const { return _totalBytes; }
    i32 fileCount() const { return _fileCount; }
    i32 nextIndex() const { return _nextIndex; }
    const std::string& currentName() const { return _currentName; }

private:
    i64 collect(const std::filesystem::path& folder, const std::filesystem::path& relative, int depth);

    int _file = -1;
    std::filesystem::path _folder;
    // Path of the current file below the folder.
    std::string _currentName;
    i64 _remaining = 0;
    i64 _totalBytes = 0;
    i32 _fileCount = 0;
    i32 _nextIndex = 0;
    std::vector<std::string> _names;
    bool _fileOpen = false;
};

} // namespace Tavo
