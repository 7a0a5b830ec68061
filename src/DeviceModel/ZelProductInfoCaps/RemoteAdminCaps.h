#pragma once
#include "DeviceModel/ZelTaggedRecord.h"

#include <set>

namespace Tavo::ZelProductInfoCaps {

class RemoteAdminCaps : public ZelTaggedRecord<RemoteAdminCaps> {
public:
    RemoteAdminCaps();
    ~RemoteAdminCaps() override;

    // System and event logs are requested only from a peer that sets tag 3.
    bool allowsLogRetrieval() const { return _tag3; }

    bool _tag1 = false;
    u8 _tag2 = 0;
    bool _tag3 = false;
    bool _tag4 = false;
    bool _tag5 = false;
    bool _tag6 = false;
    u8 _tag7 = 0;
    u8 _tag8 = 0;
    // Tag 9: an ordered set of byte values.
    std::set<u8> _tag9;
    bool _tag10 = false;
    u8 _tag11 = 0;
    u8 _tag12 = 1;
    u8 _tag13 = 0;
    u16 _tag14 = 0;
    u8 _tag15 = 5;

    // Tag 12, when absent, follows tag 5 (readFrom); tags 13 and 14 are newer and fall to 0.
    template <class Self, class Fields> static void fields(Self& r, Fields& f)
    {
        f.boolean(1, r._tag1);
        f.uint8(2, r._tag2);
        f.boolean(3, r._tag3);
        f.boolean(4, r._tag4);
        f.boolean(5, r._tag5);
        f.boolean(6, r._tag6);
        f.uint8(7, r._tag7);
        f.uint8(8, r._tag8);
        f.byteSet(9, r._tag9);
        f.boolean(10, r._tag10);
        f.uint8(11, r._tag11);
        f.uint8(12, r._tag12);
        f.uint8(13, r._tag13, ZelAbsentItem::Zero);
        f.uint16(14, r._tag14, ZelAbsentItem::Zero);
        f.uint8(15, r._tag15);
    }

    using ZelTaggedRecord::readFrom;
    using ZelTaggedRecord::writeTo;
    void readFrom(ZelArchive& archive) override;
};

} // namespace Tavo::ZelProductInfoCaps
