/*
 * Builds the alarm-output identity by passing type 100004, zeros and an empty name to
 * ZelProductInfo; copy() returns a heap duplicate.
 */
#include "DeviceModel/ZelProductInfo_AlarmOut.h"

namespace Tavo {

ZelProductInfo_AlarmOut::ZelProductInfo_AlarmOut()
    : ZelProductInfo(100004, 0, 0, 0, ZelString())
{
}

ZelProductInfo_AlarmOut::~ZelProductInfo_AlarmOut() = default;

ZelProductInfo_AlarmOut* ZelProductInfo_AlarmOut::copy() const
{
    return new ZelProductInfo_AlarmOut(*this);
}

} // namespace Tavo
