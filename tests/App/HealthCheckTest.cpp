// kestrom-test: threaded
// The health check's visits through the main controller, with the scripted admin client.
#include "App/core/ConfigurationLoader.h"
#include "App/core/KestromController.h"
#include "DeviceModel/ZelRemoteStatus_VideoServer.h"
#include "support/AppFetchTestKit.h"
#include "support/AppTestFolder.h"
#include "support/ThreadWaits.h"
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

using namespace Tavo;
using namespace Tavo::Kestrom;
using namespace Tavo::Kestrom::Testing;
using namespace std::chrono_literals;
using Tavo::test::voluntarySwitches;
using Tavo::test::waitUntil;
using Tavo::test::waitUntilAsleep;

namespace {

SiteInfo site(const char* id, const char* address, bool useNameService = false)
{
    SiteInfo s;
    s.siteId = ZelString(id);
    s.siteName = ZelString(std::string("Site ") + id);
    s.address = ZelString(address);
    s.adminPort = 8016;
    s.useTarnis = useNameService;
    return s;
}

// Rows of the site stored in the database at path, or -1 when it cannot be read.
int storedRows(const std::string& path, const std::string& siteName)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    int count = -1;
    // The stored text ends in a zero byte, which the read text stops at.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "SELECT sitename FROM logs", -1, &stmt, nullptr) == SQLITE_OK) {
        count = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            count += siteName == reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return count;
}

// The tick is read by the health poller alone: the clock notes which thread that is.
class PollerClock : public TestClock {
public:
    u64 tickMs() const override
    {
        _reader = gettid();
        return AppClock::tickMs();
    }
    pid_t poller() const { return _reader.load(); }

private:
    mutable std::atomic<pid_t> _reader {0};
};

// Runs its call when the scope ends, also when an assertion leaves early.
struct AtScopeEnd {
    std::function<void()> call;
    ~AtScopeEnd() { call(); }
};

class HealthCheckTest : public ::testing::Test {
protected:
    void SetUp() override { startController(); }
    // Also a program started again after a close, on the same files.
    void startController()
    {
        controller
            = std::make_unique<KestromController>(KestromController::Ports {admin, names, ui, clock,
                                                      AppFolders {folder.path(), folder.file("config.xml")}},
                view);
        KestromController::Timing timing;
        timing.healthPoll = pollPause;
        timing.healthBusyPoll = pollPause;
        timing.healthRetickMs = retickMs;
        timing.healthPauseBeforeFetch = 0ms;
        timing.destroyPause = 0ms;
        timing.workerStop = workerStop;
        controller->setTiming(timing);
        controller->start();
        // The Health page's timer, at once.
        view.onSiteStatus = [this] { controller->setHealthTick(); };
    }
    void TearDown() override
    {
        controller->shutdown();
        ui.runPending();
        controller.reset();
    }
    void configure(const std::vector<SiteInfo>& sites)
    {
        std::lock_guard lock(controller->configLoader().lock());
        controller->configLoader().configuration.sites = sites;
        controller->configLoader().configuration.filterIds = {10001};
        view.sites = sites;
        view.ids = {10001};
    }
    RecorderScript answering()
    {
        RecorderScript script;
        script.cameras = 8;
        script.status = std::make_shared<ZelRemoteStatus_VideoServer>(nullptr);
        script.systemPages = {{systemRecord(packTime(11, 2, 8, 7, 5, 9), 1, "Boot")}};
        return script;
    }

    std::chrono::milliseconds pollPause = 5ms;
    u64 retickMs = 50;
    std::chrono::milliseconds workerStop = KestromController::Timing {}.workerStop;
    AppTestFolder folder;
    TestUiQueue ui;
    RecordingView view;
    FakeAdminClient admin;
    FakeNameService names;
    PollerClock clock;
    std::unique_ptr<KestromController> controller;
};

// The poller asks again after this pause (0 or 1 ms) whenever the site it wants is busy, and
// wants a site again as soon as it has queued one.
class HealthCheckRaceTest : public HealthCheckTest, public ::testing::WithParamInterface<int> {
protected:
    HealthCheckRaceTest()
    {
        pollPause = std::chrono::milliseconds(GetParam());
        retickMs = 0;
    }
};

INSTANTIATE_TEST_SUITE_P(Pause, HealthCheckRaceTest, ::testing::Values(0, 1),
    [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "ms"; });

// The poller queues a visit only when the test ticks, and a stop waits long for the connector, so
// that a test may hold the connector in a call.
class HealthCheckTickedTest : public HealthCheckTest {
protected:
    HealthCheckTickedTest()
    {
        retickMs = 3600000;
        workerStop = 20s;
    }
    void SetUp() override
    {
        HealthCheckTest::SetUp();
        view.onSiteStatus = nullptr;
    }
};

} // namespace

