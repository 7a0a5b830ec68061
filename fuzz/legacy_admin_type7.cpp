// Arbitrary packets handed to the legacy admin analyzer of product type 7 without product info (status by
// the 9-channel layout). See LegacyAdminFuzz.h.
#include "LegacyAdminFuzz.h"

#include "DeviceClient/Type7AdminClientPacketAnalyzer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace LegacyAdminFuzz;
    static Type7AdminClientPacketAnalyzer analyzer;
    static const std::shared_ptr<const ZelProductInfo> product = nullptr;
    return run(analyzer, product, version(7, 5), data, size);
}
