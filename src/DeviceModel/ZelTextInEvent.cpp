/*
 * Extends a TextIn event with two bytes and a block of raw text bytes, written after the base
 * event's data. In the archive they sit under keys 22 to 24; the stream puts a u32 count before
 * the bytes.
 */
#include "DeviceModel/ZelTextInEvent.h"

#include "DeviceModel/ZelBoundedReads.h"
#include "DeviceModel/ZelEventType.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelRangeException.h"
#include "ZelFoundation/ZelStream.h"

#include <limits>

namespace Tavo {

ZelTextInEvent::ZelTextInEvent()
    : ZelEvent(ZelEventType::TextIn, NO_VALUE)
{
}

ZelTextInEvent::~ZelTextInEvent() = default;

ZelTextInEvent* ZelTextInEvent::copy() const
{
    return new ZelTextInEvent(*this);
}

namespace {

u32 textByteCount(const std::vector<u8>& bytes)
{
    if (bytes.size() > std::numeric_limits<u32>::max())
        throw ZelRangeException(u"ZelTextInEvent::writeTo()",
            {0, std::numeric_limits<i32>::max(), std::numeric_limits<i32>::max()});
    return static_cast<u32>(bytes.size());
}

} // namespace

void ZelTextInEvent::writeTo(ZelArchive& archive) const
{
    ZelEvent::writeTo(archive);
    archive.writeUInt8(22, _tag22);
    archive.writeUInt8(23, _tag23);
    // Empty text writes no item 24, while the stream form always writes its count, even 0.
    if (!_textBytes.empty())
        archive.writeUInt8Array(24, _textBytes.data(), textByteCount(_textBytes));
}

void ZelTextInEvent::readFrom(ZelArchive& archive)
{
    ZelEvent::readFrom(archive);
    archive.readUInt8(22, _tag22);
    archive.readUInt8(23, _tag23);
    readBoundedArray(archive, 24, _textBytes);
}

void ZelTextInEvent::writeTo(ZelStream& stream) const
{
    ZelEvent::writeTo(stream);
    stream.writeUInt8(_tag22);
    stream.writeUInt8(_tag23);
    const u32 count = textByteCount(_textBytes);
    stream.writeUInt32(count);
    if (count != 0)
        stream.writeBytes(_textBytes.data(), count);
}

void ZelTextInEvent::readFrom(ZelStream& stream)
{
    ZelEvent::readFrom(stream);
    _tag22 = stream.readUInt8();
    _tag23 = stream.readUInt8();
    // The bytes are read into a fresh vector and swapped in, so a count of 0 leaves _textBytes
    // empty rather than keeping older bytes.
    const u32 count = readBoundedCount(stream, 1);
    std::vector<u8> bytes(count);
    if (count != 0)
        stream.readBytes(bytes.data(), count);
    _textBytes.swap(bytes);
}

bool ZelTextInEvent::hasText() const
{
    // This needs both a valid spot, meaning an identifier and a valid time, and at least one byte;
    // clear below removes both.
    return _spot.isValid() && !_textBytes.empty();
}

void ZelTextInEvent::clear()
{
    // Only the spot's identifier and time are reset; its sequence stays.
    _spot.invalidate();
    _textBytes.clear();
}

} // namespace Tavo