TEST_F(HealthCheckTest, SitesAreVisitedRoundRobin)
{
    for (const char* host : {"10.0.0.1", "10.0.0.2", "10.0.0.3"})
        admin.script(host, answering());
    configure({site("1", "10.0.0.1"), site("2", "10.0.0.2"), site("3", "10.0.0.3")});

    controller->handleMessage(AppMessage::HealthPollToggle, 1);
    EXPECT_TRUE(view.healthBox);
    EXPECT_FALSE(view.sitesPageEnabled);
    ASSERT_TRUE(ui.drainUntil([&] { return view.statusVisits.size() >= 6; }));
    EXPECT_EQ(std::vector<std::string>(view.statusVisits.begin(), view.statusVisits.begin() + 6),
        (std::vector<std::string> {"1", "2", "3", "1", "2", "3"}));
    EXPECT_EQ(view.statusChannels[0], 8);
    EXPECT_TRUE(view.statusPresent[0]);
    // A visit is no fetch: nothing is said about it on the status line.
    EXPECT_TRUE(view.lines.empty());
}

TEST_F(HealthCheckTest, AStatusOfAnotherKindReachesThePageAsNone)
{
    RecorderScript script = answering();
    script.status = std::make_shared<ZelRemoteStatus>();
    script.videoServer = false;
    admin.script("10.0.0.1", script);
    configure({site("1", "10.0.0.1")});

    controller->setHealthPolling(true, false);
    ASSERT_TRUE(ui.drainUntil([&] { return !view.statusVisits.empty(); }));
    EXPECT_FALSE(view.statusPresent[0]);
    EXPECT_EQ(view.statusChannels[0], 0);
}

TEST_F(HealthCheckTest, ASiteBeingFetchedIsVisitedOnlyOnceItIsFree)
{
    admin.script("127.0.0.1", answering());
    admin.script("10.0.0.2", answering());
    names.answer("one", 0, 0x0100007F, 8016, 8017);
    names.hold("one");
    configure({site("1", "one", true), site("2", "10.0.0.2")});
    view.sites = {site("1", "one", true)};

    controller->handleMessage(AppMessage::RetrieveNow, 0);
    ASSERT_TRUE(names.waitForQuery("one"));
    bool fetchedBeforeVisit = false;
    view.onSiteStatus = [&] {
        if (view.statusVisits.size() == 1)
            fetchedBeforeVisit = view.hasLine("Fetching logs from [Site 1:one] finished");
        controller->setHealthTick();
    };
    controller->setHealthPolling(true, false);
    names.release("one");

    ASSERT_TRUE(ui.drainUntil([&] { return view.statusVisits.size() >= 2; }));
    EXPECT_EQ(view.statusVisits[0], "1");
    EXPECT_EQ(view.statusVisits[1], "2");
    EXPECT_TRUE(fetchedBeforeVisit);
}

// A visit to a site the fetch has already stored, refused or still open when the fetch ends or is
// cancelled, leaves that site counted as fetched.
TEST_F(HealthCheckTest, AVisitDuringAFetchLeavesTheResultOfASiteAlreadyFetched)
{
    struct Case {
        const char* name;
        bool refused;
        bool cancel;
        i32 lastResult;
    } const cases[] = {
        {"a refused visit, then the fetch ends", true, false, FetchManualSucceeded},
        {"a visit still open at a Cancel", false, true, FetchCanceled},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string alpha = "10.0.3." + std::to_string(++round);
        const std::string bravo = "10.0.4." + std::to_string(round);
        admin.script(alpha, answering());
        RecorderScript late = answering();
        late.holdLogs = true;
        admin.script(bravo, late);
        configure({site("1", alpha.c_str()), site("2", bravo.c_str())});
        controller->handleMessage(AppMessage::RetrieveNow, 0);
        ASSERT_TRUE(ui.drainUntil(
            [&] { return view.hasLine("Fetching logs from [Site 1:" + alpha + "] finished"); }));

        // Alpha is stored, Bravo still fetched: the health check visits Alpha.
        RecorderScript visited = answering();
        visited.refuseConnect = c.refused;
        visited.holdStatus = !c.refused;
        admin.script(alpha, visited);
        controller->handleMessage(AppMessage::HealthPollToggle, 1);
        if (c.refused)
            ASSERT_TRUE(ui.drainUntil([&] {
                return view.hasLine(
                    "Cannot establish connection to Site 1 [" + alpha + "]. (using TARNIS : No)");
            }));
        else
            ASSERT_TRUE(ui.drainUntil([&] { return admin.openSessions() == 2; }));
        if (c.cancel)
            controller->handleMessage(AppMessage::CancelFetch, 0);
        admin.releaseLogs(bravo);
        admin.releaseHeldStatuses();
        ASSERT_TRUE(ui.drainUntil([&] { return controller->queryOperationState() == Idle; }));
        controller->handleMessage(AppMessage::HealthPollToggle, 0);

        ConfigurationLoader saved(folder.file("config.xml"));
        ASSERT_TRUE(saved.load());
        ASSERT_EQ(saved.configuration.sites.size(), 2u);
        EXPECT_EQ(saved.configuration.sites[0].siteFetchResult, SiteFetchFetched);
        EXPECT_EQ(saved.configuration.lastFetchResult, c.lastResult);
        if (!c.cancel) {
            EXPECT_EQ(saved.configuration.sites[1].siteFetchResult, SiteFetchFetched);
            EXPECT_EQ(saved.configuration.lastFailed, 0);
        }
    }
}

