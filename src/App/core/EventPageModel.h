#pragma once
// The state of the Events page: every known log id, and the ids to retrieve.

#include "App/core/Configuration.h"
#include "App/core/PageListModel.h"
#include <set>

namespace Tavo::Kestrom {

// Not thread-safe: belongs to the user-interface thread.
class EventPageModel {
public:
    // "[Event] %s" below 10000, "[System] %s" from 10000 on.
    static ZelString entryText(i32 id);

    // Fills "Event List" and chooses every id.
    void fillEventList();
    void load(const Configuration& config);
    void save(Configuration& config) const;
    // From "Event List" to "Events to Retrieve"; ascending indices.
    void moveSelected(const std::vector<u32>& eventListIndices);
    void removeSelected();
    void removeAll() { _chosen.clear(); }
    void splitSelectedIds(std::set<i32>& eventIds, std::set<i32>& systemIds) const;

    PageListModel& eventList() { return _events; }
    PageListModel& chosenList() { return _chosen; }
    const PageListModel& eventList() const { return _events; }
    const PageListModel& chosenList() const { return _chosen; }

private:
    PageListModel _events;
    PageListModel _chosen;
};

} // namespace Tavo::Kestrom
