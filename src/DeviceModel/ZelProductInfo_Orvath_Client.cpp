/*
 * Passes 41000 as the Mlx sub-model; programIdentity returns a fresh value with OEM 0 and the name
 * TAVO_SDK, and copy() heap-allocates a duplicate.
 */
#include "DeviceModel/ZelProductInfo_Orvath_Client.h"

namespace Tavo {

ZelProductInfo_Orvath_Client::ZelProductInfo_Orvath_Client(u32 oem, const ZelString& name)
    : ZelProductInfo_Mlx(41000, oem, name)
{
}

ZelProductInfo_Orvath_Client::~ZelProductInfo_Orvath_Client() = default;

ZelProductInfo_Orvath_Client ZelProductInfo_Orvath_Client::programIdentity()
{
    return ZelProductInfo_Orvath_Client(0, ZelString(u"TAVO_SDK"));
}

ZelProductInfo_Orvath_Client* ZelProductInfo_Orvath_Client::copy() const
{
    return new ZelProductInfo_Orvath_Client(*this);
}

} // namespace Tavo
