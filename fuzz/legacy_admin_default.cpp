// Arbitrary packets handed to the legacy admin analyzer of the default family, announced as type 8 without
// product info. See LegacyAdminFuzz.h.
#include "LegacyAdminFuzz.h"

#include "DeviceClient/DefaultAdminClientPacketAnalyzer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace LegacyAdminFuzz;
    static DefaultAdminClientPacketAnalyzer analyzer;
    static const std::shared_ptr<const ZelProductInfo> product = nullptr;
    return run(analyzer, product, version(8, 1), data, size);
}
