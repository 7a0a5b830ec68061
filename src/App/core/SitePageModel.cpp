/*
 * Keeps the Sites page's state: imported sites in one list, and scheduled sites in a map keyed by
 * site id that a second list mirrors. Site-list entries carry the imported index as their id, and
 * scheduled-list entries carry the site id as their key. selectSites turns picked imports into
 * scheduled sites, removeSelected and removeAll drop them, and save or copyScheduledSites read
 * them back. selectSites finds no import until load or fillSiteList has filled _imported.
 */
#include "App/core/SitePageModel.h"

#include <set>

namespace Tavo::Kestrom {

ZelString SitePageModel::entryText(const SiteInfo& site)
{
    return ZelString::formatted(u"[%s] %s", site.siteName, site.address);
}

void SitePageModel::fillSiteList(const std::vector<SiteInfo>& imported)
{
    _imported = imported;
    _siteList.clear();
    for (u32 i = 0; i < _imported.size(); ++i)
        _siteList.insert({entryText(_imported[i]), _imported[i].siteId, static_cast<i32>(i), false});
}

void SitePageModel::load(const Configuration& config, const std::vector<SiteInfo>& imported)
{
    fillSiteList(imported);
    _scheduled.clear();
    _scheduledList.clear();
    for (const SiteInfo& site : config.sites) {
        // A repeated id keeps the first entry; both list entries then name it.
        _scheduled.emplace(site.siteId, site);
        _scheduledList.insert({entryText(site), site.siteId, 0, false});
    }
}

void SitePageModel::save(Configuration& config) const
{
    config.sites.clear();
    // Saved in the map's id order, not the scheduled list's display order.
    for (const auto& [id, site] : _scheduled)
        config.sites.push_back(site);
}

ZelString SitePageModel::uniqueId(ZelString id) const
{
    // Appends '1' until the id is free: with "5" and "51" taken, "5" becomes "511".
    while (_scheduled.count(id) != 0)
        id += u'1';
    return id;
}

void SitePageModel::addScheduled(const SiteInfo& site)
{
    _scheduled.emplace(site.siteId, site);
    _scheduledList.insert({entryText(site), site.siteId, 0, false});
}

void SitePageModel::selectSites(const std::vector<u32>& siteListIndices)
{
    for (u32 index : siteListIndices) {
        if (index >= _siteList.size())
            continue;
        const auto importedIndex = static_cast<u32>(_siteList.at(index).id);
        if (importedIndex < _imported.size()) {
            const SiteInfo& site = _imported[importedIndex];
            auto found = _scheduled.find(site.siteId);
            if (found == _scheduled.end()) {
                addScheduled(site);
            } else if (!(found->second == site)) {
                SiteInfo copy = site;
                copy.siteId = uniqueId(copy.siteId);
                addScheduled(copy);
            }
        }
        // The entry is deselected even when its index names no import.
        _siteList.setSelected(index, false);
    }
}

void SitePageModel::removeSelected()
{
    const std::vector<u32> selected = _scheduledList.selectedIndices();
    std::set<ZelString> removed;
    // The set drops repeats when several selected entries name one id.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        removed.insert(_scheduledList.at(*it).key);
    for (const ZelString& id : removed)
        _scheduled.erase(id);
    // Every entry naming an erased id goes with it, not only the selected ones.
    for (u32 i = _scheduledList.size(); i-- > 0;)
        if (removed.count(_scheduledList.at(i).key) != 0)
            _scheduledList.erase(i);
}

void SitePageModel::removeAll()
{
    _scheduled.clear();
    _scheduledList.clear();
}

ZelString SitePageModel::addCustom(const CustomSiteInput& input, u32 tick)
{
    SiteInfo site;
    // The tick as decimal text, made unique like any other id.
    site.siteId = uniqueId(ZelString::formatted(u"%d", static_cast<i32>(tick)));
    site.siteName = input.name;
    site.address = input.address;
    site.user = input.user;
    site.password = input.password;
    site.adminPort = input.adminPort;
    site.useTarnis = input.useTarnis;
    addScheduled(site);
    return site.siteId;
}

void SitePageModel::copyScheduledSites(std::list<SiteState>& pending) const
{
    pending.clear();
    std::set<ZelString> taken;
    for (const PageListEntry& entry : _scheduledList.entries()) {
        auto found = _scheduled.find(entry.key);
        // Skips entries whose id is no longer scheduled, and every entry of an id after its first.
        if (found == _scheduled.end() || !taken.insert(entry.key).second)
            continue;
        pending.emplace_back(found->second);
    }
}

} // namespace Tavo::Kestrom
