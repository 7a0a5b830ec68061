#pragma once
#include "DeviceModel/ZelProductInfo.h"

namespace Tavo {

// One component of a device, an alarm input: type 100003, vendor 0, model codes [0], OEM 0, no name.
class ZelProductInfo_AlarmIn : public ZelProductInfo {
public:
    ZelProductInfo_AlarmIn();
    ZelProductInfo_AlarmIn(const ZelProductInfo_AlarmIn&) = default;
    ~ZelProductInfo_AlarmIn() override;

    ZelProductInfo_AlarmIn* copy() const override;
};

} // namespace Tavo
