/*
 * Declares the setup edition of the client software, built from an OEM and a name and copyable
 * both by value and through the virtual copy().
 */
#pragma once
#include "DeviceModel/ZelProductInfo_Mlx.h"

namespace Tavo {

// The setup edition, model codes [40000, 42000].
class ZelProductInfo_Orvath_Setup : public ZelProductInfo_Mlx {
public:
    ZelProductInfo_Orvath_Setup(u32 oem, const ZelString& name);
    ZelProductInfo_Orvath_Setup(const ZelProductInfo_Orvath_Setup&) = default;
    ~ZelProductInfo_Orvath_Setup() override;

    ZelProductInfo_Orvath_Setup* copy() const override;
};

} // namespace Tavo
