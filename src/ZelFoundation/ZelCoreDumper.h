#pragma once
// The ".dmp" of a crash report: an ELF core of this process written by gcore. Linux stand-in
// for the minidump writer of the crash reporter; only system calls, so a signal handler may use it.

namespace Tavo::detail {

// The gcore program found on PATH at start-up, or an empty text.
const char* coreDumperPath();

// Runs gcore on this process and moves its core to finalPath (mode 0600). workPrefix is where
// gcore writes (it appends ".<pid>"). Waits at most a bounded time; false when no core appeared.
bool writeCoreDump(const char* workPrefix, const char* finalPath);

} // namespace Tavo::detail
