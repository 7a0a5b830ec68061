#pragma once
// The status of an IP camera (type 200): the video-server status and four values of its own.
#include "DeviceModel/ZelRemoteStatus_VideoServer.h"

namespace Tavo {

class ZelRemoteStatus_IpCamera : public ZelRemoteStatus_VideoServer {
public:
    explicit ZelRemoteStatus_IpCamera(const ZelProductInfo* product);
    ZelRemoteStatus_IpCamera(const ZelRemoteStatus_IpCamera&) = default;
    ZelRemoteStatus_IpCamera& operator=(const ZelRemoteStatus_IpCamera&) = default;
    ~ZelRemoteStatus_IpCamera() override;

    ZelRemoteStatus_IpCamera* copy() const override;

    // The video server's items, then 220 (UINT8) and 221 to 223 (BOOL), with or without details.
    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    u8 _tag220 = 0;
    bool _tag221 = false;
    bool _tag222 = false;
    bool _tag223 = false;
};

} // namespace Tavo
