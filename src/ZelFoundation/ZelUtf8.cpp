/*
 * Converts between UTF-8 bytes and UTF-16 units. decodeUtf8 accepts lead bytes up to the six-byte
 * forms. It answers empty on a stray continuation byte, on a lead of 0xFE or above, or on a bad
 * continuation. It drops an incomplete sequence at the end and cuts at the first decoded zero.
 * encodeUtf8 writes each unit alone in one to three bytes. encodeSystemUtf8 joins surrogate pairs
 * into four-byte forms. Both stop at a zero unit.
 */
#include "ZelFoundation/ZelUtf8.h"

#include "ZelFoundation/ZelTypes.h"

#include <utility>

namespace Tavo {

namespace {

std::u16string cutAtZero(std::u16string text)
{
    const auto zero = text.find(u'\0');
    if (zero != std::u16string::npos)
        text.resize(zero);
    return text;
}

} // namespace

std::u16string decodeUtf8(const char* bytes, std::size_t size)
{
    std::u16string out;
    if (size == 0)
        return out;
    // Never more units than bytes: a four-byte form gives two.
    out.resize(size);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = p + size;
    char16_t* to = out.data();
    while (p != end) {
        const unsigned lead = *p;
        if (lead < 0x80) {
            *to++ = static_cast<char16_t>(lead);
            ++p;
            continue;
        }
        if (lead < 0xC0 || lead > 0xFD)
            return {};
        int continuations;
        u32 value;
        if (lead < 0xE0) {
            continuations = 1;
            // Subtracting the lead's prefix leaves its payload bits: 0xC3 gives 3.
            value = lead - 0xC0;
        } else if (lead < 0xF0) {
            continuations = 2;
            value = lead - 0xE0;
        } else if (lead < 0xF8) {
            continuations = 3;
            value = lead - 0xF0;
        } else if (lead < 0xFC) {
            continuations = 4;
            value = lead - 0xF8;
        } else {
            continuations = 5;
            value = lead - 0xFC;
        }
        const unsigned char* q = p + 1;
        for (int i = 0; i < continuations; ++i, ++q) {
            if (q == end) {
                // Incomplete sequence at the end: keep what came before it.
                out.resize(static_cast<std::size_t>(to - out.data()));
                return cutAtZero(std::move(out));
            }
            if ((*q & 0xC0) != 0x80)
                return {};
            // Traced: C3 A9 gives (3 << 6) | 0x29 = 0xE9; F0 9F 98 80 gives 0x1F600.
            value = (value << 6) | (*q & 0x3Fu);
        }
        p = q;
        if (value < 0x10000) {
            *to++ = static_cast<char16_t>(value);
        } else if (value <= 0x10FFFF) {
            // 0x1F600 less 0x10000 is 0xF600, which gives the pair 0xD83D, 0xDE00.
            value -= 0x10000;
            *to++ = static_cast<char16_t>(0xD800 + (value >> 10));
            *to++ = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
        } else {
            *to++ = u'\uFFFD';
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return cutAtZero(std::move(out));
}

std::string encodeUtf8(const char16_t* units, std::size_t count)
{
    std::string out;
    if (count == 0)
        return out;
    // No unit takes more than three bytes, so count * 3 always suffices; 0x20AC becomes E2 82 AC.
    out.resize(count * 3);
    char* to = out.data();
    for (std::size_t i = 0; i < count; ++i) {
        // A surrogate half is not paired here: it is written alone as three bytes.
        const u32 c = units[i];
        if (c < 0x80) {
            // A zero unit ends the text, even before count.
            if (c == 0)
                break;
            *to++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *to++ = static_cast<char>(0xC0 | (c >> 6));
            *to++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *to++ = static_cast<char>(0xE0 | (c >> 12));
            *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *to++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return out;
}

std::string encodeSystemUtf8(const char16_t* units, std::size_t count)
{
    std::string out;
    // Only a reserve: a pair of units becomes four bytes, so count * 3 is never exceeded.
    out.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        u32 c = units[i];
        if (c == 0)
            break;
        if (c >= 0xD800 && c <= 0xDFFF) {
            // Only a high half (D800-DBFF) directly followed by a low half forms a pair; any other
            // half becomes U+FFFD, written EF BF BD.
            const bool pair
                = c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
            if (pair) {
                // Traced: D83D, DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written F0 9F
                // 98 80; the low half is consumed.
                c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            } else {
                c = 0xFFFD;
            }
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace Tavo
