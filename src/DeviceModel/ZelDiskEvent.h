#pragma once
// A disk event (types 200000 to 200007) with two values of its own.
#include "DeviceModel/ZelEvent.h"

namespace Tavo {

class ZelDiskEvent : public ZelEvent {
public:
    // Type 0 and no value until it is read.
    ZelDiskEvent();
    ZelDiskEvent(const ZelDiskEvent&) = default;
    ZelDiskEvent& operator=(const ZelDiskEvent&) = default;
    ~ZelDiskEvent() override;

    ZelDiskEvent* copy() const override;

    // The event's items, then 22 and 23 (INT32).
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    // The event's form, then the two values as u32.
    void writeTo(ZelStream& stream) const override;
    void readFrom(ZelStream& stream) override;

    i32 _tag22 = -1;
    i32 _tag23 = -1;
};

} // namespace Tavo
