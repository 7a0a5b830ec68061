// The admin client and its facade without a network peer: request times, neutral answers of a
// closed client, the forwarding gates, and every receive slot against the listener operation it
// must reach (sessions bound by hand to a channel, slots called as an analyzer would).
// kestrom-test: threaded
#include "support/AdminClientTestKit.h"
#include "support/ByteVectors.h"

#include "DeviceClient/Marlix_AdminClient.h"
#include "DeviceClient/Marlix_AdminClientFacade.h"
#include "DeviceConfig/ConfigurationModifyResult.h"
#include "DeviceConfig/ConfigurationSet.h"
#include "DeviceConfig/ZelDeviceInfo.h"
#include "DeviceConfig/ZelRegistryTree.h"
#include "DeviceModel/LegacySetup/ExtraInfo.h"
#include "DeviceModel/ZelRemoteStatus_VideoServer.h"
#include "DeviceModel/ZelUPnPPortInquiry.h"
#include "DeviceModel/ZelUPnPPortSet.h"
#include "ZelFoundation/ZelMutexGuard.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <ctime>
#include <functional>

using namespace Tavo;
using namespace KestromTest;

namespace {

// The channel bound by hand, so every listener call below reports site 2 first.
constexpr i32 kSite = 2;
// kHandle + 1 is never bound and stands for a handle the facade does not know.
constexpr i32 kHandle = 4242;
// Channels are 0 to 3, so 4 is the first site past them.
constexpr i32 kMaxSessions = 4;

// A facade whose channels can be given a handle without a network session.
class BoundFacade : public Marlix_AdminClientFacade {
public:
    using Marlix_AdminClientFacade::Marlix_AdminClientFacade;

