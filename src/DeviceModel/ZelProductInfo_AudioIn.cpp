/*
 * Builds the audio-input identity by passing type 100001, zeros and an empty name to
 * ZelProductInfo; copy() returns a heap duplicate.
 */
#include "DeviceModel/ZelProductInfo_AudioIn.h"

namespace Tavo {

ZelProductInfo_AudioIn::ZelProductInfo_AudioIn()
    : ZelProductInfo(100001, 0, 0, 0, ZelString())
{
}

ZelProductInfo_AudioIn::~ZelProductInfo_AudioIn() = default;

ZelProductInfo_AudioIn* ZelProductInfo_AudioIn::copy() const
{
    return new ZelProductInfo_AudioIn(*this);
}

} // namespace Tavo
