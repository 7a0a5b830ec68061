// The admin client against the simulated recorder on loopback: connect and login in each form,
// status, system and event logs fetched page by page as the application does, request failures
// that must send nothing, the port and hello options, and every fault of a recorder ending the
// session with its reason while the client stays usable. Request bytes are checked against the
// packet layouts as typed by hand (115/112: u32 from, u32 to, u32 valueA, u32 flag, u8 valueB,
// three zero bytes).
// kestrom-test: threaded
#include "support/AdminClientTestKit.h"
#include "support/ByteVectors.h"

#include "DeviceClient/Marlix_AdminClient.h"
#include "DeviceClient/Marlix_AdminClientFacade.h"
#include "DeviceClient/Type20AdminClientPacketAnalyzer.h"
#include "Quarn/SocketAddress.h"
#include "SimRecorder/SimRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <netdb.h>
#include <thread>
#include <utility>

using namespace Tavo;
using namespace Tavo::Sim;
using namespace KestromTest;
using namespace std::chrono_literals;

namespace {

// Four channels are opened in each SetUp, so site indexes run from 0 to 3 and 4 is the first index
// past them.
constexpr i32 kMaxSessions = 4;
// Passed to open as its last argument, in milliseconds, in SetUp and in every reopen.
constexpr i32 kIdleMs = 2000;
// Every connect here passes 31, and it comes back as the last field of the onConnected and
// onDisconnected reports, as in "onConnected(0,31)".
constexpr i32 kUserData = 31;

// 2024-03-15 10:20 plus seconds, packed by hand: year 24, month 3 << 6, day 15 << 10,
// hour 10 << 15, minute 20 << 20, second << 26.
u32 at1020(u32 second)
{
    // The fields never overlap, so the ORs simply add; at1020(5) is 24 + 192 + 15360 + 327680 +
    // 20971520 + 335544320 = 356859096. Six bits are left for the second, so the scripts' 0 to 24
    // fit, while 64 or more would lose bits past bit 31.
    return 24u | (3u << 6) | (15u << 10) | (10u << 15) | (20u << 20) | (second << 26);
}

// Record i gets time at1020(i), log type 100 + i and text "sys i", so every field can be checked
// against its index after the fetch.
std::vector<SimSystemLogRecord> systemScript(u32 count)
{
    std::vector<SimSystemLogRecord> records;
    for (u32 i = 0; i < count; ++i)
        records.push_back({at1020(i), 100 + i, "sys " + std::to_string(i)});
    return records;
}

// The event types alternate 3, 5, 3, ... by index parity, which matches the two types the fetch
// test filters on.
std::vector<SimEventLogRecord> eventScript(u32 count)
{
    std::vector<SimEventLogRecord> records;
    for (u32 i = 0; i < count; ++i)
        records.push_back({at1020(i), static_cast<u8>(i % 2 == 0 ? 3 : 5), "event " + std::to_string(i)});
    return records;
}

// Every site points at loopback with the admin credentials the recorders are given, and its
// expected version, type 6 and 22000, is what the first hello of the reconnect test carries.
RemoteSiteInfo siteAt(u16 port)
{
    RemoteSiteInfo site;
    const VersionInfo expected(6, 22000, u"0100", 0);
    site.set(
        u"Remote Site", u"127.0.0.1", u"admin", u"abc", port, 0, 0, u"", 10088, 0, 0, 8300, 1, &expected, 0);
    return site;
}

// A port nothing listens on: bound once, then given back.
u16 deadPort()
{
    // The listening recorder is stopped before returning, so the port is free, and a connect to it
    // is refused while no other test has taken it again.
    SimRecorder probe;
    EXPECT_TRUE(probe.start());
    const u16 port = probe.port();
    probe.stop();
    return port;
}

// The application's fetch loop, run inside the listener calls on the dispatcher thread: read the
// page's records, stop when the last time stamp repeats, else ask for the next page.
template <class Record> class PageFetch {
public:
    using Read = std::function<bool(i32, u32, Record&)>;
    using Next = std::function<bool(i32)>;

    // read fetches record i of the page just announced, and next asks for the following page; both
    // run on the dispatcher thread inside the listener hook.
    PageFetch(Read read, Next next)
        : _read(std::move(read))
        , _next(std::move(next))
    {
    }

    // For 25 records in pages of 10 the calls see counts 10, 10, 5 and then the last page again.
    // The first three store their records and request more; the fourth has the same last time,
    // at1020(24), so it ends the fetch without adding duplicates, which gives 4 pages and 4
    // requests.
    void onPage(i32 site, u32, u32 count)
    {
        std::vector<Record> page;
        u32 last = 0;
        // If the read fails partway the loop stops, and only the records read so far count, along
        // with the last time among them.
        for (u32 i = 0; i < count; ++i) {
            Record record;
            if (!_read(site, i, record))
                break;
            page.push_back(record);
            last = record.time;
        }
        // The records are read before the lock is taken, so the lock only guards the shared tally
        // that waitDone, records and pages read from the test thread.
        std::lock_guard<std::mutex> guard(_lock);
        ++_pages;
        // The first page is never compared, because _lastTime starts at 0; two empty pages in a
        // row also end the fetch, since both leave last at 0.
        if (_pages > 1 && last == _lastTime) {
            _done = true;
            _changed.notify_all();
            return;
        }
        _lastTime = last;
        _records.insert(_records.end(), page.begin(), page.end());
        // A refused next request would leave the waiter blocked, so it ends the fetch as well.
        if (!_next(site)) {
            _done = true;
            _changed.notify_all();
        }
    }

    bool waitDone()
    {
        std::unique_lock<std::mutex> guard(_lock);
        // The wait returns false after 10 seconds without an end, which turns a fetch that stalls
        // into an assertion failure rather than a hang.
        return _changed.wait_for(guard, 10s, [&] { return _done; });
    }
    std::vector<Record> records()
    {
        std::lock_guard<std::mutex> guard(_lock);
        return _records;
    }
    int pages()
    {
        std::lock_guard<std::mutex> guard(_lock);
        return _pages;
    }

private:
    Read _read;
    Next _next;
    std::mutex _lock;
    std::condition_variable _changed;
    std::vector<Record> _records;
    // Time of the newest record stored so far; a later page ending on the same time is taken as
    // the repeated page.
    u32 _lastTime = 0;
    int _pages = 0;
    bool _done = false;
};

class AdminClientEndToEnd : public ::testing::Test {
protected:
    // TZ is forced to UTC so that std::time_t values in the log requests turn into the same device
    // times on every machine; the old value is kept so that TearDown can put it back.
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        _savedTz = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "UTC", 1);
        tzset();
        recorder.setCredentials("admin", "abc");
        ASSERT_TRUE(recorder.start());
        client.setListener(&listener);
        // The listener must be set before open, so that reports from the dispatcher thread have
        // somewhere to go from the first connect.
        ASSERT_TRUE(client.open(kMaxSessions, 0, 8201, nullptr, VersionInfo::programVersion(), kIdleMs));
    }
    void TearDown() override
    {
        // The client closes before the recorder stops, so no session of the test's own recorder
        // sees the peer drop first.
        client.close();
        recorder.stop();
        if (_savedTz)
            setenv("TZ", _savedTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Connects to port and waits for the login; the site, or -1.
    i32 connectAndLogIn(u16 port, RemoteSiteInfo site = {})
    {
        // An empty host means no site was supplied; a caller-built site keeps its own ports, and
        // the port argument then goes unused.
        if (site._host.isEmpty())
            site = siteAt(port);
        // The count is taken before the connect, so an onConnected left by an earlier step cannot
        // satisfy this wait.
        const std::size_t before = listener.count("onConnected(");
        const i32 index = client.connect(site, kUserData);
        if (index < 0 || !listener.waitFor("onConnected(", before + 1))
            return -1;
        return index;
    }

    // Disconnects site and waits for its report.
    void disconnect(i32 site)
    {
        // The trailing comma stops site 1 from matching site 10 or above in the prefix count.
        const std::string report = "onDisconnected(" + std::to_string(site) + ",";
        const std::size_t before = listener.count(report);
        client.disconnect(site);
        ASSERT_TRUE(listener.waitFor(report, before + 1));
    }

    // The status round trip works on a fresh site of a good recorder.
    void expectUsable()
    {
        // Run after each fault scenario, this shows that the shared client still logs in and
        // completes a status round trip against the good recorder.
        const i32 site = connectAndLogIn(recorder.port());
        ASSERT_GE(site, 0);
        const std::size_t before = listener.count("onRemoteStatus(" + std::to_string(site));
        ASSERT_TRUE(client.requestStatus(site));
        EXPECT_TRUE(listener.waitFor("onRemoteStatus(" + std::to_string(site), before + 1));
        disconnect(site);
    }

    SimRecorder recorder;
    RecordingAdminListener listener;
    Marlix_AdminClient client;

private:
    std::optional<std::string> _savedTz;
};

TEST_F(AdminClientEndToEnd, LogsInInEachFormAndReportsOnTheDispatcherThread)
{
    struct Row {
        const char* name;
        bool hashed;
        SimLoginReply reply;
        SimHelloReply hello = SimHelloReply::Current20;
        // After the version exchange the client rebuilds the product from the factory, which has
        // no row for type 20.
        bool productInfo = true;
    };
    // Each row reuses the one recorder and client, changing only what the recorder answers, and
    // then disconnects, so every row starts on a free channel.
    const Row rows[] = {
        {"plain, accepted with mode 3", false, SimLoginReply::Accept},
        {"plain, accepted with mode 2", false, SimLoginReply::AcceptMode2},
        {"plain, accepted by 3002", false, SimLoginReply::Accept3002},
        {"hashed, accepted with mode 3", true, SimLoginReply::Accept},
        {"hello answered by 25", false, SimLoginReply::Accept, SimHelloReply::Current25},
        {"hello answered after the version exchange", false, SimLoginReply::Accept,
            SimHelloReply::VersionExchange, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimIdentity identity;
        identity.hashedLogin = row.hashed;
        recorder.setIdentity(identity);
        recorder.setLoginReply(row.reply);
        recorder.setHelloReply(row.hello);
        // The listener is cleared so that front() below is this row's onConnected, and the thread
        // set covers this row only.
        listener.clear();
        const std::size_t loginsBefore = recorder.logins().size();
        const i32 site = connectAndLogIn(recorder.port());
        ASSERT_GE(site, 0);
        EXPECT_EQ(listener.calls().front(), "onConnected(" + std::to_string(site) + ",31)");
        const std::vector<SimLogin> logins = recorder.logins();
        ASSERT_EQ(logins.size(), loginsBefore + 1);
        EXPECT_TRUE(logins.back().accepted);
        EXPECT_EQ(logins.back().user, "admin");
        if (row.hashed) {
            // Only for the hashed login is the recorded packet type checked, and it must be 1.
            EXPECT_EQ(logins.back().packetType, 1);
        }
        // The identity the recorder announced.
        const std::optional<VersionInfo> version = client.deviceVersionInfo(site);
        ASSERT_TRUE(version.has_value());
        EXPECT_EQ(version->_type, 20);
        EXPECT_EQ(version->_model, 1);
        EXPECT_EQ(client.productInfo(site) != nullptr, row.productInfo);
        EXPECT_TRUE(client.siteInfo(site).has_value());
        disconnect(site);
        // A local disconnect reports reason 1 with the connect's user data.
        EXPECT_EQ(listener.calls().back(), "onDisconnected(" + std::to_string(site) + ",1,31)");
        // All listener calls of the row arrive on one thread, and it is not the test thread:
        // reports come from the dispatcher, never from inside connect or disconnect.
        const std::set<std::thread::id> threads = listener.threads();
        ASSERT_EQ(threads.size(), 1u);
        EXPECT_NE(*threads.begin(), std::this_thread::get_id());
    }
}

TEST_F(AdminClientEndToEnd, FetchesBothLogsAcrossPagesExactly)
{
    // Pages of 10 against 25 and 23 records make the last page of each log short, 5 and 3, and so
    // exercise the stop on a repeated page.
    recorder.setPageSize(10);
    recorder.setSystemLog(systemScript(25));
    recorder.setEventLog(eventScript(23));
    const i32 site = connectAndLogIn(recorder.port());
    ASSERT_GE(site, 0);

    PageFetch<SystemLogRecord> system(
        [&](i32 s, u32 i, SystemLogRecord& r) { return client.getSystemLogRecord(s, i, r); },
        [&](i32 s) { return client.requestSystemLog(s, 0, 0, 1, 0, 0); });
    PageFetch<EventLogRecord> events(
        [&](i32 s, u32 i, EventLogRecord& r) { return client.getEventLogRecord(s, i, r); },
        [&](i32 s) { return client.requestEventLog(s, 0, 0, 1, 0, 0, nullptr, 0); });
    listener.onSystemLogsHook = [&](i32 s, u32 f, u32 c) { system.onPage(s, f, c); };
    listener.onEventLogsHook = [&](i32 s, u32 f, u32 c) { events.onPage(s, f, c); };

    // The system log is fetched to the end before the event log starts, so the two fetches never
    // share the listener at the same time.
    ASSERT_TRUE(client.requestSystemLog(site, -1, -1, 0, 1, 0));
    ASSERT_TRUE(system.waitDone());
    const u16 types[] = {3, 5};
    ASSERT_TRUE(client.requestEventLog(site, -1, -1, 0, 1, 0, types, 2));
    ASSERT_TRUE(events.waitDone());

    const std::vector<SystemLogRecord> s = system.records();
    ASSERT_EQ(s.size(), 25u);
    for (u32 i = 0; i < 25; ++i) {
        EXPECT_EQ(s[i].time, at1020(i));
        EXPECT_EQ(s[i].logType, 100 + i);
        // strnlen bounds the read to 32 bytes, so a text field that fills its whole buffer without
        // a terminator still compares correctly.
        EXPECT_EQ(std::string(s[i].text, strnlen(s[i].text, 32)), "sys " + std::to_string(i));
    }
    const std::vector<EventLogRecord> e = events.records();
    ASSERT_EQ(e.size(), 23u);
    for (u32 i = 0; i < 23; ++i) {
        EXPECT_EQ(e[i].time, at1020(i));
        EXPECT_EQ(e[i].eventType, i % 2 == 0 ? 3 : 5);
        EXPECT_EQ(std::string(e[i].text, strnlen(e[i].text, 32)), "event " + std::to_string(i));
    }
    // Pages of 10, 10 and 5, then the repeated last page.
    EXPECT_EQ(system.pages(), 4);
    // One first request plus three follow-ups: the fourth page ends the fetch without a fifth
    // request, so each request type is counted four times.
    EXPECT_EQ(recorder.receivedPackets(115).size(), 4u);
    EXPECT_EQ(recorder.receivedPackets(112).size(), 4u);
    const std::set<std::thread::id> threads = listener.threads();
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

TEST_F(AdminClientEndToEnd, LogRequestsCarryTheTimesAsTheDeviceReadsThem)
{
    const i32 site = connectAndLogIn(recorder.port());
    ASSERT_GE(site, 0);
    struct Row {
        const char* name;
        std::time_t from;
        std::time_t to;
        Bytes times;
    };
    // -1 travels as all one bits and 0 as all zeros; the fixed row is read as UTC because SetUp
    // set TZ.
    const Row rows[] = {
        {"-1 and -1", -1, -1, hex("FF FF FF FF FF FF FF FF")},
        {"0 and 0", 0, 0, hex("00 00 00 00 00 00 00 00")},
        // 2024-03-15 10:20:30 and 11:20:30 UTC.
        {"a fixed local time", 1710498030, 1710501630, hex("D8 3C 45 79 D8 BC 45 79")},
    };
    std::size_t n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(client.requestSystemLog(site, row.from, row.to, 0, 1, 0));
        ASSERT_TRUE(client.requestEventLog(site, row.from, row.to, 0, 1, 0, nullptr, 0));
        ++n;
        // Both requests share one connection and the event one is sent second, so once n of type
        // 112 have arrived the matching 115 is expected to be there as well.
        ASSERT_TRUE(recorder.waitForPacketsOfType(112, n, 5s));
        // valueA 0 at 8, flag 0 at 12, valueB 1 at 16, three zero bytes.
        const Bytes expected = cat({row.times, hex("00 00 00 00 00 00 00 00 01 00 00 00")});
        EXPECT_EQ(recorder.receivedPackets(115).back().payload, expected);
        EXPECT_EQ(recorder.receivedPackets(112).back().payload, expected);
        // Only the event-log request's kind is pinned here, to 2.
        EXPECT_EQ(recorder.receivedPackets(112).back().kind, 2);
    }
}

// Refuses the system-log request; everything else as its family.
class NoSystemLogAnalyzer : public Type20AdminClientPacketAnalyzer {
public:
    // Returning false means the client cannot build a system-log request, which exercises the
    // failure path without touching the socket.
    bool buildSystemLogRequest(Packet&, u32, u32, u32, u32, u32) override { return false; }
};

TEST_F(AdminClientEndToEnd, FailedRequestsSendNothingAndLeaveTheNextOneWorking)
{
    // The factory must be installed while the client is closed, so the reopen below builds its
    // sessions with it.
    client.close();
    // Only the type-20 family gets the refusing analyzer; any other family gets nullptr from this
    // factory.
    client.setAnalyzerFactoryForTest([](AdminAnalyzerFamily family) -> std::unique_ptr<ClientPacketAnalyzer> {
        if (family == AdminAnalyzerFamily::Type20)
            return std::make_unique<NoSystemLogAnalyzer>();
        return nullptr;
    });
    ASSERT_TRUE(client.open(kMaxSessions, 0, 8201, nullptr, VersionInfo::programVersion(), kIdleMs));
    const i32 site = connectAndLogIn(recorder.port());
    ASSERT_GE(site, 0);
    // A second site that never logs in: its recorder never answers the hello.
    SimRecorder silent;
    // A silent recorder takes the connection and the hello but never answers, so that site stays
    // connected without a login.
    silent.setHelloReply(SimHelloReply::Silent);
    ASSERT_TRUE(silent.start());
    const i32 waiting = client.connect(siteAt(silent.port()), 0);
    ASSERT_GE(waiting, 0);
    // Waiting for the hello means the session exists before it is probed as not yet logged in.
    ASSERT_TRUE(silent.waitForPackets(1, 5s));

    // The recorder's packet count is taken after the login, so only requests made from here on are
    // compared.
    const std::size_t before = recorder.receivedPackets().size();
    struct Row {
        const char* name;
        std::function<bool()> call;
    };
    // Each row fails for a different reason: the index is out of range, has no session, is not
    // logged in, cannot be built, has a time that cannot be encoded, or has too long a type list.
    // None of them may put a packet on the wire.
    const Row rows[] = {
        {"site -1", [&] { return client.requestStatus(-1); }},
        {"site past the channels", [&] { return client.requestStatus(kMaxSessions); }},
        {"a channel without a session", [&] { return client.requestStatus(kMaxSessions - 1); }},
        {"a session not yet logged in", [&] { return client.requestStatus(waiting); }},
        {"a request the family cannot build", [&] { return client.requestSystemLog(site, 0, 0, 0, 1, 0); }},
        {"a time the device cannot carry",
            [&] { return client.requestEventLog(site, -7, 0, 0, 1, 0, nullptr, 0); }},
        {"more types than the list holds",
            [&] {
                // One more type than the 65,535 the queue test sends and the client still accepts.
                std::vector<u16> types(65536, 3);
                return client.requestEventLog(site, 0, 0, 0, 1, 0, types.data(), 65536);
            }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.call());
    }
    // The work packet was let go every time: the next request goes out.
    ASSERT_TRUE(client.requestStatus(site));
    ASSERT_TRUE(recorder.waitForPacketsOfType(101, 1, 5s));
    ASSERT_TRUE(listener.waitFor("onRemoteStatus(" + std::to_string(site)));
    const std::vector<SimPacket> after = recorder.receivedPackets();
    // Exactly one packet was added in all: the status request, with nothing from the seven refused
    // calls.
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(after.back().type, 101);
    // The silent recorder saw its hello and nothing more, so the not-logged-in row sent nothing
    // either.
    EXPECT_EQ(silent.receivedPackets().size(), 1u);
    EXPECT_TRUE(listener.waitFor("onStatusUpdated(" + std::to_string(site)));
}

TEST_F(AdminClientEndToEnd, PortFlagsAndHelloOptionsChooseWhatIsSent)
{
    // Every port that should not be used points at the dead port, so a connect that picks the
    // wrong one is refused and the row fails.
    const u16 dead = deadPort();
    struct Row {
        const char* name;
        u8 useWatch;
        u8 useAlternate;
        u8 connectOption;
        // Where the recorder listens: 0 admin, 1 watch, 2 alternate.
        int listensOn;
        bool expectHello;
        bool alternateHello;
    };
    const Row rows[] = {
        {"admin port, standard hello", 0, 0, 0, 0, true, false},
        // The alternate-port flag also means "send no hello", whichever port it picks.
        {"both flags: the watch port, no hello", 1, 1, 0, 1, false, false},
        {"alternate port: no hello, the device speaks first", 0, 1, 0, 2, false, false},
        {"connect option: the 26-byte hello", 0, 0, 1, 0, true, true},
    };
    // A fresh recorder per row records whether a hello arrived and which form it took;
    // setExpectHello tells it whether to wait for one before logging in.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimRecorder target;
        target.setExpectHello(row.expectHello);
        ASSERT_TRUE(target.start());
        RemoteSiteInfo site = siteAt(dead);
        site._watchPort = row.listensOn == 1 ? target.port() : dead;
        site._alternatePort = row.listensOn == 2 ? target.port() : dead;
        if (row.listensOn == 0)
            site._adminPort = target.port();
        site._useWatchPort = row.useWatch;
        site._useAlternatePort = row.useAlternate;
        site._connectOption = row.connectOption;
        // The site is passed whole, so the port argument 0 goes unused and the client picks the
        // port by the flags alone.
        const i32 index = connectAndLogIn(0, site);
        ASSERT_GE(index, 0);
        const std::vector<SimHello> hellos = target.hellos();
        if (row.expectHello) {
            ASSERT_EQ(hellos.size(), 1u);
            EXPECT_EQ(hellos[0].alternate, row.alternateHello);
        } else {
            EXPECT_TRUE(hellos.empty());
        }
        disconnect(index);
    }
}

TEST_F(AdminClientEndToEnd, EachRecorderFaultEndsTheSessionWithItsReason)
{
    struct Row {
        const char* name;
        std::function<void(SimRecorder&)> script;
        // 0: no request after the login; 1: the status; 2: the system log.
        int request;
        std::vector<i32> reasons;
    };
    // Builds a script that arms one fault of the given kind, set to act after the given packet
    // count, on the recorder the row creates.
    auto fault = [](SimFaultKind kind, u32 afterPacket) {
        return [=](SimRecorder& r) {
            SimFault f;
            f.kind = kind;
            f.afterPacket = afterPacket;
            r.setFault(f);
        };
    };
    // The rows with several reasons accept any of them, since a stall can end at more than one
    // point of the client's timing.
    const Row rows[] = {
        {"hello refused with 9", [](SimRecorder& r) { r.setHelloReply(SimHelloReply::Refuse9); }, 0, {2}},
        {"hello refused with 25", [](SimRecorder& r) { r.setHelloReply(SimHelloReply::Refuse25); }, 0, {3}},
        {"login refused", [](SimRecorder& r) { r.setLoginReply(SimLoginReply::Refuse); }, 0, {4}},
        // An orderly close by the peer has no reason of its own.
        {"closed on the status request", fault(SimFaultKind::Close, 3), 1, {0}},
        {"reset on the status request", fault(SimFaultKind::Reset, 3), 1, {14}},
        {"stalled after the login", fault(SimFaultKind::Stall, 3), 1, {28, 29}},
        // Input the client cannot take aborts the connection: 17.
        {"a page announcing more records than it holds", fault(SimFaultKind::OvercountPage, 3), 2, {17}},
        {"a header announcing a huge length", fault(SimFaultKind::HugeLength, 3), 1, {17}},
        {"garbage for a reply", fault(SimFaultKind::Garbage, 3), 1, {17}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimRecorder faulty;
        // Five system-log records are loaded so that the system-log request row has a page for the
        // fault to corrupt.
        faulty.setSystemLog(systemScript(5));
        row.script(faulty);
        ASSERT_TRUE(faulty.start());
        listener.clear();
        const i32 site = client.connect(siteAt(faulty.port()), kUserData);
        ASSERT_GE(site, 0);
        // Refusals during the hello or the login never reach onConnected, so those rows wait only
        // for the end.
        if (row.request != 0) {
            ASSERT_TRUE(listener.waitFor("onConnected("));
            if (row.request == 1)
                EXPECT_TRUE(client.requestStatus(site));
            else
                EXPECT_TRUE(client.requestSystemLog(site, 0, 0, 0, 1, 0));
        }
        const std::string report = "onDisconnected(" + std::to_string(site) + ",";
        // The wait is longer here because the stall row ends only through the client's idle
        // handling.
        ASSERT_TRUE(listener.waitFor(report, 1, 15s));
        const std::vector<std::string> calls = listener.calls();
        const std::string& last = calls.back();
        ASSERT_EQ(last.rfind(report, 0), 0u) << last;
        // The reason is the field after the prefix: from "onDisconnected(2,17,31)" the rest is
        // "17,31)", and stoi stops at the comma, which gives 17.
        const i32 reason = std::stoi(last.substr(report.size()));
        if (!row.reasons.empty())
            EXPECT_NE(std::find(row.reasons.begin(), row.reasons.end(), reason), row.reasons.end()) << reason;
        else // Never taken for a normal logout, which the application files as fetched.
            EXPECT_NE(reason, 1);
        // None of the faults may deliver a page to the application, including the page whose
        // record count is larger than its contents.
        EXPECT_EQ(listener.count("onSystemLogs("), 0u);
        // No reconnect was asked for, or made.
        EXPECT_LE(faulty.connectionsAccepted(), 1);
        expectUsable();
    }
}

TEST_F(AdminClientEndToEnd, ARefusedIdentityReconnectsWhenTheListenerAsks)
{
    recorder.setHelloReply(SimHelloReply::Refuse25);
    // The listener agrees to one reconnect and supplies type 9 with version "0200" as the identity
    // for the retry.
    listener.answerReconnects(1, VersionInfo(9, 3, u"0200", 0));
    const i32 site = client.connect(siteAt(recorder.port()), kUserData);
    ASSERT_GE(site, 0);
    // Refused twice: the second time the listener declines and the end is reported.
    ASSERT_TRUE(listener.waitFor("onDisconnected("));
    // The first refusal asks with the site's own version, 6 and 22000, the second with the one
    // supplied, and the third answer is no, so the end reports reason 3, as a hello refused with
    // 25 does.
    EXPECT_EQ(listener.calls(),
        (std::vector<std::string> {"shouldReconnect(" + std::to_string(site) + ",6,22000)",
            "shouldReconnect(" + std::to_string(site) + ",9,3)",
            "onDisconnected(" + std::to_string(site) + ",3,31)"}));
    const std::vector<SimHello> hellos = recorder.hellos();
    ASSERT_EQ(hellos.size(), 2u);
    EXPECT_EQ(hellos[0].type, 6u);
    EXPECT_EQ(hellos[1].type, 9u);
    EXPECT_EQ(hellos[1].version, "0200");
    // Different connection ids prove the retry opened a new connection instead of sending a second
    // hello on the old one.
    EXPECT_NE(hellos[0].connection, hellos[1].connection);
    // Both sessions ran on the same channel.
    recorder.setHelloReply(SimHelloReply::Current20);
    expectUsable();
}

TEST_F(AdminClientEndToEnd, DisconnectTwiceClosesOnce)
{
    const i32 site = connectAndLogIn(recorder.port());
    ASSERT_GE(site, 0);
    // The second call comes before the first has been reported, so it must find the session
    // already closing rather than start a second close.
    client.disconnect(site);
    client.disconnect(site);
    ASSERT_TRUE(listener.waitFor("onDisconnected("));
    // Waiting for the recorder to see the close makes the single report a final count, not a
    // snapshot taken too early.
    ASSERT_TRUE(recorder.waitForClosed(1, 5s));
    EXPECT_EQ(listener.count("onDisconnected("), 1u);
    EXPECT_EQ(listener.calls().back(), "onDisconnected(" + std::to_string(site) + ",1,31)");
    EXPECT_TRUE(client.facade()->isClosed(site));
}

} // namespace

namespace {

Bytes kind2(u16 type, const Bytes& payload)
{
    // Kind-2 frame: a fixed 16-bit lead, the 16-bit type, the 32-bit payload length, then the
    // payload, all little-endian, so the header is 8 bytes.
    return cat({le16(0x3628), le16(type), le32(static_cast<u32>(payload.size())), payload});
}

Bytes kind1(u8 type, const Bytes& payload)
{
    // Kind-1 frame: a one-byte type and a 32-bit little-endian length, so the header is 5 bytes.
    return cat({{type}, le32(static_cast<u32>(payload.size())), payload});
}

TEST_F(AdminClientEndToEnd, PartsAreAcknowledgedAsEachFamilyExpects)
{
    struct Row {
        const char* name;
        i32 type;
        i32 model;
        SimHelloReply hello;
        // The parts as the recorder sends them, framed.
        std::vector<Bytes> parts;
        // The listener calls (# for the site), and the acknowledgements on the wire (type, kind).
        std::vector<std::string> calls;
        std::vector<std::pair<u16, u8>> acks;
    };
    // The first byte of each part is its marker and the rest is data; the system-log parts carry
    // 2, 2 and 1 data bytes, so the total is 5 + 1 = 6.
    const Row rows[] = {
        // System log in parts: zero convention, 131 after each part but the last; the total is
        // the data bytes plus one.
        {"type 20, system log", 20, 1, SimHelloReply::Current20,
            {kind2(130, hex("00 0A 0B")), kind2(130, hex("00 0C 0D")), kind2(130, hex("01 0E"))},
            {"onSystemLogProgress(#,0)", "onSystemLogProgress(#,0)", "onLogInfo(#,6)"}, {{131, 2}, {131, 2}}},
        // Event log in parts: character convention ('0' goes on), acknowledged after every part.
        {"type 9, event log", 9, 1, SimHelloReply::Current20,
            {kind2(200, hex("30 01 02")), kind2(200, hex("00 03"))}, {"onEventLogComplete(#,4)"},
            {{201, 2}, {201, 2}}},
        {"type 7, event log", 7, 3, SimHelloReply::Current20,
            {kind2(210, hex("30 01")), kind2(210, hex("31 02"))}, {"onEventLogComplete(#,3)"},
            {{211, 2}, {211, 2}}},
        // Type 1: 221 after a part that is not the last, 26 alone after the last (kind 1).
        {"type 1, event log", 1, 1, SimHelloReply::Legacy10,
            {kind1(220, hex("30 01")), kind1(220, hex("31 02"))}, {"onEventLogComplete(#,3)"},
            {{221, 1}, {26, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimRecorder device;
        SimIdentity identity;
        identity.type = row.type;
        identity.model = row.model;
        // Only type 1 announces version "0312", and only type 20 sends product and network info,
        // so each row looks like its family at login.
        identity.version = row.type == 1 ? "0312" : "0100";
        identity.sendProductInfo = row.type == 20;
        identity.sendNetworkInfo = row.type == 20;
        device.setIdentity(identity);
        device.setHelloReply(row.hello);
        ASSERT_TRUE(device.start());
        listener.clear();
        const i32 site = connectAndLogIn(device.port());
        ASSERT_GE(site, 0);
        const std::string s = std::to_string(site);
        std::vector<std::string> expected;
        for (std::string call : row.calls)
            expected.push_back(call.replace(call.find('#'), 1, s));
        // The parts are injected one after another without waiting, so the client must frame and
        // acknowledge each one from the stream.
        for (const Bytes& part : row.parts)
            device.inject(part);
        // Only the name of the last expected call is waited on, such as "onEventLogComplete(",
        // since it comes after every other call the row expects.
        ASSERT_TRUE(listener.waitFor(expected.back().substr(0, expected.back().find('(') + 1)));
        // Two packets from the connection setup plus one per acknowledgement; the setup types 10,
        // 0 and 1 are filtered out below.
        ASSERT_TRUE(device.waitForPackets(2 + row.acks.size(), 5s));
        std::vector<std::string> calls = listener.calls();
        // The first call is the row's onConnected, which is left in place because listener.clear()
        // ran before the connect.
        calls.erase(calls.begin());
        EXPECT_EQ(calls, expected);
        std::vector<std::pair<u16, u8>> seen;
        for (const SimPacket& p : device.receivedPackets())
            if (p.type != 10 && p.type != 0 && p.type != 1)
                seen.emplace_back(p.type, p.kind);
        EXPECT_EQ(seen, row.acks);
        for (const SimPacket& p : device.receivedPackets()) {
            if (p.type != 10 && p.type != 0 && p.type != 1) {
                // Acknowledgements carry only a header, never a payload.
                EXPECT_TRUE(p.payload.empty());
            }
        }
        disconnect(site);
    }
}

TEST_F(AdminClientEndToEnd, NoticesFromTheRecorderReachTheListener)
{
    const i32 site = connectAndLogIn(recorder.port());
    ASSERT_GE(site, 0);
    const std::string s = std::to_string(site);
    listener.clear();
    // Five frames go out in one write, so the client must split a single buffer into separate
    // packets and report them in order.
    recorder.inject(cat({kind2(124, {}), kind2(125, {}), kind2(1205, {}), kind2(126, {}), kind2(127, {})}));
    ASSERT_TRUE(listener.waitFor("onPacket127("));
    EXPECT_EQ(listener.calls(),
        (std::vector<std::string> {"onNotice(" + s + ",22)", "onNotice(" + s + ",21)",
            "onNotice(" + s + ",20)", "onPacket126(" + s + ")", "onPacket127(" + s + ")"}));
}

} // namespace

namespace {

TEST_F(AdminClientEndToEnd, LogInfoRequestRestartsTheAssemblyAndSendsTheFlagOnlyWhenTheDeviceTakesIt)
{
    struct Row {
        const char* name;
        u8 tag15;
        Bytes payload;
    };
    // The client sends the caller's flag 7 only when the tag is not 5; at 5 it sends 0 whatever
    // was asked.
    const Row rows[] = {
        {"tag 15 at its default 5: flag 0", 5, hex("00")},
        {"tag 15 otherwise: the flag as given", 4, hex("07")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimRecorder device;
        SimIdentity identity;
        identity.logInfoTag = row.tag15;
        device.setIdentity(identity);
        // The log-info reply carries 3 bytes, which is the total of the first onLogInfo awaited
        // below.
        device.setLogInfoPayload(hex("0A 0B 0C"));
        ASSERT_TRUE(device.start());
        listener.clear();
        const i32 site = connectAndLogIn(device.port());
        ASSERT_GE(site, 0);
        const std::string s = std::to_string(site);
        // A system log in parts begun, then restarted by the log-info request of a type-20
        // device: the total counts only the part after it.
        device.inject(kind2(130, hex("00 01 02 03")));
        // Waiting for the 131 shows that the client has taken the part before the request that
        // restarts assembly is sent.
        ASSERT_TRUE(device.waitForPacketsOfType(131, 1, 5s));
        ASSERT_TRUE(client.facade()->requestLogInfo(site, 7));
        ASSERT_TRUE(listener.waitFor("onLogInfo(" + s + ",3)"));
        device.inject(kind2(130, hex("01 04")));
        // Only the final part's one data byte counts, so 1 + 1 = 2; without the restart the first
        // part's three bytes would be counted too.
        ASSERT_TRUE(listener.waitFor("onLogInfo(" + s + ",2)"));
        const std::vector<SimPacket> requests = device.receivedPackets(103);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].payload, row.payload);
        disconnect(site);
    }
}

} // namespace

namespace {

TEST_F(AdminClientEndToEnd, ARequestThatFindsTheQueueFullSendsNothing)
{
    const i32 site = connectAndLogIn(recorder.port());
    ASSERT_GE(site, 0);
    // With the recorder no longer reading, the socket buffers fill and the client's send queue has
    // to absorb every further request.
    recorder.pauseReading(true);
    // Event-log requests of 65,535 types (about 128 KiB each) until the queue has no room.
    std::vector<u16> types(65535, 3);
    std::size_t accepted = 0;
    bool refused = false;
    // At about 128 KiB each, 400 requests bound the loop near 50 MiB in case the queue never
    // reports full.
    for (int i = 0; i < 400 && !refused; ++i) {
        if (client.requestEventLog(site, 0, 0, 0, 1, 0, types.data(), 65535))
            ++accepted;
        else
            refused = true;
    }
    ASSERT_TRUE(refused);
    ASSERT_GT(accepted, 0u);
    recorder.pauseReading(false);
    // Every accepted request arrives whole; the refused one never does.
    ASSERT_TRUE(recorder.waitForPacketsOfType(112, accepted, 30s));
    ASSERT_TRUE(client.requestStatus(site));
    ASSERT_TRUE(recorder.waitForPacketsOfType(101, 1, 30s));
    const std::vector<SimPacket> requests = recorder.receivedPackets(112);
    EXPECT_EQ(requests.size(), accepted);
    for (const SimPacket& p : requests)
        EXPECT_EQ(p.payload, requests.front().payload);
}

} // namespace

namespace {

// A resolver that answers 127.0.0.1 for "slow.test" and holds that answer back, from the given
// lookup on, until the test lets it go.
struct HeldResolver {
    std::mutex lock;
    std::condition_variable changed;
    // The 1-based number of the lookup from which answers are held; lookups before it are answered
    // at once.
    int holdFrom = 1;
    int calls = 0;
    bool holding = false;
    bool released = false;

    static HeldResolver& instance()
    {
        // Allocated once and never destroyed, so a lookup still running on another thread can
        // never find it gone.
        static HeldResolver& resolver = *new HeldResolver;
        return resolver;
    }
    // Run before each row: it clears the count and both flags, so the previous row's release does
    // not let the next hold pass at once.
    void reset(int from)
    {
        std::lock_guard<std::mutex> guard(lock);
        holdFrom = from;
        calls = 0;
        holding = false;
        released = false;
    }
    bool waitHolding()
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, 10s, [&] { return holding; });
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            released = true;
        }
        changed.notify_all();
    }
    static int lookup(const char* name, std::vector<std::string>& out)
    {
        HeldResolver& r = instance();
        std::unique_lock<std::mutex> guard(r.lock);
        if (std::string(name) != "slow.test")
            return EAI_NONAME;
        // With holdFrom 2 the connect's lookup is answered and the second, for the reconnect after
        // the refusal, is held.
        if (++r.calls >= r.holdFrom) {
            r.holding = true;
            r.changed.notify_all();
            // Bounded, so that a failing test still ends.
            r.changed.wait_for(guard, 20s, [&] { return r.released; });
        }
        out.push_back("127.0.0.1");
        return 0;
    }
};

// While one site's host name is being looked up (for a connect, or for the reconnect after a
// refused identity), the replies of another open site are handled.
TEST_F(AdminClientEndToEnd, ASlowNameLookupHoldsUpNoOtherSite)
{
    struct Row {
        const char* name;
        int heldLookup;
        bool refuse;
    };
    const Row rows[] = {
        {"the lookup of a connect", 1, false},
        {"the lookup of a reconnect", 2, true},
    };
    HeldResolver& resolver = HeldResolver::instance();
    // The previous lookup is kept so it can be restored after both rows.
    const HostLookup previous = setHostLookup(&HeldResolver::lookup);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resolver.reset(row.heldLookup);
        listener.clear();
        const i32 open = connectAndLogIn(recorder.port());
        ASSERT_GE(open, 0);
        SimRecorder named;
        named.setCredentials("admin", "abc");
        if (row.refuse) {
            named.setHelloReply(SimHelloReply::Refuse25);
            listener.answerReconnects(1, VersionInfo(9, 3, u"0200", 0));
        }
        ASSERT_TRUE(named.start());
        RemoteSiteInfo site = siteAt(named.port());
        site._host = u"slow.test";
        site._hostCopy = u"slow.test";

        std::atomic<i32> namedSite {-1};
        // The connect runs on its own thread because it blocks in the held lookup, in the connect
        // row, until release.
        std::thread connector([&] { namedSite = client.connect(site, kUserData); });
        const bool held = resolver.waitHolding();
        const std::string status = "onRemoteStatus(" + std::to_string(open);
        const auto start = std::chrono::steady_clock::now();
        // The status request is made only once the lookup is known to be held, so its reply proves
        // the dispatcher kept serving the open site meanwhile.
        const bool requested = held && client.requestStatus(open);
        const bool handled = requested && listener.waitFor(status, 1, 5s);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Release comes before the join and before any assertion, so a failing check cannot leave
        // the connector thread blocked.
        resolver.release();
        connector.join();
        ASSERT_TRUE(held);
        EXPECT_TRUE(handled) << "the status reply waited for another site's lookup";
        std::printf("status round trip during a held lookup: %lld us\n",
            static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));

        // The held site goes on once its name is known.
        ASSERT_GE(namedSite.load(), 0);
        if (row.refuse) {
            // After the reconnect the recorder refuses again and the listener declines, so the end
            // carries reason 3 and the recorder saw two hellos.
            ASSERT_TRUE(listener.waitFor("onDisconnected(" + std::to_string(namedSite.load()) + ",3,"));
            EXPECT_EQ(named.hellos().size(), 2u);
        } else {
            ASSERT_TRUE(listener.waitFor("onConnected(", 2));
        }
        // Closing and reopening frees every channel, so the next row's sites start fresh.
        client.close();
        ASSERT_TRUE(client.open(kMaxSessions, 0, 8201, nullptr, VersionInfo::programVersion(), kIdleMs));
    }
    setHostLookup(previous);
}

