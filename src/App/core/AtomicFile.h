#pragma once
// Replaces a file so that a failure at any step leaves the previous file whole.
#include <string>
#include <string_view>

namespace Tavo::Kestrom {

// Writes the bytes to a new owner-only (0600) file beside the target, syncs it and renames it
// over the target. A missing parent folder is created owner-only. False on any failure, after
// which the target is as it was and no temporary file remains.
bool writeFileAtomically(const std::string& path, std::string_view bytes);

} // namespace Tavo::Kestrom
