/*
 * Checks ZelString::formatted, format and appendFormat, a printf-like formatter that produces
 * UTF-16 text from variadic arguments of mixed C++ types. Each ROW stores its own source line next
 * to the formatted result and the expected text, so a failing row points to where it is written in
 * the table. The tests cover C directives and length modifiers, the %@ directive that prints an
 * object's toString, narrow and wide string arguments, the 255-unit cut on C conversions, and
 * missing or mismatched arguments. They also cover unknown directives reported on stderr, a string
 * passed as its own argument, and independence from the process locale.
 */
#include "ZelFoundation/ZelRangeException.h"
#include "ZelFoundation/ZelString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace Tavo;

namespace {

// The smallest ZelObject whose toString returns fixed text, so %@ output is predictable.
class Named : public ZelObject {
public:
    explicit Named(std::u16string text)
        : _text(std::move(text))
    {
    }
    ZelString toString() const override { return _text; }

private:
    std::u16string _text;
};

struct Row {
    int line;
    ZelString actual;
    std::u16string expected;
};

// __LINE__ expands at the place ROW is used, so each row records the line on which it is written.
#define ROW(expected, ...)                                                                                   \
    Row                                                                                                      \
    {                                                                                                        \
        __LINE__, ZelString::formatted(__VA_ARGS__), expected                                                \
    }

} // namespace

TEST(ZelFormatTest, Directives)
{
    const Named ab(u"ab");
    const ZelString wide(u"w\u00E9");
    const std::string narrow = "n\xC3\xA9";
    const char16_t wideUnits[] = u"units";
    // Less obvious rows traced: %ld takes 32 bits, so 4294967301, which is 2^32 + 5, prints 5; %hd
    // keeps 16 bits, so 70000 − 65536 = 4464; in "50% off" the directive "% o" turns 8 into octal
    // 10 and "ff" stays literal; %D, %n, %U and %O print nothing; %c with 0 prints nothing; %S
    // stops at a ZelString's first zero unit.
    const Row rows[] = {
        ROW(u"[3:(null)]=-1", u"[%u:%@]=%d", 3, nullptr, -1),
        ROW(u"[3:(null)]", u"[%u:%@]", 3, static_cast<const ZelObject*>(nullptr)),
        ROW(u"100%", u"100%%"),
        ROW(u"%d", u"%%d", 5),
        ROW(u"ab7", u"a%Db%d", 7),
        ROW(u"xy", u"x%n%U%Oy"),
        ROW(u"4294967301 4294967301", u"%lld %I64d", 4294967301LL, 4294967301LL),
        ROW(u"5", u"%ld", 4294967301LL),
        ROW(u"100000005", u"%I64x", 0x100000005ULL),
        ROW(u"4294967295", u"%u", -1),
        ROW(u"18446744073709551615", u"%llu", -1),
        ROW(u"4294967295", u"%llu", 0xFFFFFFFFu),
        ROW(u"ffffffff FFFFFFFF 17", u"%x %X %o", -1, -1, 15),
        ROW(u"4464", u"%hd", 70000),
        ROW(u"[   42|42   |00042|+42]", u"[%5d|%-5d|%05d|%+d]", 42, 42, 42, 42),
        ROW(u"0x1f", u"%#x", 31),
        ROW(u"ff", u"%kx", 255),
        ROW(u"5010ff", u"50% off", 8),
        ROW(u"ab|ab", u"%@|%5@", ab, &ab),
        ROW(u"w\u00E9", u"%@", wide),
        ROW(u"n\u00E9 w\u00E9", u"%s %S", narrow, wide),
        ROW(u"lit units", u"%s %S", "lit", wideUnits),
        ROW(u"n\u00E9", u"%s", narrow.c_str()),
        ROW(u"\u00E9 \u00E9", u"%s %s", u8"\u00E9", std::u8string(u8"\u00E9")),
        ROW(u"(null) (null)", u"%s %S", static_cast<const char*>(nullptr),
            static_cast<const char16_t*>(nullptr)),
        ROW(u"[  ab|ab  |ab]", u"[%4s|%-4s|%.2s]", "ab", "ab", "abcdef"),
        ROW(u"A\u20AC", u"%c%C", 'A', u'\u20AC'),
        ROW(u"[  x]", u"[%3c]", 'x'),
        ROW(u"[]", u"[%c]", 0),
        ROW(u"a", u"%S", ZelString(std::u16string {u'a', 0, u'b'})),
        ROW(u"0.5 1e+20 1.000000e+20 3.142 003.1", u"%g %g %e %.3f %05.1f", 0.5, 1e20, 1e20, 3.14159,
            3.14159),
        ROW(u"inf -inf", u"%f %g", std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity()),
        ROW(u"2.5", u"%g", 2.5f),
        // A double under an integer directive is cut towards zero; one outside the 64-bit range
        // (or NaN) gives the lowest 64-bit number, whose low 32 bits are 0.
        ROW(u"-3 7 -9223372036854774784", u"%d %lld %lld", -3.9, 7.9, -9223372036854774784.0),
        ROW(u"-9223372036854775808 -9223372036854775808 -9223372036854775808 0", u"%lld %lld %lld %d", 1e19,
            -1e300, std::numeric_limits<double>::quiet_NaN(), 9223372036854775808.0),
        ROW(u"00000000000000FF", u"%p", reinterpret_cast<const void*>(0xFF)),
        // A missing or mismatched argument prints nothing.
        ROW(u"[]", u"[%d]"),
        ROW(u"[][][]", u"[%d][%s][%@]", "text", 5, 7),
        ROW(u"no directives", u"no directives", 1, 2),
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.actual.text(), row.expected) << "line " << row.line;
}

