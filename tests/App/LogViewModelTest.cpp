/*
 * Tests the log view model against a real SQLite file. `LogDatabase` writes rows into a logs table
 * with plain SQL. `ViewFixture` runs the main window's sequence of `beginView`, count,
 * `setExpectedRows` and `queryLocked`, passing the model as the row receiver. Cells are then read
 * back by row and column to check row texts, the event/system split between ids 9999 and 10000,
 * type filters, the 50,000-row cap, sort direction and stability, and CSV export of selected rows.
 * TZ is set before any formatted time is checked.
 */
#include "App/core/LogViewModel.h"
#include "App/core/CsvArchiver.h"
#include "App/core/SqliteArchiver.h"

#include "support/AppTestFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>

using namespace Tavo;
using namespace Tavo::Kestrom;
using Tavo::Kestrom::Testing::AppTestFolder;

namespace {

// A log database filled by plain SQL, as an earlier fetch would have left it.
class LogDatabase {
public:
    // Opens or creates the file and creates the logs table; if the table already exists, execute's
    // assertion fails.
    explicit LogDatabase(const std::string& path)
        : _path(path)
    {
        sqlite3_open(path.c_str(), &_db);
        execute(
            "CREATE TABLE logs (num INTEGER PRIMARY KEY AUTOINCREMENT, id INTEGER NOT NULL, time INTEGER, "
            "data CHARACTER(32), sitename CHARACTER(64), address CHARACTER(64))");
    }
    ~LogDatabase() { sqlite3_close(_db); }
    void execute(const std::string& sql)
    {
        // An ASSERT in a void helper returns only from this helper, not from the test that called
        // it, though the failure is still recorded.
        ASSERT_EQ(sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    void insert(i32 id, std::time_t time, const char* data, const char* site, const char* address)
    {
        // Values are pasted into the SQL unescaped, so test data must not contain a single quote.
        std::ostringstream sql;
        sql << "INSERT INTO logs (id, time, data, sitename, address) VALUES (" << id << ", " << time << ", '"
            << data << "', '" << site << "', '" << address << "')";
        execute(sql.str());
    }
    // count rows with ids alternating 5 and 10005.
    void fill(i32 count)
    {
        execute("BEGIN");
        // A recursive CTE numbers i from 1 to count inside one transaction. Odd i gets id 10005
        // and even i gets id 5, and time is 1300000000 + i, so num order matches time order.
        execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
            + std::to_string(count)
            + ") INSERT INTO logs (id, time, data, sitename, address) SELECT CASE i % 2 WHEN 0 THEN 5 ELSE "
              "10005 END, "
              "1300000000 + i, 'd', 'Depot', '10.0.0.1' FROM n");
        execute("COMMIT");
    }

private:
    std::string _path;
    sqlite3* _db = nullptr;
};

// Members initialise in declaration order, so db creates the table before archiver opens the same
// file.
struct ViewFixture : ::testing::Test {
    ViewFixture()
        : db(folder.file("logs.db"))
        , archiver(folder.file("logs.db"))
    {
        // UTC makes the formatted times come out the same on any machine.
        setenv("TZ", "UTC", 1);
        tzset();
        // The handler counts completed deliveries so tests can check exactly one per view.
        model.setDoneHandler([this](i32) { ++doneCalls; });
    }
    // What the main window does for a view: count, expect at most 50,000, query.
    i32 view(i32 logId, i32 limit = LogViewModel::kMaxRows)
    {
        LogQueryFilter filter;
        filter.logId = logId;
        model.beginView();
        archiver.open();
        const i32 count = archiver.count(filter);
        if (count <= 0)
            return -1;
        // The expected count is capped, so 60,000 matching rows give 50,000.
        model.setExpectedRows(std::min(count, LogViewModel::kMaxRows));
        filter.limit = limit;
        archiver.queryLocked(filter, &model);
        return 0;
    }
    std::vector<std::u16string> column(i32 c) const
    {
        std::vector<std::u16string> out;
        // Rows are read in the model's current order, so after a sort this returns the sorted
        // column.
        for (i32 r = 0; r < model.rowCount(); ++r)
            out.push_back(model.cell(r, c).text());
        return out;
    }

