/*
 * Exercises CsvArchiver, which creates a CSV file in a folder, names it from an injected clock's
 * time, then writes a header and one line per row or per log record. Each test builds an archiver
 * on the fixture's temporary folder, calls open, writeRow or archive, and close in that order,
 * then reads the file back byte for byte. The fixture pins TZ to UTC, so the names and times
 * derived from the fixed clock value do not depend on the machine.
 */
#include "App/core/CsvArchiver.h"

#include "support/AppTestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Tavo;
using namespace Tavo::Kestrom;
using Tavo::Kestrom::Testing::AppTestFolder;

namespace {

// 2011-02-08 07:05:09 UTC.
constexpr std::time_t kNow = 1297148709;

// Sets TZ for the duration of each test only, so one test's zone never leaks into the next.
class CsvArchiverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Records whether TZ existed at all, because an unset TZ must be unset again rather than
        // restored as an empty string.
        const char* old = std::getenv("TZ");
        _hadTz = old != nullptr;
        _oldTz = old ? old : "";
        setenv("TZ", "UTC0", 1);
        // Without tzset the C library may keep the zone it read earlier, and names would follow
        // the host's zone.
        tzset();
    }
    void TearDown() override
    {
        if (_hadTz)
            setenv("TZ", _oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        // Makes the restored zone take effect for whatever runs after this test.
        tzset();
    }

    AppTestFolder folder;

private:
    bool _hadTz = false;
    std::string _oldTz;
};

// Expected at the top of each opened file, with CRLF endings; log type leads here although
// CsvExportRow takes it third.
const std::string kHeader
    = "Log Type (System/Event),Site Name,Site Address,Event Name,Event Info,Occur Time\r\n";

TEST_F(CsvArchiverTest, WritesTheHeaderAndOneLinePerRow)
{
    CsvArchiver csv(folder.path(), [] { return kNow; });
    ASSERT_TRUE(csv.open());
    EXPECT_EQ(csv.filePath(), folder.file("02-08-2011 07;05;09.csv"));
    EXPECT_EQ(csv.path(), ZelString("02-08-2011 07;05;09.csv"));
    // Built from (site name, site address, log type, event name, event info, occur time).
    csv.writeRow(CsvExportRow(ZelString("North, gate"), ZelString("10.0.0.1"), ZelString("System"),
        ZelString("Disk Bad"), ZelString("SCSI 1"), ZelString("02-08-2011 06:00:00")));
    // UTF-8 bytes pass through, while the CR, LF and comma inside a field must not split the line.
    csv.writeRow(CsvExportRow(ZelString("Caf\xC3\xA9"), ZelString("dvr"), ZelString("Event"),
        ZelString("Alarm In"), ZelString("line one\r\nline two,\nend"), ZelString("")));
    // A default row still yields six empty columns, so five commas.
    csv.writeRow(CsvExportRow());
    // Longer fields, with what needs care past the eighth unit and in the last eight.
    csv.writeRow(CsvExportRow(ZelString("0123456789,\r\n"), ZelString("abcdefgh,"), ZelString("System"),
        ZelString(u"abcdefghij\u00E9"), ZelString(std::u16string(u"abcdefgh\0ijklmnop", 17)),
        ZelString(std::u16string(u"0123456789\xD800", 11))));
    csv.close();
    EXPECT_FALSE(csv.opened());

    // Commas in fields become '.', each CR or LF a space, text stops at an embedded NUL, and a
    // lone surrogate becomes U+FFFD (EF BF BD).
    const std::string expected = kHeader
        + "System,North. gate,10.0.0.1,Disk Bad,SCSI 1,02-08-2011 06:00:00\r\n"
        + "Event,Caf\xC3\xA9,dvr,Alarm In,line one  line two. end,\r\n" + ",,,,,\r\n"
        + "System,0123456789.  ,abcdefgh.,abcdefghij\xC3\xA9,abcdefgh,0123456789\xEF\xBF\xBD\r\n";
    EXPECT_EQ(AppTestFolder::read(folder.file("02-08-2011 07;05;09.csv")), expected);
}

