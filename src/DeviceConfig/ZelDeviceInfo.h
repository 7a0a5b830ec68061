#pragma once
// A device-level value and the device's disks, as a device-info reply carries them. The value
// is carried, not interpreted.
#include "DeviceConfig/ZelDiskInfo.h"

#include <vector>

namespace Tavo {

class ZelDeviceInfo : public ZelObject {
public:
    ZelDeviceInfo() = default;
    ZelDeviceInfo(const ZelDeviceInfo&) = default;
    ZelDeviceInfo& operator=(const ZelDeviceInfo&) = default;
    ~ZelDeviceInfo() override;

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    // A disk list stored with count 0 keeps the disks.
    void readFrom(ZelArchive& archive) override;

    u32 value1 = 1;
    std::vector<ZelDiskInfo> disks; // item 2
};

} // namespace Tavo
