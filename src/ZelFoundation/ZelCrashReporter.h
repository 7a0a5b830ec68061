#pragma once
// Crash reports: a ".dmz" text report (UTF-16LE) and, when gcore is installed, a ".dmp" core of
// the process, both in $XDG_STATE_HOME/kestrom/ (default ~/.local/state/kestrom/).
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

// Writes one report named by name (characters that cannot stand in a file name become '_').
// context is a const ZelFaultContext*, or null for a report without exception context (a thrown
// exception, a mutex watchdog, an assertion). Safe to call from a signal handler when name was
// built beforehand. True when the ".dmz" file was written.
bool writeCrashReport(const void* context, const ZelString& name);

// Installs the fault-signal handlers (SIGSEGV, SIGBUS, SIGFPE, SIGILL) once per process and an
// alternate signal stack for the calling thread once per thread. Protected calls do this
// themselves; call it on a thread that should report faults outside them.
void prepareFaultReporting();

// Test seams.
// The ".dmp" dumper on or off (on by default).
void setCrashDumpEnabled(bool enabled);
bool crashDumpEnabled();
// Reads XDG_STATE_HOME (or HOME) again; the folder is computed at start-up otherwise.
void reloadCrashReportFolder();
// The folder reports go to, as UTF-8, without a trailing slash.
const char* crashReportFolder();

} // namespace Tavo
