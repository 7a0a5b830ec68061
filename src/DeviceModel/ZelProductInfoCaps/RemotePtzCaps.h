#pragma once
#include "ZelFoundation/ZelObject.h"

#include <vector>

namespace Tavo::ZelProductInfoCaps {

class RemotePtzCaps : public ZelObject {
public:
    RemotePtzCaps();
    ~RemotePtzCaps() override;

    bool _tag1 = false;
    // Tag 2: an ordered list of u16 values.
    std::vector<u16> _tag2;

    // Item 2 only when the list is not empty; reading an archive without it empties the list.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    // Flag byte, u32 count, the values. A sender that stops after the flag leaves the list as it
    // was.
    void writeTo(ZelStream& stream) const override;
    void readFrom(ZelStream& stream) override;
};

} // namespace Tavo::ZelProductInfoCaps
