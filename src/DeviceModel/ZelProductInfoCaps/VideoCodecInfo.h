#pragma once
#include "DeviceModel/ZelProductInfoCaps/CodecList.h"
#include "DeviceModel/ZelTaggedRecord.h"

namespace Tavo::ZelProductInfoCaps {

// One entry of VideoCodecInfo (VideoCodecInfo::Codec).
class VideoCodec : public ZelTaggedRecord<VideoCodec> {
public:
    explicit VideoCodec(u32 code = 0, bool flag = false);
    ~VideoCodec() override;

    u32 _code = 0;
    bool _flag = false;

    // Key 2 is not used.
    template <class Self, class Fields> static void fields(Self& r, Fields& f)
    {
        f.narrow(1, r._code);
        f.boolean(3, r._flag);
    }
};

// The video codecs of a product, ordered by codec code; a code appears at most once.
class VideoCodecInfo : public CodecList<VideoCodec, 2> {
public:
    VideoCodecInfo();
    ~VideoCodecInfo() override;
};

} // namespace Tavo::ZelProductInfoCaps
