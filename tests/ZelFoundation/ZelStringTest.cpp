/*
 * Tests ZelString's text conversions, searching, substrings, integer parsing, hashing, path
 * helpers and its length-prefixed stream form. Decoding turns UTF-8 into UTF-16 units. The wire
 * encoding writes each unit on its own. The system encoding writes standard UTF-8. Failures are
 * checked through the exceptions they throw, and the tests confirm the string is left unchanged.
 * Three small helpers build raw byte strings, copy what a memory stream wrote, and capture an
 * expected exception so its message and range can be inspected.
 */
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelBadCastException.h"
#include "ZelFoundation/ZelMemoryStream.h"
#include "ZelFoundation/ZelRangeException.h"
#include "ZelFoundation/ZelUtf8.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

using namespace Tavo;

namespace {

// Each int is truncated to a char, so bytes 0x80 to 0xFF and embedded zeros go in without escapes.
// The size counts every value, zeros included.
std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

// Copies the bytes from the start of the buffer up to size(), not up to the stream's position.
std::vector<u8> contents(const ZelMemoryStream& stream)
{
    return std::vector<u8>(stream.buffer(), stream.buffer() + stream.size());
}

// Returns a copy of the caught E so callers can read its fields. If f returns normally, the test
// is marked failed and a logic_error stops the caller. Any other exception type propagates.
template <class E, class F> E thrown(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e;
    }
    ADD_FAILURE() << "nothing thrown";
    throw std::logic_error("nothing thrown");
}

} // namespace

// The decoder accepts overlong and surrogate three-byte forms, and maps values above U+10FFFF and
// five- or six-byte forms to U+FFFD. A zero byte, real or the overlong C0 80, ends the text, but
// later bytes are still checked: any invalid byte empties the whole result. An incomplete tail at
// the end is dropped unless it holds a bad byte.
TEST(ZelStringTest, DecodesUtf8)
{
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string units;
    };
    const Case cases[] = {
        {"ascii", "abc", u"abc"},
        {"empty", "", u""},
        {"two bytes", bytes({0xC3, 0xA9}), u"\u00E9"},
        {"two bytes, highest", bytes({0xDF, 0xBF}), u"\u07FF"},
        {"three bytes", bytes({0xE2, 0x82, 0xAC}), u"\u20AC"},
        {"three bytes, highest", bytes({0xEF, 0xBF, 0xBF}), u"\uFFFF"},
        {"surrogate pair as two three-byte forms", bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}),
            std::u16string {0xD83D, 0xDE00}},
        {"four bytes become a pair", bytes({0xF0, 0x9F, 0x98, 0x80}), std::u16string {0xD83D, 0xDE00}},
        {"four bytes, highest", bytes({0xF4, 0x8F, 0xBF, 0xBF}), std::u16string {0xDBFF, 0xDFFF}},
        {"above U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), u"\uFFFD"},
        {"five bytes", bytes({0x61, 0xF8, 0x88, 0x80, 0x80, 0x80}), u"a\uFFFD"},
        {"six bytes", bytes({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}), u"\uFFFD"},
        {"overlong letter", bytes({0xC1, 0x81}), u"A"},
        {"overlong zero ends the text", bytes({0x61, 0xC0, 0x80, 0x62}), u"a"},
        {"embedded zero ends the text", bytes({0x61, 0x00, 0x62}), u"a"},
        {"lone continuation", bytes({0x80}), u""},
        {"continuation after ascii", bytes({0x61, 0xBF}), u""},
        {"0xFF", bytes({0xFF}), u""},
        {"0xFE", bytes({0x61, 0xFE}), u""},
        {"bad continuation", bytes({0xC3, 0x28}), u""},
        {"bad third byte", bytes({0xE2, 0x82, 0x41}), u""},
        {"error after a zero still fails", bytes({0x61, 0x00, 0xFF}), u""},
        {"incomplete two-byte tail", bytes({0x61, 0xC3}), u"a"},
        {"incomplete three-byte tail", bytes({0x61, 0x62, 0xE2, 0x82}), u"ab"},
        {"incomplete four-byte tail", bytes({0xF0, 0x9F, 0x98}), u""},
        {"bad byte in an incomplete tail", bytes({0x61, 0xE2, 0x41}), u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeUtf8(c.utf8.data(), c.utf8.size()), c.units) << c.what;
        EXPECT_EQ(ZelString(c.utf8).text(), c.units) << c.what;
        // Starting from non-empty text shows that fromUtf8 replaces the old contents even when the
        // result is empty.
        ZelString s(u"previous");
        s.fromUtf8(c.utf8);
        EXPECT_EQ(s.text(), c.units) << c.what;
    }
}