TEST_F(CsvArchiverTest, TwoExportsInOneSecondAppendToOneFile)
{
    // Both archivers pick the same name; the second appends, and each open adds its own header.
    for (const char* site : {"first", "second"}) {
        CsvArchiver csv(folder.path(), [] { return kNow; });
        ASSERT_TRUE(csv.open());
        csv.writeRow(CsvExportRow(ZelString(site), ZelString("a"), ZelString("System"), ZelString("n"),
            ZelString("i"), ZelString("t")));
    }
    EXPECT_EQ(AppTestFolder::read(folder.file("02-08-2011 07;05;09.csv")),
        kHeader + "System,first,a,n,i,t\r\n" + kHeader + "System,second,a,n,i,t\r\n");

    // One second later is another file.
    CsvArchiver later(folder.path(), [] { return kNow + 1; });
    ASSERT_TRUE(later.open());
    later.close();
    EXPECT_EQ(AppTestFolder::read(folder.file("02-08-2011 07;05;10.csv")), kHeader);
}

TEST_F(CsvArchiverTest, AFileThatCannotBeCreatedWritesNothing)
{
    // The parent folders are absent, and open must not create them, so nothing appears under the
    // folder.
    CsvArchiver csv(folder.file("no/such/folder"), [] { return kNow; });
    EXPECT_FALSE(csv.open());
    EXPECT_FALSE(csv.opened());
    csv.writeRow(CsvExportRow(
        ZelString("s"), ZelString("a"), ZelString("t"), ZelString("n"), ZelString("i"), ZelString("o")));
    csv.close();
    EXPECT_FALSE(std::filesystem::exists(folder.file("no")));
}

TEST_F(CsvArchiverTest, FailuresCarryTheSystemsReason)
{
    // A folder that is a regular file, a folder where the file should be, a full device.
    folder.write("plain", "");
    // A directory already holds the file's name, so opening it fails with "Is a directory".
    std::filesystem::create_directory(folder.file("02-08-2011 07;05;09.csv"));
    // Opening succeeds, but the first write into /dev/full fails, which open still reports as
    // false with the system's reason.
    std::filesystem::create_symlink("/dev/full", folder.file("02-08-2011 07;05;10.csv"));
    struct Case {
        std::string folder;
        std::time_t now;
        const char* reason;
    } cases[] = {
        {folder.file("plain"), kNow, "Not a directory"},
        {folder.path(), kNow, "Is a directory"},
        {folder.path(), kNow + 1, "No space left on device"},
    };
    for (const Case& c : cases) {
        CsvArchiver csv(c.folder, [&] { return c.now; });
        EXPECT_FALSE(csv.open()) << c.reason;
        csv.writeRow(CsvExportRow());
        csv.close();
        // The reason from open survives the later writeRow and close.
        EXPECT_EQ(csv.failure(), c.reason);
    }

    CsvArchiver fine(folder.path(), [] { return kNow + 2; });
    EXPECT_TRUE(fine.open());
    fine.writeRow(CsvExportRow());
    fine.close();
    // An empty failure means every step succeeded.
    EXPECT_EQ(fine.failure(), "");
}

TEST_F(CsvArchiverTest, ASiteIsWrittenWithTheDeviceEventNames)
{
    CsvArchiver csv(folder.path(), [] { return kNow; });
    ASSERT_TRUE(csv.open());
    SiteState state;
    LogRecord system;
    system.kind = LogKindSystem;
    system.id = 10001;
    system.text = ZelString("boot");
    system.time = kNow;
    LogRecord event;
    event.kind = LogKindEvent;
    event.id = 20;
    event.text = ZelString("cam 2");
    event.time = 0;
    state.logs = {system, event};
    EXPECT_TRUE(csv.archive(state));
    csv.close();
    // Id 20 is written as its event name, and time 0 as the epoch, fixed by the UTC zone.
    EXPECT_EQ(AppTestFolder::read(folder.file("02-08-2011 07;05;09.csv")),
        "System Log,,boot,02-08-2011 07:05:09\r\nEvent Log,Panic Record On,cam 2,01-01-1970 00:00:00\r\n");
}

} // namespace
