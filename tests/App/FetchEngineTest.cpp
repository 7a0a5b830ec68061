// kestrom-test: threaded
// The fetch through the main controller: a scripted admin client that reports from its own
// dispatcher thread, a real log database and config.xml in a temporary folder, a fixed clock.
#include "App/core/ConfigurationLoader.h"
#include "App/core/KestromController.h"
#include "App/core/WhyDisconnectString.h"
#include "support/AppFetchTestKit.h"
#include "support/AppTestFolder.h"
#include "support/DatabaseFiles.h"
#include "support/FailingVfs.h"
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' count of live heap bytes (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define KESTROM_HEAP_COUNT 1
#endif

using namespace Tavo;
using namespace Tavo::Kestrom;
using namespace Tavo::Kestrom::Testing;
using namespace std::chrono_literals;

namespace {

struct Row {
    i32 id;
    i64 time;
    std::string data;
    std::string siteName;
    std::string address;
    bool operator<(const Row& o) const
    {
        return std::tie(siteName, time, id, data) < std::tie(o.siteName, o.time, o.id, o.data);
    }
    bool operator==(const Row& o) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& r)
{
    return out << "{" << r.id << ", " << r.time << ", " << r.data << ", " << r.siteName << ", " << r.address
               << "}";
}

SiteInfo site(const char* id, const char* name, const char* address, bool useNameService = false)
{
    SiteInfo s;
    s.siteId = ZelString(id);
    s.siteName = ZelString(name);
    s.address = ZelString(address);
    s.user = u"admin";
    s.password = u"pw";
    s.adminPort = 8016;
    s.watchPort = 8200;
    s.useTarnis = useNameService;
    return s;
}

const u32 kT1 = packTime(11, 2, 8, 7, 5, 9); // 1297148709
const u32 kT2 = packTime(11, 2, 8, 7, 6, 0); // 1297148760
const u32 kT3 = packTime(11, 2, 8, 8, 0, 0); // 1297152000

EventLogRecord diskEvent(u32 time, u8 type, u8 kind, u8 number)
{
    EventLogRecord r = eventRecord(time, type, "");
    r.text[0] = static_cast<char>(kind);
    r.text[4] = static_cast<char>(number);
    return r;
}

// Another program's write transaction on a database file: every other connection waits (up to its
// busy time-out) until it is released.
class DatabaseHold {
public:
    // BEGIN IMMEDIATE holds only the write lock, and lets readers in.
    explicit DatabaseHold(const std::string& path, const char* begin = "BEGIN EXCLUSIVE")
    {
        sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        held = sqlite3_exec(_db, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~DatabaseHold() { release(); }
    void release()
    {
        if (_db == nullptr)
            return;
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(_db);
        _db = nullptr;
    }
    bool held = false;

private:
    sqlite3* _db = nullptr;
};

// A log database made as the program makes it, with a trigger of the test's (empty: none).
void makeLogDatabase(const std::string& path, const std::string& trigger)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    const std::string sql
        = "CREATE TABLE logs (num INTEGER PRIMARY KEY AUTOINCREMENT, id INTEGER NOT NULL, "
          "time INTEGER, data CHARACTER(32), sitename CHARACTER(64), address CHARACTER(64));"
        + trigger;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// True while another connection has a write transaction open on the file.
bool writeLocked(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_BUSY;
}

// Polls until the condition holds; false when it did not within the time.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// The most heap in use above the level at construction, sampled whenever sample() is called.
class HeapPeak {
public:
    HeapPeak()
        : _base(current())
    {
    }
    void sample()
    {
        const std::size_t now = current();
        std::size_t seen = _peak.load();
        while (now > seen && !_peak.compare_exchange_weak(seen, now)) { }
    }
    std::size_t aboveBase() const { return _peak.load() > _base ? _peak.load() - _base : 0; }
    static bool available()
    {
#ifdef KESTROM_HEAP_COUNT
        return true;
#else
        return false;
#endif
    }

private:
    static std::size_t current()
    {
#ifdef KESTROM_HEAP_COUNT
        return __sanitizer_get_current_allocated_bytes();
#else
        return 0;
#endif
    }
    std::size_t _base;
    std::atomic<std::size_t> _peak {0};
};

class FetchEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startController();
        clock.set(1297160000);
        view.rangeFrom = 1297100000;
        view.rangeTo = 1297150000;
    }
    void startController()
    {
        controller
            = std::make_unique<KestromController>(KestromController::Ports {admin, names, ui, clock,
                                                      AppFolders {folder.path(), folder.file("config.xml")}},
                view);
        controller->setTiming(timing);
        controller->start();
    }
    static KestromController::Timing testTiming()
    {
        KestromController::Timing timing;
        timing.healthPoll = 5ms;
        timing.healthBusyPoll = 5ms;
        timing.healthRetickMs = 50;
        timing.healthPauseBeforeFetch = 0ms;
        timing.destroyPause = 0ms;
        return timing;
    }
    void TearDown() override
    {
        controller->shutdown();
        ui.runPending();
        controller.reset();
    }

    void configure(const std::vector<SiteInfo>& sites, const std::set<i32>& ids, i32 retryCount = 1)
    {
        std::lock_guard lock(controller->configLoader().lock());
        Configuration& c = controller->configLoader().configuration;
        c.sites = sites;
        c.filterIds = ids;
        c.retryCount = retryCount;
        c.nameServiceHost = u"ns.test";
        c.nameServicePort = 10088;
        view.sites = sites;
        view.ids = ids;
    }

    bool fetch(std::chrono::milliseconds timeout = 20s)
    {
        controller->handleMessage(AppMessage::RetrieveNow, 0);
        return ui.drainUntil([&] { return view.hasLine("Done."); }, timeout);
    }

    std::vector<Row> rows() { return rows(folder.file("logs.db")); }
    std::vector<Row> rows(const std::string& path)
    {
        std::vector<Row> out;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return out;
        }
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT id, time, data, sitename, address FROM logs", -1, &stmt, nullptr)
            == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                auto text = [&](int col) {
                    const unsigned char* t = sqlite3_column_text(stmt, col);
                    return std::string(t ? reinterpret_cast<const char*>(t) : "");
                };
                out.push_back(
                    {sqlite3_column_int(stmt, 0), sqlite3_column_int64(stmt, 1), text(2), text(3), text(4)});
            }
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        std::sort(out.begin(), out.end());
        return out;
    }

    // Backups of every fetch into the folder.
    void backUpInto(const std::string& backupFolder)
    {
        std::lock_guard lock(controller->configLoader().lock());
        controller->configLoader().configuration.backupEnabled = true;
        controller->configLoader().configuration.backupFolder = ZelString(backupFolder);
    }
    // The backup of a manual fetch at the fixture's clock, 2011-02-08 10:13:20.
    std::string backupOfThisFetch() const { return folder.file("backups/M02-08-2011 10;13;20.db"); }

    // What config.xml holds now, read by a loader of its own.
    Configuration saved()
    {
        ConfigurationLoader loader(folder.file("config.xml"));
        loader.load();
        return loader.configuration;
    }

    // Sites 0 to count - 1 at 10.0.1.<i>, each a recorder of generated pages; system entries of
    // log type 1 chosen.
    std::vector<SiteInfo> generatedSites(int count, u32 pages, u32 pageSize)
    {
        std::vector<SiteInfo> sites;
        for (int i = 0; i < count; ++i) {
            const std::string address = "10.0.1." + std::to_string(i);
            RecorderScript recorder;
            recorder.generatedPages = pages;
            recorder.generatedPageSize = pageSize;
            admin.script(address, recorder);
            sites.push_back(
                site(std::to_string(i).c_str(), ("Site " + std::to_string(i)).c_str(), address.c_str()));
        }
        configure(sites, {10001});
        return sites;
    }

    // Alpha at 10.0.0.1 and Bravo at 10.0.0.2, each with one system-log entry, which is kept.
    void configureTwoSitesOfOneEntry()
    {
        RecorderScript recorder;
        recorder.systemPages = {{systemRecord(kT1, 1, "Boot")}};
        admin.script("10.0.0.1", recorder);
        admin.script("10.0.0.2", recorder);
        configure({site("1", "Alpha", "10.0.0.1"), site("2", "Bravo", "10.0.0.2")}, {10001});
    }

    // One site's fetch with the test's file layer installed first, so that every connection the
    // program opens goes through it. After it the database and its table exist: the next write
    // to the log is a site's commit.
    bool fetchOnceThroughTheFileLayer()
    {
        FailingVfs::instance();
        RecorderScript recorder;
        recorder.systemPages = {{systemRecord(kT1, 1, "Boot")}};
        admin.script("10.0.0.9", recorder);
        configure({site("9", "Warm", "10.0.0.9")}, {10001});
        return fetch();
    }

    std::vector<std::string> linesMentioning(const std::string& text)
    {
        std::vector<std::string> out;
        for (const std::string& line : view.lines)
            if (line.find(text) != std::string::npos)
                out.push_back(line);
        return out;
    }

    // One site behind a 2.5 s lookup that nothing interrupts, unless released first: its host name
    // (the admin client's lookup) or its name in the name service (whose server's name is looked
    // up too).
    struct SlowLookup {
        const char* kind;
        bool nameService;
    };
    static constexpr SlowLookup kSlowLookups[] = {{"name service", true}, {"host name", false}};

    // The host the site's recorder answers at.
    std::string holdSlowSite(const SlowLookup& lookup)
    {
        RecorderScript recorder;
        recorder.systemPages = {{systemRecord(kT1, 1, "Boot")}};
        if (lookup.nameService) {
            names.answer("slow-name", 0, 0x0100007F, 9000, 9001);
            names.hold("slow-name", true, 2500ms);
            admin.script("127.0.0.1", recorder);
            configure({site("1", "Alpha", "slow-name", true)}, {10001});
            return "127.0.0.1";
        }
        admin.holdLookup("slow-host", 2500ms);
        admin.script("slow-host", recorder);
        configure({site("1", "Alpha", "slow-host")}, {10001});
        return "slow-host";
    }
    // Starts a fetch of the slow site and waits until its lookup runs; empty when it never does.
    std::string fetchIntoSlowLookup(const SlowLookup& lookup)
    {
        const std::string host = holdSlowSite(lookup);
        controller->handleMessage(AppMessage::RetrieveNow, 0);
        const bool running
            = lookup.nameService ? names.waitForQuery("slow-name") : admin.waitForLookup("slow-host");
        return running ? host : std::string();
    }
    // Releases the lookup and waits until it has returned.
    bool releaseSlowLookup(const SlowLookup& lookup)
    {
        if (lookup.nameService) {
            names.release("slow-name");
            return names.waitForQueriesToEnd();
        }
        admin.releaseLookup("slow-host");
        return admin.waitForLookupsToEnd();
    }

    // A file at rest keeps the rollback journal, with nothing beside it.
    static void expectAtRest(const std::string& path)
    {
        EXPECT_EQ(journalVersion(path), 1) << path;
        for (const char* side : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(std::filesystem::exists(path + side)) << path << side;
    }
    // While the program runs after a fetch, logs.db is in the log with both its side files beside
    // it, and the log is back to 4 MiB at most within seconds.
    static void expectInTheLogWhileRunning(const std::string& path)
    {
        EXPECT_EQ(journalVersion(path), 2) << path;
        for (const char* side : {"-wal", "-shm"})
            EXPECT_TRUE(std::filesystem::exists(path + side)) << path << side;
        EXPECT_FALSE(std::filesystem::exists(path + "-journal")) << path;
        EXPECT_TRUE(eventually([&] { return fileBytes(path + "-wal") <= (4u << 20); }, 5s))
            << path << "-wal: " << fileBytes(path + "-wal");
    }

    AppTestFolder folder;
    KestromController::Timing timing = testTiming();
    TestUiQueue ui;
    RecordingView view;
    FakeAdminClient admin;
    FakeNameService names;
    TestClock clock;
    std::unique_ptr<KestromController> controller;
};

} // namespace

