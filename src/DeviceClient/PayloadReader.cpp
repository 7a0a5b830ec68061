/*
 * Reads a packet's payload through a cursor that runs from the header's end to the packet length.
 * Every read passes require first, so a short payload throws instead of reaching bytes past it.
 * take and rest give views into the packet's buffer, and copy gives an owned vector. archive and
 * packetAtOffset hand the rest of the payload to other readers.
 */
#include "DeviceClient/PayloadReader.h"

#include "DeviceClient/MalformedPacketException.h"
#include "Quarn/Packet.h"

#include <cstring>

namespace Tavo {

PayloadReader::PayloadReader(Packet& packet)
    : _packet(packet)
{
    packet.payload();
    _start = packet.headerSize();
    _end = static_cast<u32>(packet.packetLength());
    _position = _start;
}

PayloadReader::~PayloadReader() = default;

void PayloadReader::require(u64 bytes) const
{
    if (bytes > remaining())
        throw MalformedPacketException(u"PayloadReader::read");
}

const u8* PayloadReader::at() const
{
    return _packet.buffer() + _position;
}

u8 PayloadReader::readU8()
{
    u8 value;
    readBytes(&value, 1);
    return value;
}

u16 PayloadReader::readU16()
{
    u8 b[2];
    readBytes(b, 2);
    // Little-endian: the bytes 0x34 0x12 give 0x1234.
    return static_cast<u16>(b[0] | (b[1] << 8));
}

u32 PayloadReader::readU32()
{
    u8 b[4];
    readBytes(b, 4);
    return static_cast<u32>(b[0]) | (static_cast<u32>(b[1]) << 8) | (static_cast<u32>(b[2]) << 16)
        | (static_cast<u32>(b[3]) << 24);
}

void PayloadReader::readBytes(void* out, u32 count)
{
    require(count);
    if (count != 0)
        std::memcpy(out, at(), count);
    _position += count;
}

void PayloadReader::skip(u64 count)
{
    require(count);
    _position += static_cast<u32>(count);
}

std::span<const u8> PayloadReader::take(u64 count)
{
    require(count);
    const std::span<const u8> view(at(), static_cast<std::size_t>(count));
    _position += static_cast<u32>(count);
    return view;
}

std::span<const u8> PayloadReader::rest()
{
    return take(remaining());
}

std::vector<u8> PayloadReader::copy(u64 count)
{
    const std::span<const u8> view = take(count);
    return std::vector<u8>(view.begin(), view.end());
}

ZelArchive& PayloadReader::archive()
{
    // Item positions are absolute in the packet, so the view starts at the packet's first byte
    // and stops at the payload's end.
    _view.setBuffer(_packet.buffer(), _end, _end);
    _view.seek(_position);
    // The archive takes the rest of the payload, so the cursor moves to the end and any later read
    // throws.
    _position = _end;
    _archive.attach(_view, false);
    return _archive;
}

Packet& PayloadReader::packetAtOffset()
{
    _packet.seek(_position);
    return _packet;
}

} // namespace Tavo
