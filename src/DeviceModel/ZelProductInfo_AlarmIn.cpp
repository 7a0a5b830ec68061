/*
 * Builds the alarm-input identity by passing type 100003, zeros and an empty name to
 * ZelProductInfo; copy() returns a heap duplicate.
 */
#include "DeviceModel/ZelProductInfo_AlarmIn.h"

namespace Tavo {

ZelProductInfo_AlarmIn::ZelProductInfo_AlarmIn()
    : ZelProductInfo(100003, 0, 0, 0, ZelString())
{
}

ZelProductInfo_AlarmIn::~ZelProductInfo_AlarmIn() = default;

ZelProductInfo_AlarmIn* ZelProductInfo_AlarmIn::copy() const
{
    return new ZelProductInfo_AlarmIn(*this);
}

} // namespace Tavo
