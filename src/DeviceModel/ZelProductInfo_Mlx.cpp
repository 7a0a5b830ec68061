/*
 * Builds the client-software identity as type 20000, vendor 1, first model code 40000; the
 * three-argument form appends subModel as the second code.
 */
#include "DeviceModel/ZelProductInfo_Mlx.h"

namespace Tavo {

ZelProductInfo_Mlx::ZelProductInfo_Mlx(u32 subModel, u32 oem, const ZelString& name)
    : ZelProductInfo(20000, 1, 40000, oem, name)
{
    appendModelCode(subModel);
}

ZelProductInfo_Mlx::ZelProductInfo_Mlx(u32 oem, const ZelString& name)
    : ZelProductInfo(20000, 1, 40000, oem, name)
{
}

ZelProductInfo_Mlx::~ZelProductInfo_Mlx() = default;

ZelProductInfo_Mlx* ZelProductInfo_Mlx::copy() const
{
    return new ZelProductInfo_Mlx(*this);
}

} // namespace Tavo
