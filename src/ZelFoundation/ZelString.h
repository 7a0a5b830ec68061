#pragma once
// Wide text (UTF-16 units) with UTF-8 conversion, search, parsing, both serialised forms and a
// type-safe printf-style formatter with "%@" for any ZelObject.
#include "ZelFoundation/ZelObject.h"

#include <compare>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <locale>
#include <string>
#include <string_view>
#include <type_traits>

namespace Tavo {

namespace detail {

// One formatter argument, classified by its C++ type.
struct ZelFormatArg {
    enum class Kind : u8 { Signed, Unsigned, Floating, Narrow, Wide, Object, Null, Pointer };
    Kind kind = Kind::Null;
    i64 integer = 0; // Signed, Unsigned (bits), Pointer (address bits)
    double floating = 0;
    const char* narrow = nullptr;
    const char16_t* wide = nullptr;
    std::size_t length = 0; // units of narrow or wide, up to the first zero is used
    const ZelObject* object = nullptr;
};

void formatInto(std::u16string& out, std::u16string_view format, const ZelFormatArg* args, std::size_t count);

} // namespace detail

class ZelString : public ZelObject {
public:
    // "Not found", and "to the end" as a length.
    static constexpr u32 NPOS = 0xFFFFFFFFu;

    ZelString() = default;
    ZelString(const ZelString&) = default;
    ZelString(ZelString&&) noexcept = default;
    ZelString& operator=(const ZelString&) = default;
    ZelString& operator=(ZelString&&) noexcept = default;
    ~ZelString() override;

    // From wide text (a null pointer gives the empty text).
    ZelString(const char16_t* text);
    ZelString(const char16_t* units, u32 count);
    ZelString(const std::u16string& text);
    ZelString(std::u16string&& text) noexcept;
    // From UTF-8; invalid input gives the empty text and an embedded zero ends the text.
    ZelString(const char* utf8);
    ZelString(const std::string& utf8);
    // Narrow text is UTF-8 on this platform, whatever the locale.
    ZelString(const char* narrow, const std::locale& locale);

    void assign(const char* narrow, const std::locale& locale);
    void assign(const std::string& narrow, const std::locale& locale);
    std::string toStdString(const std::locale& locale) const;
    std::string toStdString() const;
    std::string toUtf8() const;
    // Standard UTF-8 for the operating system (paths, thread and host names): a surrogate pair
    // is one four-byte sequence. toUtf8 stays the wire form.
    std::string toSystemUtf8() const;
    void fromUtf8(const std::string& utf8);
    void fromUtf8(const char* utf8);

    const std::u16string& text() const { return _text; }
    std::u16string& text() { return _text; }
    const char16_t* c_str() const { return _text.c_str(); }
    u32 length() const { return static_cast<u32>(_text.size()); }
    bool isEmpty() const { return _text.empty(); }
    void clear() { _text.clear(); }
    char16_t operator[](u32 index) const { return _text[index]; }

    u32 find(const ZelString& needle, u32 pos = 0) const;
    u32 findFirstOf(const ZelString& set, u32 pos = 0) const;
    // The last index at or before pos (NPOS = from the end).
    u32 findLastOf(const ZelString& set, u32 pos = NPOS) const;
    // Case-insensitive; -1 when absent.
    i32 findNoCase(const ZelString& needle) const;
    // Throws ZelRangeException "ZelString::substring()" when either end lies outside.
    ZelString substring(u32 pos, u32 length = NPOS) const;
    // Optional sign and decimal digits only; anything else throws ZelBadCastException.
    i16 toInt16() const;
    i32 toInt32() const;

    ZelString& operator+=(const ZelString& other)
    {
        _text += other._text;
        return *this;
    }
    ZelString& operator+=(char16_t unit)
    {
        _text += unit;
        return *this;
    }
    friend ZelString operator+(const ZelString& a, const ZelString& b)
    {
        std::u16string joined;
        joined.reserve(a._text.size() + b._text.size());
        joined += a._text;
        joined += b._text;
        return ZelString(std::move(joined));
    }
    friend bool operator==(const ZelString& a, const ZelString& b) { return a._text == b._text; }
    friend std::strong_ordering operator<=>(const ZelString& a, const ZelString& b)
    {
        return a._text <=> b._text;
    }

    // printf-style formatting with "%@"; see the formatter's notes in ZelString.cpp. The format is
    // a program constant, never outside text.
    template <class... Args> ZelString& format(const ZelString& format, const Args&... args)
    {
        std::u16string out;
        formatWith(out, format, args...);
        _text = std::move(out);
        return *this;
    }

    template <class... Args> ZelString& appendFormat(const ZelString& format, const Args&... args)
    {
        std::u16string out;
        formatWith(out, format, args...);
        _text += out;
        return *this;
    }