TEST_F(FetchEngineTest, TwoSitesStoreExactlyTheChosenEntries)
{
    RecorderScript alpha;
    alpha.systemPages = {
        {systemRecord(kT1, 1, "Boot"), systemRecord(kT2, 2, "Not chosen")},
        {systemRecord(kT3, 3, "Login")},
    };
    alpha.eventPages = {
        {eventRecord(kT1, 5, "Motion"), eventRecord(kT2, 7, "Not chosen")},
        {diskEvent(kT3, 12, 3, 0)},
    };
    admin.script("10.0.0.1", alpha);
    RecorderScript bravo;
    bravo.systemPages = {{systemRecord(kT2, 1, "Bravo boot")}};
    admin.script("10.0.0.2", bravo); // no event pages: the first event page is empty
    configure({site("1", "Alpha", "10.0.0.1"), site("2", "Bravo", "10.0.0.2")}, {10001, 10003, 5, 12});

    ASSERT_TRUE(fetch());

    std::vector<Row> expected = {
        {10001, 1297148709, "Boot", "Alpha", "10.0.0.1"},
        {5, 1297148709, "Motion", "Alpha", "10.0.0.1"},
        {12, 1297152000, "USB 1", "Alpha", "10.0.0.1"},
        {10003, 1297152000, "Login", "Alpha", "10.0.0.1"},
        {10001, 1297148760, "Bravo boot", "Bravo", "10.0.0.2"},
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows(), expected);

    EXPECT_EQ(linesMentioning("Alpha"),
        (std::vector<std::string> {
            "Connected to [Alpha:10.0.0.1]\n",
            "Requesting system logs from Alpha...",
            "Requesting system logs from Alpha...",
            "Requesting system logs from Alpha...",
            "Requesting event logs from Alpha...",
            "Requesting event logs from Alpha...",
            "Requesting event logs from Alpha...",
            "Fetching logs from [Alpha:10.0.0.1] finished",
        }));
    EXPECT_EQ(view.lines.back(), "Done.");
    EXPECT_EQ(view.retrieved, 5);
    EXPECT_EQ(view.siteCount, 2);
    EXPECT_TRUE(view.pagesEnabled);
    EXPECT_EQ(controller->queryOperationState(), Idle);
    EXPECT_FALSE(controller->mainArchiver().opened());

    // Requests: the range and (0, 1, 0) first, then (0, 0, 1, 0, 0); event types ascending.
    admin.inspect([&] {
        ASSERT_GE(admin.systemRequests.size(), 3u);
        const auto& first = admin.systemRequests[0];
        EXPECT_EQ(std::tie(first.from, first.to, first.valueA, first.valueB, first.flag),
            std::make_tuple(std::time_t {1297100000}, std::time_t {1297150000}, 0u, 1u, 0u));
        bool sawNext = false;
        for (const auto& r : admin.systemRequests)
            if (r.valueA == 1u) {
                sawNext = true;
                EXPECT_EQ(std::tie(r.from, r.to, r.valueB, r.flag),
                    std::make_tuple(std::time_t {0}, std::time_t {0}, 0u, 0u));
            }
        EXPECT_TRUE(sawNext);
        ASSERT_FALSE(admin.eventTypes.empty());
        EXPECT_EQ(admin.eventTypes[0], (std::vector<u16> {5, 12}));
        const RemoteSiteInfo& info = admin.connectInfos[0];
        EXPECT_EQ(info._name.toUtf8(), "Remote Site");
        EXPECT_EQ(info._adminPort, 8016u);
        EXPECT_EQ(info._watchPort, 8200u);
        EXPECT_EQ(info._user.toUtf8(), "admin");
        EXPECT_EQ(info._nameServicePort, 10088u);
        EXPECT_EQ(info._alternatePort, 8300u);
        EXPECT_EQ(info._optionWord, 1);
        EXPECT_EQ(info._versionInfo._model, 22000);
    });

    const Configuration c = saved();
    EXPECT_EQ(c.lastFetchResult, 3);
    EXPECT_EQ(c.lastSucceeded, 2);
    EXPECT_EQ(c.lastFailed, 0);
    EXPECT_EQ(c.lastFetchTime, 1297160000);
    ASSERT_EQ(c.sites.size(), 2u);
    for (const SiteInfo& s : c.sites) {
        EXPECT_EQ(s.siteFetchResult, 0);
        EXPECT_EQ(s.lastFetchBeginTime, 1297100000);
        EXPECT_EQ(s.lastFetchEndTime, 1297150000);
    }
}

TEST_F(FetchEngineTest, PagingEndsOnARepeatedOrEmptyPageOnly)
{
    // The second page shares its last second with the first and is new data; the third repeats
    // the second exactly and ends the system log.
    RecorderScript alpha;
    alpha.systemPages = {
        {systemRecord(kT1, 1, "First")},
        {systemRecord(kT1, 1, "Same second")},
        {systemRecord(kT1, 1, "Same second")},
        {systemRecord(kT3, 1, "Never asked for")},
    };
    admin.script("10.0.0.1", alpha);
    configure({site("1", "Alpha", "10.0.0.1")}, {10001});

    ASSERT_TRUE(fetch());
    EXPECT_EQ(rows(),
        (std::vector<Row> {
            {10001, 1297148709, "First", "Alpha", "10.0.0.1"},
            {10001, 1297148709, "Same second", "Alpha", "10.0.0.1"},
        }));
}

TEST_F(FetchEngineTest, RecordsAPageAnnouncesButDoesNotHoldAreNotInvented)
{
    // Ids 10000 and 0 are chosen: a zeroed record read past a page would be filed under them.
    RecorderScript alpha;
    alpha.extraAnnounced = 2;
    alpha.systemPages = {{systemRecord(kT1, 0, "Boot")}, {systemRecord(kT2, 0, "Again")}};
    alpha.eventPages = {{eventRecord(kT1, 0, "Zero")}};
    admin.script("10.0.0.1", alpha);
    configure({site("1", "Alpha", "10.0.0.1")}, {10000, 0});

    ASSERT_TRUE(fetch());

    std::vector<Row> expected = {
        {10000, 1297148709, "Boot", "Alpha", "10.0.0.1"},
        {10000, 1297148760, "Again", "Alpha", "10.0.0.1"},
        {0, 1297148709, "Zero", "Alpha", "10.0.0.1"},
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows(), expected);
}

TEST_F(FetchEngineTest, APageCapEndsARecorderThatNeverRepeats)
{
    RecorderScript endless;
    for (u32 i = 0; i < 6; ++i)
        endless.systemPages.push_back({systemRecord(kT1 + (i << 26), 1, "Page")});
    admin.script("10.0.0.1", endless);
    configure({site("1", "Alpha", "10.0.0.1")}, {10001});
    controller->setPageCap(3);

    ASSERT_TRUE(fetch());
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_TRUE(view.hasLine("Stopped reading the logs of Alpha [10.0.0.1] after 3 pages"));
    EXPECT_EQ(saved().sites[0].siteFetchResult, 0);
}

TEST_F(FetchEngineTest, SitesWithoutLogsCountAsFetched)
{
    struct Case {
        const char* what;
        bool videoServer;
        bool logAccess;
        std::set<i32> ids;
    } cases[] = {
        {"no id chosen", true, true, {}},
        {"not a video server", false, true, {10001}},
        {"no log access", true, false, {10001}},
    };
    for (const Case& c : cases) {
        view.lines.clear();
        RecorderScript script;
        script.videoServer = c.videoServer;
        script.logAccess = c.logAccess;
        script.systemPages = {{systemRecord(kT1, 1, "Boot")}};
        admin.script("10.0.0.1", script);
        admin.script("10.0.0.2", script);
        const auto requestsBefore = admin.systemRequestCount();
        configure({site("1", "Alpha", "10.0.0.1"), site("2", "Bravo", "10.0.0.2")}, c.ids);

        ASSERT_TRUE(fetch()) << c.what;
        EXPECT_TRUE(rows().empty()) << c.what;
        EXPECT_EQ(admin.systemRequestCount(), requestsBefore) << c.what;
        EXPECT_TRUE(view.hasLine("Fetching logs from [Bravo:10.0.0.2] finished")) << c.what;
        const Configuration saved = this->saved();
        EXPECT_EQ(saved.lastFetchResult, 3) << c.what;
        EXPECT_EQ(saved.lastSucceeded, 2) << c.what;
        EXPECT_EQ(saved.lastFailed, 0) << c.what;
    }
}

TEST_F(FetchEngineTest, FailedSessionsAreRetriedUpToTheAttemptCount)
{
    const std::string reason = WhyDisconnectString::instance().lookup(2).toUtf8();
    struct Case {
        i32 retryCount;
        i32 failingSessions;
        i32 connects;
        i32 siteResult;
        i32 lastResult;
        size_t rows;
    } cases[] = {
        {1, 1, 1, 2, 2, 0},
        {0, 1, 1, 2, 2, 0}, // one attempt is always made
        {3, 2, 3, 0, 3, 1},
        {3, 5, 3, 2, 2, 0},
    };
    int round = 0;
    for (const Case& c : cases) {
        const std::string host = "10.0.1." + std::to_string(++round);
        view.lines.clear();
        RecorderScript script;
        script.failingSessions = c.failingSessions;
        script.systemPages = {{systemRecord(kT1, 1, "Boot")}};
        admin.script(host, script);
        configure({site("1", "Alpha", host.c_str())}, {10001}, c.retryCount);

        ASSERT_TRUE(fetch()) << c.retryCount << "/" << c.failingSessions;
        EXPECT_EQ(admin.connectCount(host), c.connects);
        EXPECT_TRUE(
            view.hasLine("Connection to [Alpha:" + host + "] failed 1 times (reason : " + reason + ")"));
        const Configuration saved = this->saved();
        EXPECT_EQ(saved.sites[0].siteFetchResult, c.siteResult);
        EXPECT_EQ(saved.lastFetchResult, c.lastResult);
        EXPECT_EQ(saved.lastFailed, c.siteResult == 2 ? 1 : 0);
        size_t stored = 0;
        for (const Row& r : rows())
            stored += r.address == host;
        EXPECT_EQ(stored, c.rows);
    }
}

TEST_F(FetchEngineTest, AFailedConnectGivesTheSiteUpAndTheLastOneEndsTheFetch)
{
    RecorderScript refusing;
    refusing.refuseConnect = true;
    admin.script("10.0.0.9", refusing);
    names.answer("alpha-name", 3, 0, 0, 0); // the name service does not know it
    configure({site("1", "Alpha", "alpha-name", true), site("2", "Bravo", "10.0.0.9")}, {10001}, 3);

    ASSERT_TRUE(fetch());
    EXPECT_TRUE(view.hasLine("Cannot establish connection to Alpha [alpha-name]. (using TARNIS : Yes)"));
    EXPECT_TRUE(view.hasLine("Cannot establish connection to Bravo [10.0.0.9]. (using TARNIS : No)"));
    EXPECT_EQ(admin.connectCount("10.0.0.9"), 1); // never retried
    EXPECT_EQ(names.servers, std::vector<std::string> {"ns.test:10088"});
    const Configuration c = saved();
    EXPECT_EQ(c.lastFetchResult, 2);
    EXPECT_EQ(c.lastFailed, 2);
    EXPECT_EQ(c.lastSucceeded, 0);
    EXPECT_EQ(c.sites[0].siteFetchResult, 2);
    EXPECT_EQ(controller->queryOperationState(), Idle);
}

TEST_F(FetchEngineTest, ANameServiceSiteConnectsToTheAddressAndPortsItGets)
{
    RecorderScript recorder;
    recorder.systemPages = {{systemRecord(kT1, 1, "Boot")}};
    admin.script("127.0.0.1", recorder);
    const u8 loopback[4] = {127, 0, 0, 1};
    u32 address = 0;
    std::memcpy(&address, loopback, 4);
    names.answer("alpha-name", 0, address, 9000, 9001);
    configure({site("1", "Alpha", "alpha-name", true)}, {10001});

    ASSERT_TRUE(fetch());
    admin.inspect([&] {
        ASSERT_EQ(admin.connectInfos.size(), 1u);
        EXPECT_EQ(admin.connectInfos[0]._host.toUtf8(), "127.0.0.1");
        EXPECT_EQ(admin.connectInfos[0]._adminPort, 9000u);
        EXPECT_EQ(admin.connectInfos[0]._watchPort, 9001u);
    });
    EXPECT_EQ(rows(), (std::vector<Row> {{10001, 1297148709, "Boot", "Alpha", "alpha-name"}}));
}

TEST_F(FetchEngineTest, CancelWithNothingOpenIsIdleAtOnceAndTheNextFetchStillStores)
{
    RecorderScript recorder;
    recorder.systemPages = {{systemRecord(kT1, 1, "Boot")}};
    admin.script("127.0.0.1", recorder);
    u32 address = 0x0100007F;
    names.answer("alpha-name", 0, address, 9000, 9001);
    names.hold("alpha-name");
    configure({site("1", "Alpha", "alpha-name", true)}, {10001});

    controller->handleMessage(AppMessage::RetrieveNow, 0);
    ASSERT_TRUE(names.waitForQuery("alpha-name"));
    // The connector is inside the lookup; the cancel interrupts it.
    controller->handleMessage(AppMessage::CancelFetch, 0);
    EXPECT_EQ(controller->queryOperationState(), Idle);
    EXPECT_EQ(view.popups.back(), "Canceling ongoing operations... Please wait...");
    EXPECT_TRUE(view.pagesEnabled);
    ui.runPending();
    EXPECT_EQ(saved().lastFetchResult, 1);
    EXPECT_FALSE(view.hasLine("Done."));

    names.release("alpha-name");
    ASSERT_TRUE(fetch());
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(saved().lastFetchResult, 3);
}

// A Cancel queued behind the fetch's end, as a click on the button just before "Done.", leaves
// that fetch's result and shows no pop-up that nothing would hide.
TEST_F(FetchEngineTest, ACancelAfterTheFetchEndedLeavesItsResult)
{
    RecorderScript recorder;
    recorder.systemPages = {{systemRecord(kT1, 1, "Boot")}};
    admin.script("10.0.0.1", recorder);
    configure({site("1", "Alpha", "10.0.0.1")}, {10001});
    ASSERT_TRUE(fetch());
    const std::size_t popups = view.popups.size();

    controller->handleMessage(AppMessage::CancelFetch, 0);
    ui.runPending();
    EXPECT_EQ(controller->queryOperationState(), Idle);
    EXPECT_EQ(view.popups.size(), popups);
    const Configuration c = saved();
    EXPECT_EQ(c.lastFetchResult, FetchManualSucceeded);
    ASSERT_EQ(c.sites.size(), 1u);
    EXPECT_EQ(c.sites[0].siteFetchResult, SiteFetchFetched);
}

