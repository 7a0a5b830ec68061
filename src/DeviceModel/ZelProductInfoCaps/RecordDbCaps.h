/*
 * A tagged record with one byte field, item 1, which starts at 2 rather than 0.
 */
#pragma once
#include "DeviceModel/ZelTaggedRecord.h"

namespace Tavo::ZelProductInfoCaps {

class RecordDbCaps : public ZelTaggedRecord<RecordDbCaps> {
public:
    RecordDbCaps();
    ~RecordDbCaps() override;

    u8 _tag1 = 2;

    template <class Self, class Fields> static void fields(Self& r, Fields& f) { f.uint8(1, r._tag1); }
};

} // namespace Tavo::ZelProductInfoCaps
