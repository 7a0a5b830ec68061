// The formatter behind ZelString::format. The directive scan is the one stored formats were
// written for: a directive runs from '%' to the first character of the directive set, whatever
// lies between. Arguments are classified by their C++ type, so a mismatched or missing argument
// produces no text instead of reading memory.
#include "ZelFoundation/ZelString.h"

#include "ZelFoundation/ZelUtf8.h"

#include <algorithm>
#include <cstdio>
#include <locale.h>

namespace Tavo::detail {

namespace {

using Kind = ZelFormatArg::Kind;

constexpr std::u16string_view directives = u"@diouxXDOUeEfFgGaACcSspn";

// One directive's output fits 255 units, as it did in the fixed buffer it was written for.
constexpr std::size_t cutLength = 255;
// Widths and precisions beyond what the cut can show.
constexpr int fieldLimit = 512;

locale_t numberLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// The flags, width and precision between '%' and the directive character; anything else
// there (length modifiers, stray text) is dropped except "h" and "hh".
struct Specification {
    bool left = false;
    char flags[6] = {};
    int width = -1;
    int precision = -1;
    const char* shortModifier = "";
    bool is64 = false;
};

bool endsWith(std::u16string_view text, std::u16string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

Specification parse(std::u16string_view middle)
{
    Specification spec;
    spec.is64 = endsWith(middle, u"I64") || endsWith(middle, u"ll");
    std::size_t i = 0;
    std::size_t flagCount = 0;
    for (; i < middle.size() && std::u16string_view(u"-+ #0").find(middle[i]) != std::u16string_view::npos;
         ++i) {
        if (middle[i] == u'-')
            spec.left = true;
        if (flagCount < sizeof spec.flags - 1
            && std::find(spec.flags, spec.flags + flagCount, static_cast<char>(middle[i]))
                == spec.flags + flagCount)
            spec.flags[flagCount++] = static_cast<char>(middle[i]);
    }
    auto number = [&](int& field) {
        field = 0;
        for (; i < middle.size() && middle[i] >= u'0' && middle[i] <= u'9'; ++i)
            field = std::min(fieldLimit, field * 10 + (middle[i] - u'0'));
    };
    if (i < middle.size() && middle[i] >= u'1' && middle[i] <= u'9')
        number(spec.width);
    if (i < middle.size() && middle[i] == u'.') {
        ++i;
        number(spec.precision);
    }
    const std::u16string_view rest = middle.substr(i);
    if (rest == u"h")
        spec.shortModifier = "h";
    else if (rest == u"hh")
        spec.shortModifier = "hh";
    return spec;
}

void appendAscii(std::u16string& out, const char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        out += static_cast<char16_t>(static_cast<unsigned char>(text[i]));
}

// The C library's conversion of one number in the "C" locale, cut to the directive limit.
template <class T>
void appendNumber(
    std::u16string& out, const Specification& spec, const char* modifier, char conversion, T value)
{
    char format[48];
    int n = std::snprintf(format, sizeof format, "%%%s", spec.flags);
    if (spec.width >= 0)
        n += std::snprintf(format + n, sizeof format - n, "%d", spec.width);
    if (spec.precision >= 0)
        n += std::snprintf(format + n, sizeof format - n, ".%d", spec.precision);
    std::snprintf(format + n, sizeof format - n, "%s%c", modifier, conversion);

    char buffer[cutLength + 1];
    const locale_t previous = uselocale(numberLocale());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int written = std::snprintf(buffer, sizeof buffer, format, value);
#pragma GCC diagnostic pop
    uselocale(previous);
    if (written > 0)
        appendAscii(out, buffer, std::min<std::size_t>(static_cast<std::size_t>(written), cutLength));
}

// Pads text to the width, cut to limit units.
void appendPadded(std::u16string& out, const Specification& spec, std::u16string_view text, std::size_t limit)
{
    if (spec.precision >= 0 && text.size() > static_cast<std::size_t>(spec.precision))
        text = text.substr(0, static_cast<std::size_t>(spec.precision));
    const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
    const std::size_t padding = width > text.size() ? width - text.size() : 0;
    std::u16string field;
    if (!spec.left)
        field.append(padding, u' ');
    field += text;
    if (spec.left)
        field.append(padding, u' ');
    out.append(field, 0, std::min(field.size(), limit));
}

bool isNumber(const ZelFormatArg* arg)
{
    return arg != nullptr
        && (arg->kind == Kind::Signed || arg->kind == Kind::Unsigned || arg->kind == Kind::Pointer
            || arg->kind == Kind::Floating || arg->kind == Kind::Null);
}

u64 integerBits(const ZelFormatArg& arg)
{
    if (arg.kind == Kind::Floating) {
        // Only a value inside the 64-bit range converts; NaN and any other value give the
        // pattern this processor's own conversion gives them (the lowest 64-bit number).
        constexpr double limit = 9223372036854775808.0; // 2^63
        const double v = arg.floating;
        if (v >= -limit && v < limit)
            return static_cast<u64>(static_cast<i64>(v));
        return static_cast<u64>(1) << 63;
    }
    return static_cast<u64>(arg.integer);
}

void appendInteger(std::u16string& out, const Specification& spec, char conversion, const ZelFormatArg* arg)
{
    if (!isNumber(arg))
        return;
    const u64 bits = integerBits(*arg);
    const bool isSigned = conversion == 'd' || conversion == 'i';
    if (spec.is64) {
        if (isSigned)
            appendNumber(out, spec, "ll", conversion, static_cast<long long>(bits));
        else
            appendNumber(out, spec, "ll", conversion, static_cast<unsigned long long>(bits));
    } else if (isSigned) {
        appendNumber(out, spec, spec.shortModifier, conversion, static_cast<int>(static_cast<i32>(bits)));
    } else {
        appendNumber(
            out, spec, spec.shortModifier, conversion, static_cast<unsigned>(static_cast<u32>(bits)));
    }
}

void appendFloating(std::u16string& out, const Specification& spec, char conversion, const ZelFormatArg* arg)
{
    if (!isNumber(arg))
        return;
    double value = arg->floating;
    if (arg->kind == Kind::Signed || arg->kind == Kind::Pointer)
        value = static_cast<double>(arg->integer);
    else if (arg->kind == Kind::Unsigned)
        value = static_cast<double>(static_cast<u64>(arg->integer));
    else if (arg->kind == Kind::Null)
        value = 0;
    appendNumber(out, spec, "", conversion, value);
}

// Units of a narrow or wide text up to its first zero.
std::size_t textLength(const ZelFormatArg& arg)
{
    if (arg.kind == Kind::Narrow)
        return std::min(arg.length, std::string_view(arg.narrow, arg.length).find('\0'));
    if (arg.kind == Kind::Wide)
        return std::min(arg.length, std::u16string_view(arg.wide, arg.length).find(u'\0'));
    return 0;
}

// The argument's text for %s, %S and %@; false when it has none. length is the text's own
// length (bytes of a narrow text).
bool textOf(const ZelFormatArg* arg, std::u16string& text, std::size_t& length)
{
    if (arg == nullptr)
        return false;
    switch (arg->kind) {
    case Kind::Null:
        text = u"(null)";
        break;
    case Kind::Narrow:
        length = textLength(*arg);
        text = decodeUtf8(arg->narrow, length);
        return true;
    case Kind::Wide:
        text.assign(arg->wide, textLength(*arg));
        break;
    case Kind::Object:
        text = arg->object->toString().text();
        break;
    default:
        return false;
    }
    length = text.size();
    return true;
}

void appendCharacter(std::u16string& out, const Specification& spec, bool wide, const ZelFormatArg* arg)
{
    if (!isNumber(arg))
        return;
    const u64 bits = integerBits(*arg);
    char16_t unit;
    if (wide) {
        unit = static_cast<char16_t>(bits & 0xFFFF);
    } else {
        const unsigned byte = static_cast<unsigned>(bits & 0xFF);
        // A lone byte above 0x7F is no character in UTF-8.
        unit = byte < 0x80 ? static_cast<char16_t>(byte) : u'\uFFFD';
    }
    // A zero character ends the directive's output.
    Specification plain = spec;
    plain.precision = -1;
    appendPadded(out, plain, unit == 0 ? std::u16string_view() : std::u16string_view(&unit, 1), cutLength);
}

void appendPointer(std::u16string& out, const Specification& spec, const ZelFormatArg* arg)
{
    if (!isNumber(arg))
        return;
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(integerBits(*arg)));
    std::u16string text;
    appendAscii(text, digits, 16);
    Specification plain = spec;
    plain.precision = -1;
    appendPadded(out, plain, text, cutLength);
}

void reportUnknown(std::u16string_view format, std::size_t percent)
{
    std::string after;
    if (percent + 1 < format.size())
        after = encodeUtf8(format.data() + percent + 1, 1);
    std::fprintf(stderr, "Tavo::_zel_wstring_vformat(): Unknown type \"%%%s\"\n", after.c_str());
    std::fflush(stderr);
}

} // namespace

void formatInto(std::u16string& out, std::u16string_view format, const ZelFormatArg* args, std::size_t count)
{
    std::size_t next = 0;
    auto take = [&]() -> const ZelFormatArg* { return next < count ? &args[next++] : nullptr; };

    std::size_t position = 0;
    std::size_t segment = 0;
    for (;;) {
        const std::size_t percent = format.find(u'%', position);
        if (percent == std::u16string_view::npos) {
            out.append(format.substr(segment));
            return;
        }
        if (percent + 1 < format.size() && format[percent + 1] == u'%') {
            out.append(format.substr(segment, percent + 1 - segment));
            position = segment = percent + 2;
            continue;
        }
        const std::size_t directive = format.find_first_of(directives, percent + 1);
        out.append(format.substr(segment, percent - segment));
        if (directive == std::u16string_view::npos) {
            // Keep what was formatted so far and stop.
            reportUnknown(format, percent);
            return;
        }
        const Specification spec = parse(format.substr(percent + 1, directive - percent - 1));
        const char conversion = static_cast<char>(format[directive]);
        switch (conversion) {
        case '@': {
            std::u16string text;
            std::size_t length = 0;
            if (textOf(take(), text, length))
                out += text;
            break;
        }
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            appendInteger(out, spec, conversion, take());
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            appendFloating(out, spec, conversion, take());
            break;
        case 'c':
        case 'C':
            appendCharacter(out, spec, conversion == 'C', take());
            break;
        case 's':
        case 'S': {
            std::u16string text;
            std::size_t length = 0;
            // A text longer than the fixed buffer was given a buffer of its own length.
            if (textOf(take(), text, length))
                appendPadded(out, spec, text, length > cutLength ? length : cutLength);
            break;
        }
        case 'p':
            appendPointer(out, spec, take());
            break;
        default: // D, O, U, n: no argument, no text
            break;
        }
        position = segment = directive + 1;
    }
}

} // namespace Tavo::detail
