/*
 * A tagged record with one u32 value (item 1, narrow form) followed by eight flags, items 2 to 9.
 */
#pragma once
#include "DeviceModel/ZelTaggedRecord.h"

namespace Tavo::ZelProductInfoCaps {

class RemoteClipCopyCaps : public ZelTaggedRecord<RemoteClipCopyCaps> {
public:
    RemoteClipCopyCaps();
    ~RemoteClipCopyCaps() override;

    u32 _tag1 = 0;
    bool _tag2 = false;
    bool _tag3 = false;
    bool _tag4 = false;
    bool _tag5 = false;
    bool _tag6 = false;
    // The only field that starts set; every other field starts at 0 or false.
    bool _tag7 = true;
    bool _tag8 = false;
    bool _tag9 = false;

    template <class Self, class Fields> static void fields(Self& r, Fields& f)
    {
        f.narrow(1, r._tag1);
        f.boolean(2, r._tag2);
        f.boolean(3, r._tag3);
        f.boolean(4, r._tag4);
        f.boolean(5, r._tag5);
        f.boolean(6, r._tag6);
        f.boolean(7, r._tag7);
        f.boolean(8, r._tag8);
        f.boolean(9, r._tag9);
    }
};

} // namespace Tavo::ZelProductInfoCaps
