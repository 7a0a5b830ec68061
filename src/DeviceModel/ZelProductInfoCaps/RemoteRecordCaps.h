/*
 * A tagged record of three flags, items 1 to 3, all false after construction.
 */
#pragma once
#include "DeviceModel/ZelTaggedRecord.h"

namespace Tavo::ZelProductInfoCaps {

class RemoteRecordCaps : public ZelTaggedRecord<RemoteRecordCaps> {
public:
    RemoteRecordCaps();
    ~RemoteRecordCaps() override;

    bool _tag1 = false;
    bool _tag2 = false;
    bool _tag3 = false;

    // Each field is keyed by its tag number, in ascending order.
    template <class Self, class Fields> static void fields(Self& r, Fields& f)
    {
        f.boolean(1, r._tag1);
        f.boolean(2, r._tag2);
        f.boolean(3, r._tag3);
    }
};

} // namespace Tavo::ZelProductInfoCaps
