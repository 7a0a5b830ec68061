#pragma once
#include "DeviceModel/ZelProductInfo.h"

namespace Tavo {

// One component of a device, an audio input: type 100001, vendor 0, model codes [0], OEM 0, no name.
class ZelProductInfo_AudioIn : public ZelProductInfo {
public:
    ZelProductInfo_AudioIn();
    ZelProductInfo_AudioIn(const ZelProductInfo_AudioIn&) = default;
    ~ZelProductInfo_AudioIn() override;

    ZelProductInfo_AudioIn* copy() const override;
};

} // namespace Tavo
