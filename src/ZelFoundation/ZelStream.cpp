/*
 * The typed reads and writes of ZelStream, all built on the subclass's read and write. Each
 * multi-byte value moves as raw host bytes and is byte-swapped when _swap is set. setByteOrder
 * sets _swap when the stream's order differs from the host's. Array reads go as one block whose
 * byte length blockLength first checks against u32, as do array writes that need no swap.
 */
#include "ZelFoundation/ZelStream.h"

#include "ZelFoundation/ZelByteOrder.h"
#include "ZelFoundation/ZelRangeException.h"

#include <bit>

namespace Tavo {

namespace {

// An array read or write is one block, whose length must fit the u32 of read and write.
u32 blockLength(u32 count, u32 elementSize, const char16_t* operation)
{
    // The product is taken in 64 bits so it cannot wrap: 0x40000000 u32 values are 0x100000000
    // bytes and are refused, with the largest count that fits as the range's high end.
    const u64 bytes = static_cast<u64>(count) * elementSize;
    if (bytes > 0xFFFFFFFFu)
        throw ZelRangeException(
            operation, {0, static_cast<i32>(0xFFFFFFFFu / elementSize), static_cast<i32>(count)});
    return static_cast<u32>(bytes);
}

} // namespace

ZelStream::~ZelStream() { }

void ZelStream::setByteOrder(u8 order)
{
    _byteOrder = order;
    // _swap is recomputed on every call, so it always matches the latest order.
    _swap = hostByteOrder() != order;
}

u32 ZelStream::remaining() const
{
    const u32 end = size();
    const u32 at = position();
    // A position beyond the size gives 0 instead of a wrapped u32.
    return end > at ? end - at : 0;
}

u8 ZelStream::readUInt8()
{
    u8 value = 0;
    read(&value, 1);
    return value;
}

u16 ZelStream::readUInt16()
{
    u16 value = 0;
    read(&value, 2);
    return _swap ? byteSwap16(value) : value;
}

u32 ZelStream::readUInt32()
{
    u32 value = 0;
    read(&value, 4);
    return _swap ? byteSwap32(value) : value;
}

u64 ZelStream::readUInt64()
{
    u64 value = 0;
    read(&value, 8);
    return _swap ? byteSwap64(value) : value;
}

float ZelStream::readFloat32()
{
    // The float's bits travel as a u32, so they follow the stream's byte order like any other
    // four-byte value.
    return std::bit_cast<float>(readUInt32());
}

double ZelStream::readFloat64()
{
    return std::bit_cast<double>(readUInt64());
}

void ZelStream::readUInt16Array(u16* values, u32 count)
{
    // The whole block is read first and then swapped in place, element by element.
    read(values, blockLength(count, 2, u"ZelStream::readUInt16Array()"));
    if (_swap)
        for (u32 i = 0; i < count; ++i)
            values[i] = byteSwap16(values[i]);
}

void ZelStream::readUInt32Array(u32* values, u32 count)
{
    read(values, blockLength(count, 4, u"ZelStream::readUInt32Array()"));
    if (_swap)
        for (u32 i = 0; i < count; ++i)
            values[i] = byteSwap32(values[i]);
}

void ZelStream::writeUInt8(u8 value)
{
    write(&value, 1);
}

void ZelStream::writeUInt16(u16 value)
{
    if (_swap)
        value = byteSwap16(value);
    write(&value, 2);
}

void ZelStream::writeUInt32(u32 value)
{
    if (_swap)
        value = byteSwap32(value);
    write(&value, 4);
}

void ZelStream::writeFloat32(float value)
{
    writeUInt32(std::bit_cast<u32>(value));
}

void ZelStream::writeUInt16Array(const u16* values, u32 count)
{
    // A zero count returns before blockLength and write, so nothing reaches the stream.
    if (count == 0)
        return;
    if (!_swap) {
        write(values, blockLength(count, 2, u"ZelStream::writeUInt16Array()"));
        return;
    }
    // When swapping, each element goes through writeUInt16 as its own write, so no temporary
    // buffer or blockLength check is needed.
    for (u32 i = 0; i < count; ++i)
        writeUInt16(values[i]);
}

void ZelStream::writeUInt32Array(const u32* values, u32 count)
{
    if (count == 0)
        return;
    if (!_swap) {
        write(values, blockLength(count, 4, u"ZelStream::writeUInt32Array()"));
        return;
    }
    for (u32 i = 0; i < count; ++i)
        writeUInt32(values[i]);
}

} // namespace Tavo
