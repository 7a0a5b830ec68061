/*
 * Keeps the Events page's two lists: every known id, and the ids chosen for retrieval, both
 * labelled by entryText. The model moves ids between the lists, into and out of the configuration,
 * and splits the chosen ones at the 10000 boundary.
 */
#include "App/core/EventPageModel.h"

#include "App/core/EventIdToString.h"

namespace Tavo::Kestrom {

ZelString EventPageModel::entryText(i32 id)
{
    const ZelString& name = EventIdToString::instance().lookup(id);
    // Example: 3 gives "[Event] Motion Detection", 10001 gives "[System] System Boot Up", and an
    // unlisted 7 gives "[Event] Unknown".
    return id < 10000 ? ZelString::formatted(u"[Event] %s", name)
                      : ZelString::formatted(u"[System] %s", name);
}

void EventPageModel::fillEventList()
{
    _events.clear();
    _chosen.clear();
    // The map iterates in ascending id order, so rows are inserted in that order.
    for (const auto& [id, name] : EventIdToString::instance())
        _events.insert({entryText(id), {}, id, false});
    for (const PageListEntry& entry : _events.entries())
        _chosen.insert({entry.text, {}, entry.id, false});
}

void EventPageModel::load(const Configuration& config)
{
    _chosen.clear();
    for (i32 id : config.filterIds)
        _chosen.insert({entryText(id), {}, id, false});
}

void EventPageModel::save(Configuration& config) const
{
    config.filterIds.clear();
    for (const PageListEntry& entry : _chosen.entries())
        config.filterIds.insert(entry.id);
}

void EventPageModel::moveSelected(const std::vector<u32>& eventListIndices)
{
    for (u32 index : eventListIndices) {
        if (index >= _events.size())
            continue;
        const PageListEntry& entry = _events.at(index);
        // The check goes by label, so an id already chosen is not added twice.
        if (!_chosen.containsText(entry.text))
            _chosen.insert({entry.text, {}, entry.id, false});
        _events.setSelected(index, false);
    }
}

void EventPageModel::removeSelected()
{
    const std::vector<u32> selected = _chosen.selectedIndices();
    // Works from the back, so each erase leaves the positions still to be erased unchanged,
    // provided the indices come in ascending order.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        _chosen.erase(*it);
}

void EventPageModel::splitSelectedIds(std::set<i32>& eventIds, std::set<i32>& systemIds) const
{
    eventIds.clear();
    systemIds.clear();
    for (const PageListEntry& entry : _chosen.entries())
        (entry.id < 10000 ? eventIds : systemIds).insert(entry.id);
}

} // namespace Tavo::Kestrom
