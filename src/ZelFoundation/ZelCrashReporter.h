#pragma once
// Crash reports: a ".dmz" text report (UTF-16LE) and, for real faults only (fault signals and
// failed assertions) a ".dmp" compact core of the process's threads, both in
// $XDG_STATE_HOME/kestrom/ (default ~/.local/state/kestrom/).
#include <cstddef>
#include <ctime>
#include <signal.h>
#include <ucontext.h>

namespace Tavo {

class ZelString;

// The exception context of a report made from a fault signal.
struct ZelFaultContext {
    int signal = 0;
    const siginfo_t* info = nullptr;
    const ucontext_t* context = nullptr;
};

// Thread-safe: reports may be written from any thread, and writeCrashReport from a signal handler.
// Writes one report named by name (characters that cannot stand in a file name become '_').
// context is a const ZelFaultContext* (a fault signal: the core dump follows the text), or
// null for a text report without exception context (a mutex watchdog). Safe to call from a
// signal handler when name was built beforehand. True when the ".dmz" file was written.
bool writeCrashReport(const void* context, const ZelString& name);
// A failed assertion's report: the text without exception context, then the core dump.
bool writeAssertionReport(const ZelString& name);
// A thrown exception's report: the text with the call stack where it was thrown (frames:
// return addresses, innermost first; none for an exception that did not keep them). No core.
bool writeExceptionReport(void* const* frames, int count, const ZelString& name);

// Installs the fault-signal handlers (SIGSEGV, SIGBUS, SIGFPE, SIGILL) once per process and an
// alternate signal stack for the calling thread once per thread. The program calls it at
// start-up, on its main thread; protected calls give their thread the alternate stack.
void prepareFaultReporting();

// Test seams.
// The ".dmp" dumper on or off (on by default).
void setCrashDumpEnabled(bool enabled);
bool crashDumpEnabled();
// Reads XDG_STATE_HOME (or HOME) again; the folder is computed at start-up otherwise.
void reloadCrashReportFolder();
// The folder reports go to, as UTF-8, without a trailing slash.
const char* crashReportFolder();
// The clock that dates report names (null: the system's).
void setCrashReportClock(std::time_t (*clock)());

namespace detail {
// Writes every byte, through interruptions; async-signal-safe, for the crash paths.
bool writeAll(int fd, const void* data, std::size_t size);
// Reads lowercase hex digits from p, leaving p at the first other character; async-signal-safe.
unsigned long long parseHex(const char*& p);
} // namespace detail

} // namespace Tavo
