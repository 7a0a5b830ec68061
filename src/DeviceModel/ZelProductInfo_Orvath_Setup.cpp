/*
 * Passes 42000 as the Mlx sub-model, giving model codes 40000 then 42000; copy() returns a heap
 * duplicate.
 */
#include "DeviceModel/ZelProductInfo_Orvath_Setup.h"

namespace Tavo {

ZelProductInfo_Orvath_Setup::ZelProductInfo_Orvath_Setup(u32 oem, const ZelString& name)
    : ZelProductInfo_Mlx(42000, oem, name)
{
}

ZelProductInfo_Orvath_Setup::~ZelProductInfo_Orvath_Setup() = default;

ZelProductInfo_Orvath_Setup* ZelProductInfo_Orvath_Setup::copy() const
{
    return new ZelProductInfo_Orvath_Setup(*this);
}

} // namespace Tavo
