#pragma once
// The texts of the Status page.

#include "App/core/Configuration.h"

namespace Tavo::Kestrom {

// Not thread-safe: belongs to the user-interface thread (workers post to it).
class StatusPageModel {
public:
    // "Not Executed", "Canceled", .., "Unknown".
    static ZelString resultText(i32 result);
    // "Ready" for 0, "Scheduled Fetching" for 1, "Manual Fetching" otherwise.
    static ZelString stateText(i32 operationState);

    void load(const Configuration& config);
    void updateStatusText(i32 operationState) { status = stateText(operationState); }
    void setSiteCount(i32 count);
    void addRetrievedCount(i32 count);
    void showStatusLine(const ZelString& text) { statusLine = text; }

    ZelString lastResult = u"Not Executed";
    ZelString lastTime = u"-";
    ZelString retrieved = u"-";
    ZelString status = u"Ready";
    ZelString siteCount = u"-";
    ZelString statusLine = u"-";
    // Never reset while the program runs.
    i32 retrievedTotal = 0;
    i32 progressMax = 0;
    i32 progress = 0;
};

} // namespace Tavo::Kestrom
