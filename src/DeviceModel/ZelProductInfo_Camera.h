#pragma once
#include "DeviceModel/ZelProductInfo.h"

namespace Tavo {

// One component of a device, a camera input: type 100000, vendor 0, model codes [0], OEM 0, no name.
class ZelProductInfo_Camera : public ZelProductInfo {
public:
    ZelProductInfo_Camera();
    ZelProductInfo_Camera(const ZelProductInfo_Camera&) = default;
    ~ZelProductInfo_Camera() override;

    ZelProductInfo_Camera* copy() const override;
};

} // namespace Tavo