// Each unit becomes one to three bytes by itself. So D83D DE00 gives two three-byte forms (ED A0
// BD, ED B8 80) rather than one four-byte sequence. A lone low surrogate is still encoded, and a
// zero unit ends the output.
TEST(ZelStringTest, EncodesEachUnitOnItsOwn)
{
    struct Case {
        std::u16string units;
        std::string utf8;
    };
    const Case cases[] = {
        {u"abc", "abc"},
        {u"", ""},
        {u"\u0080", bytes({0xC2, 0x80})},
        {u"\u00E9", bytes({0xC3, 0xA9})},
        {u"\u07FF", bytes({0xDF, 0xBF})},
        {u"\u0800", bytes({0xE0, 0xA0, 0x80})},
        {u"\u20AC", bytes({0xE2, 0x82, 0xAC})},
        {u"\uFFFF", bytes({0xEF, 0xBF, 0xBF})},
        {std::u16string {0xD83D, 0xDE00}, bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80})},
        {std::u16string {0xDC00}, bytes({0xED, 0xB0, 0x80})},
        {std::u16string {0x61, 0x00, 0x62}, "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZelString(c.units).toUtf8(), c.utf8);
        EXPECT_EQ(ZelString(c.units).toStdString(), c.utf8);
        EXPECT_EQ(encodeUtf8(c.units.data(), c.units.size()), c.utf8);
    }
}

// Text for the operating system is standard UTF-8, unlike the wire form above.
TEST(ZelStringTest, SystemTextIsStandardUtf8)
{
    struct Case {
        std::u16string units;
        std::string utf8;
    };
    const Case cases[] = {
        {u"abc", "abc"},
        {u"\u00E9\u20AC", bytes({0xC3, 0xA9, 0xE2, 0x82, 0xAC})},
        {std::u16string {0xD83D, 0xDE00}, bytes({0xF0, 0x9F, 0x98, 0x80})},
        {std::u16string {0xDBFF, 0xDFFF}, bytes({0xF4, 0x8F, 0xBF, 0xBF})},
        {std::u16string {0x61, 0xD83D}, bytes({0x61, 0xEF, 0xBF, 0xBD})}, // a lone high surrogate
        {std::u16string {0xDE00, 0x62}, bytes({0xEF, 0xBF, 0xBD, 0x62})}, // a lone low one
        {std::u16string {0x61, 0x00, 0x62}, "a"},
    };
    for (const Case& c : cases) {
        // Here a pair joins into one four-byte sequence, and a lone surrogate of either kind
        // becomes U+FFFD (EF BF BD).
        EXPECT_EQ(ZelString(c.units).toSystemUtf8(), c.utf8);
        EXPECT_EQ(encodeSystemUtf8(c.units.data(), c.units.size()), c.utf8);
    }
    // What the system gives back decodes to the same units.
    EXPECT_EQ(ZelString(bytes({0xF0, 0x9F, 0x98, 0x80})).text(), (std::u16string {0xD83D, 0xDE00}));
}

