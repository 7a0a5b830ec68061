#pragma once
// The setup folder's setup.ini, read as a profile: section "version", key "ver" (at most 256
// characters, empty when absent), three numbers separated by '.'.
#include "ZelFoundation/ZelTypes.h"

#include <array>
#include <filesystem>
#include <string>

namespace Tavo {

class SetupIni {
public:
    // The value of [version] ver in folder/setup.ini; empty when the file, the section or the key
    // is missing. The file is read without following a link.
    static std::string readVersion(const std::filesystem::path& folder);
    // "2.0.1" → {2, 0, 1}: each part as a decimal number up to its first other character, 0 when
    // it has none or is missing; never throws.
    static std::array<u32, 3> parseVersion(const std::string& text);
};

} // namespace Tavo