// A close queued behind the fetch's end, as a click on the window's close just before "Done.",
// leaves that fetch's own result: every site of it was stored.
TEST_F(FetchEngineTest, ACloseAfterTheFetchEndedLeavesItsResult)
{
    configureTwoSitesOfOneEntry();

    // The writer's first post once both sites are stored is the fetch's end; the window's queue
    // is not run from the start.
    const pid_t uiThread = gettid();
    std::atomic<bool> ended {false};
    const BeforeEachPost watch(ui, [&] {
        if (gettid() != uiThread && !admin.onDispatcher() && rows().size() == 2)
            ended = true;
    });
    controller->handleMessage(AppMessage::RetrieveNow, 0);
    ASSERT_TRUE(eventually([&] { return ended.load(); }));
    EXPECT_TRUE(controller->requestClose());
    controller->shutdown();
    ui.runPending();

    EXPECT_FALSE(view.hasLine("Done."));
    const Configuration c = saved();
    EXPECT_EQ(c.lastFetchResult, FetchManualSucceeded);
    EXPECT_EQ(c.lastSucceeded, 2);
    EXPECT_EQ(c.lastFailed, 0);
    EXPECT_EQ(c.lastFetchTime, clock.now());
    ASSERT_EQ(c.sites.size(), 2u);
    for (const SiteInfo& s : c.sites) {
        EXPECT_EQ(s.siteFetchResult, SiteFetchFetched) << s.address.toUtf8();
        EXPECT_EQ(s.lastFetchBeginTime, view.rangeFrom) << s.address.toUtf8();
    }
}

// A Cancel saves a site whose rows still wait for the writer as not fetched. The writer's
// outcome, reported after the Cancel, reaches config.xml also when the window closes, or the next
// fetch empties the results, before the window has run the writer's own save of it.
TEST_F(FetchEngineTest, AnOutcomeTheWriterReportsAfterACancelReachesConfigXml)
{
    ASSERT_TRUE(fetchOnceThroughTheFileLayer());
    const std::string logs = folder.file("logs.db");
    RecorderScript recorder;
    recorder.systemPages = {{systemRecord(kT1, 1, "Boot")}};

    struct Case {
        const char* name;
        bool close;
    } const cases[] = {{"the next fetch starts", false}, {"the window closes", true}};
    const pid_t uiThread = gettid();
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stored = "10.0.7." + std::to_string(++round);
        const std::string open = "10.0.8." + std::to_string(round);
        admin.script(stored, recorder);
        RecorderScript late = recorder;
        late.holdLogs = true;
        admin.script(open, late);
        configure({site("S", "Stored", stored.c_str()), site("O", "Open", open.c_str())}, {10001});
        clock.set(1297160000 + round * 100);

        // The writer's first post once the Cancel is under way, its save of Stored's outcome,
        // waits until let go.
        std::atomic<bool> writerHeld {false};
        std::atomic<bool> writerGo {false};
        std::atomic<int> writerPosts {0};
        const BeforeEachPost writerWaits(ui, [&] {
            if (gettid() == uiThread || admin.onDispatcher())
                return;
            if (writerHeld)
                ++writerPosts;
            else if (controller->queryOperationState() == Cancelling && !writerHeld.exchange(true))
                eventually([&] { return writerGo.load(); });
        });
        {
            ArmedFault commit({.pathEnd = logs + "-wal", .operations = FailingVfs::Write, .hold = true});
            const std::size_t asked = admin.systemRequestCount();
            controller->handleMessage(AppMessage::RetrieveNow, 0);
            // Stored's session has ended after its two pages; the writer is held in its commit.
            // Open's session has asked for its logs, which are held.
            ASSERT_TRUE(commit.vfs.waitForFailure());
            ASSERT_TRUE(eventually([&] { return admin.systemRequestCount() == asked + 3; }));
            controller->handleMessage(AppMessage::CancelFetch, 0);
            ASSERT_EQ(controller->queryOperationState(), Cancelling);
            EXPECT_EQ(saved().sites.at(0).siteFetchResult, SiteFetchNone);
        }
        ASSERT_TRUE(eventually([&] { return writerHeld.load(); }));
        // Open's session, the last, ends after Stored's outcome is recorded.
        admin.releaseLogs(open);
        ASSERT_TRUE(ui.drainUntil([&] { return controller->queryOperationState() == Idle; }));
        if (c.close) {
            EXPECT_TRUE(controller->requestClose());
            writerGo = true;
            controller->shutdown();
            ui.runPending();
        } else {
            // A fetch of no site: it empties the results and ends at once.
            view.sites.clear();
            controller->handleMessage(AppMessage::RetrieveNow, 0);
            writerGo = true;
            // The writer's save, then its step: both have been posted, and run.
            ASSERT_TRUE(ui.drainUntil([&] { return writerPosts >= 1; }));
            ui.runPending();
        }

        const std::vector<Row> all = rows();
        EXPECT_EQ(
            std::count_if(all.begin(), all.end(), [&](const Row& r) { return r.address == stored; }), 1);
        const Configuration saved = this->saved();
        EXPECT_EQ(saved.lastFetchResult, FetchCanceled);
        EXPECT_EQ(saved.lastSucceeded, 1);
        EXPECT_EQ(saved.lastFailed, 0);
        ASSERT_EQ(saved.sites.size(), 2u);
        EXPECT_EQ(saved.sites[0].siteFetchResult, SiteFetchFetched);
        EXPECT_EQ(saved.sites[1].siteFetchResult, SiteFetchNone);
        if (c.close)
            startController();
    }
}

// Whichever step brings a Cancel to Idle, the Cancel itself with nothing open, the last session's
// end or the writer's last stored site, "Canceled" is reported once, after every line of the fetch.
TEST_F(FetchEngineTest, ACancelReportsCanceledOnceWhicheverStepEndsIt)
{
    ASSERT_TRUE(fetchOnceThroughTheFileLayer());
    const std::string logs = folder.file("logs.db");
    RecorderScript recorder;
    recorder.systemPages = {{systemRecord(kT1, 1, "Boot")}};

    enum class Last { TheCancel, ASessionsEnd, TheWriter };
    struct Case {
        const char* name;
        Last last;
    } const cases[] = {{"the Cancel, with nothing open", Last::TheCancel},
        {"the last session's end", Last::ASessionsEnd}, {"the writer's last stored site", Last::TheWriter}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = view.lines.size();
        std::optional<ArmedFault> commit;
        if (c.last == Last::TheCancel) {
            // The connector sits in a lookup that the Cancel gives up.
            admin.holdLookup("held-host");
            admin.script("held-host", recorder);
            configure({site("1", "Alpha", "held-host")}, {10001});
            controller->handleMessage(AppMessage::RetrieveNow, 0);
            ASSERT_TRUE(admin.waitForLookup("held-host"));
        } else if (c.last == Last::ASessionsEnd) {
            RecorderScript late = recorder;
            late.holdLogs = true;
            admin.script("10.0.9.1", late);
            configure({site("1", "Alpha", "10.0.9.1")}, {10001});
            // The session has asked for its logs, which are held.
            const std::size_t asked = admin.systemRequestCount();
            controller->handleMessage(AppMessage::RetrieveNow, 0);
            ASSERT_TRUE(eventually([&] { return admin.systemRequestCount() == asked + 1; }));
        } else {
            admin.script("10.0.9.2", recorder);
            configure({site("1", "Alpha", "10.0.9.2")}, {10001});
            commit.emplace(
                FailingVfs::Fault {.pathEnd = logs + "-wal", .operations = FailingVfs::Write, .hold = true});
            controller->handleMessage(AppMessage::RetrieveNow, 0);
            // The site's session has ended; the writer is held in its commit.
            ASSERT_TRUE(commit->vfs.waitForFailure());
        }
        controller->handleMessage(AppMessage::CancelFetch, 0);
        if (c.last == Last::TheCancel) {
            EXPECT_EQ(controller->queryOperationState(), Idle);
            admin.releaseLookup("held-host");
        } else {
            EXPECT_EQ(controller->queryOperationState(), Cancelling);
            admin.releaseLogs("10.0.9.1");
            if (commit)
                commit->vfs.release();
        }
        ASSERT_TRUE(ui.drainUntil([&] { return controller->queryOperationState() == Idle; }));
        ui.runPending();
        commit.reset();

        const std::vector<std::string> lines(
            view.lines.begin() + static_cast<std::ptrdiff_t>(before), view.lines.end());
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Canceled"), 1) << ::testing::PrintToString(lines);
        EXPECT_EQ(lines.back(), "Canceled") << ::testing::PrintToString(lines);
        EXPECT_TRUE(view.pagesEnabled);
    }
}

TEST_F(FetchEngineTest, CancelDuringALookupThatCannotBeInterruptedReturnsAtOnce)
{
    for (const SlowLookup& lookup : kSlowLookups) {
        SCOPED_TRACE(lookup.kind);
        const std::string host = fetchIntoSlowLookup(lookup);
        ASSERT_FALSE(host.empty());

        const auto before = std::chrono::steady_clock::now();
        controller->handleMessage(AppMessage::CancelFetch, 0);
        EXPECT_LT(std::chrono::steady_clock::now() - before, kCloseWithoutLookup);
        EXPECT_EQ(controller->queryOperationState(), Idle);
        ui.runPending();
        EXPECT_EQ(saved().lastFetchResult, 1);

        // The answer that comes after the cancel opens no session.
        ASSERT_TRUE(releaseSlowLookup(lookup));
        EXPECT_EQ(admin.connectCount(host), 0);
    }
}

TEST_F(FetchEngineTest, ClosingDuringALookupThatCannotBeInterruptedReturnsAtOnce)
{
    for (const SlowLookup& lookup : kSlowLookups) {
        SCOPED_TRACE(lookup.kind);
        const std::string host = fetchIntoSlowLookup(lookup);
        ASSERT_FALSE(host.empty());

        const auto before = std::chrono::steady_clock::now();
        EXPECT_TRUE(controller->requestClose());
        controller->shutdown();
        EXPECT_LT(std::chrono::steady_clock::now() - before, kCloseWithoutLookup);
        EXPECT_EQ(saved().sites[0].siteFetchResult, 2);

        ASSERT_TRUE(releaseSlowLookup(lookup));
        EXPECT_EQ(admin.connectCount(host), 0);
        ui.runPending();
        controller.reset();
        startController();
    }
}

TEST_F(FetchEngineTest, AFetchWaitsOutASlowLookupAndStoresTheSite)
{
    for (const SlowLookup& lookup : kSlowLookups) {
        SCOPED_TRACE(lookup.kind);
        view.lines.clear();
        const std::string host = fetchIntoSlowLookup(lookup);
        ASSERT_FALSE(host.empty());
        ASSERT_TRUE(releaseSlowLookup(lookup));
        ASSERT_TRUE(ui.drainUntil([&] { return view.hasLine("Done."); }));
        EXPECT_EQ(admin.connectCount(host), 1);
        EXPECT_EQ(saved().sites[0].siteFetchResult, 0);
    }
    std::vector<Row> stored = rows();
    std::sort(stored.begin(), stored.end(), [](const Row& a, const Row& b) { return a.address < b.address; });
    EXPECT_EQ(stored,
        (std::vector<Row> {{10001, 1297148709, "Boot", "Alpha", "slow-host"},
            {10001, 1297148709, "Boot", "Alpha", "slow-name"}}));
}