    AppTestFolder folder;
    LogDatabase db;
    SqliteArchiver archiver;
    LogViewModel model;
    int doneCalls = 0;
};

} // namespace

TEST(LogViewModelRows, RowTextsAndTheEventSystemBoundary)
{
    setenv("TZ", "UTC", 1);
    tzset();
    LogViewModel model;
    // Input order is num, id, time, data, site, address; the model shows No., site, address, type,
    // event name, data, time.
    const char* event[] = {"1", "9999", "1297148709", "hello", "Depot", "10.0.0.1"};
    // A 40-character site name shows only its first 32 characters.
    const char* system[] = {"2", "10000", "0", "x", "0123456789012345678901234567890123456789", "a"};
    const char* negative[] = {"3", "-1", "0", "", "", ""};
    const char* shortRow[] = {"4", "1", "0"};
    const char* accented[] = {"5", "1", "0", "", "D\xC3\xA9p\xC3\xB4t", ""};
    model.onRow(6, event, nullptr);
    model.onRow(6, system, nullptr);
    model.onRow(6, negative, nullptr);
    // The 3-field row is dropped, so five calls give four rows and the accented row is row 3.
    model.onRow(3, shortRow, nullptr);
    model.onRow(6, accented, nullptr);
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.cell(3, 1), ZelString(u"D\u00E9p\u00F4t"));
    EXPECT_EQ(model.cell(0, 0), ZelString(u"1"));
    EXPECT_EQ(model.cell(0, 1), ZelString(u"Depot"));
    EXPECT_EQ(model.cell(0, 2), ZelString(u"10.0.0.1"));
    EXPECT_EQ(model.cell(0, 3), ZelString(u"Event"));
    EXPECT_EQ(model.cell(0, 4), ZelString(u"Unknown"));
    EXPECT_EQ(model.cell(0, 5), ZelString(u"hello"));
    // 1297148709 in UTC prints month first as 02-08-2011 07:05:09.
    EXPECT_EQ(model.cell(0, 6), ZelString(u"02-08-2011 07:05:09"));
    EXPECT_EQ(model.cell(1, 3), ZelString(u"System"));
    EXPECT_EQ(model.cell(1, 1), ZelString(u"01234567890123456789012345678901"));
    // -1 read as unsigned is far above 10000.
    EXPECT_EQ(model.cell(2, 3), ZelString(u"System"));
    // `itemData` keeps the load index, which is 2 for the third row.
    EXPECT_EQ(model.itemData(2), 2);
}

