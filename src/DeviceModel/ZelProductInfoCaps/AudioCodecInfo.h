#pragma once
#include "DeviceModel/ZelProductInfoCaps/CodecList.h"
#include "DeviceModel/ZelTaggedRecord.h"

namespace Tavo::ZelProductInfoCaps {

// One entry of AudioCodecInfo (AudioCodecInfo::Codec).
class AudioCodec : public ZelTaggedRecord<AudioCodec> {
public:
    explicit AudioCodec(u32 code = 0);
    ~AudioCodec() override;

    u32 _code = 0;

    template <class Self, class Fields> static void fields(Self& r, Fields& f) { f.narrow(1, r._code); }
};

// The audio codecs of a product, ordered by codec code; a code appears at most once.
class AudioCodecInfo : public CodecList<AudioCodec, 1> {
public:
    AudioCodecInfo();
    ~AudioCodecInfo() override;
};

} // namespace Tavo::ZelProductInfoCaps
