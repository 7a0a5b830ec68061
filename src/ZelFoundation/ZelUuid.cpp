/*
 * Serialises, hashes and prints the 16 bytes held in _bytes. The archive form wraps the bytes as
 * binary item 1, and the stream form writes them raw. The stream read fills a local buffer before
 * replacing the value. nil() hands out one shared zero-valued instance.
 */
#include "ZelFoundation/ZelUuid.h"

#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelStream.h"

namespace Tavo {

ZelUuid::~ZelUuid() = default;

const ZelUuid& ZelUuid::nil()
{
    // A function-local static is built once, on the first call, and that initialisation is
    // thread-safe. Every caller then gets a reference to the same object.
    static const ZelUuid identifier;
    return identifier;
}

void ZelUuid::writeTo(ZelArchive& archive) const
{
    archive.writeBinary(1, _bytes.data(), static_cast<u32>(_bytes.size()));
}

void ZelUuid::readFrom(ZelArchive& archive)
{
    archive.readBinary(1, _bytes.data(), static_cast<u32>(_bytes.size()));
}

void ZelUuid::writeTo(ZelStream& stream) const
{
    stream.writeBytes(_bytes.data(), static_cast<u32>(_bytes.size()));
}

void ZelUuid::readFrom(ZelStream& stream)
{
    // Read whole before changing anything, so a short stream leaves the value as it was.
    Bytes bytes;
    stream.readBytes(bytes.data(), static_cast<u32>(bytes.size()));
    _bytes = bytes;
}

u32 ZelUuid::hash() const
{
    // Starting from 0, each byte is mixed in order with shifts of the running seed. The same bytes
    // always give the same 32-bit value, and equal identifiers hash equally.
    u32 seed = 0;
    for (u8 byte : _bytes)
        seed ^= static_cast<u32>(byte) + 0x9e3779b9u + (seed << 6) + (seed >> 2);
    return seed;
}

ZelString ZelUuid::toString() const
{
    static const char16_t digits[] = u"0123456789abcdef";
    std::u16string text;
    text.reserve(36);
    for (std::size_t i = 0; i < _bytes.size(); ++i) {
        text += digits[_bytes[i] >> 4];
        text += digits[_bytes[i] & 0x0F];
        if (i == 3 || i == 5 || i == 7 || i == 9)
            text += u'-';
    }
    return ZelString(std::move(text));
}

} // namespace Tavo
