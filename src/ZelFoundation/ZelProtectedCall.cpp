#include "ZelFoundation/ZelProtectedCall.h"

#include "ZelFoundation/ZelCrashReporter.h"
#include "ZelFoundation/ZelFaultSignals.h"
#include "ZelFoundation/ZelString.h"

namespace Tavo::detail {

namespace {

// Plain thread-locals: the fault handler reads the depth, so it must need no initialisation.
thread_local int depth = 0;
thread_local bool faultReportingPrepared = false;

} // namespace

// A thrown exception is already unwound to here: the report has no processor context.
void reportProtectedCallException()
{
    static const ZelString name(u"ZelThread");
    writeCrashReport(nullptr, name);
}

int& protectedCallDepth()
{
    // The first protected call of a thread gives it the alternate stack on which a fault
    // inside it (a stack overflow too) can still be reported.
    if (!faultReportingPrepared) {
        faultReportingPrepared = true;
        prepareFaultReporting();
    }
    return depth;
}

int protectedCallDepthForSignal()
{
    return depth;
}

} // namespace Tavo::detail
