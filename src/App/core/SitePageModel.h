#pragma once
// The state of the Sites page: the imported sites and the scheduled ones.

#include "App/core/Configuration.h"
#include "App/core/PageListModel.h"
#include "App/core/SiteState.h"
#include <list>
#include <map>
#include <vector>

namespace Tavo::Kestrom {

// What the "Add Custom Site" dialog returns.
struct CustomSiteInput {
    ZelString name;
    ZelString address;
    ZelString user;
    ZelString password;
    i32 adminPort = 0;
    bool useTarnis = false;
};

// Not thread-safe: belongs to the user-interface thread.
// Scheduled list entries carry the site id (never a pointer), so an entry can never outlive the
// site it names.
class SitePageModel {
public:
    static ZelString entryText(const SiteInfo& site);

    // "Site List": one entry per imported site; the entry's id is the site's index.
    void fillSiteList(const std::vector<SiteInfo>& imported);
    void load(const Configuration& config, const std::vector<SiteInfo>& imported);
    void save(Configuration& config) const;
    // Entries of the site list, ascending indices.
    void selectSites(const std::vector<u32>& siteListIndices);
    void removeSelected();
    void removeAll();
    // Returns the new site's id.
    ZelString addCustom(const CustomSiteInput& input, u32 tick);
    // One state per scheduled site in display order, each site id once.
    void copyScheduledSites(std::list<SiteState>& pending) const;

    PageListModel& siteList() { return _siteList; }
    PageListModel& scheduledList() { return _scheduledList; }
    const PageListModel& siteList() const { return _siteList; }
    const PageListModel& scheduledList() const { return _scheduledList; }
    const std::map<ZelString, SiteInfo>& scheduled() const { return _scheduled; }

private:
    ZelString uniqueId(ZelString id) const;
    void addScheduled(const SiteInfo& site);

    std::vector<SiteInfo> _imported;
    std::map<ZelString, SiteInfo> _scheduled;
    PageListModel _siteList;
    PageListModel _scheduledList;
};

} // namespace Tavo::Kestrom
