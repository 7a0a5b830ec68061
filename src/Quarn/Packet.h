#pragma once
// One protocol message, header first, in a growable memory stream that knows which of the five
// header kinds frames it. Packets are long-lived and reused: begin and reset only rewind.
#include "ZelFoundation/ZelMemoryStream.h"
#include "ZelFoundation/ZelPackedTime.h"

namespace Tavo {

class Packet : public ZelMemoryStream {
public:
    // Header kinds; 0 means no header.
    enum : u8 {
        PTYPE_NONE = 0,
        PTYPE_1 = 1, // u8 type, u32 payload length
        PTYPE_NEW = 2, // u16 0x3628, u16 type, u32 payload length
        PTYPE_3 = 3, // u32 total length, u8 type
        PTYPE_4 = 4, // u16 0xA412, u16 0x0100, u16 type, u32 payload length, u16 0
        PTYPE_5 = 5, // u16 0x6F1F, u16 0x0001, u16 type, u32 payload length
    };

    static constexpr u16 MAGIC_KIND2 = 0x3628;
    static constexpr u16 MAGIC_KIND4 = 0xA412;
    static constexpr u16 MAGIC_KIND5 = 0x6F1F;
    static constexpr u32 DEFAULT_CAPACITY = 10240;
    // The largest payload a session accepts; payload() refuses a larger one.
    static constexpr u32 MAX_PAYLOAD = 0xA00000;

    // allocate: an owned, growable buffer of initialCapacity bytes without maximum
    // (ZelBadAllocException when it cannot be had); otherwise no storage until setBuffer.
    explicit Packet(bool allocate = true, u32 initialCapacity = DEFAULT_CAPACITY);
    Packet(const Packet&) = delete;
    Packet& operator=(const Packet&) = delete;
    ~Packet() override;

    // Rewinds and writes the kind's header with a zero length field; the position is left after
    // the header. A kind outside 1 to 5 is only stored.
    Packet& begin(u32 type, u8 kind = PTYPE_NEW);
    // Optionally pads with 1 to 3 zero bytes (kind 3: the whole packet, other kinds: the payload
    // to a multiple of 4), then fixes the length, rewinds and writes the length field.
    Packet& finish(bool pad = false);
    void writeLengthField();

    // Header fields of the packet's kind (kinds 1 and 3 carry the low 8 bits of the type).
    // They throw ZelRangeException when the header lies beyond the packet's valid bytes.
    u16 type() const;
    // Kind 3: total - 5 (wrapping as the wire value does; payload() refuses it); kind outside
    // 1 to 5: packetLength.
    u32 payloadLength() const;
    u32 headerSize() const { return headerSizeOf(_headerKind); }
    u32 lengthFieldOffset() const;
    static u32 headerSizeOf(u8 kind);

    // Prepares receiving a header of the packet's kind: position 0, packetLength = header size.
    Packet& expectHeader();
    // The packet as its payload stream: room for header + payload, position at the first payload
    // byte, packetLength = header + payload. A length that no packet can have (a kind-3 total
    // below 5) or that no session accepts (above MAX_PAYLOAD) throws ZelRangeException
    // "Packet::payload" before anything is allocated.
    Packet& payload();
    // A packet built without a header: packetLength = the larger of size and position, position 0.
    void markEnd();
    // packetLength = capacity, size, position and saved position 0.
    void reset() override;
    // packetLength - position, 0 when the position lies beyond it.
    u32 remains() const;
    u32 remaining() const override { return remains(); }
    // An overgrown owned buffer goes back to initialCapacity; otherwise reset.
    void shrink();

    // Reads never pass packetLength: a short payload is an error, never stale bytes of an
    // earlier message. Throws ZelRangeException "Packet::read".
    void read(void* buffer, u32 length) override;

    // Peek and poke at an absolute offset; the position is left unchanged. They share the
    // saved-position field and must not interleave on one packet.
    u8 readU8At(u32 offset);
    u16 readU16At(u32 offset);
    u32 readU32At(u32 offset);
    void writeU8At(u32 offset, u8 value);
    void writeU16At(u32 offset, u16 value);
    void writeU32At(u32 offset, u32 value);
    u8 readU8() { return readUInt8(); }

    bool isKind2Header() const { return firstWord() == MAGIC_KIND2; }
    bool isKind4Header() const { return firstWord() == MAGIC_KIND4; }
    bool isKind5Header() const { return firstWord() == MAGIC_KIND5; }
    // The receivers' sniff over the first bytes: 2, 4 or 5 by the magic, in that order, else 1.
    u8 sniffKind() const;

    u8 headerKind() const { return _headerKind; }
    void setHeaderKind(u8 kind) { _headerKind = kind; }
    i32 packetLength() const { return _packetLength; }
    void setPacketLength(i32 length) { _packetLength = length; }
    u32 initialCapacity() const { return _initialCapacity; }

    // Makes the packet a read-only view of length bytes of someone else's memory: position 0,
    // packetLength = length.
    void setView(u8* data, u32 length);

    // Reserved for the send queue's bookkeeping of a packet split over its storage.
    u32 queueCounter(int index) const { return _queueCounters[index]; }
    void setQueueCounter(int index, u32 value) { _queueCounters[index] = value; }

private:
    u16 firstWord() const;
    // Little-endian (or the stream's order) value of width bytes at offset, bounded like read.
    u32 peek(u32 offset, u32 width) const;
    u32 readLimit() const;

    u32 _initialCapacity;
    u8 _headerKind = PTYPE_NEW;
    i32 _packetLength = 0;
    u32 _queueCounters[3] = {0, 0, 0};
};

// The current wall-clock time as a packed local time, for time-synchronisation packets.
void currentPacketTime(ZelPackedTime& out);

} // namespace Tavo
