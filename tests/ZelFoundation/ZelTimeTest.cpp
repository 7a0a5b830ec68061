/*
 * Checks the packed 32-bit date-time types against fixed values. It covers field validation in
 * ZelTime and ZelPackedTime, conversion to and from time_t through the local zone, the device-time
 * form, and the stream and archive encodings. It then covers ZelTimeFormatter's directive
 * expansion, its serialised forms and its exit on an unknown directive. The fixture pins TZ to a
 * POSIX rule for each test and restores the earlier value afterwards, so every local-time
 * expectation assumes UTC-5 with summer daylight saving. A failed ZelPackedTime::set keeps its
 * earlier year bits, so those checks seed a 2009 year first.
 */
#include "ZelFoundation/ZelTime.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelMemoryStream.h"
#include "ZelFoundation/ZelPackedTime.h"
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTimeFormatter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace Tavo;

namespace {

// The value ZelTime holds when default-built or given fields it refuses; its fields read back as
// second 61, minute 61, hour 25, day 0, month 13, year 1970.
constexpr u32 invalid = 0x03419F7Du;

// A zone with daylight saving that needs no installed zone data.
class ZelTimeTest : public ::testing::Test {
protected:
    // Saves any TZ already set before overriding it, so TearDown can put the process back as it
    // found it.
    void SetUp() override
    {
        const char* old = std::getenv("TZ");
        _hadZone = old != nullptr;
        if (_hadZone)
            _oldZone = old;
        // POSIX rule: EST five hours behind UTC, EDT from the second Sunday of March to the first
        // Sunday of November, which localtime and mktime apply without an installed zone database.
        setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
        // tzset makes the C library re-read TZ; without it the conversions could keep using the
        // previous zone.
        tzset();
    }
    // Restores or removes TZ so later tests in the same process do not run in this zone.
    void TearDown() override
    {
        if (_hadZone)
            setenv("TZ", _oldZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Whether TZ was set at all; an unset TZ must be unset again rather than given a value.
    bool _hadZone = false;
    std::string _oldZone;
};

// Writes an empty container.
class NoItems : public ZelObject { };

// Copies the bytes written so far, from buffer() up to size(), for comparison with an expected
// vector.
std::vector<u8> bytesOf(const ZelMemoryStream& stream)
{
    return std::vector<u8>(stream.buffer(), stream.buffer() + stream.size());
}

TEST_F(ZelTimeTest, SetPacksValidFieldsAndRejectsTheRest)
{
    // One set of fields, the value ZelTime should hold, and its text, or null when the fields must
    // be refused.
    struct Case {
        int y, mo, d, h, mi, s;
        u32 value;
        const char* text; // of a valid value
    };
    // Valid rows cover both ends of the 1970-2033 range and leap days, including 2000, which is
    // divisible by 400. Invalid rows cross each limit by one, break the leap rule for 2011 and
    // 2100, and use int extremes.
    const Case cases[] = {
        {2033, 12, 31, 23, 59, 59, 0xFF3F7EFB, "2033-12-31 23:59:59"},
        {2011, 3, 5, 14, 7, 9, 0xA4CAE1C9, "2011-03-05 14:07:09"},
        {1970, 1, 1, 0, 0, 0, 0x00420000, "1970-01-01 00:00:00"},
        {2012, 2, 29, 0, 0, 0, 0xA8BA0000, "2012-02-29 00:00:00"},
        {2000, 2, 29, 12, 0, 0, 0x78BAC000, "2000-02-29 12:00:00"},
        {2034, 1, 1, 0, 0, 0, invalid, nullptr},
        {1969, 12, 31, 23, 59, 59, invalid, nullptr},
        {2011, 2, 29, 0, 0, 0, invalid, nullptr},
        {2100, 2, 29, 0, 0, 0, invalid, nullptr},
        {2011, 4, 31, 0, 0, 0, invalid, nullptr},
        {2011, 0, 1, 0, 0, 0, invalid, nullptr},
        {2011, 13, 1, 0, 0, 0, invalid, nullptr}, // checked before the month's length: no assertion
        {2011, 1, 0, 0, 0, 0, invalid, nullptr},
        {2011, 1, 1, 24, 0, 0, invalid, nullptr},
        {2011, 1, 1, -1, 0, 0, invalid, nullptr},
        {2011, 1, 1, 0, 60, 0, invalid, nullptr},
        {2011, 1, 1, 0, 0, 60, invalid, nullptr},
        // Extreme fields are refused, never wrapped into range.
        {INT_MIN, 1, 1, 0, 0, 0, invalid, nullptr},
        {INT_MAX, 1, 1, 0, 0, 0, invalid, nullptr},
        {2011, INT_MIN, 1, 0, 0, 0, invalid, nullptr},
    };
    // Each row goes through both ZelTime's constructor and ZelPackedTime::set, which must agree on
    // valid input.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s);
        const ZelTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(t.value(), c.value);
        EXPECT_EQ(t.isValid(), c.text != nullptr);
        // Accessors and text are checked only for valid rows; the next test covers what an invalid
        // value's fields read as.
        if (c.text != nullptr) {
            EXPECT_EQ(t.toString().toUtf8(), c.text);
            EXPECT_EQ(t.year(), c.y);
            EXPECT_EQ(t.second(), c.s);
        }
        // Seeded with a 2009 year so a refused set() shows it keeps the old year bits and ORs in
        // invalid, rather than replacing the whole value.
        ZelPackedTime p(0x9C000000); // year field 39 (2009)
        p.set(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(p.value(), c.text != nullptr ? c.value : 0x9C000000u | invalid);
    }
}

// Traces the normalisation: month 13 of 1970 becomes January 1971, and its day 0 is 1970-12-31.
// Adding 25 hours gives 1971-01-01 01:00, then 61 minutes and 61 seconds give 02:02:01.
TEST_F(ZelTimeTest, InvalidValueHasTheOutOfRangeFieldsAndNormalisedText)
{
    const ZelTime t;
    EXPECT_EQ(t.value(), invalid);
    EXPECT_FALSE(t.isValid());
    EXPECT_EQ(t.second(), 61);
    EXPECT_EQ(t.minute(), 61);
    EXPECT_EQ(t.hour(), 25);
    EXPECT_EQ(t.day(), 0);
    EXPECT_EQ(t.month(), 13);
    EXPECT_EQ(t.year(), 1970);
    // mktime carries every overflowing field into the next.
    EXPECT_EQ(t.toString().toUtf8(), "1971-01-01 02:02:01");
}

// The 2010 year bits from the last successful set() survive a refused set(), and setInvalid()
// keeps them too: 40 << 26 is 0xA0000000, and 0xA0000000 | invalid is 0xA3419F7D.
TEST_F(ZelTimeTest, PackedTimeInvalidFormKeepsTheYear)
{
    ZelPackedTime p;
    p.set(2010, 5, 17, 8, 30, 15);
    ASSERT_EQ(p.value(), 0xA162878Fu);
    p.set(2011, 2, 29, 0, 0, 0);
    EXPECT_EQ(p.value(), (40u << 26) | invalid);
    p.setInvalid();
    EXPECT_EQ(p.value(), 0xA3419F7Du);
    // Months outside 1..12 give a length of 0 rather than wrapping into another month.
    EXPECT_EQ(ZelPackedTime::daysInMonth(2011, 13), 0);
    EXPECT_EQ(ZelPackedTime::daysInMonth(2011, 0), 0);
}

// Both classes must give the same month lengths, including the century rule: 2000 is a leap year
// and 2100 is not.
TEST_F(ZelTimeTest, DaysInMonthFollowsTheGregorianRule)
{
    struct Case {
        int year, month, days;
    };
    const Case cases[] = {{2011, 1, 31}, {2011, 2, 28}, {2012, 2, 29}, {2000, 2, 29}, {2100, 2, 28},
        {2011, 4, 30}, {2011, 9, 30}, {2011, 12, 31}, {2011, 7, 31}, {2011, 8, 31}};
    for (const Case& c : cases) {
        EXPECT_EQ(ZelTime::daysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
        EXPECT_EQ(ZelPackedTime::daysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
    }
}

// Local times in New York's rule: UTC-5 in winter, UTC-4 in summer.
TEST_F(ZelTimeTest, TimeTConvertsThroughTheLocalZone)
{
    // A time_t, the expected ZelTime value, the expected packed value, and the tm fields toTm must
    // fill for valid values.
    struct Case {
        std::time_t t;
        u32 value; // ZelTime
        u32 packed; // ZelPackedTime from a value holding 2009
        int weekday, yearDay, dst;
    };
    // 18000 seconds is five hours, so it is local midnight on 1970-01-01 in EST. Anything earlier
    // is 1969 locally, which ZelTime refuses, while setTimeT clamps it to 0x00420000, the
    // 1970-01-01 00:00:00 value.
    const Case cases[] = {
        {0, invalid, 0x00420000, 0, 0, 0}, // 1969-12-31 19:00 local: clamped only in the packed form
        {17999, invalid, 0x00420000, 0, 0, 0},
        {18000, 0x00420000, 0x00420000, 4, 0, 0}, // 1970-01-01 00:00:00, a Thursday
        {1295110800, 0xA45EC000, 0xA45EC000, 6, 14, 0}, // 2011-01-15 12:00:00 EST
        {1309536000, 0xA5C2C000, 0xA5C2C000, 5, 181, 1}, // 2011-07-01 12:00:00 EDT
        {2019704399, 0xFF3F7EFB, 0xFF3F7EFB, 6, 364, 0}, // 2033-12-31 23:59:59
        {2019704400, invalid, 0x9C000000u | invalid, 0, 0, 0}, // 2034
        {LLONG_MAX, invalid, 0x9C000000u | invalid, 0, 0, 0}, // localtime fails
        // The last second localtime can render: tm_year is INT_MAX, so year 1900 + tm_year
        // does not fit an int.
        {67768036191676799, invalid, 0x00420000, 0, 0, 0},
    };
    // Valid values must round-trip through toTimeT, and toTm must also fill weekday, day of year
    // and the DST flag, which the packed fields do not hold.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const ZelTime t(c.t);
        EXPECT_EQ(t.value(), c.value);
        // Same 2009 seed as above: a year past 2033 keeps it, while a year before 1970 or one that
        // overflows is clamped to the epoch instead.
        ZelPackedTime p(0x9C000000);
        p.setTimeT(c.t);
        EXPECT_EQ(p.value(), c.packed);
        if (t.isValid()) {
            EXPECT_EQ(t.toTimeT(), c.t);
            std::tm tm {};
            t.toTm(tm);
            EXPECT_EQ(tm.tm_wday, c.weekday);
            EXPECT_EQ(tm.tm_yday, c.yearDay);
            EXPECT_EQ(tm.tm_isdst, c.dst);
        }
    }
}

TEST_F(ZelTimeTest, ClampToEpochOnlyTouchesYearsBefore1970OrOverflowing)
{
    // 19:00 on 1969-12-31 is what time_t 0 gives in this zone; clamping moves the date and hour to
    // 1970-01-01 00:00.
    std::tm before {};
    before.tm_year = 69;
    before.tm_mon = 11;
    before.tm_mday = 31;
    before.tm_hour = 19;
    before.tm_wday = 3;
    clampToEpoch(before);
    EXPECT_EQ(before.tm_year, 70);
    EXPECT_EQ(before.tm_mon, 0);
    EXPECT_EQ(before.tm_mday, 1);
    EXPECT_EQ(before.tm_hour, 0);
    EXPECT_EQ(before.tm_wday, 3); // left as it was

    std::tm huge {};
    // Here 1900 + tm_year would be INT_MAX + 1, so the year cannot be formed as an int and is
    // clamped to 1970 as well.
    huge.tm_year = INT_MAX - 1899;
    clampToEpoch(huge);
    EXPECT_EQ(huge.tm_year, 70);

    // A year from 1970 on is left untouched.
    std::tm fine {};
    fine.tm_year = 70;
    fine.tm_mday = 17;
    clampToEpoch(fine);
    EXPECT_EQ(fine.tm_mday, 17);
}

TEST_F(ZelTimeTest, NowIsTheClockInLocalTime)
{
    // Brackets now() between two time() reads, so the check holds even if a second ticks over
    // during the call. It relies on toTimeT going back through the same local zone.
    const std::time_t before = std::time(nullptr);
    const ZelTime now = ZelTime::now();
    const std::time_t after = std::time(nullptr);
    ASSERT_TRUE(now.isValid());
    EXPECT_GE(now.toTimeT(), before);
    EXPECT_LE(now.toTimeT(), after);
}

TEST_F(ZelTimeTest, DeviceTimeConversions)
{
    // A packed value, its device form, and what fromDeviceTime gives for that device form.
    struct Case {
        u32 packed;
        u32 device;
        u32 back; // fromDeviceTime(device)
    };
    // Only years from 2000 on survive the round trip; as the row comments show, earlier years read
    // back as 2034 or later, which ZelTime refuses.
    const Case cases[] = {
        {0xA162878F, 0x3DE4454A, 0xA162878F}, // 2010-05-17 08:30:15, device year 10
        {0xFF3F7EFB, 0xEFBBFF21, 0xFF3F7EFB}, // 2033-12-31 23:59:59, device year 33
        {0x773E0000, 0x00007F3F, invalid}, // 1999-12-31: device year 63 reads back as 2063
        {0x00420000, 0x00000462, invalid}, // 1970-01-01: device year 34 reads back as 2034
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packed);
        EXPECT_EQ(ZelPackedTime(c.packed).toDeviceTime(), c.device);
        EXPECT_EQ(ZelTime::fromDeviceTime(c.device).value(), c.back);
    }
    EXPECT_EQ(ZelTime::fromDeviceTime(0).value(), invalid); // month 0
}

TEST_F(ZelTimeTest, StreamFormIsOneU32InTheStreamsOrder)
{
    // writeTo emits the packed u32 least significant byte first by default and most significant
    // first after setByteOrder(1). readFrom uses the same order, so reading the big-endian bytes
    // gives back 0xA4CAE1C9.
    const ZelTime t(2011, 3, 5, 14, 7, 9);
    ZelMemoryStream little(16, true);
    t.writeTo(little);
    EXPECT_EQ(bytesOf(little), (std::vector<u8> {0xC9, 0xE1, 0xCA, 0xA4}));

    ZelMemoryStream big(16, true);
    big.setByteOrder(1);
    t.writeTo(big);
    EXPECT_EQ(bytesOf(big), (std::vector<u8> {0xA4, 0xCA, 0xE1, 0xC9}));

    // Rewinds so readFrom sees the four bytes just written.
    big.seek(0);
    ZelTime read;
    read.readFrom(big);
    EXPECT_EQ(read.value(), 0xA4CAE1C9u);
}

TEST_F(ZelTimeTest, ArchiveFormIsItemOneUInt32)
{
    // The archive stores the time as container 5 holding a single UINT32 item 1, with offsets
    // counted from the start of the stream and the value little-endian.
    ZelMemoryStream stream(64, true);
    ZelArchive writer;
    writer.attach(stream, true);
    writer.writeObject(5, ZelTime(2011, 3, 5, 14, 7, 9));

    const std::vector<u8> expected
        = {0x47, 0x91, 0x56, 0x63, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // header
            0x00, 0x00, 0, 0, 0, 0, 30, 0, 0, 0, // root: first child at 30
            0x05, 0x00, 0, 0, 0, 0, 40, 0, 0, 0, // the time's container, first child at 40
            0x01, 0x07, 0, 0, 0, 0, 4, 0, 0, 0, // item 1, UINT32, 4 bytes
            0xC9, 0xE1, 0xCA, 0xA4};
    EXPECT_EQ(bytesOf(stream), expected);

    // Rewinds so the reader parses from the header.
    stream.seek(0);
    ZelArchive reader;
    reader.attach(stream, false);
    ZelTime read;
    ASSERT_TRUE(reader.readObject(5, read));
    EXPECT_EQ(read.value(), 0xA4CAE1C9u);

    // An object without item 1 leaves the value as it was.
    ZelMemoryStream emptyStream(64, true);
    ZelArchive emptyWriter;
    emptyWriter.attach(emptyStream, true);
    // NoItems writes container 5 with no children, so the read below finds no item 1.
    emptyWriter.writeObject(5, NoItems());
    emptyStream.seek(0);
    ZelArchive emptyReader;
    emptyReader.attach(emptyStream, false);
    ZelTime kept(2011, 3, 5, 14, 7, 9);
    emptyReader.readObject(5, kept);
    EXPECT_EQ(kept.value(), 0xA4CAE1C9u);
}

TEST_F(ZelTimeTest, FormatterExpandsDirectivesInTheCLocale)
{
    struct Case {
        const char16_t* pattern;
        const char16_t* am;
        const char16_t* pm;
        int hour;
        const char* expected;
    };
    // Every row formats 2011-03-05 at the given hour, 07:09. Empty am/pm strings give AM and PM,
    // so '%I %p' at hour 14 yields '02 PM'. Set strings replace them, and hour 12 counts as
    // afternoon. '[%@]' yields '[]', so %@ is accepted and expands to nothing.
    const Case cases[] = {
        {u"%Y-%m-%d", u"", u"", 14, "2011-03-05"},
        {u"%H:%M:%S", u"", u"", 14, "14:07:09"},
        {u"100%%", u"", u"", 14, "100%"},
        {u"plain text", u"", u"", 14, "plain text"},
        {u"", u"", u"", 14, ""},
        {u"%I %p", u"", u"", 14, "02 PM"},
        {u"%p", u"AM", u"PM", 13, "PM"},
        {u"%p", u"AM", u"PM", 11, "AM"},
        {u"%p|%p", u"vorm.", u"nachm.", 12, "nachm.|nachm."},
        {u"%A %B %y", u"", u"", 14, "Saturday March 11"},
        {u"%-d.%-m.", u"", u"", 14, "5.3."}, // a flag stays part of its directive
        {u"[%@]", u"", u"", 14, "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ZelString(c.pattern).toUtf8());
        // A new formatter for each row, so am/pm strings from one row cannot carry into the next.
        ZelTimeFormatter formatter(c.pattern);
        formatter.setAm(c.am);
        formatter.setPm(c.pm);
        EXPECT_EQ(formatter.formatTime(ZelTime(2011, 3, 5, c.hour, 7, 9)).toUtf8(), c.expected);
    }
}

TEST_F(ZelTimeTest, FormatterSerialisedAndTextForms)
{
    ZelTimeFormatter formatter(u"%Y");
    formatter.setPm(u"PM");
    // The text form quotes format, am and pm in that order; am stays empty because only setPm was
    // called.
    EXPECT_EQ(formatter.toString().toUtf8(), "format=\"%Y\", am=\"\", pm=\"PM\"");

    ZelMemoryStream stream(16, true);
    formatter.writeTo(stream);
    // Stream form: format, am and pm, each as a u16 little-endian length followed by that many
    // bytes, so the empty am is just 0, 0.
    EXPECT_EQ(bytesOf(stream), (std::vector<u8> {2, 0, '%', 'Y', 0, 0, 2, 0, 'P', 'M'}));
    stream.seek(0);
    ZelTimeFormatter fromStream;
    fromStream.readFrom(stream);
    EXPECT_EQ(fromStream.toString(), formatter.toString());

    ZelMemoryStream archiveBytes(64, true);
    ZelArchive writer;
    writer.attach(archiveBytes, true);
    writer.writeObject(9, formatter);
    archiveBytes.seek(0);
    ZelArchive reader;
    reader.attach(archiveBytes, false);
    // Starts from a different pattern so the comparison shows that readObject replaced it.
    ZelTimeFormatter fromArchive(u"other");
    ASSERT_TRUE(reader.readObject(9, fromArchive));
    EXPECT_EQ(fromArchive.toString(), formatter.toString());
}

TEST_F(ZelTimeTest, MalformedPatternEndsTheProcess)
{
    // The threadsafe style re-executes the test binary for the death test instead of forking the
    // current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ZelTime t(2011, 3, 5, 14, 7, 9);
    // %Y is valid, so the exit comes from the second directive; the formatter must print this
    // message and exit with status 3.
    EXPECT_EXIT(ZelTimeFormatter(u"%Y %!").formatTime(t), ::testing::ExitedWithCode(3),
        "Tavo::ZelTimeFormatter::formatTime\\(\\): Unknown type \"%!\"\n");
}

} // namespace