TEST_F(HealthCheckTest, WithoutSitesNothingIsQueued)
{
    configure({});
    controller->setHealthPolling(true, false);
    // The poller re-arms its tick every 50 ms; a second is many rounds.
    EXPECT_FALSE(ui.drainUntil([&] { return !admin.connectHosts().empty(); }, 1s));
}

TEST_F(HealthCheckTest, ASilentSiteIsTriedAgainAfterThePause)
{
    RecorderScript refusing;
    refusing.refuseConnect = true;
    admin.script("10.0.0.1", refusing);
    configure({site("1", "10.0.0.1")});

    controller->setHealthPolling(true, false);
    ASSERT_TRUE(ui.drainUntil([&] { return admin.connectCount("10.0.0.1") >= 3; }));
    EXPECT_TRUE(view.hasLine("Cannot establish connection to Site 1 [10.0.0.1]. (using TARNIS : No)"));
}

TEST_F(HealthCheckTest, SwitchingOffEndsAnOpenVisit)
{
    RecorderScript holding = answering();
    holding.holdStatus = true;
    admin.script("10.0.0.1", holding);
    configure({site("1", "10.0.0.1")});

    controller->setHealthPolling(true, false);
    ASSERT_TRUE(ui.drainUntil([&] { return admin.openSessions() == 1; }));
    controller->handleMessage(AppMessage::HealthPollToggle, 0);
    EXPECT_EQ(admin.openSessions(), 0);
    EXPECT_FALSE(view.healthBox);
    EXPECT_TRUE(view.sitesPageEnabled);
    ASSERT_FALSE(view.popups.empty());
    EXPECT_EQ(view.popups.back(), "Health check is being stopped");
    EXPECT_EQ(view.popupAutoHide.back(), 2000);
}

TEST_F(HealthCheckTest, SwitchingOffSilentlyLeavesTheWindowAlone)
{
    admin.script("10.0.0.1", answering());
    configure({site("1", "10.0.0.1")});
    controller->setHealthPolling(true, true);
    ASSERT_TRUE(ui.drainUntil([&] { return !view.statusVisits.empty(); }));
    controller->setHealthPolling(false, true);
    EXPECT_EQ(view.healthBoxChanges, 0);
    EXPECT_EQ(view.sitesPageChanges, 0);
    EXPECT_TRUE(view.popups.empty());
}

TEST_F(HealthCheckTest, AFetchPausesTheHealthCheckAndResumesIt)
{
    admin.script("10.0.0.1", answering());
    configure({site("1", "10.0.0.1")});
    controller->setHealthPolling(true, false);
    ASSERT_TRUE(ui.drainUntil([&] { return !view.statusVisits.empty(); }));

    controller->handleMessage(AppMessage::RetrieveNow, 0);
    EXPECT_FALSE(view.healthBox);
    ASSERT_TRUE(ui.drainUntil([&] { return view.hasLine("Done."); }));
    EXPECT_TRUE(view.healthBox);
    const size_t visits = view.statusVisits.size();
    ASSERT_TRUE(ui.drainUntil([&] { return view.statusVisits.size() > visits; }));
    EXPECT_EQ(controller->queryOperationState(), Idle);
}

TEST_F(HealthCheckTest, AFetchOfNoSiteLeavesTheHealthCheckOn)
{
    admin.script("10.0.0.1", answering());
    configure({site("1", "10.0.0.1")});
    view.sites.clear();
    controller->setHealthPolling(true, false);
    ASSERT_TRUE(ui.drainUntil([&] { return !view.statusVisits.empty(); }));

    controller->handleMessage(AppMessage::RetrieveNow, 0);
    EXPECT_EQ(controller->queryOperationState(), Idle);
    EXPECT_TRUE(view.healthBox);
    const size_t visits = view.statusVisits.size();
    ASSERT_TRUE(ui.drainUntil([&] { return view.statusVisits.size() > visits; }));
}

TEST_F(HealthCheckTest, ClosingDuringAFetchStopsTheWorkersAndClosingWhileCancellingIsRefused)
{
    names.answer("one", 0, 0x0100007F, 8016, 8017);
    names.hold("one");
    configure({site("1", "one", true)});

    controller->handleMessage(AppMessage::RetrieveNow, 0);
    ASSERT_TRUE(names.waitForQuery("one"));
    EXPECT_TRUE(controller->requestClose());
    EXPECT_EQ(view.popups.back(), "Canceling ongong operations... Please wait...");
    EXPECT_EQ(controller->queryOperationState(), Closing);

    controller->setOperationState(Cancelling);
    EXPECT_FALSE(controller->requestClose());
    controller->setOperationState(Idle);
    EXPECT_TRUE(controller->requestClose());
}

