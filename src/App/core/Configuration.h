#pragma once
// Every setting of the application, as kept in config.xml.
#include "App/core/FetchResult.h"
#include "App/core/SiteInfo.h"
#include "App/core/SiteState.h"
#include "ZelFoundation/ZelString.h"

#include <ctime>
#include <map>
#include <set>
#include <vector>

namespace Tavo::Kestrom {

enum ScheduleType : i32 {
    ScheduleDaily = 0,
    ScheduleHourly = 1,
};

// Not thread-safe: a plain record; its owner guards it (ConfigurationLoader::lock()).
// No invariants: any integer read from the file or a page is kept as it is.
class Configuration {
public:
    Configuration();
    Configuration(const Configuration&) = default;
    Configuration& operator=(const Configuration&) = default;
    virtual ~Configuration();

    // The name-service host a fresh configuration starts with: empty unless the build sets
    // KESTROM_NAME_SERVICE_HOST, so sites that need the service fail cleanly until it is set.
    static ZelString defaultNameServiceHost();

    std::vector<SiteInfo> sites;
    bool autoStart = false;
    bool autoCheckOnStart = false;
    std::time_t lastFetchTime = 0;
    i32 lastFetchResult = FetchNotExecuted;
    i32 lastSucceeded = 0;
    i32 lastFailed = 0;
    ZelString setupFilePath;
    std::set<i32> filterIds;
    i32 scheduleType = ScheduleHourly;
    i32 scheduleHour = 7;
    i32 scheduleMinute = 30;
    i32 retryCount = 1;
    i32 connectionTimeout = 30;
    ZelString nameServiceHost;
    i32 nameServicePort = 10088;
    bool backupEnabled = false;
    ZelString backupFolder;
};

// Stores a fetch's range and each site's outcome in the configured sites the fetch visited;
// the others keep their values.
void updateSiteFetchResults(const std::map<ZelString, SiteState>& states, std::vector<SiteInfo>& sites,
    std::time_t beginTime, std::time_t endTime);

} // namespace Tavo::Kestrom
