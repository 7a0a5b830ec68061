#pragma once
#include "DeviceModel/ZelTaggedRecord.h"

namespace Tavo::ZelProductInfoCaps {

// How a peer is reached: fourteen flags and two values, all 0 after construction.
class RemoteAccessableCaps : public ZelTaggedRecord<RemoteAccessableCaps> {
public:
    RemoteAccessableCaps();
    ~RemoteAccessableCaps() override;

    // The peer wants the alternative (hashed) login request.
    bool wantsAlternativeLogin() const { return _tag1; }
    // The peer speaks the administration protocol; its handler is chosen only then.
    bool usesAdminProtocol() const { return _tag5; }

    bool _tag1 = false;
    bool _tag2 = false;
    bool _tag3 = false;
    bool _tag4 = false;
    bool _tag5 = false;
    bool _tag6 = false;
    bool _tag7 = false;
    bool _tag8 = false;
    bool _tag9 = false;
    bool _tag10 = false;
    bool _tag11 = false;
    bool _tag12 = false;
    bool _tag13 = false;
    bool _tag14 = false;
    u8 _tag15 = 0;
    u8 _tag16 = 0;

    // Older peers know tags 1 to 13 only: the newer three fall back to 0 when absent.
    template <class Self, class Fields> static void fields(Self& r, Fields& f)
    {
        f.boolean(1, r._tag1);
        f.boolean(2, r._tag2);
        f.boolean(3, r._tag3);
        f.boolean(4, r._tag4);
        f.boolean(5, r._tag5);
        f.boolean(6, r._tag6);
        f.boolean(7, r._tag7);
        f.boolean(8, r._tag8);
        f.boolean(9, r._tag9);
        f.boolean(10, r._tag10);
        f.boolean(11, r._tag11);
        f.boolean(12, r._tag12);
        f.boolean(13, r._tag13);
        f.boolean(14, r._tag14, ZelAbsentItem::Zero);
        f.uint8(15, r._tag15, ZelAbsentItem::Zero);
        f.uint8(16, r._tag16, ZelAbsentItem::Zero);
    }
};

} // namespace Tavo::ZelProductInfoCaps
