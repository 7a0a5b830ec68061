#pragma once
// Fault signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL) turned into crash reports: Linux stand-in for
// the structured-exception guard of the protected call.

namespace Tavo::detail {

// Gives the calling thread an alternate signal stack (once per thread), so a fault from a
// stack overflow can still be reported.
void prepareThreadFaultStack();

// The protected-call depth of the calling thread, read without preparing anything: the
// fault handler's view of it.
int protectedCallDepthForSignal();

} // namespace Tavo::detail
