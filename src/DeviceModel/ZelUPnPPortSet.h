#pragma once
// A port mapping exchanged with devices.
#include "ZelFoundation/ZelString.h"

namespace Tavo {

class ZelUPnPPortSet : public ZelObject {
public:
    ZelUPnPPortSet();
    ZelUPnPPortSet(const ZelUPnPPortSet&) = default;
    ZelUPnPPortSet& operator=(const ZelUPnPPortSet&) = default;
    ~ZelUPnPPortSet() override;

    // 1 and 2 (UINT16), 3 (INT32), 4 (UINT32), 5 and 6 the texts (objects); each read when
    // present.
    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    u16 _tag1 = 0;
    u16 _tag2 = 0;
    i32 _tag3 = 0;
    u32 _tag4 = 0;
    ZelString _text5;
    ZelString _text6;
};

} // namespace Tavo