TEST_F(ViewFixture, TheThreeTypeFilters)
{
    // Ids 9999 and 1 are events; 10000 and 10001 are system entries.
    db.insert(9999, 100, "a", "S", "A");
    db.insert(10000, 200, "b", "S", "A");
    db.insert(1, 300, "c", "S", "A");
    db.insert(10001, 400, "d", "S", "A");
    struct Case {
        i32 logId;
        std::vector<std::u16string> data;
    } cases[] = {
        {AnyLogId, {u"a", u"b", u"c", u"d"}},
        {AllSystemLogs, {u"b", u"d"}},
        {AllEventLogs, {u"a", u"c"}},
        {10001, {u"d"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view(c.logId), 0);
        auto data = column(5);
        // The data column is sorted first, so only the set of rows is compared, not the query's
        // order.
        std::sort(data.begin(), data.end());
        EXPECT_EQ(data, c.data) << c.logId;
        // `expectedRows` reads 0 after each completed view.
        EXPECT_EQ(model.expectedRows(), 0);
    }
    // One done call for each of the four views.
    EXPECT_EQ(doneCalls, 4);
}

TEST_F(ViewFixture, RowsBeyondFiftyThousandAreIgnored)
{
    db.fill(60000);
    // A query that delivers more than it was asked for.
    EXPECT_EQ(view(AnyLogId, 0), 0);
    // Only the first 50,000 delivered rows are kept, and the last one kept has No. 50000.
    EXPECT_EQ(model.rowCount(), 50000);
    EXPECT_EQ(doneCalls, 1);
    EXPECT_EQ(model.cell(49999, 0), ZelString(u"50000"));
}

TEST_F(ViewFixture, SortDirectionSequenceAndLoadOrder)
{
    db.insert(1, 300, "b", "Beta", "A");
    db.insert(1, 100, "a", "Alpha", "A");
    db.insert(1, 200, "c", "Gamma", "A");
    // The rows load as Beta, Alpha, Gamma with No. 1 to 3.
    ASSERT_EQ(view(AnyLogId), 0);
    // The first click after a view sorts descending, whatever the column.
    model.sortByColumn(1);
    EXPECT_EQ(column(1), (std::vector<std::u16string> {u"Gamma", u"Beta", u"Alpha"}));
    model.sortByColumn(1);
    EXPECT_EQ(column(1), (std::vector<std::u16string> {u"Alpha", u"Beta", u"Gamma"}));
    // "No." is not renumbered: sorting by it again gives the load order back.
    model.sortByColumn(0);
    // The direction flips on each click. Here it descends by No.; the next click ascends, which
    // restores load order because No. keeps its loaded values.
    EXPECT_EQ(column(0), (std::vector<std::u16string> {u"3", u"2", u"1"}));
    model.sortByColumn(0);
    EXPECT_EQ(column(1), (std::vector<std::u16string> {u"Beta", u"Alpha", u"Gamma"}));
    // Each row's `itemData` equals its index again, which confirms the load order is back.
    for (i32 i = 0; i < 3; ++i)
        EXPECT_EQ(model.itemData(i), i);
    // A new view starts descending again.
    ASSERT_EQ(view(AnyLogId), 0);
    EXPECT_FALSE(model.sortAscending());
}

TEST_F(ViewFixture, NumberColumnSortsByValueNotText)
{
    db.fill(12);
    // Twelve rows give two-digit numbers, which text order would place wrongly.
    ASSERT_EQ(view(AnyLogId), 0);
    model.sortByColumn(0); // descending
    model.sortByColumn(0); // ascending
    // As text, "10" would come before "2"; by value, index 1 holds 2 and index 9 holds 10.
    EXPECT_EQ(column(0)[1], u"2");
    EXPECT_EQ(column(0)[9], u"10");
}

TEST_F(ViewFixture, TimeSortsAsMonthFirstText)
{
    db.insert(1, 1296518400, "2011-02", "S", "A"); // 02-01-2011
    db.insert(1, 1264982400, "2010-02", "S", "A"); // 02-01-2010
    db.insert(1, 1291161600, "2010-12", "S", "A"); // 12-01-2010
    ASSERT_EQ(view(AnyLogId), 0);
    model.sortByColumn(6);
    model.sortByColumn(6);
    // Times are shown month first, so ascending text order puts 02-01-2010 and 02-01-2011 before
    // 12-01-2010.
    EXPECT_EQ(column(5), (std::vector<std::u16string> {u"2010-02", u"2011-02", u"2010-12"}));
}

TEST_F(ViewFixture, ExportChecksAndSelectedRows)
{
    // With no rows, both values of the first argument give the same message.
    EXPECT_EQ(model.exportCheck(false, {}), ZelString(u"There's no item in the list"));
    EXPECT_EQ(model.exportCheck(true, {}), ZelString(u"There's no item in the list"));
    db.insert(1, 1297148709, "a,b", "S1", "A1");
    db.insert(10001, 1297148709, "c", "S2", "A2");
    db.insert(2, 1297148709, "d", "S3", "A3");
    db.insert(3, 1297148709, "e", "S4", "A4");
    ASSERT_EQ(view(AnyLogId), 0);
    // With rows loaded, an empty selection is refused, while selecting row 0 passes with no
    // message.
    EXPECT_EQ(model.exportCheck(true, {}), ZelString(u"There's no item selected"));
    EXPECT_FALSE(model.exportCheck(true, {0}).has_value());

    // The fixed clock gives the file a known name, written with ';' where the time shows ':'.
    CsvArchiver csv(folder.path(), [] { return std::time_t(1297148709); });
    ASSERT_TRUE(csv.open());
    // Indexes 0, 1 and 3 select ids 1, 10001 and 3, so the row with id 2 is left out.
    model.exportRows(csv, {0, 1, 3});
    csv.close();
    std::string text = AppTestFolder::read(folder.file("02-08-2011 07;05;09.csv"));
    // Carriage returns are dropped so the check does not depend on line endings.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    // The data "a,b" is written as a.b, so the comma cannot split the field.
    EXPECT_EQ(text,
        "Log Type (System/Event),Site Name,Site Address,Event Name,Event Info,Occur Time\n"
        "Event,S1,A1,Alarm In,a.b,02-08-2011 07:05:09\n"
        "System,S2,A2,System Boot Up,c,02-08-2011 07:05:09\n"
        "Event,S4,A4,Motion Detection,e,02-08-2011 07:05:09\n");
}

TEST(LogViewModelSort, TextColumnsSortByCodeUnitBeyondAscii)
{
    LogViewModel model;
    // UTF-8 of U+0100, U+00FF, U+00E9, then plain ASCII; two share their first 24 units.
    const char* names[] = {"\xC4\x80"
                           "a",
        "\xC3\xBF"
        "a",
        "za",
        "\xC3\xA9"
        "a",
        "aaaaaaaaaaaaaaaaaaaaaaaaZ", "aaaaaaaaaaaaaaaaaaaaaaaaY"};
    // Each name is loaded as the site, field 4 of the input row.
    for (const char* name : names) {
        const char* row[] = {"1", "1", "0", "", name, ""};
        model.onRow(6, row, nullptr);
    }
    model.sortByColumn(1); // descending
    model.sortByColumn(1); // ascending
    std::vector<std::u16string> sorted;
    for (i32 r = 0; r < model.rowCount(); ++r)
        sorted.push_back(model.cell(r, 1).text());
    // Ascending compares UTF-16 units, so ASCII comes before U+00E9, then U+00FF, then U+0100. The
    // two long names match for 24 units, and Y sorts before Z at the 25th.
    EXPECT_EQ(sorted,
        (std::vector<std::u16string> {u"aaaaaaaaaaaaaaaaaaaaaaaaY", u"aaaaaaaaaaaaaaaaaaaaaaaaZ", u"za",
            u"\u00E9a", u"\u00FFa", u"\u0100a"}));
}

// Every column sorts as a stable sort of its shown texts would: texts that differ only past the
// 32 bytes shown tie, non-ASCII orders by UTF-16 unit, times cross daylight-saving changes.
TEST(LogViewModelSort, EveryColumnOrdersAsItsShownTexts)
{
    // Adelaide turns back at half past a UTC hour, Lord Howe moves by half an hour.
    const char* zones[] = {"UTC", "America/New_York", "Australia/Lord_Howe", "Australia/Adelaide"};
    // TZ is set before each zone's model is built, so the times are formatted in that zone.
    for (const char* zone : zones) {
        setenv("TZ", zone, 1);
        tzset();
        LogViewModel model;
        const char* sites[] = {"Depot", "depot", "\xC3\xA9tang", "\xF0\x9F\x98\x80 camp", "\xEF\xBD\x81 wide",
            "0123456789012345678901234567890123-a", "0123456789012345678901234567890123-b", "bad \xC3"};
        const char* ids[] = {"1", "3", "10037", "9999", "10000", "-1", "40"};
        std::vector<std::string> times;
        // Every 7 minutes for 12 hours around the daylight-saving changes of the zones in 2011.
        for (const i64 change :
            {i64 {1299996000}, i64 {1301756400}, i64 {1301761800}, i64 {1317483000}, i64 {1320559200}})
            for (i64 t = change - 6 * 3600; t < change + 6 * 3600; t += 420)
                times.push_back(std::to_string(t));
        // A year of five digits sorts by the texts themselves.
        if (std::string(zone) == "UTC")
            times.push_back("253402300800");
        // Each column gets a fresh load through `beginView`, which also restarts at descending.
        for (i32 column = 0; column < LogViewModel::kColumns; ++column) {
            model.beginView();
            // Ids cycle every 7 rows, sites every 8 and data every 11, so every column holds many
            // ties.
            for (std::size_t i = 0; i < times.size(); ++i) {
                const std::string data = "event " + std::to_string(i % 11);
                const char* row[]
                    = {"0", ids[i % 7], times[i].c_str(), data.c_str(), sites[i % 8], sites[(i / 8) % 8]};
                model.onRow(6, row, nullptr);
            }
            // Descending first, then ascending; equal texts keep their order through both.
            for (bool ascending : {false, true}) {
                std::vector<std::pair<std::u16string, std::u16string>> before;
                for (i32 r = 0; r < model.rowCount(); ++r)
                    before.emplace_back(model.cell(r, column).text(), model.cell(r, 0).text());
                std::vector<std::pair<std::u16string, std::u16string>> expected = before;
                // The expected order is built from the order before the click, so stability is
                // checked against what the previous sort left.
                std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
                    // Column 0 compares by numeric value; every other column compares `u16string`,
                    // which is UTF-16 unit order.
                    if (column == 0)
                        return ascending ? std::stoll(std::string(a.first.begin(), a.first.end()))
                                < std::stoll(std::string(b.first.begin(), b.first.end()))
                                         : std::stoll(std::string(a.first.begin(), a.first.end()))
                                > std::stoll(std::string(b.first.begin(), b.first.end()));
                    return ascending ? a.first < b.first : b.first < a.first;
                });
                // The first click descends and the second ascends, matching the loop order.
                model.sortByColumn(column);
                std::vector<std::pair<std::u16string, std::u16string>> after;
                for (i32 r = 0; r < model.rowCount(); ++r)
                    after.emplace_back(model.cell(r, column).text(), model.cell(r, 0).text());
                // Each pair carries No., so tied texts left in a different order show up as a
                // mismatch.
                EXPECT_EQ(after, expected) << zone << " column " << column << (ascending ? " up" : " down");
            }
        }
    }
}
