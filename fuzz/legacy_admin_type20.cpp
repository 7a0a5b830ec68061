// Arbitrary packets handed to the legacy admin analyzer of product type 20 with a video-server product info.
// See LegacyAdminFuzz.h.
#include "LegacyAdminFuzz.h"

#include "DeviceClient/Type20AdminClientPacketAnalyzer.h"
#include "DeviceModel/ZelProductInfo_VideoServer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace LegacyAdminFuzz;
    static Type20AdminClientPacketAnalyzer analyzer;
    static const std::shared_ptr<const ZelProductInfo> product
        = std::make_shared<ZelProductInfo_VideoServer>(1, 12345, 0, u"S");
    return run(analyzer, product, version(20, 1), data, size);
}
