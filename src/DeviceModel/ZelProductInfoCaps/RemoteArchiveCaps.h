/*
 * A tagged record holding one u32 value as item 1, using the narrow field form; it is 0 after
 * construction.
 */
#pragma once
#include "DeviceModel/ZelTaggedRecord.h"

namespace Tavo::ZelProductInfoCaps {

class RemoteArchiveCaps : public ZelTaggedRecord<RemoteArchiveCaps> {
public:
    RemoteArchiveCaps();
    ~RemoteArchiveCaps() override;

    u32 _tag1 = 0;

    template <class Self, class Fields> static void fields(Self& r, Fields& f) { f.narrow(1, r._tag1); }
};

} // namespace Tavo::ZelProductInfoCaps
