// The texts and values a user or a stored file sees, typed afresh from the system's own tables:
// name tables, time texts, record defaults, config.xml names and defaults, the setup-file import,
// the log database's SQL and CSV forms, the health grid's cells and the fetch's operation-log
// lines.
// kestrom-test: threaded
#include "App/core/BackupDatabasePath.h"
#include "App/core/Base64.h"
#include "App/core/Configuration.h"
#include "App/core/ConfigurationLoader.h"
#include "App/core/CsvArchiver.h"
#include "App/core/DeviceEventTypeName.h"
#include "App/core/DeviceLogEntry.h"
#include "App/core/EventIdToString.h"
#include "App/core/FetchResult.h"
#include "App/core/FetchSchedule.h"
#include "App/core/HealthPageModel.h"
#include "App/core/KestromController.h"
#include "App/core/MlxConfigurationLoader.h"
#include "App/core/PackedTime.h"
#include "App/core/SiteInfo.h"
#include "App/core/SiteState.h"
#include "App/core/SqliteArchiver.h"
#include "App/core/StorageKindName.h"
#include "App/core/TextHelpers.h"
#include "App/core/WhyDisconnectString.h"
#include "DeviceModel/ZelRemoteStatus_VideoServer.h"
#include "support/AppFetchTestKit.h"
#include "support/AppTestFolder.h"
#include "support/AppTextsValuesKit.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Tavo;
using namespace Tavo::Kestrom;
using namespace Tavo::Kestrom::Testing;
using namespace std::chrono_literals;

namespace {

// One row of the expected log-name table: a numeric log id and the exact text the name table must
// return for it.
struct IdName {
    i32 id;
    const char* name;
};

// Every log id the application knows, with its name exactly as shown (typos included).
const IdName kEventIdNames[] = {
    {1, "Alarm In"},
    {2, "Text In"},
    {3, "Motion Detection"},
    {4, "Video Loss"},
    {19, "Video Blind"},
    {10001, "System Boot Up"},
    {10002, "System Shutdown"},
    {10003, "Systsem Restart"},
    {10004, "Local Upgrade"},
    {10005, "Local Upgrade Fail"},
    {10006, "Remote Upgrade"},
    {10007, "Remote Upgrade Fail"},
    {10008, "Power Failure"},
    {10009, "Local Time Change"},
    {10010, "Local Time Zone Change"},
    {10011, "Remote Time Change"},
    {10012, "Remote Time Zone Change"},
    {10013, "Time Synced"},
    {10014, "Time Sync Failed"},
    {10015, "Disk Bad"},
    {10016, "Disk Config Change"},
    {10017, "Disk On"},
    {10018, "Disk Off"},
    {10019, "Factory Reset"},
    {10020, "Heater On"},
    {10021, "Acc On/Off"},
    {10022, "Disk Information"},
    {10023, "Disk Removed"},
    {10100, "Local Login"},
    {10101, "Local Logout"},
    {10102, "Remote Login"},
    {10103, "Remote Logout"},
    {10200, "Local Setup Begin"},
    {10201, "Local Setup End"},
    {10202, "Remote Setup Change"},
    {10203, "Remote Setup Fail"},
    {10204, "Setup Imported"},
    {10205, "Setup Import Failed"},
    {10206, "Setup Exported"},
    {10207, "Setup Export Failed"},
    {10208, "Setup Exprot Canceled"},
    {10209, "Local Setup Change"},
    {10300, "Record Schedule On"},
    {10301, "Record Schedule Off"},
    {10302, "Panic Record On"},
    {10303, "Panic Record Off"},
    {10304, "Cleard Record Data Local"},
    {10305, "Cleared Record Data Remote"},
    {10306, "Disk Cleared"},
    {10307, "Disk Formatted"},
    {10308, "Disk Full"},
    {10309, "Auto Deletion"},
    {10310, "Archive On"},
    {10311, "Archive Off"},
    {10312, "Auto Deletion Archive"},
    {10313, "Disk Formatted Remote"},
    {10400, "Local Search Begin"},
    {10401, "Local Search End"},
    {10402, "Remote Search Begin"},
    {10403, "Remote Search End"},
    {10500, "Local Clip Copy Begin"},
    {10501, "Local Clip Copy End"},
    {10502, "Local Clip Copy Cancel"},
    {10503, "Local Clip Copy Fail"},
    {10504, "Remote Clip Copy Begin"},
    {10505, "Remote Clip Copy End"},
    {10506, "Remote Clip Copy Cancel"},
    {10507, "Remote Clip Copy Fail"},
    {10508, "Local Clip Copy Info - User"},
    {10509, "Local Clip Copy Info - From Time"},
    {10510, "Local Clip Copy Info - To Time"},
    {10511, "Local Clip Copy Info - Duration"},
    {10512, "Local Clip Copy Info - Exprot Time"},
    {10513, "Local Clip Copy Info - Camera Title"},
    {10514, "Remote Clip Copy Info - User"},
    {10515, "Remote Clip Copy Info - From Time"},
    {10516, "Remote Clip Copy Info - To Time"},
    {10517, "Remote Clip Copy Info - Duration"},
    {10518, "Remote Clip Copy Info - Export Time"},
    {10519, "Remote Clip Copy Info - Camera Title"},
    {10600, "Callback Failed"},
    {10601, "Watch Client Connected"},
    {10602, "Watch Client Disconnected"},
    {10603, "Watch Client Connect Failed"},
    {10604, "Audio Client Connected"},
    {10605, "Audio Client Disconnected"},
    {10606, "Audio Client Connect Failed"},
    {10607, "Ftp Upload Fail"},
    {10700, "Print Begin"},
    {10701, "Print End"},
    {10702, "Print Cancel"},
    {10900, "Reschedule Start"},
    {10901, "Reschedule End"},
    {11000, "Sequence On"},
    {11001, "Sequence Off"},
    {11002, "Event Monitoring Enabled"},
    {11003, "Event Monitoring Disabled"},
};

// Gathers every id of the table into a set. A fresh Configuration's default filter must equal this
// set, so a new row here also means a new default filter id.
std::set<i32> knownEventIds()
{
    std::set<i32> ids;
    for (const IdName& entry : kEventIdNames)
        ids.insert(entry.id);
    return ids;
}

// Converts through toUtf8, so every expectation compares narrow strings and failure messages print
// readably.
std::string utf8(const ZelString& text)
{
    return text.toUtf8();
}

// ---------------------------------------------------------------------------------------------
// Name tables

TEST(AppTextsValuesTest, EveryLogIdHasItsOwnNameInAscendingOrder)
{
    // Walks the stored table and the expected rows in step, which checks both order and content.
    // The size assertion and the end check stop the iterator from running past either list.
    const EventIdToString& table = EventIdToString::instance();
    ASSERT_EQ(table.entries().size(), std::size(kEventIdNames));
    auto stored = table.begin();
    for (const IdName& expected : kEventIdNames) {
        ASSERT_NE(stored, table.end());
        EXPECT_EQ(stored->first, expected.id);
        EXPECT_EQ(utf8(stored->second), expected.name) << expected.id;
        EXPECT_EQ(utf8(table.lookup(expected.id)), expected.name);
        ++stored;
    }
}

TEST(AppTextsValuesTest, IdsBetweenTheGroupsAreUnknown)
{
    const EventIdToString& table = EventIdToString::instance();
    // These probe the gaps just below and above each numbered group, for example 10023 is the last
    // disk id and 10024 the first gap, plus negatives and zero. Each must give the fallback text.
    for (i32 id : {-1, 0, 5, 18, 20, 9999, 10000, 10024, 10099, 10104, 10210, 10314, 10404, 10520, 10608,
             10703, 10800, 10902, 11004})
        EXPECT_EQ(utf8(table.lookup(id)), "Unknown") << id;
}

TEST(AppTextsValuesTest, EveryDisconnectReasonHasItsText)
{
    struct Case {
        i32 reason;
        const char* text;
    };
    const Case cases[] = {
        {0, "Unknown case"},
        {1, "Normal logout"},
        {2, "All server channels are used"},
        {3, "Invalid product version"},
        {4, "Invalid user or password"},
        {5, "Connection forcibly closed by admin"},
        {6, "Timeout"},
        {7, "System shutdown"},
        {8, "All network channels are being used"},
        {10, "No server running"},
        {11, "Network is down"},
        {12, "Nework is unreachable"},
        {13, "Connection timeout"},
        {14, "Connection reset by peer"},
        {15, "Host is down"},
        {16, "No route to host"},
        {17, "Connection aborted"},
        {20, "Connection canceled by user"},
        {21, "Peer host does not respond"},
        {22, "Network is too noisy"},
        {23, "Send queue overflow"},
        {24, "Invalid oem code"},
        {25, "No authority"},
        {26, "Post already in use"},
        {27, "SSL connection failed"},
        {28, "Network timed out"},
        {29, "Host timed out"},
        {30, "Host does not support RTP over TCP"},
    };
    // The size assertion means every reason the table holds is listed here, so a new reason needs
    // a new row.
    const WhyDisconnectString& table = WhyDisconnectString::instance();
    ASSERT_EQ(table.entries().size(), std::size(cases));
    for (const Case& c : cases)
        EXPECT_EQ(utf8(table.lookup(c.reason)), c.text) << c.reason;
    // 9, 18 and 19 are gaps in the numbering, 31 is past the end and 10054 is far outside. Each
    // gives the same text as reason 0.
    for (i32 reason : {-1, 9, 18, 19, 31, 10054})
        EXPECT_EQ(utf8(table.lookup(reason)), "Unknown case") << reason;
}

TEST(AppTextsValuesTest, DeviceEventTypesHaveTheirNames)
{
    const char* const names[] = {"Unknown", "Disk almost full", "Alarm In", "Text In", "Motion", "Video Loss",
        "Alarm Reset In", "Sensor Manual", "Recording", "Disk Full", "Recorder Bad", "Alarm In Bad",
        "Disk Bad", "Disk Temperature", "Disk S.M.A.R.T.", "System Alive", "Panic Record On", "Sipass Rec On",
        "Sipass Rec Off", "Object Tracker On", "Video Blind On", "Panic Record On", "Alarm In Off",
        "Stop Recording", "Fan Error On", "Fan Error Off", "Secom FS Loop", "Secom FS Panic", "Secom FS Card",
        "Video On", "Motion Off", "Video Blind Off", "Bell All Off", "Bell On", "Bell Off",
        "Network Alarm On", "Network Alarm Off", "Disk Config Change", "System Boot Up", "System Restart",
        "System Shutdown", "Storage On", "Storage Off", "Video Analytics", "Video Analytics Off",
        "Ignored Motion On", "Cover Open", "Cover Off", "Alarm In Bad Off", "Object Tracker Off",
        "Video Init", "Text In Off", "Recorder Bad Off", "Disk Full Off", "Disk Almost Full Off",
        "Disk Temperature Off", "Disk S.M.A.R.T. Off", "Car Overspeed On", "Car Overspeed Off",
        "Car Sudden Acceleration", "Car Sudden Stop", "Car Starting With Doors Open", "Audio On", "Audio Off",
        "Ignored Audio On"};
    // The 65 names cover codes -1 through 63, so names[code + 1] maps code -1 to index 0 and code
    // 63 to index 64.
    static_assert(std::size(names) == 65);
    for (i32 code = -1; code <= 63; ++code)
        EXPECT_EQ(utf8(deviceEventTypeName(code)), names[code + 1]) << code;
    // Outside -1..63 this table gives an empty text rather than Unknown, unlike the log-id and
    // disconnect tables.
    for (i32 code : {-2, 64, 255})
        EXPECT_EQ(utf8(deviceEventTypeName(code)), "") << code;
}

// Kind 1's "int32ernal" is a typo of "Internal" (a decision of its issue).
TEST(AppTextsValuesTest, StorageKindsHaveTheirNames)
{
    // The kinds run from 0 to 7. Kind 0, kind 7 and the negative kind below all read Unknown.
    const char* const names[] = {"Unknown", "Internal", "SCSI", "USB", "CDRW", "DVDRW", "RAID", "Unknown"};
    for (i32 kind = 0; kind <= 7; ++kind)
        EXPECT_EQ(utf8(storageKindName(kind)), names[kind]) << kind;
    EXPECT_EQ(utf8(storageKindName(-1)), "Unknown");
}

// ---------------------------------------------------------------------------------------------
// Text helpers

TEST(AppTextsValuesTest, LogTimesAreMonthFirstInEachMode)
{
    useFixedZone();
    const std::time_t t = localTime(2011, 2, 8, 7, 5, 9);
    // Mode 0 is the date alone, month first, and mode 1 the time alone. Mode 2 joins both with a
    // space. Any other mode, negatives included, gives an empty text.
    EXPECT_EQ(utf8(formatLogTime(t, 0)), "02-08-2011");
    EXPECT_EQ(utf8(formatLogTime(t, 1)), "07:05:09");
    EXPECT_EQ(utf8(formatLogTime(t, 2)), "02-08-2011 07:05:09");
    EXPECT_EQ(utf8(formatLogTime(t, 3)), "");
    EXPECT_EQ(utf8(formatLogTime(t, -1)), "");
    // Two-digit fields stay two digits at the top of their ranges, the year four.
    EXPECT_EQ(utf8(formatLogTime(localTime(1999, 12, 31, 23, 59, 58), 2)), "12-31-1999 23:59:58");
}

TEST(AppTextsValuesTest, FixedTextFieldsEndAtTheirFirstZeroOrAfterThirtyTwoBytes)
{
    // Only six of the 32 chars are set and the rest are zero-initialised, so the text ends at the
    // first zero.
    const char disk[32] = {'D', 'i', 's', 'k', ' ', '1'};
    EXPECT_EQ(utf8(multiByteToCString(disk, sizeof disk)), "Disk 1");
    const std::string forty(40, 'q');
    // Forty bytes with no zero are cut at 32, the width of the field.
    EXPECT_EQ(utf8(multiByteToCString(forty)), std::string(32, 'q'));
    // "é" is two bytes: a field of 31 letters and one "é" is cut inside the character.
    const std::string cut = std::string(31, 'a') + "\xC3\xA9";
    const ZelString read = multiByteToCString(cut);
    EXPECT_EQ(utf8(read).substr(0, 31), std::string(31, 'a'));
    // The result is 31 ASCII letters plus the three UTF-8 bytes of U+FFFD. The cut leaves a lone
    // lead byte, which becomes one replacement character instead of emptying the whole text.
    EXPECT_EQ(utf8(read).size(), 31u + 3u) << "the split character reads as one replacement character";
    // An invalid byte from a device spoils only itself.
    EXPECT_EQ(multiByteToCString(std::string("ab\xFF"
                                             "cd")),
        ZelString(u"ab\uFFFDcd"));
}

TEST(AppTextsValuesTest, NarrowTextIsUtf8AndRefusesWhatItCannotExpress)
{
    // Each of the two non-ASCII letters becomes two bytes. The literal is split so that a hex
    // escape does not swallow the hex-digit letter after it; the same holds for the split a few
    // lines up.
    EXPECT_EQ(wideToNarrow(ZelString(u"Gr\u00FC\u00DFe")),
        "Gr\xC3\xBC\xC3\x9F"
        "e");
    // A lone high surrogate followed by an ordinary letter has no UTF-8 form. wideToNarrow throws
    // runtime_error with the exact message checked below instead of substituting a character.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    try {
        wideToNarrow(ZelString(lone));
        // This line is reached only when no exception was thrown, so reaching it fails the test.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "can't convert wstring to string");
    }
}

