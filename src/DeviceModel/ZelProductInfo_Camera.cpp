/*
 * Builds the camera-input identity by passing type 100000, zeros and an empty name to
 * ZelProductInfo; copy() returns a heap duplicate.
 */
#include "DeviceModel/ZelProductInfo_Camera.h"

namespace Tavo {

ZelProductInfo_Camera::ZelProductInfo_Camera()
    : ZelProductInfo(100000, 0, 0, 0, ZelString())
{
}

ZelProductInfo_Camera::~ZelProductInfo_Camera() = default;

ZelProductInfo_Camera* ZelProductInfo_Camera::copy() const
{
    return new ZelProductInfo_Camera(*this);
}

} // namespace Tavo
