/*
 * Out-of-line constructors and destructors; AudioCodec keeps the code it is given, 0 by default.
 */
#include "DeviceModel/ZelProductInfoCaps/AudioCodecInfo.h"

namespace Tavo::ZelProductInfoCaps {

AudioCodec::AudioCodec(u32 code)
    : _code(code)
{
}

AudioCodec::~AudioCodec() = default;

AudioCodecInfo::AudioCodecInfo() = default;
AudioCodecInfo::~AudioCodecInfo() = default;

} // namespace Tavo::ZelProductInfoCaps