TEST(AppTextsValuesTest, Base64IsTheStandardAlphabetWithALineBreakEverySeventySixCharacters)
{
    struct Case {
        std::string bytes;
        std::string text;
    };
    // Nineteen four-character groups make 76 characters, one full line, which is the encoding of
    // 19 × 3 = 57 input bytes.
    std::string sixty;
    for (int i = 0; i < 19; ++i)
        sixty += "YWFh";
    const Case cases[] = {
        {"", ""},
        {"pass", "cGFzcw=="},
        {"ab", "YWI="},
        {"\xFB\xFF", "+/8="},
        {std::string(45, 'a'),
            [] {
                std::string s;
                // 45 bytes are 15 groups of three, so the text is 15 four-character groups with no
                // padding and no line break.
                for (int i = 0; i < 15; ++i)
                    s += "YWFh";
                return s;
            }()},
        // 57 bytes fill exactly one line of 76: no break after the last line.
        {std::string(57, 'a'), sixty},
        {std::string(60, 'a'), sixty + "\r\nYWFh"},
    };
    // Each case is checked in both directions. Encoding must give the text, and decoding the text
    // must give back the bytes, so padding and the CRLF after a full 76-character line round-trip.
    for (const Case& c : cases) {
        EXPECT_EQ(base64Encode(c.bytes), c.text) << c.bytes.size();
        EXPECT_EQ(base64Decode(c.text), c.bytes) << c.text;
    }
    // CR, LF and "=" inside the text are skipped.
    EXPECT_EQ(base64Decode("cG\r\nFz\ncw=="), "pass");
}

// ---------------------------------------------------------------------------------------------
// Records

TEST(AppTextsValuesTest, RecordsStartFromTheirDefaults)
{
    // Concatenating the five texts and comparing with empty checks in one line that each of them
    // is empty.
    const SiteInfo info;
    EXPECT_EQ(
        utf8(info.siteId) + utf8(info.siteName) + utf8(info.address) + utf8(info.user) + utf8(info.password),
        "");
    EXPECT_EQ(info.adminPort, 0);
    EXPECT_EQ(info.watchPort, 0);
    EXPECT_FALSE(info.useTarnis);
    EXPECT_EQ(info.lastFetchBeginTime, 0);
    EXPECT_EQ(info.lastFetchEndTime, 0);
    EXPECT_EQ(info.siteFetchResult, -1);

    const SiteState state(info);
    EXPECT_EQ(state.session, -1);
    EXPECT_EQ(state.failures, 0);
    EXPECT_TRUE(state.logs.empty());
    EXPECT_EQ(state.fetchState, -1);
    EXPECT_FALSE(state.isHealth);

    // The enumerators are checked by value because they are stored as plain numbers, in
    // sitefetchresult of the settings file and in fetchState, which tests here also set to raw
    // integers.
    EXPECT_EQ(static_cast<i32>(SiteFetchNone), -1);
    EXPECT_EQ(static_cast<i32>(SiteFetchFetched), 0);
    EXPECT_EQ(static_cast<i32>(SiteFetchRetrying), 1);
    EXPECT_EQ(static_cast<i32>(SiteFetchFailed), 2);
    // The fetch-result codes must run 0 to 5 in this order. lastFetchResult in the settings file
    // holds these numbers: 3 after a manual fetch where every site succeeded, 2 with failures, 1
    // when canceled and 5 for a fully successful scheduled fetch.
    const i32 results[] = {FetchNotExecuted, FetchCanceled, FetchManualPartial, FetchManualSucceeded,
        FetchScheduledPartial, FetchScheduledSucceeded};
    for (i32 code = 0; code < 6; ++code)
        EXPECT_EQ(results[code], code);
}

TEST(AppTextsValuesTest, ACopiedSiteStateCarriesNoLogsAndAMoveKeepsThem)
{
    SiteInfo info;
    info.siteId = u"7";
    SiteState state(info);
    state.session = 3;
    state.failures = 2;
    state.fetchState = 1;
    state.isHealth = true;
    // In aggregate order the kind comes first and the id second, so this entry has kind 1, id 4,
    // text x and time 5.
    state.logs.push_back(LogRecord {1, 4, u"x", 5, {}, {}});

    const SiteState copy(state);
    EXPECT_TRUE(copy.logs.empty());
    EXPECT_EQ(copy.session, 3);
    EXPECT_EQ(copy.failures, 2);
    EXPECT_EQ(copy.fetchState, 1);
    EXPECT_TRUE(copy.isHealth);
    EXPECT_EQ(utf8(copy.site.siteId), "7");
    SiteState assigned;
    assigned = state;
    EXPECT_TRUE(assigned.logs.empty());

    // Forty default states appended after the moved one force reallocations. The front element
    // must still hold its entry, so both the move and every later relocation keep logs.
    std::vector<SiteState> grown;
    grown.push_back(std::move(state));
    for (int i = 0; i < 40; ++i)
        grown.emplace_back();
    ASSERT_EQ(grown.front().logs.size(), 1u);
    EXPECT_EQ(grown.front().logs[0].id, 4);
}