// The health check switched on during a fetch queues no visit while the fetch's Cancel lasts,
// and goes on once it has ended, whenever its poller looked at the state.
TEST_F(HealthCheckTest, ACheckSwitchedOnDuringAFetchGoesOnAfterItsCancel)
{
    admin.script("10.0.0.1", answering());
    RecorderScript late = answering();
    late.holdLogs = true;
    admin.script("10.0.0.2", late);
    configure({site("1", "10.0.0.1"), site("2", "10.0.0.2")});
    view.sites = {site("2", "10.0.0.2")};

    // The fetch's session has asked for its logs, which are held.
    controller->handleMessage(AppMessage::RetrieveNow, 0);
    ASSERT_TRUE(waitUntil([&] { return admin.systemRequestCount() == 1; }, 10s));
    controller->handleMessage(AppMessage::HealthPollToggle, 1);
    ASSERT_TRUE(ui.drainUntil([&] { return !view.statusVisits.empty(); }));

    controller->handleMessage(AppMessage::CancelFetch, 0);
    ASSERT_EQ(controller->queryOperationState(), Cancelling);
    const i32 visits = admin.connectCount("10.0.0.1");
    // Ticked, the poller goes round three times (or ends) while the Cancel lasts.
    const pid_t poller = clock.poller();
    const long switches = voluntarySwitches(poller);
    controller->setHealthTick();
    ASSERT_TRUE(waitUntil(
        [&] {
            const long now = voluntarySwitches(poller);
            return now < 0 || now >= switches + 3;
        },
        10s));
    EXPECT_EQ(admin.connectCount("10.0.0.1"), visits);

    admin.releaseLogs("10.0.0.2");
    ASSERT_TRUE(ui.drainUntil([&] { return controller->queryOperationState() == Idle; }));
    EXPECT_TRUE(view.healthBox);
    const std::size_t shown = view.statusVisits.size();
    EXPECT_TRUE(ui.drainUntil([&] { return view.statusVisits.size() > shown; }));
}

// A check the fetch's start paused resumes once the fetch's Cancel has ended, as at a fetch's
// end. From then on it runs as its box says: cleared during the Cancel or after it, the box stays
// clear through the next fetch.
TEST_F(HealthCheckTest, ACheckTheFetchPausedResumesAtItsCancelUnlessItsBoxIsCleared)
{
    enum class Clear { Never, DuringTheCancel, AfterTheCancel };
    struct Case {
        const char* name;
        Clear clear;
    } const cases[] = {{"the box left ticked", Clear::Never},
        {"the box cleared during the Cancel", Clear::DuringTheCancel},
        {"the box cleared after the Cancel", Clear::AfterTheCancel}};
    // The check visits one site, the fetches fetch another.
    admin.script("10.0.0.1", answering());
    configure({site("1", "10.0.0.1")});
    view.sites = {site("2", "10.0.0.2")};
    const auto doneLines = [&] { return std::count(view.lines.begin(), view.lines.end(), "Done."); };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderScript late = answering();
        late.holdLogs = true;
        admin.script("10.0.0.2", late);
        controller->handleMessage(AppMessage::HealthPollToggle, 1);
        std::size_t shown = view.statusVisits.size();
        ASSERT_TRUE(ui.drainUntil([&] { return view.statusVisits.size() > shown; }));

        // The fetch's session has asked for its logs, which are held.
        const std::size_t asked = admin.systemRequestCount();
        controller->handleMessage(AppMessage::RetrieveNow, 0);
        EXPECT_FALSE(view.healthBox);
        ASSERT_TRUE(waitUntil([&] { return admin.systemRequestCount() > asked; }, 10s));
        controller->handleMessage(AppMessage::CancelFetch, 0);
        ASSERT_EQ(controller->queryOperationState(), Cancelling);
        if (c.clear == Clear::DuringTheCancel)
            controller->handleMessage(AppMessage::HealthPollToggle, 0);
        admin.releaseLogs("10.0.0.2");
        ASSERT_TRUE(ui.drainUntil([&] { return controller->queryOperationState() == Idle; }));

        const bool resumed = c.clear != Clear::DuringTheCancel;
        EXPECT_EQ(view.healthBox, resumed);
        if (resumed) {
            shown = view.statusVisits.size();
            EXPECT_TRUE(ui.drainUntil([&] { return view.statusVisits.size() > shown; }));
        }
        if (c.clear == Clear::AfterTheCancel)
            controller->handleMessage(AppMessage::HealthPollToggle, 0);

        admin.script("10.0.0.2", answering());
        const auto done = doneLines();
        controller->handleMessage(AppMessage::RetrieveNow, 0);
        ASSERT_TRUE(ui.drainUntil([&] { return doneLines() > done; }));
        ui.runPending();
        EXPECT_EQ(view.healthBox, c.clear == Clear::Never);
        controller->handleMessage(AppMessage::HealthPollToggle, 0);
    }
}

