#pragma once
// One disk of a device, as a device-info reply lists it. The values are carried, not interpreted.
#include "ZelFoundation/ZelString.h"

namespace Tavo {

class ZelDiskInfo : public ZelObject {
public:
    ZelDiskInfo() = default;
    ZelDiskInfo(const ZelDiskInfo&) = default;
    ZelDiskInfo& operator=(const ZelDiskInfo&) = default;
    ~ZelDiskInfo() override;

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    u32 value1 = 1;
    ZelString text2;
    ZelString text3;
};

} // namespace Tavo
