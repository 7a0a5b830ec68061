#pragma once
#include "ZelFoundation/ZelObject.h"

namespace Tavo::ZelProductInfoCaps {

// The audio mode (values 0, 1, 2 and 4 are in use).
class RemoteAudioCaps : public ZelObject {
public:
    explicit RemoteAudioCaps(u32 mode = 0);
    ~RemoteAudioCaps() override;

    u32 _mode = 0;

    // Item 1 is the older form (mode 4 or not), still written for older readers; item 2 the mode.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    // One byte, the mode's low 8 bits.
    void writeTo(ZelStream& stream) const override;
    void readFrom(ZelStream& stream) override;
};

} // namespace Tavo::ZelProductInfoCaps
