#include "App/core/SiteInfo.h"

namespace Tavo::Kestrom {

// Compares id, name, address, user, password, admin port and the Tarnis flag; the watch port and
// the fetch times and result are ignored.
bool operator==(const SiteInfo& a, const SiteInfo& b)
{
    return a.siteId == b.siteId && a.siteName == b.siteName && a.address == b.address && a.user == b.user
        && a.password == b.password && a.adminPort == b.adminPort && a.useTarnis == b.useTarnis;
}

} // namespace Tavo::Kestrom
