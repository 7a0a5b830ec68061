/*
 * A tagged record of a byte at tag 1 and flags at tags 2 and 3, all zero or false at construction;
 * fields() hands each member to the visitor with its tag.
 */
#pragma once
#include "DeviceModel/ZelTaggedRecord.h"

namespace Tavo::ZelProductInfoCaps {

class TextInSearchCaps : public ZelTaggedRecord<TextInSearchCaps> {
public:
    TextInSearchCaps();
    ~TextInSearchCaps() override;

    u8 _tag1 = 0;
    bool _tag2 = false;
    bool _tag3 = false;

    template <class Self, class Fields> static void fields(Self& r, Fields& f)
    {
        f.uint8(1, r._tag1);
        f.boolean(2, r._tag2);
        f.boolean(3, r._tag3);
    }
};

} // namespace Tavo::ZelProductInfoCaps
