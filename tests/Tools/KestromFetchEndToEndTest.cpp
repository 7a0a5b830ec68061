// The controller's fetch and health check through the program's own admin client against
// simulated recorders and a simulated name service on loopback, into a real log database, with
// the clock, the zone and the range fixed. Expected rows are worked out from the recorders'
// scripts: a record is stored when its id (10000 + type for the system log, the type for the
// event log) is chosen.
// kestrom-test: threaded
#include "support/AppFetchTestKit.h"
#include "support/AppTestFolder.h"

#include "App/core/ConfigurationLoader.h"
#include "App/core/KestromController.h"
#include "App/core/MarlixAdminClientPort.h"
#include "App/core/TarnisNameService.h"
#include "Quarn/SocketAddress.h"
#include "SimRecorder/SimHelloArchive.h"
#include "SimRecorder/SimNameService.h"
#include "SimRecorder/SimRecorder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <netdb.h>
#include <optional>
#include <tuple>

using namespace Tavo;
using namespace Tavo::Kestrom;
using namespace Tavo::Kestrom::Testing;
using namespace Tavo::Sim;
using namespace std::chrono_literals;

namespace {

// 2024-03-15 10:20:00 UTC.
constexpr std::time_t k1020 = 1710498000;

// 2024-03-15 10:20 plus seconds, packed by hand: year 24, month 3 << 6, day 15 << 10,
// hour 10 << 15, minute 20 << 20, second << 26.
u32 at1020(u32 second)
{
    // Each field is ORed into its own bit range, so second must stay below 64; bits above that
    // would be shifted out of the u32. The scripts use at most second 24, so record i lands at
    // second i.
    return 24u | (3u << 6) | (15u << 10) | (10u << 15) | (20u << 20) | (second << 26);
}

// One stored log entry. Both the expected entries and the ones read from the database are built as
// Rows and sorted, so the comparison does not depend on the order of storage.
struct Row {
    i32 id;
    i64 time;
    std::string data;
    std::string siteName;
    bool operator<(const Row& o) const
    {
        // A total order over all four fields: sorting keeps equal rows next to each other, so an
        // entry stored twice shows up as an extra element instead of being hidden.
        return std::tie(siteName, time, id, data) < std::tie(o.siteName, o.time, o.id, o.data);
    }
    // Defaulted equality over all four fields, which is what EXPECT_EQ uses on the row vectors.
    bool operator==(const Row& o) const = default;
};

// Lets gtest print mismatching rows as readable tuples when a vector comparison fails.
std::ostream& operator<<(std::ostream& out, const Row& r)
{
    return out << "{" << r.id << ", " << r.time << ", " << r.data << ", " << r.siteName << "}";
}

// System records with types cycling 0..3 (ids 10000..10003), one a second.
std::vector<SimSystemLogRecord> systemScript(const std::string& prefix, u32 count)
{
    std::vector<SimSystemLogRecord> records;
    // Record i gets time at1020(i) and type i % 4; for example i = 5 gives type 1, which is id
    // 10001.
    for (u32 i = 0; i < count; ++i)
        records.push_back({at1020(i), i % 4, prefix + " sys " + std::to_string(i)});
    return records;
}

// Event records of types 3 and 5 in turn.
std::vector<SimEventLogRecord> eventScript(const std::string& prefix, u32 count)
{
    std::vector<SimEventLogRecord> records;
    // Even indices get type 3 and odd ones type 5, so of 14 events the 7 odd ones carry type 5.
    for (u32 i = 0; i < count; ++i)
        records.push_back(
            {at1020(i), static_cast<u8>(i % 2 == 0 ? 3 : 5), prefix + " ev " + std::to_string(i)});
    return records;
}

// Applies the expected filter by hand: a system record is kept when 10000 + type is chosen, an
// event when its type is chosen. Record i is stored at k1020 + i because the scripts place it at
// second i and SetUp runs in UTC.
std::vector<Row> keptRows(const std::string& siteName, const std::vector<SimSystemLogRecord>& system,
    const std::vector<SimEventLogRecord>& events, const std::set<i32>& ids)
{
    std::vector<Row> rows;
    for (std::size_t i = 0; i < system.size(); ++i)
        if (ids.contains(static_cast<i32>(10000 + system[i].type)))
            rows.push_back({static_cast<i32>(10000 + system[i].type), k1020 + static_cast<i64>(i),
                system[i].text, siteName});
    for (std::size_t i = 0; i < events.size(); ++i)
        if (ids.contains(events[i].type))
            rows.push_back({events[i].type, k1020 + static_cast<i64>(i), events[i].text, siteName});
    // Sorted with the same ordering as rows(), so the two vectors can be compared element by
    // element.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A site reached on loopback at the given admin port. Its admin/pw credentials are the ones SetUp
// gives both recorders, so a login succeeds unless a test changes the recorder's credentials.
SiteInfo directSite(const char* id, const char* name, u16 port)
{
    SiteInfo s;
    s.siteId = ZelString(id);
    s.siteName = ZelString(name);
    s.address = u"127.0.0.1";
    s.user = u"admin";
    s.password = u"pw";
    s.adminPort = port;
    s.watchPort = 8200;
    return s;
}

// The address holds the name registered with the simulated name service, and useTarnis is set.
// adminPort stays 0; the tests put the recorder's real port in ports[0] of the name entry.
SiteInfo namedSite(const char* id, const char* name, const char* registeredName)
{
    SiteInfo s = directSite(id, name, 0);
    s.address = ZelString(registeredName);
    s.useTarnis = true;
    return s;
}

// The system's resolver on a slow network: "slow.test" is 127.0.0.1, answered after 2.5 s or
// once released; every other name is unknown.
struct SlowResolver {
    // Guards every field below and is the mutex that changed waits on.
    std::mutex lock;
    std::condition_variable changed;
    // Set when a lookup of slow.test has started, so waitAsked can tell that the fetch is blocked
    // in the resolver.
    bool asked = false;
    bool released = false;
    // The number of lookups currently blocked inside lookup; release waits for it to reach zero.
    int running = 0;

    static SlowResolver& instance()
    {
        // Heap-allocated and never deleted, so a lookup still blocked on another thread at program
        // exit never uses a destroyed mutex or condition variable.
        static SlowResolver& resolver = *new SlowResolver;
        return resolver;
    }
    // Has the signature setHostLookup accepts. Any name other than slow.test fails at once with
    // EAI_NONAME.
    static int lookup(const char* name, std::vector<std::string>& out)
    {
        if (std::string(name) != "slow.test")
            return EAI_NONAME;
        SlowResolver& r = instance();
        std::unique_lock guard(r.lock);
        r.asked = true;
        ++r.running;
        // Wakes waitAsked, which is waiting for asked.
        r.changed.notify_all();
        r.changed.wait_for(guard, 2500ms, [&] { return r.released; });
        --r.running;
        // Wakes release, which waits for running to drop to zero.
        r.changed.notify_all();
        out.push_back("127.0.0.1");
        return 0;
    }
    // Re-arms the flags between fetches. running is left alone because it counts lookups that are
    // really still inside.
    void reset()
    {
        std::lock_guard guard(lock);
        asked = false;
        released = false;
    }
    bool waitAsked()
    {
        std::unique_lock guard(lock);
        // Returns false if no lookup starts within 10 s.
        return changed.wait_for(guard, 10s, [&] { return asked; });
    }
    // Ends the lookup and waits until it has returned.
    bool release()
    {
        std::unique_lock guard(lock);
        released = true;
        changed.notify_all();
        // Returns false if a lookup is still inside after 10 s.
        return changed.wait_for(guard, 10s, [&] { return running == 0; });
    }
};

class KestromFetchEndToEnd : public ::testing::Test {
protected:
    // TZ is forced to UTC before the controller starts, so the packed record times are read as
    // k1020 + i. The previous value is saved and restored in TearDown.
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        _savedTz = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "UTC", 1);
        tzset();
        for (SimRecorder* recorder : {&alpha, &bravo}) {
            recorder->setCredentials("admin", "pw");
            // An ASSERT failing in SetUp stops the test before the controller is built; TearDown
            // then skips the controller because it is null.
            ASSERT_TRUE(recorder->start());
        }
        ASSERT_TRUE(names.start());

        // The configuration lives in config.xml in the temporary folder; saved() reads that file
        // back with a separate loader.
        controller
            = std::make_unique<KestromController>(KestromController::Ports {admin, tarnis, ui, clock,
                                                      AppFolders {folder.path(), folder.file("config.xml")}},
                view);
        KestromController::Timing timing;
        // Millisecond polls and zero pauses let the health check and the fetch finish quickly.
        timing.healthPoll = 5ms;
        timing.healthBusyPoll = 5ms;
        timing.healthRetickMs = 50;
        timing.healthPauseBeforeFetch = 0ms;
        timing.destroyPause = 0ms;
        controller->setTiming(timing);
        controller->start();
        // The clock is one hour after k1020, and the range runs from k1020 - 3600 to k1020 + 1800,
        // so every scripted record (k1020 to k1020 + 24) falls inside it.
        clock.set(k1020 + 3600);
        view.rangeFrom = k1020 - 3600;
        view.rangeTo = k1020 + 1800;
    }
    void TearDown() override
    {
        // The controller is shut down and its pending UI callbacks are run before it is destroyed.
        // Only after that are the simulated servers stopped.
        if (controller) {
            controller->shutdown();
            ui.runPending();
            controller.reset();
        }
        names.stop();
        bravo.stop();
        alpha.stop();
        // Puts TZ back exactly as it was, unsetting it if it had no value before SetUp.
        if (_savedTz)
            setenv("TZ", _savedTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    void configure(const std::vector<SiteInfo>& sites, const std::set<i32>& ids, i32 retryCount = 1)
    {
        // Written under the loader's lock because controller threads read the configuration. The
        // same sites and ids are mirrored into the view.
        std::lock_guard lock(controller->configLoader().lock());
        Configuration& c = controller->configLoader().configuration;
        c.sites = sites;
        c.filterIds = ids;
        // One attempt by default; the retry cases pass 2.
        c.retryCount = retryCount;
        c.nameServiceHost = u"127.0.0.1";
        c.nameServicePort = names.port();
        view.sites = sites;
        view.ids = ids;
    }

    bool fetch()
    {
        controller->handleMessage(AppMessage::RetrieveNow, 0);
        // Pumps the UI queue until the view shows "Done."; returns false if drainUntil gives up
        // first.
        return ui.drainUntil([&] { return view.hasLine("Done."); });
    }

    std::vector<Row> rows()
    {
        std::vector<Row> out;
        sqlite3* db = nullptr;
        // When the database cannot be opened (for example, nothing was ever stored), the result is
        // empty. The handle is still closed because sqlite may allocate one even on failure.
        if (sqlite3_open_v2(folder.file("logs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr)
            != SQLITE_OK) {
            sqlite3_close(db);
            return out;
        }
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT id, time, data, sitename FROM logs", -1, &stmt, nullptr)
            == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const unsigned char* data = sqlite3_column_text(stmt, 2);
                const unsigned char* name = sqlite3_column_text(stmt, 3);
                out.push_back({sqlite3_column_int(stmt, 0), sqlite3_column_int64(stmt, 1),
                    data ? reinterpret_cast<const char*>(data) : "",
                    name ? reinterpret_cast<const char*>(name) : ""});
            }
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        // Same ordering as keptRows, for an order-independent comparison.
        std::sort(out.begin(), out.end());
        return out;
    }

    Configuration saved()
    {
        // A fresh loader reads the file from disk, so the checks see what the controller saved,
        // not its in-memory copy.
        ConfigurationLoader loader(folder.file("config.xml"));
        loader.load();
        return loader.configuration;
    }

    SimRecorder alpha;
    SimRecorder bravo;
    SimNameService names;
    AppTestFolder folder;
    TestUiQueue ui;
    RecordingView view;
    TestClock clock;
    MarlixAdminClientPort admin;
    TarnisNameService tarnis;
    // Declared last, so it is destroyed first, before the ports, clock, view and queue it was
    // constructed with.
    std::unique_ptr<KestromController> controller;

private:
    // nullopt means TZ was unset when SetUp ran.
    std::optional<std::string> _savedTz;
};

} // namespace

TEST_F(KestromFetchEndToEnd, ADirectAndANameServiceSiteStoreExactlyTheChosenEntries)
{
    const auto alphaSystem = systemScript("alpha", 25); // pages of 10, 10, 5
    const auto alphaEvents = eventScript("alpha", 14);
    const auto bravoSystem = systemScript("bravo", 7);
    const auto bravoEvents = eventScript("bravo", 3);
    alpha.setSystemLog(alphaSystem);
    alpha.setEventLog(alphaEvents);
    bravo.setSystemLog(bravoSystem);
    bravo.setEventLog(bravoEvents);
    SimNameEntry entry;
    // The name entry points at bravo's port in ports[0]; ports[1] matches the site's watchPort of
    // 8200.
    entry.ports[0] = bravo.port();
    entry.ports[1] = 8200;
    names.setEntry("bravo-box", entry);
    // 10001 and 10002 select system types 1 and 2, and 5 selects the odd-indexed events.
    const std::set<i32> ids {10001, 10002, 5};
    configure({directSite("1", "Alpha", alpha.port()), namedSite("2", "Bravo", "bravo-box")}, ids);

    ASSERT_TRUE(fetch());

    // Each site's rows are worked out separately, then merged and sorted again into one order.
    std::vector<Row> expected = keptRows("Alpha", alphaSystem, alphaEvents, ids);
    const std::vector<Row> bravoRows = keptRows("Bravo", bravoSystem, bravoEvents, ids);
    expected.insert(expected.end(), bravoRows.begin(), bravoRows.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows(), expected);
    // 25 system records of alpha: 6 + 6 with ids 10001 and 10002; 7 events of type 5.
    EXPECT_EQ(expected.size(), 12u + 7u + 4u + 1u);
    // The count the view reports must equal the number of stored rows.
    EXPECT_EQ(view.retrieved, static_cast<i32>(expected.size()));

    // Only the named site makes a query; the direct site never reaches the name service.
    ASSERT_EQ(names.queries().size(), 1u);
    EXPECT_EQ(names.queries()[0].name, "bravo-box");
    const Configuration c = saved();
    EXPECT_EQ(c.lastSucceeded, 2);
    EXPECT_EQ(c.lastFailed, 0);
    EXPECT_EQ(controller->queryOperationState(), Idle);
}

TEST_F(KestromFetchEndToEnd, ADroppedConnectionIsRetriedAndStoresEachEntryOnce)
{
    const auto system = systemScript("alpha", 25);
    alpha.setSystemLog(system);
    // The connection ends on the second system-log request: hello 1, login 2, first page 3.
    SimFault fault;
    fault.kind = SimFaultKind::Close;
    fault.afterPacket = 4;
    alpha.setFault(fault);
    const std::set<i32> ids {10000, 10003};
    // A retry count of 2 allows the second connection that completes the fetch.
    configure({directSite("1", "Alpha", alpha.port())}, ids, 2);

    ASSERT_TRUE(fetch());

    // Compared against ids {10000, 10003}, that is system types 0 and 3. Any duplicate from the
    // dropped first attempt would appear as an extra row.
    EXPECT_EQ(rows(), keptRows("Alpha", system, {}, ids));
    EXPECT_EQ(alpha.connectionsAccepted(), 2);
    const Configuration c = saved();
    EXPECT_EQ(c.lastSucceeded, 1);
    EXPECT_EQ(c.lastFailed, 0);
}

TEST_F(KestromFetchEndToEnd, ARefusedLoginFailsTheSiteAndStoresNothing)
{
    alpha.setSystemLog(systemScript("alpha", 5));
    // Alpha now expects another password, so every login with pw is refused.
    alpha.setCredentials("admin", "another");
    bravo.setSystemLog(systemScript("bravo", 3));
    const std::set<i32> ids {10000, 10001, 10002, 10003};
    configure({directSite("1", "Alpha", alpha.port()), directSite("2", "Bravo", bravo.port())}, ids, 2);

    ASSERT_TRUE(fetch());

    // All four system types are chosen, so all 3 of bravo's records are expected, and none of
    // alpha's.
    EXPECT_EQ(rows(), keptRows("Bravo", systemScript("bravo", 3), {}, ids));
    // Two attempts, both refused, the reason told.
    ASSERT_EQ(alpha.logins().size(), 2u);
    EXPECT_FALSE(alpha.logins()[0].accepted);
    EXPECT_FALSE(alpha.logins()[1].accepted);
    EXPECT_TRUE(
        view.hasLine("Connection to [Alpha:127.0.0.1] failed 2 times (reason : Invalid user or password)"));
    const Configuration c = saved();
    // One site succeeded and one failed, and both counts are saved.
    EXPECT_EQ(c.lastSucceeded, 1);
    EXPECT_EQ(c.lastFailed, 1);
    EXPECT_EQ(controller->queryOperationState(), Idle);
}

TEST_F(KestromFetchEndToEnd, APageAnnouncingMoreRecordsThanItHoldsStoresNothingOfThatRecorder)
{
    // Alpha's second page lies on every connection: the client ends the session, so the first
    // page, already read, must not be stored either. Type 0 is chosen: a zeroed record read past
    // a page would be filed as id 10000.
    alpha.setSystemLog(systemScript("alpha", 25));
    SimFault fault;
    fault.kind = SimFaultKind::OvercountPage;
    // Packet 4 is the second system-log page request. The page announces 3 more records than it
    // carries, and once = false makes the retry lie as well.
    fault.afterPacket = 4;
    fault.extraCount = 3;
    fault.once = false;
    alpha.setFault(fault);
    const auto bravoSystem = systemScript("bravo", 9);
    bravo.setSystemLog(bravoSystem);
    const std::set<i32> ids {10000, 10001};
    configure({directSite("1", "Alpha", alpha.port()), directSite("2", "Bravo", bravo.port())}, ids, 2);

    ASSERT_TRUE(fetch());

    EXPECT_EQ(rows(), keptRows("Bravo", bravoSystem, {}, ids));
    // The first connection plus one retry, as allowed by retryCount 2.
    EXPECT_EQ(alpha.connectionsAccepted(), 2);
    const Configuration c = saved();
    EXPECT_EQ(c.lastSucceeded, 1);
    EXPECT_EQ(c.lastFailed, 1);
    EXPECT_EQ(controller->queryOperationState(), Idle);
}

TEST_F(KestromFetchEndToEnd, TheHealthCheckFillsItsGridFromARecordersStatus)
{
    // A one-camera model: the grid's channel count comes from the recorder's announced identity.
    SimIdentity identity;
    // Model code 50001 replaces the default identity.
    identity.productModelCode = 50001;
    alpha.setIdentity(identity);
    configure({directSite("1", "Alpha", alpha.port())}, {});

    // Turns polling on; setHealthPolling(false, true) at the end turns it off again before
    // TearDown.
    controller->setHealthPolling(true, false);
    ASSERT_TRUE(ui.drainUntil([&] { return !view.statusVisits.empty(); }));

    EXPECT_EQ(view.statusVisits[0], "1");
    EXPECT_TRUE(view.statusPresent[0]);
    const auto product = simProductInfo(identity);
    ASSERT_NE(product, nullptr);
    // The channel count must match the camera count of the product that simProductInfo builds for
    // the same identity.
    EXPECT_EQ(view.statusChannels[0], product->_deviceCaps._cameras);
    EXPECT_GT(view.statusChannels[0], 0);
    controller->setHealthPolling(false, true);
}

TEST_F(KestromFetchEndToEnd, ANameTheServiceDoesNotKnowFailsTheSiteAndEndsTheFetch)
{
    // The service has no entry for nobody-here.
    configure({namedSite("2", "Bravo", "nobody-here")}, {10001});

    ASSERT_TRUE(fetch());

    EXPECT_TRUE(view.hasLine("Cannot establish connection to Bravo [nobody-here]. (using TARNIS : Yes)"));
    // Bravo is never contacted because the name was never resolved.
    EXPECT_EQ(bravo.connectionsAccepted(), 0);
    EXPECT_TRUE(rows().empty());
    const Configuration c = saved();
    // Saved as a failure of the only site.
    EXPECT_EQ(c.lastSucceeded, 0);
    EXPECT_EQ(c.lastFailed, 1);
    EXPECT_EQ(controller->queryOperationState(), Idle);
}

// Both lookups go through the system's resolver: the recorder's host name for the connect, and
// the name service's host name for the query.
TEST_F(KestromFetchEndToEnd, CancelDuringASlowHostLookupReturnsAtOnceAndAFetchWaitsItOut)
{
    alpha.setSystemLog(systemScript("alpha", 3));
    SimNameEntry entry;
    entry.ports[0] = alpha.port();
    entry.ports[1] = 8200;
    // Used only by the name-service case, whose named site resolves alpha-box to alpha's port.
    names.setEntry("alpha-box", entry);
    SiteInfo direct = directSite("1", "Alpha", alpha.port());
    // The direct case connects to slow.test, so the connect goes through the slow resolver.
    direct.address = u"slow.test";
    struct Row {
        const char* kind;
        SiteInfo site;
        const char16_t* nameServiceHost;
    };
    // In the recorder case the site's own host is slow; in the name-service case the service host
    // is slow and the site is reached through alpha-box.
    const Row cases[] = {
        {"recorder", direct, u"127.0.0.1"},
        {"name service", namedSite("1", "Alpha", "alpha-box"), u"slow.test"},
    };
    SlowResolver& resolver = SlowResolver::instance();
    // Installs the slow resolver; the hook that was in place before is restored after the loop.
    const HostLookup previous = setHostLookup(&SlowResolver::lookup);
    for (const Row& c : cases) {
        SCOPED_TRACE(c.kind);
        configure({c.site}, {10001});
        {
            std::lock_guard lock(controller->configLoader().lock());
            controller->configLoader().configuration.nameServiceHost = c.nameServiceHost;
        }
        resolver.reset();
        controller->handleMessage(AppMessage::RetrieveNow, 0);
        // From here on, the fetch is blocked inside the resolver.
        ASSERT_TRUE(resolver.waitAsked());
        const auto before = std::chrono::steady_clock::now();
        controller->handleMessage(AppMessage::CancelFetch, 0);
        // Cancel must return within kCloseWithoutLookup instead of waiting out the 2.5 s lookup,
        // and the controller must already report Idle.
        EXPECT_LT(std::chrono::steady_clock::now() - before, kCloseWithoutLookup);
        EXPECT_EQ(controller->queryOperationState(), Idle);
        // The abandoned lookup is released and waited for, so it has returned before reset re-arms
        // the flags for the next fetch.
        ASSERT_TRUE(resolver.release());

        resolver.reset();
        // Clears earlier lines, so "Done." can only come from this fetch.
        view.lines.clear();
        controller->handleMessage(AppMessage::RetrieveNow, 0);
        ASSERT_TRUE(resolver.waitAsked());
        // Released at once, so this fetch gets its answer immediately and runs to the end.
        ASSERT_TRUE(resolver.release());
        ASSERT_TRUE(ui.drainUntil([&] { return view.hasLine("Done."); }));
        // Result 0 is saved for a fetch that completed.
        EXPECT_EQ(saved().sites[0].siteFetchResult, 0);
    }
    setHostLookup(previous);
    // Each case's completed fetch stores alpha's one type-1 record (i = 1); the cancelled fetches
    // store nothing, so 2 rows in all.
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(KestromFetchEndToEnd, ClosingDuringASlowHostLookupReturnsAtOnce)
{
    SiteInfo site = directSite("1", "Alpha", alpha.port());
    site.address = u"slow.test";
    configure({site}, {10001});
    SlowResolver& resolver = SlowResolver::instance();
    resolver.reset();
    const HostLookup previous = setHostLookup(&SlowResolver::lookup);
    controller->handleMessage(AppMessage::RetrieveNow, 0);
    ASSERT_TRUE(resolver.waitAsked());
    const auto before = std::chrono::steady_clock::now();
    // requestClose returns true while the fetch is still blocked in the lookup, and shutdown must
    // also finish within the limit.
    EXPECT_TRUE(controller->requestClose());
    controller->shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - before, kCloseWithoutLookup);
    // The interrupted site is saved with result 2.
    EXPECT_EQ(saved().sites[0].siteFetchResult, 2);
    // Lets the blocked lookup return after shutdown, before the hook is restored.
    ASSERT_TRUE(resolver.release());
    setHostLookup(previous);
}
