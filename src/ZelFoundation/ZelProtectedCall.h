#pragma once
// The seam between the protected call of ZelObject::invoke and the crash reporter.

namespace Tavo::detail {

// Called once for every exception leaving the member function of a protected call, before any
// handler runs; the exception is rethrown afterwards. Writes the text report (with the throw
// site's call stack for the project's own exceptions), at most kExceptionReportsPerMinute a
// minute: a peer that can provoke exceptions must not fill the disk with reports.
void reportProtectedCallException();
constexpr int kExceptionReportsPerMinute = 10;
// Test seam: the next minute starts now.
void resetExceptionReportLimit();

// How many protected calls the current thread is inside.
int& protectedCallDepth();

} // namespace Tavo::detail
