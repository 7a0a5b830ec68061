/*
 * Builds a recorder exactly as a video server, from vendor, model, OEM and name.
 */
#include "DeviceModel/ZelProductInfo_DVR.h"

namespace Tavo {

ZelProductInfo_DVR::ZelProductInfo_DVR(u32 vendor, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_VideoServer(vendor, model, oem, name)
{
}

ZelProductInfo_DVR::~ZelProductInfo_DVR() = default;

} // namespace Tavo