TEST(ZelStringTest, ConstructionAndComparison)
{
    EXPECT_EQ(ZelString("caf\xC3\xA9").text(), u"caf\u00E9");
    // Null pointers of either character type give empty text rather than failing.
    EXPECT_EQ(ZelString(static_cast<const char*>(nullptr)).text(), u"");
    EXPECT_EQ(ZelString(static_cast<const char16_t*>(nullptr)).text(), u"");
    EXPECT_EQ(ZelString(u"abcdef", 3).text(), u"abc");
    EXPECT_EQ(ZelString("x", std::locale::classic()).text(), u"x");

    const ZelString b(u"b");
    // A bare char16_t literal works on either side of + and ==.
    EXPECT_EQ((u"a" + b + u"c").text(), u"abc");
    ZelString s(u"x");
    s += b;
    s += u'!';
    EXPECT_EQ(s.text(), u"xb!");
    EXPECT_TRUE(b == u"b");
    EXPECT_TRUE(u"b" == b);
    EXPECT_TRUE(b != ZelString(u"c"));
    EXPECT_TRUE(ZelString(u"a") < b);
    EXPECT_FALSE(b < ZelString(u"a"));

    // copy() returns a new object the caller owns, so it is held in a unique_ptr.
    std::unique_ptr<ZelString> copy(b.copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(*copy, b);
    EXPECT_EQ(b.toString(), b);
}

TEST(ZelStringTest, Searches)
{
    // Indexes are in units: a0 /1 b2 \3 c4 /5 d6. findLastOf searches at or before its position,
    // so from 4 it finds the backslash at 3, and from 0 it sees only 'a' and returns NPOS.
    const ZelString text(u"a/b\\c/d");
    EXPECT_EQ(text.find(u"/"), 1u);
    EXPECT_EQ(text.find(u"/", 2), 5u);
    EXPECT_EQ(text.find(u"x"), ZelString::NPOS);
    EXPECT_EQ(text.findFirstOf(u"\\/", 2), 3u);
    EXPECT_EQ(text.findFirstOf(u"xyz"), ZelString::NPOS);
    EXPECT_EQ(text.findLastOf(u"\\/"), 5u);
    EXPECT_EQ(text.findLastOf(u"\\/", 4), 3u);
    EXPECT_EQ(text.findLastOf(u"\\/", 0), ZelString::NPOS);

    struct Case {
        const char16_t* haystack;
        const char16_t* needle;
        i32 index;
    };
    // findNoCase returns a signed index, -1 when absent. Its folding covers Latin-1 (é/É) and
    // Cyrillic letters. An empty needle matches at 0, and a needle longer than the haystack never
    // matches.
    const Case cases[] = {
        {u"hello", u"LO", 3},
        {u"un caf\u00E9", u"CAF\u00C9", 3},
        {u"\u0436\u0443\u043A", u"\u0423\u041A", 1},
        {u"abc", u"x", -1},
        {u"ab", u"abc", -1},
        {u"abc", u"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZelString(c.haystack).findNoCase(c.needle), c.index) << ZelString(c.haystack);
}

TEST(ZelStringTest, Substring)
{
    EXPECT_EQ(ZelString(u"abc").substring(1, 2).text(), u"bc");
    EXPECT_EQ(ZelString(u"abc").substring(1).text(), u"bc");
    EXPECT_EQ(ZelString(u"abc").substring(0, 0).text(), u"");
    EXPECT_EQ(ZelString(u"abc").substring(2, ZelString::NPOS).text(), u"c");

    struct Case {
        const char16_t* text;
        u32 pos;
        u32 length;
        ZelRange range;
    };
    // The exception reports low 0 and high as size minus one, so -1 for empty text. Value is pos
    // when the length is NPOS, otherwise pos + length. For example, "abc" at 2 with length 2
    // reports 4. A position equal to the size throws even with length 0.
    const Case cases[] = {
        {u"", 0, ZelString::NPOS, {0, -1, 0}},
        {u"abc", 2, 2, {0, 2, 4}},
        {u"abc", 3, 0, {0, 2, 3}},
        {u"abc", 7, ZelString::NPOS, {0, 2, 7}},
        // pos + length past 32 bits is still out of range.
        {u"abc", 1, 0xFFFFFFFEu, {0, 2, -1}},
    };
    for (const Case& c : cases) {
        const ZelString s(c.text);
        const auto e = thrown<ZelRangeException>([&] { s.substring(c.pos, c.length); });
        EXPECT_EQ(e.message().text(), u"ZelString::substring()");
        EXPECT_EQ(e.range().low, c.range.low);
        EXPECT_EQ(e.range().high, c.range.high);
        EXPECT_EQ(e.range().value, c.range.value);
        // A failed substring leaves the source text as it was.
        EXPECT_EQ(s.text(), c.text);
    }
}

TEST(ZelStringTest, ParsesIntegers)
{
    // A leading '+' or '-' and leading zeros are accepted, and "-0" is 0.
    const std::pair<const char16_t*, i16> good16[]
        = {{u"+07", 7}, {u"007", 7}, {u"-32768", -32768}, {u"32767", 32767}, {u"-0", 0}};
    for (const auto& [text, value] : good16)
        EXPECT_EQ(ZelString(text).toInt16(), value) << ZelString(text);
    const std::pair<const char16_t*, i32> good32[]
        = {{u"2147483647", 2147483647}, {u"-2147483648", INT32_MIN}, {u"0000000000042", 42}};
    for (const auto& [text, value] : good32)
        EXPECT_EQ(ZelString(text).toInt32(), value) << ZelString(text);

    // Out-of-range values, surrounding spaces, a bare sign, hex, exponents, two signs and
    // fullwidth digits all throw. The exception names the method, with code 0 and null data.
    for (const char16_t* text :
        {u"32768", u"-32769", u" 5", u"5 ", u"", u"+", u"-", u"0x10", u"1e3", u"+-1", u"\uFF11"}) {
        const auto e = thrown<ZelBadCastException>([&] { ZelString(text).toInt16(); });
        EXPECT_EQ(e.message().text(), u"ZelString::toInt16()");
        EXPECT_EQ(e.code(), 0);
        EXPECT_EQ(e.data(), nullptr);
    }
    for (const char16_t* text : {u"2147483648", u"-2147483649", u"99999999999999999999", u"12a"}) {
        const auto e = thrown<ZelBadCastException>([&] { ZelString(text).toInt32(); });
        EXPECT_EQ(e.message().text(), u"ZelString::toInt32()");
    }
}

TEST(ZelStringTest, Hash)
{
    const std::pair<const char16_t*, u32> cases[] = {
        {u"", 0x00000000u},
        {u"a", 0x9E377A1Au},
        {u"abc", 0xFB515711u},
    };
    // std::hash must agree with hash(), so unordered containers bucket the same way.
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ZelString(text).hash(), value);
        EXPECT_EQ(std::hash<ZelString> {}(ZelString(text)), value);
    }
    // The repeated u"x" compares equal, so the set keeps two entries.
    std::unordered_set<ZelString> set {u"x", u"y", u"x"};
    EXPECT_EQ(set.size(), 2u);
}

TEST(ZelStringTest, PathHelpers)
{
    // Both separators count. One trailing separator is skipped, so "C:\dir\" gives "dir". A lone
    // separator returns itself, and a doubled trailing separator leaves an empty component.
    const std::pair<const char16_t*, const char16_t*> last[] = {
        {u"C:\\dir\\file", u"file"},
        {u"C:\\dir\\", u"dir"},
        {u"dir\\", u"dir"},
        {u"\\", u"\\"},
        {u"a\\\\", u""},
        {u"/home/u/app", u"app"},
        {u"/home/u/app/", u"app"},
        {u"file", u"file"},
        {u"", u""},
    };
    for (const auto& [path, component] : last)
        EXPECT_EQ(lastPathComponent(path).text(), component) << ZelString(path);

    // Only one trailing separator is removed per call, and a lone "/" is kept rather than emptied.
    const std::pair<const char16_t*, const char16_t*> trimmed[] = {
        {u"/", u"/"},
        {u"a/", u"a"},
        {u"/a/", u"/a"},
        {u"a//", u"a/"},
        {u"a\\", u"a"},
        {u"a", u"a"},
        {u"", u""},
    };
    for (const auto& [path, result] : trimmed) {
        ZelString s(path);
        removeTrailingPathSeparator(s);
        EXPECT_EQ(s.text(), result) << ZelString(path);
    }
}

TEST(ZelStringTest, StreamFormInBothByteOrders)
{
    struct Case {
        std::u16string text;
        u8 order;
        std::vector<u8> bytes;
    };
    // The form is a two-byte length of the wire UTF-8, then those bytes. Order 0 writes the low
    // byte first (02 00) and order 1 the high byte first (00 02). Empty text is just the zero
    // length.
    const Case cases[] = {
        {u"\u00E9", 0, {0x02, 0x00, 0xC3, 0xA9}},
        {u"\u00E9", 1, {0x00, 0x02, 0xC3, 0xA9}},
        {u"", 0, {0x00, 0x00}},
        {u"a\u20AC", 1, {0x00, 0x04, 0x61, 0xE2, 0x82, 0xAC}},
    };
    for (const Case& c : cases) {
        ZelMemoryStream out(4, true);
        out.setByteOrder(c.order);
        ZelString(c.text).writeTo(out);
        EXPECT_EQ(contents(out), c.bytes);

        std::vector<u8> in = c.bytes;
        in.push_back(0x5A); // the next field stays unread
        ZelMemoryStream stream(in.data(), static_cast<u32>(in.size()), static_cast<u32>(in.size()));
        stream.setByteOrder(c.order);
        ZelString read(u"previous");
        read.readFrom(stream);
        EXPECT_EQ(read.text(), c.text);
        // Reading stops exactly after prefix and body, leaving the extra 0x5A unread.
        EXPECT_EQ(stream.position(), c.bytes.size());
    }
}

TEST(ZelStringTest, StreamFormReadingBadInput)
{
    // Invalid UTF-8 empties the text but consumes its bytes.
    std::vector<u8> invalid = {0x02, 0x00, 0xFF, 0xFF};
    ZelMemoryStream stream(invalid.data(), 4, 4);
    ZelString s(u"previous");
    s.readFrom(stream);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(stream.position(), 4u);

    // A length beyond the bytes present fails at the read, not after it.
    std::vector<u8> shortBody = {0x05, 0x00, 0x61, 0x62};
    ZelMemoryStream truncated(shortBody.data(), 4, 4);
    // The declared 5 bytes from offset 2 would end at 7, past the last index 3 of the four-byte
    // buffer. The stream itself throws, hence its message.
    const auto e = thrown<ZelRangeException>([&] { s.readFrom(truncated); });
    EXPECT_EQ(e.message().text(), u"MemoryStream");
    EXPECT_EQ(e.range().high, 3);
    EXPECT_EQ(e.range().value, 7);
}

TEST(ZelStringTest, StreamFormRefusesMoreThan65535Bytes)
{
    // 21,845 three-byte units make exactly 65,535 bytes.
    ZelMemoryStream out(64, true);
    ZelString(std::u16string(21845, u'\u20AC')).writeTo(out);
    EXPECT_EQ(out.size(), 2u + 65535u);
    // FF FF is the same in either byte order.
    EXPECT_EQ(out.buffer()[0], 0xFF);
    EXPECT_EQ(out.buffer()[1], 0xFF);

    out.reset();
    // One more one-byte unit makes 65,536 bytes, which cannot fit the two-byte length.
    const ZelString tooLong(std::u16string(21845, u'\u20AC') + u"a");
    const auto e = thrown<ZelRangeException>([&] { tooLong.writeTo(out); });
    EXPECT_EQ(e.range().high, 65535);
    EXPECT_EQ(e.range().value, 65536);
    // The length is checked before anything is written, so the stream stays empty at position 0.
    EXPECT_EQ(out.size(), 0u);
    EXPECT_EQ(out.position(), 0u);
}
