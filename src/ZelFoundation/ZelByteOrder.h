#pragma once
// Byte order values: 0 is little-endian, the host's order; any other value is big-endian.
#include "ZelFoundation/ZelTypes.h"

#include <bit>

namespace Tavo {

constexpr u8 hostByteOrder()
{
    return 0;
}

constexpr u16 byteSwap16(u16 v)
{
    return static_cast<u16>((v >> 8) | (v << 8));
}

constexpr u32 byteSwap32(u32 v)
{
    return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

constexpr u64 byteSwap64(u64 v)
{
    return (static_cast<u64>(byteSwap32(static_cast<u32>(v))) << 32) | byteSwap32(static_cast<u32>(v >> 32));
}

inline float byteSwapFloat32(float v)
{
    return std::bit_cast<float>(byteSwap32(std::bit_cast<u32>(v)));
}

inline double byteSwapFloat64(double v)
{
    return std::bit_cast<double>(byteSwap64(std::bit_cast<u64>(v)));
}

} // namespace Tavo
