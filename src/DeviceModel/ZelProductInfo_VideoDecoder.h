/*
 * Declares the type 3 video decoder: the remote-accessible base plus video and audio codec lists,
 * a function value and a remote-admin record under keys 60 to 63. These records are listed once in
 * the private forEachRecord.
 */
#pragma once
#include "DeviceModel/ZelProductInfoCaps/AudioCodecInfo.h"
#include "DeviceModel/ZelProductInfoCaps/RemoteAdminCaps.h"
#include "DeviceModel/ZelProductInfoCaps/VideoCodecInfo.h"
#include "DeviceModel/ZelProductInfo_RemoteAccessable.h"

namespace Tavo {

// Type 3: video decoders.
class ZelProductInfo_VideoDecoder : public ZelProductInfo_RemoteAccessable {
public:
    // The decoder's function value, set by the decoder models.
    class FunctionCaps : public ZelTaggedRecord<FunctionCaps> {
    public:
        FunctionCaps();
        ~FunctionCaps() override;

        u32 _value = 0;

        template <class Self, class Fields> static void fields(Self& r, Fields& f) { f.uint32(1, r._value); }
    };

    // Passes type 3 to the base; vendor, model, OEM and name go through unchanged.
    ZelProductInfo_VideoDecoder(u32 vendor, u32 model, u32 oem, const ZelString& name);
    ZelProductInfo_VideoDecoder(const ZelProductInfo_VideoDecoder&) = default;
    ~ZelProductInfo_VideoDecoder() override;

    ZelProductInfoCaps::VideoCodecInfo _videoCodecInfo; // key 60
    ZelProductInfoCaps::AudioCodecInfo _audioCodecInfo; // key 61
    FunctionCaps _functionCaps; // key 62
    ZelProductInfoCaps::RemoteAdminCaps _remoteAdminCaps; // key 63

protected:
    void writeCaps(ZelArchive& archive) const override;
    void writeCaps(ZelStream& stream) const override;
    void readCaps(ZelArchive& archive) override;
    void readCaps(ZelStream& stream) override;

private:
    // Self is the decoder, const or not, and visit receives each key together with its record.
    template <class Self, class Visit> static void forEachRecord(Self& self, Visit&& visit);
};

} // namespace Tavo
