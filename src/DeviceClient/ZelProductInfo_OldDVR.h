#pragma once
// The product info of a recorder that sent no product info of its own: a video server whose
// device counts come from the legacy model tables of its announced type and model, so that its
// status can be built like any other.
#include "DeviceModel/ZelProductInfo_VideoServer.h"

namespace Tavo {

class VersionInfo;

class ZelProductInfo_OldDVR : public ZelProductInfo_VideoServer {
public:
    // Vendor 1, model 0, OEM 0, "OldDVR"; the counts of the legacy tables (text inputs as many as
    // cameras); event codes 100, 101, 1, 2, 300, 301, 201, 202, 3, 4; status times enabled.
    explicit ZelProductInfo_OldDVR(const VersionInfo& version);
    ZelProductInfo_OldDVR(const ZelProductInfo_OldDVR&) = default;
    ~ZelProductInfo_OldDVR() override;
    ZelProductInfo_OldDVR* copy() const override;

    // Copies the six device counts of caps into product.
    static void updateDeviceCaps(ZelProductInfo_VideoServer& product, const DeviceCaps& caps);
};

} // namespace Tavo
