/*
 * Implements ZelString over a std::u16string. UTF-8 conversion is delegated to the encode and
 * decode helpers, and searches map std::u16string::npos to NPOS. Integer parsing and
 * case-insensitive search use helpers that ignore the global locale. Both serialised forms carry a
 * 16-bit UTF-8 byte length followed by the bytes. The path helpers treat both slash and backslash
 * as separators.
 */
#include "ZelFoundation/ZelString.h"

#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelBadCastException.h"
#include "ZelFoundation/ZelRangeException.h"
#include "ZelFoundation/ZelStream.h"
#include "ZelFoundation/ZelUtf8.h"

#include <cstring>
#include <locale.h>
#include <ostream>
#include <wctype.h>

namespace Tavo {

namespace {

// Case mapping must not follow whatever locale the application later sets.
locale_t caseLocale()
{
    // Built once on first use; falls back to the plain "C" locale when "C.UTF-8" cannot be
    // created.
    static const locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (l == static_cast<locale_t>(nullptr))
            l = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
        return l;
    }();
    return locale;
}

wint_t upper(char16_t unit)
{
    return towupper_l(static_cast<wint_t>(unit), caseLocale());
}

u32 toIndex(std::size_t index)
{
    // std::u16string::npos is the size_t maximum, which does not equal the u32 NPOS, so it is
    // mapped explicitly.
    return index == std::u16string::npos ? ZelString::NPOS : static_cast<u32>(index);
}

bool isSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

// Optional sign, then one or more decimal digits, within [low, high].
bool parseDecimal(const std::u16string& text, i64 low, i64 high, i64& result)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Empty text, or a sign with no digits after it, is refused.
    if (i == text.size())
        return false;
    // A negative number may reach the magnitude -low, so for i16 "-32768" passes while "32768"
    // fails against 32767. Checking after each digit keeps value below limit * 10 + 10, far inside
    // i64.
    const i64 limit = negative ? -low : high;
    i64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
        if (value > limit)
            return false;
    }
    result = negative ? -value : value;
    return true;
}

} // namespace

ZelString::~ZelString() { }

ZelString::ZelString(const char16_t* text)
{
    // A null pointer leaves the default empty text.
    if (text != nullptr)
        _text = text;
}

ZelString::ZelString(const char16_t* units, u32 count)
    : _text(units, count)
{
}

ZelString::ZelString(const std::u16string& text)
    : _text(text)
{
}

ZelString::ZelString(std::u16string&& text) noexcept
    : _text(std::move(text))
{
}

ZelString::ZelString(const char* utf8)
{
    fromUtf8(utf8);
}

ZelString::ZelString(const std::string& utf8)
{
    fromUtf8(utf8);
}

// The locale is ignored; narrow text is always decoded as UTF-8.
ZelString::ZelString(const char* narrow, const std::locale&)
{
    fromUtf8(narrow);
}

void ZelString::assign(const char* narrow, const std::locale&)
{
    fromUtf8(narrow);
}

void ZelString::assign(const std::string& narrow, const std::locale&)
{
    fromUtf8(narrow);
}

std::string ZelString::toStdString(const std::locale&) const
{
    return toUtf8();
}

std::string ZelString::toStdString() const
{
    return toUtf8();
}

std::string ZelString::toUtf8() const
{
    return encodeUtf8(_text.data(), _text.size());
}

std::string ZelString::toSystemUtf8() const
{
    return encodeSystemUtf8(_text.data(), _text.size());
}

void ZelString::fromUtf8(const std::string& utf8)
{
    _text = decodeUtf8(utf8.data(), utf8.size());
}

void ZelString::fromUtf8(const char* utf8)
{
    // A null pointer clears the text instead of reaching strlen.
    if (utf8 == nullptr)
        _text.clear();
    else
        _text = decodeUtf8(utf8, std::strlen(utf8));
}

u32 ZelString::find(const ZelString& needle, u32 pos) const
{
    return toIndex(_text.find(needle._text, pos));
}

u32 ZelString::findFirstOf(const ZelString& set, u32 pos) const
{
    return toIndex(_text.find_first_of(set._text, pos));
}

u32 ZelString::findLastOf(const ZelString& set, u32 pos) const
{
    // NPOS becomes npos, so the search covers the whole text; any other pos is passed on
    // unchanged.
    return toIndex(_text.find_last_of(set._text, pos == NPOS ? std::u16string::npos : pos));
}

i32 ZelString::findNoCase(const ZelString& needle) const
{
    const std::size_t n = needle._text.size();
    // A needle longer than the text cannot match; an empty needle matches at 0 on the first pass
    // of the loop below.
    if (n > _text.size())
        return -1;
    // The needle is upper-cased once, into wint_t-wide units, so each position compares only the
    // text side.
    std::u32string wanted(n, U'\0');
    for (std::size_t j = 0; j < n; ++j)
        wanted[j] = upper(needle._text[j]);
    for (std::size_t i = 0; i + n <= _text.size(); ++i) {
        std::size_t j = 0;
        while (j < n && upper(_text[i + j]) == wanted[j])
            ++j;
        if (j == n)
            return static_cast<i32>(i);
    }
    return -1;
}

