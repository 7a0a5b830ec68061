#pragma once
// The one reader every decoder of a received packet goes through. A session's receive packet is
// reused and its buffer holds bytes of earlier packets past the current payload; every read here
// is checked against the payload's own length, so a short payload is a malformed packet
// (MalformedPacketException), never stale bytes. Lengths a peer announces are checked against
// the bytes present, in 64-bit arithmetic, before anything is allocated.
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelMemoryStream.h"

#include <span>
#include <vector>

namespace Tavo {

class Packet;

// Not thread-safe: lives for one analyze call on the dispatcher thread.
class PayloadReader {
public:
    // Positions the packet at its payload (Packet::payload) and bounds every read by it.
    explicit PayloadReader(Packet& packet);
    PayloadReader(const PayloadReader&) = delete;
    PayloadReader& operator=(const PayloadReader&) = delete;
    ~PayloadReader();

    u32 length() const { return _end - _start; }
    // Bytes consumed so far.
    u32 offset() const { return _position - _start; }
    u32 remaining() const { return _end - _position; }
    // MalformedPacketException unless at least bytes remain.
    void require(u64 bytes) const;

    u8 readU8();
    u16 readU16();
    u32 readU32();
    void readBytes(void* out, u32 count);
    void skip(u64 count);
    // The next count bytes in place; the view lives as long as the packet is not reused.
    std::span<const u8> take(u64 count);
    // Everything not yet read.
    std::span<const u8> rest();
    // A copy of the next count bytes, allocated only once they are known to be present.
    std::vector<u8> copy(u64 count);

    // An archive started at the current position, over a stream that ends where the payload
    // ends. The archive consumes the rest of the payload.
    ZelArchive& archive();

    // The packet, positioned at the reader's offset.
    Packet& packetAtOffset();
    Packet& packet() { return _packet; }

private:
    const u8* at() const;

    Packet& _packet;
    u32 _start;
    u32 _end;
    u32 _position;
    ZelMemoryStream _view;
    ZelArchive _archive;
};

} // namespace Tavo
