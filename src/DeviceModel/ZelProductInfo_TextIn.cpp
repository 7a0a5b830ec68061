/*
 * Builds the text-input identity by passing type 100005, zeros and an empty name to
 * ZelProductInfo; copy() returns a heap duplicate.
 */
#include "DeviceModel/ZelProductInfo_TextIn.h"

namespace Tavo {

ZelProductInfo_TextIn::ZelProductInfo_TextIn()
    : ZelProductInfo(100005, 0, 0, 0, ZelString())
{
}

ZelProductInfo_TextIn::~ZelProductInfo_TextIn() = default;

ZelProductInfo_TextIn* ZelProductInfo_TextIn::copy() const
{
    return new ZelProductInfo_TextIn(*this);
}

} // namespace Tavo
