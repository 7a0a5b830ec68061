/*
 * Sets up a fresh configuration with every event id selected as a filter, and copies a fetch's
 * outcome into the sites it reached.
 */
#include "App/core/Configuration.h"

#include "App/core/EventIdToString.h"

#ifndef KESTROM_NAME_SERVICE_HOST
#define KESTROM_NAME_SERVICE_HOST ""
#endif

namespace Tavo::Kestrom {

Configuration::Configuration()
    : setupFilePath(u"C:\\Marlix\\Marlix_Setup.xml")
    , nameServiceHost(defaultNameServiceHost())
{
    for (const auto& entry : EventIdToString::instance())
        filterIds.insert(filterIds.end(), entry.first);
}

Configuration::~Configuration() = default;

ZelString Configuration::defaultNameServiceHost()
{
    // Comes from the KESTROM_NAME_SERVICE_HOST build macro.
    return ZelString(KESTROM_NAME_SERVICE_HOST);
}

void updateSiteFetchResults(const std::map<ZelString, SiteState>& states, std::vector<SiteInfo>& sites,
    std::time_t beginTime, std::time_t endTime)
{
    for (SiteInfo& site : sites) {
        // Sites are matched by siteId; several entries with the same id all receive the same state
        // and times.
        const auto it = states.find(site.siteId);
        if (it == states.end())
            continue;
        site.lastFetchBeginTime = beginTime;
        site.lastFetchEndTime = endTime;
        site.siteFetchResult = it->second.fetchState;
    }
}

} // namespace Tavo::Kestrom