TEST(AppTextsValuesTest, SitesAreEqualWhenWhatReachesThemIsEqual)
{
    // a sets every field that equality looks at. Each case copies a into b and changes one field.
    SiteInfo a;
    a.siteId = u"1";
    a.siteName = u"n";
    a.address = u"h";
    a.user = u"u";
    a.password = u"p";
    a.adminPort = 7658;
    a.watchPort = 8016;
    a.useTarnis = false;
    struct Case {
        const char* what;
        void (*change)(SiteInfo&);
        bool equal;
    };
    const Case cases[] = {
        {"watchPort", [](SiteInfo& s) { s.watchPort = 1; }, true},
        {"fetch result", [](SiteInfo& s) { s.siteFetchResult = 2; }, true},
        {"fetch times", [](SiteInfo& s) { s.lastFetchBeginTime = s.lastFetchEndTime = 9; }, true},
        {"siteId", [](SiteInfo& s) { s.siteId = u"2"; }, false},
        {"siteName", [](SiteInfo& s) { s.siteName = u"m"; }, false},
        {"address", [](SiteInfo& s) { s.address = u"g"; }, false},
        {"user", [](SiteInfo& s) { s.user = u"v"; }, false},
        {"password", [](SiteInfo& s) { s.password = u"q"; }, false},
        {"adminPort", [](SiteInfo& s) { s.adminPort = 1; }, false},
        {"useTarnis", [](SiteInfo& s) { s.useTarnis = true; }, false},
    };
    for (const Case& c : cases) {
        SiteInfo b = a;
        c.change(b);
        // Changing only watchPort, the fetch result or the fetch times leaves the sites equal;
        // changing any field used to reach the site makes them differ.
        EXPECT_EQ(a == b, c.equal) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Device log entries

TEST(AppTextsValuesTest, DeviceTimesReadTheYearFieldAroundTwoThousand)
{
    useFixedZone();
    // Packs the fields as the device does: year offset in bits 0-5, month in 6-9, day in 10-14,
    // hour in 15-19, minute in 20-25 and second in 26-31.
    auto packed = [](u32 year, u32 month, u32 day, u32 hour, u32 minute, u32 second) {
        return year | (month << 6) | (day << 10) | (hour << 15) | (minute << 20) | (second << 26);
    };
    struct Case {
        u32 packed;
        std::time_t local;
    };
    // Year offsets 0 to 33 read as 2000 plus the offset, and offsets 34 to 63 as 1936 plus the
    // offset, so 34 gives 1970 and 63 gives 1999.
    const Case cases[] = {
        {packed(11, 2, 8, 7, 5, 9), localTime(2011, 2, 8, 7, 5, 9)},
        {packed(0, 1, 1, 0, 0, 0), localTime(2000, 1, 1, 0, 0, 0)},
        {packed(33, 12, 31, 23, 59, 59), localTime(2033, 12, 31, 23, 59, 59)},
        {packed(34, 1, 1, 0, 0, 0), localTime(1970, 1, 1, 0, 0, 0)},
        {packed(63, 6, 15, 12, 30, 0), localTime(1999, 6, 15, 12, 30, 0)},
        // All zero: day 0 of month 0 of 2000 normalises to 30 November 1999.
        {0, localTime(1999, 11, 30, 0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(packedTimeToTime(c.packed), c.local) << std::hex << c.packed;
}

TEST(AppTextsValuesTest, LogRecordsBecomeEntriesWithTheirIdsAndTexts)
{
    SystemLogRecord system;
    // System log type 102 becomes id 10102. A system entry's id is its type plus 10000, and its
    // kind is 0.
    system.logType = 102;
    std::memcpy(system.text, "admin", 5);
    const LogRecord s = systemLogEntry(system);
    EXPECT_EQ(s.kind, 0);
    EXPECT_EQ(s.id, 10102);
    EXPECT_EQ(utf8(s.text), "admin");
    // A text that fills its field has no zero byte: all 32 bytes are the text.
    std::memset(system.text, 'k', sizeof system.text);
    EXPECT_EQ(utf8(systemLogEntry(system).text), std::string(32, 'k'));

    struct Case {
        u8 type;
        u32 kind;
        u32 number;
        const char* text;
    };
    // For the disk event types used here (11, 12 and 13), the first four text bytes hold the
    // storage kind and the next four the disk number. The entry reads as the kind's name and the
    // number plus one, so kind 6 with number 4 gives RAID 5. Kind 9 is past the table and gives
    // Unknown.
    const Case cases[] = {
        {11, 1, 0, "Internal 1"},
        {12, 3, 0, "USB 1"},
        {13, 6, 4, "RAID 5"},
        {12, 9, 1, "Unknown 2"},
    };
    for (const Case& c : cases) {
        EventLogRecord event;
        event.eventType = c.type;
        // Both values are copied in host byte order, which is how eventLogEntry reads them back.
        std::memcpy(event.text, &c.kind, 4);
        std::memcpy(event.text + 4, &c.number, 4);
        const LogRecord e = eventLogEntry(event);
        // Event entries have kind 1 and keep the raw event type as their id, with no offset added.
        EXPECT_EQ(e.kind, 1);
        EXPECT_EQ(e.id, c.type);
        EXPECT_EQ(utf8(e.text), c.text);
    }
    // Other event types keep their text.
    EventLogRecord motion;
    motion.eventType = 3;
    std::memcpy(motion.text, "CAM 2", 5);
    EXPECT_EQ(utf8(eventLogEntry(motion).text), "CAM 2");
}

// ---------------------------------------------------------------------------------------------
// Settings and config.xml

TEST(AppTextsValuesTest, AFreshConfigurationHoldsTheDefaults)
{
    // These are the values a missing element falls back to. filterIds starts with every known log
    // id, and the scheduled time is 7:30.
    const Configuration c;
    EXPECT_TRUE(c.sites.empty());
    EXPECT_FALSE(c.autoStart);
    EXPECT_FALSE(c.autoCheckOnStart);
    EXPECT_EQ(c.lastFetchTime, 0);
    EXPECT_EQ(c.lastFetchResult, 0);
    EXPECT_EQ(c.lastSucceeded, 0);
    EXPECT_EQ(c.lastFailed, 0);
    EXPECT_EQ(utf8(c.setupFilePath), "C:\\Marlix\\Marlix_Setup.xml");
    EXPECT_EQ(c.filterIds, knownEventIds());
    EXPECT_EQ(c.scheduleType, 1);
    EXPECT_EQ(c.scheduleHour, 7);
    EXPECT_EQ(c.scheduleMinute, 30);
    EXPECT_EQ(c.retryCount, 1);
    EXPECT_EQ(c.connectionTimeout, 30);
    EXPECT_EQ(c.nameServicePort, 10088);
    EXPECT_FALSE(c.backupEnabled);
    EXPECT_EQ(utf8(c.backupFolder), "");
}

TEST(AppTextsValuesTest, AMissingSettingsFileIsWrittenWithTheDefaults)
{
    AppTestFolder folder;
    const std::string path = folder.file("config.xml");
    ConfigurationLoader loader(path);
    // Loading a missing file returns false, but it also writes the file with the defaults, unlike
    // an unreadable existing file, which is left alone.
    EXPECT_FALSE(loader.load());
    const std::string xml = AppTestFolder::read(path);
    ASSERT_FALSE(xml.empty());
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
    EXPECT_NE(xml.find("UTF-8"), std::string::npos);
    // Only the owner may read and write the new file, since it holds site passwords.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // xmlElementNames gives names in document order. Dropping the root and the repeated filter
    // elements leaves each top-level setting once, in the order written.
    std::vector<std::string> names = xmlElementNames(xml);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "configuration");
    // The children in written order; filters once with all its filter children.
    std::vector<std::string> order;
    for (const std::string& n : names)
        if (n != "filter" && n != "configuration")
            order.push_back(n);
    EXPECT_EQ(order,
        (std::vector<std::string> {"sites", "autostart", "autokestrom", "lastoperationresult",
            "marlixlocation", "filters", "schedule", "retryonfail", "connectiontimeout", "tarnis",
            "backup"}));

    // one asserts that the element appears exactly once and returns its attributes. When the
    // element is missing it returns an empty map, so the later comparison still reports something
    // useful.
    const auto one = [&](const std::string& name) {
        const auto all = xmlElements(xml, name);
        EXPECT_EQ(all.size(), 1u) << name;
        return all.empty() ? XmlAttributes {} : all.front();
    };
    EXPECT_EQ(one("autostart"), (XmlAttributes {{"value", "0"}}));
    EXPECT_EQ(one("autokestrom"), (XmlAttributes {{"value", "0"}}));
    EXPECT_EQ(one("lastoperationresult"),
        (XmlAttributes {{"result", "0"}, {"time", "0"}, {"succeeded", "0"}, {"failed", "0"}}));
    EXPECT_EQ(one("marlixlocation"), (XmlAttributes {{"value", "C:\\Marlix\\Marlix_Setup.xml"}}));
    EXPECT_EQ(one("schedule"), (XmlAttributes {{"type", "1"}, {"hour", "7"}, {"minute", "30"}}));
    EXPECT_EQ(one("retryonfail"), (XmlAttributes {{"value", "1"}}));
    EXPECT_EQ(one("connectiontimeout"), (XmlAttributes {{"value", "30"}}));
    // Only the presence of the address attribute is checked, not its value; the port is the
    // default 10088.
    const XmlAttributes tarnis = one("tarnis");
    EXPECT_EQ(tarnis.count("address"), 1u);
    EXPECT_EQ(tarnis.count("port") ? tarnis.at("port") : "", "10088");
    EXPECT_EQ(one("backup"), (XmlAttributes {{"use", "0"}, {"folder", ""}}));
    EXPECT_TRUE(xmlElements(xml, "site").empty());

    // The default filter is written as one filter element per known id, in the same ascending
    // order as the name table.
    std::vector<i32> filters;
    for (const XmlAttributes& f : xmlElements(xml, "filter"))
        filters.push_back(std::stoi(f.at("id")));
    std::vector<i32> expected;
    for (const IdName& entry : kEventIdNames)
        expected.push_back(entry.id);
    EXPECT_EQ(filters, expected);
}

TEST(AppTextsValuesTest, SitesAndSettingsAreWrittenUnderTheirNames)
{
    AppTestFolder folder;
    const std::string path = folder.file("config.xml");
    ConfigurationLoader loader(path);
    Configuration& c = loader.configuration;
    SiteInfo site;
    site.address = u"10.0.0.5";
    site.user = u"admin";
    site.siteId = u"S-1";
    site.siteName = u"North gate";
    site.adminPort = 7658;
    site.watchPort = 8016;
    site.lastFetchBeginTime = 1297100000;
    site.lastFetchEndTime = 1297150000;
    site.siteFetchResult = 2;
    site.useTarnis = true;
    site.password = u"pass";
    c.sites = {site};
    c.autoStart = true;
    c.autoCheckOnStart = true;
    c.lastFetchResult = 4;
    c.lastFetchTime = 1297160000;
    c.lastSucceeded = 3;
    c.lastFailed = -1;
    c.setupFilePath = u"/srv/setup.xml";
    // The ids are given as 10001, 4, 1. filterIds is a set, so they are written in ascending
    // order.
    c.filterIds = {10001, 4, 1};
    c.scheduleType = 0;
    c.scheduleHour = 23;
    c.scheduleMinute = 55;
    c.retryCount = 3;
    c.connectionTimeout = 45;
    c.nameServiceHost = u"ns.example";
    c.nameServicePort = 10089;
    c.backupEnabled = true;
    c.backupFolder = u"/var/backups";
    ASSERT_TRUE(loader.save());

    const std::string xml = AppTestFolder::read(path);
    const auto sites = xmlElements(xml, "site");
    ASSERT_EQ(sites.size(), 1u);
    // Attribute names mix camel case (siteId, adminPort) with lower case (lastfetchbegintime), and
    // must be matched exactly. The password is stored in Base64, not as typed.
    EXPECT_EQ(sites[0],
        (XmlAttributes {{"address", "10.0.0.5"}, {"user", "admin"}, {"siteId", "S-1"},
            {"siteName", "North gate"}, {"adminPort", "7658"}, {"lastfetchbegintime", "1297100000"},
            {"lastfetchendtime", "1297150000"}, {"sitefetchresult", "2"}, {"watchPort", "8016"},
            {"useTarnis", "1"}, {"password", "cGFzcw=="}}));
    EXPECT_EQ(xmlElements(xml, "autostart")[0].at("value"), "1");
    EXPECT_EQ(xmlElements(xml, "autokestrom")[0].at("value"), "1");
    EXPECT_EQ(xmlElements(xml, "lastoperationresult")[0],
        (XmlAttributes {{"result", "4"}, {"time", "1297160000"}, {"succeeded", "3"}, {"failed", "-1"}}));
    EXPECT_EQ(xmlElements(xml, "marlixlocation")[0].at("value"), "/srv/setup.xml");
    std::vector<std::string> filters;
    for (const XmlAttributes& f : xmlElements(xml, "filter"))
        filters.push_back(f.at("id"));
    EXPECT_EQ(filters, (std::vector<std::string> {"1", "4", "10001"}));
    EXPECT_EQ(
        xmlElements(xml, "schedule")[0], (XmlAttributes {{"type", "0"}, {"hour", "23"}, {"minute", "55"}}));
    EXPECT_EQ(xmlElements(xml, "retryonfail")[0].at("value"), "3");
    EXPECT_EQ(xmlElements(xml, "connectiontimeout")[0].at("value"), "45");
    EXPECT_EQ(xmlElements(xml, "tarnis")[0], (XmlAttributes {{"address", "ns.example"}, {"port", "10089"}}));
    EXPECT_EQ(xmlElements(xml, "backup")[0], (XmlAttributes {{"use", "1"}, {"folder", "/var/backups"}}));

    // The file reads back to the same settings.
    ConfigurationLoader again(path);
    ASSERT_TRUE(again.load());
    const Configuration& r = again.configuration;
    ASSERT_EQ(r.sites.size(), 1u);
    EXPECT_EQ(utf8(r.sites[0].password), "pass");
    EXPECT_EQ(r.sites[0].watchPort, 8016);
    EXPECT_EQ(r.sites[0].lastFetchEndTime, 1297150000);
    EXPECT_EQ(r.sites[0].siteFetchResult, 2);
    EXPECT_TRUE(r.sites[0].useTarnis);
    EXPECT_EQ(r.filterIds, (std::set<i32> {1, 4, 10001}));
    EXPECT_EQ(r.lastFailed, -1);
    EXPECT_EQ(utf8(r.backupFolder), "/var/backups");
}

TEST(AppTextsValuesTest, PasswordsAreStoredAsBase64)
{
    struct Case {
        std::string password;
        std::string stored;
    };
    // Fifteen four-character groups form the Base64 text of 45 bytes.
    std::string fortyFive;
    for (int i = 0; i < 15; ++i)
        fortyFive += "YWFh";
    const Case cases[] = {
        {"", ""},
        {"pass", "cGFzcw=="},
        {std::string(45, 'a'), fortyFive},
        {std::string(46, 'a'), fortyFive + "YQ=="},
        // 80 characters: the line break after the 76th is written as character references.
        {std::string(60, 'a'), fortyFive + "YWFhYWFhYWFhYWFh&#xD;&#xA;YWFh"},
    };
    // Each case gets its own folder, so no file from one case leaks into the next. The written
    // attribute must match, and loading must give back the typed password.
    for (const Case& c : cases) {
        AppTestFolder folder;
        const std::string path = folder.file("config.xml");
        ConfigurationLoader loader(path);
        SiteInfo site;
        site.siteId = u"1";
        site.password = ZelString(c.password);
        loader.configuration.sites = {site};
        ASSERT_TRUE(loader.save());
        const auto sites = xmlElements(AppTestFolder::read(path), "site");
        ASSERT_EQ(sites.size(), 1u);
        EXPECT_EQ(sites[0].at("password"), c.stored) << c.password.size();
        ConfigurationLoader again(path);
        ASSERT_TRUE(again.load());
        ASSERT_EQ(again.configuration.sites.size(), 1u);
        EXPECT_EQ(utf8(again.configuration.sites[0].password), c.password);
    }
}

TEST(AppTextsValuesTest, SettingsFilesAreReadByTheirRules)
{
    struct Case {
        const char* what;
        const char* xml;
        bool loaded;
        void (*check)(const Configuration&);
    };
    const Case cases[] = {
        {"upper-case element names", R"(<configuration><SITES><Site siteId="a" adminPort="1"/></SITES>
            <AutoStart value="1"/><RETRYONFAIL value="2"/><Filters><FILTER id="4"/></Filters></configuration>)",
            true,
            [](const Configuration& c) {
                // Element names match whatever their case, so SITES, Site, AutoStart, RETRYONFAIL,
                // Filters and FILTER are all read.
                ASSERT_EQ(c.sites.size(), 1u);
                EXPECT_EQ(c.sites[0].adminPort, 1);
                EXPECT_TRUE(c.autoStart);
                EXPECT_EQ(c.retryCount, 2);
                EXPECT_EQ(c.filterIds, (std::set<i32> {4}));
            }},
        {"attribute names are exact", R"(<configuration><retryonfail Value="3"/><schedule Type="0" hour="9"/>
            </configuration>)",
            true,
            [](const Configuration& c) {
                // Attribute names are exact. Value and Type are ignored, so retryCount and
                // scheduleType keep their defaults of 1 and 1, while hour, spelled exactly, is
                // read as 9.
                EXPECT_EQ(c.retryCount, 1);
                EXPECT_EQ(c.scheduleType, 1);
                EXPECT_EQ(c.scheduleHour, 9);
            }},
        {"flags",
            R"(<configuration><autostart value="2"/><autokestrom value="01"/><backup use="2"/></configuration>)",
            true,
            [](const Configuration& c) {
                // autostart with 2 is off while autokestrom with 01 is on, so these flags are on
                // only when the number reads as 1. backup use with 2 counts as on.
                EXPECT_FALSE(c.autoStart);
                EXPECT_TRUE(c.autoCheckOnStart);
                EXPECT_TRUE(c.backupEnabled);
            }},
        {"site defaults and flags", R"(<configuration><sites><site siteId="a"/><site useTarnis="-7"/>
            <other siteId="x"/></sites></configuration>)",
            true,
            [](const Configuration& c) {
                // Sites come only from elements named site, and the other child is skipped.
                // Missing attributes keep the SiteInfo defaults, and useTarnis of -7 counts as on.
                ASSERT_EQ(c.sites.size(), 2u);
                EXPECT_EQ(c.sites[0].siteFetchResult, -1);
                EXPECT_EQ(c.sites[0].adminPort, 0);
                EXPECT_EQ(c.sites[0].watchPort, 0);
                EXPECT_FALSE(c.sites[0].useTarnis);
                EXPECT_TRUE(c.sites[1].useTarnis);
            }},
        {"numbers as the runtime reads them",
            R"(<configuration><schedule type=" -1" hour="8x" minute="abc"/><connectiontimeout value="+12"/>
            </configuration>)",
            true,
            [](const Configuration& c) {
                // The leading space and the sign are accepted, and reading stops at the first
                // non-digit, so 8x gives 8. Text with no digits gives 0.
                EXPECT_EQ(c.scheduleType, -1);
                EXPECT_EQ(c.scheduleHour, 8);
                EXPECT_EQ(c.scheduleMinute, 0);
                EXPECT_EQ(c.connectionTimeout, 12);
            }},
        {"repeated elements", R"(<configuration><schedule hour="1"/><schedule hour="2"/>
            <filters><filter id="1"/><filter id="4"/></filters><filters><filter id="4"/><filter id="10001"/></filters>
            <sites><site siteId="a"/></sites><sites><site siteId="b"/></sites></configuration>)",
            true,
            [](const Configuration& c) {
                // A scalar setting takes its last occurrence. Filter ids and sites gather from
                // every filters and sites element, and the duplicate id 4 collapses in the set.
                EXPECT_EQ(c.scheduleHour, 2);
                EXPECT_EQ(c.filterIds, (std::set<i32> {1, 4, 10001}));
                ASSERT_EQ(c.sites.size(), 2u);
                EXPECT_EQ(utf8(c.sites[1].siteId), "b");
            }},
        {"root of another name", R"(<settings><retryonfail value="3"/></settings>)", true,
            [](const Configuration& c) { EXPECT_EQ(c.retryCount, 3); }},
        {"only the root's children", R"(<configuration><x><retryonfail value="3"/></x></configuration>)",
            true, [](const Configuration& c) { EXPECT_EQ(c.retryCount, 1); }},
        {"password skips line breaks", R"(<configuration><sites><site password="cG&#xD;&#xA;Fzcw=="/></sites>
            </configuration>)",
            true,
            [](const Configuration& c) {
                ASSERT_EQ(c.sites.size(), 1u);
                // The character references put CR and LF into the attribute value, and Base64
                // decoding skips them.
                EXPECT_EQ(utf8(c.sites[0].password), "pass");
            }},
        {"password ends at its first zero byte", R"(<configuration><sites><site password="YWIAY2Q="/></sites>
            </configuration>)",
            true,
            [](const Configuration& c) {
                ASSERT_EQ(c.sites.size(), 1u);
                // Only the bytes before the decoded zero byte survive, which leaves two letters.
                EXPECT_EQ(utf8(c.sites[0].password), "ab");
            }},
        {"not XML", "this is not a settings file", false,
            [](const Configuration& c) {
                // A failed parse returns false and leaves sites and filterIds empty, not the full
                // default filter, while the other values keep their defaults.
                EXPECT_TRUE(c.sites.empty());
                EXPECT_TRUE(c.filterIds.empty());
                EXPECT_EQ(c.retryCount, 1);
                EXPECT_EQ(c.scheduleMinute, 30);
            }},
        {"truncated inside the root",
            R"(<configuration><retryonfail value="2"/><schedule hour="3"/><connecti)", true,
            [](const Configuration& c) {
                // A file cut off inside the root still loads and returns true, and the settings
                // read before the break keep their values.
                EXPECT_EQ(c.retryCount, 2);
                EXPECT_EQ(c.scheduleHour, 3);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The path is never opened here, since loadFromMemory reads only the given buffer.
        ConfigurationLoader loader(std::string("/nonexistent/never-written.xml"));
        EXPECT_EQ(loader.loadFromMemory(c.xml, std::strlen(c.xml)), c.loaded);
        c.check(loader.configuration);
    }
}

