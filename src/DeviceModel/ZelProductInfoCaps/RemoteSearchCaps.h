#pragma once
#include "DeviceModel/ZelTaggedRecord.h"

#include <set>

namespace Tavo::ZelProductInfoCaps {

class RemoteSearchCaps : public ZelTaggedRecord<RemoteSearchCaps> {
public:
    RemoteSearchCaps();
    ~RemoteSearchCaps() override;

    // The status times are enabled when any of tags 1 to 3 (as the bytes they travel as) is not
    // 0 or tag 4 is set.
    bool statusTimesEnabled() const
    {
        return static_cast<u8>(_tag1) != 0 || static_cast<u8>(_tag2) != 0 || static_cast<u8>(_tag3) != 0
            || _tag4;
    }

    u32 _tag1 = 0;
    u32 _tag2 = 0;
    u32 _tag3 = 0;
    bool _tag4 = false;
    bool _tag5 = false;
    bool _tag6 = false;
    // Tag 7: the event-type codes that can be searched.
    std::set<u32> _searchCodes;
    u8 _tag8 = 0;

    template <class Self, class Fields> static void fields(Self& r, Fields& f)
    {
        f.narrow(1, r._tag1);
        f.narrow(2, r._tag2);
        f.narrow(3, r._tag3);
        f.boolean(4, r._tag4);
        f.boolean(5, r._tag5);
        f.boolean(6, r._tag6);
        f.eventCodeSet(7, r._searchCodes);
        f.uint8(8, r._tag8);
    }
};

} // namespace Tavo::ZelProductInfoCaps
