/*
 * Builds and reads framed packets over a growable memory stream. To send, begin writes one of five
 * header layouts with a zero length, the caller writes the body, and finish pads, records the
 * packet length and fills the length field. To receive, expectHeader limits reads to the header,
 * then payload sizes the buffer from the length field and opens the body. _packetLength is the
 * bound that peek, read and the offset helpers all check, so every step that changes the stream
 * also resets it.
 */
#include "Quarn/Packet.h"

#include "ZelFoundation/ZelByteOrder.h"
#include "ZelFoundation/ZelRangeException.h"

#include <algorithm>
#include <ctime>
#include <limits>

namespace Tavo {

namespace {

constexpr u64 LARGEST_PACKET = static_cast<u64>(std::numeric_limits<i32>::max());

// Saturates rather than wraps: a size of 0x80000000 becomes 0x7FFFFFFF, so the i32 packet length
// never turns negative.
i32 clampToI32(u64 value)
{
    return value > LARGEST_PACKET ? std::numeric_limits<i32>::max() : static_cast<i32>(value);
}

// Restores the position whichever way a peek or poke ends.
class PositionRestorer {
public:
    // Keeps the position in the packet's saved-position slot; the destructor seeks back to it even
    // when the read or write in between throws.
    explicit PositionRestorer(Packet& packet)
        : _packet(packet)
    {
        _packet.setSavedPosition(_packet.position());
    }
    ~PositionRestorer() { _packet.seek(_packet.savedPosition()); }

private:
    Packet& _packet;
};

} // namespace

// With allocate false no buffer is made here; one comes later from init or setView.
// _initialCapacity is the size shrink returns to.
Packet::Packet(bool allocate, u32 initialCapacity)
    : _initialCapacity(initialCapacity)
{
    setByteOrder(0);
    if (allocate)
        init(initialCapacity, true, 0);
}

Packet::~Packet() = default;

// Sizes follow the layouts begin writes: kind 4, for example, is magic, 0x0100, type, a u32 length
// and a u16 zero, 2+2+2+4+2 = 12 bytes. An unknown kind has no header.
u32 Packet::headerSizeOf(u8 kind)
{
    switch (kind) {
    case PTYPE_1:
        return 5;
    case PTYPE_NEW:
        return 8;
    case PTYPE_3:
        return 5;
    case PTYPE_4:
        return 12;
    case PTYPE_5:
        return 10;
    default:
        return 0;
    }
}

// Offset of the u32 length field in each layout; the default case covers the kind-2 layout, where
// the field follows the magic and the u16 type.
u32 Packet::lengthFieldOffset() const
{
    switch (_headerKind) {
    case PTYPE_1:
        return 1;
    case PTYPE_3:
        return 0;
    case PTYPE_4:
    case PTYPE_5:
        return 6;
    default:
        return 4;
    }
}

// The queue counters and the stream are cleared first, so a reused packet starts empty; each
// header gets a zero length that finish overwrites. The type is cut to 8 bits for kinds 1 and 3
// and to 16 bits for the others.
Packet& Packet::begin(u32 type, u8 kind)
{
    std::fill(std::begin(_queueCounters), std::end(_queueCounters), 0u);
    reset();
    _headerKind = kind;
    switch (kind) {
    case PTYPE_1:
        writeUInt8(static_cast<u8>(type));
        writeUInt32(0);
        break;
    case PTYPE_NEW:
        writeUInt16(MAGIC_KIND2);
        writeUInt16(static_cast<u16>(type));
        writeUInt32(0);
        break;
    case PTYPE_3:
        writeUInt32(0);
        writeUInt8(static_cast<u8>(type));
        break;
    case PTYPE_4:
        writeUInt16(MAGIC_KIND4);
        writeUInt16(0x0100);
        writeUInt16(static_cast<u16>(type));
        writeUInt32(0);
        writeUInt16(0);
        break;
    case PTYPE_5:
        writeUInt16(MAGIC_KIND5);
        writeUInt16(0x0001);
        writeUInt16(static_cast<u16>(type));
        writeUInt32(0);
        break;
    default:
        break;
    }
    return *this;
}

// Padding counts body bytes, except for kind 3, where it counts from offset 0: a kind-2 packet at
// position 13 has 5 body bytes, so 4 - 1 = 3 zero bytes are added; a body already a multiple of 4
// gives 4, which is skipped. The position ends at 0 because the length write restores it.
Packet& Packet::finish(bool pad)
{
    if (pad) {
        const u32 at = position();
        // Unsigned wrap keeps the residue right: 2^32 is a multiple of 4.
        const u32 count = _headerKind == PTYPE_3 ? 4 - at % 4 : 4 - (at - headerSize()) % 4;
        if (count >= 1 && count <= 3)
            fill(0, count);
    }
    // The larger of size and position, so a seek backwards before finish does not cut off bytes
    // already written.
    _packetLength = clampToI32(std::max(size(), position()));
    seek(0);
    writeLengthField();
    return *this;
}

// Kind 3 stores the whole packet length; the other kinds store the length minus the header, so a
// 20-byte kind-1 packet stores 15.
void Packet::writeLengthField()
{
    switch (_headerKind) {
    case PTYPE_3:
        writeU32At(0, static_cast<u32>(_packetLength));
        break;
    case PTYPE_1:
    case PTYPE_NEW:
    case PTYPE_4:
    case PTYPE_5:
        writeU32At(lengthFieldOffset(), static_cast<u32>(_packetLength) - headerSize());
        break;
    default:
        break;
    }
}

// Reads may pass neither the recorded packet length nor the buffer's capacity; a length of 0 or
// below allows nothing.
u32 Packet::readLimit() const
{
    const u32 valid = _packetLength > 0 ? static_cast<u32>(_packetLength) : 0;
    return std::min(valid, capacity());
}

// Bytes are assembled little-endian and then swapped when the stream's byte order asks for it;
// widths other than 2 and 4 are never swapped. Reading 4 bytes at offset 8 with a limit of 10
// throws, with end 12 in the exception.
u32 Packet::peek(u32 offset, u32 width) const
{
    const u64 end = static_cast<u64>(offset) + width;
    if (end > readLimit())
        throw ZelRangeException(u"Packet::read", {0, static_cast<i32>(readLimit()) - 1, clampToI32(end)});
    const u8* p = buffer() + offset;
    u32 value = 0;
    for (u32 i = 0; i < width; ++i)
        value |= static_cast<u32>(p[i]) << (8 * i);
    if (swapsBytes())
        value = width == 2 ? byteSwap16(static_cast<u16>(value)) : width == 4 ? byteSwap32(value) : value;
    return value;
}

u16 Packet::firstWord() const
{
    return static_cast<u16>(peek(0, 2));
}

// Only the three magic words are recognised; any other first word, a kind-3 header included, is
// taken as kind 1. The packet must already allow reading two bytes or peek throws.
u8 Packet::sniffKind() const
{
    const u16 word = firstWord();
    if (word == MAGIC_KIND2)
        return PTYPE_NEW;
    if (word == MAGIC_KIND4)
        return PTYPE_4;
    if (word == MAGIC_KIND5)
        return PTYPE_5;
    return PTYPE_1;
}

u16 Packet::type() const
{
    switch (_headerKind) {
    case PTYPE_1:
        return static_cast<u16>(peek(0, 1));
    case PTYPE_NEW:
        return static_cast<u16>(peek(2, 2));
    case PTYPE_3:
        return static_cast<u16>(peek(4, 1));
    case PTYPE_4:
    case PTYPE_5:
        return static_cast<u16>(peek(4, 2));
    default:
        return 0;
    }
}

// Kind 3 keeps the total length, so its payload is that total less the 5-byte header; an unknown
// kind returns the recorded length.
u32 Packet::payloadLength() const
{
    switch (_headerKind) {
    case PTYPE_1:
    case PTYPE_NEW:
    case PTYPE_4:
    case PTYPE_5:
        return peek(lengthFieldOffset(), 4);
    case PTYPE_3:
        return peek(0, 4) - 5;
    default:
        return static_cast<u32>(_packetLength);
    }
}

// Limits reads to the header until payload is called, so type and payloadLength can be read once
// the header bytes are in.
Packet& Packet::expectHeader()
{
    seek(0);
    _packetLength = static_cast<i32>(headerSize());
    return *this;
}

// For kind 3 a total below the header size is refused before payloadLength subtracts 5 from it.
// Example: a kind-2 header announcing 20 bytes grows the buffer to 28, seeks to 8 and lets reads
// run to 28.
Packet& Packet::payload()
{
    const u32 header = headerSize();
    if (_headerKind == PTYPE_3) {
        const u32 total = peek(0, 4);
        if (total < header)
            throw ZelRangeException(
                u"Packet::payload", {static_cast<i32>(header), 0x7FFFFFFF, clampToI32(total)});
    }
    // A peer's header alone must not make the packet allocate more than a session accepts.
    const u32 length = payloadLength();
    if (length > MAX_PAYLOAD)
        throw ZelRangeException(
            u"Packet::payload", {0, static_cast<i32>(MAX_PAYLOAD), clampToI32(static_cast<u64>(length))});
    const u64 end = header + static_cast<u64>(length);
    reallocIfNeeded(end);
    seek(header);
    _packetLength = static_cast<i32>(end);
    return *this;
}

// The same bound and rewind as finish, without padding or a length field, for a packet whose bytes
// are already complete.
void Packet::markEnd()
{
    _packetLength = clampToI32(std::max(size(), position()));
    seek(0);
}

// After a reset, reads may run over the whole capacity until a length is recorded again.
void Packet::reset()
{
    ZelMemoryStream::reset();
    _savedPosition = 0;
    _packetLength = clampToI32(capacity());
}

u32 Packet::remains() const
{
    const i64 left = static_cast<i64>(_packetLength) - static_cast<i64>(position());
    return left > 0 ? static_cast<u32>(left) : 0;
}

// Only an owned buffer grown past its initial capacity is reallocated at that capacity; any other
// buffer is just reset.
void Packet::shrink()
{
    if (ownsBuffer() && capacity() > _initialCapacity) {
        init(_initialCapacity, true, 0);
        _savedPosition = 0;
        _packetLength = clampToI32(capacity());
    } else {
        reset();
    }
}

// Bounded by the packet length, not by the capacity as peek also is: reading 4 bytes at position 6
// of an 8-byte packet throws with end 10.
void Packet::read(void* out, u32 length)
{
    const u64 end = static_cast<u64>(position()) + length;
    if (end > static_cast<u64>(_packetLength > 0 ? _packetLength : 0))
        throw ZelRangeException(u"Packet::read", {0, _packetLength - 1, clampToI32(end)});
    ZelMemoryStream::read(out, length);
}

// The offset helpers read or write at an absolute offset and leave the position where it was, even
// when they throw.
u8 Packet::readU8At(u32 offset)
{
    PositionRestorer restore(*this);
    seek(offset);
    return readUInt8();
}

u16 Packet::readU16At(u32 offset)
{
    PositionRestorer restore(*this);
    seek(offset);
    return readUInt16();
}

u32 Packet::readU32At(u32 offset)
{
    PositionRestorer restore(*this);
    seek(offset);
    return readUInt32();
}

void Packet::writeU8At(u32 offset, u8 value)
{
    PositionRestorer restore(*this);
    seek(offset);
    writeUInt8(value);
}

void Packet::writeU16At(u32 offset, u16 value)
{
    PositionRestorer restore(*this);
    seek(offset);
    writeUInt16(value);
}

void Packet::writeU32At(u32 offset, u32 value)
{
    PositionRestorer restore(*this);
    seek(offset);
    writeUInt32(value);
}

// Records the view's length as the packet length, so the whole view is readable.
void Packet::setView(u8* data, u32 length)
{
    setBuffer(data, length, length);
    _packetLength = clampToI32(length);
}

// Fills out with the current wall-clock time from std::time.
void currentPacketTime(ZelPackedTime& out)
{
    out.setTimeT(std::time(nullptr));
}

} // namespace Tavo