TEST(ZelFormatTest, OutputCutPerDirective)
{
    // A field of at most 255 units, unless a longer text was printed.
    EXPECT_EQ(ZelString::formatted(u"%300d", 5).text(), std::u16string(255, u' '));
    // Left-justified, the 300-unit field is cut to 255 units: "5" followed by 254 spaces.
    EXPECT_EQ(ZelString::formatted(u"%-300d", 5).text(), u"5" + std::u16string(254, u' '));
    // Precision is cut the same way, leaving 255 zeros and no room for the digit itself.
    EXPECT_EQ(ZelString::formatted(u"%.300d", 5).text(), std::u16string(255, u'0'));
    EXPECT_EQ(ZelString::formatted(u"%-300s", "ab").text(), u"ab" + std::u16string(253, u' '));

    const std::string narrow(300, 'n');
    const std::u16string wide(300, u'w');
    // A string argument longer than 255 units is printed whole rather than cut.
    EXPECT_EQ(ZelString::formatted(u"<%s>", narrow).text(), u"<" + std::u16string(300, u'n') + u">");
    EXPECT_EQ(ZelString::formatted(u"%S", wide).text(), wide);
    // Exactly 255 units fits whole. In the 400-wide case below, the output keeps as many units as
    // the 300-unit text, taken from the front of the padded field: 100 spaces and then 200 n.
    EXPECT_EQ(ZelString::formatted(u"%s", std::string(255, 'n')).text(), std::u16string(255, u'n'));
    // The longer text's field is as long as the text.
    EXPECT_EQ(
        ZelString::formatted(u"%400s", narrow).text(), std::u16string(100, u' ') + std::u16string(200, u'n'));
    // "%@" is not a conversion of the C library and is never cut.
    EXPECT_EQ(ZelString::formatted(u"%@", Named(wide)).text(), wide);
}

TEST(ZelFormatTest, UnknownDirectiveReportsAndStops)
{
    struct Case {
        const char16_t* format;
        std::u16string expected;
        std::string line;
    };
    // Output stops at the unknown directive and keeps what came before it; the report quotes the
    // directive in UTF-8, and a lone trailing % is reported as "%".
    const Case cases[] = {
        {u"ab%kz %", u"ab", "Tavo::_zel_wstring_vformat(): Unknown type \"%k\"\n"},
        {u"x=%d; tail%", u"x=1; tail", "Tavo::_zel_wstring_vformat(): Unknown type \"%\"\n"},
        {u"%\u00E9", u"", "Tavo::_zel_wstring_vformat(): Unknown type \"%\xC3\xA9\"\n"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        const ZelString s = ZelString::formatted(c.format, 1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(s.text(), c.expected);
    }
}

TEST(ZelFormatTest, FormatReplacesAndAppendFormatAppends)
{
    ZelString s(u"old");
    s.format(u"%d-%d", 1, 2);
    EXPECT_EQ(s.text(), u"1-2");
    s.appendFormat(u"+%S", u"x");
    EXPECT_EQ(s.text(), u"1-2+x");
    // The string may be its own argument.
    s.appendFormat(u"|%S", s);
    EXPECT_EQ(s.text(), u"1-2+x|1-2+x");
    s.format(u"[%@]", s);
    // format reads the old text as its argument before replacing it, so the brackets wrap the
    // previous contents.
    EXPECT_EQ(s.text(), u"[1-2+x|1-2+x]");
}

TEST(ZelFormatTest, NumbersIgnoreTheProcessLocale)
{
    // Whatever locale the application sets, numbers keep the C form.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The returned pointer may be null, and a later setlocale call may overwrite it, so the name
    // is copied first.
    const std::string saved = previous ? previous : "C";
    // If the system lacks this locale, the call fails and the locale stays as it was.
    std::setlocale(LC_ALL, "C.UTF-8");
    EXPECT_EQ(ZelString::formatted(u"%.2f %d", 1.25, 1234567).text(), u"1.25 1234567");
    // The saved locale is restored so that later tests see the locale they started with.
    std::setlocale(LC_ALL, saved.c_str());
}
