/*
 * Converts between the program's UTF-16 strings and UTF-8, formats log times and reads decimal
 * numbers. Encoding goes through encodeUtf8, which sizes its buffer once and writes each code
 * point with putUtf8. Decoding goes through walkUtf8, which hands ASCII bytes and the sequences
 * parsed by readUtf8Sequence to a caller's callbacks. The strict and lenient public forms differ
 * only in whether an unpaired surrogate fails or becomes U+FFFD. Every path stops at the first
 * zero unit or byte.
 */
#include "App/core/TextHelpers.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace Tavo::Kestrom {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr std::size_t kFieldBytes = 32;

// Writes one code point at p and returns the position after it.
char* putUtf8(char* p, char32_t c)
{
    // The byte count follows the value's range: below 0x80 one byte, below 0x800 two, below
    // 0x10000 three, otherwise four; callers pass at most U+10FFFF.
    if (c < 0x80) {
        *p++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *p++ = static_cast<char>(0xC0 | (c >> 6));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (c >> 12));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (c >> 18));
        *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return p;
}

// Encodes up to the first zero unit; an unpaired surrogate is U+FFFD, or an error when strict.
// Sized once up front: the export and the archive encode every field of every row.
bool encodeUtf8(const std::u16string& text, std::string& out, bool strict)
{
    // One unit gives at most three bytes; a pair gives four for two units.
    out.resize(text.size() * 3);
    char* const begin = out.data();
    char* p = begin;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = text[i];
        if (u < 0x80) {
            if (u == 0)
                break;
            *p++ = static_cast<char>(u);
        } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            // A high surrogate followed by a low one combines into one code point: D83D DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            p = putUtf8(p, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            if (strict) {
                out.clear();
                return false;
            }
            p = putUtf8(p, kReplacement);
        } else {
            p = putUtf8(p, u);
        }
    }
    // Trims the over-allocated buffer to the bytes actually written.
    out.resize(static_cast<std::size_t>(p - begin));
    return true;
}

bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

struct Utf8Sequence {
    bool valid = false;
    char32_t value = 0;
    // The bytes it takes; for an invalid one, the longest valid prefix of a broken sequence, so
    // the byte that broke it starts afresh.
    std::size_t length = 1;
};

// The sequence that starts at in[i], a byte of 0x80 or more; the bytes from size on are absent.
Utf8Sequence readUtf8Sequence(const unsigned char* in, std::size_t i, std::size_t size)
{
    const unsigned char b = in[i];
    std::size_t need = 0;
    char32_t value = 0;
    // low and high bound only the first continuation byte, which rules out overlong forms (E0
    // below A0, F0 below 90), the surrogate range (ED above 9F) and values past U+10FFFF (F4 above
    // 8F).
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
        value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        value = b & 0x0F;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        value = b & 0x07;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else {
        // C0, C1, F5 to FF and a stray continuation byte are invalid on their own, one byte long.
        return {};
    }
    std::size_t j = i + 1;
    for (std::size_t k = 0; k < need; ++k, ++j) {
        const unsigned char c = j < size ? in[j] : 0;
        const bool inRange = k == 0 ? (c >= low && c <= high) : isContinuation(c);
        // A byte past the end or out of range stops the sequence before it: E2 82 41 gives an
        // invalid piece of length 2, and 41 is then read as ASCII.
        if (j >= size || !inRange)
            return {false, 0, j - i};
        value = (value << 6) | (c & 0x3F);
    }
    return {true, value, j - i};
}

// Each ASCII byte, then each other sequence with its offset, up to the first zero or size.
template <typename Ascii, typename Other>
void walkUtf8(const char* bytes, std::size_t size, Ascii ascii, Other other)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size && in[i] != 0;) {
        if (in[i] < 0x80) {
            ascii(bytes[i]);
            ++i;
            continue;
        }
        const Utf8Sequence sequence = readUtf8Sequence(in, i, size);
        other(sequence, i);
        i += sequence.length;
    }
}

} // namespace