    template <class... Args> static ZelString formatted(const ZelString& format, const Args&... args)
    {
        ZelString result;
        formatWith(result._text, format, args...);
        return result;
    }

    ZelString* copy() const override;
    // Archive form: item 1 UINT16 byte length, item 2 BINARY UTF-8 bytes.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    // Stream form: u16 byte length, then the UTF-8 bytes. A text over 65,535 UTF-8 bytes is
    // refused with ZelRangeException before anything is written.
    void writeTo(ZelStream& stream) const override;
    void readFrom(ZelStream& stream) override;
    u32 hash() const override;
    ZelString toString() const override;

private:
    template <class... Args>
    static void formatWith(std::u16string& out, const ZelString& format, const Args&... args);

    std::u16string _text;
};

ZelString lastPathComponent(const ZelString& path);
void removeTrailingPathSeparator(ZelString& path);

// UTF-8 for test output and logs.
std::ostream& operator<<(std::ostream& out, const ZelString& s);

namespace detail {

// Arrays of and pointers to the character types, by the character type.
template <class T> using ElementOf = std::remove_cv_t<std::remove_pointer_t<std::decay_t<T>>>;
template <class T> constexpr bool isNarrowChar = std::is_same_v<T, char> || std::is_same_v<T, char8_t>;

template <class T> ZelFormatArg makeFormatArg(const T& value)
{
    using K = ZelFormatArg::Kind;
    ZelFormatArg a;
    if constexpr (std::is_same_v<T, std::nullptr_t>) {
        a.kind = K::Null;
    } else if constexpr (std::is_enum_v<T>) {
        return makeFormatArg(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (std::is_signed_v<T>) {
            a.kind = K::Signed;
            a.integer = static_cast<i64>(value);
        } else {
            a.kind = K::Unsigned;
            a.integer = static_cast<i64>(static_cast<u64>(value));
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        a.kind = K::Floating;
        a.floating = static_cast<double>(value);
    } else if constexpr (std::is_array_v<T>) {
        using C = ElementOf<T>;
        if constexpr (isNarrowChar<C>) {
            a.kind = K::Narrow;
            a.narrow = reinterpret_cast<const char*>(value);
            a.length = std::char_traits<C>::length(value);
        } else if constexpr (std::is_same_v<C, char16_t>) {
            a.kind = K::Wide;
            a.wide = value;
            a.length = std::char_traits<char16_t>::length(value);
        } else {
            static_assert(sizeof(T) == 0, "array type not printable by ZelString::format");
        }
    } else if constexpr (
        std::is_same_v<T,
            std::
                string> || std::is_same_v<T, std::string_view> || std::is_same_v<T, std::u8string> || std::is_same_v<T, std::u8string_view>) {
        a.kind = K::Narrow;
        a.narrow = reinterpret_cast<const char*>(value.data());
        a.length = value.size();
    } else if constexpr (std::is_same_v<T, std::u16string> || std::is_same_v<T, std::u16string_view>) {
        a.kind = K::Wide;
        a.wide = value.data();
        a.length = value.size();
    } else if constexpr (std::is_base_of_v<ZelString, T>) {
        a.kind = K::Wide;
        a.wide = value.text().data();
        a.length = value.text().size();
        a.object = &value;
    } else if constexpr (std::is_base_of_v<ZelObject, T>) {
        a.kind = K::Object;
        a.object = &value;
    } else if constexpr (std::is_pointer_v<T>) {
        using P = ElementOf<T>;
        if constexpr (isNarrowChar<P>) {
            a.kind = value ? K::Narrow : K::Null;
            a.narrow = reinterpret_cast<const char*>(value);
            a.length = value ? std::char_traits<P>::length(value) : 0;
        } else if constexpr (std::is_same_v<P, char16_t>) {
            a.kind = value ? K::Wide : K::Null;
            a.wide = value;
            a.length = value ? std::char_traits<char16_t>::length(value) : 0;
        } else if constexpr (std::is_base_of_v<ZelObject, P>) {
            if (value == nullptr)
                return a;
            return makeFormatArg(*value);
        } else {
            a.kind = K::Pointer;
            a.integer = static_cast<i64>(reinterpret_cast<std::uintptr_t>(value));
        }
    } else {
        static_assert(sizeof(T) == 0, "type not printable by ZelString::format");
    }
    return a;
}

} // namespace detail

template <class... Args>
void ZelString::formatWith(std::u16string& out, const ZelString& format, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        detail::formatInto(out, format._text, nullptr, 0);
    } else {
        const detail::ZelFormatArg list[] = {detail::makeFormatArg(args)...};
        detail::formatInto(out, format._text, list, sizeof...(Args));
    }
}

} // namespace Tavo

template <> struct std::hash<Tavo::ZelString> {
    std::size_t operator()(const Tavo::ZelString& s) const noexcept { return s.hash(); }
};
