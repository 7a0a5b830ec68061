// The setup-file import fed arbitrary bytes: no crash, no hang, no file opened, and a failed
// import leaves the caller's list as it was.
#include "App/core/MlxConfigurationLoader.h"
#include "App/core/XmlPlatform.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace Tavo;
using namespace Tavo::Kestrom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MlxConfigurationLoader& loader = []() -> MlxConfigurationLoader& {
        XmlPlatform::ensureInitialized();
        return *new MlxConfigurationLoader;
    }();
    std::vector<SiteInfo> sites(1);
    sites[0].siteId = ZelString("kept");
    const bool imported = loader.importSitesFromMemory(reinterpret_cast<const char*>(data), size, sites);
    if (!imported && (sites.size() != 1 || sites[0].siteId != ZelString("kept")))
        std::abort();
    return 0;
}
