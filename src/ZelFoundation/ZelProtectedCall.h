#pragma once
// The seam between the protected call of ZelObject::invoke and the crash reporter.

namespace Tavo::detail {

// Called once for every exception leaving the member function of a protected call, before any
// handler runs; the exception is rethrown afterwards.
void reportProtectedCallException();

// How many protected calls the current thread is inside.
int& protectedCallDepth();

} // namespace Tavo::detail
