#pragma once
// What lies on disk for a database file: the journal its header names, and the files beside it.
#include "support/AppTestFolder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace Tavo::Kestrom::Testing {

// The journal the file's header names: 1 the rollback journal, 2 the write-ahead log; -1 none.
inline int journalVersion(const std::string& path)
{
    const std::string header = AppTestFolder::read(path).substr(0, 20);
    return header.size() == 20 ? header[18] : -1;
}

// The file's size, 0 when it does not exist.
inline std::uintmax_t fileBytes(const std::string& path)
{
    std::error_code missing;
    const auto size = std::filesystem::file_size(path, missing);
    return missing ? 0 : size;
}

} // namespace Tavo::Kestrom::Testing