// Starting a fetch stops the connector in the middle of a health visit's lookup: that visit was
// given up, not failed, and the fetch's results and status line do not carry it.
TEST_F(HealthCheckTest, AHealthVisitStoppedInItsLookupByAFetchIsNoFailure)
{
    admin.holdLookup("slow-host");
    admin.script("10.0.0.2", answering());
    configure({site("1", "slow-host")});
    view.sites = {site("2", "10.0.0.2")};
    controller->setHealthPolling(true, false);
    ASSERT_TRUE(admin.waitForLookup("slow-host"));

    controller->handleMessage(AppMessage::RetrieveNow, 0);
    ASSERT_TRUE(ui.drainUntil([&] { return view.hasLine("Done."); }));
    for (const std::string& line : view.lines)
        EXPECT_EQ(line.find("Site 1"), std::string::npos) << line;
    admin.releaseLookup("slow-host");
}

// Sites a Cancel left unreached are never fetched afterwards, and do not hold back the visits
// queued behind them.
TEST_F(HealthCheckTest, SitesACancelLeftUnreachedAreVisitedButNeverFetched)
{
    admin.script("alpha-host", answering());
    admin.script("10.0.0.2", answering());
    configure({site("1", "alpha-host"), site("2", "10.0.0.2")});
    // The connector sits in Alpha's lookup, Bravo waiting behind it, when the Cancel comes.
    admin.holdLookup("alpha-host");
    controller->handleMessage(AppMessage::RetrieveNow, 0);
    ASSERT_TRUE(admin.waitForLookup("alpha-host"));
    controller->handleMessage(AppMessage::CancelFetch, 0);
    ASSERT_EQ(controller->queryOperationState(), Idle);
    admin.releaseLookup("alpha-host");

    controller->handleMessage(AppMessage::HealthPollToggle, 1);
    ASSERT_TRUE(ui.drainUntil([&] {
        return std::count(view.statusVisits.begin(), view.statusVisits.end(), "1") > 0
            && std::count(view.statusVisits.begin(), view.statusVisits.end(), "2") > 0;
    }));
    EXPECT_TRUE(admin.inspect([&] { return admin.systemRequests.empty() && admin.eventRequests.empty(); }));
    for (const std::string& line : view.lines)
        EXPECT_EQ(line.find("Fetching logs"), std::string::npos) << line;
}

