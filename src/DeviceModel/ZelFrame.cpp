/*
 * Serialises a media frame. The index comes first; an index-only frame stops there. Frame types
 * other than TYPE_PLAIN add two u16 values and a text, then come the frame bytes and, when
 * FLAG_EXTRA is set, the 32-byte extra block. Both readFrom forms work on a copy and assign it
 * back only after every item is accepted. setData and takeBytes put the bytes in new shared
 * storage, while setReadBuffer installs caller memory that later reads copy into, bounded by its
 * capacity.
 */
#include "DeviceModel/ZelFrame.h"

#include "DeviceModel/ZelBoundedReads.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Tavo {

namespace {

// Every refusal in this file throws ZelException with the archive's Malformed code under the
// operation name given.
[[noreturn]] void refuse(const char16_t* operation)
{
    throw ZelException(operation, ZelArchive::Malformed);
}

} // namespace

// Index.

ZelFrame::Index::Index() = default;
ZelFrame::Index::~Index() = default;

void ZelFrame::Index::writeTo(ZelArchive& archive) const
{
    archive.writeObject(1, _spot);
    archive.writeUInt32(2, _time.value());
    archive.writeUInt32(3, _size);
    archive.writeUInt32(4, _tag4);
    archive.writeUInt16(5, _channel);
    archive.writeUInt8(6, _frameType);
    archive.writeUInt8(7, _flags);
    archive.writeUInt32(8, _tag8);
}

void ZelFrame::Index::readFrom(ZelArchive& archive)
{
    archive.readObject(1, _spot);
    // The time is set only when item 2 is present, so an absent item keeps the time the index
    // already had.
    u32 time = 0;
    if (archive.readUInt32(2, time))
        _time.setValue(time);
    archive.readUInt32(3, _size);
    archive.readUInt32(4, _tag4);
    archive.readUInt16(5, _channel);
    archive.readUInt8(6, _frameType);
    archive.readUInt8(7, _flags);
    archive.readUInt32(8, _tag8);
}

void ZelFrame::Index::writeTo(ZelStream& stream) const
{
    _spot.writeTo(stream);
    stream.writeUInt32(_time.value());
    stream.writeUInt32(_size);
    stream.writeUInt32(_tag4);
    stream.writeUInt16(_channel);
    stream.writeUInt8(_frameType);
    stream.writeUInt8(_flags);
    stream.writeUInt32(_tag8);
}

void ZelFrame::Index::readFrom(ZelStream& stream)
{
    _spot.readFrom(stream);
    _time.setValue(stream.readUInt32());
    _size = stream.readUInt32();
    _tag4 = stream.readUInt32();
    _channel = stream.readUInt16();
    _frameType = stream.readUInt8();
    _flags = stream.readUInt8();
    _tag8 = stream.readUInt32();
}

ZelString ZelFrame::Index::toString() const
{
    // The narrow fields are widened to u32 to match the integer conversions in the format.
    return ZelString::formatted(u"%@ ch %02d type %d flag %02x", _spot, static_cast<u32>(_channel),
        static_cast<u32>(_frameType), static_cast<u32>(_flags));
}

// Frame.

ZelFrame::ZelFrame() = default;
ZelFrame::~ZelFrame() = default;

std::span<const u8> ZelFrame::bytes() const
{
    if (!_data)
        return {};
    // The span is bounded by both values. A 4096-byte read buffer holding a 1000-byte frame gives
    // 1000 bytes, and an index size larger than the storage gives only the storage's bytes.
    return {_data.get(), std::min(_index._size, _capacity)};
}

void ZelFrame::setData(const void* bytes, u32 size)
{
    std::shared_ptr<u8[]> data;
    // Size 0 leaves the data null, so data() returns null and bytes() is empty.
    if (size != 0) {
        data.reset(new u8[size]);
        std::memcpy(data.get(), bytes, size);
    }
    _data = std::move(data);
    _capacity = size;
    // Any read buffer is dropped: the frame now holds its own copy, and later reads allocate new
    // storage.
    _readBuffer = false;
    _index._size = size;
}

void ZelFrame::setReadBuffer(std::shared_ptr<u8[]> buffer, u32 capacity)
{
    _data = std::move(buffer);
    // A null buffer installs no read buffer, so later reads allocate their own storage.
    _capacity = _data ? capacity : 0;
    _readBuffer = _data != nullptr;
}

void ZelFrame::clearData()
{
    _data.reset();
    _capacity = 0;
    _readBuffer = false;
}

void ZelFrame::takeBytes(const u8* bytes, u32 size)
{
    // With a read buffer, the bytes overwrite the shared memory in place, so every holder of that
    // buffer sees the new frame. A frame larger than the buffer is refused before any copy: a
    // 5000-byte frame into a 4096-byte buffer throws and leaves the buffer as it was.
    if (_readBuffer) {
        if (size > _capacity)
            refuse(u"ZelFrame::readFrom()");
        std::memcpy(_data.get(), bytes, size);
        return;
    }
    // Without a read buffer, new storage replaces the old, and copies of the frame made earlier
    // keep the previous bytes.
    std::shared_ptr<u8[]> data(new u8[size]);
    std::memcpy(data.get(), bytes, size);
    _data = std::move(data);
    _capacity = size;
}

