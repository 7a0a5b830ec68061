#pragma once
// The UTF-8 codec behind every narrow conversion of ZelString. Each UTF-16 unit is encoded on
// its own (a surrogate pair becomes two three-byte sequences), as peers expect on the wire; in
// both directions the result ends at its first zero.
#include <cstddef>
#include <string>

namespace Tavo {

// Invalid input anywhere (a lead byte 0x80-0xBF, 0xFE or 0xFF, a continuation byte outside
// 0x80-0xBF) gives the empty text; an incomplete sequence at the end keeps what came before it.
// A four-byte form becomes a surrogate pair, a value above U+10FFFF becomes U+FFFD and an
// overlong form decodes to its value.
std::u16string decodeUtf8(const char* bytes, std::size_t size);

std::string encodeUtf8(const char16_t* units, std::size_t count);

// Standard UTF-8 for text handed to the operating system (paths, thread and host names): a
// surrogate pair becomes one four-byte sequence, a lone surrogate U+FFFD; ends at the first zero.
std::string encodeSystemUtf8(const char16_t* units, std::size_t count);

} // namespace Tavo
