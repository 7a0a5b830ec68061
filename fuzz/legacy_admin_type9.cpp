// Arbitrary packets handed to the legacy admin analyzer of product type 9 (status by the announced version
// although a product info is there). See LegacyAdminFuzz.h.
#include "LegacyAdminFuzz.h"

#include "DeviceClient/Type9AdminClientPacketAnalyzer.h"
#include "DeviceModel/ZelProductInfo_VideoServer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace LegacyAdminFuzz;
    static Type9AdminClientPacketAnalyzer analyzer;
    static const std::shared_ptr<const ZelProductInfo> product
        = std::make_shared<ZelProductInfo_VideoServer>(1, 60000, 0, u"S");
    return run(analyzer, product, version(9, 1), data, size);
}