const u8* ZelFrame::bytesToWrite() const
{
    // Writing fewer bytes than the index announces would put the reader out of step.
    if (!_data || _capacity < _index._size)
        throw ZelException(u"ZelFrame::writeTo()", ZelArchive::Malformed);
    return _data.get();
}

void ZelFrame::writeTo(ZelArchive& archive) const
{
    _index.writeTo(archive);
    // An index-only frame ends after the index items; no bytes or extra block are written, even
    // when the index size is nonzero.
    if (_index._frameType == TYPE_INDEX_ONLY)
        return;
    if (_index._frameType != TYPE_PLAIN) {
        archive.writeUInt16(11, _tag11);
        archive.writeUInt16(12, _tag12);
        archive.writeObject(13, _text);
    }
    // Size 0 writes no item 14, and readFrom then clears the data.
    if (_index._size > 0)
        archive.writeUInt8Array(14, bytesToWrite(), _index._size);
    if (_index._flags & FLAG_EXTRA)
        archive.writeUInt8Array(15, _extra.data(), EXTRA_SIZE);
}

void ZelFrame::readFrom(ZelArchive& archive)
{
    // Into a copy, so that a refused frame leaves this one as it was.
    ZelFrame next(*this);
    next._index.readFrom(archive);
    // An index-only frame keeps whatever bytes and extra block this frame held before, because
    // next began as a copy of it.
    if (next._index._frameType == TYPE_INDEX_ONLY) {
        *this = std::move(next);
        return;
    }
    if (next._index._frameType != TYPE_PLAIN) {
        archive.readUInt16(11, next._tag11);
        archive.readUInt16(12, next._tag12);
        archive.readObject(13, next._text);
    }
    // A frame of size 0 has no data, whatever item 14 holds.
    std::vector<u8> stored;
    // The bounded read checks item 14's count against the bytes present before sizing stored. A
    // nonzero size with no item 14 ends with no data, while an item holding a different count is
    // refused.
    if (next._index._size > 0 && readBoundedArray(archive, 14, stored)) {
        if (stored.size() != next._index._size)
            refuse(u"ZelFrame::readFrom()");
    }
    if (next._index._flags & FLAG_EXTRA) {
        std::vector<u8> extra;
        if (readBoundedArray(archive, 15, extra)) {
            if (extra.size() != EXTRA_SIZE)
                refuse(u"ZelFrame::readFrom()");
            // The size was just checked to be exactly 32. An absent item 15 with the flag set
            // keeps the extra block that next copied from this frame.
            std::copy(extra.begin(), extra.end(), next._extra.begin());
        }
    } else {
        // Without the flag the block is zeroed, so an earlier frame's extra block does not
        // survive.
        next._extra.fill(0);
    }
    // Last, since a read buffer is shared with the caller: nothing may reach it before every
    // item has been accepted.
    if (!stored.empty())
        next.takeBytes(stored.data(), next._index._size);
    else
        next.clearData();
    *this = std::move(next);
}

void ZelFrame::writeTo(ZelStream& stream) const
{
    _index.writeTo(stream);
    if (_index._frameType == TYPE_INDEX_ONLY)
        return;
    if (_index._frameType != TYPE_PLAIN) {
        stream.writeUInt16(_tag11);
        stream.writeUInt16(_tag12);
        _text.writeTo(stream);
    }
    if (_index._size > 0)
        stream.writeBytes(bytesToWrite(), _index._size);
    if (_index._flags & FLAG_EXTRA)
        stream.writeBytes(_extra.data(), EXTRA_SIZE);
}

void ZelFrame::readFrom(ZelStream& stream)
{
    ZelFrame next(*this);
    next._index.readFrom(stream);
    if (next._index._frameType == TYPE_INDEX_ONLY) {
        *this = std::move(next);
        return;
    }
    if (next._index._frameType != TYPE_PLAIN) {
        next._tag11 = stream.readUInt16();
        next._tag12 = stream.readUInt16();
        next._text.readFrom(stream);
    }
    const u32 size = next._index._size;
    std::vector<u8> bytes;
    if (size > 0) {
        // The size is checked against the stream's remaining bytes before the vector is sized, so
        // a size of 0xFFFFFFFF throws instead of allocating.
        requireRemaining(stream, size);
        bytes.resize(size);
        stream.readBytes(bytes.data(), size);
    }
    // Unlike the archive form, there is no count to check here: the 32 bytes are read directly
    // into next.
    if (next._index._flags & FLAG_EXTRA)
        stream.readBytes(next._extra.data(), EXTRA_SIZE);
    else
        next._extra.fill(0);
    // As for the archive form: the read buffer is reached only once the whole frame is read.
    if (size > 0)
        next.takeBytes(bytes.data(), size);
    else
        next.clearData();
    *this = std::move(next);
}

ZelString ZelFrame::toString() const
{
    return _index.toString();
}

} // namespace Tavo