ZelString ZelString::substring(u32 pos, u32 length) const
{
    const u32 size = this->length();
    // Here pos equal to the length throws even with length 0: "abc".substring(3) throws with value
    // 3 and high 2.
    if (pos >= size)
        throw ZelRangeException(
            u"ZelString::substring()", {0, static_cast<i32>(size - 1), static_cast<i32>(pos)});
    // The sum is taken in 64 bits so a large length cannot wrap: "abc".substring(1, 2) passes,
    // while substring(1, 3) throws with value 4.
    if (length != NPOS && static_cast<u64>(pos) + length > size)
        throw ZelRangeException(
            u"ZelString::substring()", {0, static_cast<i32>(size - 1), static_cast<i32>(pos + length)});
    return ZelString(_text.substr(pos, length == NPOS ? std::u16string::npos : length));
}

i16 ZelString::toInt16() const
{
    i64 value = 0;
    if (!parseDecimal(_text, INT16_MIN, INT16_MAX, value))
        throw ZelBadCastException(u"ZelString::toInt16()");
    // The cast is exact, since parseDecimal already held the value within i16.
    return static_cast<i16>(value);
}

i32 ZelString::toInt32() const
{
    i64 value = 0;
    if (!parseDecimal(_text, INT32_MIN, INT32_MAX, value))
        throw ZelBadCastException(u"ZelString::toInt32()");
    return static_cast<i32>(value);
}

ZelString* ZelString::copy() const
{
    return new ZelString(*this);
}

void ZelString::writeTo(ZelArchive& archive) const
{
    const std::string utf8 = encodeUtf8(_text.data(), _text.size());
    // The limit counts UTF-8 bytes, not units: 30,000 three-byte characters make 90,000 bytes and
    // are refused before anything is written.
    if (utf8.size() > 0xFFFF)
        throw ZelRangeException(u"ZelString::writeTo()", {0, 0xFFFF, static_cast<i32>(utf8.size())});
    archive.writeUInt16(1, static_cast<u16>(utf8.size()));
    // An empty text writes only its length item; readFrom returns at size 0 without asking for
    // item 2.
    if (!utf8.empty())
        archive.writeBinary(2, utf8.data(), static_cast<u32>(utf8.size()));
}

void ZelString::readFrom(ZelArchive& archive)
{
    // Without its length item the text has no length to use; with a length, its bytes must be
    // there (another size is the archive's own code 7).
    u16 size = 0;
    if (!archive.readUInt16(1, size))
        throw ZelException(u"ZelString::readFrom()", ZelArchive::MissingItem);
    // A missing length leaves the old text; a missing byte item, checked after this clear, leaves
    // the text empty.
    _text.clear();
    if (size == 0)
        return;
    std::string utf8(size, '\0');
    if (!archive.readBinary(2, utf8.data(), size))
        throw ZelException(u"ZelString::readFrom()", ZelArchive::MissingItem);
    _text = decodeUtf8(utf8.data(), utf8.size());
}

void ZelString::writeTo(ZelStream& stream) const
{
    const std::string utf8 = toUtf8();
    if (utf8.size() > 0xFFFF)
        throw ZelRangeException(u"ZelString::writeTo()", {0, 0xFFFF, static_cast<i32>(utf8.size())});
    stream.writeUInt16(static_cast<u16>(utf8.size()));
    if (!utf8.empty())
        stream.writeBytes(utf8.data(), static_cast<u32>(utf8.size()));
}

void ZelString::readFrom(ZelStream& stream)
{
    // The length follows the stream's byte order; a short stream is handled by the stream's own
    // read.
    const u16 size = stream.readUInt16();
    _text.clear();
    if (size == 0)
        return;
    std::string utf8(size, '\0');
    stream.readBytes(utf8.data(), size);
    _text = decodeUtf8(utf8.data(), utf8.size());
}

u32 ZelString::hash() const
{
    u32 seed = 0;
    for (const char16_t c : _text)
        seed ^= static_cast<u32>(c) + 0x9E3779B9u + (seed << 6) + (seed >> 2);
    return seed;
}

ZelString ZelString::toString() const
{
    return *this;
}

ZelString lastPathComponent(const ZelString& path)
{
    const std::u16string& text = path.text();
    std::size_t last = text.size();
    while (last > 0 && !isSeparator(text[last - 1]))
        --last;
    // With no separator, or a path of one unit such as "/", the whole path is returned.
    if (last == 0 || text.size() == 1)
        return path;
    const std::size_t separator = last - 1;
    // Text after the last separator is the component: "a/b/c" gives "c".
    if (separator + 1 < text.size())
        return ZelString(text.substr(separator + 1));
    // The path ends in a separator, so the component is the one before it: "a/b/" gives "b", and
    // "//" gives the empty text.
    std::size_t start = separator;
    while (start > 0 && !isSeparator(text[start - 1]))
        --start;
    return ZelString(text.substr(start, separator - start));
}

void removeTrailingPathSeparator(ZelString& path)
{
    std::u16string& text = path.text();
    // Only one separator is removed ("a//" becomes "a/"), and a lone "/" is kept.
    if (text.size() > 1 && isSeparator(text.back()))
        text.pop_back();
}

std::ostream& operator<<(std::ostream& out, const ZelString& s)
{
    // Uses toUtf8, the wire form, not toSystemUtf8.
    return out << s.toUtf8();
}

} // namespace Tavo
