// Arbitrary packets handed to the legacy admin analyzer of product type 1, whose status converts by the
// 32-channel layout of model 200002. See LegacyAdminFuzz.h.
#include "LegacyAdminFuzz.h"

#include "DeviceClient/Type1AdminClientPacketAnalyzer.h"
#include "DeviceModel/Catalog/RecorderFamiliesB.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace LegacyAdminFuzz;
    static Type1AdminClientPacketAnalyzer analyzer;
    static const std::shared_ptr<const ZelProductInfo> product
        = std::make_shared<ZelProductInfo_DVR_Model200002>(0, u"DVR");
    return run(analyzer, product, version(1, 3), data, size);
}
