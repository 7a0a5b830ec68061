#pragma once
#include "DeviceModel/ZelProductInfo_VideoServer.h"

namespace Tavo {

// A recorder: the video server's records and hooks.
class ZelProductInfo_DVR : public ZelProductInfo_VideoServer {
public:
    ZelProductInfo_DVR(u32 vendor, u32 model, u32 oem, const ZelString& name);
    ZelProductInfo_DVR(const ZelProductInfo_DVR&) = default;
    ~ZelProductInfo_DVR() override;
};

} // namespace Tavo
