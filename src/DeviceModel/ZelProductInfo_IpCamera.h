/*
 * Declares the IP camera category: a video server plus a one-flag camera record kept under key 80,
 * with the four caps overrides that append it after the server's records.
 */
#pragma once
#include "DeviceModel/ZelProductInfo_VideoServer.h"

namespace Tavo {

// An IP camera or encoder.
class ZelProductInfo_IpCamera : public ZelProductInfo_VideoServer {
public:
    class CameraCaps : public ZelTaggedRecord<CameraCaps> {
    public:
        CameraCaps();
        ~CameraCaps() override;

        // Defaults to true, unlike the flags of the other records in these categories.
        bool _tag1 = true;

        template <class Self, class Fields> static void fields(Self& r, Fields& f) { f.boolean(1, r._tag1); }
    };

    ZelProductInfo_IpCamera(u32 vendor, u32 model, u32 oem, const ZelString& name);
    ZelProductInfo_IpCamera(const ZelProductInfo_IpCamera&) = default;
    ~ZelProductInfo_IpCamera() override;

    CameraCaps _cameraCaps; // key 80

protected:
    void writeCaps(ZelArchive& archive) const override;
    void writeCaps(ZelStream& stream) const override;
    void readCaps(ZelArchive& archive) override;
    void readCaps(ZelStream& stream) override;
};

} // namespace Tavo
