/*
 * Builds the audio-output identity by passing type 100002, zeros and an empty name to
 * ZelProductInfo; copy() returns a heap duplicate.
 */
#include "DeviceModel/ZelProductInfo_AudioOut.h"

namespace Tavo {

ZelProductInfo_AudioOut::ZelProductInfo_AudioOut()
    : ZelProductInfo(100002, 0, 0, 0, ZelString())
{
}

ZelProductInfo_AudioOut::~ZelProductInfo_AudioOut() = default;

ZelProductInfo_AudioOut* ZelProductInfo_AudioOut::copy() const
{
    return new ZelProductInfo_AudioOut(*this);
}

} // namespace Tavo
