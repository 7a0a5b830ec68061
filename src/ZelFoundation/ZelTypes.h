#pragma once
// Fixed-width integer names used throughout the libraries.
#include <bit>
#include <cstddef>
#include <cstdint>

namespace Tavo {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;

// Byte order 0 is the host's order and the wire's little-endian order.
static_assert(std::endian::native == std::endian::little, "Kestrom needs a little-endian host");

} // namespace Tavo
