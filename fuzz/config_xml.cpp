// The settings-file reader fed arbitrary bytes: no crash, no hang, no file opened (the bytes are
// parsed from memory and every external entity reads as empty text).
#include "App/core/ConfigurationLoader.h"
#include "App/core/XmlPlatform.h"

#include <cstdint>
#include <cstdlib>

using namespace Tavo::Kestrom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The XML library starts once per process; the loader lives as long as the process.
    static ConfigurationLoader& loader = []() -> ConfigurationLoader& {
        XmlPlatform::ensureInitialized();
        return *new ConfigurationLoader("/nonexistent/kestrom-fuzz/config.xml");
    }();
    loader.configuration = Configuration();
    const bool loaded = loader.loadFromMemory(reinterpret_cast<const char*>(data), size);
    if (!loaded && (!loader.configuration.sites.empty() || !loader.configuration.filterIds.empty()))
        std::abort();
    return 0;
}
