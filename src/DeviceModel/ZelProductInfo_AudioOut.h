#pragma once
#include "DeviceModel/ZelProductInfo.h"

namespace Tavo {

// One component of a device, an audio output: type 100002, vendor 0, model codes [0], OEM 0, no name.
class ZelProductInfo_AudioOut : public ZelProductInfo {
public:
    ZelProductInfo_AudioOut();
    ZelProductInfo_AudioOut(const ZelProductInfo_AudioOut&) = default;
    ~ZelProductInfo_AudioOut() override;

    ZelProductInfo_AudioOut* copy() const override;
};

} // namespace Tavo