// Builds the status request after running a hook once, on the requesting thread.
class HookedStatusAnalyzer : public Type20AdminClientPacketAnalyzer {
public:
    static std::function<void()>& duringBuild()
    {
        // Allocated once and never destroyed; the test sets it and the analyzer empties it.
        static std::function<void()>& hook = *new std::function<void()>;
        return hook;
    }
    bool buildStatusRequest(Packet& packet) override
    {
        // std::exchange empties the hook before it runs, so it fires for one build only and the
        // later status request builds normally.
        if (std::function<void()> hook = std::exchange(duringBuild(), nullptr))
            hook();
        return Type20AdminClientPacketAnalyzer::buildStatusRequest(packet);
    }
};

// A request whose session ends while it is built, its channel and context already serving the
// next connection, is refused: it never reaches the next recorder.
TEST_F(AdminClientEndToEnd, ARequestOutlivingItsSessionNeverReachesTheNextRecorder)
{
    client.close();
    client.setAnalyzerFactoryForTest([](AdminAnalyzerFamily family) -> std::unique_ptr<ClientPacketAnalyzer> {
        if (family == AdminAnalyzerFamily::Type20)
            return std::make_unique<HookedStatusAnalyzer>();
        return nullptr;
    });
    // One channel and one context: the next connection takes both.
    ASSERT_TRUE(client.open(1, 0, 8201, nullptr, VersionInfo::programVersion(), kIdleMs));
    const i32 site = connectAndLogIn(recorder.port());
    ASSERT_GE(site, 0);
    SimRecorder next;
    next.setCredentials("admin", "abc");
    ASSERT_TRUE(next.start());

    bool reused = false;
    // The hook runs on the requesting thread inside the build: it closes the site, waits for the
    // report, and keeps trying to connect the next recorder until it gets the same index.
    HookedStatusAnalyzer::duringBuild() = [&] {
        client.disconnect(site);
        if (!listener.waitFor("onDisconnected("))
            return;
        // The channel is free once the dispatcher has released the session and its context.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (client.connect(siteAt(next.port()), kUserData) == site) {
                reused = true;
                return;
            }
            std::this_thread::yield();
        }
    };
    // The build completes after its session was replaced, so the request must be refused rather
    // than sent to whatever now holds the channel.
    EXPECT_FALSE(client.requestStatus(site));
    ASSERT_TRUE(reused);
    ASSERT_TRUE(listener.waitFor("onConnected(", 2));
    // The next recorder saw its own connection's packets only, and the session works.
    EXPECT_TRUE(next.receivedPackets(101).empty());
    ASSERT_TRUE(client.requestStatus(site));
    ASSERT_TRUE(next.waitForPacketsOfType(101, 1, 5s));
    // The old recorder saw no status request either, so the one from the hook's round went
    // nowhere.
    EXPECT_EQ(recorder.receivedPackets(101).size(), 0u);
}

} // namespace