TEST(AppTextsValuesTest, AnUnreadableSettingsFileIsLeftAsItIs)
{
    AppTestFolder folder;
    // The control bytes make the file unreadable as XML. The loader must leave it exactly as it
    // was, whereas a missing file is written with defaults.
    const std::string bytes = "\x01\x02 not a settings file";
    const std::string path = folder.write("config.xml", bytes);
    ConfigurationLoader loader(path);
    EXPECT_FALSE(loader.load());
    EXPECT_TRUE(loader.configuration.filterIds.empty());
    EXPECT_EQ(loader.configuration.connectionTimeout, 30);
    EXPECT_EQ(AppTestFolder::read(path), bytes);
}

TEST(AppTextsValuesTest, AFetchStoresItsRangeAndOutcomeInTheSitesItVisited)
{
    // Site c has no state and must keep its old range and result. The state under z matches no
    // site and changes nothing.
    std::vector<SiteInfo> sites(3);
    sites[0].siteId = u"a";
    sites[1].siteId = u"b";
    sites[2].siteId = u"c";
    sites[2].lastFetchBeginTime = 5;
    sites[2].lastFetchEndTime = 6;
    sites[2].siteFetchResult = 1;
    std::map<ZelString, SiteState> states;
    SiteState fetched(sites[0]);
    fetched.fetchState = 0;
    SiteState failed(sites[1]);
    failed.fetchState = 2;
    states.emplace(ZelString(u"a"), fetched);
    states.emplace(ZelString(u"b"), failed);
    states.emplace(ZelString(u"z"), fetched);
    // States are matched to sites by siteId. Each matched site gets 100 to 200 as its range, and
    // its siteFetchResult takes the state's fetchState (0 for a, 2 for b).
    updateSiteFetchResults(states, sites, 100, 200);
    EXPECT_EQ(sites[0].lastFetchBeginTime, 100);
    EXPECT_EQ(sites[0].lastFetchEndTime, 200);
    EXPECT_EQ(sites[0].siteFetchResult, 0);
    EXPECT_EQ(sites[1].siteFetchResult, 2);
    EXPECT_EQ(sites[2].lastFetchBeginTime, 5);
    EXPECT_EQ(sites[2].lastFetchEndTime, 6);
    EXPECT_EQ(sites[2].siteFetchResult, 1);
}

// ---------------------------------------------------------------------------------------------
// Setup-file import

TEST(AppTextsValuesTest, SetupFilesGiveTheirPostsAsSites)
{
    // Posts are taken only from Group elements directly under a RemoteSites element of the one
    // Site_Setup, which may sit deeper than the root. Names are exact in case, so the lower-case
    // group, post and remotesites, and the Post directly under RemoteSites, are all skipped. Every
    // RemoteSites element adds its posts.
    const char* full = R"(<Root><Wrapper><Site_Setup>
      <RemoteSites>
        <Group><Post id="1" name="One" user="u1" password="cGFzcw==" address="10.0.0.1" adminPort="8016x"
                     watchPort="8017" useTarnis="0"/>
               <Post id="2" name="Two" useTarnis="5"/></Group>
        <Group><Post id="3" useTarnis="1"/><Post id="4"/></Group>
        <Post id="direct"/>
        <group><Post id="lower-group"/></group>
      </RemoteSites>
      <RemoteSites><Group><Post id="5"/><Post/><post id="lower-post"/></Group></RemoteSites>
      <remotesites><Group><Post id="lower-sites"/></Group></remotesites>
    </Site_Setup></Wrapper></Root>)";
    MlxConfigurationLoader importer;
    std::vector<SiteInfo> sites;
    ASSERT_TRUE(importer.importSitesFromMemory(full, std::strlen(full), sites));
    std::vector<std::string> ids;
    for (const SiteInfo& s : sites)
        ids.push_back(utf8(s.siteId));
    // Six sites: ids 1 to 5 in document order, then the Post with no id, which gives an empty id.
    EXPECT_EQ(ids, (std::vector<std::string> {"1", "2", "3", "4", "5", ""}));
    ASSERT_EQ(sites.size(), 6u);
    EXPECT_EQ(utf8(sites[0].siteName), "One");
    EXPECT_EQ(utf8(sites[0].user), "u1");
    EXPECT_EQ(utf8(sites[0].password), "pass");
    EXPECT_EQ(utf8(sites[0].address), "10.0.0.1");
    // An adminPort of 8016x reads as 8016, by the same digit-prefix rule as the settings file.
    EXPECT_EQ(sites[0].adminPort, 8016);
    EXPECT_EQ(sites[0].watchPort, 8017);
    EXPECT_FALSE(sites[0].useTarnis);
    // useTarnis of 5 counts as on, and a missing attribute counts as off.
    EXPECT_TRUE(sites[1].useTarnis);
    EXPECT_TRUE(sites[2].useTarnis);
    EXPECT_FALSE(sites[3].useTarnis);
    for (const SiteInfo& s : sites) {
        EXPECT_EQ(s.siteFetchResult, -1);
        EXPECT_EQ(s.lastFetchBeginTime, 0);
    }
    EXPECT_EQ(sites[5].adminPort, 0);
    EXPECT_EQ(utf8(sites[5].siteName), "");
}

