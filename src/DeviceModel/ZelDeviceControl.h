#pragma once
// A device-control request as a device sends it on a connection it opened to the program.
#include "ZelFoundation/ZelObject.h"

namespace Tavo {

class ZelDeviceControl : public ZelObject {
public:
    class AlarmIn : public ZelObject {
    public:
        AlarmIn();
        AlarmIn(const AlarmIn&) = default;
        AlarmIn& operator=(const AlarmIn&) = default;
        ~AlarmIn() override;

        // 1 (UINT8), 2 (UINT32); each read when present.
        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        u8 _tag1 = 0;
        u32 _tag2 = 0;

        template <class Self, class Fields> static void fields(Self& r, Fields& f)
        {
            f.uint8(1, r._tag1);
            f.uint32(2, r._tag2);
        }
    };

    ZelDeviceControl();
    ZelDeviceControl(const ZelDeviceControl&) = default;
    ZelDeviceControl& operator=(const ZelDeviceControl&) = default;
    ~ZelDeviceControl() override;

    // 1 (UINT8), 2 the alarm input (object); each read when present.
    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    u8 _tag1 = 0;
    AlarmIn _alarmIn;
};

} // namespace Tavo
