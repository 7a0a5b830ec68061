/*
 * Builds a network recorder exactly as a hybrid recorder, including its BasicInfo tag 2.
 */
#include "DeviceModel/ZelProductInfo_NVR.h"

namespace Tavo {

ZelProductInfo_NVR::ZelProductInfo_NVR(u32 vendor, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_HybridDVR(vendor, model, oem, name)
{
}

ZelProductInfo_NVR::~ZelProductInfo_NVR() = default;

} // namespace Tavo
