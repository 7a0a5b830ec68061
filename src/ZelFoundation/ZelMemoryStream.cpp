/*
 * Implements a byte stream over one contiguous buffer that is either owned (allocated here with
 * calloc or malloc and freed here) or borrowed from the caller; a nonzero grow step marks it as
 * owned. Writes pass through reallocIfNeeded, which enlarges an owned, growable buffer in whole
 * grow steps or throws, and then advance moves the position and pulls the size along. Reads are
 * checked only against the capacity. The archive and stream forms carry the first size bytes, and
 * reading either form back replaces the contents and rewinds to position 0.
 */
#include "ZelFoundation/ZelMemoryStream.h"

#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelBadAllocException.h"
#include "ZelFoundation/ZelRangeException.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Tavo {

namespace {

// Keeps the low 32 bits, reinterpreted as signed, for the i32 bounds of a range exception.
i32 low32(u64 value)
{
    return static_cast<i32>(static_cast<u32>(value));
}

// Bytes a read from stream may still take: a memory stream reads up to its capacity.
u64 readableBytes(const ZelStream& stream)
{
    // For a memory stream, the capacity beyond the position counts, matching the bound of its
    // read(); other streams report remaining().
    if (const auto* memory = dynamic_cast<const ZelMemoryStream*>(&stream))
        return memory->capacity() > memory->position() ? memory->capacity() - memory->position() : 0;
    return stream.remaining();
}

} // namespace

ZelMemoryStream::ZelMemoryStream() = default;

ZelMemoryStream::ZelMemoryStream(u32 capacity, bool growable, u32 maxCapacity)
{
    init(capacity, growable, maxCapacity);
}

ZelMemoryStream::ZelMemoryStream(void* buffer, u32 capacity, u32 size)
{
    setBuffer(buffer, capacity, size);
}

ZelMemoryStream::ZelMemoryStream(const ZelMemoryStream& other)
    : ZelStream(other)
{
    copyFrom(other);
}