// A site whose sessions fail and are retried, with the health check switched on during its fetch
// and asking for it without pause: the poller never takes the site for a visit while its fetch
// still needs it, so each fetch ends with the site stored once. Between the fetches, a Cancel at a
// moment that moves, followed at once by the next fetch of the same site, and a close at such a
// moment: the Cancel ends in Idle with one "Canceled" and the health check going on, the next
// fetch stores the site once more, and the close closes, with config.xml counting the site as
// fetched exactly when its rows are stored.
TEST_P(HealthCheckRaceTest, ARetriedSiteIsNeverVisitedWhileItsFetchNeedsIt)
{
    constexpr int kFetches = 100;
    constexpr int kFailingSessions = 8;
    const std::string logs = folder.file("logs.db");
    const auto linesWith = [&](const std::string& text) {
        return std::count_if(view.lines.begin(), view.lines.end(),
            [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    const auto savedResult = [&] {
        ConfigurationLoader loader(folder.file("config.xml"));
        return loader.load() && loader.configuration.sites.size() == 1
            ? loader.configuration.sites[0].siteFetchResult
            : -9;
    };

    for (int fetch = 0; fetch < kFetches; ++fetch) {
        SCOPED_TRACE("fetch " + std::to_string(fetch));
        const std::string id = std::to_string(fetch);
        const std::string name = "Site " + id;
        const std::string host = "10.0.2." + std::to_string(fetch);
        // Each fetch saves at a time of its own.
        clock.set(1500000000 + fetch);
        RecorderScript script = answering();
        // Each failing session ends after one page: its rows are never stored.
        script.failingSessions = kFailingSessions;
        script.failAfterPages = 1;
        script.systemPages = {{systemRecord(packTime(11, 2, 8, 7, 5, 9), 1, "Boot"),
            systemRecord(packTime(11, 2, 8, 7, 5, 10), 1, "Up")}};
        admin.script(host, script);
        // Off while the next site is chosen: no visit takes one of its failing sessions first.
        controller->handleMessage(AppMessage::HealthPollToggle, 0);
        configure({site(id.c_str(), host.c_str())});
        {
            std::lock_guard lock(controller->configLoader().lock());
            controller->configLoader().configuration.retryCount = kFailingSessions + 2;
        }
        const auto done = linesWith("Done.");
        enum Ending {
            Finished,
            Cancelled,
            Closed
        } const ending
            = fetch % 4 == 1 ? Cancelled
            : fetch % 4 == 3 ? Closed
                             : Finished;
        // Cancelled or closed just as one of its failures is reported, a different one each time.
        const auto failures = 1 + fetch / 4 % kFailingSessions;

        controller->handleMessage(AppMessage::RetrieveNow, 0);
        controller->handleMessage(AppMessage::HealthPollToggle, 1);
        const bool reached = ending == Finished
            ? ui.drainUntil([&] { return linesWith("Done.") > done; }, 10s)
            : ui.drainUntil([&] { return linesWith("Connection to [" + name + ":") >= failures; }, 10s);
        EXPECT_TRUE(reached) << "the fetch stalled";
        if (reached && ending == Finished) {
            EXPECT_EQ(storedRows(logs, name), 2);
            continue;
        }
        if (ending == Closed) {
            EXPECT_TRUE(controller->requestClose());
            const auto start = std::chrono::steady_clock::now();
            controller->shutdown();
            ui.runPending();
            EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
            const int rows = storedRows(logs, name);
            EXPECT_TRUE(rows == 0 || rows == 2) << rows;
            EXPECT_EQ(savedResult(), rows == 2 ? SiteFetchFetched : SiteFetchFailed);
            startController();
            ASSERT_TRUE(reached);
            continue;
        }
        // Also where a session stalled the fetch, a Cancel ends it, and the window may close.
        const auto canceled = linesWith("Canceled");
        controller->handleMessage(AppMessage::CancelFetch, 0);
        ASSERT_TRUE(ui.drainUntil([&] { return controller->queryOperationState() == Idle; }, 10s));
        // config.xml holds this fetch's outcome: "Canceled" with the site fetched exactly when its
        // rows are stored, or the fetch's own result where it ended before the Cancel. A store
        // that ends with the Cancel's last session is saved again just after.
        const auto outcomeSaved = [&] {
            ConfigurationLoader loader(folder.file("config.xml"));
            if (!loader.load() || loader.configuration.sites.size() != 1
                || loader.configuration.lastFetchTime != clock.now())
                return false;
            const Configuration& c = loader.configuration;
            const bool stored = storedRows(logs, name) == 2;
            return (c.lastFetchResult == FetchCanceled
                       || (c.lastFetchResult == FetchManualSucceeded && stored))
                && (c.sites[0].siteFetchResult == SiteFetchFetched) == stored;
        };
        EXPECT_TRUE(ui.drainUntil(outcomeSaved, 5s)) << "config.xml lacks the cancelled fetch's outcome";
        // One "Canceled" where the Cancel took the fetch, none where the fetch ended first; either
        // way the check switched on during the fetch goes on, also where a retry of the site was
        // left pending.
        EXPECT_EQ(linesWith("Canceled"), canceled + (linesWith("Done.") == done ? 1 : 0));
        EXPECT_TRUE(view.healthBox);
        const auto shown = view.statusVisits.size();
        EXPECT_TRUE(ui.drainUntil([&] { return view.statusVisits.size() > shown; }, 10s))
            << "the health check stopped at the Cancel";
        EXPECT_TRUE(controller->requestClose());
        ASSERT_TRUE(reached);
        // The same site fetched again at once: whatever of the cancelled fetch ends late, the
        // site is stored once more, as a whole.
        const int before = storedRows(logs, name);
        EXPECT_TRUE(before == 0 || before == 2) << before;
        // The cancelled fetch may have ended by itself just before the Cancel.
        const auto doneBefore = linesWith("Done.");
        controller->handleMessage(AppMessage::RetrieveNow, 0);
        ASSERT_TRUE(ui.drainUntil([&] { return linesWith("Done.") > doneBefore; }, 10s))
            << "the next fetch stalled";
        EXPECT_EQ(storedRows(logs, name), before + 2);
        EXPECT_EQ(savedResult(), SiteFetchFetched);
    }
}

// A Cancel stops the connector while it is held in a visit's connect; meanwhile the last open
// session ends. In one case the fetch is still under way, in the other its end has been posted to
// the window and not yet run. Each time config.xml holds that fetch's outcome: "Canceled" with the
// stored site counted as fetched, or the fetch's own result where it had ended before the Cancel.
TEST_F(HealthCheckTickedTest, ACancelSavesTheOutcomeWhenTheLastSessionEndsDuringIt)
{
    struct Case {
        const char* name;
        // The last fetch site is refused, so the fetch's end is posted before the Cancel.
        bool ended;
    } const cases[] = {{"a fetch under way", false}, {"a fetch whose end is posted", true}};
    const std::string logs = folder.file("logs.db");
    const pid_t uiThread = gettid();
    int round = 0;
    for (int repeat = 0; repeat < 5; ++repeat) {
        for (const Case& c : cases) {
            ++round;
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            const std::string n = std::to_string(round);
            const std::string stored = "10.0.20." + n;
            const std::string last = "last-" + n;
            const std::string visited = "10.0.21." + n;
            const std::string held = "10.0.22." + n;
            admin.script(stored, answering());
            RecorderScript lastScript = answering();
            lastScript.holdLogs = !c.ended;
            lastScript.refuseConnect = c.ended;
            admin.script(last, lastScript);
            RecorderScript visit = answering();
            visit.holdStatus = true;
            admin.script(visited, visit);
            RecorderScript refusing;
            refusing.refuseConnect = true;
            admin.script(held, refusing);
            configure({site("V", visited.c_str()), site("H", held.c_str()), site("S", stored.c_str()),
                site("L", last.c_str())});
            view.sites = {site("S", stored.c_str()), site("L", last.c_str())};
            clock.set(1400000000 + round * 1000);

            // The stored site is in the database before the connector reaches the last one.
            admin.holdLookup(last);
            const i32 progress = view.progress;
            controller->handleMessage(AppMessage::RetrieveNow, 0);
            ASSERT_TRUE(ui.drainUntil([&] { return view.progress > progress; }));
            const std::size_t before = admin.systemRequestCount();
            admin.releaseLookup(last);
            // From here the window's queue is not run until the Cancel.
            if (c.ended)
                ASSERT_TRUE(waitUntil([&] { return admin.connectCount(last) == 1; }, 10s));
            else
                ASSERT_TRUE(waitUntil([&] { return admin.systemRequestCount() > before; }, 10s));

            // A visit stays open; the connector, which handles the last site first, is then held
            // in the next visit's connect.
            controller->handleMessage(AppMessage::HealthPollToggle, 1);
            ASSERT_TRUE(waitUntil([&] { return admin.connectCount(visited) == 1; }, 10s));
            admin.holdConnect(held);
            const AtScopeEnd release {[&] {
                admin.releaseConnect(held);
                admin.releaseLogs(last);
                admin.releaseHeldStatuses();
            }};
            controller->setHealthTick();
            ASSERT_TRUE(waitUntil([&] { return admin.connectCount(held) == 1; }, 10s));

            {
                // The connector's report of the refused visit (or the writer's step) waits until
                // the last session's end has posted the Cancel's end, the dispatcher's only post
                // while cancelling.
                std::atomic<bool> lastEndPosted {false};
                const BeforeEachPost connectorWaits(ui, [&] {
                    if (gettid() == uiThread || controller->queryOperationState() != Cancelling)
                        return;
                    if (admin.onDispatcher())
                        lastEndPosted = true;
                    else
                        waitUntil([&] { return lastEndPosted.load(); }, 10s);
                });
                std::atomic<bool> cancelReturned {false};
                std::thread ender([&] {
                    waitUntil(
                        [&] { return cancelReturned || controller->queryOperationState() == Cancelling; },
                        10s);
                    admin.releaseLogs(last);
                    admin.releaseHeldStatuses();
                    admin.releaseConnect(held);
                });
                controller->handleMessage(AppMessage::CancelFetch, 0);
                cancelReturned = true;
                ender.join();
            }
            ASSERT_TRUE(ui.drainUntil([&] { return controller->queryOperationState() == Idle; }));
            controller->handleMessage(AppMessage::HealthPollToggle, 0);

            ConfigurationLoader saved(folder.file("config.xml"));
            ASSERT_TRUE(saved.load());
            const Configuration& result = saved.configuration;
            EXPECT_EQ(result.lastFetchTime, clock.now());
            EXPECT_EQ(result.lastFetchResult, c.ended ? FetchManualPartial : FetchCanceled);
            EXPECT_EQ(result.lastSucceeded, 1);
            EXPECT_EQ(result.lastFailed, c.ended ? 1 : 0);
            ASSERT_EQ(result.sites.size(), 4u);
            EXPECT_EQ(result.sites[2].siteFetchResult, SiteFetchFetched);
            EXPECT_EQ(result.sites[3].siteFetchResult, c.ended ? SiteFetchFailed : SiteFetchNone);
            EXPECT_EQ(storedRows(logs, "Site S"), round);
            EXPECT_EQ(storedRows(logs, "Site L"), 0);
        }
    }
}

// A retried session's end is held between its two steps while a Cancel reaches Idle and the
// next fetch of the site begins. That fetch empties its pending list while a visit's connect
// holds it back, then the held step runs, then the connect returns, and the fetch reads its range
// slowly. The retry never joins the next fetch: the site is connected once, for the new range,
// its rows are stored once and "Done." follows them.
TEST_F(HealthCheckTickedTest, ARetryOfACancelledFetchNeverJoinsTheNextFetch)
{
    const std::string host = "10.0.23.1";
    const std::string visited = "10.0.23.2";
    RecorderScript failingOnce = answering();
    failingOnce.failingSessions = 1;
    failingOnce.systemPages = {{systemRecord(packTime(11, 2, 8, 7, 5, 9), 1, "Boot"),
        systemRecord(packTime(11, 2, 8, 7, 5, 10), 1, "Up")}};
    admin.script(host, failingOnce);
    RecorderScript refusing;
    refusing.refuseConnect = true;
    admin.script(visited, refusing);
    configure({site("2", visited.c_str()), site("1", host.c_str())});
    view.sites = {site("1", host.c_str())};
    {
        std::lock_guard lock(controller->configLoader().lock());
        controller->configLoader().configuration.retryCount = 3;
    }

    const pid_t uiThread = gettid();
    std::atomic<pid_t> dispatcherThread {0};
    std::atomic<bool> betweenSteps {false};
    std::atomic<bool> stepsGo {false};
    std::atomic<bool> stepsLeft {false};
    std::atomic<bool> visitGo {false};
    std::atomic<bool> visitReported {false};
    const BeforeEachPost pauses(ui, [&] {
        if (admin.endingHost() == host && !betweenSteps) {
            dispatcherThread = gettid();
            betweenSteps = true;
            waitUntil([&] { return stepsGo.load(); }, 10s);
            stepsLeft = true;
        } else if (visitGo && gettid() != uiThread && !admin.onDispatcher()
            && !visitReported.exchange(true)) {
            // The connector's report of the refused visit: it looks for a site to take only
            // once the next fetch has begun.
            waitUntil([&] { return controller->queryOperationState() == ManualFetch; }, 10s);
        }
    });
    const AtScopeEnd release {[&] {
        stepsGo = true;
        admin.releaseConnect(visited);
    }};

    view.rangeFrom = 1000;
    view.rangeTo = 2000;
    controller->handleMessage(AppMessage::RetrieveNow, 0);
    ASSERT_TRUE(waitUntil([&] { return betweenSteps.load(); }, 10s));
    controller->handleMessage(AppMessage::CancelFetch, 0);
    ASSERT_EQ(controller->queryOperationState(), Idle);

    // The health check, on with its box unticked, so that the next fetch leaves it running.
    admin.holdConnect(visited);
    controller->setHealthPolling(true, true);
    ASSERT_TRUE(waitUntil([&] { return admin.connectCount(visited) == 1; }, 10s));

    i32 connectsAtRange = -1;
    view.onFetchRange = [&] {
        // Long enough for a connector that found the retry pending to connect it.
        waitUntil([&] { return admin.connectCount(host) >= 2; }, 500ms);
        connectsAtRange = admin.connectCount(host);
    };
    view.rangeFrom = 3000;
    view.rangeTo = 4000;
    std::atomic<bool> retrieving {false};
    std::thread releaser([&] {
        waitUntil([&] { return retrieving.load(); }, 10s);
        waitUntilAsleep(uiThread, 10s);
        stepsGo = true;
        waitUntil([&] { return stepsLeft.load(); }, 10s);
        waitUntilAsleep(dispatcherThread, 10s);
        visitGo = true;
        admin.releaseConnect(visited);
    });
    retrieving = true;
    controller->handleMessage(AppMessage::RetrieveNow, 0);
    releaser.join();
    view.onFetchRange = nullptr;
    ASSERT_TRUE(ui.drainUntil([&] { return view.hasLine("Done."); }));
    ASSERT_TRUE(waitUntil([&] { return admin.openSessions() == 0; }, 10s));
    ui.runPending();

    EXPECT_EQ(connectsAtRange, 1) << "the cancelled fetch's retry was connected before the next fetch began";
    EXPECT_EQ(admin.connectCount(host), 2);
    EXPECT_EQ(storedRows(folder.file("logs.db"), "Site 1"), 2);
    const auto line
        = [&](const std::string& text) { return std::find(view.lines.begin(), view.lines.end(), text); };
    EXPECT_LT(line("Fetching logs from [Site 1:" + host + "] finished"), line("Done."));
    admin.inspect([&] {
        ASSERT_EQ(admin.systemRequests.size(), 3u);
        EXPECT_EQ(admin.systemRequests[1].from, 3000);
        EXPECT_EQ(admin.systemRequests[1].to, 4000);
    });
    ConfigurationLoader saved(folder.file("config.xml"));
    ASSERT_TRUE(saved.load());
    EXPECT_EQ(saved.configuration.lastFetchResult, FetchManualSucceeded);
    ASSERT_EQ(saved.configuration.sites.size(), 2u);
    EXPECT_EQ(saved.configuration.sites[1].siteFetchResult, SiteFetchFetched);
    EXPECT_EQ(saved.configuration.sites[1].lastFetchBeginTime, 3000);
}