    // Under the facade mutex, stores the channel's handle and lets the repository map the handle
    // back to the channel. These are the two lookups the slots need without a real session.
    void bind(i32 channel, i32 handle)
    {
        ZelMutexGuard guard(&mutex());
        _handleMap.add(channel, handle);
        repositoryManager().setKey(handle, channel);
    }
    // A new session takes the channel.
    void rebind(i32 channel, i32 handle)
    {
        ZelMutexGuard guard(&mutex());
        _handleMap.remove(channel);
        _handleMap.add(channel, handle);
        repositoryManager().setKey(handle, channel);
    }
};

class BoundClient : public Marlix_AdminClient {
public:
    // The static_cast holds because this class's createFacade always makes a BoundFacade.
    BoundFacade& bound() { return *static_cast<BoundFacade*>(facade()); }

protected:
    // Overrides the client's facade factory so its facade is a BoundFacade.
    std::unique_ptr<Marlix_AdminClientFacade> createFacade(i32 maxSessions, i32 idleTimeoutMs) override
    {
        return std::make_unique<BoundFacade>(this, maxSessions, idleTimeoutMs);
    }
};

// Runs each test with TZ set to UTC because requestTime packs local time. The earlier TZ, or its
// absence, is restored afterwards.
class UtcZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        _saved = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        if (_saved)
            setenv("TZ", _saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::optional<std::string> _saved;
};

using RequestTimeTest = UtcZone;

TEST_F(RequestTimeTest, TimesPackAsTheDeviceReadsThem)
{
    struct Row {
        const char* name;
        std::time_t t;
        std::optional<u32> expected;
    };
    const Row rows[] = {
        {"-1 passes as all bits set", -1, 0xFFFFFFFFu},
        {"0 stays 0", 0, 0u},
        // 2024-03-15 10:20:30: year 24, month 3, day 15, 10 h, 20 min, 30 s.
        {"a fixed local time", 1710498030, 0x79453CD8u},
        // 1999-12-31 23:59:59: year field 63.
        {"last second of 1999", 946684799, 0xEFBBFF3Fu},
        // 1970-01-01 00:00:01: year field (1970 - 2000) mod 64 = 34, month 1, day 1.
        {"first second after the epoch", 1, 0x04000462u},
        {"a negative time other than -1", -2, std::nullopt},
        // 2034-01-01 00:00:00 would read back as 1970.
        {"a year past 2033", 2019686400, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // For the fixed time: 0x18 + 0xC0 + 0x3C00 + 0x50000 + 0x1400000 + 0x78000000 = 0x79453CD8
        // (year, month, day, hour, minute, second). nullopt means requestTime refuses the time.
        EXPECT_EQ(Marlix_AdminClientFacade::requestTime(row.t), row.expected);
    }
}

// Each request answers false, -1, null or empty, and disconnect does nothing. This holds both
// before the first open and after close, and the listener hears nothing throughout.
TEST(AdminClientNeutral, EveryOperationAnswersNeutrallyBeforeOpenAndAfterClose)
{
    RecordingAdminListener listener;
    Marlix_AdminClient client;
    client.setListener(&listener);
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        RemoteSiteInfo site;
        site._host = u"127.0.0.1";
        site._adminPort = 1;
        SystemLogRecord s;
        EventLogRecord e;
        const u16 types[] = {1};
        EXPECT_FALSE(client.isOpen());
        EXPECT_EQ(client.connect(site, 7), -1);
        EXPECT_FALSE(client.requestStatus(0));
        EXPECT_FALSE(client.requestSystemLog(0, 0, 0, 0, 1, 0));
        EXPECT_FALSE(client.requestEventLog(0, 0, 0, 0, 1, 0, types, 1));
        EXPECT_FALSE(client.getSystemLogRecord(0, 0, s));
        EXPECT_FALSE(client.getEventLogRecord(0, 0, e));
        EXPECT_EQ(client.remoteStatus(0), nullptr);
        EXPECT_EQ(client.productInfo(0), nullptr);
        EXPECT_EQ(client.peerRemoteStatus(0), nullptr);
        EXPECT_FALSE(client.deviceVersionInfo(0).has_value());
        EXPECT_FALSE(client.peerNetworkInfo(0).has_value());
        EXPECT_FALSE(client.connectInfoOf(0).has_value());
        EXPECT_FALSE(client.siteInfo(0).has_value());
        client.disconnect(0);
    };
    check("before open");
    // Opened with no callback channels; only the open-then-close transition matters here.
    ASSERT_TRUE(client.open(kMaxSessions, 0, 8201, nullptr, VersionInfo::programVersion(), 5000));
    ASSERT_TRUE(client.isOpen());
    client.close();
    check("after close");
    EXPECT_TRUE(listener.calls().empty());
}

TEST(AdminClientForwarding, EventsReachTheListenerOnlyWhileTheirFacadeIsOpen)
{
    RecordingAdminListener listener;
    Marlix_AdminClient client;
    client.setListener(&listener);
    VersionInfo next;
    const VersionInfo current = VersionInfo::programVersion();

    // Fires every forwarded event for session 1 and returns askReconnect's answer, so each phase
    // checks both which events arrive and whether a reconnect is granted.
    auto fire = [&] {
        client.onPacket129(1);
        client.notifyDisconnected(1, 5, 9);
        client.onStatusExtension(1);
        client.onCallbackEvent0(1);
        client.onCallbackEvent1(1);
        client.onCallbackEvent2(1);
        return client.askReconnect(1, current, next);
    };

    // Closed: only the status extension passes, and nobody is asked to reconnect.
    EXPECT_FALSE(fire());
    EXPECT_EQ(listener.calls(), (std::vector<std::string> {"onStatusExtension(1)"}));

    listener.clear();
    ASSERT_TRUE(client.open(kMaxSessions, 0, 8201, nullptr, VersionInfo::programVersion(), 5000));
    // Once open, the reconnect question reaches the listener and is recorded, yet fire still
    // returns false.
    EXPECT_FALSE(fire());
    // No callback server was asked for: its three events stay away.
    EXPECT_EQ(listener.calls(),
        (std::vector<std::string> {"onPacket129(1)", "onDisconnected(1,5,9)", "onStatusExtension(1)",
            "shouldReconnect(1,6,22000)"}));

    // With a callback server listening, its three events pass.
    client.close();
    client.setCallbackBindAddress(htonl(INADDR_LOOPBACK));
    // Two callback channels with port 0, which leaves the listening port to the system.
    ASSERT_TRUE(client.open(kMaxSessions, 2, 0, nullptr, VersionInfo::programVersion(), 5000));
    ASSERT_NE(client.callbackServer(), nullptr);
    listener.clear();
    fire();
    // Only the callback events are counted; the other events were checked above.
    EXPECT_EQ(listener.count("onCallbackEvent"), 3u);

    // No listener: dropped, and askReconnect answers false without one.
    client.setListener(nullptr);
    listener.clear();
    EXPECT_FALSE(fire());
    client.setListener(&listener);

    // Closed: the callback server stopped with the client.
    client.close();
    EXPECT_EQ(client.callbackServer(), nullptr);
    listener.clear();
    fire();
    // After close the callback events are blocked again, like everything except the status
    // extension.
    EXPECT_EQ(listener.calls(), (std::vector<std::string> {"onStatusExtension(1)"}));
}

TEST(AdminClientForwarding, TransferProgressIsAPercentageOfTheTotal)
{
    RecordingAdminListener listener;
    Marlix_AdminClient client;
    client.setListener(&listener);
    ASSERT_TRUE(client.open(kMaxSessions, 0, 8201, nullptr, VersionInfo::programVersion(), 5000));
    // 3 of 4 gives 3 × 100 / 4 = 75.
    client.onTransferProgress(1, 3, 4);
    // 30,000,000 × 100 does not fit 32 bits.
    client.onTransferProgress(1, 30000000, 60000000);
    // A zero total produces no progress call: the expected list holds only two.
    client.onTransferProgress(1, 5, 0);
    // These three calls all arrive as onFileTransferState, with states 1, 2 and 4 in that order.
    client.onReceivedFileComplete(1, 5000);
    client.onFileTransferState246(1);
    client.onFileTransferState(1, 4);
    EXPECT_EQ(listener.calls(),
        (std::vector<std::string> {"onTransferProgress(1,75)", "onTransferProgress(1,50)",
            "onFileTransferState(1,1)", "onFileTransferState(1,2)", "onFileTransferState(1,4)"}));
}

TEST(AdminClientFacadeSites, InvalidSitesGetNeutralAnswers)
{
    Marlix_AdminClient client;
    ASSERT_TRUE(client.open(kMaxSessions, 0, 8201, nullptr, VersionInfo::programVersion(), 5000));
    Marlix_AdminClientFacade& facade = *client.facade();
    SystemLogRecord record;
    // -1, one past the channels, and a channel without a session.
    for (i32 site : {-1, kMaxSessions, 1}) {
        SCOPED_TRACE(site);
        EXPECT_FALSE(facade.requestStatus(site));
        EXPECT_FALSE(facade.requestLogInfo(site, 1));
        EXPECT_FALSE(facade.requestSystemLog(site, 0, 0, 0, 1, 0));
        EXPECT_FALSE(facade.requestEventLog(site, 0, 0, 0, 1, 0, nullptr, 0));
        EXPECT_FALSE(facade.getSystemLogRecord(site, 0, record));
        EXPECT_FALSE(facade.isConnected(site));
        EXPECT_FALSE(facade.isClosing(site));
        // An unknown site counts as closed, neither connected nor closing.
        EXPECT_TRUE(facade.isClosed(site));
        EXPECT_EQ(facade.remoteStatus(site), nullptr);
        EXPECT_EQ(facade.logFormatOf(site), -1);
        const VersionInfo own = facade.deviceVersionInfo(site);
        EXPECT_EQ(own._type, -2);
        EXPECT_EQ(own._model, 0);
        EXPECT_EQ(own._version, ZelString(u"0000"));
        EXPECT_EQ(own._oem, 0);
        facade.disconnect(site);
    }
}

// Opens a client whose facade has kSite bound to kHandle, so the slots can be driven directly with
// that handle.
class AdminSlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        client.setListener(&listener);
        ASSERT_TRUE(client.open(kMaxSessions, 0, 8201, nullptr, VersionInfo::programVersion(), 5000));
        client.bound().bind(kSite, kHandle);
    }

    BoundFacade& facade() { return client.bound(); }

    // Declared before the client, so it is destroyed after it and outlives the client's pointer to
    // it.
    RecordingAdminListener listener;
    BoundClient client;
};

