#pragma once
// One site during one fetch or one health-check visit.
#include "App/core/LogRecord.h"
#include "App/core/SiteInfo.h"

#include <vector>

namespace Tavo::Kestrom {

// A copy carries no log entries: the dialog copies states between its lists and maps, and only
// the hand-over to the archive queue moves the entries (by a move or an explicit swap). Moves
// keep them, so a growing vector of states never loses entries.
struct SiteState {
    i32 session = -1;
    i32 failures = 0;
    SiteInfo site;
    std::vector<LogRecord> logs;
    i32 fetchState = SiteFetchNone;
    bool isHealth = false;

    SiteState() = default;
    explicit SiteState(const SiteInfo& info);
    SiteState(const SiteState& other);
    SiteState(SiteState&& other) noexcept = default;
    SiteState& operator=(const SiteState& other);
    SiteState& operator=(SiteState&& other) noexcept = default;
    ~SiteState() = default;
};

} // namespace Tavo::Kestrom
