// kestrom-test: threaded
#include "App/core/SqliteArchiver.h"
#include "App/core/BackupDatabasePath.h"

#include "support/AppTestFolder.h"
#include "support/DatabaseFiles.h"
#include "support/FailingVfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <grp.h>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Tavo;
using namespace Tavo::Kestrom;
using Tavo::Kestrom::Testing::AppTestFolder;
using Tavo::Kestrom::Testing::ArmedFault;
using Tavo::Kestrom::Testing::FailingVfs;
using Tavo::Kestrom::Testing::fileBytes;
using Tavo::Kestrom::Testing::journalVersion;

namespace {

// A second connection, as another program would read the file.
class Reader {
public:
    // Opens with SQLITE_OPEN_READWRITE but without SQLITE_OPEN_CREATE, so the file must already
    // exist. Tests that want another program's database first make an empty file with
    // folder.write(path, "") and then open it here. The result code is not checked; a failed open
    // shows up in the results of rows() or execute().
    explicit Reader(const std::string& path)
    {
        sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~Reader() { sqlite3_close(_db); }

    // Every row, its cells joined by "|", NULL as "NULL".
    std::vector<std::string> rows(const std::string& sql)
    {
        std::vector<std::string> out;
        sqlite3_stmt* stmt = nullptr;
        // A statement that fails to prepare comes back as a single row made of "error: " and
        // SQLite's message. An EXPECT_EQ on the rows then shows the cause instead of an empty
        // vector.
        if (sqlite3_prepare_v2(_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            out.push_back(std::string("error: ") + sqlite3_errmsg(_db));
            return out;
        }
        // Reading stops at the first step result other than SQLITE_ROW, so a step error ends the
        // list the same way SQLITE_DONE does, keeping the rows read so far.
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                if (i > 0)
                    row += '|';
                // sqlite3_column_text turns an integer into its decimal text and returns null only
                // for SQL NULL. A row (1, NULL) therefore reads "1|NULL".
                const unsigned char* text = sqlite3_column_text(stmt, i);
                row += text ? reinterpret_cast<const char*>(text) : "NULL";
            }
            out.push_back(row);
        }
        sqlite3_finalize(stmt);
        return out;
    }

