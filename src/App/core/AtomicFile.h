#pragma once
// Replaces a file so that a failure at any step leaves the previous file whole.
#include <string>
#include <string_view>

namespace Tavo::Kestrom {

enum class ExistingFile { Replace, Keep };

// Writes the bytes to a new owner-only (0600) file beside the target, syncs it and renames it
// over the target (with Keep, fails with EEXIST's text when the target exists). A missing parent
// folder is created owner-only. False on any failure, after which the target is as it was and no
// temporary file remains; `reason`, when given, then names the step and the system's text.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* reason = nullptr,
    ExistingFile existing = ExistingFile::Replace);

// Creates the folder and its missing parents owner-only (0700); true when it exists as a folder.
bool makeFolders(const std::string& folder, std::string* reason = nullptr);

// The folder part of a path ("." for a bare name).
std::string folderOf(const std::string& path);

// "<what> <path>: <the system's text for error>".
std::string systemFailure(const char* what, const std::string& path, int error);

} // namespace Tavo::Kestrom
