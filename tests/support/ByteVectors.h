#pragma once
// Builders for the byte vectors tests write by hand: little-endian values, archive headers and
// item headers, and the contents of a memory stream.
#include "ZelFoundation/ZelMemoryStream.h"
#include "ZelFoundation/ZelTypes.h"

#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace KestromTest {

using Bytes = std::vector<Tavo::u8>;

inline Bytes le16(Tavo::u16 v)
{
    return {Tavo::u8(v), Tavo::u8(v >> 8)};
}

inline Bytes le32(Tavo::u32 v)
{
    return {Tavo::u8(v), Tavo::u8(v >> 8), Tavo::u8(v >> 16), Tavo::u8(v >> 24)};
}

inline Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// "02 00 0A" -> {2, 0, 10}
inline Bytes hex(const std::string& text)
{
    Bytes bytes;
    std::istringstream in(text);
    std::string token;
    while (in >> token)
        bytes.push_back(static_cast<Tavo::u8>(std::strtoul(token.c_str(), nullptr, 16)));
    return bytes;
}

// The valid bytes of a memory stream, from its start.
inline Bytes contents(const Tavo::ZelMemoryStream& stream)
{
    return Bytes(stream.buffer(), stream.buffer() + stream.size());
}

// Archive item header: key, type, next, then the size (or a container's first child).
inline Bytes archiveItem(Tavo::u8 key, Tavo::u8 type, Tavo::u32 next, Tavo::u32 size)
{
    return cat({Bytes {key, type}, le32(next), le32(size)});
}

// Archive file header: magic, version, fifteen reserved zero bytes.
inline Bytes archiveFileHeader(Tavo::u8 version = 1)
{
    Bytes b {0x47, 0x91, 0x56, 0x63, version};
    b.resize(20, 0);
    return b;
}

// The file header followed by the root container whose first child is at firstChild.
inline Bytes archiveHeader(Tavo::u32 firstChild)
{
    return cat({archiveFileHeader(), archiveItem(0, 0, 0, firstChild)});
}

} // namespace KestromTest
