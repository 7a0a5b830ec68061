/*
 * Reads counts and arrays from archives and streams only after checking them against the bytes
 * actually present, so a corrupt count raises an exception instead of sizing a huge vector. Array
 * and object-count checks throw a malformed-archive exception. Stream checks throw a range
 * exception naming the readable span.
 */
#include "DeviceModel/ZelBoundedReads.h"

#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelRangeException.h"
#include "ZelFoundation/ZelStream.h"

#include <algorithm>
#include <limits>

namespace Tavo {

namespace {

// Caps at INT32_MAX so that values beyond i32 do not wrap to negatives in the exception bounds.
i32 clampToI32(u64 value)
{
    return static_cast<i32>(std::min<u64>(value, std::numeric_limits<i32>::max()));
}

[[noreturn]] void refuseArray()
{
    throw ZelException(u"readBoundedArray", ZelArchive::Malformed);
}

template <class T> bool readArray(ZelArchive& archive, u8 key, std::vector<T>& out)
{
    if (!archive.hasItem(key))
        return false;
    // Another item type than an array container fails here with the archive's code 6.
    const u32 count = archive.readArrayCount(key);
    if (count == 0) {
        out.clear();
        return true;
    }
    // Computed in 64 bits so that 0xFFFFFFFF elements of 4 bytes cannot wrap. Example: 3 u16
    // values need a binary item of exactly 6 bytes.
    const u64 bytes = static_cast<u64>(count) * sizeof(T);
    u8 type = 0;
    u32 size = 0;
    archive.pathInto(key);
    const bool hasData = archive.hasItem(2, &type, &size);
    // The path is stepped out before any refusal, so the archive's position is restored whether or
    // not the check throws.
    archive.pathOut();
    const ZelStream* stream = archive.stream();
    if (!hasData || type != ZelArchive::BINARY || size != bytes || stream == nullptr
        || bytes > stream->size())
        refuseArray();
    std::vector<T> values(count);
    if constexpr (sizeof(T) == 1)
        archive.readUInt8Array(key, values.data(), 0, 0);
    else if constexpr (sizeof(T) == 2)
        archive.readUInt16Array(key, values.data(), 0, 0);
    else
        archive.readUInt32Array(key, values.data(), 0, 0);
    // Filling a temporary and swapping it in leaves out unchanged when an array read throws.
    out.swap(values);
    return true;
}

} // namespace

bool readBoundedArray(ZelArchive& archive, u8 key, std::vector<u8>& out)
{
    return readArray(archive, key, out);
}
bool readBoundedArray(ZelArchive& archive, u8 key, std::vector<u16>& out)
{
    return readArray(archive, key, out);
}
bool readBoundedArray(ZelArchive& archive, u8 key, std::vector<u32>& out)
{
    return readArray(archive, key, out);
}

u32 readBoundedObjectCount(ZelArchive& archive, u8 key)
{
    const u32 count = archive.readArrayCount(key);
    // Every element is at least one item header in the archive.
    const ZelStream* stream = archive.stream();
    const u64 needed = static_cast<u64>(count) * ZelArchive::itemHeaderSize;
    if (count > ZelArchive::maxObjects || stream == nullptr || needed > stream->size())
        throw ZelException(u"readBoundedObjectCount", ZelArchive::Malformed);
    return count;
}

void requireRemaining(ZelStream& stream, u64 bytes)
{
    const u32 remaining = stream.remaining();
    // Example: with 0 bytes remaining, the reported range is 0 to -1, and the position plus the
    // request marks the end asked for.
    if (bytes > remaining) {
        throw ZelRangeException(u"ZelStream::read()",
            {0, clampToI32(remaining) - 1, clampToI32(static_cast<u64>(stream.position()) + bytes)});
    }
}

u32 readBoundedCount(ZelStream& stream, u32 elementSize)
{
    // The count is read, and the stream advanced, before the check, so a refused count still
    // consumes its four bytes.
    const u32 count = stream.readUInt32();
    requireRemaining(stream, static_cast<u64>(count) * elementSize);
    return count;
}

} // namespace Tavo
