#pragma once
#include "ZelFoundation/ZelObject.h"

#include <set>

namespace Tavo::ZelProductInfoCaps {

class EventCaps : public ZelObject {
public:
    EventCaps();
    ~EventCaps() override;

    // Tag 1: the event-type codes the product reports.
    std::set<u32> _eventCodes;
    u8 _tag2 = 0;

    // Item 1 only when the set is not empty; every read empties the set first. Tag 2 is read
    // under a guard: a mistyped item or a record that ends after the codes keeps its value.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    // u32 count, the codes, tag 2.
    void writeTo(ZelStream& stream) const override;
    void readFrom(ZelStream& stream) override;
};

} // namespace Tavo::ZelProductInfoCaps
