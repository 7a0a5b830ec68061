/*
 * Checks the tables and helpers that turn numeric codes into display text, and the text encoding
 * routines around them. Each table test pairs known codes with their exact stored texts and probes
 * codes just outside each range for the fallback. That fallback is "Unknown" for event ids and
 * storage kinds, "Unknown case" for disconnect reasons, and empty text for device event types. The
 * remaining tests cover log time formatting under a fixed time zone, fixed-width text fields,
 * lenient UTF-8 decoding and encoding, decimal parsing that clamps on overflow, and base64 with
 * line breaks.
 */
#include "App/core/Base64.h"
#include "App/core/DeviceEventTypeName.h"
#include "App/core/EventIdToString.h"
#include "App/core/StorageKindName.h"
#include "App/core/TextHelpers.h"
#include "App/core/WhyDisconnectString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Tavo;
using namespace Tavo::Kestrom;

namespace {

TEST(EventIdToStringTest, NamesTheKnownIdsAndOnlyThose)
{
    const EventIdToString& table = EventIdToString::instance();
    struct Case {
        i32 id;
        const char* name;
    };
    // The probes take the first and last ids of several groups, neighbours just outside them such
    // as 10000, 10024 and 10104, and 0, -1 and 5 around the low ids.
    const Case cases[] = {
        {1, "Alarm In"},
        {2, "Text In"},
        {3, "Motion Detection"},
        {4, "Video Loss"},
        {19, "Video Blind"},
        {10001, "System Boot Up"},
        {10003, "Systsem Restart"},
        {10023, "Disk Removed"},
        {10103, "Remote Logout"},
        {10208, "Setup Exprot Canceled"},
        {10209, "Local Setup Change"},
        {10304, "Cleard Record Data Local"},
        {10313, "Disk Formatted Remote"},
        {10403, "Remote Search End"},
        {10512, "Local Clip Copy Info - Exprot Time"},
        {10518, "Remote Clip Copy Info - Export Time"},
        {10607, "Ftp Upload Fail"},
        {10702, "Print Cancel"},
        {10901, "Reschedule End"},
        {11003, "Event Monitoring Disabled"},
        {0, "Unknown"},
        {-1, "Unknown"},
        {5, "Unknown"},
        {10000, "Unknown"},
        {10024, "Unknown"},
        {10104, "Unknown"},
        {10800, "Unknown"},
        {11004, "Unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.lookup(c.id), ZelString(c.name)) << c.id;

    // The keys are exactly the groups of the table, in ascending order.
    std::vector<i32> expected = {1, 2, 3, 4, 19};
    // Inclusive ranges: 5 low ids plus 23+4+10+14+4+20+8+3+2+4 = 92 grouped ids give the 97 keys
    // checked below.
    const std::pair<i32, i32> groups[] = {{10001, 10023}, {10100, 10103}, {10200, 10209}, {10300, 10313},
        {10400, 10403}, {10500, 10519}, {10600, 10607}, {10700, 10702}, {10900, 10901}, {11000, 11003}};
    for (const auto& [first, last] : groups)
        for (i32 id = first; id <= last; ++id)
            expected.push_back(id);
    std::vector<i32> keys;
    // Iterating the table yields (id, name) pairs, which must come in ascending id order to equal
    // the expected list.
    for (const auto& entry : table)
        keys.push_back(entry.first);
    EXPECT_EQ(keys.size(), 97u);
    EXPECT_EQ(keys, expected);
}

TEST(WhyDisconnectStringTest, NamesTheReasonsAndFallsBackToUnknownCase)
{
    const WhyDisconnectString& table = WhyDisconnectString::instance();
    struct Case {
        i32 reason;
        const char* text;
    };
    // Reason 0 has an entry whose text equals the fallback text. 9, 18 and 19 are gaps inside the
    // named range; 31, -1 and 10061 lie outside it.
    const Case cases[] = {
        {0, "Unknown case"},
        {1, "Normal logout"},
        {4, "Invalid user or password"},
        {8, "All network channels are being used"},
        {10, "No server running"},
        {12, "Nework is unreachable"},
        {17, "Connection aborted"},
        {20, "Connection canceled by user"},
        {26, "Post already in use"},
        {27, "SSL connection failed"},
        {30, "Host does not support RTP over TCP"},
        {9, "Unknown case"},
        {18, "Unknown case"},
        {19, "Unknown case"},
        {31, "Unknown case"},
        {-1, "Unknown case"},
        {10061, "Unknown case"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.lookup(c.reason), ZelString(c.text)) << c.reason;
    // The entry count catches entries added or lost that the probes above would miss.
    EXPECT_EQ(table.entries().size(), 28u);
}

TEST(DeviceEventTypeNameTest, CoversMinusOneToSixtyThree)
{
    struct Case {
        i32 code;
        const char* name;
    };
    // -1 has a name but -2 and 64 do not, so codes outside -1..63 give empty text rather than a
    // fallback word. 15 and 20 share one text.
    const Case cases[] = {
        {-1, "Unknown"},
        {0, "Disk almost full"},
        {13, "Disk S.M.A.R.T."},
        {15, "Panic Record On"},
        {20, "Panic Record On"},
        {40, "Storage On"},
        {63, "Ignored Audio On"},
        {64, ""},
        {-2, ""},
        {10001, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(deviceEventTypeName(c.code), ZelString(c.name)) << c.code;
}

TEST(StorageKindNameTest, NamesTheSixKinds)
{
    struct Case {
        i32 kind;
        const char* name;
    };
    // Only 1 to 6 have names; 0, 7 and -1 fall back to Unknown.
    const Case cases[] = {
        {1, "Internal"},
        {2, "SCSI"},
        {3, "USB"},
        {4, "CDRW"},
        {5, "DVDRW"},
        {6, "RAID"},
        {0, "Unknown"},
        {7, "Unknown"},
        {-1, "Unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(storageKindName(c.kind), ZelString(c.name)) << c.kind;
}

// Sets TZ for each test and restores it afterwards, because formatLogTime works in local time and
// the process environment is shared by all tests.
class FormatLogTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Records whether TZ was set at all, so TearDown can unset it instead of leaving an empty
        // value behind.
        const char* old = std::getenv("TZ");
        _oldTz = old ? old : "";
        _hadTz = old != nullptr;
        // A zone with daylight saving, given by rule so no zone database is needed.
        setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
        // tzset makes the C library reread TZ; without it, local time conversions could keep the
        // earlier zone.
        tzset();
    }
    void TearDown() override
    {
        if (_hadTz)
            setenv("TZ", _oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Converts a wall-clock time in the SetUp zone to a time_t. tm_year counts from 1900 and
    // tm_mon from 0. tm_isdst of -1 lets mktime decide whether daylight saving applies.
    static std::time_t local(int year, int month, int day, int hour, int minute, int second)
    {
        std::tm tm {};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_sec = second;
        tm.tm_isdst = -1;
        return std::mktime(&tm);
    }

private:
    std::string _oldTz;
    bool _hadTz = false;
};

TEST_F(FormatLogTimeTest, GivesEachModeOfTheLocalTime)
{
    const std::time_t winter = local(2011, 2, 8, 7, 5, 9);
    // 12:05:09 UTC is 07:05:09 in this zone in February.
    EXPECT_EQ(winter, 1297166709);
    // In July daylight saving is in force, so this time is four hours behind UTC rather than five.
    const std::time_t summer = local(2011, 7, 4, 23, 59, 58);
    struct Case {
        std::time_t time;
        i32 mode;
        const char* text;
    };
    // Mode 0 gives the date as MM-DD-YYYY, 1 gives the time, and 2 gives both; any other mode
    // gives empty text. Time 0 is the epoch shown five hours behind UTC, on the last evening of
    // 1969.
    const Case cases[] = {
        {winter, 0, "02-08-2011"},
        {winter, 1, "07:05:09"},
        {winter, 2, "02-08-2011 07:05:09"},
        {winter, 3, ""},
        {winter, -1, ""},
        {summer, 2, "07-04-2011 23:59:58"},
        {0, 2, "12-31-1969 19:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatLogTime(c.time, c.mode), ZelString(c.text)) << c.time << " mode " << c.mode;
}

TEST(MultiByteToCStringTest, ReadsTheFieldUpToItsZeroOrThirtyTwoBytes)
{
    // The rest of the array is zero, so reading stops at the first zero byte.
    const char disk[32] = {'D', 'i', 's', 'k', ' ', '1'};
    EXPECT_EQ(multiByteToCString(disk, sizeof disk), ZelString("Disk 1"));

    const std::string forty = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
    // With no zero in 40 bytes, the read stops after 32 bytes: a to z, then A to F.
    EXPECT_EQ(multiByteToCString(forty), ZelString("abcdefghijklmnopqrstuvwxyzABCDEF"));

    // 31 ASCII bytes and then a two-byte character: the cut leaves half of it, which reads as
    // one replacement character while the rest stays.
    // A device text with a broken byte keeps everything around it.
    const char broken[32] = {'D', 'i', 's', 'k', '\xFF', '1'};
    // 0xFF is never valid UTF-8, so it becomes one U+FFFD and the 1 after it is still read.
    EXPECT_EQ(multiByteToCString(broken, sizeof broken), ZelString(u"Disk\uFFFD1"));

    // 31 + 2 = 33 bytes, so the 32-byte cut falls between the two bytes of the last character.
    const std::string cut = std::string(31, 'a') + "\xC3\xA9";
    EXPECT_EQ(multiByteToCString(cut), ZelString(std::u16string(31, u'a') + u"\uFFFD"));
}

TEST(DecodeUtf8LenientTest, ReplacesOnlyTheBrokenPieces)
{
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    // Well-formed two-, three- and four-byte sequences decode, the last to a surrogate pair. A
    // truncated sequence gives one U+FFFD, while the overlong C0 AF and the encoded surrogate ED
    // A0 80 give one U+FFFD per byte.
    const Case cases[] = {
        {"Gate \xC3\xBC", u"Gate \u00FC"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a\xFFz", u"a\uFFFDz"},
        {"a\xC3z", u"a\uFFFDz"},
        {"a\xE2\x82z", u"a\uFFFDz"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"ab\0cd", u"ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeUtf8Lenient(c.bytes.data(), c.bytes.size()).text(), c.text) << c.bytes;
    // The std::string built from "ab\0cd" in the table holds only "ab", so passing all five bytes
    // here is what shows that the decoder stops at the zero byte.
    EXPECT_EQ(decodeUtf8Lenient("ab\0cd", 5).text(), u"ab");
}

TEST(WideToNarrowTest, EncodesUtf8AndRefusesALoneSurrogate)
{
    // U+1F600 is a surrogate pair in UTF-16 and becomes one four-byte UTF-8 sequence.
    EXPECT_EQ(wideToNarrow(ZelString(u"Caf\u00E9 \U0001F600")), "Caf\xC3\xA9 \xF0\x9F\x98\x80");
    // The explicit length of 5 keeps the zero inside the string; the output ends there.
    EXPECT_EQ(wideToNarrow(ZelString(std::u16string(u"ab\0cd", 5))), "ab");
    try {
        // An unpaired high surrogate makes wideToNarrow throw runtime_error. encodeUtf8Lenient,
        // below, writes EF BF BD, the UTF-8 form of U+FFFD, in its place.
        wideToNarrow(ZelString(std::u16string(u"x\xD800y", 3)));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "can't convert wstring to string");
    }
    EXPECT_EQ(encodeUtf8Lenient(ZelString(std::u16string(u"x\xD800y", 3))), "x\xEF\xBF\xBDy");
}

TEST(ParseDecimalTest, ReadsLikeTheRuntime)
{
    struct Case {
        std::u16string text;
        i32 value;
    };
    // Leading spaces and tabs and one sign are accepted, and reading stops at the first non-digit.
    // Text with no digit right after the sign gives 0, and values outside the 32-bit range clamp
    // to its limits.
    const Case cases[] = {
        {u"8016", 8016},
        {u"8016x", 8016},
        {u"  \t-42", -42},
        {u"+7", 7},
        {u"x12", 0},
        {u"", 0},
        {u"-", 0},
        {u"- 5", 0},
        {u"99999999999", std::numeric_limits<i32>::max()},
        {u"-99999999999", std::numeric_limits<i32>::min()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseDecimal32(c.text), c.value);
    // The 64-bit variant reads its exact minimum and clamps a 20-digit value to its maximum.
    EXPECT_EQ(parseDecimal64(u"-9223372036854775808"), std::numeric_limits<i64>::min());
    EXPECT_EQ(parseDecimal64(u"99999999999999999999"), std::numeric_limits<i64>::max());
}

TEST(Base64Test, EncodesWithLineBreaksEverySeventySixCharacters)
{
    EXPECT_EQ(base64Encode(""), "");
    // Padding completes the last group: one byte gives two characters and ==, two bytes give three
    // characters and =.
    EXPECT_EQ(base64Encode("f"), "Zg==");
    EXPECT_EQ(base64Encode("fo"), "Zm8=");
    EXPECT_EQ(base64Encode("foo"), "Zm9v");
    // 57 bytes fill one line of 76 characters exactly: no line end after the last line.
    const std::string line57(57, 'A');
    // 57 bytes are 19 groups of 3 bytes, which encode to 19 × 4 = 76 characters.
    const std::string full = base64Encode(line57);
    EXPECT_EQ(full.size(), 76u);
    EXPECT_EQ(full.find('\r'), std::string::npos);
    // A 58th byte starts a second line: CR LF after character 76, then QQ== for the single A.
    const std::string more = base64Encode(line57 + "A");
    EXPECT_EQ(more.substr(76, 2), "\r\n");
    EXPECT_EQ(more.substr(78), "QQ==");

    // Decoding skips CR LF and spaces, accepts missing padding, and drops a lone trailing
    // character that cannot form a byte.
    EXPECT_EQ(base64Decode("Zm9v\r\nYmFy"), "foobar");
    EXPECT_EQ(base64Decode("Zg=="), "f");
    EXPECT_EQ(base64Decode("Zm8"), "fo");
    EXPECT_EQ(base64Decode(" Z m 9 v "), "foo");
    EXPECT_EQ(base64Decode("Z"), "");
}

} // namespace