TEST_F(FetchEngineTest, ALoginReportedBeforeConnectReturnsIsNotLost)
{
    // One site, so the dispatcher is free to take the login while connect has not returned.
    admin.setLoginBeforeConnectReturns(true);
    RecorderScript recorder;
    recorder.systemPages = {{systemRecord(kT1, 1, "Boot")}};
    admin.script("10.0.0.1", recorder);
    configure({site("1", "Alpha", "10.0.0.1")}, {10001});

    ASSERT_TRUE(fetch());
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(FetchEngineTest, ASiteIdScheduledTwiceIsFetchedOnce)
{
    RecorderScript recorder;
    recorder.systemPages = {{systemRecord(kT1, 1, "Boot")}};
    admin.script("10.0.0.1", recorder);
    configure({site("1", "Alpha", "10.0.0.1"), site("1", "Alpha", "10.0.0.1")}, {10001});

    ASSERT_TRUE(fetch());
    EXPECT_EQ(admin.connectCount("10.0.0.1"), 1);
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(view.siteCount, 1);
}

TEST_F(FetchEngineTest, ASiteEndingWhileAnotherIsBeingConnectedDoesNotEndTheFetch)
{
    RecorderScript recorder;
    recorder.systemPages = {{systemRecord(kT1, 1, "Boot")}};
    admin.script("10.0.0.1", recorder);
    admin.script("127.0.0.1", recorder);
    names.answer("bravo-name", 0, 0x0100007F, 9000, 9001);
    names.hold("bravo-name");
    configure({site("1", "Alpha", "10.0.0.1"), site("2", "Bravo", "bravo-name", true)}, {10001});

    controller->handleMessage(AppMessage::RetrieveNow, 0);
    ASSERT_TRUE(names.waitForQuery("bravo-name"));
    // Alpha is stored while Bravo is still between the pending list and its session.
    ASSERT_TRUE(ui.drainUntil([&] { return view.progress >= 1; }));
    ui.runPending();
    EXPECT_FALSE(view.hasLine("Done."));
    EXPECT_EQ(controller->queryOperationState(), ManualFetch);

    names.release("bravo-name");
    ASSERT_TRUE(ui.drainUntil([&] { return view.hasLine("Done."); }));
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_EQ(saved().lastSucceeded, 2);
}

TEST_F(FetchEngineTest, TheSchedulerStartsAnHourlyFetchOncePerHourWhenIdle)
{
    RecorderScript recorder;
    recorder.systemPages = {{systemRecord(kT1, 1, "Boot")}};
    admin.script("10.0.0.1", recorder);
    configure({site("1", "Alpha", "10.0.0.1")}, {10001});
    // The schedule copied at start-up is the configuration's default: hourly at minute 30.

    clock.set(1297157410); // 2011-02-08 09:30:10
    controller->onSchedulerTimer();
    EXPECT_EQ(controller->queryOperationState(), ScheduledFetch);
    ASSERT_TRUE(ui.drainUntil([&] { return view.hasLine("Done."); }));
    admin.inspect([&] {
        EXPECT_EQ(admin.systemRequests[0].from, 1297153800);
        EXPECT_EQ(admin.systemRequests[0].to, 1297157400);
    });
    EXPECT_EQ(saved().lastFetchResult, 5);

    view.lines.clear();
    clock.set(1297157450); // the same minute again
    controller->onSchedulerTimer();
    EXPECT_EQ(controller->queryOperationState(), Idle);
    clock.set(1297161000); // 10:30:00
    controller->onSchedulerTimer();
    EXPECT_EQ(controller->queryOperationState(), ScheduledFetch);
    ASSERT_TRUE(ui.drainUntil([&] { return view.hasLine("Done."); }));
}

TEST_F(FetchEngineTest, ClosingDuringAFetchNeverCountsUnstoredLogsAsFetched)
{
    configureTwoSitesOfOneEntry();

    // Holding the database keeps the writer at its first site while both sessions end.
    DatabaseHold database(folder.file("logs.db"));
    ASSERT_TRUE(database.held);
    controller->handleMessage(AppMessage::RetrieveNow, 0);
    ASSERT_TRUE(ui.drainUntil([&] {
        return view.hasLine("Fetching logs from [Alpha:10.0.0.1] finished")
            && view.hasLine("Fetching logs from [Bravo:10.0.0.2] finished");
    }));
    EXPECT_TRUE(controller->requestClose());
    EXPECT_EQ(view.popups.back(), "Canceling ongong operations... Please wait...");
    database.release();
    controller->shutdown();
    ui.runPending();

    // The writer finishes the site it has begun, if any, and stops; a site whose logs were not
    // stored is not fetched.
    const std::vector<Row> stored = rows();
    EXPECT_LE(stored.size(), 1u);
    const Configuration c = saved();
    for (const SiteInfo& s : c.sites) {
        const bool hasRows = std::any_of(
            stored.begin(), stored.end(), [&](const Row& r) { return r.address == s.address.toUtf8(); });
        EXPECT_EQ(s.siteFetchResult, hasRows ? 0 : 2) << s.address.toUtf8();
    }
    EXPECT_EQ(c.lastFetchResult, 0); // a close leaves the last result as it was
}

TEST_F(FetchEngineTest, ClosingDuringAFetchRecordsEverySiteAsStoredOrFailed)
{
    // The writer held at its first site keeps the connector from the last sites: at most one
    // being stored and five waiting.
    const std::vector<SiteInfo> sites = generatedSites(8, 1, 3);
    DatabaseHold database(folder.file("logs.db"));
    ASSERT_TRUE(database.held);
    controller->handleMessage(AppMessage::RetrieveNow, 0);
    ASSERT_TRUE(ui.drainUntil([&] { return linesMentioning("finished").size() >= 5; }));
    EXPECT_TRUE(controller->requestClose());
    database.release();
    controller->shutdown();
    ui.runPending();

    const std::vector<Row> stored = rows();
    const Configuration c = saved();
    ASSERT_EQ(c.sites.size(), sites.size());
    i32 failed = 0;
    for (const SiteInfo& s : c.sites) {
        const bool hasRows = std::any_of(
            stored.begin(), stored.end(), [&](const Row& r) { return r.address == s.address.toUtf8(); });
        EXPECT_EQ(s.siteFetchResult, hasRows ? 0 : 2) << s.address.toUtf8();
        EXPECT_EQ(s.lastFetchBeginTime, view.rangeFrom) << s.address.toUtf8();
        failed += hasRows ? 0 : 1;
    }
    EXPECT_GE(failed, 2);
    EXPECT_EQ(c.lastFailed, failed);
    EXPECT_EQ(c.lastSucceeded, 8 - failed);
    EXPECT_EQ(c.lastFetchResult, 0); // a close leaves the last result as it was
}

// A close at any moment of a streamed fetch with retries under way: the sessions still open, those
// the connector was about to start and the retries all end unstored, and none of them may be saved
// as fetched. It is a race, so each moment is tried twice, each time on a program of its own.
TEST_F(FetchEngineTest, ACloseAtAnyMomentSavesAsFetchedOnlyTheSitesStoredWhole)
{
    constexpr int kSites = 8;
    constexpr u32 kPages = 3;
    constexpr u32 kPageSize = 20;
    const int closeAfterCalls[] = {1, 3, 5, 7, 9, 12, 15, 20, 30, 45};
    for (int run = 0; run < 20; ++run) {
        const int closeAfter = closeAfterCalls[run % std::size(closeAfterCalls)];
        SCOPED_TRACE(
            "run " + std::to_string(run) + ": closed after listener call " + std::to_string(closeAfter));
        controller->shutdown();
        ui.runPending();
        controller.reset();
        const std::string work = folder.file("run" + std::to_string(run));
        std::filesystem::create_directory(work);
        controller = std::make_unique<KestromController>(
            KestromController::Ports {admin, names, ui, clock, AppFolders {work, work + "/config.xml"}},
            view);
        controller->setTiming(timing);
        controller->start();
        std::vector<SiteInfo> sites;
        for (int i = 0; i < kSites; ++i) {
            const std::string address = "10." + std::to_string(run) + ".0." + std::to_string(i);
            RecorderScript recorder;
            recorder.generatedPages = kPages;
            recorder.generatedPageSize = kPageSize;
            // Every other recorder drops its first session after a page: retries are under way.
            if (i % 2 == 1) {
                recorder.failingSessions = 1;
                recorder.failAfterPages = 1;
            }
            admin.script(address, recorder);
            sites.push_back(
                site(std::to_string(i).c_str(), ("Site " + std::to_string(i)).c_str(), address.c_str()));
        }
        configure(sites, {10001}, 2);

        std::atomic<int> calls {0};
        {
            AfterEachEvent counter(admin, [&] { ++calls; });
            controller->handleMessage(AppMessage::RetrieveNow, 0);
            ASSERT_TRUE(ui.drainUntil([&] { return calls.load() >= closeAfter || view.hasLine("Done."); }));
            EXPECT_TRUE(controller->requestClose());
            controller->shutdown();
            ui.runPending();
        }

        std::map<std::string, size_t> stored;
        for (const Row& r : rows(work + "/logs.db"))
            ++stored[r.address];
        ConfigurationLoader loader(work + "/config.xml");
        ASSERT_TRUE(loader.load());
        ASSERT_EQ(loader.configuration.sites.size(), sites.size());
        for (const SiteInfo& s : loader.configuration.sites) {
            const size_t count = stored[s.address.toUtf8()];
            // Whole or absent, each row once; fetched exactly when stored.
            EXPECT_TRUE(count == 0 || count == kPages * kPageSize) << s.address.toUtf8() << ": " << count;
            EXPECT_EQ(s.siteFetchResult, count != 0 ? 0 : 2) << s.address.toUtf8();
        }
    }
}

// A fetch with backups, and a view, by the user "nobody" in a folder that user cannot write; what
// went wrong, empty when each failure line ends in the system's reason. Run in a child process.
std::string fetchAsNobodyIntoAFolderItCannotWrite()
{
    using std::filesystem::perms;
    std::string failure;
    AppTestFolder folder;
    const std::string work = folder.file("work");
    const std::string backups = folder.file("backups");
    const std::string settings = folder.file("settings");
    for (const std::string& made : {work, backups, settings})
        std::filesystem::create_directory(made);
    // Its own folder, so that it can remove it at the end.
    for (const std::string& owned : {folder.path(), work, backups, settings})
        if (::chown(owned.c_str(), 65534, 65534) != 0)
            return "chown failed";
    std::filesystem::permissions(work, perms::owner_read | perms::owner_exec);
    std::filesystem::permissions(backups, perms::owner_read | perms::owner_exec);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        return "the child could not become nobody";
    {
        TestUiQueue ui;
        RecordingView view;
        FakeAdminClient admin;
        FakeNameService names;
        TestClock clock;
        clock.set(1297160000);
        RecorderScript recorder;
        recorder.systemPages = {{systemRecord(kT1, 1, "Boot")}};
        admin.script("10.0.0.1", recorder);
        KestromController controller(
            {admin, names, ui, clock, AppFolders {work, settings + "/config.xml"}}, view);
        controller.start();
        {
            std::lock_guard lock(controller.configLoader().lock());
            Configuration& c = controller.configLoader().configuration;
            c.sites = {site("1", "Alpha", "10.0.0.1")};
            c.filterIds = {10001};
            c.backupEnabled = true;
            c.backupFolder = ZelString(backups);
        }
        view.sites = {site("1", "Alpha", "10.0.0.1")};
        view.ids = {10001};
        view.rangeFrom = 1297100000;
        view.rangeTo = 1297150000;
        controller.handleMessage(AppMessage::RetrieveNow, 0);
        if (!ui.drainUntil([&] { return view.hasLine("Done."); }))
            failure += "the fetch did not end\n";
        const std::string expected[] = {
            "Cannot open the backup database " + backups
                + "/M02-08-2011 10;13;20.db: unable to open database file (Permission denied)",
            "Cannot store the logs of Alpha [10.0.0.1] in the log database " + work
                + "/logs.db: unable to open database file (Permission denied)",
        };
        for (const std::string& line : expected)
            if (!view.hasLine(line))
                failure += "missing: " + line + "\n";
        if (controller.onViewLogs() != -1
            || view.popups.back()
                != "Cannot read the log database: unable to open database file (Permission denied)")
            failure += "the view said: " + view.popups.back() + "\n";
        controller.shutdown();
        ui.runPending();
        if (!failure.empty())
            for (const std::string& line : view.lines)
                failure += "  line: " + line + "\n";
    }
    std::filesystem::permissions(work, perms::owner_all);
    std::filesystem::permissions(backups, perms::owner_all);
    return failure;
}

// The operator can tell a folder nobody may write from a missing one or a full disk. Root writes
// any folder, so the fetch runs in a child process that has become the user "nobody".
TEST(FetchEngineFailureTest, AStoreIntoAFolderTheProgramCannotWriteGivesTheSystemsReason)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failure = fetchAsNobodyIntoAFolderItCannotWrite();
            std::fprintf(stderr, "%s", failure.c_str());
            std::_Exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(FetchEngineTest, AViewLoadsAtMostFiftyThousandRows)
{
    SiteState many(site("1", "Alpha", "10.0.0.1"));
    for (int i = 0; i < 60000; ++i)
        many.logs.push_back(LogRecord {0, 10001, u"Boot", 1297148709 + i, {}, {}});
    {
        SqliteArchiver database(ZelString(folder.file("logs.db")));
        ASSERT_TRUE(database.open());
        ASSERT_TRUE(database.archive(many));
    }
    controller->handleMessage(AppMessage::ViewLogs, 0);
    EXPECT_EQ(view.rowCounter.rows, 50000);
    EXPECT_EQ(view.popups,
        (std::vector<std::string> {"Saved logs are being loaded from database. Please wait...",
            "50000 logs are being loaded out of 60000"}));
    EXPECT_EQ(view.popupAutoHide.back(), 3000);
    EXPECT_FALSE(view.pagesEnabled); // until the page reports its last row
    controller->handleMessage(AppMessage::ViewLogsDone, 50000);
    EXPECT_TRUE(view.pagesEnabled);

    // A site-name filter that matches nothing.
    view.popups.clear();
    view.viewFilter.siteName = u"Nobody";
    controller->handleMessage(AppMessage::ViewLogs, 0);
    EXPECT_EQ(view.popups.back(), "There is no saved log.");
    EXPECT_TRUE(view.pagesEnabled);
}

TEST_F(FetchEngineTest, AViewOfAFileThatCannotBeQueriedEnablesThePagesAgain)
{
    // Counts rows, then yields none: the page never sees its last row.
    struct Vanishing : SqliteArchiver {
        using SqliteArchiver::SqliteArchiver;
        bool query(const LogQueryFilter&, ArchiverListener*) override { return false; }
    };
    SiteState one(site("1", "Alpha", "10.0.0.1"));
    one.logs.push_back(LogRecord {0, 10001, u"Boot", 1297148709, {}, {}});
    Vanishing other(ZelString(folder.file("other.db")));
    ASSERT_TRUE(other.open());
    ASSERT_TRUE(other.archive(one));
    view.chosenArchiver = &other;
    EXPECT_EQ(controller->onViewLogs(), 0);
    EXPECT_TRUE(view.pagesEnabled);
    EXPECT_EQ(view.expected, 0);
}

TEST_F(FetchEngineTest, AFetchWithoutScheduledSitesIsIdleAtOnceAndChangesNoResult)
{
    configure({}, {10001});
    view.sites.clear();
    controller->handleMessage(AppMessage::RetrieveNow, 0);
    EXPECT_EQ(controller->queryOperationState(), Idle);
    ui.runPending();
    EXPECT_FALSE(view.hasLine("Done."));
    EXPECT_EQ(saved().lastFetchResult, 0);
    EXPECT_TRUE(admin.connectHosts().empty());
}

TEST_F(FetchEngineTest, ASavedScheduleIsTheOneTheSchedulerFollows)
{
    RecorderScript recorder;
    recorder.systemPages = {{systemRecord(kT1, 1, "Boot")}};
    admin.script("10.0.0.1", recorder);
    configure({site("1", "Alpha", "10.0.0.1")}, {10001});
    {
        // What the Schedule page's save puts into the configuration.
        std::lock_guard lock(controller->configLoader().lock());
        Configuration& c = controller->configLoader().configuration;
        c.scheduleType = 0;
        c.scheduleHour = 9;
        c.scheduleMinute = 15;
    }
    controller->handleMessage(AppMessage::SettingsChanged, 3);
    EXPECT_EQ(view.savedPages, std::vector<i32> {3});
    EXPECT_EQ(saved().scheduleType, 0);

    clock.set(1297156530); // 2011-02-08 09:15:30: daily, first time
    controller->onSchedulerTimer();
    ASSERT_TRUE(ui.drainUntil([&] { return view.hasLine("Done."); }));
    admin.inspect([&] {
        EXPECT_EQ(admin.systemRequests[0].from, 1297070100);
        EXPECT_EQ(admin.systemRequests[0].to, 1297156500);
    });
}

TEST_F(FetchEngineTest, ASetupFileThatCannotBeReadKeepsTheSiteList)
{
    const auto post = [](const char* id) { return std::string("<Post id=\"") + id + "\"/>"; };
    const auto setup = [&](const std::string& posts) {
        return "<Marlix><Site_Setup><RemoteSites><Group>" + posts
            + "</Group></RemoteSites></Site_Setup></Marlix>";
    };
    const auto ids = [&] {
        std::vector<std::string> out;
        for (const SiteInfo& s : controller->setupSites())
            out.push_back(s.siteId.toUtf8());
        return out;
    };
    const std::string first = folder.write("first.xml", setup(post("a") + post("b")));
    const std::string second = folder.write("second.xml", setup(post("c")));
    const std::string notXml = folder.write("broken.xml", "\x01 not a setup file");
    ASSERT_TRUE(std::filesystem::create_directory(folder.file("folder.xml")));

    view.setupPath = first;
    controller->handleMessage(AppMessage::SettingsChanged, 4);
    ASSERT_EQ(ids(), (std::vector<std::string> {"a", "b"}));
    for (const std::string& path : {folder.file("absent.xml"), notXml, folder.file("folder.xml")}) {
        view.setupPath = path;
        controller->handleMessage(AppMessage::SettingsChanged, 4);
        EXPECT_EQ(ids(), (std::vector<std::string> {"a", "b"})) << path;
    }
    view.setupPath = second;
    controller->handleMessage(AppMessage::SettingsChanged, 4);
    EXPECT_EQ(ids(), std::vector<std::string> {"c"});
}

TEST_F(FetchEngineTest, ASettingsSaveThatFailsIsReportedWithItsCauseAndTheNextOneWrites)
{
    RecorderScript recorder;
    recorder.systemPages = {{systemRecord(kT1, 1, "Boot")}};
    admin.script("10.0.0.1", recorder);
    configure({site("1", "Alpha", "10.0.0.1")}, {10001});
    const std::string path = folder.file("config.xml");
    const std::string before = AppTestFolder::read(path);
    // A folder in the file's place: the new file cannot replace it, even for root.
    const auto block = [&] {
        std::filesystem::remove(path);
        std::filesystem::create_directories(path + "/inside");
    };
    const auto failures = [&] { return linesMentioning("Cannot save the settings: "); };

    block();
    controller->handleMessage(AppMessage::SettingsChanged, 2);
    ui.runPending();
    ASSERT_EQ(failures().size(), 1u);
    EXPECT_NE(failures()[0].find("config.xml"), std::string::npos) << failures()[0];

    // The results at the end of a fetch go the same way.
    ASSERT_TRUE(fetch());
    ASSERT_EQ(failures().size(), 2u);
    EXPECT_EQ(failures()[1], failures()[0]);
    EXPECT_EQ(controller->configLoader().configuration.lastFetchResult, 3);

    std::filesystem::remove_all(path);
    controller->handleMessage(AppMessage::SettingsChanged, 2);
    ui.runPending();
    EXPECT_EQ(failures().size(), 2u);
    EXPECT_EQ(saved().lastFetchResult, 3);
    EXPECT_NE(AppTestFolder::read(path), before);
}

TEST_F(FetchEngineTest, StartUpWritesTheSettingsBeforeOpeningTheAdminClient)
{
    AppTestFolder empty;
    FakeAdminClient client;
    RecordingView pages;
    bool existedAtOpen = false;
    client.onOpen = [&] { existedAtOpen = std::filesystem::exists(empty.file("config.xml")); };
    KestromController fresh(KestromController::Ports {client, names, ui, clock,
                                AppFolders {empty.path(), empty.file("config.xml")}},
        pages);
    fresh.start();
    EXPECT_TRUE(existedAtOpen);
    EXPECT_EQ(pages.pagesLoadedFromFile, std::vector<bool> {false});
    client.inspect([&] {
        EXPECT_EQ(client.openArgs, (std::vector<i32> {16, 0, 8201, 30000}));
        EXPECT_EQ(client.openVersion, "6 22000 0100 0");
        EXPECT_EQ(client.openIdentity, "TAVO_SDK");
        EXPECT_EQ(client.openModelCodes.back(), 41000u);
    });
    fresh.shutdown();
    ui.runPending();
    EXPECT_EQ(client.inspect([&] { return client.closes; }), 1);

    // A second start finds the file.
    KestromController again(KestromController::Ports {client, names, ui, clock,
                                AppFolders {empty.path(), empty.file("config.xml")}},
        pages);
    again.start();
    EXPECT_EQ(pages.pagesLoadedFromFile, (std::vector<bool> {false, true}));
    again.shutdown();
    ui.runPending();
}

namespace {

// The texts of rows stored from generated pages, each once.
std::vector<std::string> generatedTexts(u32 pages, u32 pageSize)
{
    std::vector<std::string> out;
    for (u32 p = 0; p < pages; ++p)
        for (u32 i = 0; i < pageSize; ++i)
            out.push_back("p" + std::to_string(p) + " r" + std::to_string(i));
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> textsOf(const std::vector<Row>& rows, const std::string& address)
{
    std::vector<std::string> out;
    for (const Row& r : rows)
        if (r.address == address)
            out.push_back(r.data);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST_F(FetchEngineTest, ASiteFailingAfterStreamedPagesStoresNoneAndItsRetryStoresEachRowOnce)
{
    RecorderScript recorder;
    recorder.generatedPages = 6;
    recorder.generatedPageSize = 700;
    recorder.failingSessions = 1;
    recorder.failAfterPages = 4;
    admin.script("10.0.0.1", recorder);
    configure({site("1", "Alpha", "10.0.0.1")}, {10001}, 2);
    // Small enough that part of each attempt waits on disk.
    controller->setLogMemoryBudget(40 * 1000);

    ASSERT_TRUE(fetch());
    EXPECT_TRUE(view.hasLine("Connection to [Alpha:10.0.0.1] failed 1 times (reason : "
        + WhyDisconnectString::instance().lookup(2).toUtf8() + ")"));
    const std::vector<Row> stored = rows();
    EXPECT_EQ(textsOf(stored, "10.0.0.1"), generatedTexts(6, 700));
    EXPECT_TRUE(std::all_of(stored.begin(), stored.end(), [](const Row& r) { return r.id == 10001; }));
    EXPECT_EQ(saved().sites.at(0).siteFetchResult, 0);
}

TEST_F(FetchEngineTest, CancelDuringAStreamedSiteLeavesNoPartOfIt)
{
    RecorderScript recorder;
    recorder.generatedPages = 50;
    recorder.generatedPageSize = 200;
    admin.script("10.0.0.1", recorder);
    RecorderScript small;
    small.systemPages = {{systemRecord(kT1, 1, "Boot")}};
    admin.script("10.0.0.2", small);
    configure({site("1", "Alpha", "10.0.0.1"), site("2", "Bravo", "10.0.0.2")}, {10001});

    // The dispatcher stops after its sixth call (Alpha has delivered pages, and has more) until
    // the cancel has been asked for.
    std::mutex lock;
    std::condition_variable changed;
    int pages = 0;
    bool cancelled = false;
    const AfterEachEvent pause(admin, [&] {
        std::unique_lock guard(lock);
        if (++pages == 6) {
            changed.notify_all();
            changed.wait(guard, [&] { return cancelled; });
        }
    });
    controller->handleMessage(AppMessage::RetrieveNow, 0);
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, 20s, [&] { return pages >= 6; }));
    }
    controller->handleMessage(AppMessage::CancelFetch, 0);
    {
        std::lock_guard guard(lock);
        cancelled = true;
        changed.notify_all();
    }
    // The last session's end may post the Cancel's end to the window.
    ASSERT_TRUE(
        ui.drainUntil([&] { return controller->queryOperationState() == Idle && view.pagesEnabled; }));

    // Alpha was mid-way: none of it. Bravo, if it ended before the cancel, whole.
    const std::vector<Row> stored = rows();
    EXPECT_TRUE(textsOf(stored, "10.0.0.1").empty());
    EXPECT_LE(stored.size(), 1u);
    EXPECT_EQ(saved().lastFetchResult, 1);
}

TEST_F(FetchEngineTest, PagesOfFiftyThousandRecordsHoldMemoryUnderTheBudget)
{
    if (!HeapPeak::available())
        GTEST_SKIP() << "needs the sanitizer's heap count";
    RecorderScript recorder;
    recorder.generatedPages = 4;
    recorder.generatedPageSize = 50000;
    admin.script("10.0.0.1", recorder);
    configure({site("1", "Alpha", "10.0.0.1")}, {10001});
    constexpr std::size_t kBudget = 4u << 20;
    controller->setLogMemoryBudget(kBudget);

    HeapPeak heap;
    const AfterEachEvent sampling(admin, [&] { heap.sample(); });
    ASSERT_TRUE(fetch(120s));
    // 200,000 entries held as records of a hundred bytes and more would pass 20 MiB; waiting
    // rows, one page being read and the database's cache stay far below.
    EXPECT_LT(heap.aboveBase(), kBudget + (8u << 20));
    EXPECT_EQ(textsOf(rows(), "10.0.0.1"), generatedTexts(4, 50000));
}

// The writer's connection to logs.db stays open after a fetch, with the program: the log a large
// site grew must not keep that size beside the file.
TEST_F(FetchEngineTest, TheLogALargeSiteGrewShrinksBackSoonAfterTheFetch)
{
    constexpr std::uintmax_t kAtRest = 4u << 20;
    generatedSites(1, 4, 25000);
    ASSERT_TRUE(std::filesystem::create_directory(folder.file("backups")));
    backUpInto(folder.file("backups"));
    const std::string logs = folder.file("logs.db");
    std::uintmax_t largest = 0;
    controller->handleMessage(AppMessage::RetrieveNow, 0);
    ASSERT_TRUE(ui.drainUntil(
        [&] {
            largest = std::max(largest, fileBytes(logs + "-wal"));
            return view.hasLine("Done.");
        },
        60s));
    ASSERT_GT(largest, kAtRest);

    // The program idles: the backup is closed and at rest, logs.db stays in the log.
    expectInTheLogWhileRunning(logs);
    expectAtRest(backupOfThisFetch());
    EXPECT_EQ(rows().size(), 100000u);
    EXPECT_EQ(rows(backupOfThisFetch()).size(), 100000u);

    controller->shutdown();
    ui.runPending();
    expectAtRest(logs);
    EXPECT_EQ(rows().size(), 100000u);
}

// The copier's cut of a large log holds the log's write lock for a moment, which the writer's next
// site meets as it begins. A Cancel ends only a wait for another program: the site, whose session
// ended whole, waits for the cut and is stored and counted as fetched.
TEST_F(FetchEngineTest, ASiteThatMeetsTheCopiersCutAtACancelIsStoredAndCountedAsFetched)
{
    const std::string logs = folder.file("logs.db");
    // Only the copier's cut truncates the log during a fetch: the first one is held until released.
    ArmedFault cut({.pathEnd = logs + "-wal", .operations = FailingVfs::Truncate, .hold = true});
    // Alpha grows the log well past 4 MiB, so its copy into the file is followed by the cut.
    RecorderScript alpha;
    alpha.generatedPages = 4;
    alpha.generatedPageSize = 25000;
    admin.script("10.0.0.1", alpha);
    // Bravo logs in with Alpha, and sends its pages only once the cut holds the log.
    RecorderScript bravo;
    bravo.systemPages = {{systemRecord(kT1, 1, "Bravo boot"), systemRecord(kT2, 1, "Bravo login")}};
    bravo.holdLogs = true;
    admin.script("10.0.0.2", bravo);
    configure({site("1", "Alpha", "10.0.0.1"), site("2", "Bravo", "10.0.0.2")}, {10001});

    controller->handleMessage(AppMessage::RetrieveNow, 0);
    ASSERT_TRUE(cut.vfs.waitForFailure(60s));
    ASSERT_GT(fileBytes(logs + "-wal"), 4u << 20);
    admin.releaseLogs("10.0.0.2");
    ASSERT_TRUE(ui.drainUntil([&] { return view.hasLine("Fetching logs from [Bravo:10.0.0.2] finished"); }));
    // The writer takes Bravo's site up and waits for the cut, before the Cancel and after it.
    const auto ended = [&] {
        return controller->queryOperationState() == Idle || view.hasLine("Done.")
            || !linesMentioning("Cannot").empty();
    };
    EXPECT_FALSE(ui.drainUntil(ended, 300ms));
    controller->handleMessage(AppMessage::CancelFetch, 0);
    EXPECT_FALSE(ui.drainUntil(ended, 300ms));
    cut.vfs.release();
    ASSERT_TRUE(
        ui.drainUntil([&] { return controller->queryOperationState() == Idle && view.pagesEnabled; }, 60s));

    const std::vector<Row> stored = rows();
    EXPECT_EQ(textsOf(stored, "10.0.0.1"), generatedTexts(4, 25000));
    std::vector<Row> ofBravo;
    std::copy_if(stored.begin(), stored.end(), std::back_inserter(ofBravo),
        [](const Row& r) { return r.address == "10.0.0.2"; });
    EXPECT_EQ(ofBravo,
        (std::vector<Row> {{10001, 1297148709, "Bravo boot", "Bravo", "10.0.0.2"},
            {10001, 1297148760, "Bravo login", "Bravo", "10.0.0.2"}}));
    EXPECT_TRUE(linesMentioning("Cannot").empty()) << ::testing::PrintToString(linesMentioning("Cannot"));
    const Configuration c = saved();
    EXPECT_EQ(c.sites.at(0).siteFetchResult, 0);
    EXPECT_EQ(c.sites.at(1).siteFetchResult, 0);
}

TEST_F(FetchEngineTest, ManySitesAgainstASlowedWriterHoldMemoryAndStopOpeningSessions)
{
    if (!HeapPeak::available())
        GTEST_SKIP() << "needs the sanitizer's heap count";
    constexpr int kSites = 12;
    const std::vector<SiteInfo> sites = generatedSites(kSites, 3, 1000);
    controller->setLogMemoryBudget(16 * 1000);
    HeapPeak heap;
    const AfterEachEvent sampling(admin, [&] { heap.sample(); });

    DatabaseHold database(folder.file("logs.db"));
    ASSERT_TRUE(database.held);
    controller->handleMessage(AppMessage::RetrieveNow, 0);
    // The writer is stuck at its first site: once as many fetched sites wait for it as the queue
    // takes, and the open sessions have ended, no further site is connected.
    const std::size_t waiting = KestromController::kMaxWaitingSites;
    ASSERT_TRUE(ui.drainUntil([&] {
        const std::size_t finished = linesMentioning("finished").size();
        return finished > waiting && finished == admin.connectHosts().size();
    }));
    EXPECT_LT(admin.connectHosts().size(), static_cast<std::size_t>(kSites));
    database.release();

    ASSERT_TRUE(ui.drainUntil([&] { return view.hasLine("Done."); }));
    const std::vector<Row> stored = rows();
    for (const SiteInfo& s : sites)
        EXPECT_EQ(textsOf(stored, s.address.toUtf8()), generatedTexts(3, 1000)) << s.address.toUtf8();
    EXPECT_EQ(saved().lastFailed, 0);
    // Twelve sites of 3,000 entries as records of a hundred bytes and more would pass 4 MB.
    EXPECT_LT(heap.aboveBase(), std::size_t {2} << 20);
}

TEST_F(FetchEngineTest, ADatabaseThatCannotBeWrittenGivesItsCause)
{
    // Root ignores folder modes: a working "folder" that is a regular file fails for everyone.
    controller->shutdown();
    controller.reset();
    const std::string plain = folder.write("plain", "a file, not a folder");
    controller = std::make_unique<KestromController>(
        KestromController::Ports {admin, names, ui, clock, AppFolders {plain, folder.file("config.xml")}},
        view);
    controller->setTiming(timing);
    controller->start();
    RecorderScript recorder;
    recorder.systemPages = {{systemRecord(kT1, 1, "Boot")}};
    admin.script("10.0.0.1", recorder);
    configure({site("1", "Alpha", "10.0.0.1")}, {10001});

    ASSERT_TRUE(fetch());
    EXPECT_TRUE(view.hasLine("Cannot store the logs of Alpha [10.0.0.1] in the log database " + plain
        + "/logs.db: unable to open database file (Not a directory)"))
        << ::testing::PrintToString(linesMentioning("Cannot"));
    EXPECT_EQ(saved().sites.at(0).siteFetchResult, 2);

    EXPECT_EQ(controller->onViewLogs(), -1);
    EXPECT_EQ(
        view.popups.back(), "Cannot read the log database: unable to open database file (Not a directory)");
    EXPECT_TRUE(view.pagesEnabled);

    // A database that opens and holds nothing keeps the plain answer.
    SqliteArchiver empty(ZelString(folder.file("empty.db")));
    view.chosenArchiver = &empty;
    EXPECT_EQ(controller->onViewLogs(), -1);
    EXPECT_EQ(view.popups.back(), "There is no saved log.");
}

// The writer's connection outlives a fetch; a log database the operator deletes or moves away
// between two fetches must not take the next fetch's rows with it.
TEST_F(FetchEngineTest, ALogDatabaseDeletedOrMovedBetweenFetchesIsMadeAfreshByTheNext)
{
    struct Case {
        const char* what;
        bool moveAway; // else deleted, with its side files
    };
    const Case cases[] = {{"deleted", false}, {"moved", true}};
    RecorderScript recorder;
    recorder.systemPages = {{systemRecord(kT1, 1, "Boot"), systemRecord(kT2, 2, "Login")}};
    admin.script("10.0.0.1", recorder);
    configure({site("1", "Alpha", "10.0.0.1")}, {10001});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string logs = folder.file("logs.db");
        const std::string away = folder.file(std::string(c.what) + ".db");
        view.lines.clear();
        ASSERT_TRUE(fetch());
        ASSERT_EQ(rows().size(), 1u);
        if (c.moveAway) {
            std::filesystem::rename(logs, away);
        } else {
            for (const char* side : {"", "-wal", "-shm", "-journal"})
                std::filesystem::remove(logs + side);
        }

        view.lines.clear();
        ASSERT_TRUE(fetch());
        EXPECT_TRUE(linesMentioning("Cannot").empty()) << ::testing::PrintToString(linesMentioning("Cannot"));
        EXPECT_EQ(rows().size(), 1u);
        // A moved file keeps every row it had, those still in the log beside its old name too.
        if (c.moveAway) {
            EXPECT_EQ(rows(away).size(), 1u);
        }
        std::filesystem::remove(logs);
    }
}

