#pragma once
#include "DeviceModel/ZelProductInfo_HybridDVR.h"

namespace Tavo {

// A network recorder: a hybrid recorder in every respect.
class ZelProductInfo_NVR : public ZelProductInfo_HybridDVR {
public:
    ZelProductInfo_NVR(u32 vendor, u32 model, u32 oem, const ZelString& name);
    ZelProductInfo_NVR(const ZelProductInfo_NVR&) = default;
    ~ZelProductInfo_NVR() override;
};

} // namespace Tavo
