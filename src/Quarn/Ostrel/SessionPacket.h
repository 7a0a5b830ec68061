#pragma once
// A session's packet that can be grown to a chosen size without touching its header or
// position, so that a body announced by a peer is given room only as its bytes arrive.
#include "Quarn/Packet.h"

namespace Tavo {

// Not thread-safe: one session's dispatcher thread, or its builder under the session's rules.
class SessionPacket : public Packet {
public:
    explicit SessionPacket(u32 initialCapacity = DEFAULT_CAPACITY);
    ~SessionPacket() override;

    // Makes the capacity reach end; the bytes and the position are kept.
    void reserve(u32 end) { reallocIfNeeded(end); }
};

} // namespace Tavo