// System-log reply: first 3, count 2, then two 40-byte records.
Bytes systemLogReply()
{
    // Each system record is 40 bytes: a u32 packed time, a u32 type and 32 text bytes. The first
    // text is "boot" padded with zeros; the second is 32 'x' with no terminator. The second time
    // is the first plus 1 << 15, one hour later. The total is 8 + 2 × 40 = 88 bytes.
    return cat({le32(3), le32(2), le32(0x79453CD8), le32(7), {'b', 'o', 'o', 't'}, Bytes(28, 0),
        le32(0x7945BCD8), le32(9), Bytes(32, 'x')});
}

// Event-log reply: first 0, count 1, one 37-byte record.
Bytes eventLogReply()
{
    // The record is a u32 time, one type byte (5) and 32 text bytes, "motion" plus 26 zeros,
    // giving 4 + 1 + 32 = 37. The whole reply is 8 + 37 = 45 bytes.
    return cat({le32(0), le32(1), le32(0x03253CD8), {5}, {'m', 'o', 't', 'i', 'o', 'n'}, Bytes(26, 0)});
}

// Each row names a slot, calls it as an analyzer would and lists the listener calls it must
// produce. Site 2 comes from the kHandle-to-kSite binding, not from the handle value.
TEST_F(AdminSlotTest, EverySlotReachesItsListenerOperationWithTheSiteFirst)
{
    using Slot = std::function<void(BoundFacade&, i32)>;
    const Bytes reply102 = hex("01 02 03");
    const Bytes logInfo = hex("0A 0B 0C 0D 0E");
    const Bytes reply137 = cat({le32(0), le32(16), le32(0), le32(1000)});
    const Bytes systemLog = systemLogReply();
    const Bytes eventLog = eventLogReply();
    const u32 value136 = 77;
    const u32 values134[3] = {1, 2, 3};
    std::vector<Record281> records281(2);
    // This 0x41 is what row 86 expects the listener to report, as 65.
    records281[0].values1[0] = 0x41;
    struct Row {
        const char* name;
        Slot slot;
        std::vector<std::string> expected;
    };
    // Lambdas that capture by reference use the buffers declared above, which live until the loop
    // ends.
    const Row rows[] = {
        {"21", [](BoundFacade& f, i32 h) { f.onReceive129(h); }, {"onPacket129(2)"}},
        {"22", [&](BoundFacade& f, i32 h) { f.onReceive134(h, values134); }, {"onPacket134(2)"}},
        {"23",
            [](BoundFacade& f, i32 h) {
                ConfigurationSet set;
                f.onReceiveConfiguration(h, set);
            },
            {"onConfiguration(2)"}},
        {"24",
            [](BoundFacade& f, i32 h) {
                ConfigurationModifyResult result;
                f.onReceiveConfigurationModifyResult(h, result);
            },
            {"onConfigurationModifyResult(2)"}},
        {"26",
            [](BoundFacade& f, i32 h) {
                f.onResponseFileList(h, u"d", {u"a", u"b"}, 3, nullptr);
            },
            {"onFileList(2,2,3)"}},
        {"28", [](BoundFacade& f, i32 h) { f.onFileError(h, u"d", 103, 4, nullptr); },
            {"onFileError(2,103,4)"}},
        {"30", [](BoundFacade& f, i32 h) { f.onResponseDeleteFileResult(h, u"d", 1, 0, nullptr); },
            {"onDeleteFileResult(2,1,0)"}},
        {"31", [](BoundFacade& f, i32 h) { f.onReceive253(h, 5, 6, nullptr); }, {"onPacket253(2,5,6,0)"}},
        {"32", [](BoundFacade& f, i32 h) { f.onReceive255(h, 5, 6); }, {"onPacket255(2,5,6)"}},
        {"33", [](BoundFacade& f, i32 h) { f.onReceive257(h, 9); }, {"onPacket257(2,9)"}},
        {"34", [](BoundFacade& f, i32 h) { f.onReceive265(h, 10); }, {"onPacket265(2,10)"}},
        {"37", [](BoundFacade& f, i32 h) { f.onReceive321(h, 4, {}, {}); }, {"onPacket321(2,4,0,0)"}},
        {"44",
            [](BoundFacade& f, i32 h) {
                f.onReceiveStatus(h, std::make_shared<ZelRemoteStatus_VideoServer>(nullptr));
            },
            {"onRemoteStatus(2)"}},
        {"46", [&](BoundFacade& f, i32 h) { f.onReceive102(h, reply102.data(), 3); }, {"onPacket102(2)"}},
        {"47", [&](BoundFacade& f, i32 h) { f.onReceiveLogInfo(h, logInfo.data(), 5); }, {"onLogInfo(2,5)"}},
        {"50", [&](BoundFacade& f, i32 h) { f.onReceive136(h, &value136, 0); }, {"onPacket136(2,0)"}},
        {"51", [&](BoundFacade& f, i32 h) { f.onReceive137(h, reply137.data(), 16); }, {"onPacket137(2)"}},
        {"52", [](BoundFacade& f, i32 h) { f.onReceive138(h, 1); }, {"onPacket138(2,1)"}},
        {"53", [](BoundFacade& f, i32 h) { f.onReceive127(h); }, {"onPacket127(2)"}},
        {"54",
            [&](BoundFacade& f, i32 h) {
                // The listener gets the reply's first index 3 and count 2.
                f.onReceiveSystemLog(h, systemLog.data(), static_cast<u32>(systemLog.size()));
            },
            {"onSystemLogs(2,3,2)"}},
        {"56",
            [&](BoundFacade& f, i32 h) {
                // The listener gets the reply's first index 0 and count 1.
                f.onReceiveEventLog(h, eventLog.data(), static_cast<u32>(eventLog.size()));
            },
            {"onEventLogs(2,0,1)"}},
        {"58", [](BoundFacade& f, i32 h) { f.onReceive125(h); }, {"onNotice(2,21)"}},
        {"59", [](BoundFacade& f, i32 h) { f.onReceive1205(h); }, {"onNotice(2,20)"}},
        {"60", [](BoundFacade& f, i32 h) { f.onReceive126(h); }, {"onPacket126(2)"}},
        {"61", [](BoundFacade& f, i32 h) { f.onReceive124(h); }, {"onNotice(2,22)"}},
        {"62",
            [](BoundFacade& f, i32 h) {
                LegacySetup::ExtraInfo extra;
                f.onReceive149(h, true, -3, extra);
            },
            {"onPacket149(2,1,-3)"}},
        {"63",
            [](BoundFacade& f, i32 h) {
                ZelRegistryTree a(0), b(1);
                f.onReceiveRegistryTree(h, a, b);
            },
            {"onRegistryTree(2)"}},
        {"64", [](BoundFacade& f, i32 h) { f.onSlot64(h, 11); }, {"onSlot22(2,11)"}},
        {"65", [](BoundFacade& f, i32 h) { f.onStatusUpdated(h); }, {"onStatusUpdated(2)"}},
        {"66", [](BoundFacade& f, i32 h) { f.onSlot66(h, 12); }, {"onSlot24(2,12)"}},
        {"75 not last",
            [](BoundFacade& f, i32 h) {
                // A part whose first byte is '0' produces no listener call. Only the part starting
                // with '1' reports.
                f.onReceive141(h, Bytes {'0', 1, 2}.data(), 3);
            },
            {}},
        {"75 last",
            [](BoundFacade& f, i32 h) {
                f.onReceive141(h, Bytes {'1', 3}.data(), 2);
            },
            {"onPacket141(2,3)"}},
        {"76", [](BoundFacade& f, i32 h) { f.onReceive144(h, 13, 14); }, {"onPacket144(2,13,14)"}},
        {"77", [](BoundFacade& f, i32 h) { f.onReceiveStatusExtension(h); }, {"onStatusExtension(2)"}},
        {"79", [](BoundFacade& f, i32 h) { f.onReceive251(h, 15, 16); }, {"onPacket251(2,15,16)"}},
        {"83", [](BoundFacade& f, i32 h) { f.onReceive246(h); }, {"onFileTransferState(2,2)"}},
        {"84", [](BoundFacade& f, i32 h) { f.onReceive269(h, 17); }, {"onPacket269(2,17)"}},
        {"85", [](BoundFacade& f, i32 h) { f.onReceive291(h, 18); }, {"onPacket291(2,18)"}},
        {"86", [&](BoundFacade& f, i32 h) { f.onReceive281(h, 2, records281); }, {"onPacket281(2,2,65)"}},
        {"87", [](BoundFacade& f, i32 h) { f.onReceive147(h, 19); }, {"onPacket147(2,19)"}},
        {"88", [](BoundFacade& f, i32 h) { f.onReceive315(h, 20); }, {"onPacket315(2,20)"}},
        {"89",
            [](BoundFacade& f, i32 h) {
                ZelDeviceInfo info;
                f.onReceiveDeviceInfo(h, info);
            },
            {"onDeviceInfo(2)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("slot ") + row.name);
        listener.clear();
        // Each slot runs twice: once on the bound handle, then on the unknown kHandle + 1.
        row.slot(facade(), kHandle);
        EXPECT_EQ(listener.calls(), row.expected);
        // A handle without a repository or channel stores and reports nothing.
        listener.clear();
        row.slot(facade(), kHandle + 1);
        EXPECT_TRUE(listener.calls().empty());
    }
}

// Replies fed in through the handle are read back through the client by site number.
TEST_F(AdminSlotTest, StoredRepliesAreReadBackThroughTheSite)
{
    const Bytes systemLog = systemLogReply();
    facade().onReceiveSystemLog(kHandle, systemLog.data(), static_cast<u32>(systemLog.size()));
    SystemLogRecord s;
    // Index 1 is the second record. Its text is compared over all 32 bytes because it has no
    // terminating zero.
    ASSERT_TRUE(client.getSystemLogRecord(kSite, 1, s));
    EXPECT_EQ(s.time, 0x7945BCD8u);
    EXPECT_EQ(s.logType, 9u);
    EXPECT_EQ(std::string(s.text, 32), std::string(32, 'x'));
    ASSERT_TRUE(client.getSystemLogRecord(kSite, 0, s));
    // Index 0 is the first record; its zero padding ends the C string after "boot".
    EXPECT_EQ(std::string(s.text), "boot");

    const Bytes eventLog = eventLogReply();
    facade().onReceiveEventLog(kHandle, eventLog.data(), static_cast<u32>(eventLog.size()));
    EventLogRecord e;
    ASSERT_TRUE(client.getEventLogRecord(kSite, 0, e));
    EXPECT_EQ(e.time, 0x03253CD8u);
    EXPECT_EQ(e.eventType, 5);
    EXPECT_EQ(std::string(e.text), "motion");

    // Once the session has ended, its records are no longer handed out.
    facade().onSessionClosed(kHandle, 1, 0);
    EXPECT_FALSE(client.getSystemLogRecord(kSite, 0, s));
    EXPECT_FALSE(client.getEventLogRecord(kSite, 0, e));
    EXPECT_EQ(listener.calls().back(), "onDisconnected(2,1,0)");
    // Binds the channel again so the overcount below reaches a live session.
    facade().rebind(kSite, kHandle);

    // A count beyond the records present ends the session: the slot throws to its caller.
    const Bytes overcount = cat({le32(0), le32(3), Bytes(40, 0)});
    EXPECT_ANY_THROW(
        facade().onReceiveSystemLog(kHandle, overcount.data(), static_cast<u32>(overcount.size())));
}

// The first payload byte marks the part: 0 for a middle part of a system log, 1 for its last part.
TEST_F(AdminSlotTest, PartsReportBeforeTheirAcknowledgementIsSent)
{
    // No network session holds the handle's channel: the acknowledgement cannot be sent and the
    // slot throws on, after the part is stored and the listener told.
    const Bytes middle {0x00, 1, 2, 3, 4, 5};
    EXPECT_ANY_THROW(facade().onReceiveSystemLogPart(kHandle, middle.data(), 6, 0));
    EXPECT_EQ(listener.calls(), (std::vector<std::string> {"onSystemLogProgress(2,0)"}));
    listener.clear();
    const Bytes last {0x01, 6, 7, 8, 9, 10};
    // Not wrapped in EXPECT_ANY_THROW: the last system-log part returns normally even without a
    // session.
    facade().onReceiveSystemLogPart(kHandle, last.data(), 6, 0);
    // Data bytes 5 + 5, reported as the total plus one.
    EXPECT_EQ(listener.calls(), (std::vector<std::string> {"onLogInfo(2,11)"}));

    listener.clear();
    const Bytes eventLast {'1', 1, 2, 3};
    // Event-log parts mark the last part with the character '1', and the listener gets 4, the
    // length passed.
    EXPECT_ANY_THROW(facade().onReceiveEventLogPart(kHandle, eventLast.data(), 4, 0));
    EXPECT_EQ(listener.calls(), (std::vector<std::string> {"onEventLogComplete(2,4)"}));

    listener.clear();
    // A registry part marked '1' and a debug-log part marked '2' report their lengths without
    // throwing.
    facade().onReceiveRegistryPart(kHandle, Bytes {'1', 1}.data(), 2);
    facade().onReceiveDebugLogPart(kHandle, Bytes {'2', 1, 2}.data(), 3);
    EXPECT_EQ(
        listener.calls(), (std::vector<std::string> {"onRegistryProgress(2,2)", "onDebugLogProgress(2,3)"}));
    listener.clear();
    // Parts marked '0' throw before any listener call.
    EXPECT_ANY_THROW(facade().onReceiveRegistryPart(kHandle, Bytes {'0', 1}.data(), 2));
    EXPECT_ANY_THROW(facade().onReceiveDebugLogPart(kHandle, Bytes {'0', 1}.data(), 2));
    EXPECT_TRUE(listener.calls().empty());
}

// Both status slots stop early, one for an unknown handle and one for a layout it cannot convert,
// and neither may leave the status mutex locked.
TEST_F(AdminSlotTest, StatusSlotsLeaveTheStatusMutexFree)
{
    // A status for a handle without repository.
    facade().onReceiveStatus(kHandle + 1, std::make_shared<ZelRemoteStatus_VideoServer>(nullptr));
    // A legacy status of a device whose layout the conversion does not know.
    const Bytes legacy(424, 0);
    facade().onReceiveLegacyStatus(kHandle, legacy.data(), static_cast<u32>(legacy.size()));
    EXPECT_TRUE(listener.calls().empty());
    // Held here, free on another thread: nobody left it locked.
    std::thread other([&] { ZelMutexGuard guard(&facade().statusMutex()); });
    other.join();
    // No session is connected on the bound channel: no status is handed out.
    EXPECT_EQ(client.remoteStatus(kSite), nullptr);
}

// The records are stored before onSystemLogs is called, so the hook can fetch record 1 (type 9)
// for the same site during the call.
TEST_F(AdminSlotTest, ListenerMayReadTheStoredRecordsFromInsideTheCall)
{
    SystemLogRecord seen;
    bool read = false;
    listener.onSystemLogsHook = [&](i32 site, u32, u32) { read = client.getSystemLogRecord(site, 1, seen); };
    const Bytes systemLog = systemLogReply();
    facade().onReceiveSystemLog(kHandle, systemLog.data(), static_cast<u32>(systemLog.size()));
    EXPECT_TRUE(read);
    EXPECT_EQ(seen.logType, 9u);
}

} // namespace

namespace {

TEST_F(AdminSlotTest, AReconnectThatCannotStartReportsTheRefusal)
{
    // The channel still holds a handle: the new session cannot start on it.
    facade().repositoryManager().find(kHandle)->setUserData(9);
    ASSERT_TRUE(facade().reserveChannel(kSite));
    // With the handle still on the channel, reconnect reports onDisconnected for site 2 with the
    // stored user data 9. It also drops both the reservation and the repository key.
    facade().reconnect(kSite, nullptr);
    EXPECT_EQ(listener.calls(), (std::vector<std::string> {"onDisconnected(2,3,9)"}));
    // The reservation and the key went with it.
    EXPECT_TRUE(facade().reserveChannel(kSite));
    EXPECT_EQ(facade().repositoryManager().find(kHandle), nullptr);
}

} // namespace
