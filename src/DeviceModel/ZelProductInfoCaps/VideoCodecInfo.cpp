/*
 * Defines the constructors and destructors out of line; a codec entry stores the given code and
 * flag.
 */
#include "DeviceModel/ZelProductInfoCaps/VideoCodecInfo.h"

namespace Tavo::ZelProductInfoCaps {

VideoCodec::VideoCodec(u32 code, bool flag)
    : _code(code)
    , _flag(flag)
{
}

VideoCodec::~VideoCodec() = default;

VideoCodecInfo::VideoCodecInfo() = default;
VideoCodecInfo::~VideoCodecInfo() = default;

} // namespace Tavo::ZelProductInfoCaps