TEST_F(FetchEngineTest, ViewingLogsWhileAFetchWritesWaitsAndBothSucceed)
{
    generatedSites(8, 4, 300);

    controller->handleMessage(AppMessage::RetrieveNow, 0);
    // The viewer reads the whole table again and again while the writer commits site after site.
    int views = 0;
    ASSERT_TRUE(ui.drainUntil([&] {
        if (controller->onViewLogs() == 0)
            controller->onViewLogsDone();
        ++views;
        return view.hasLine("Done.");
    }));
    EXPECT_GT(views, 1);
    for (const std::string& popup : view.popups)
        EXPECT_EQ(popup.find("Cannot"), std::string::npos) << popup;
    EXPECT_TRUE(linesMentioning("Cannot").empty());
    EXPECT_EQ(rows().size(), 8u * 4 * 300);
}

// Each database takes a site whole or not at all, and on its own: a row one of them refuses keeps
// the site out of that one alone, and the failure is reported with the file and the cause.
TEST_F(FetchEngineTest, ARowOneDatabaseRefusesKeepsTheSiteOutOfThatDatabaseAlone)
{
    RecorderScript alpha;
    alpha.systemPages
        = {{systemRecord(kT1, 1, "Boot"), systemRecord(kT2, 3, "Login")}, {systemRecord(kT3, 2, "Logout")}};
    admin.script("10.0.0.1", alpha);
    RecorderScript bravo;
    bravo.systemPages = {{systemRecord(kT2, 1, "Bravo boot")}};
    admin.script("10.0.0.2", bravo);
    configure({site("1", "Alpha", "10.0.0.1"), site("2", "Bravo", "10.0.0.2")}, {10001, 10002, 10003});
    ASSERT_TRUE(std::filesystem::create_directory(folder.file("backups")));
    backUpInto(folder.file("backups"));
    const std::string mainPath = folder.file("logs.db");
    const std::string backupPath = backupOfThisFetch();
    const std::string refuse
        = "CREATE TRIGGER refuse BEFORE INSERT ON logs WHEN NEW.id = 10003 BEGIN SELECT RAISE(ABORT, 'row "
          "refused'); END;";
    std::vector<Row> alphaRows = {
        {10001, 1297148709, "Boot", "Alpha", "10.0.0.1"},
        {10003, 1297148760, "Login", "Alpha", "10.0.0.1"},
        {10002, 1297152000, "Logout", "Alpha", "10.0.0.1"},
    };
    const Row bravoRow {10001, 1297148760, "Bravo boot", "Bravo", "10.0.0.2"};
    std::vector<Row> both = alphaRows;
    both.push_back(bravoRow);
    std::sort(both.begin(), both.end());

    struct Case {
        const char* refusing;
        std::string path;
        std::string line;
        i32 alphaResult;
    } cases[] = {
        {"backup", backupPath,
            "Cannot store the logs of Alpha [10.0.0.1] in the backup database " + backupPath
                + ": row refused",
            0},
        {"main", mainPath,
            "Cannot store the logs of Alpha [10.0.0.1] in the log database " + mainPath + ": row refused", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusing);
        view.lines.clear();
        std::filesystem::remove(mainPath);
        std::filesystem::remove(backupPath);
        makeLogDatabase(mainPath, c.path == mainPath ? refuse : "");
        makeLogDatabase(backupPath, c.path == backupPath ? refuse : "");

        ASSERT_TRUE(fetch());
        EXPECT_EQ(rows(c.path), std::vector<Row> {bravoRow});
        EXPECT_EQ(rows(c.path == mainPath ? backupPath : mainPath), both);
        EXPECT_EQ(linesMentioning("Cannot"), std::vector<std::string> {c.line});
        const Configuration saved = this->saved();
        EXPECT_EQ(saved.sites.at(0).siteFetchResult, c.alphaResult);
        EXPECT_EQ(saved.sites.at(1).siteFetchResult, 0);
        expectInTheLogWhileRunning(mainPath);
        expectAtRest(backupPath);
    }
    controller->shutdown();
    ui.runPending();
    expectAtRest(mainPath);
    expectAtRest(backupPath);
}