ZelMemoryStream& ZelMemoryStream::operator=(const ZelMemoryStream& other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

ZelMemoryStream::~ZelMemoryStream()
{
    // A borrowed buffer belongs to the caller and is left alone.
    if (ownsBuffer())
        std::free(_buffer);
}

void ZelMemoryStream::init(u32 capacity, bool growable, u32 maxCapacity)
{
    u8* fresh = nullptr;
    // The new block is allocated before the old one is freed, so a failed allocation throws with
    // the stream as it was; calloc zeroes the bytes.
    if (capacity != 0) {
        fresh = static_cast<u8*>(std::calloc(capacity, 1));
        if (fresh == nullptr)
            throw ZelBadAllocException(u"ZelMemoryStream::init()", capacity);
    }
    freeBuffer();
    // A zero capacity leaves the stream without buffer: a grow step of 0 could not own one.
    _buffer = fresh;
    _capacity = capacity;
    _size = 0;
    _position = 0;
    // The initial capacity doubles as the grow step, which also marks the buffer as owned.
    _growStep = capacity;
    _growable = growable;
    _maxCapacity = maxCapacity;
}

void ZelMemoryStream::setBuffer(void* buffer, u32 capacity, u32 size)
{
    freeBuffer();
    _buffer = static_cast<u8*>(buffer);
    _capacity = capacity;
    _size = size;
    _position = 0;
    // A zero grow step marks the buffer as borrowed, so it is never freed or grown here.
    _growStep = 0;
    _growable = false;
    _maxCapacity = 0;
}

void ZelMemoryStream::freeBuffer()
{
    if (ownsBuffer())
        std::free(_buffer);
    _buffer = nullptr;
    _capacity = 0;
    _size = 0;
    _position = 0;
    _growStep = 0;
}

void ZelMemoryStream::copyFrom(const ZelMemoryStream& source)
{
    if (this == &source)
        return;
    // An owned source gets a fresh buffer of the same capacity and grow step with its bytes
    // copied; a borrowed one is shared, both streams pointing at the caller's buffer.
    if (source.ownsBuffer()) {
        init(source._capacity, source._growable, source._maxCapacity);
        _growStep = source._growStep;
        std::memcpy(_buffer, source._buffer, source._capacity);
    } else {
        setBuffer(source._buffer, source._capacity, 0);
    }
    _size = source._size;
    // The copy starts at 0 whatever the source's position was.
    _position = 0;
}

void ZelMemoryStream::advance(u32 count)
{
    _position += count;
    // Seeking back and writing fewer bytes than the size never shrinks the size.
    _size = std::max(_size, _position);
}

bool ZelMemoryStream::isValid() const
{
    return _buffer != nullptr;
}

u32 ZelMemoryStream::size() const
{
    return _size;
}

u32 ZelMemoryStream::position() const
{
    return _position;
}

void ZelMemoryStream::seek(u32 position)
{
    _position = position;
}

void ZelMemoryStream::read(void* buffer, u32 length)
{
    const u64 end = static_cast<u64>(_position) + length;
    // Bounded by capacity, so bytes past the size can be read; example: capacity 16, position 10,
    // length 8 gives end 18, which throws.
    if (end > _capacity)
        throw ZelRangeException(u"MemoryStream", {0, low32(_capacity - 1u), low32(end)});
    if (length != 0)
        std::memcpy(buffer, _buffer + _position, length);
    // End fits in 32 bits here because it is at most the capacity.
    _position = static_cast<u32>(end);
}

void ZelMemoryStream::write(const void* data, u32 length)
{
    // The source may lie in our own buffer, which growing moves.
    const auto* bytes = static_cast<const u8*>(data);
    const bool inside = _buffer != nullptr && bytes >= _buffer && bytes < _buffer + _capacity;
    const std::size_t offset = inside ? static_cast<std::size_t>(bytes - _buffer) : 0;
    reallocIfNeeded(static_cast<u64>(_position) + length);
    // The grown block holds a copy of the old bytes, so the same offset finds the source again.
    if (inside)
        bytes = _buffer + offset;
    if (length != 0)
        std::memmove(_buffer + _position, bytes, length);
    advance(length);
}

void ZelMemoryStream::fill(u8 value, u32 count)
{
    // Computed in 64 bits so position + count cannot wrap before the capacity check.
    reallocIfNeeded(static_cast<u64>(_position) + count);
    if (count != 0)
        std::memset(_buffer + _position, value, count);
    advance(count);
}

void ZelMemoryStream::reset()
{
    _size = 0;
    _position = 0;
    // The buffer and capacity are kept; only the size and positions return to 0.
    _savedPosition = 0;
}

void ZelMemoryStream::reallocIfNeeded(u64 end)
{
    // Nothing points into the replaced block at this point, so it is freed at once; when no growth
    // was needed the null result makes free a no-op.
    std::free(reallocKeepingOld(end));
}

u8* ZelMemoryStream::reallocKeepingOld(u64 end)
{
    if (end <= _capacity)
        return nullptr;
    // A borrowed buffer (grow step 0), a non-growable one, or an end past the 32-bit range cannot
    // grow.
    if (_growStep == 0 || !_growable || end > 0xFFFFFFFFu)
        throw ZelRangeException(u"MemoryStream::reallocIfNeeded()", {0, low32(_capacity - 1u), low32(end)});
    // Rounds to the next whole step strictly past end: step 32 with end 70 gives 32 × 3 = 96, and
    // end 64 also gives 96.
    u64 newCapacity = static_cast<u64>(_growStep) * (end / _growStep + 1);
    // A maximum caps the rounding but not the request: with maximum 80, end 70 gives 80 while end
    // 90 throws.
    if (_maxCapacity != 0 && newCapacity > _maxCapacity) {
        if (end > _maxCapacity)
            throw ZelRangeException(
                u"MemoryStream::reallocIfNeeded()", {0, low32(_maxCapacity - 1u), low32(end)});
        newCapacity = _maxCapacity;
    }
    // Rounding can pass 0xFFFFFFFF even when end does not, and the capacity field holds 32 bits.
    newCapacity = std::min<u64>(newCapacity, 0xFFFFFFFFu);
    auto* grown = static_cast<u8*>(std::malloc(newCapacity));
    if (grown == nullptr)
        throw ZelBadAllocException(u"ZelMemoryStream::reallocIfNeeded()", static_cast<u32>(newCapacity));
    std::memcpy(grown, _buffer, _capacity);
    // Bytes beyond the old capacity are zeroed, as calloc does in init.
    std::memset(grown + _capacity, 0, newCapacity - _capacity);
    // The fields change only after the allocation succeeded, which keeps the stream unchanged on
    // every throw above.
    u8* const old = _buffer;
    _buffer = grown;
    _capacity = static_cast<u32>(newCapacity);
    return old;
}

void ZelMemoryStream::writeTo(ZelArchive& archive) const
{
    if (_size > _capacity)
        throw ZelRangeException(u"MemoryStream", {0, low32(_capacity - 1u), low32(_size)});
    // Item 1 holds the byte count, item 2 the bytes from the start of the buffer.
    archive.writeUInt32(1, _size);
    archive.writeBinary(2, _buffer, _size);
}

void ZelMemoryStream::readFrom(ZelArchive& archive)
{
    static const char16_t* const message = u"ZelMemoryStream::readFrom()";
    u32 n = 0;
    if (!archive.readUInt32(1, n))
        throw ZelException(message, ZelArchive::MissingItem);
    // The data item must hold the n bytes before any room is made for them.
    if (!archive.findItem(2, ZelArchive::BINARY, n))
        throw ZelException(message, ZelArchive::MissingItem);
    // Grows for position + n although the bytes land at offset 0, so the capacity is at least n.
    reallocIfNeeded(static_cast<u64>(_position) + n);
    archive.readBinary(2, _buffer, n);
    // Position returns to 0 so the bytes just loaded can be read in turn.
    _position = 0;
    _size = n;
}

void ZelMemoryStream::writeTo(ZelStream& stream) const
{
    // A size advanced past the buffer has no bytes behind it.
    if (_size > _capacity)
        throw ZelRangeException(u"MemoryStream", {0, low32(_capacity - 1u), low32(_size)});
    // The count goes first so that readFrom can check it against the bytes available.
    stream.writeUInt32(_size);
    if (_size != 0)
        stream.writeBytes(_buffer, _size);
}

void ZelMemoryStream::readFrom(ZelStream& stream)
{
    const u32 count = stream.readUInt32();
    // A peer's count must be covered by the bytes present before any room is made.
    const u64 available = readableBytes(stream);
    if (count > available) {
        const u64 at = stream.position();
        // Reports the source's readable range and the end the count asks for.
        throw ZelRangeException(u"MemoryStream", {0, low32(at + available - 1), low32(at + count)});
    }
    reallocIfNeeded(static_cast<u64>(_position) + count);
    if (count != 0)
        stream.readBytes(_buffer, count);
    _position = 0;
    _size = count;
}

} // namespace Tavo