    // True only when every statement in sql returns SQLITE_OK; SQLite's error message is dropped.
    // Several statements may be joined by semicolons.
    bool execute(const std::string& sql)
    {
        return sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3* _db = nullptr;
};

// Builds a SiteState with one LogRecord per entry. The kind comes from a signed comparison, id <
// 10000 being an event, and times count up from 1000 for each site. For example, entries {10001,
// "Disk 1"} and {3, ""} get times 1000 and 1001 and kinds system and event. A negative id such as
// -4 is an event here, although the archiver reads -5 back as a system log.
SiteState site(const char* name, const char* address, std::vector<std::pair<i32, const char*>> entries)
{
    SiteInfo info;
    info.siteName = ZelString(name);
    info.address = ZelString(address);
    SiteState state(info);
    std::time_t t = 1000;
    for (const auto& [id, text] : entries) {
        LogRecord r;
        r.kind = id < 10000 ? LogKindEvent : LogKindSystem;
        r.id = id;
        r.text = ZelString(text);
        r.time = t++;
        state.logs.push_back(r);
    }
    return state;
}

// The exact CREATE TABLE text the archiver is expected to write, which the first test compares
// with sqlite_master. Tests that build a database by hand reuse it, so the archiver finds its
// table already there and does not need to create it.
const char* const kSchema
    = "CREATE TABLE logs (num INTEGER PRIMARY KEY AUTOINCREMENT, id INTEGER NOT NULL, time "
      "INTEGER, data CHARACTER(32), sitename CHARACTER(64), address CHARACTER(64))";

TEST(SqliteArchiverTest, StoresEachSiteInOrderWithZeroTerminatedTexts)
{
    AppTestFolder folder;
    const std::string path = folder.file("logs.db");
    SqliteArchiver archiver {ZelString(path)};
    ASSERT_TRUE(archiver.open());
    EXPECT_TRUE(archiver.opened());
    // archiveLocked stores a whole site in one call. This site gives two rows and the next site
    // one, so num runs 1 to 3 across both sites.
    EXPECT_TRUE(archiver.archiveLocked(site("North", "10.0.0.1", {{10001, "Disk 1"}, {3, ""}})));
    // The escapes are raw UTF-8 bytes, used to check that the name and text bytes reach the file
    // unchanged.
    EXPECT_TRUE(archiver.archiveLocked(site("Caf\xC3\xA9", "dvr", {{-4, "\xE2\x82\xAC"}})));

    Reader reader(path);
    EXPECT_EQ(reader.rows("SELECT type, name, sql FROM sqlite_master WHERE name='logs'"),
        std::vector<std::string> {std::string("table|logs|") + kSchema});
    // Every hex value ends in 00: the terminating zero byte is stored as part of data, sitename
    // and address. An empty text is stored as the single byte 00, as in row 2. Row 3 has time 1000
    // again because site() starts every site at 1000.
    const std::vector<std::string> expected = {
        "1|10001|1000|4469736B203100|4E6F72746800|31302E302E302E3100",
        "2|3|1001|00|4E6F72746800|31302E302E302E3100",
        "3|-4|1000|E282AC00|436166C3A900|64767200",
    };
    EXPECT_EQ(
        reader.rows("SELECT num, id, time, hex(data), hex(sitename), hex(address) FROM logs ORDER BY num"),
        expected);
    // data is still of type text even though it holds a zero byte, and id and time are stored as
    // integers.
    EXPECT_EQ(reader.rows("SELECT typeof(id), typeof(time), typeof(data) FROM logs WHERE num=1"),
        std::vector<std::string> {"integer|integer|text"});
}

TEST(SqliteArchiverTest, AnEmptySiteStillCommitsAndCreatesTheTable)
{
    AppTestFolder folder;
    const std::string path = folder.file("logs.db");
    SqliteArchiver archiver {ZelString(path)};
    ASSERT_TRUE(archiver.open());
    // Storing an empty site twice must succeed both times, even with no rows to insert.
    EXPECT_TRUE(archiver.archiveLocked(site("Empty", "x", {})));
    EXPECT_TRUE(archiver.archiveLocked(site("Empty", "x", {})));
    // An existing but empty table counts 0. Compare the -1 returned for a database that has no
    // table yet.
    EXPECT_EQ(archiver.count(LogQueryFilter()), 0);
    // No transaction was left open: another connection can write at once.
    Reader reader(path);
    // The insert succeeds only if the archiver holds no write lock, i.e. both empty sites ended
    // their transactions.
    EXPECT_TRUE(reader.execute("INSERT INTO logs (id) VALUES (1)"));
    // The two entries are the logs table and the sqlite_sequence table that SQLite creates for an
    // AUTOINCREMENT column.
    EXPECT_EQ(reader.rows("SELECT COUNT(*) FROM sqlite_master"), std::vector<std::string> {"2"});
}

TEST(SqliteArchiverTest, AFailedTransactionStoresNothingAndSaysSo)
{
    AppTestFolder folder;
    const std::string path = folder.file("logs.db");
    // A database whose insert fails halfway through a site.
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
        // RAISE(ABORT) in a BEFORE INSERT trigger fails only the insert of id 666, with the
        // message 'no'.
        sqlite3_exec(db,
            "CREATE TRIGGER refuse BEFORE INSERT ON logs WHEN NEW.id = 666 BEGIN SELECT RAISE(ABORT, 'no'); "
            "END",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    SqliteArchiver archiver {ZelString(path)};
    ASSERT_TRUE(archiver.open());
    // Row 1 is inserted before row 666 fails. The count of 0 that follows shows the archiver
    // discarded row 1 as well instead of committing the part before the failure.
    EXPECT_FALSE(archiver.archiveLocked(site("S", "a", {{1, "one"}, {666, "bad"}, {2, "two"}})));
    EXPECT_EQ(archiver.count(LogQueryFilter()), 0);
    // The same archiver stays usable after a failed site.
    EXPECT_TRUE(archiver.archiveLocked(site("S", "a", {{1, "one"}})));
    EXPECT_EQ(archiver.count(LogQueryFilter()), 1);

    // Not open, read-only, or not a database at all.
    SqliteArchiver closed {ZelString(path)};
    // An archiver that was never opened refuses every call: archiveLocked and queryLocked return
    // false, even with a null listener, and count returns -1 as its error value.
    EXPECT_FALSE(closed.archiveLocked(site("S", "a", {{1, "x"}})));
    EXPECT_EQ(closed.count(LogQueryFilter()), -1);
    EXPECT_FALSE(closed.queryLocked(LogQueryFilter(), nullptr));

    // A read-only archiver reads the committed row but cannot write.
    SqliteArchiver readOnly(ZelString(path), SqliteArchiver::OpenMode::ReadOnly);
    ASSERT_TRUE(readOnly.open());
    EXPECT_FALSE(readOnly.archiveLocked(site("S", "a", {{1, "x"}})));
    EXPECT_EQ(readOnly.count(LogQueryFilter()), 1);

    const std::string text = folder.write("notes.db", "these are not the logs you are looking for");
    SqliteArchiver notADatabase {ZelString(text)};
    // The result is not checked: as FailuresKeepTheirCause shows, open() succeeds on a text file,
    // and the failure comes with the first read or write.
    notADatabase.open();
    EXPECT_FALSE(notADatabase.archiveLocked(site("S", "a", {{1, "x"}})));
    EXPECT_EQ(notADatabase.count(LogQueryFilter()), -1);
    // The failed write must leave the text file's bytes untouched.
    EXPECT_EQ(AppTestFolder::read(text), "these are not the logs you are looking for");
}

TEST(SqliteArchiverTest, ARowTheDatabaseRefusesOrARolledBackSiteNeverLeavesPartOfTheSite)
{
    // RAISE(ABORT) refuses one row and keeps the transaction, as a constraint does; RAISE(ROLLBACK)
    // ends the whole transaction, as SQLite does by itself after a full disk or an I/O error.
    struct Case {
        const char* action;
        // Whether stores after the refused row still succeed. They do under ABORT, where the
        // transaction is still open, and fail under ROLLBACK, where SQLite has already ended it.
        bool laterRowsTaken;
    } cases[] = {{"ABORT", true}, {"ROLLBACK", false}};
    for (const Case& c : cases) {
        AppTestFolder folder;
        const std::string path = folder.file("logs.db");
        {
            sqlite3* db = nullptr;
            sqlite3_open(path.c_str(), &db);
            sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
            const std::string trigger
                = std::string("CREATE TRIGGER refuse BEFORE INSERT ON logs WHEN NEW.id = 666 "
                              "BEGIN SELECT RAISE(")
                + c.action + ", 'refused'); END";
            sqlite3_exec(db, trigger.c_str(), nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        SqliteArchiver archiver {ZelString(path)};
        ASSERT_TRUE(archiver.open());
        SiteInfo info;
        info.siteName = u"S";
        // beginSite, storeEntry and commitSite or rollbackSite are the streaming form of
        // archiveLocked. A site opened here stays pending until one of the closing calls.
        ASSERT_TRUE(archiver.beginSite(info)) << c.action;
        EXPECT_TRUE(archiver.storeEntry(1, 1000, "one")) << c.action;
        // The failing store takes the trigger's message as lastError.
        EXPECT_FALSE(archiver.storeEntry(666, 1001, "bad")) << c.action;
        EXPECT_EQ(archiver.lastError().toUtf8(), "refused") << c.action;
        {
            // EntryRun stores into the site already open on archiver, and its store() reports
            // success the same way storeEntry does.
            SqliteArchiver::EntryRun run(archiver);
            EXPECT_EQ(run.store(2, 1002, "two"), c.laterRowsTaken) << c.action;
            EXPECT_EQ(run.store(3, 1003, "three"), c.laterRowsTaken) << c.action;
        }
        if (!c.laterRowsTaken) {
            // After SQLite has rolled the transaction back, commitSite fails and keeps the earlier
            // "refused" as lastError instead of replacing it.
            EXPECT_FALSE(archiver.commitSite()) << c.action;
            EXPECT_EQ(archiver.lastError().toUtf8(), "refused") << c.action;
        } else {
            // Under ABORT, rows 1, 2 and 3 are still pending and would be stored by a commit, so
            // the test discards the site itself.
            archiver.rollbackSite();
        }
        Reader reader(path);
        // In both cases nothing of the site is in the file.
        EXPECT_EQ(reader.rows("SELECT COUNT(*) FROM logs"), std::vector<std::string> {"0"}) << c.action;

        // The next site is whole.
        ASSERT_TRUE(archiver.beginSite(info)) << c.action;
        EXPECT_TRUE(archiver.storeEntry(4, 1004, "four")) << c.action;
        EXPECT_TRUE(archiver.commitSite()) << c.action;
        EXPECT_EQ(reader.rows("SELECT id FROM logs"), std::vector<std::string> {"4"}) << c.action;
    }
}

TEST(SqliteArchiverTest, TheLockWaitIsSetAndACheckEndsItAtOnce)
{
    AppTestFolder folder;
    const std::string path = folder.file("logs.db");
    SqliteArchiver archiver {ZelString(path)};
    ASSERT_TRUE(archiver.open());
    ASSERT_TRUE(archiver.archiveLocked(site("S", "a", {{1, "x"}})));
    Reader other(path);
    // The other connection holds an exclusive lock, so the archiver's beginSite cannot get the
    // write lock it needs.
    ASSERT_TRUE(other.execute("BEGIN EXCLUSIVE"));
    SiteInfo info;
    info.siteName = u"S";

    using Clock = std::chrono::steady_clock;
    // With a 300 ms wait, beginSite must keep retrying for at least that long before it fails with
    // SQLite's lock message.
    archiver.setBusyWait(std::chrono::milliseconds(300));
    auto start = Clock::now();
    EXPECT_FALSE(archiver.beginSite(info));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(archiver.lastError().toUtf8(), "database is locked");

    std::atomic<bool> cancelled {false};
    // The second argument is polled while waiting. Returning true ends the wait early, so the 60 s
    // wait below ends soon after cancelled is set.
    archiver.setBusyWait(std::chrono::seconds(60), [&] { return cancelled.load(); });
    start = Clock::now();
    auto begun = std::async(std::launch::async, [&] { return archiver.beginSite(info); });
    // After 200 ms the call must still be waiting, not failing at once.
    EXPECT_EQ(begun.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    cancelled = true;
    // Five seconds is far below the 60 s wait, so returning within it shows that the cancel ended
    // the wait.
    ASSERT_EQ(begun.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(begun.get());
    EXPECT_EQ(archiver.lastError().toUtf8(), "database is locked");

    // A lock let go within the wait is waited out.
    cancelled = false;
    // With cancelled false again and the 60 s wait still set, releasing the lock lets the waiting
    // beginSite succeed.
    begun = std::async(std::launch::async, [&] { return archiver.beginSite(info); });
    EXPECT_EQ(begun.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    ASSERT_TRUE(other.execute("COMMIT"));
    EXPECT_TRUE(begun.get());
    EXPECT_TRUE(archiver.storeEntry(2, 1001, "y"));
    EXPECT_TRUE(archiver.commitSite());
    // Two rows: the site stored before the lock plus the one committed here.
    EXPECT_EQ(other.rows("SELECT COUNT(*) FROM logs"), std::vector<std::string> {"2"});
}

TEST(SqliteArchiverTest, AStreamedSiteIsSeenByOthersOnlyOnceCommitted)
{
    AppTestFolder folder;
    const std::string path = folder.file("logs.db");
    SqliteArchiver archiver {ZelString(path)};
    ASSERT_TRUE(archiver.open());
    Reader reader(path);
    const std::string rows
        = "SELECT num, id, time, hex(data), hex(sitename), hex(address) FROM logs ORDER BY num";

    SiteInfo north;
    north.siteName = u"North";
    north.address = u"10.0.0.1";
    ASSERT_TRUE(archiver.beginSite(north));
    ASSERT_TRUE(archiver.storeEntry(10001, 1000, "Disk 1"));
    ASSERT_TRUE(archiver.storeEntry(3, 1001, ""));
    // Rows of an open site are invisible to other connections.
    EXPECT_EQ(reader.rows("SELECT COUNT(*) FROM logs"), std::vector<std::string> {"0"});
    archiver.rollbackSite();
    // After rollbackSite no site is open, so storeEntry refuses.
    EXPECT_FALSE(archiver.storeEntry(5, 1002, "after the end"));

    ASSERT_TRUE(archiver.beginSite(north));
    ASSERT_TRUE(archiver.storeEntry(10001, 1000, "Disk 1"));
    std::string text = "reused buffer";
    // The stored text must be the one passed in. Rewriting the caller's buffer before the commit
    // must not change it, so the archiver keeps no reference to the buffer.
    ASSERT_TRUE(archiver.storeEntry(3, 1001, text));
    text.assign("overwritten after the call");
    ASSERT_TRUE(archiver.commitSite());
    // num starts at 1 again because rolling back the first attempt also rolled back SQLite's
    // AUTOINCREMENT counter.
    EXPECT_EQ(reader.rows(rows),
        (std::vector<std::string> {"1|10001|1000|4469736B203100|4E6F72746800|31302E302E302E3100",
            "2|3|1001|72657573656420627566666572"
            "00|4E6F72746800|31302E302E302E3100"}));

    // A site left open when the archiver closes is not stored.
    ASSERT_TRUE(archiver.beginSite(north));
    ASSERT_TRUE(archiver.storeEntry(7, 1003, "open"));
    // close() with a site still open discards its pending row, and the next beginSite fails since
    // the archiver is closed.
    archiver.close();
    EXPECT_EQ(reader.rows("SELECT COUNT(*) FROM logs"), std::vector<std::string> {"2"});
    EXPECT_FALSE(archiver.beginSite(north));
}

TEST(SqliteArchiverTest, FailuresKeepTheirCause)
{
    AppTestFolder folder;
    // The first case is a path under a regular file; the second is a directory named like a
    // database.
    const std::string plain = folder.write("plain", "a file, not a folder");
    std::filesystem::create_directory(folder.file("folder.db"));
    const std::string text = folder.write("notes.db", "these are not the logs you are looking for");
    struct Case {
        std::string path;
        bool opens;
        const char* cause;
    } cases[] = {
        // The system's reason follows where the failure came from the system.
        {plain + "/logs.db", false, "unable to open database file (Not a directory)"},
        {folder.file("folder.db"), false, "unable to open database file (Is a directory)"},
        {text, true, "file is not a database"},
    };
    for (const Case& c : cases) {
        SqliteArchiver archiver {ZelString(c.path)};
        // Only the text file opens, since SQLite reads the file header only on first use.
        EXPECT_EQ(archiver.open(), c.opens) << c.path;
        if (c.opens) {
            EXPECT_EQ(archiver.count(LogQueryFilter()), -1) << c.path;
            EXPECT_EQ(archiver.lastError().toUtf8(), c.cause) << c.path;
            // A write after the failed count fails too; the check after the if shows the message
            // it leaves is the same cause.
            EXPECT_FALSE(archiver.archiveLocked(site("S", "a", {{1, "x"}})));
        }
        EXPECT_EQ(archiver.lastError().toUtf8(), c.cause) << c.path;
    }

    // A database that opens and has no table yet is empty, not broken.
    SqliteArchiver fresh {ZelString(folder.file("fresh.db"))};
    ASSERT_TRUE(fresh.open());
    // A missing table also gives -1, but with an empty lastError. A caller can tell the two apart:
    // -1 with a message is a failure, and -1 without one is a database with no logs yet.
    EXPECT_EQ(fresh.count(LogQueryFilter()), -1);
    EXPECT_TRUE(fresh.lastError().isEmpty());
}

TEST(SqliteArchiverTest, AViewWaitsForAnotherProgramsWriteAndThenNamesTheLock)
{
    AppTestFolder folder;
    // A file another program made and writes, with the rollback journal.
    const std::string path = folder.write("logs.db", "");
    Reader writer(path);
    ASSERT_TRUE(writer.execute(kSchema));
    ASSERT_TRUE(writer.execute("INSERT INTO logs (id) VALUES (1)"));
    SqliteArchiver archiver {ZelString(path)};
    ASSERT_TRUE(archiver.open());

    ASSERT_TRUE(writer.execute("BEGIN EXCLUSIVE"));
    // The count runs on another thread, since it blocks while the writer holds its lock.
    auto counted = std::async(std::launch::async, [&] { return archiver.count(LogQueryFilter()); });
    // Without a busy time-out the count fails at once with "database is locked".
    EXPECT_EQ(counted.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    ASSERT_TRUE(writer.execute("INSERT INTO logs (id) VALUES (2)"));
    ASSERT_TRUE(writer.execute("COMMIT"));
    // The count waited for the commit, so it sees the row inserted during the lock: 2, not 1.
    EXPECT_EQ(counted.get(), 2);

    // A lock that outlasts the wait is named, never taken for an empty database.
    ASSERT_TRUE(writer.execute("BEGIN EXCLUSIVE"));
    // A 100 ms wait ends long before the writer's lock is released, so the count must fail and
    // name the lock instead of reporting 0 or an empty table.
    archiver.setBusyWait(std::chrono::milliseconds(100));
    EXPECT_EQ(archiver.count(LogQueryFilter()), -1);
    EXPECT_EQ(archiver.lastError().toUtf8(), "database is locked");
    ASSERT_TRUE(writer.execute("ROLLBACK"));
}

TEST(SqliteArchiverTest, AChosenDatabaseIsOpenedReadOnlyAndNeverCreated)
{
    AppTestFolder folder;
    // In ReadOnly mode a missing file is an open failure, and the file must not be created as a
    // side effect.
    SqliteArchiver missing(ZelString(folder.file("absent.db")), SqliteArchiver::OpenMode::ReadOnly);
    EXPECT_FALSE(missing.open());
    EXPECT_FALSE(missing.opened());
    EXPECT_FALSE(std::filesystem::exists(folder.file("absent.db")));
}

TEST(SqliteArchiverTest, BuildsTheStatementOfEachFilter)
{
    struct Case {
        i32 logId;
        std::time_t from, to;
        const char* siteName;
        i32 limit;
        bool countOnly;
        const char* sql;
    };
    // The expected texts show the rules of buildQuery. A time condition appears only when both
    // from and to are nonzero; a limit of 0 means no LIMIT. The site name is bound as a ?
    // parameter inside LIKE with ESCAPE '\\', never written into the text. A logId of -1 adds no
    // id condition, -2 adds id>=10000, -3 adds id<10000, and any other value, 0 included, is
    // matched exactly. Conditions come in the order time, site name, id, joined by AND, and the
    // double spaces are part of the expected text.
    const Case cases[] = {
        {-1, 0, 0, "", 0, true, "SELECT COUNT(*) FROM logs"},
        {-1, 0, 0, "", 0, false, "SELECT * FROM logs"},
        {-1, 100, 0, "", 0, true, "SELECT COUNT(*) FROM logs"},
        {-1, 0, 200, "", 0, false, "SELECT * FROM logs"},
        {10001, 0, 0, "", 0, true, "SELECT COUNT(*) FROM logs WHERE  id=10001 "},
        {10001, 100, 200, "", 50000, false,
            "SELECT * FROM logs WHERE time>=100 AND time<=200  AND id=10001  LIMIT 50000 "},
        {-1, 0, 0, "abc", 0, true,
            "SELECT COUNT(*) FROM logs WHERE  sitename LIKE '%' || ? || '%' ESCAPE '\\' "},
        {-2, 0, 0, "", 0, true, "SELECT COUNT(*) FROM logs WHERE  id>=10000 "},
        {-3, 0, 0, "", 0, false, "SELECT * FROM logs WHERE  id<10000 "},
        {-3, 1, 2, "a", 0, false,
            "SELECT * FROM logs WHERE time>=1 AND time<=2  AND sitename LIKE '%' || ? || '%' ESCAPE '\\'  "
            "AND "
            "id<10000 "},
        {-2, 0, 0, "a", 5, true,
            "SELECT COUNT(*) FROM logs WHERE  sitename LIKE '%' || ? || '%' ESCAPE '\\'  AND id>=10000  "
            "LIMIT 5 "},
        {0, 0, 0, "", 0, true, "SELECT COUNT(*) FROM logs WHERE  id=0 "},
        {-1, 0, 0, "", 10, false, "SELECT * FROM logs LIMIT 10 "},
        {-1, 4102444800, 4102531200, "", 0, true,
            "SELECT COUNT(*) FROM logs WHERE time>=4102444800 AND time<=4102531200 "},
    };
    // buildQuery needs no open database, so this archiver is never opened.
    SqliteArchiver archiver {ZelString("unused.db")};
    for (const Case& c : cases) {
        LogQueryFilter filter;
        filter.logId = c.logId;
        filter.fromTime = c.from;
        filter.toTime = c.to;
        filter.siteName = ZelString(c.siteName);
        filter.limit = c.limit;
        // The last case needs times beyond 2147483647 written in full, so a time_t above the
        // signed 32-bit range is not cut.
        EXPECT_EQ(archiver.buildQuery(filter, c.countOnly), ZelString(c.sql)) << c.sql;
    }
}

// Collects the rows a query hands out.
class Rows : public ArchiverListener {
public:
    // Receives each row as C strings with its column names. The expectations for id 3 show a NULL
    // cell arriving as an empty value, so values[i] is not null there.
    void onRow(int columnCount, const char* const* values, const char* const* names) override
    {
        std::string row;
        for (int i = 0; i < columnCount; ++i) {
            if (i > 0)
                row += '|';
            row += std::string(names[i]) + "=" + values[i];
        }
        rows.push_back(row);
    }
    std::vector<std::string> rows;
};

TEST(SqliteArchiverTest, SiteNamesMatchLiterally)
{
    AppTestFolder folder;
    SqliteArchiver archiver {ZelString(folder.file("logs.db"))};
    ASSERT_TRUE(archiver.open());
    // Each name holds a character that SQL or LIKE treats specially: a quote, % and _, or a
    // backslash. "500x" and "50ab_x" are near misses for the wildcard filters.
    const char* names[] = {"O'Brien", "50%_x", "500x", "50ab_x", "a\\b", "ab"};
    for (const char* name : names)
        ASSERT_TRUE(archiver.archiveLocked(site(name, "h", {{1, "t"}})));

    struct Case {
        const char* filter;
        std::vector<std::string> sites;
    };
    // Matching is by substring, taken literally. "_" finds only the two names that really contain
    // an underscore, "%" only the name with a percent sign, and "0x" only "500x". Results come in
    // the order the sites were stored.
    const Case cases[] = {
        {"O'Brien", {"O'Brien"}},
        {"'", {"O'Brien"}},
        {"50%_x", {"50%_x"}},
        {"%", {"50%_x"}},
        {"_", {"50%_x", "50ab_x"}},
        {"\\", {"a\\b"}},
        {"0x", {"500x"}},
        {"'; DROP TABLE logs; --", {}},
    };
    for (const Case& c : cases) {
        LogQueryFilter filter;
        filter.siteName = ZelString(c.filter);
        EXPECT_EQ(archiver.count(filter), static_cast<i32>(c.sites.size())) << c.filter;
        std::vector<LogRecord> records;
        ASSERT_TRUE(archiver.queryRecords(filter, records));
        std::vector<std::string> found;
        for (const LogRecord& r : records)
            found.push_back(r.siteName.toUtf8());
        EXPECT_EQ(found, c.sites) << c.filter;
    }
    // The injection attempt matched nothing, and all six rows are still there, so the filter text
    // never ran as SQL.
    EXPECT_EQ(archiver.count(LogQueryFilter()), 6);
}

TEST(SqliteArchiverTest, ReadsRowsBackAsRecordsAndListenerRows)
{
    AppTestFolder folder;
    const std::string path = folder.file("logs.db");
    SqliteArchiver archiver {ZelString(path)};
    ASSERT_TRUE(archiver.open());
    // Forty characters, longer than the 32 a record keeps.
    const std::string longName(40, 'n');
    ASSERT_TRUE(archiver.archiveLocked(
        site(longName.c_str(), "addr", {{9999, "event"}, {10000, "system"}, {-5, "neg"}})));
    {
        Reader reader(path);
        // A row with NULL time, data and address and a 40-character name, as another program might
        // write it.
        ASSERT_TRUE(
            reader.execute("INSERT INTO logs (id, time, data, sitename, address) VALUES (3, NULL, NULL, "
                           "'0123456789012345678901234567890123456789', NULL)"));
    }

    std::vector<LogRecord> records;
    ASSERT_TRUE(archiver.queryRecords(LogQueryFilter(), records));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].kind, LogKindEvent);
    EXPECT_EQ(records[0].id, 9999);
    EXPECT_EQ(records[0].time, 1000);
    EXPECT_EQ(records[0].text, ZelString("event"));
    // Records cut the site name to 32 characters, while the listener rows below receive the full
    // 40.
    EXPECT_EQ(records[0].siteName, ZelString(std::string(32, 'n')));
    EXPECT_EQ(records[0].address, ZelString("addr"));
    EXPECT_EQ(records[1].kind, LogKindSystem);
    EXPECT_EQ(records[1].id, 10000);
    EXPECT_EQ(records[1].time, 1001);
    // Compared as unsigned, a negative id is a system-log id.
    EXPECT_EQ(records[2].kind, LogKindSystem);
    EXPECT_EQ(records[2].id, -5);
    // A NULL time reads back as 0 and a NULL text as an empty string.
    EXPECT_EQ(records[3].time, 0);
    EXPECT_TRUE(records[3].text.isEmpty());
    EXPECT_EQ(records[3].siteName, ZelString("01234567890123456789012345678901"));

    LogQueryFilter events;
    events.logId = AllEventLogs;
    events.limit = 1;
    Rows rows;
    // The event filter with a limit of 1 yields only the first event row, num 1. The listener sees
    // the raw columns, including the whole name.
    ASSERT_TRUE(archiver.queryLocked(events, &rows));
    EXPECT_EQ(rows.rows,
        std::vector<std::string> {
            "num=1|id=9999|time=1000|data=event|sitename=" + std::string(40, 'n') + "|address=addr"});
    LogQueryFilter three;
    three.logId = 3;
    Rows nulls;
    ASSERT_TRUE(archiver.queryLocked(three, &nulls));
    EXPECT_EQ(nulls.rows,
        std::vector<std::string> {"num=4|id=3|time=|data=|sitename="
                                  "0123456789012345678901234567890123456789|address="});
    // A null listener is accepted: the query runs and reports success.
    EXPECT_TRUE(archiver.queryLocked(three, nullptr));

    LogQueryFilter range;
    range.fromTime = 1001;
    range.toTime = 1002;
    // Times 1001 and 1002 select the rows with ids 10000 and -5.
    EXPECT_EQ(archiver.count(range), 2);
    // The conditions compare signed: -5 is an event-log id to them.
    range.logId = AllSystemLogs;
    // Of those two rows, only 10000 passes id>=10000.
    EXPECT_EQ(archiver.count(range), 1);
    range.logId = AllEventLogs;
    // -5 passes id<10000, even though its record is read back as a system log.
    EXPECT_EQ(archiver.count(range), 1);
    range.logId = 10000;
    EXPECT_EQ(archiver.count(range), 1);

    // close() keeps the path, count fails while closed, and open() on the same archiver sees all
    // four rows again.
    archiver.close();
    EXPECT_FALSE(archiver.opened());
    EXPECT_EQ(archiver.path(), ZelString(path));
    EXPECT_EQ(archiver.count(LogQueryFilter()), -1);
    ASSERT_TRUE(archiver.open());
    EXPECT_EQ(archiver.count(LogQueryFilter()), 4);
}

TEST(SqliteArchiverTest, AViewReadsTheCommittedRowsAtOnceWhileALargeSiteStreamsIn)
{
    AppTestFolder folder;
    const std::string path = folder.file("logs.db");
    SqliteArchiver writer {ZelString(path)};
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.archiveLocked(site("Earlier", "a", {{10001, "committed"}, {3, "too"}})));
    SiteInfo large;
    large.siteName = u"Large";
    // The large site stays open, with its rows pending, while the viewers below read.
    ASSERT_TRUE(writer.beginSite(large));
    {
        // Far more rows than SQLite's page cache holds, so the transaction spills into the files.
        SqliteArchiver::EntryRun run(writer);
        for (i32 i = 0; i < 150000; ++i)
            ASSERT_TRUE(run.store(10002, 2000 + i, "Motion on camera 12"));
    }

    // The window's own connection, and the same file chosen in the viewer; neither waits more than
    // a second for a lock.
    SqliteArchiver window {ZelString(path)};
    SqliteArchiver chosen(ZelString(path), SqliteArchiver::OpenMode::ReadOnly);
    for (SqliteArchiver* viewer : {&window, &chosen}) {
        ASSERT_TRUE(viewer->open());
        viewer->setBusyWait(std::chrono::seconds(1));
        // Both viewers count only the two committed rows, within their one-second wait, and leave
        // lastError empty on success.
        EXPECT_EQ(viewer->count(LogQueryFilter()), 2);
        EXPECT_EQ(viewer->lastError().toUtf8(), "");
        std::vector<LogRecord> records;
        EXPECT_TRUE(viewer->queryRecords(LogQueryFilter(), records));
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].text, ZelString("committed"));
        Rows rows;
        EXPECT_TRUE(viewer->queryLocked(LogQueryFilter(), &rows));
        EXPECT_EQ(rows.rows.size(), 2u);
    }

    // Once the site commits, both viewers see it: 150000 + 2 = 150002 rows.
    ASSERT_TRUE(writer.commitSite());
    EXPECT_EQ(window.count(LogQueryFilter()), 150002);
    EXPECT_EQ(chosen.count(LogQueryFilter()), 150002);
}

// Counts the file's rows with a chosen-database archiver in a child process that cannot write
// the file's folder. Root writes any folder, so a root child first becomes the user "nobody".
void expectCountedWhereNothingCanBeWritten(const std::string& folder, const std::string& path, i32 rows)
{
    using std::filesystem::perms;
    // Read and execute only, for everyone: no journal, -wal or -shm file can be created beside the
    // database.
    std::filesystem::permissions(folder,
        perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec | perms::others_read
            | perms::others_exec);
    std::filesystem::permissions(path, perms::owner_read | perms::group_read | perms::others_read);
    // EXPECT_EXIT runs the block in a child process. Exit code 3 means dropping root failed, 1
    // means a wrong count, and 0 means the count matched. The child prints its count and error to
    // stderr for the log, and the empty pattern accepts any output.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
                std::_Exit(3);
            SqliteArchiver chosen(ZelString(path), SqliteArchiver::OpenMode::ReadOnly);
            const i32 counted = chosen.open() ? chosen.count(LogQueryFilter()) : -1;
            std::fprintf(stderr, "counted %d: %s\n", counted, chosen.lastError().toUtf8().c_str());
            std::_Exit(counted == rows ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Gives the owner back full rights, so the folder can be removed when the test ends.
    std::filesystem::permissions(folder, perms::owner_all);
    // Reading must not have left a write-ahead log or shared-memory file beside the database.
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
}

TEST(SqliteArchiverTest, AFileAtRestIsReadFromAFolderNothingCanBeWritten)
{
    // Written by this program: the fetch's connection closes first, the window's last.
    {
        AppTestFolder folder;
        const std::string path = folder.file("logs.db");
        {
            SqliteArchiver window {ZelString(path)};
            SqliteArchiver writer {ZelString(path)};
            ASSERT_TRUE(window.open());
            ASSERT_TRUE(writer.open());
            ASSERT_TRUE(writer.archiveLocked(site("North", "a", {{10001, "one"}, {3, "two"}})));
            EXPECT_EQ(window.count(LogQueryFilter()), 2);
            // The writer closes while the window's connection is still open, and the window still
            // counts both rows.
            writer.close();
            EXPECT_EQ(window.count(LogQueryFilter()), 2);
        }
        // The file this program wrote reports journalVersion 1 once every connection is closed,
        // while the write-ahead-log case below expects 2.
        EXPECT_EQ(journalVersion(path), 1);
        expectCountedWhereNothingCanBeWritten(folder.path(), path, 2);
    }
    // Left in write-ahead-log mode by another program.
    {
        AppTestFolder folder;
        const std::string path = folder.write("logs.db", "");
        {
            Reader other(path);
            ASSERT_TRUE(other.execute("PRAGMA journal_mode=WAL"));
            ASSERT_TRUE(other.execute(kSchema));
            ASSERT_TRUE(other.execute("INSERT INTO logs (id) VALUES (1), (2), (3)"));
        }
        ASSERT_EQ(journalVersion(path), 2);
        expectCountedWhereNothingCanBeWritten(folder.path(), path, 3);
    }
}

TEST(SqliteArchiverTest, ALogLeftBesideTheFileByACrashLosesNoCommittedSite)
{
    AppTestFolder folder;
    AppTestFolder after;
    const std::string path = folder.file("logs.db");
    SqliteArchiver writer {ZelString(path)};
    ASSERT_TRUE(writer.open());
    // Three committed rows, after which an unfinished site with one pending row stays open when
    // the files are copied.
    ASSERT_TRUE(writer.archiveLocked(site("North", "a", {{10001, "one"}, {3, "two"}, {4, "three"}})));
    SiteInfo open;
    open.siteName = u"Unfinished";
    ASSERT_TRUE(writer.beginSite(open));
    ASSERT_TRUE(writer.storeEntry(5, 1003, "four"));
    // What a crash leaves on disk: the file and the log beside it.
    ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
    const std::string copy = after.file("logs.db");
    // Both the database and its -wal are copied, as a crash would leave them; the copy's folder
    // can be written.
    std::filesystem::copy_file(path, copy);
    std::filesystem::copy_file(path + "-wal", copy + "-wal");

    SqliteArchiver chosen(ZelString(copy), SqliteArchiver::OpenMode::ReadOnly);
    ASSERT_TRUE(chosen.open());
    // The read-only open recovers the three committed rows from the copied log and leaves out the
    // unfinished row.
    EXPECT_EQ(chosen.count(LogQueryFilter()), 3);
    chosen.close();

    SqliteArchiver restarted {ZelString(copy)};
    ASSERT_TRUE(restarted.open());
    EXPECT_EQ(restarted.count(LogQueryFilter()), 3);
    restarted.close();
    // A read-write open and close must move the log's contents into the file and remove the -wal.
    // The following Reader then finds the three ids in the file itself.
    EXPECT_FALSE(std::filesystem::exists(copy + "-wal"));
    Reader reader(copy);
    EXPECT_EQ(
        reader.rows("SELECT id FROM logs ORDER BY num"), (std::vector<std::string> {"10001", "3", "4"}));
}

// The writer's connection stays open between fetches: a site whose copy into the file a reader
// held back must still reach the file, so that the file alone holds it, with no site after it.
TEST(SqliteArchiverTest, ASiteAReaderHeldInTheLogReachesTheFileOnceTheReaderEnds)
{
    AppTestFolder folder;
    AppTestFolder after;
    const std::string path = folder.file("logs.db");
    SqliteArchiver writer {ZelString(path)};
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.archiveLocked(site("North", "a", {{10001, "one"}})));
    {
        Reader reader(path);
        // The reader's BEGIN and first read hold a snapshot of one row, which keeps the writer's
        // next commit from being copied fully into the file.
        ASSERT_TRUE(reader.execute("BEGIN"));
        ASSERT_EQ(reader.rows("SELECT COUNT(*) FROM logs"), std::vector<std::string> {"1"});
        ASSERT_TRUE(writer.archiveLocked(site("South", "b", {{3, "two"}, {4, "three"}})));
        // Long enough for the copy the commit asked for to meet the reader.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Ending the reader's transaction releases its snapshot; the writer must then finish the
        // copy without another commit.
        ASSERT_TRUE(reader.execute("COMMIT"));
    }
    // A copy of the file alone, as a backup tool would take it while the program runs.
    const std::string copy = after.file("logs.db");
    std::vector<std::string> counted;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        // Removes the last try's copy and any side files its Reader left. copy_file then finds no
        // existing target, and the next Reader sees the copied file alone.
        for (const char* side : {"", "-wal", "-shm"})
            std::filesystem::remove(copy + side);
        std::filesystem::copy_file(path, copy);
        // 3 = the North row + the two South rows.
        counted = Reader(copy).rows("SELECT COUNT(*) FROM logs");
        if (counted == std::vector<std::string> {"3"})
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(counted, std::vector<std::string> {"3"});
}

std::uintmax_t logBytes(const std::string& path)
{
    return fileBytes(path + "-wal");
}

// The writer's connection stays open between fetches: a log that a large site, or a reader's
// snapshot, made grow must not keep that size beside the file for as long as the program runs.
TEST(SqliteArchiverTest, TheLogShrinksBackOnceEverySiteIsInTheFileAndNoReaderHoldsIt)
{
    // 4u << 20 is 4194304 bytes. 60000 rows of 100-byte text take the log well past this.
    constexpr std::uintmax_t kAtRest = 4u << 20;
    constexpr int kRows = 60000;
    enum Other { None, ReadingDuringTheSite, OpenAtTheClose, OpenAtTheCloseWithoutCopier };
    const char* const shown[] = {"no other connection", "a reader holds a snapshot during the site",
        "another connection is open, idle, at the writer's close",
        "the same, and the copier's connection could not be opened"};
    for (const Other other : {None, ReadingDuringTheSite, OpenAtTheClose, OpenAtTheCloseWithoutCopier}) {
        SCOPED_TRACE(shown[other]);
        AppTestFolder folder;
        AppTestFolder after;
        const std::string path = folder.file("logs.db");
        SqliteArchiver writer {ZelString(path)};
        ASSERT_TRUE(writer.open());
        // The next open of the file is the copier's, at the first site: it fails as in a process
        // out of file descriptors, and the writer copies the log itself from the next site on.
        std::optional<ArmedFault> copierCannotOpen;
        if (other == OpenAtTheCloseWithoutCopier)
            copierCannotOpen.emplace(FailingVfs::Fault {
                .pathEnd = "/logs.db", .operations = FailingVfs::Open, .error = SQLITE_CANTOPEN});
        ASSERT_TRUE(writer.archiveLocked(site("North", "a", {{10001, "one"}})));
        if (copierCannotOpen) {
            // Waits until the fault has really fired on the copier's open, then disarms it so
            // later opens succeed.
            ASSERT_TRUE(copierCannotOpen->vfs.waitForFailure());
            copierCannotOpen.reset();
        }
        std::optional<Reader> reader;
        if (other != None) {
            reader.emplace(path);
            if (other == ReadingDuringTheSite) {
                ASSERT_TRUE(reader->execute("BEGIN"));
            }
            // Once it has read, the connection holds the file in the log until it closes.
            ASSERT_EQ(reader->rows("SELECT COUNT(*) FROM logs"), std::vector<std::string> {"1"});
        }
        SiteInfo large;
        large.siteName = u"Large";
        large.address = u"b";
        ASSERT_TRUE(writer.beginSite(large));
        const std::string text(100, 'x');
        for (int i = 0; i < kRows; ++i)
            ASSERT_TRUE(writer.storeEntry(10001, 2000 + i, text));
        ASSERT_TRUE(writer.commitSite());
        // The large commit has grown the log beyond 4 MiB.
        ASSERT_GT(logBytes(path), kAtRest);

        if (other == ReadingDuringTheSite) {
            // Nothing can be copied past the reader's snapshot, so the log keeps what it holds.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            // Even 1.5 s after the commit, the log is still larger than 4 MiB while the reader's
            // snapshot is held.
            EXPECT_GT(logBytes(path), kAtRest);
            ASSERT_TRUE(reader->execute("COMMIT"));
            reader.reset();
        }
        if (other == OpenAtTheClose || other == OpenAtTheCloseWithoutCopier) {
            // The other connection keeps the file in the log, and nothing here copies it later.
            writer.close();
            EXPECT_LE(logBytes(path), kAtRest);
            // Reopened, so the writer can go on storing sites after the checks.
            ASSERT_TRUE(writer.open());
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Polls for up to 5 s, every 20 ms, until the log is at most 4 MiB.
        while (logBytes(path) > kAtRest && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_LE(logBytes(path), kAtRest);

        // Every site is in the file alone, and the writer goes on.
        const std::string copy = after.file("logs.db");
        std::filesystem::copy_file(path, copy);
        EXPECT_EQ(Reader(copy).rows("SELECT COUNT(*) FROM logs"),
            std::vector<std::string> {std::to_string(kRows + 1)});
        ASSERT_TRUE(writer.archiveLocked(site("South", "c", {{3, "two"}})));
        // kRows + 2 = 60002 once the South site is stored.
        EXPECT_EQ(writer.count(LogQueryFilter()), kRows + 2);
    }
}

TEST(BackupDatabasePathTest, NamesTheFileAfterTheFetchAndItsTime)
{
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    // UTC0 fixes the time zone, so the local time in the file name is the same on every machine;
    // the previous TZ is restored at the end.
    setenv("TZ", "UTC0", 1);
    tzset();
    // 2011-02-08 07:05:09 UTC.
    const std::time_t now = 1297148709;
    struct Case {
        bool manual;
        i32 scheduleType;
        const char* folder;
        const char* path;
    };
    // Manual fetches start with M and others with S. A non-manual fetch of scheduleType 0 is named
    // by its date alone; every other case adds the time with ';' between its fields. The date is
    // month-day-year. An empty folder gives the bare name; otherwise the folder and a '/' come
    // first, as in "/var/backups/S02-08-2011.db".
    const Case cases[] = {
        {true, 1, "", "M02-08-2011 07;05;09.db"},
        {true, 0, "", "M02-08-2011 07;05;09.db"},
        {false, 1, "", "S02-08-2011 07;05;09.db"},
        {false, 0, "", "S02-08-2011.db"},
        {true, 1, "/var/backups", "/var/backups/M02-08-2011 07;05;09.db"},
        {false, 0, "/var/backups", "/var/backups/S02-08-2011.db"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(backupDatabasePath(now, c.manual, c.scheduleType, ZelString(c.folder)), ZelString(c.path));
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