// SQLite ends a transaction by itself after a full disk or an I/O error (a trigger raising
// ROLLBACK stands in for it, in the backup or the main database): no later row of that attempt
// may be committed on its own, so the attempt, which then fails, leaves nothing and its retry
// stores each row once.
class FetchRollbackTest : public FetchEngineTest, public ::testing::WithParamInterface<const char*> { };

INSTANTIATE_TEST_SUITE_P(Database, FetchRollbackTest, ::testing::Values("backup", "main"));

TEST_P(FetchRollbackTest, ATransactionTheDatabaseEndedLeavesNoRowOfItsAttemptAndTheRetryStoresEachRowOnce)
{
    RecorderScript alpha;
    alpha.failingSessions = 1;
    alpha.failAfterPages = 2;
    alpha.failingSystemPages = {{systemRecord(kT1, 1, "One"), systemRecord(kT1, 1, "Two")},
        {systemRecord(kT2, 9, "Doomed"), systemRecord(kT2, 1, "Three"), systemRecord(kT2, 1, "Four")}};
    alpha.systemPages = {{systemRecord(kT1, 1, "One"), systemRecord(kT1, 1, "Two")},
        {systemRecord(kT2, 1, "Three"), systemRecord(kT2, 1, "Four")}, {systemRecord(kT3, 1, "Five")}};
    admin.script("10.0.0.1", alpha);
    configure({site("1", "Alpha", "10.0.0.1")}, {10001, 10009}, 2);
    ASSERT_TRUE(std::filesystem::create_directory(folder.file("backups")));
    backUpInto(folder.file("backups"));
    const std::string mainPath = folder.file("logs.db");
    const std::string backupPath = backupOfThisFetch();
    const std::string ending = std::string(GetParam()) == "main" ? mainPath : backupPath;
    const std::string rollback = "CREATE TRIGGER fail BEFORE INSERT ON logs WHEN NEW.id = 10009 BEGIN SELECT "
                                 "RAISE(ROLLBACK, 'disk gone'); END;";
    makeLogDatabase(mainPath, ending == mainPath ? rollback : "");
    makeLogDatabase(backupPath, ending == backupPath ? rollback : "");
    // The first attempt's pages reach the writer before the attempt fails: its transaction holds
    // rows after the first page, and SQLite has ended it after the second.
    int events = 0;
    bool held = false;
    bool ended = false;
    const AfterEachEvent gate(admin, [&] {
        ++events;
        if (events == 2)
            held = eventually([&] { return writeLocked(ending); });
        else if (events == 3)
            ended = eventually([&] { return !writeLocked(ending); });
    });

    ASSERT_TRUE(fetch());
    admin.inspect([&] {
        EXPECT_TRUE(held);
        EXPECT_TRUE(ended);
    });
    EXPECT_EQ(admin.connectCount("10.0.0.1"), 2);
    std::vector<Row> expected;
    for (const auto& [text, time] : {std::pair {"One", 1297148709}, {"Two", 1297148709},
             {"Three", 1297148760}, {"Four", 1297148760}, {"Five", 1297152000}})
        expected.push_back({10001, time, text, "Alpha", "10.0.0.1"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows(mainPath), expected);
    EXPECT_EQ(rows(backupPath), expected);
    EXPECT_TRUE(linesMentioning("Cannot").empty()) << ::testing::PrintToString(linesMentioning("Cannot"));
    EXPECT_EQ(saved().sites.at(0).siteFetchResult, 0);
    expectInTheLogWhileRunning(mainPath);
    expectAtRest(backupPath);
    controller->shutdown();
    ui.runPending();
    expectAtRest(mainPath);
    expectAtRest(backupPath);
    EXPECT_EQ(rows(mainPath), expected);
}

TEST_F(FetchEngineTest, AnUnusableBackupFolderIsReportedOnceAndTheMainDatabaseStoresEverySite)
{
    configureTwoSitesOfOneEntry();
    // A regular file where the folder should be: no one can make a file inside it.
    const std::string plain = folder.write("backups", "a file, not a folder");
    backUpInto(plain);

    ASSERT_TRUE(fetch());
    EXPECT_EQ(linesMentioning("Cannot"),
        std::vector<std::string> {"Cannot open the backup database " + plain
            + "/M02-08-2011 10;13;20.db: unable to open database file (Not a directory)"});
    EXPECT_EQ(rows().size(), 2u);
    const Configuration c = saved();
    EXPECT_EQ(c.lastFetchResult, 3);
    EXPECT_EQ(c.lastSucceeded, 2);
    EXPECT_EQ(c.lastFailed, 0);
}

TEST_F(FetchEngineTest, ADatabaseHeldPastTheWritersWaitFailsTheSiteAsLocked)
{
    controller->shutdown();
    controller.reset();
    timing.writerBusyWait = 200ms;
    startController();
    RecorderScript recorder;
    recorder.systemPages = {{systemRecord(kT1, 1, "Boot")}};
    admin.script("10.0.0.1", recorder);
    configure({site("1", "Alpha", "10.0.0.1")}, {10001});

    DatabaseHold database(folder.file("logs.db"));
    ASSERT_TRUE(database.held);
    ASSERT_TRUE(fetch());
    EXPECT_EQ(linesMentioning("Cannot"),
        std::vector<std::string> {"Cannot store the logs of Alpha [10.0.0.1] in the log database "
            + folder.file("logs.db") + ": database is locked"});
    EXPECT_EQ(saved().sites.at(0).siteFetchResult, 2);
}

// Another program's write transaction on a file still in the rollback journal, at the first fetch:
// the file's switch to the log waits for it as a site's transaction does, rather than failing the
// site at once.
TEST_F(FetchEngineTest, AnotherProgramsWriteTransactionAtTheFirstFetchIsWaitedOut)
{
    RecorderScript alpha;
    alpha.systemPages = {{systemRecord(kT1, 1, "Boot")}};
    admin.script("10.0.0.1", alpha);
    configure({site("1", "Alpha", "10.0.0.1")}, {10001});
    makeLogDatabase(folder.file("logs.db"), "");
    DatabaseHold writer(folder.file("logs.db"), "BEGIN IMMEDIATE");
    ASSERT_TRUE(writer.held);

    controller->handleMessage(AppMessage::RetrieveNow, 0);
    EXPECT_FALSE(
        ui.drainUntil([&] { return view.hasLine("Done.") || !linesMentioning("Cannot").empty(); }, 500ms));
    writer.release();
    ASSERT_TRUE(ui.drainUntil([&] { return view.hasLine("Done."); }));
    EXPECT_EQ(rows(), (std::vector<Row> {{10001, 1297148709, "Boot", "Alpha", "10.0.0.1"}}));
    EXPECT_TRUE(linesMentioning("Cannot").empty()) << ::testing::PrintToString(linesMentioning("Cannot"));
    EXPECT_EQ(saved().sites.at(0).siteFetchResult, 0);
}

// Another program holds the main or the backup database past the site's end; the writer's wait
// is outlasted, cancelled or cut by the program's close. Either way each database holds the site
// whole or not at all, the locked one not at all; the site counts as fetched exactly when the log
// database holds it; the only failure line names the locked database; and once the lock is gone a
// fetch of a site the log database lacks stores it once.
enum class LockEnding { WaitOutlasted, Cancel, CloseTheProgram };
struct LockCase {
    bool backup;
    LockEnding ending;
};

class FetchHeldDatabaseTest : public FetchEngineTest, public ::testing::WithParamInterface<LockCase> { };

std::string lockCaseName(const ::testing::TestParamInfo<LockCase>& info)
{
    static const char* const endings[] = {"WaitOutlasted", "Cancel", "ProgramClose"};
    return std::string(info.param.backup ? "Backup" : "Main") + endings[static_cast<int>(info.param.ending)];
}

std::vector<LockCase> lockCases()
{
    std::vector<LockCase> cases;
    for (const bool backup : {false, true})
        for (const LockEnding ending :
            {LockEnding::WaitOutlasted, LockEnding::Cancel, LockEnding::CloseTheProgram})
            cases.push_back({backup, ending});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Lock, FetchHeldDatabaseTest, ::testing::ValuesIn(lockCases()), lockCaseName);

TEST_P(FetchHeldDatabaseTest, EachDatabaseHoldsTheSiteWholeOrNotAtAllAndTheResultsSayWhich)
{
    const LockCase c = GetParam();
    if (c.ending == LockEnding::WaitOutlasted) {
        controller->shutdown();
        controller.reset();
        timing.writerBusyWait = 200ms;
        startController();
    }
    RecorderScript alpha;
    alpha.systemPages = {{systemRecord(kT1, 1, "Boot"), systemRecord(kT2, 1, "Login")}};
    admin.script("10.0.0.1", alpha);
    configure({site("1", "Alpha", "10.0.0.1")}, {10001});
    ASSERT_TRUE(std::filesystem::create_directory(folder.file("backups")));
    backUpInto(folder.file("backups"));
    const std::string mainPath = folder.file("logs.db");
    const std::string backupPath = backupOfThisFetch();
    makeLogDatabase(mainPath, "");
    makeLogDatabase(backupPath, "");
    const std::string heldPath = c.backup ? backupPath : mainPath;
    DatabaseHold database(heldPath);
    ASSERT_TRUE(database.held);

    controller->handleMessage(AppMessage::RetrieveNow, 0);
    if (c.ending == LockEnding::WaitOutlasted) {
        ASSERT_TRUE(ui.drainUntil([&] { return view.hasLine("Done."); }));
    } else {
        ASSERT_TRUE(
            ui.drainUntil([&] { return view.hasLine("Fetching logs from [Alpha:10.0.0.1] finished"); }));
        const auto before = std::chrono::steady_clock::now();
        if (c.ending == LockEnding::Cancel) {
            controller->handleMessage(AppMessage::CancelFetch, 0);
            ASSERT_TRUE(ui.drainUntil(
                [&] { return controller->queryOperationState() == Idle && view.pagesEnabled; }));
        } else {
            EXPECT_TRUE(controller->requestClose());
            controller->shutdown();
            ui.runPending();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - before, kCloseWithoutLookup);
    }
    EXPECT_TRUE(database.held);
    database.release();

    const std::vector<Row> whole = {
        {10001, 1297148709, "Boot", "Alpha", "10.0.0.1"}, {10001, 1297148760, "Login", "Alpha", "10.0.0.1"}};
    for (const std::string& path : {mainPath, backupPath}) {
        const std::vector<Row> found = rows(path);
        EXPECT_TRUE(found.empty() || found == whole) << path << ": " << found.size() << " rows";
    }
    EXPECT_TRUE(rows(heldPath).empty());
    const bool inMain = !rows(mainPath).empty();
    EXPECT_EQ(saved().sites.at(0).siteFetchResult == 0, inMain);
    const std::string lockedLine = "Cannot store the logs of Alpha [10.0.0.1] in the "
        + std::string(c.backup ? "backup database " : "log database ") + heldPath + ": database is locked";
    const std::vector<std::string> reported = linesMentioning("Cannot");
    if (c.ending == LockEnding::WaitOutlasted) {
        EXPECT_EQ(reported, std::vector<std::string> {lockedLine});
        EXPECT_EQ(inMain, c.backup);
    } else {
        EXPECT_LE(reported.size(), 1u);
        for (const std::string& line : reported)
            EXPECT_EQ(line, lockedLine);
    }

    if (!inMain) {
        if (c.ending == LockEnding::CloseTheProgram)
            startController();
        clock.set(clock.now() + 60);
        view.lines.clear();
        configure({site("1", "Alpha", "10.0.0.1")}, {10001});
        ASSERT_TRUE(fetch());
        EXPECT_EQ(rows(mainPath), whole);
        EXPECT_EQ(saved().sites.at(0).siteFetchResult, 0);
    }

    // The files beside each database, with the program idle after a fetch and once it has closed.
    std::vector<std::string> backups;
    for (const auto& entry : std::filesystem::directory_iterator(folder.file("backups")))
        if (entry.path().extension() == ".db")
            backups.push_back(entry.path().string());
    if (!(inMain && c.ending == LockEnding::CloseTheProgram)) {
        expectInTheLogWhileRunning(mainPath);
        for (const std::string& backup : backups)
            expectAtRest(backup);
        controller->shutdown();
        ui.runPending();
    }
    expectAtRest(mainPath);
    for (const std::string& backup : backups)
        expectAtRest(backup);
}

// Bravo logs in with Alpha but sends its pages only once Alpha is stored and another program has
// taken the database: the writer, which has read the schema, meets the lock at Bravo's site.
class FetchLockTest : public FetchEngineTest {
protected:
    void fetchUntilBravoMeetsTheLock()
    {
        RecorderScript alpha;
        alpha.systemPages = {{systemRecord(kT1, 1, "Boot")}};
        admin.script("10.0.0.1", alpha);
        RecorderScript bravo;
        bravo.systemPages = {{systemRecord(kT2, 1, "Bravo boot")}};
        bravo.holdLogs = true;
        admin.script("10.0.0.2", bravo);
        configure({site("1", "Alpha", "10.0.0.1"), site("2", "Bravo", "10.0.0.2")}, {10001});

        controller->handleMessage(AppMessage::RetrieveNow, 0);
        ASSERT_TRUE(ui.drainUntil([&] { return rows().size() == 1; }));
        database = std::make_unique<DatabaseHold>(folder.file("logs.db"));
        ASSERT_TRUE(database->held);
        admin.releaseLogs("10.0.0.2");
        ASSERT_TRUE(
            ui.drainUntil([&] { return view.hasLine("Fetching logs from [Bravo:10.0.0.2] finished"); }));
    }
    std::unique_ptr<DatabaseHold> database;
};

TEST_F(FetchLockTest, ALockHeldLongerThanFiveSecondsIsWaitedOutAndEveryRowStoredOnce)
{
    ASSERT_NO_FATAL_FAILURE(fetchUntilBravoMeetsTheLock());
    // Well past five seconds of waiting, the site has neither failed nor ended.
    EXPECT_FALSE(
        ui.drainUntil([&] { return view.hasLine("Done.") || !linesMentioning("Cannot").empty(); }, 6500ms));
    database->release();

    ASSERT_TRUE(ui.drainUntil([&] { return view.hasLine("Done."); }));
    EXPECT_EQ(rows(),
        (std::vector<Row> {{10001, 1297148709, "Boot", "Alpha", "10.0.0.1"},
            {10001, 1297148760, "Bravo boot", "Bravo", "10.0.0.2"}}));
    EXPECT_TRUE(linesMentioning("Cannot").empty());
    EXPECT_EQ(saved().lastFailed, 0);
}

// A Cancel ends the writer's wait at once; the site it waited for, whose session had ended, is
// saved as not fetched at the cancel and as failed once the writer gives it up.
TEST_F(FetchLockTest, CancelEndsTheWaitAtOnceAndTheWaitingSiteIsNeverSavedAsFetched)
{
    ASSERT_NO_FATAL_FAILURE(fetchUntilBravoMeetsTheLock());
    const auto before = std::chrono::steady_clock::now();
    controller->handleMessage(AppMessage::CancelFetch, 0);
    ASSERT_TRUE(ui.drainUntil([&] {
        return controller->queryOperationState() == Idle && view.pagesEnabled
            && !linesMentioning("Cannot").empty();
    }));
    EXPECT_LT(std::chrono::steady_clock::now() - before, kCloseWithoutLookup);
    EXPECT_TRUE(database->held);
    EXPECT_EQ(linesMentioning("Cannot"),
        std::vector<std::string> {"Cannot store the logs of Bravo [10.0.0.2] in the log database "
            + folder.file("logs.db") + ": database is locked"});
    database->release();

    const Configuration c = saved();
    EXPECT_EQ(c.lastFetchResult, 1);
    EXPECT_EQ(c.sites.at(0).siteFetchResult, 0);
    EXPECT_EQ(c.sites.at(1).siteFetchResult, 2);
    EXPECT_EQ(c.lastSucceeded, 1);
    EXPECT_EQ(c.lastFailed, 1);
    EXPECT_EQ(rows().size(), 1u);
}

namespace {

// Where in a site's way into a database the disk fails.
enum class Moment {
    // The log grows while the site's rows go in (the page cache spills into it).
    Rows,
    // The commit's sync of the log.
    Commit,
    // The copier's copy of the log into the file, and every copy after it.
    Copy,
    // The file's return to the rollback journal as its connection closes.
    Close,
};
// What the operator does once it has failed.
enum class Ending {
    WaitForTheEnd,
    Cancel,
    CloseTheProgram,
};

struct DiskCase {
    bool backup;
    int error;
    Moment moment;
    Ending ending;
};

std::string caseName(const ::testing::TestParamInfo<DiskCase>& info)
{
    static const char* const moments[] = {"Rows", "Commit", "Copy", "Close"};
    static const char* const endings[] = {"", "Cancel", "ProgramClose"};
    const DiskCase& c = info.param;
    return std::string(c.backup ? "Backup" : "Main") + (c.error == SQLITE_FULL ? "Full" : "IoError")
        + moments[static_cast<int>(c.moment)] + endings[static_cast<int>(c.ending)];
}

std::vector<DiskCase> diskCases()
{
    std::vector<DiskCase> cases;
    for (const bool backup : {false, true}) {
        for (const Moment moment : {Moment::Rows, Moment::Commit, Moment::Copy, Moment::Close})
            for (const int error : {SQLITE_FULL, SQLITE_IOERR})
                cases.push_back({backup, error, moment, Ending::WaitForTheEnd});
        // A close fails where nothing waits for it (the main file closes with the program).
        for (const Moment moment : {Moment::Rows, Moment::Commit, Moment::Copy}) {
            cases.push_back({backup, SQLITE_FULL, moment, Ending::Cancel});
            cases.push_back({backup, SQLITE_IOERR, moment, Ending::CloseTheProgram});
        }
    }
    return cases;
}

// Every connection spills its page cache into the log after a few pages, so a site of a few
// hundred rows already grows the log before its commit.
int spillEarly(sqlite3* db, char**, const sqlite3_api_routines*)
{
    sqlite3_exec(db, "PRAGMA cache_size=10", nullptr, nullptr, nullptr);
    return SQLITE_OK;
}

} // namespace

// A disk that fills up or fails under the main or the backup database, at each moment of a site's
// way into it: each database holds every site whole or not at all, also at rest after the program
// has closed; only a site whose rows are in the log database counts as fetched; each failure names
// its cause and its database; and a retry of the failed sites stores each row once.
class FetchDiskFailureTest : public FetchEngineTest, public ::testing::WithParamInterface<DiskCase> {
protected:
    void SetUp() override
    {
        disk.disarm();
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(spillEarly));
        timing.workerStop = 0ms;
        FetchEngineTest::SetUp();
    }
    void TearDown() override
    {
        disk.release();
        FetchEngineTest::TearDown();
        disk.disarm();
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(spillEarly));
    }

    // Alpha's rows spill into the log; Bravo's two fit in a page.
    void scriptSites()
    {
        RecorderScript alpha;
        alpha.generatedPages = kAlphaPages;
        alpha.generatedPageSize = kAlphaPageSize;
        admin.script("10.0.0.1", alpha);
        RecorderScript bravo;
        bravo.systemPages = {{systemRecord(kT1, 1, "Bravo boot"), systemRecord(kT2, 2, "Bravo login")}};
        admin.script("10.0.0.2", bravo);
        sites = {site("1", "Alpha", "10.0.0.1"), site("2", "Bravo", "10.0.0.2")};
    }

    // The rows of the site, each once, as (id, text).
    static std::vector<std::pair<i32, std::string>> expectedRows(const std::string& address)
    {
        std::vector<std::pair<i32, std::string>> out;
        if (address == "10.0.0.1") {
            for (const std::string& text : generatedTexts(kAlphaPages, kAlphaPageSize))
                out.emplace_back(10001, text);
        } else {
            out = {{10001, "Bravo boot"}, {10002, "Bravo login"}};
        }
        return out;
    }

    // The sites the file holds; each must be there whole, with every row once, or not at all.
    std::set<std::string> wholeSites(const std::string& path)
    {
        std::map<std::string, std::vector<std::pair<i32, std::string>>> bySite;
        for (const Row& r : rows(path))
            bySite[r.address].emplace_back(r.id, r.data);
        std::set<std::string> out;
        for (auto& [address, found] : bySite) {
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, expectedRows(address)) << path << " " << address;
            out.insert(address);
        }
        return out;
    }

    std::string mainPath() { return folder.file("logs.db"); }
    std::string failingPath() { return GetParam().backup ? backupOfThisFetch() : mainPath(); }
    std::string cause() const
    {
        return GetParam().error == SQLITE_FULL ? "database or disk is full" : "disk I/O error";
    }

    FailingVfs::Fault fault()
    {
        const DiskCase& c = GetParam();
        FailingVfs::Fault f;
        f.error = c.error;
        f.hold = c.ending != Ending::WaitForTheEnd;
        switch (c.moment) {
        case Moment::Rows:
            f.pathEnd = failingPath() + "-wal";
            f.operations = FailingVfs::Write;
            // Past the first site's commit if it is Bravo's, and well before Alpha's.
            f.afterBytes = 6 * 4096;
            break;
        case Moment::Commit:
            f.pathEnd = failingPath() + "-wal";
            f.operations = FailingVfs::Sync;
            break;
        case Moment::Copy:
            f.pathEnd = failingPath();
            f.operations = FailingVfs::Write | FailingVfs::Sync;
            break;
        case Moment::Close:
            f.pathEnd = failingPath() + "-journal";
            f.operations = FailingVfs::Write | FailingVfs::Sync;
            break;
        }
        return f;
    }

    static constexpr u32 kAlphaPages = 3;
    static constexpr u32 kAlphaPageSize = 600;
    FailingVfs& disk = FailingVfs::instance();
    std::vector<SiteInfo> sites;
};

