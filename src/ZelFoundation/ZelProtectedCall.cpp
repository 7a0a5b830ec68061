#include "ZelFoundation/ZelProtectedCall.h"

#include "ZelFoundation/ZelCrashReporter.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelFaultSignals.h"
#include "ZelFoundation/ZelString.h"

#include <chrono>
#include <mutex>

namespace Tavo::detail {

namespace {

// Plain thread-locals: the fault handler reads the depth, so it must need no initialisation.
thread_local int depth = 0;
thread_local bool faultStackPrepared = false;

// The reports of the current minute. Guarded by budgetMutex; never destroyed, as threads may
// report while the process exits.
struct ReportBudget {
    std::mutex budgetMutex;
    std::chrono::steady_clock::time_point minuteStart {};
    int written = 0;
};

ReportBudget& budget()
{
    static ReportBudget* const instance = new ReportBudget;
    return *instance;
}

bool takeReportFromBudget()
{
    ReportBudget& b = budget();
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> guard(b.budgetMutex);
    if (b.written == 0 || now - b.minuteStart >= std::chrono::minutes(1)) {
        b.minuteStart = now;
        b.written = 0;
    }
    if (b.written >= kExceptionReportsPerMinute)
        return false;
    ++b.written;
    return true;
}

} // namespace

// The stack is unwound by now: the report shows where the exception was made, as far as the
// exception kept it.
void reportProtectedCallException()
{
    static const ZelString* const name = new ZelString(u"ZelThread");
    if (!takeReportFromBudget())
        return;
    try {
        throw;
    } catch (const ZelException& e) {
        writeExceptionReport(e.throwStack(), e.throwStackDepth(), *name);
    } catch (...) {
        writeExceptionReport(nullptr, 0, *name);
    }
}

void resetExceptionReportLimit()
{
    ReportBudget& b = budget();
    std::lock_guard<std::mutex> guard(b.budgetMutex);
    b.written = 0;
}

int& protectedCallDepth()
{
    // The first protected call of a thread gives it the alternate stack on which a fault
    // inside it (a stack overflow too) can still be reported.
    if (!faultStackPrepared) {
        faultStackPrepared = true;
        prepareThreadFaultStack();
    }
    return depth;
}

int protectedCallDepthForSignal()
{
    return depth;
}

} // namespace Tavo::detail
