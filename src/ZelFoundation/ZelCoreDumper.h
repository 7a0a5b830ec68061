#pragma once
// The ".dmp" of a crash report: a compact ELF core of this process (every thread's registers and
// stack, the mapped files, the faulting thread and signal; no heap), written by a forked child.
// Only system calls on the caller's side, so a signal handler may use it.

namespace Tavo {

struct ZelFaultContext;

namespace detail {

// False where this build writes no core: under the sanitizers, and off x86-64.
bool coreDumpSupported();

// Writes the core to "<workPrefix>.<pid>" and renames it to finalPath (mode 0600). fault is the
// fault signal's context (its thread leads the core, at the faulting instruction) or null (the
// calling thread leads, where it called). Waits a bounded time; false when no core was written.
bool writeCoreDump(const char* workPrefix, const char* finalPath, const ZelFaultContext* fault);

} // namespace detail

} // namespace Tavo
