#pragma once
// One remote site as configured: the content of a "site" element of config.xml and of a "Post"
// of the setup file.
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTypes.h"

#include <ctime>

namespace Tavo::Kestrom {

// The outcome of a site's fetch, stored per site in config.xml.
enum SiteFetchState : i32 {
    SiteFetchNone = -1,
    SiteFetchFetched = 0,
    SiteFetchRetrying = 1,
    SiteFetchFailed = 2,
};

struct SiteInfo {
    ZelString siteId;
    ZelString siteName;
    ZelString address;
    ZelString user;
    ZelString password;
    i32 adminPort = 0;
    i32 watchPort = 0;
    bool useTarnis = false;
    std::time_t lastFetchBeginTime = 0;
    std::time_t lastFetchEndTime = 0;
    i32 siteFetchResult = SiteFetchNone;
};

// Two entries name the same site when what it takes to reach it is equal; the second port and
// the fetch results do not count.
bool operator==(const SiteInfo& a, const SiteInfo& b);

} // namespace Tavo::Kestrom
