#pragma once
#include "DeviceModel/ZelProductInfo.h"

namespace Tavo {

// One component of a device, a text input: type 100005, vendor 0, model codes [0], OEM 0, no name.
class ZelProductInfo_TextIn : public ZelProductInfo {
public:
    ZelProductInfo_TextIn();
    ZelProductInfo_TextIn(const ZelProductInfo_TextIn&) = default;
    ~ZelProductInfo_TextIn() override;

    ZelProductInfo_TextIn* copy() const override;
};

} // namespace Tavo
