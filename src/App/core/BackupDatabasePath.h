#pragma once
// The backup database of a fetch: one file per manual or hourly fetch, one per day for daily
// fetches.
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTypes.h"

#include <ctime>

namespace Tavo::Kestrom {

// "M" + the date and time for a manual fetch, "S" + the date and time for an hourly schedule or
// the date alone for a daily one, then ".db", with ":" made ";"; inside `folder` unless it is
// empty (then the working directory).
ZelString backupDatabasePath(std::time_t now, bool manualFetch, i32 scheduleType, const ZelString& folder);

} // namespace Tavo::Kestrom