ZelString formatLogTime(std::time_t time, i32 mode)
{
    std::tm tm {};
    if (mode < 0 || mode > 2 || localtime_r(&time, &tm) == nullptr)
        return ZelString();
    // tm_mon counts from 0 and tm_year from 1900, hence the adjustments.
    const int month = tm.tm_mon + 1;
    const int year = tm.tm_year + 1900;
    switch (mode) {
    case 0:
        return ZelString::formatted(u"%.2d-%.2d-%.4d", month, tm.tm_mday, year);
    case 1:
        return ZelString::formatted(u"%.2d:%.2d:%.2d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    default:
        return ZelString::formatted(
            u"%.2d-%.2d-%.4d %.2d:%.2d:%.2d", month, tm.tm_mday, year, tm.tm_hour, tm.tm_min, tm.tm_sec);
    }
}

ZelString multiByteToCString(const char* field, std::size_t size)
{
    if (field == nullptr)
        return ZelString();
    // Looks at no more than 32 bytes, so a 40-byte field with no zero decodes only its first 32.
    const std::size_t limit = size < kFieldBytes ? size : kFieldBytes;
    const void* zero = std::memchr(field, 0, limit);
    const std::size_t length = zero ? static_cast<const char*>(zero) - field : limit;
    return decodeUtf8Lenient(field, length);
}

ZelString multiByteToCString(std::string_view field)
{
    return multiByteToCString(field.data(), field.size());
}

std::string wideToNarrow(const ZelString& text, const std::locale&)
{
    std::string out;
    // The locale is ignored; only an unpaired surrogate makes the strict encoding fail.
    if (!encodeUtf8(text.text(), out, true))
        throw std::runtime_error("can't convert wstring to string");
    return out;
}

std::string encodeUtf8Lenient(const ZelString& text)
{
    std::string out;
    encodeUtf8(text.text(), out, false);
    return out;
}

void encodeUtf8Lenient(const ZelString& text, std::string& out)
{
    encodeUtf8(text.text(), out, false);
}

ZelString decodeUtf8Lenient(const char* bytes, std::size_t size)
{
    std::u16string out;
    if (bytes == nullptr)
        return ZelString();
    // Each input byte yields at most one UTF-16 unit, since a four-byte sequence yields two units
    // for four bytes, so size units are enough.
    out.reserve(size);
    walkUtf8(
        bytes, size, [&](char c) { out += static_cast<char16_t>(c); },
        [&](const Utf8Sequence& sequence, std::size_t) {
            if (!sequence.valid) {
                out += kReplacement;
            } else if (sequence.value >= 0x10000) {
                // Above U+FFFF the value splits back into a surrogate pair: 0x1F600 leaves 0xF600,
                // giving D83D and DE00.
                const char32_t above = sequence.value - 0x10000;
                out += static_cast<char16_t>(0xD800 + (above >> 10));
                out += static_cast<char16_t>(0xDC00 + (above & 0x3FF));
            } else {
                out += static_cast<char16_t>(sequence.value);
            }
        });
    return ZelString(std::move(out));
}

void fieldToUtf8Lenient(const char* field, std::size_t size, std::string& out)
{
    out.clear();
    if (field == nullptr)
        return;
    const std::size_t limit = size < kFieldBytes ? size : kFieldBytes;
    const void* zero = std::memchr(field, 0, limit);
    const std::size_t length
        = zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : limit;
    // Most fields are plain ASCII, which passes as it is.
    if (std::all_of(field, field + length, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        out.assign(field, length);
        return;
    }
    // walkUtf8 is given limit but stops at the zero byte itself, so it covers the same length
    // bytes.
    walkUtf8(
        field, limit, [&](char c) { out += c; },
        [&](const Utf8Sequence& sequence, std::size_t at) {
            // Valid sequences are copied from the field unchanged; each invalid piece becomes EF
            // BF BD, the bytes putUtf8 writes for U+FFFD.
            if (sequence.valid)
                out.append(field + at, sequence.length);
            else
                out += "\xEF\xBF\xBD";
        });
}

i64 parseDecimal64(std::u16string_view text)
{
    std::size_t i = 0;
    // Skips spaces and the characters tab through carriage return, the set isspace accepts in the
    // C locale.
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Accumulate towards the sign's end of the range so the most negative value fits.
    constexpr i64 kMin = std::numeric_limits<i64>::min();
    constexpr i64 kMax = std::numeric_limits<i64>::max();
    i64 value = 0;
    // Digits end at the first non-digit, so " -12abc" gives -12, and no digits leave 0.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i] - u'0';
        if (negative) {
            // Checks before multiplying that value * 10 - digit stays at or above the minimum;
            // past it the result saturates.
            if (value < (kMin + digit) / 10)
                return kMin;
            value = value * 10 - digit;
        } else {
            if (value > (kMax - digit) / 10)
                return kMax;
            value = value * 10 + digit;
        }
    }
    return value;
}

i32 parseDecimal32(std::u16string_view text)
{
    // Reads the full 64-bit value first and then clamps it, so "99999999999" gives 2147483647
    // rather than a wrapped number.
    const i64 v = parseDecimal64(text);
    if (v > std::numeric_limits<i32>::max())
        return std::numeric_limits<i32>::max();
    if (v < std::numeric_limits<i32>::min())
        return std::numeric_limits<i32>::min();
    return static_cast<i32>(v);
}

} // namespace Tavo::Kestrom