INSTANTIATE_TEST_SUITE_P(Disk, FetchDiskFailureTest, ::testing::ValuesIn(diskCases()), caseName);

TEST_P(FetchDiskFailureTest, EachDatabaseHoldsASiteWholeOrNotAtAllAndTheResultsTellTheTruth)
{
    const DiskCase& c = GetParam();
    scriptSites();
    configure(sites, {10001, 10002});
    ASSERT_TRUE(std::filesystem::create_directory(folder.file("backups")));
    backUpInto(folder.file("backups"));
    const std::string backupPath = backupOfThisFetch();
    // Both files already in log mode, so that the disk's first write for them is a site's.
    for (const std::string& path : {mainPath(), backupPath}) {
        makeLogDatabase(path, "");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    disk.arm(fault());

    controller->handleMessage(AppMessage::RetrieveNow, 0);
    if (c.ending == Ending::WaitForTheEnd) {
        ASSERT_TRUE(ui.drainUntil([&] { return view.hasLine("Done."); }));
    } else {
        ASSERT_TRUE(disk.waitForFailure());
        if (c.ending == Ending::Cancel) {
            controller->handleMessage(AppMessage::CancelFetch, 0);
            disk.release();
            ASSERT_TRUE(ui.drainUntil(
                [&] { return controller->queryOperationState() == Idle && view.pagesEnabled; }));
        } else {
            EXPECT_TRUE(controller->requestClose());
            disk.release();
        }
    }
    // The database the disk spares has its usual files beside it while the program idles.
    const std::string spared = c.backup ? mainPath() : backupPath;
    if (c.ending == Ending::WaitForTheEnd) {
        if (c.backup)
            expectInTheLogWhileRunning(spared);
        else
            expectAtRest(spared);
    }
    // The disk is still full or failing as the program closes.
    controller->shutdown();
    ui.runPending();
    EXPECT_GT(disk.failures(), 0);
    disk.disarm();
    expectAtRest(spared);

    // At rest, read afresh.
    const std::set<std::string> inMain = wholeSites(mainPath());
    const std::set<std::string> inBackup = wholeSites(backupPath);
    const std::set<std::string> inFailing = c.backup ? inBackup : inMain;
    const std::set<std::string> inOther = c.backup ? inMain : inBackup;
    const std::set<std::string> all = {"10.0.0.1", "10.0.0.2"};
    const bool committedFirst = c.moment == Moment::Copy || c.moment == Moment::Close;
    if (c.ending == Ending::WaitForTheEnd) {
        EXPECT_EQ(inOther, all);
        if (committedFirst) {
            EXPECT_EQ(inFailing, all);
        } else {
            EXPECT_FALSE(inFailing.contains("10.0.0.1"));
        }
        if (c.moment == Moment::Commit) {
            EXPECT_TRUE(inFailing.empty());
        }
    }

    // A failure is reported once per site and database it kept the site out of, with its cause.
    std::vector<std::string> expectedLines;
    for (const SiteInfo& s : sites) {
        const std::string address = s.address.toUtf8();
        if (!inFailing.contains(address)
            && (c.ending == Ending::WaitForTheEnd
                || view.hasLine("Fetching logs from [" + s.siteName.toUtf8() + ":" + address + "] finished")))
            expectedLines.push_back("Cannot store the logs of " + s.siteName.toUtf8() + " [" + address
                + "] in the " + (c.backup ? "backup database " : "log database ") + failingPath() + ": "
                + cause());
    }
    std::vector<std::string> reported = linesMentioning("Cannot");
    // SQLite keeps the system's reason for a failed statement, not for a failed commit: which one
    // ended a site depends on when the disk began to fail.
    const std::string reason = " (Input/output error)";
    for (std::string& line : reported)
        if (line.ends_with(": disk I/O error" + reason))
            line.resize(line.size() - reason.size());
    std::sort(reported.begin(), reported.end());
    std::sort(expectedLines.begin(), expectedLines.end());
    if (c.ending == Ending::WaitForTheEnd)
        EXPECT_EQ(reported, expectedLines);
    else
        for (const std::string& line : reported)
            EXPECT_TRUE(std::find(expectedLines.begin(), expectedLines.end(), line) != expectedLines.end())
                << line;

    // Fetched only with its rows in the log database.
    const Configuration saved = this->saved();
    std::vector<SiteInfo> failed;
    for (const SiteInfo& s : saved.sites) {
        const bool stored = inMain.contains(s.address.toUtf8());
        if (c.ending == Ending::Cancel && !stored)
            EXPECT_NE(s.siteFetchResult, 0) << s.address.toUtf8();
        else
            EXPECT_EQ(s.siteFetchResult, stored ? 0 : 2) << s.address.toUtf8();
        if (!stored)
            failed.push_back(s);
    }
    if (c.ending == Ending::WaitForTheEnd) {
        EXPECT_EQ(saved.lastFailed, static_cast<i32>(failed.size()));
        EXPECT_EQ(saved.lastFetchResult, failed.empty() ? 3 : 2);
    }

    // The operator fetches the failed sites again, on a disk with room.
    if (failed.empty())
        return;
    clock.set(clock.now() + 60);
    view.lines.clear();
    startController();
    configure(failed, {10001, 10002});
    ASSERT_TRUE(fetch());
    EXPECT_TRUE(linesMentioning("Cannot").empty()) << ::testing::PrintToString(linesMentioning("Cannot"));
    EXPECT_EQ(wholeSites(mainPath()), all);
    for (const SiteInfo& s : this->saved().sites)
        EXPECT_EQ(s.siteFetchResult, 0) << s.address.toUtf8();

    // On a healthy disk the files beside each database are as usual again: logs.db in the log
    // while the program idles, the retry's backup at rest, and both at rest once it has closed.
    const std::string retryBackup = folder.file("backups/M02-08-2011 10;14;20.db");
    expectInTheLogWhileRunning(mainPath());
    expectAtRest(retryBackup);
    controller->shutdown();
    ui.runPending();
    expectAtRest(mainPath());
    expectAtRest(retryBackup);
    EXPECT_EQ(wholeSites(mainPath()), all);
}

// A commit whose sync failed has written its pages into the log all the same. While an earlier
// site's pages wait there (a viewer's read keeps them from the file) and the disk still fails as
// the program closes, the log stays beside the file: its next open must not bring back the site
// that was reported as not stored.
TEST_F(FetchEngineTest, ASiteWhoseCommitFailedDoesNotComeBackWithTheLogAfterTheProgramCloses)
{
    FailingVfs& disk = FailingVfs::instance();
    RecorderScript alpha;
    alpha.systemPages = {{systemRecord(kT1, 1, "Alpha boot")}};
    alpha.holdLogs = true;
    admin.script("10.0.0.1", alpha);
    RecorderScript bravo;
    bravo.systemPages = {{systemRecord(kT2, 1, "Bravo boot")}};
    admin.script("10.0.0.2", bravo);
    configure({site("1", "Alpha", "10.0.0.1"), site("2", "Bravo", "10.0.0.2")}, {10001});
    const std::string logs = folder.file("logs.db");
    makeLogDatabase(logs, "PRAGMA journal_mode=WAL;");
    sqlite3* viewer = nullptr;
    ASSERT_EQ(sqlite3_open(logs.c_str(), &viewer), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(viewer, "BEGIN; SELECT COUNT(*) FROM logs;", nullptr, nullptr, nullptr), SQLITE_OK);

    controller->handleMessage(AppMessage::RetrieveNow, 0);
    ASSERT_TRUE(ui.drainUntil([&] { return rows().size() == 1; }));
    disk.arm({logs + "-wal", FailingVfs::Sync, SQLITE_IOERR});
    sqlite3_exec(viewer, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(viewer);
    admin.releaseLogs("10.0.0.1");
    ASSERT_TRUE(ui.drainUntil([&] { return view.hasLine("Done."); }));
    // The system's reason follows where SQLite kept it.
    const std::vector<std::string> failures = linesMentioning("Cannot");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0].starts_with(
        "Cannot store the logs of Alpha [10.0.0.1] in the log database " + logs + ": disk I/O error"))
        << failures[0];
    controller->shutdown();
    ui.runPending();
    disk.disarm();

    EXPECT_EQ(rows(logs), (std::vector<Row> {{10001, 1297148760, "Bravo boot", "Bravo", "10.0.0.2"}}));
    const Configuration c = saved();
    EXPECT_EQ(c.sites.at(0).siteFetchResult, 2);
    EXPECT_EQ(c.sites.at(1).siteFetchResult, 0);
}
