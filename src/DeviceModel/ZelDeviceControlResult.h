#pragma once
// The result of a device-control request, as a device answers it.
#include "ZelFoundation/ZelObject.h"

namespace Tavo {

class ZelDeviceControlResult : public ZelObject {
public:
    ZelDeviceControlResult();
    ZelDeviceControlResult(const ZelDeviceControlResult&) = default;
    ZelDeviceControlResult& operator=(const ZelDeviceControlResult&) = default;
    ~ZelDeviceControlResult() override;

    // 1 and 2 (UINT8), 3 (UINT32); each read when present.
    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    u8 _tag1 = 0;
    u8 _tag2 = 0;
    u32 _tag3 = 0;

    template <class Self, class Fields> static void fields(Self& r, Fields& f)
    {
        f.uint8(1, r._tag1);
        f.uint8(2, r._tag2);
        f.uint32(3, r._tag3);
    }
};

} // namespace Tavo
