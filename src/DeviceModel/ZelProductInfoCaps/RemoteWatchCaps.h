/*
 * A tagged record of eight fields keyed 1 to 8: flags, plus bytes at tags 4, 7 and 8.
 */
#pragma once
#include "DeviceModel/ZelTaggedRecord.h"

namespace Tavo::ZelProductInfoCaps {

class RemoteWatchCaps : public ZelTaggedRecord<RemoteWatchCaps> {
public:
    RemoteWatchCaps();
    ~RemoteWatchCaps() override;

    bool _tag1 = false;
    bool _tag2 = false;
    bool _tag3 = false;
    // Starts at 1, the only field that is not 0 or false after construction.
    u8 _tag4 = 1;
    bool _tag5 = false;
    bool _tag6 = false;
    u8 _tag7 = 0;
    u8 _tag8 = 0;

    template <class Self, class Fields> static void fields(Self& r, Fields& f)
    {
        f.boolean(1, r._tag1);
        f.boolean(2, r._tag2);
        f.boolean(3, r._tag3);
        f.uint8(4, r._tag4);
        f.boolean(5, r._tag5);
        f.boolean(6, r._tag6);
        f.uint8(7, r._tag7);
        f.uint8(8, r._tag8);
    }
};

} // namespace Tavo::ZelProductInfoCaps
