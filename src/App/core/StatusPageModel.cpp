/*
 * Turns the saved configuration and the progress reports of a fetch into the display strings of
 * the Status page; load fills them from a Configuration, and the setters then update them one by
 * one as a fetch runs.
 */
#include "App/core/StatusPageModel.h"

#include "App/core/TextHelpers.h"

namespace Tavo::Kestrom {

ZelString StatusPageModel::resultText(i32 result)
{
    switch (result) {
    case FetchNotExecuted:
        return u"Not Executed";
    case FetchCanceled:
        return u"Canceled";
    case FetchManualPartial:
        return u"Manual Fetch Partially Succeeded";
    case FetchManualSucceeded:
        return u"Manual Fetch Succeeded";
    case FetchScheduledPartial:
        return u"Scheduled Fetch Partially Succeeded";
    case FetchScheduledSucceeded:
        return u"Scheduled Fetch Succeeded";
    default:
        return u"Unknown";
    }
}

ZelString StatusPageModel::stateText(i32 operationState)
{
    if (operationState == 0)
        return u"Ready";
    if (operationState == 1)
        return u"Scheduled Fetching";
    return u"Manual Fetching";
}

void StatusPageModel::load(const Configuration& config)
{
    lastResult = resultText(config.lastFetchResult);
    // The success and failure counts and the time are shown only after a fetch has run; otherwise
    // lastTime keeps its "-".
    if (config.lastFetchResult != FetchNotExecuted) {
        lastResult.appendFormat(u" (Success/Fail : %d/%d)", config.lastSucceeded, config.lastFailed);
        lastTime = formatLogTime(config.lastFetchTime, 2);
    }
    siteCount = ZelString::formatted(u"%d site(s)", static_cast<i32>(config.sites.size()));
}

void StatusPageModel::setSiteCount(i32 count)
{
    siteCount = ZelString::formatted(u"%d sites", count);
    // Each new site count starts the progress over from zero.
    progressMax = count & 0xFFFF;
    progress = 0;
}

void StatusPageModel::addRetrievedCount(i32 count)
{
    // A running total across calls, so the text shows the sum rather than this call's count.
    retrievedTotal += count;
    retrieved = ZelString::formatted(u"%d", retrievedTotal);
}

} // namespace Tavo::Kestrom
