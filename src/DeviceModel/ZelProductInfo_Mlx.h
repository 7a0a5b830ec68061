#pragma once
#include "DeviceModel/ZelProductInfo.h"

namespace Tavo {

// The remote-administration client software: type 20000, vendor 1.
class ZelProductInfo_Mlx : public ZelProductInfo {
public:
    // Model codes [40000, subModel].
    ZelProductInfo_Mlx(u32 subModel, u32 oem, const ZelString& name);
    // Model codes [40000]: the identity of a peer that names no edition.
    ZelProductInfo_Mlx(u32 oem, const ZelString& name);
    ZelProductInfo_Mlx(const ZelProductInfo_Mlx&) = default;
    ~ZelProductInfo_Mlx() override;

    ZelProductInfo_Mlx* copy() const override;
};

} // namespace Tavo
