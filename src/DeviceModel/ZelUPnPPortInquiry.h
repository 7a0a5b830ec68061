/*
 * A port-mapping inquiry of two 16-bit values and one 8-bit value, with one field template that
 * both archive directions share.
 */
#pragma once
// A port-mapping inquiry exchanged with devices.
#include "ZelFoundation/ZelObject.h"

namespace Tavo {

class ZelUPnPPortInquiry : public ZelObject {
public:
    ZelUPnPPortInquiry();
    ZelUPnPPortInquiry(const ZelUPnPPortInquiry&) = default;
    ZelUPnPPortInquiry& operator=(const ZelUPnPPortInquiry&) = default;
    ~ZelUPnPPortInquiry() override;

    // 1 and 2 (UINT16), 3 (UINT8); each read when present.
    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    u16 _tag1 = 0;
    u16 _tag2 = 0;
    // Starts at 12, not 0, and keeps it when a read finds no item 3.
    u8 _tag3 = 12;

    // Fields is the record writer or reader and Self is const when writing, so one list gives each
    // field's tag and type in both directions.
    template <class Self, class Fields> static void fields(Self& r, Fields& f)
    {
        f.uint16(1, r._tag1);
        f.uint16(2, r._tag2);
        f.uint8(3, r._tag3);
    }
};

} // namespace Tavo
