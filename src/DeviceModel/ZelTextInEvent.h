#pragma once
// The text-input event (type 302): the bytes received on a text input.
#include "DeviceModel/ZelEvent.h"

#include <vector>

namespace Tavo {

class ZelTextInEvent : public ZelEvent {
public:
    ZelTextInEvent();
    ZelTextInEvent(const ZelTextInEvent&) = default;
    ZelTextInEvent& operator=(const ZelTextInEvent&) = default;
    ~ZelTextInEvent() override;

    ZelTextInEvent* copy() const override;

    // The event's items, then 22 and 23 (UINT8), then 24 the text bytes (UINT8 array, only when
    // not empty). An item 24 that is present replaces the bytes, one that is absent keeps them.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    // The event's form, then the two bytes, a u32 count and the text bytes.
    void writeTo(ZelStream& stream) const override;
    void readFrom(ZelStream& stream) override;

    // The spot is valid and there are text bytes.
    virtual bool hasText() const;
    // Invalidates the spot and drops the text bytes.
    virtual void clear();

    u8 _tag22 = 0;
    u8 _tag23 = 0;
    std::vector<u8> _textBytes;
    // Not serialised; kept by copies.
    u8 _localState = 0;
};

} // namespace Tavo
