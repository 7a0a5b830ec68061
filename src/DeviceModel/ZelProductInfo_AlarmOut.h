#pragma once
#include "DeviceModel/ZelProductInfo.h"

namespace Tavo {

// One component of a device, an alarm output: type 100004, vendor 0, model codes [0], OEM 0, no name.
class ZelProductInfo_AlarmOut : public ZelProductInfo {
public:
    ZelProductInfo_AlarmOut();
    ZelProductInfo_AlarmOut(const ZelProductInfo_AlarmOut&) = default;
    ~ZelProductInfo_AlarmOut() override;

    ZelProductInfo_AlarmOut* copy() const override;
};

} // namespace Tavo