TEST(AppTextsValuesTest, SetupFilesWithoutExactlyOneSiteSetupKeepTheOldList)
{
    // Each file is refused: a Site_Setup that is itself the root, a root with no Site_Setup, two
    // Site_Setup elements, text that is not XML, and an empty file.
    const char* const files[] = {
        R"(<Site_Setup><RemoteSites><Group><Post id="n"/></Group></RemoteSites></Site_Setup>)",
        R"(<Root><Other/></Root>)",
        R"(<Root><Site_Setup><RemoteSites><Group><Post id="n"/></Group></RemoteSites></Site_Setup>
           <X><Site_Setup/></X></Root>)",
        "not xml at all",
        "",
    };
    MlxConfigurationLoader importer;
    for (const char* file : files) {
        // Every refusal must return false and leave the caller's one-site list exactly as it was.
        std::vector<SiteInfo> sites(1);
        sites[0].siteId = u"old";
        EXPECT_FALSE(importer.importSitesFromMemory(file, std::strlen(file), sites)) << file;
        ASSERT_EQ(sites.size(), 1u);
        EXPECT_EQ(utf8(sites[0].siteId), "old");
    }
    std::vector<SiteInfo> sites(1);
    // A file that cannot be opened is refused the same way, and the list is kept.
    EXPECT_FALSE(importer.importSites(ZelString(u"/nonexistent/Marlix_Setup.xml"), sites));
    EXPECT_EQ(sites.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Log databases

struct Db {
    // The database is opened read-only, so inspecting it cannot change it.
    explicit Db(const std::string& path)
    {
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~Db() { sqlite3_close(db); }
    // Returns column 0 of every row as text, and an empty list when the statement does not
    // prepare. A NULL value becomes <null> so it can be told apart from an empty string.
    std::vector<std::string> column(const char* sql)
    {
        std::vector<std::string> out;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const unsigned char* t = sqlite3_column_text(stmt, 0);
                out.emplace_back(t ? reinterpret_cast<const char*>(t) : "<null>");
            }
        // sqlite3_finalize accepts a null statement, so this line runs on every path, even after a
        // failed prepare.
        sqlite3_finalize(stmt);
        return out;
    }
    sqlite3* db = nullptr;
};

// Builds a state whose siteId and siteName are both the given name, with the given address and
// entries, ready to archive.
SiteState siteWith(const char16_t* name, const char16_t* address, std::vector<LogRecord> logs)
{
    SiteInfo info;
    info.siteId = name;
    info.siteName = name;
    info.address = address;
    SiteState state(info);
    state.logs = std::move(logs);
    return state;
}

TEST(AppTextsValuesTest, TheLogDatabaseHasItsTableAndStoresZeroEndedTexts)
{
    AppTestFolder folder;
    const std::string path = folder.file("logs.db");
    {
        // The inner scope destroys the archiver before the read-only handle opens the same file.
        SqliteArchiver archiver {ZelString(path)};
        ASSERT_TRUE(archiver.open());
        EXPECT_TRUE(archiver.archive(siteWith(u"North", u"10.0.0.1",
            {{0, 10001, u"Disk 1", 1297100000, {}, {}}, {1, 3, u"", 1297100001, {}, {}}})));
        EXPECT_TRUE(archiver.archive(siteWith(u"Empty", u"h", {})));
        EXPECT_TRUE(archiver.archive(siteWith(u"S\u00FCd", u"h2", {{1, 19, u"x", -5, {}, {}}})));
        archiver.close();
    }
    Db db(path);
    EXPECT_EQ(db.column("SELECT sql FROM sqlite_master WHERE type='table' AND name='logs'"),
        (std::vector<std::string> {
            "CREATE TABLE logs (num INTEGER PRIMARY KEY AUTOINCREMENT, id INTEGER NOT NULL, "
            "time INTEGER, data CHARACTER(32), sitename CHARACTER(64), address "
            "CHARACTER(64))"}));
    // hex shows every stored byte. Each text column holds the UTF-8 bytes plus one trailing zero,
    // so an empty text is the single byte 00, and the time of -5 is stored unchanged.
    EXPECT_EQ(
        db.column("SELECT num || '|' || id || '|' || time || '|' || hex(data) || '|' || hex(sitename) || '|' "
                  "|| hex(address) FROM logs ORDER BY num"),
        (std::vector<std::string> {"1|10001|1297100000|4469736B203100|4E6F72746800|31302E302E302E3100",
            "2|3|1297100001|00|4E6F72746800|31302E302E302E3100", "3|19|-5|7800|53C3BC6400|683200"}));
}

TEST(AppTextsValuesTest, QueriesAreBuiltFromTheFilter)
{
    struct Case {
        i32 logId;
        std::time_t from;
        std::time_t to;
        i32 limit;
        bool countOnly;
        const char* sql;
    };
    // Time bounds are added only when both from and to are non-zero. A logId of -1 means any id,
    // -2 means ids of 10000 and up, -3 means ids below 10000, and any other value, 0 included, an
    // exact match. A limit of 0 adds nothing. The doubled spaces are part of the exact text.
    const Case cases[] = {
        {-1, 0, 0, 0, true, "SELECT COUNT(*) FROM logs"},
        {-1, 0, 0, 0, false, "SELECT * FROM logs"},
        {-1, 100, 0, 0, true, "SELECT COUNT(*) FROM logs"},
        {-1, 0, 200, 0, false, "SELECT * FROM logs"},
        {10001, 0, 0, 0, true, "SELECT COUNT(*) FROM logs WHERE  id=10001 "},
        {10001, 100, 200, 50000, false,
            "SELECT * FROM logs WHERE time>=100 AND time<=200  AND id=10001  LIMIT 50000 "},
        {-1, 100, 200, 0, true, "SELECT COUNT(*) FROM logs WHERE time>=100 AND time<=200 "},
        {-1, 0, 0, 7, false, "SELECT * FROM logs LIMIT 7 "},
        {-2, 0, 0, 0, true, "SELECT COUNT(*) FROM logs WHERE  id>=10000 "},
        {-3, 0, 0, 0, true, "SELECT COUNT(*) FROM logs WHERE  id<10000 "},
        {-3, 1, 2, 0, false, "SELECT * FROM logs WHERE time>=1 AND time<=2  AND id<10000 "},
        {0, 0, 0, 0, true, "SELECT COUNT(*) FROM logs WHERE  id=0 "},
    };
    // buildQuery works without an open database, and this file is never opened here.
    SqliteArchiver archiver(ZelString(u"unused.db"));
    for (const Case& c : cases) {
        LogQueryFilter filter;
        filter.logId = c.logId;
        filter.fromTime = c.from;
        filter.toTime = c.to;
        filter.limit = c.limit;
        EXPECT_EQ(utf8(archiver.buildQuery(filter, c.countOnly)), c.sql);
    }
    // The typed site name is a bound parameter, never text of the statement.
    LogQueryFilter named;
    named.siteName = u"O'Brien";
    const std::string sql = utf8(archiver.buildQuery(named, true));
    EXPECT_EQ(sql.rfind("SELECT COUNT(*) FROM logs WHERE  sitename LIKE ", 0), 0u) << sql;
    EXPECT_EQ(sql.find("Brien"), std::string::npos) << sql;
    EXPECT_NE(sql.find('?'), std::string::npos) << sql;
    // With a log id as well, the id clause is joined to the site clause with AND.
    named.logId = 4;
    const std::string joined = utf8(archiver.buildQuery(named, true));
    EXPECT_NE(joined.find(" AND id=4 "), std::string::npos) << joined;
}

TEST(AppTextsValuesTest, CountsAndRecordsFollowTheFilter)
{
    AppTestFolder folder;
    SqliteArchiver archiver(ZelString(folder.file("logs.db")));
    // count gives -1 both before open and after open while the logs table does not yet exist;
    // after the archive calls below it counts rows.
    EXPECT_EQ(archiver.count(LogQueryFilter {}), -1) << "not open";
    ASSERT_TRUE(archiver.open());
    EXPECT_EQ(archiver.count(LogQueryFilter {}), -1) << "no table yet";
    archiver.archive(siteWith(u"O'Brien", u"a", {{1, 9999, u"e", 10, {}, {}}}));
    archiver.archive(siteWith(u"50%_x", u"b", {{0, 10000, u"s", 20, {}, {}}}));
    archiver.archive(siteWith(u"500 xx", u"c", {{1, 1, u"e", 30, {}, {}}}));
    archiver.archive(siteWith(u"back\\slash", u"e", {{1, 2, u"e", 50, {}, {}}}));
    // The 40-character name and text are longer than the 32 characters kept, and they read back
    // cut to 32.
    archiver.archive(siteWith(u"0123456789012345678901234567890123456789", u"d",
        {{1, -5, u"0123456789012345678901234567890123456789", 40, {}, {}}}));

    struct Case {
        i32 logId;
        const char16_t* site;
        std::time_t from;
        std::time_t to;
        i32 count;
    };
    // Site names match as substrings, with %, _ and backslash taken literally: 50%_ does not match
    // 500 xx, % matches only 50%_x, and k\s matches only back\slash. 0 appears in three names. A
    // to of 0 drops the time bound, which gives 5.
    const Case cases[] = {
        {-1, u"", 0, 0, 5},
        {-1, u"k\\s", 0, 0, 1},
        {-1, u"k\\", 0, 0, 1},
        {-1, u"ks", 0, 0, 0},
        {-1, u"O'Brien", 0, 0, 1},
        {-1, u"50%_", 0, 0, 1},
        {-1, u"%", 0, 0, 1},
        {-1, u"0", 0, 0, 3},
        {-2, u"", 0, 0, 1},
        {-3, u"", 0, 0, 4},
        {9999, u"", 0, 0, 1},
        {-1, u"", 20, 30, 2},
        {-1, u"", 20, 0, 5},
        {1, u"0", 0, 0, 1},
    };
    for (const Case& c : cases) {
        LogQueryFilter filter;
        filter.logId = c.logId;
        filter.siteName = c.site;
        filter.fromTime = c.from;
        filter.toTime = c.to;
        EXPECT_EQ(archiver.count(filter), c.count) << c.logId << " " << utf8(ZelString(c.site));
    }

    std::vector<LogRecord> records;
    ASSERT_TRUE(archiver.queryRecords(LogQueryFilter {}, records));
    ASSERT_EQ(records.size(), 5u);
    std::map<i32, LogRecord> byId;
    for (const LogRecord& r : records)
        byId[r.id] = r;
    // Kind is derived from the id when a record is read back: ids below 10000 read as events (kind
    // 1), so 9999 and 1 are events and 10000 is a system entry.
    EXPECT_EQ(byId[9999].kind, 1);
    EXPECT_EQ(byId[10000].kind, 0);
    EXPECT_EQ(byId[1].kind, 1);
    // A negative id read as unsigned is far above 10000.
    EXPECT_EQ(byId[-5].kind, 0);
    EXPECT_EQ(byId[10000].time, 20);
    EXPECT_EQ(utf8(byId[9999].siteName), "O'Brien");
    EXPECT_EQ(utf8(byId[9999].address), "a");
    EXPECT_EQ(utf8(byId[-5].text), "01234567890123456789012345678901");
    EXPECT_EQ(utf8(byId[-5].siteName), "01234567890123456789012345678901");

    // A limit of 2 caps queryRecords at two of the five rows.
    LogQueryFilter limited;
    limited.limit = 2;
    records.clear();
    ASSERT_TRUE(archiver.queryRecords(limited, records));
    EXPECT_EQ(records.size(), 2u);
}

TEST(AppTextsValuesTest, AFileThatIsNoDatabaseStoresAndCountsNothing)
{
    AppTestFolder folder;
    // 200 bytes of one letter are not a database. archive fails, count gives -1, and the file
    // keeps every byte.
    const std::string text = std::string(200, 'z');
    const std::string path = folder.write("other.db", text);
    SqliteArchiver archiver {ZelString(path)};
    archiver.open();
    EXPECT_FALSE(archiver.archive(siteWith(u"a", u"b", {{0, 10001, u"x", 1, {}, {}}})));
    EXPECT_EQ(archiver.count(LogQueryFilter {}), -1);
    archiver.close();
    EXPECT_EQ(AppTestFolder::read(path), text);

    // A database chosen from elsewhere is only read: a missing one is not created.
    SqliteArchiver chosen(ZelString(folder.file("missing.db")), SqliteArchiver::OpenMode::ReadOnly);
    // ReadOnly mode does not create a missing file, so open fails and nothing appears on disk.
    EXPECT_FALSE(chosen.open());
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing.db")));
}

TEST(AppTextsValuesTest, BackupDatabasesAreNamedAfterTheFetch)
{
    useFixedZone();
    const std::time_t now = localTime(2011, 2, 8, 7, 5, 9);
    struct Case {
        bool manual;
        i32 scheduleType;
        const char16_t* folder;
        const char* path;
    };
    // A manual fetch always gets M with date and time. A scheduled one gets S, and drops the time
    // only when scheduleType is 0. Colons become semicolons in the name, and an empty folder gives
    // a bare file name.
    const Case cases[] = {
        {true, 1, u"", "M02-08-2011 07;05;09.db"},
        {true, 0, u"", "M02-08-2011 07;05;09.db"},
        {false, 1, u"", "S02-08-2011 07;05;09.db"},
        {false, 0, u"", "S02-08-2011.db"},
        {true, 1, u"/var/backups", "/var/backups/M02-08-2011 07;05;09.db"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8(backupDatabasePath(now, c.manual, c.scheduleType, ZelString(c.folder))), c.path);
}

TEST(AppTextsValuesTest, CsvExportsHaveTheirHeaderAndRows)
{
    useFixedZone();
    AppTestFolder folder;
    const std::time_t now = localTime(2011, 2, 8, 7, 5, 9);
    // Each open of the file writes the header again before its rows, as the doubled expectation
    // shows.
    const std::string header
        = "Log Type (System/Event),Site Name,Site Address,Event Name,Event Info,Occur Time\r\n";
    for (int round = 0; round < 2; ++round) {
        // The clock function fixes the file name, so both rounds open the same file, and the
        // second round appends to it.
        CsvArchiver csv(folder.path(), [now] { return now; });
        ASSERT_TRUE(csv.open());
        EXPECT_EQ(csv.filePath(), folder.file("02-08-2011 07;05;09.csv"));
        // Built from (site name, site address, log type, event name, event info, occur time).
        csv.writeRow(CsvExportRow(
            u"North, gate", u"10.0.0.1", u"System", u"Disk Bad", u"a,b\r\nc", u"02-08-2011 07:05:09"));
        csv.writeRow(CsvExportRow(u"S\u00FCd", u"h", u"Event", u"Motion Detection", u"", u"x"));
        csv.close();
    }
    // Commas inside fields become periods, and CR and LF each become one space, so no quoting is
    // needed. The file order is log type, site name, address, event name, info, time, which
    // differs from the constructor's order.
    const std::string rows = "System,North. gate,10.0.0.1,Disk Bad,a.b  c,02-08-2011 07:05:09\r\n"
                             "Event,S\xC3\xBC"
                             "d,h,Motion Detection,,x\r\n";
    EXPECT_EQ(AppTestFolder::read(folder.file("02-08-2011 07;05;09.csv")), header + rows + header + rows);
}

TEST(AppTextsValuesTest, ASiteWrittenAsCsvGivesOneLinePerEntry)
{
    useFixedZone();
    AppTestFolder folder;
    const std::time_t t = localTime(2011, 2, 8, 7, 5, 9);
    CsvArchiver writer(folder.path(), [t] { return t; });
    ASSERT_TRUE(writer.open());
    const std::string path = writer.filePath();
    // archive writes a four-column line per entry: log kind, event-type name, text and formatted
    // time. The name is empty for the system entry and Motion for event type 3.
    EXPECT_TRUE(
        writer.archive(siteWith(u"N", u"h", {{0, 10001, u"boot", t, {}, {}}, {1, 3, u"CAM 2", t, {}, {}}})));
    writer.close();
    // A stream of its own on the archiver's file: the entries replace what the file held.
    EXPECT_EQ(AppTestFolder::read(path),
        "System Log,,boot,02-08-2011 07:05:09\r\nEvent Log,Motion,CAM 2,02-08-2011 07:05:09\r\n");
}

// ---------------------------------------------------------------------------------------------
// Scheduler

std::tm brokenDown(std::time_t t)
{
    // Turns a time into local calendar fields, the form decideScheduledFetch takes for both the
    // current time and the last run.
    std::tm tm {};
    localtime_r(&t, &tm);
    return tm;
}

TEST(AppTextsValuesTest, TheSchedulerFiresOncePerDayOrHourForTheRangeBefore)
{
    useFixedZone();
    // A zeroed tm stands for no earlier run.
    const std::tm never {};
    struct Case {
        const char* what;
        i32 type;
        std::time_t now;
        std::tm lastRun;
        bool due;
        std::time_t from;
        std::time_t to;
    };
    // Daily (type 0) is due at hour 7, minute 30, at most once per calendar day, and covers the 24
    // hours ending at 07:30:00. Hourly (type 1) is due at minute 30 of any hour, once per hour,
    // and covers the hour before. Seconds are dropped from both ends. With no earlier run, hourly
    // is not due in the midnight hour. Other types are never due.
    const Case cases[] = {
        {"daily at its minute", 0, localTime(2011, 2, 8, 7, 30, 12), never, true,
            localTime(2011, 2, 7, 7, 30, 0), localTime(2011, 2, 8, 7, 30, 0)},
        {"daily across a month", 0, localTime(2011, 3, 1, 7, 30, 0),
            brokenDown(localTime(2011, 2, 28, 7, 30, 5)), true, localTime(2011, 2, 28, 7, 30, 0),
            localTime(2011, 3, 1, 7, 30, 0)},
        {"daily again the same day", 0, localTime(2011, 2, 8, 7, 30, 40),
            brokenDown(localTime(2011, 2, 8, 7, 30, 12)), false, 0, 0},
        {"daily the minute after", 0, localTime(2011, 2, 8, 7, 31, 0), never, false, 0, 0},
        {"daily another hour", 0, localTime(2011, 2, 8, 8, 30, 0), never, false, 0, 0},
        {"hourly at its minute", 1, localTime(2011, 2, 8, 9, 30, 12),
            brokenDown(localTime(2011, 2, 8, 8, 30, 1)), true, localTime(2011, 2, 8, 8, 30, 0),
            localTime(2011, 2, 8, 9, 30, 0)},
        {"hourly, first run", 1, localTime(2011, 2, 8, 7, 30, 0), never, true,
            localTime(2011, 2, 8, 6, 30, 0), localTime(2011, 2, 8, 7, 30, 0)},
        {"hourly in the midnight hour before a first run", 1, localTime(2011, 2, 8, 0, 30, 0), never, false,
            0, 0},
        {"hourly at midnight after a run", 1, localTime(2011, 2, 8, 0, 30, 0),
            brokenDown(localTime(2011, 2, 7, 23, 30, 0)), true, localTime(2011, 2, 7, 23, 30, 0),
            localTime(2011, 2, 8, 0, 30, 0)},
        {"hourly again the same hour", 1, localTime(2011, 2, 8, 7, 30, 50),
            brokenDown(localTime(2011, 2, 8, 7, 30, 0)), false, 0, 0},
        {"hourly another minute", 1, localTime(2011, 2, 8, 7, 35, 0), never, false, 0, 0},
        {"another type", 2, localTime(2011, 2, 8, 7, 30, 0), never, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Hour 7 and minute 30 for every case; the hour matters only to the daily type.
        const FetchSchedule schedule {c.type, 7, 30};
        const ScheduledFetchDecision d = decideScheduledFetch(brokenDown(c.now), schedule, c.lastRun);
        EXPECT_EQ(d.due, c.due);
        if (c.due) {
            EXPECT_EQ(d.from, c.from);
            EXPECT_EQ(d.to, c.to);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Health grid

std::shared_ptr<ZelRemoteStatus_VideoServer> healthStatus()
{
    // A video-server status built with a null argument; each test fills its lists.
    return std::make_shared<ZelRemoteStatus_VideoServer>(nullptr);
}

TEST(AppTextsValuesTest, HealthCellsShowOnOffOrNotConfigured)
{
    // Cell value 0 shows Off, 1 shows On and 2 shows x.
    EXPECT_EQ(std::u16string(HealthPageModel::cellText(0)), u"Off");
    EXPECT_EQ(std::u16string(HealthPageModel::cellText(1)), u"On");
    EXPECT_EQ(std::u16string(HealthPageModel::cellText(2)), u"x");

    auto status = healthStatus();
    // One value per camera in each list; 100, 3 and 2 are neither 0 nor 1.
    status->_alarmIn = {1, 0, 2, 1, 100};
    status->_motion = {0, 1, 100, 3};
    status->_videoLoss = {0, 1, 2, 100};
    status->_videoBlind = {1, 1};
    HealthPageModel page;
    SiteInfo info;
    info.siteName = u"North";
    page.showSiteStatus(SiteState(info), status, 4);
    EXPECT_EQ(utf8(page.siteText()), "Current Site : North");
    EXPECT_TRUE(page.hasStatus());
    // Rows 1-4 by column: A-In, Mo, VLoss (inverted), VBlind (shorter list: "x").
    const i32 expected[4][4] = {{1, 0, 1, 1}, {0, 1, 0, 1}, {2, 2, 0, 2}, {1, 2, 0, 2}};
    for (i32 row = 1; row <= 4; ++row)
        for (i32 column = 1; column <= 4; ++column)
            EXPECT_EQ(page.cellValue(row, column), expected[row - 1][column - 1]) << row << "," << column;
    // Rows past the channel count of 4 are HealthCellEmpty, not 2.
    for (i32 row = 5; row <= 16; ++row)
        for (i32 column = 1; column <= 4; ++column)
            EXPECT_EQ(page.cellValue(row, column), HealthCellEmpty) << row;
}

TEST(AppTextsValuesTest, HealthCellsBeforeAStatusOrWithoutOneAreNotConfigured)
{
    // Before any status there are 16 rows, and every cell shows 2.
    HealthPageModel page;
    EXPECT_FALSE(page.hasStatus());
    EXPECT_EQ(page.channelCount(), 16);
    EXPECT_EQ(utf8(page.siteText()), "");
    for (i32 row = 1; row <= 16; ++row)
        for (i32 column = 1; column <= 4; ++column)
            EXPECT_EQ(page.cellValue(row, column), 2);

    SiteInfo info;
    info.siteName = u"S";
    // A null status with 2 channels: cells within the count show 2, and rows past it are empty.
    page.showSiteStatus(SiteState(info), nullptr, 2);
    EXPECT_EQ(page.cellValue(1, 3), 2);
    EXPECT_EQ(page.cellValue(2, 1), 2);
    EXPECT_EQ(page.cellValue(3, 1), HealthCellEmpty);

    auto wide = healthStatus();
    wide->_videoLoss.assign(20, 0);
    // 20 channels are more than the 16 rows, so the grid stops at row 16. There, video loss of 0
    // shows 1, and the empty alarm list gives 2.
    page.showSiteStatus(SiteState(info), wide, 20);
    EXPECT_EQ(page.cellValue(16, 3), 1);
    EXPECT_EQ(page.cellValue(16, 1), 2);
}

// ---------------------------------------------------------------------------------------------
// Operation-log lines and requests of a fetch

class FetchTextsTest : public ::testing::Test {
protected:
    // Builds the controller over the fake admin client, name service, UI queue and clock, with its
    // files in the test folder. The short timings keep health polling and shutdown fast. The clock
    // and the view's range fix what a fetch requests.
    void SetUp() override
    {
        useFixedZone();
        controller
            = std::make_unique<KestromController>(KestromController::Ports {admin, names, ui, clock,
                                                      AppFolders {folder.path(), folder.file("config.xml")}},
                view);
        KestromController::Timing timing;
        timing.healthPoll = 5ms;
        timing.healthBusyPoll = 5ms;
        timing.healthRetickMs = 50;
        timing.healthPauseBeforeFetch = 0ms;
        timing.destroyPause = 0ms;
        controller->setTiming(timing);
        controller->start();
        clock.set(1297160000);
        view.rangeFrom = 1297100000;
        view.rangeTo = 1297150000;
    }
    // Shuts down first, then runs pending UI work, so queued callbacks finish before the
    // controller is destroyed.
    void TearDown() override
    {
        controller->shutdown();
        ui.runPending();
        controller.reset();
    }
    void configure(const std::vector<SiteInfo>& sites, const std::set<i32>& ids, i32 retryCount)
    {
        // Holds the loader's lock while the shared configuration is edited. The view gets the same
        // sites and ids.
        std::lock_guard lock(controller->configLoader().lock());
        Configuration& c = controller->configLoader().configuration;
        c.sites = sites;
        c.filterIds = ids;
        c.retryCount = retryCount;
        c.nameServiceHost = u"ns.test";
        view.sites = sites;
        view.ids = ids;
    }
    // Posts RetrieveNow and runs UI work until the Done. line appears, returning what drainUntil
    // reports.
    bool fetch()
    {
        controller->handleMessage(AppMessage::RetrieveNow, 0);
        return ui.drainUntil([&] { return view.hasLine("Done."); });
    }
    // Keeps every operation-log line containing the text, in the order shown.
    std::vector<std::string> linesWith(const std::string& text) const
    {
        std::vector<std::string> out;
        for (const std::string& line : view.lines)
            if (line.find(text) != std::string::npos)
                out.push_back(line);
        return out;
    }
    // Every site gets the same user, password and ports; only the id, name, address and
    // name-service flag vary.
    static SiteInfo site(
        const char16_t* id, const char16_t* name, const char16_t* address, bool tarnis = false)
    {
        SiteInfo s;
        s.siteId = id;
        s.siteName = name;
        s.address = address;
        s.user = u"admin";
        s.password = u"secret";
        s.adminPort = 7658;
        s.watchPort = 8016;
        s.useTarnis = tarnis;
        return s;
    }

    AppTestFolder folder;
    TestUiQueue ui;
    RecordingView view;
    FakeAdminClient admin;
    FakeNameService names;
    TestClock clock;
    std::unique_ptr<KestromController> controller;
};

TEST_F(FetchTextsTest, AFetchedSiteReportsEachStepInItsOwnWords)
{
    RecorderScript script;
    const u32 t1 = packTime(11, 2, 8, 7, 0, 0);
    const u32 t2 = packTime(11, 2, 8, 7, 1, 0);
    // Type 99 would become id 10099, which is not in the filter, so it is not stored. Type 1 and
    // type 102 become 10001 and 10102, which are kept.
    script.systemPages
        = {{systemRecord(t1, 1, "boot"), systemRecord(t1, 99, "dropped")}, {systemRecord(t2, 102, "admin")}};
    script.eventPages = {{eventRecord(t1, 12, "")}};
    // The disk event's data: storage kind 3 and disk number 0.
    script.eventPages[0][0].text[0] = 3;
    admin.script("10.0.0.1", script);
    configure({site(u"1", u"North", u"10.0.0.1")}, {10001, 10102, 12, 4}, 1);
    ASSERT_TRUE(fetch());

    const std::vector<std::string> expected = {"Connected to [North:10.0.0.1]\n",
        "Requesting system logs from North...", "Requesting system logs from North...",
        "Requesting system logs from North...", "Requesting event logs from North...",
        "Requesting event logs from North...", "Fetching logs from [North:10.0.0.1] finished", "Done."};
    // One line per request: system pages 1, 2 and the repeat of 2 that ends the system log, then
    // event page 1 and its repeat.
    EXPECT_EQ(view.lines, expected);
    // No operation-log line may contain the password.
    for (const std::string& line : view.lines)
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;

    admin.inspect([&] {
        ASSERT_GE(admin.systemRequests.size(), 2u);
        // The first request of each log carries the view's range with values 0 and 1. The
        // following request has no range and values 1 and 0.
        const auto& first = admin.systemRequests[0];
        EXPECT_EQ(first.from, 1297100000);
        EXPECT_EQ(first.to, 1297150000);
        EXPECT_EQ(first.valueA, 0u);
        EXPECT_EQ(first.valueB, 1u);
        EXPECT_EQ(first.flag, 0u);
        const auto& next = admin.systemRequests[1];
        EXPECT_EQ(next.from, 0);
        EXPECT_EQ(next.to, 0);
        EXPECT_EQ(next.valueA, 1u);
        EXPECT_EQ(next.valueB, 0u);
        EXPECT_EQ(next.flag, 0u);
        ASSERT_GE(admin.eventRequests.size(), 1u);
        EXPECT_EQ(admin.eventRequests[0].from, 1297100000);
        EXPECT_EQ(admin.eventRequests[0].valueA, 0u);
        EXPECT_EQ(admin.eventRequests[0].valueB, 1u);
        // The event request lists the filter ids below 10000 in ascending order, and the following
        // request lists none.
        EXPECT_EQ(admin.eventTypes[0], (std::vector<u16> {4, 12}));
        if (admin.eventRequests.size() > 1) {
            EXPECT_EQ(admin.eventRequests[1].from, 0);
            EXPECT_EQ(admin.eventRequests[1].valueA, 1u);
            EXPECT_EQ(admin.eventRequests[1].valueB, 0u);
            EXPECT_TRUE(admin.eventTypes[1].empty());
        }
        ASSERT_EQ(admin.connectInfos.size(), 1u);
        const RemoteSiteInfo& info = admin.connectInfos[0];
        // These connect fields are the same whatever the site is called or configured with, apart
        // from host, user, password and ports.
        EXPECT_EQ(utf8(info._name), "Remote Site");
        EXPECT_EQ(utf8(info._host), "10.0.0.1");
        EXPECT_EQ(utf8(info._user), "admin");
        EXPECT_EQ(utf8(info._password), "secret");
        EXPECT_EQ(info._adminPort, 7658u);
        EXPECT_EQ(info._watchPort, 8016u);
        EXPECT_EQ(info._nameServicePort, 10088u);
        EXPECT_EQ(info._alternatePort, 8300u);
        EXPECT_EQ(info._optionWord, 1);
        EXPECT_EQ(info._versionInfo._type, 6);
        EXPECT_EQ(info._versionInfo._model, 22000);
        EXPECT_EQ(utf8(info._versionInfo._version), "0100");
        EXPECT_EQ(info._versionInfo._oem, 0);
        EXPECT_EQ(info._optionByte1, 0);
        EXPECT_EQ(info._optionByte2, 0);
        EXPECT_EQ(info._optionByte3, 0);
        EXPECT_EQ(info._connectOption, 0);
        // The built-in default host, not the configured one.
        EXPECT_EQ(info._nameServiceHost, Configuration::defaultNameServiceHost());
    });

    // Stored: the kept ids only, with the disk event's text made from its data.
    Db db(folder.file("logs.db"));
    // Only the filtered ids are stored. The disk event's text is built from its data as the kind
    // name and disk number plus one.
    EXPECT_EQ(db.column("SELECT id || ':' || CAST(data AS TEXT) FROM logs ORDER BY id"),
        (std::vector<std::string> {"12:USB 1", "10001:boot", "10102:admin"}));
    const Configuration saved = [&] {
        ConfigurationLoader loader(folder.file("config.xml"));
        loader.load();
        return loader.configuration;
    }();
    const std::string xml = AppTestFolder::read(folder.file("config.xml"));
    EXPECT_EQ(xml.find("secret"), std::string::npos);
    EXPECT_NE(xml.find("password=\"c2VjcmV0\""), std::string::npos);
    // 3 is a manual fetch where every site succeeded. The site's saved range is the view's range,
    // and its result is 0.
    EXPECT_EQ(saved.lastFetchResult, 3);
    EXPECT_EQ(saved.lastSucceeded, 1);
    EXPECT_EQ(saved.lastFailed, 0);
    ASSERT_EQ(saved.sites.size(), 1u);
    EXPECT_EQ(saved.sites[0].siteFetchResult, 0);
    EXPECT_EQ(saved.sites[0].lastFetchBeginTime, 1297100000);
    EXPECT_EQ(saved.sites[0].lastFetchEndTime, 1297150000);
}

TEST_F(FetchTextsTest, FailuresAreReportedWithTheirReasonAndAttemptCount)
{
    RecorderScript dropping;
    // East drops five sessions with reason 12 and the retry count is 2, so two attempts are made.
    // West refuses the connection. Far goes through the name service, which has no answer for it.
    dropping.failingSessions = 5;
    dropping.failReason = 12;
    dropping.systemPages = {{systemRecord(packTime(11, 2, 8, 7, 0, 0), 1, "boot")}};
    admin.script("10.0.0.2", dropping);
    RecorderScript refusing;
    refusing.refuseConnect = true;
    admin.script("10.0.0.3", refusing);
    configure({site(u"2", u"East", u"10.0.0.2"), site(u"3", u"West", u"10.0.0.3"),
                  site(u"4", u"Far", u"unknown-recorder", true)},
        {10001}, 2);
    ASSERT_TRUE(fetch());

    // Each failed attempt prints its running count and the reason's text from the disconnect
    // table.
    EXPECT_EQ(linesWith("Connection to [East:10.0.0.2] failed"),
        (std::vector<std::string> {
            "Connection to [East:10.0.0.2] failed 1 times (reason : Nework is unreachable)",
            "Connection to [East:10.0.0.2] failed 2 times (reason : Nework is unreachable)"}));
    EXPECT_EQ(linesWith("Cannot establish connection to West"),
        (std::vector<std::string> {"Cannot establish connection to West [10.0.0.3]. (using TARNIS : No)"}));
    EXPECT_EQ(linesWith("Cannot establish connection to Far"),
        (std::vector<std::string> {
            "Cannot establish connection to Far [unknown-recorder]. (using TARNIS : Yes)"}));
    EXPECT_EQ(admin.connectCount("10.0.0.2"), 2);
    EXPECT_EQ(admin.connectCount("10.0.0.3"), 1);

    ConfigurationLoader loader(folder.file("config.xml"));
    loader.load();
    const Configuration& saved = loader.configuration;
    // 2 is a manual fetch with failures. All three sites count as failed, and each saved site gets
    // result 2.
    EXPECT_EQ(saved.lastFetchResult, 2);
    EXPECT_EQ(saved.lastFailed, 3);
    EXPECT_EQ(saved.lastSucceeded, 0);
    for (const SiteInfo& s : saved.sites)
        EXPECT_EQ(s.siteFetchResult, 2) << utf8(s.siteId);
}

TEST_F(FetchTextsTest, ARetryCountOfZeroStillMakesOneAttempt)
{
    RecorderScript dropping;
    dropping.failingSessions = 5;
    dropping.failReason = 4;
    admin.script("10.0.0.2", dropping);
    // A retry count of 0 still makes one attempt, and only one failure line is printed.
    configure({site(u"2", u"East", u"10.0.0.2")}, {10001}, 0);
    ASSERT_TRUE(fetch());
    EXPECT_EQ(admin.connectCount("10.0.0.2"), 1);
    EXPECT_EQ(linesWith("failed"),
        (std::vector<std::string> {
            "Connection to [East:10.0.0.2] failed 1 times (reason : Invalid user or password)"}));
}

TEST_F(FetchTextsTest, TheAdminClientIsOpenedWithTheSettingsTimeoutInMilliseconds)
{
    admin.inspect([&] {
        ASSERT_EQ(admin.openArgs.size(), 4u);
        EXPECT_EQ(admin.openArgs[0], 16);
        // No callback channels: nothing reads the callback queue (a decision of its issue).
        EXPECT_EQ(admin.openArgs[1], 0);
        EXPECT_EQ(admin.openArgs[2], 8201);
        // The last argument is the 30-second default timeout in milliseconds.
        EXPECT_EQ(admin.openArgs[3], 30000);
    });
}

TEST_F(FetchTextsTest, CancellingShowsItsPopupAndStoresTheCanceledResult)
{
    configure({site(u"1", u"Far", u"held-recorder", true)}, {10001}, 1);
    // Holding the lookup keeps the fetch inside its name-service query until it is released, so
    // the cancel arrives mid-fetch.
    names.hold("held-recorder");
    controller->handleMessage(AppMessage::RetrieveNow, 0);
    ASSERT_TRUE(names.waitForQuery("held-recorder"));
    controller->handleMessage(AppMessage::CancelFetch, 0);
    names.release("held-recorder");
    ASSERT_TRUE(
        ui.drainUntil([&] { return controller->queryOperationState() == Idle && view.pagesEnabled; }));
    ASSERT_FALSE(view.popups.empty());
    EXPECT_EQ(view.popups.front(), "Canceling ongoing operations... Please wait...");
    ConfigurationLoader loader(folder.file("config.xml"));
    loader.load();
    EXPECT_EQ(loader.configuration.lastFetchResult, 1);
}

TEST_F(FetchTextsTest, ClosingDuringAFetchShowsItsOwnPopup)
{
    configure({site(u"1", u"Far", u"held-recorder", true)}, {10001}, 1);
    names.hold("held-recorder");
    controller->handleMessage(AppMessage::RetrieveNow, 0);
    ASSERT_TRUE(names.waitForQuery("held-recorder"));
    controller->requestClose();
    names.release("held-recorder");
    ui.runPending();
    ASSERT_FALSE(view.popups.empty());
    EXPECT_EQ(view.popups.front(), "Canceling ongong operations... Please wait...");
}

TEST_F(FetchTextsTest, StoppingTheHealthCheckSaysSoForTwoSeconds)
{
    // Starting and then at once stopping polling shows one popup, which hides itself after 2000
    // ms.
    controller->setHealthPolling(true, false);
    controller->setHealthPolling(false, false);
    ui.runPending();
    ASSERT_EQ(view.popups.size(), 1u);
    EXPECT_EQ(view.popups[0], "Health check is being stopped");
    EXPECT_EQ(view.popupAutoHide[0], 2000);
}

TEST_F(FetchTextsTest, APeerWithoutLogAccessIsFetchedWithNoEntriesAndNoRequest)
{
    RecorderScript noAccess;
    // A peer without log access and a peer that is not a video server are both counted as fetched,
    // with no log request sent.
    noAccess.logAccess = false;
    noAccess.systemPages = {{systemRecord(packTime(11, 2, 8, 7, 0, 0), 1, "boot")}};
    admin.script("10.0.0.7", noAccess);
    RecorderScript keyboard;
    keyboard.videoServer = false;
    admin.script("10.0.0.8", keyboard);
    configure({site(u"7", u"Locked", u"10.0.0.7"), site(u"8", u"Keys", u"10.0.0.8")}, {10001}, 1);
    ASSERT_TRUE(fetch());
    EXPECT_TRUE(linesWith("Requesting").empty());
    EXPECT_EQ(linesWith("Connected to"),
        (std::vector<std::string> {"Connected to [Locked:10.0.0.7]\n", "Connected to [Keys:10.0.0.8]\n"}))
        << "in connection order";
    EXPECT_EQ(linesWith("Fetching logs from").size(), 2u);
    ConfigurationLoader loader(folder.file("config.xml"));
    loader.load();
    EXPECT_EQ(loader.configuration.lastFetchResult, 3);
    EXPECT_EQ(loader.configuration.lastSucceeded, 2);
}

TEST_F(FetchTextsTest, HealthVisitsShowEachSitesStatusInTurnWithoutOperationLogLines)
{
    RecorderScript a;
    // An 8-camera video server, a 4-camera peer whose status is the base ZelRemoteStatus type, and
    // a peer that is not a video server; the visits wrap back to the first.
    a.cameras = 8;
    a.status = std::make_shared<ZelRemoteStatus_VideoServer>(nullptr);
    admin.script("10.0.1.1", a);
    RecorderScript b;
    b.cameras = 4;
    b.status = std::make_shared<ZelRemoteStatus>();
    admin.script("10.0.1.2", b);
    RecorderScript c;
    c.videoServer = false;
    c.status = std::make_shared<ZelRemoteStatus_VideoServer>(nullptr);
    admin.script("10.0.1.3", c);
    configure({site(u"a", u"A", u"10.0.1.1"), site(u"b", u"B", u"10.0.1.2"), site(u"c", u"C", u"10.0.1.3")},
        {10001}, 1);
    controller->setHealthPolling(true, false);
    ASSERT_TRUE(ui.drainUntil([&] { return view.statusVisits.size() >= 4; }));
    controller->setHealthPolling(false, false);
    ui.runPending();
    EXPECT_EQ(std::vector<std::string>(view.statusVisits.begin(), view.statusVisits.begin() + 4),
        (std::vector<std::string> {"a", "b", "c", "a"}));
    // Channel counts are the cameras, and 0 for the peer that is not a video server. statusPresent
    // is false where the status is not a video-server status.
    EXPECT_EQ(std::vector<i32>(view.statusChannels.begin(), view.statusChannels.begin() + 3),
        (std::vector<i32> {8, 4, 0}));
    EXPECT_EQ(std::vector<bool>(view.statusPresent.begin(), view.statusPresent.begin() + 3),
        (std::vector<bool> {true, false, true}));
    EXPECT_TRUE(linesWith("Connected to").empty());
    EXPECT_TRUE(linesWith("Fetching logs").empty());
    EXPECT_TRUE(linesWith("failed").empty());
}

TEST_F(FetchTextsTest, ANameServiceSiteIsReportedUnderItsRegisteredName)
{
    RecorderScript recorder;
    recorder.systemPages = {{systemRecord(packTime(11, 2, 8, 7, 0, 0), 1, "boot")}};
    admin.script("10.1.2.3", recorder);
    // The name-service answer gives the host to connect to and two ports, which replace the site's
    // configured ports.
    names.answer("far-dvr", 0, htonl(0x0A010203), 9000, 9001);
    configure({site(u"f", u"Far", u"far-dvr", true)}, {10001}, 1);
    ASSERT_TRUE(fetch());
    // The query goes to the configured host with the default port.
    EXPECT_EQ(names.servers, (std::vector<std::string> {"ns.test:10088"}));
    admin.inspect([&] {
        ASSERT_EQ(admin.connectInfos.size(), 1u);
        EXPECT_EQ(utf8(admin.connectInfos[0]._host), "10.1.2.3");
        EXPECT_EQ(admin.connectInfos[0]._adminPort, 9000u);
        EXPECT_EQ(admin.connectInfos[0]._watchPort, 9001u);
    });
    // Lines and stored rows use the site's configured name and address, not the resolved host.
    EXPECT_EQ(linesWith("Connected to"), (std::vector<std::string> {"Connected to [Far:far-dvr]\n"}));
    EXPECT_EQ(linesWith("Fetching logs from"),
        (std::vector<std::string> {"Fetching logs from [Far:far-dvr] finished"}));
    Db db(folder.file("logs.db"));
    // "Far" and "far-dvr", each with its zero byte.
    EXPECT_EQ(db.column("SELECT hex(sitename) || '|' || hex(address) FROM logs"),
        (std::vector<std::string> {"46617200|6661722D64767200"}));
}

TEST_F(FetchTextsTest, BackupDatabasesOfManualAndScheduledFetchesAreNamedByTheirKind)
{
    RecorderScript recorder;
    recorder.systemPages = {{systemRecord(packTime(11, 2, 8, 7, 0, 0), 1, "boot")}};
    admin.script("10.0.0.1", recorder);
    configure({site(u"1", u"North", u"10.0.0.1")}, {10001}, 1);
    const std::string backups = folder.file("backups");
    std::filesystem::create_directory(backups);
    {
        std::lock_guard lock(controller->configLoader().lock());
        Configuration& c = controller->configLoader().configuration;
        c.backupEnabled = true;
        c.backupFolder = ZelString(backups);
        c.scheduleType = 0;
        c.scheduleHour = 7;
        c.scheduleMinute = 30;
    }
    // Tells the controller that the settings were edited, so the backup and schedule changes take
    // effect.
    controller->handleMessage(AppMessage::SettingsChanged, 3);

    // A manual fetch at 07:05:09 and a scheduled run at 07:30:05 produce one backup of each kind.
    clock.set(localTime(2011, 2, 8, 7, 5, 9));
    ASSERT_TRUE(fetch());
    view.lines.clear();
    clock.set(localTime(2011, 2, 8, 7, 30, 5));
    controller->onSchedulerTimer();
    ASSERT_TRUE(ui.drainUntil([&] { return view.hasLine("Done."); }));

    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(backups))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string> {"M02-08-2011 07;05;09.db", "S02-08-2011.db"}));
    for (const std::string& name : files) {
        Db db(backups + "/" + name);
        EXPECT_EQ(db.column("SELECT id FROM logs"), (std::vector<std::string> {"10001"})) << name;
    }
    admin.inspect([&] {
        // Each fetch sends two system requests. The scheduled fetch's first one covers 07:30 the
        // day before up to 07:30 that day.
        ASSERT_EQ(admin.systemRequests.size(), 4u);
        EXPECT_EQ(admin.systemRequests[2].from, localTime(2011, 2, 7, 7, 30, 0));
        EXPECT_EQ(admin.systemRequests[2].to, localTime(2011, 2, 8, 7, 30, 0));
    });
    ConfigurationLoader loader(folder.file("config.xml"));
    loader.load();
    // 5 is a scheduled fetch where every site succeeded; lastFetchTime is the clock at the
    // scheduled run.
    EXPECT_EQ(loader.configuration.lastFetchResult, 5);
    EXPECT_EQ(loader.configuration.lastFetchTime, localTime(2011, 2, 8, 7, 30, 5));
}

} // namespace
