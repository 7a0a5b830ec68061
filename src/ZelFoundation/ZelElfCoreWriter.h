#pragma once
// The compact ELF core behind a crash report's ".dmp": every thread's registers and stack, the
// mapped files, the dynamic linker's list of loaded objects and the faulting thread and signal.
// It runs in a child forked from the dumping thread and uses system calls and memory mapped for
// itself only: the parent's heap and locks may be in any state.
#include <sys/types.h>
#include <ucontext.h>

namespace Tavo {

struct ZelFaultContext;

namespace detail {

// What the dumping thread hands to the child, filled before the fork.
struct CoreRequest {
    pid_t pid = 0; // the process to dump
    pid_t parent = 0; // its parent
    pid_t tid = 0; // the dumping thread, first in the core
    const ZelFaultContext* fault = nullptr; // its fault signal's context, or null
    ucontext_t own {}; // its registers where there is no fault context and it cannot be traced
    const char* workPath = nullptr;
    const char* finalPath = nullptr;
};

// Writes the core of request.pid to workPath and renames it to finalPath (mode 0600). Runs in
// a child of that process; its result is the child's exit code, 0 when finalPath holds a core.
int writeElfCore(const CoreRequest& request);

} // namespace detail

} // namespace Tavo
