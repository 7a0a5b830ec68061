#pragma once
#include "DeviceModel/ZelProductInfo_Mlx.h"

namespace Tavo {

// The client edition, model codes [40000, 41000]; this program announces itself as one.
class ZelProductInfo_Orvath_Client : public ZelProductInfo_Mlx {
public:
    ZelProductInfo_Orvath_Client(u32 oem, const ZelString& name);
    ZelProductInfo_Orvath_Client(const ZelProductInfo_Orvath_Client&) = default;
    ~ZelProductInfo_Orvath_Client() override;

    // This program's own identity: OEM 0, named "TAVO_SDK".
    static ZelProductInfo_Orvath_Client programIdentity();

    ZelProductInfo_Orvath_Client* copy() const override;
};

} // namespace Tavo
