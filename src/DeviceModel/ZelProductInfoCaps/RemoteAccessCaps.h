#pragma once
#include "DeviceModel/ZelTaggedRecord.h"

namespace Tavo::ZelProductInfoCaps {

// Six values and a bit set (tag 7, bits numbered from 0), all 0 after construction.
class RemoteAccessCaps : public ZelTaggedRecord<RemoteAccessCaps> {
public:
    RemoteAccessCaps();
    ~RemoteAccessCaps() override;

    u8 _tag1 = 0;
    u8 _tag2 = 0;
    u8 _tag3 = 0;
    u8 _tag4 = 0;
    u8 _tag5 = 0;
    u8 _tag6 = 0;
    u32 _tag7 = 0;

    template <class Self, class Fields> static void fields(Self& r, Fields& f)
    {
        f.uint8(1, r._tag1);
        f.uint8(2, r._tag2);
        f.uint8(3, r._tag3);
        f.uint8(4, r._tag4);
        f.uint8(5, r._tag5);
        f.uint8(6, r._tag6);
        f.uint32(7, r._tag7);
    }
};

} // namespace Tavo::ZelProductInfoCaps
