#pragma once
#include "DeviceModel/ZelTaggedRecord.h"

namespace Tavo::ZelProductInfoCaps {

// The peer's character-set code, 0 after construction.
class CharacterSetCaps : public ZelTaggedRecord<CharacterSetCaps> {
public:
    CharacterSetCaps();
    ~CharacterSetCaps() override;

    u8 _tag1 = 0;

    template <class Self, class Fields> static void fields(Self& r, Fields& f) { f.uint8(1, r._tag1); }
};

} // namespace Tavo::ZelProductInfoCaps
