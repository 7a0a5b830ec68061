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
        ASSERT_EQ(sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    void insert(i32 id, std::time_t time, const char* data, const char* site, const char* address)
    {
        std::ostringstream sql;
        sql << "INSERT INTO logs (id, time, data, sitename, address) VALUES (" << id << ", " << time << ", '"
            << data << "', '" << site << "', '" << address << "')";
        execute(sql.str());
    }
    // count rows with ids alternating 5 and 10005.
    void fill(i32 count)
    {
        execute("BEGIN");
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

struct ViewFixture : ::testing::Test {
    ViewFixture()
        : db(folder.file("logs.db"))
        , archiver(folder.file("logs.db"))
    {
        setenv("TZ", "UTC", 1);
        tzset();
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
        model.setExpectedRows(std::min(count, LogViewModel::kMaxRows));
        filter.limit = limit;
        archiver.queryLocked(filter, &model);
        return 0;
    }
    std::vector<std::u16string> column(i32 c) const
    {
        std::vector<std::u16string> out;
        for (const LogViewRow& r : model.rows())
            out.push_back(r.cells[static_cast<std::size_t>(c)].text());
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
    const char* event[] = {"1", "9999", "1297148709", "hello", "Depot", "10.0.0.1"};
    const char* system[] = {"2", "10000", "0", "x", "0123456789012345678901234567890123456789", "a"};
    const char* negative[] = {"3", "-1", "0", "", "", ""};
    const char* shortRow[] = {"4", "1", "0"};
    const char* accented[] = {"5", "1", "0", "", "D\xC3\xA9p\xC3\xB4t", ""};
    model.onRow(6, event, nullptr);
    model.onRow(6, system, nullptr);
    model.onRow(6, negative, nullptr);
    model.onRow(3, shortRow, nullptr);
    model.onRow(6, accented, nullptr);
    ASSERT_EQ(model.rows().size(), 4u);
    EXPECT_EQ(model.rows()[3].cells[1], ZelString(u"D\u00E9p\u00F4t"));
    const auto& r = model.rows()[0].cells;
    EXPECT_EQ(r[0], ZelString(u"1"));
    EXPECT_EQ(r[1], ZelString(u"Depot"));
    EXPECT_EQ(r[2], ZelString(u"10.0.0.1"));
    EXPECT_EQ(r[3], ZelString(u"Event"));
    EXPECT_EQ(r[4], ZelString(u"Unknown"));
    EXPECT_EQ(r[5], ZelString(u"hello"));
    EXPECT_EQ(r[6], ZelString(u"02-08-2011 07:05:09"));
    EXPECT_EQ(model.rows()[1].cells[3], ZelString(u"System"));
    EXPECT_EQ(model.rows()[1].cells[1], ZelString(u"01234567890123456789012345678901"));
    // -1 read as unsigned is far above 10000.
    EXPECT_EQ(model.rows()[2].cells[3], ZelString(u"System"));
    EXPECT_EQ(model.rows()[2].itemData, 2);
}

TEST_F(ViewFixture, TheThreeTypeFilters)
{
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
        std::sort(data.begin(), data.end());
        EXPECT_EQ(data, c.data) << c.logId;
        EXPECT_EQ(model.expectedRows(), 0);
    }
    EXPECT_EQ(doneCalls, 4);
}

TEST_F(ViewFixture, RowsBeyondFiftyThousandAreIgnored)
{
    db.fill(60000);
    // A query that delivers more than it was asked for.
    EXPECT_EQ(view(AnyLogId, 0), 0);
    EXPECT_EQ(model.rows().size(), 50000u);
    EXPECT_EQ(doneCalls, 1);
    EXPECT_EQ(model.rows().back().cells[0], ZelString(u"50000"));
}

TEST_F(ViewFixture, SortDirectionSequenceAndLoadOrder)
{
    db.insert(1, 300, "b", "Beta", "A");
    db.insert(1, 100, "a", "Alpha", "A");
    db.insert(1, 200, "c", "Gamma", "A");
    ASSERT_EQ(view(AnyLogId), 0);
    // The first click after a view sorts descending, whatever the column.
    model.sortByColumn(1);
    EXPECT_EQ(column(1), (std::vector<std::u16string> {u"Gamma", u"Beta", u"Alpha"}));
    model.sortByColumn(1);
    EXPECT_EQ(column(1), (std::vector<std::u16string> {u"Alpha", u"Beta", u"Gamma"}));
    // "No." is not renumbered: sorting by it again gives the load order back.
    model.sortByColumn(0);
    EXPECT_EQ(column(0), (std::vector<std::u16string> {u"3", u"2", u"1"}));
    model.sortByColumn(0);
    EXPECT_EQ(column(1), (std::vector<std::u16string> {u"Beta", u"Alpha", u"Gamma"}));
    for (i32 i = 0; i < 3; ++i)
        EXPECT_EQ(model.rows()[static_cast<std::size_t>(i)].itemData, i);
    // A new view starts descending again.
    ASSERT_EQ(view(AnyLogId), 0);
    EXPECT_FALSE(model.sortAscending());
}

TEST_F(ViewFixture, NumberColumnSortsByValueNotText)
{
    db.fill(12);
    ASSERT_EQ(view(AnyLogId), 0);
    model.sortByColumn(0); // descending
    model.sortByColumn(0); // ascending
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
    EXPECT_EQ(column(5), (std::vector<std::u16string> {u"2010-02", u"2011-02", u"2010-12"}));
}

TEST_F(ViewFixture, ExportChecksAndSelectedRows)
{
    EXPECT_EQ(model.exportCheck(false, {}), ZelString(u"There's no item in the list"));
    EXPECT_EQ(model.exportCheck(true, {}), ZelString(u"There's no item in the list"));
    db.insert(1, 1297148709, "a,b", "S1", "A1");
    db.insert(10001, 1297148709, "c", "S2", "A2");
    db.insert(2, 1297148709, "d", "S3", "A3");
    db.insert(3, 1297148709, "e", "S4", "A4");
    ASSERT_EQ(view(AnyLogId), 0);
    EXPECT_EQ(model.exportCheck(true, {}), ZelString(u"There's no item selected"));
    EXPECT_FALSE(model.exportCheck(true, {0}).has_value());

    CsvArchiver csv(folder.path(), [] { return std::time_t(1297148709); });
    ASSERT_TRUE(csv.open());
    model.exportRows(csv, {0, 1, 3});
    csv.close();
    std::string text = AppTestFolder::read(folder.file("02-08-2011 07;05;09.csv"));
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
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
    for (const char* name : names) {
        const char* row[] = {"1", "1", "0", "", name, ""};
        model.onRow(6, row, nullptr);
    }
    model.sortByColumn(1); // descending
    model.sortByColumn(1); // ascending
    std::vector<std::u16string> sorted;
    for (const LogViewRow& r : model.rows())
        sorted.push_back(r.cells[1].text());
    EXPECT_EQ(sorted,
        (std::vector<std::u16string> {u"aaaaaaaaaaaaaaaaaaaaaaaaY", u"aaaaaaaaaaaaaaaaaaaaaaaaZ", u"za",
            u"\u00E9a", u"\u00FFa", u"\u0100a"}));
}
