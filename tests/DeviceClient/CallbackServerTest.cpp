// The callback server: event records from the device packets with patterned payloads, placed by
// hand from the record layout; hostile lengths; archived events; the 100-slot queue; and a device
// that connects over loopback, logs in and has its events queued and notified on the callback
// dispatcher thread.
// kestrom-test: threaded
#include "support/DeviceClientTestKit.h"
#include "support/SimRawClient.h"
#include "support/ThreadWaits.h"

#include "DeviceClient/CallbackServerFacade.h"
#include "DeviceClient/CallbackServerPacketAnalyzer.h"
#include "DeviceClient/LegacyEventCode.h"
#include "DeviceClient/MalformedPacketException.h"
#include "DeviceClient/Marlix_CallbackServerFacade.h"
#include "DeviceClient/Queue.h"
#include "DeviceModel/ZelEvent.h"
#include "DeviceModel/ZelProductInfo_Orvath_Client.h"
#include "Quarn/Ostrel/LoginCredentials.h"
#include "Quarn/Ostrel/ServerNetworkInfo.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelPackedTime.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <mutex>
#include <pthread.h>

using namespace Tavo;
using namespace KestromTest;
using Tavo::test::SimRawClient;

namespace {

// Connection handle passed to every analyze and queueEvent call in this file. No session with this
// handle is open, which is why the notifications in FullQueueDropsWithoutNotice carry site -1.
constexpr i32 kHandle = 1000;

// Never zero, different for neighbouring bytes.
u8 pattern(std::size_t i)
{
    // The values run 1 to 255 and repeat every 255 bytes: pattern(0) is 1, pattern(254) is 255 and
    // pattern(255) is 1 again. A zero in a record therefore never comes from the payload, and
    // every payload byte can be told from its neighbours.
    return static_cast<u8>(i % 255 + 1);
}

Bytes patterned(std::size_t length)
{
    // The payload is sized up front, so only the loop below writes its values.
    Bytes out(length);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = pattern(i);
    return out;
}

// The record bytes the layout gives, written slot by slot from the tables.
struct Expected {
    // The image starts as 340 zero bytes, the size recordBytes takes from sizeof
    // EVENT_INFO_COMMON. Any slot a case does not fill must also be zero in the analyzer's record
    // for the comparison to pass.
    Bytes bytes = Bytes(340, 0);
    // payload[from, from + count) at record offset to.
    Expected& place(const Bytes& payload, std::size_t from, std::size_t count, std::size_t to)
    {
        // For example, place(p, 100, 20, 116) puts payload bytes 100 to 119 at record offsets 116
        // to 135. Each helper returns *this so that the case lambdas can chain calls.
        for (std::size_t i = 0; i < count; ++i)
            bytes[to + i] = payload[from + i];
        return *this;
    }
    Expected& u32At(std::size_t offset, u32 value)
    {
        // Writes the value low byte first. For example, 1u << 17 (0x00020000) written at offset 16
        // gives the bytes 00 00 02 00 at offsets 16 to 19.
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<u8>(value >> (8 * i));
        return *this;
    }
    Expected& textAt(std::size_t offset, const char* text)
    {
        std::memcpy(bytes.data() + offset, text, std::strlen(text));
        return *this;
    }
};

Bytes recordBytes(const EVENT_INFO_COMMON& record)
{
    // Takes the record's raw bytes, padding included, so that whole-record comparisons also catch
    // stray writes into gaps.
    return Bytes(record.bytes(), record.bytes() + sizeof record);
}

// Keeps what the analyzer hands over; the sender's address is fixed.
class RecordingCallbackFacade : public CallbackServerFacade {
public:
    // The base constructor gets fixed arguments, and none of the tests below starts this facade.
    // It only receives what the analyzer passes to its overrides.
    RecordingCallbackFacade()
        : CallbackServerFacade(1, 0, nullptr, 30000)
    {
    }
    // The destructor calls the base close before the recorded vectors go away.
    ~RecordingCallbackFacade() override { close(); }

    // Holds a copy of each record passed to queueEvent, in call order; the analyzer's pointer is
    // not kept.
    std::vector<EVENT_INFO_COMMON> records;
    // Holds one text line for each 5202 or 133 packet, in arrival order.
    std::vector<std::string> other;

    const ZelProductInfo* ownProductInfo() override { return nullptr; }
    const ServerNetworkInfo* serverNetworkInfo() override { return nullptr; }
    ZelString peerAddressText(i32) override { return u"127.0.0.1"; }
    void queueEvent(i32, const EVENT_INFO_COMMON* record) override { records.push_back(*record); }
    void onReceive5202(i32, ZelArchive& archive) override
    {
        // value starts at 0 before the read of item 1. The 5202 test writes 42 there and expects
        // the text "5202 42".
        u32 value = 0;
        archive.readUInt32(1, value);
        other.push_back("5202 " + std::to_string(value));
    }
    void onReceive133(i32) override { other.push_back("133"); }
};

// A 5201 payload: the event, the name, the extra bytes.
std::unique_ptr<Packet> archivedEvent(const ZelEvent& event, const ZelString& name, const Bytes& extra)
{
    // Builds a 5201 payload as a device would send it. Items 1 to 3 are the event, the site name
    // and the raw extra bytes, and finish is called only after all three are written.
    auto packet = std::make_unique<Packet>();
    packet->begin(5201, Packet::PTYPE_NEW);
    ZelArchive archive;
    archive.attach(*packet, true);
    archive.writeObject(1, event);
    archive.writeObject(2, name);
    archive.writeUInt8Array(3, extra.data(), static_cast<u32>(extra.size()));
    packet->finish(false);
    return packet;
}

} // namespace

TEST(CallbackServerRecords, DevicePacketsLandWhereTheLayoutSays)
{
    // Each case has a packet type, a payload length, and a function that turns the patterned
    // payload into the expected 340-byte record. The address at 300 is added by the loop for every
    // case.
    struct Case {
        const char* name;
        u16 type;
        std::size_t length;
        std::function<Expected(const Bytes&)> expected;
    };
    const Case cases[] = {
        {"104 at 120", 104, 120,
            [](const Bytes& p) {
                // With 120 bytes, payload 0 to 99 lands at 0, and payload 100 to 119 skips to 116,
                // leaving 100 to 115 zero. The word at 296 is 0 for types 104 and 2203, 1 for 139
                // and 2 for 99.
                return Expected().place(p, 0, 100, 0).place(p, 100, 20, 116).u32At(296, 0);
            }},
        {"2203 at 120", 2203, 120,
            [](const Bytes& p) {
                return Expected().place(p, 0, 100, 0).place(p, 100, 20, 116).u32At(296, 0);
            }},
        {"104 at 136", 104, 136, [](const Bytes& p) { return Expected().place(p, 0, 136, 0); }},
        {"104 at 142", 104, 142,
            [](const Bytes& p) { return Expected().place(p, 0, 136, 0).place(p, 136, 6, 332); }},
        {"139 at 184", 139, 184,
            [](const Bytes& p) {
                // For 139 at 184 bytes, the 64 bytes after the first 120 (184 = 120 + 64) land at
                // 232. At 200 bytes the first 136 are contiguous, and the same 64 follow (200 =
                // 136 + 64).
                return Expected()
                    .place(p, 0, 100, 0)
                    .place(p, 100, 20, 116)
                    .place(p, 120, 64, 232)
                    .u32At(296, 1);
            }},
        {"139 at 200", 139, 200,
            [](const Bytes& p) {
                return Expected().place(p, 0, 136, 0).place(p, 136, 64, 232).u32At(296, 1);
            }},
        {"139 at 206", 139, 206,
            [](const Bytes& p) {
                return Expected()
                    .place(p, 0, 136, 0)
                    .place(p, 136, 64, 232)
                    .place(p, 200, 6, 332)
                    .u32At(296, 1);
            }},
        // Channel word at 16 is 11 12 13 14: 0x14131211 mod 32 = 17.
        {"99 at 120", 99, 120,
            [](const Bytes& p) {
                // Payload bytes 16 to 19 are still copied to record offsets 16 to 19 by the first
                // place call. u32At then writes the single channel bit over them, so the mask
                // replaces them.
                return Expected()
                    .place(p, 0, 100, 0)
                    .place(p, 100, 20, 116)
                    .u32At(16, 1u << 17)
                    .u32At(296, 2);
            }},
        {"99 at 152", 99, 152,
            [](const Bytes& p) {
                // The 32 bytes after the first 120 (152 = 120 + 32) go to offset 200, where the
                // oversized 99 in HostileLengths also starts.
                return Expected()
                    .place(p, 0, 100, 0)
                    .place(p, 100, 20, 116)
                    .place(p, 120, 32, 200)
                    .u32At(16, 1u << 17)
                    .u32At(296, 2);
            }},
    };
    // One analyzer serves every case. A fresh facade per case keeps records empty before each
    // analyze.
    CallbackServerPacketAnalyzer analyzer;
    for (const Case& c : cases) {
        const Bytes payload = patterned(c.length);
        RecordingCallbackFacade facade;
        // analyze must return true and queue exactly one record. A second record or none would
        // make records[0] meaningless.
        ASSERT_TRUE(analyzer.analyze(kHandle, *makePacket(c.type, payload), facade)) << c.name;
        ASSERT_EQ(facade.records.size(), 1u) << c.name;
        Expected expected = c.expected(payload);
        expected.textAt(300, "127.0.0.1");
        EXPECT_EQ(recordBytes(facade.records[0]), expected.bytes) << c.name;
    }
}

TEST(CallbackServerRecords, ChannelWordOfPacket99IsTakenModulo32)
{
    CallbackServerPacketAnalyzer analyzer;
    // A zero payload with only byte 16 set makes the little-endian channel word equal to word.
    // Both 3 and 35 give bit 3, because 35 mod 32 = 3, so the mask is 1 << 3 = 8.
    for (u32 word : {3u, 35u}) {
        Bytes payload(120, 0);
        payload[16] = static_cast<u8>(word);
        RecordingCallbackFacade facade;
        analyzer.analyze(kHandle, *makePacket(99, payload), facade);
        ASSERT_EQ(facade.records.size(), 1u);
        EXPECT_EQ(facade.records[0].channelMask, 8u) << word;
    }
}

TEST(CallbackServerRecords, HostileLengths)
{
    struct Case {
        u16 type;
        std::size_t length;
        // 0: refused; else the record's last payload-filled offset + 1 in the device area.
        bool refused;
        // copiedUpTo is checked only for type 104. For example, length 139 copies just 136 bytes
        // into the 0 to 135 area.
        std::size_t copiedUpTo;
    };
    const Case cases[] = {
        {104, 0, true, 0},
        {104, 119, true, 0},
        {139, 119, true, 0},
        {99, 119, true, 0},
        // In-between lengths copy only what arrived.
        {104, 121, false, 121},
        {104, 135, false, 135},
        {104, 139, false, 136},
        {139, 150, false, 120},
        {139, 190, false, 136},
        {139, 203, false, 136},
    };
    CallbackServerPacketAnalyzer analyzer;
    // A long packet first, so the reused buffer holds bytes past every short payload.
    Packet packet;
    // The 600 bytes of 0xEE stay in the reused buffer past each shorter payload. A 0xEE in a
    // record therefore means the analyzer read beyond the payload length. pattern gives 0xEE only
    // at index 237 mod 255, and every payload here is shorter than that.
    fillPacket(packet, 104, Bytes(600, 0xEE));
    for (const Case& c : cases) {
        const Bytes payload = patterned(c.length);
        // fillPacket rewrites the same Packet, so only the payload length separates fresh bytes
        // from the leftover 0xEE.
        fillPacket(packet, c.type, payload);
        RecordingCallbackFacade facade;
        if (c.refused) {
            // A refused packet must throw MalformedPacketException and must also leave no record
            // queued.
            EXPECT_THROW(analyzer.analyze(kHandle, packet, facade), MalformedPacketException) << c.length;
            EXPECT_TRUE(facade.records.empty());
            continue;
        }
        ASSERT_TRUE(analyzer.analyze(kHandle, packet, facade)) << c.type << " " << c.length;
        ASSERT_EQ(facade.records.size(), 1u);
        const Bytes record = recordBytes(facade.records[0]);
        for (std::size_t i = 0; i < 340; ++i)
            ASSERT_NE(record[i], 0xEE) << c.type << " " << c.length << " stale byte at " << i;
        if (c.type == 104) {
            for (std::size_t i = 0; i < 136; ++i)
                EXPECT_EQ(record[i], i < c.copiedUpTo ? pattern(i) : 0) << c.length << " at " << i;
        }
    }
    // A 99 whose remainder is longer than the record's room: 140 bytes land, then kind and address.
    fillPacket(packet, 99, patterned(400));
    RecordingCallbackFacade facade;
    ASSERT_TRUE(analyzer.analyze(kHandle, packet, facade));
    const EVENT_INFO_COMMON& r = facade.records.at(0);
    // Record offset o takes payload byte 120 + (o - 200): offset 200 gets 120, 295 gets 215 and
    // 339 gets 259. So the copy reaches the record's last byte, and pattern(259) = 259 % 255 + 1 =
    // 5.
    EXPECT_EQ(r.bytes()[200], pattern(120));
    EXPECT_EQ(r.bytes()[295], pattern(215));
    EXPECT_EQ(r.kind, 2u);
    EXPECT_STREQ(r.peerAddress, "127.0.0.1");
    EXPECT_EQ(r.bytes()[339], pattern(259));
}

TEST(CallbackServerRecords, ArchivedEvents)
{
    // Setting TZ to UTC for the whole process makes the packed device time below independent of
    // the host's zone.
    setenv("TZ", "UTC", 1);
    tzset();
    // Only the low byte of 0x1234, 0x34, reaches record byte 7, and byte 6 holds
    // toLegacyEventCode(100).
    ZelEvent event(100, 0x1234);
    event._spot._time = ZelTime(std::time_t(1300000000));
    event._spot._sequence = 77;
    event._text = u"door \u00e9 opened, with a text longer than the field";
    // Channels 3, 35 and 0 fold modulo 32 into bits 3, 3 and 0. The expected channel word at
    // offset 16 is therefore 0b1001 = 9.
    event._channels = ZelChannelSet {3, 35, 0};

    CallbackServerPacketAnalyzer analyzer;
    struct Case {
        const char* name;
        const char16_t* site;
        u32 kind;
    };
    // An empty site name gives kind 0 and leaves offsets 232 onward zero. A non-empty one gives
    // kind 1 and its UTF-8 text at 232.
    for (const Case& c : {Case {"no name", u"", 0}, Case {"named", u"Shop 4", 1}}) {
        RecordingCallbackFacade facade;
        ASSERT_TRUE(
            analyzer.analyze(kHandle, *archivedEvent(event, c.site, hex("01 02 03 04 05 06")), facade));
        ASSERT_EQ(facade.records.size(), 1u);
        const EVENT_INFO_COMMON& r = facade.records[0];
        ZelPackedTime packed;
        packed.setTimeT(1300000000);
        Expected expected;
        expected.bytes[6] = toLegacyEventCode(100);
        expected.bytes[7] = 0x34;
        // Offset 8 holds the packed device time for the event's time_t, offset 12 the sequence 77,
        // and offset 16 the folded channel mask.
        expected.u32At(8, packed.toDeviceTime()).u32At(12, 77).u32At(16, 9);
        // Cut at 32 bytes (é is two), with no room left for a terminator.
        expected.textAt(84, "door \xC3\xA9 opened, with a text long");
        expected.bytes[133] = 16;
        expected.textAt(232, ZelString(c.site).toUtf8().c_str());
        expected.u32At(296, c.kind).textAt(300, "127.0.0.1");
        // The six extra bytes use the same slot at 332 as the tail of the 142- and 206-byte device
        // packets.
        expected.place(hex("01 02 03 04 05 06"), 0, 6, 332);
        EXPECT_EQ(recordBytes(r), expected.bytes) << c.name;
    }
    // Extra blocks of 5 and 7 bytes are both refused with nothing queued, while 6 bytes are
    // accepted above.
    for (const Bytes& extra : {hex("01 02 03 04 05"), hex("01 02 03 04 05 06 07")}) {
        RecordingCallbackFacade facade;
        EXPECT_THROW(
            analyzer.analyze(kHandle, *archivedEvent(event, u"x", extra), facade), MalformedPacketException);
        EXPECT_TRUE(facade.records.empty());
    }
}

TEST(CallbackServerRecords, OtherPacketsReachTheServerSideOr5202)
{
    CallbackServerPacketAnalyzer analyzer;
    RecordingCallbackFacade facade;
    auto packet = std::make_unique<Packet>();
    packet->begin(5202, Packet::PTYPE_NEW);
    ZelArchive archive;
    archive.attach(*packet, true);
    archive.writeUInt32(1, 42);
    packet->finish(false);
    // The 5202 archive carries 42 as item 1. That packet and an empty 133 must reach the facade's
    // hooks in order.
    analyzer.analyze(kHandle, *packet, facade);
    analyzer.analyze(kHandle, *makePacket(133, {}), facade);
    EXPECT_EQ(facade.other, (std::vector<std::string> {"5202 42", "133"}));

    // One reply packet is rebuilt for each flags value. Each result is 12 bytes: the 28 36 marker,
    // type 3, length 4 and a 32-bit value. Flags 0 and 4 give 0 there, and flags 1 and 2 give 2.
    Packet reply;
    const struct {
        u32 flags;
        Bytes expected;
    } logins[] = {
        {0, hex("28 36 03 00 04 00 00 00 00 00 00 00")},
        {4, hex("28 36 03 00 04 00 00 00 00 00 00 00")},
        {1, hex("28 36 03 00 04 00 00 00 02 00 00 00")},
        {2, hex("28 36 03 00 04 00 00 00 02 00 00 00")},
    };
    for (const auto& l : logins) {
        analyzer.buildCallbackLoginReply(reply, l.flags);
        EXPECT_EQ(packetBytes(reply), l.expected) << l.flags;
    }
    LoginCredentials anyone;
    anyone.set("nobody", "wrong");
    // The base facade answers 3 to these credentials.
    EXPECT_EQ(facade.checkLogin(kHandle, anyone), 3);
}

TEST(CallbackServerQueue, HoldsNinetyNineInOrderAndWraps)
{
    // On an empty queue, front, back and pop all return nullptr instead of throwing.
    auto queue = std::make_unique<Queue<EVENT_INFO_COMMON, 100>>();
    EVENT_INFO_COMMON record {};
    EXPECT_EQ(queue->front(), nullptr);
    EXPECT_EQ(queue->back(), nullptr);
    EXPECT_EQ(queue->pop(), nullptr);
    for (u32 i = 1; i <= 99; ++i) {
        record.sequence = i;
        ASSERT_TRUE(queue->push(record)) << i;
    }
    record.sequence = 100;
    // The 100-slot queue takes only 99 records. The 100th push fails and leaves back() at 99.
    EXPECT_FALSE(queue->push(record));
    EXPECT_EQ(queue->back()->sequence, 99u);
    EXPECT_EQ(queue->front()->sequence, 1u);
    for (u32 i = 1; i <= 50; ++i)
        ASSERT_EQ(queue->pop()->sequence, i);
    // The write index runs past slot 99 to 0 and on.
    for (u32 i = 100; i < 150; ++i) {
        record.sequence = i;
        ASSERT_TRUE(queue->push(record)) << i;
    }
    EXPECT_FALSE(queue->push(record));
    EXPECT_EQ(queue->back()->sequence, 149u);
    for (u32 i = 51; i < 150; ++i)
        ASSERT_EQ(queue->pop()->sequence, i);
    EXPECT_EQ(queue->pop(), nullptr);
    // clear leaves the queue empty, as front returning nullptr shows.
    queue->clear();
    EXPECT_EQ(queue->front(), nullptr);
}

namespace {

// Notes each notification with the name of the thread it came on.
class RecordingOwner : public CallbackServerOwner {
public:
    // Notification kinds 0, 1 and 2 are recorded as the digits 0, 1 and 2, followed by the site
    // and the thread name.
    void onCallbackEvent0(i32 site) override { add(0, site); }
    void onCallbackEvent1(i32 site) override { add(1, site); }
    void onCallbackEvent2(i32 site) override { add(2, site); }

    std::vector<std::string> calls()
    {
        // Returns a copy under the lock because the dispatcher thread may append while the test
        // reads.
        std::lock_guard<std::mutex> guard(_lock);
        return _calls;
    }

private:
    void add(int kind, i32 site)
    {
        // Linux limits thread names to 16 bytes including the terminator. The zeroed buffer
        // therefore always holds a terminated name.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        std::lock_guard<std::mutex> guard(_lock);
        _calls.push_back(std::to_string(kind) + " " + std::to_string(site) + " " + name);
    }
    // Guards _calls, which both the notifying thread and the test thread use.
    std::mutex _lock;
    std::vector<std::string> _calls;
};

Bytes kind1(u8 type, const Bytes& payload)
{
    // Framing 1 is a one-byte type, a 32-bit little-endian payload length, then the payload.
    return cat({Bytes {type}, le32(static_cast<u32>(payload.size())), payload});
}

Bytes kind2(u16 type, const Bytes& payload)
{
    // Framing 2 is the 28 36 marker, a 16-bit type, a 32-bit payload length, then the payload.
    return cat({hex("28 36"), le16(type), le32(static_cast<u32>(payload.size())), payload});
}

Bytes hello(u32 protocol)
{
    // A framing-1 type 10 with a 16-byte payload: four fixed bytes, the 32-bit value 6, the
    // protocol number, and four more fixed bytes.
    return kind1(10, cat({hex("14 8C 8C 19"), le32(6), le32(protocol), hex("30 31 30 30")}));
}

} // namespace

TEST(CallbackServerFacade, FullQueueDropsWithoutNotice)
{
    RecordingOwner owner;
    Marlix_CallbackServerFacade facade(&owner, 5, 0, 120000);
    EVENT_INFO_COMMON record {};
    for (u32 kind : {0u, 1u, 2u}) {
        record.kind = kind;
        facade.queueEvent(kHandle, &record);
    }
    record.kind = 1;
    // The three records above plus these 97 make 100, one more than the queue holds, so the last
    // one is dropped silently.
    for (int i = 0; i < 97; ++i)
        facade.queueEvent(kHandle, &record);
    record.kind = 3;
    facade.queueEvent(kHandle, &record);
    EXPECT_EQ(facade.queuedCount(), 99u);
    const std::vector<std::string> calls = owner.calls();
    // 99 queued and announced (an unknown handle has site -1); the 100th and kind 3 are not.
    ASSERT_EQ(calls.size(), 99u);
    // Only the kind and site prefix is compared; the thread name after it is left out.
    EXPECT_EQ(calls[0].substr(0, 5), "0 -1 ");
    EXPECT_EQ(calls[1].substr(0, 5), "1 -1 ");
    EXPECT_EQ(calls[2].substr(0, 5), "2 -1 ");
}

TEST(CallbackServerFacade, HelloReplyWithTheProgramIdentityFitsTheSessionQueue)
{
    CallbackServerPacketAnalyzer analyzer;
    ServerNetworkInfo network;
    const ZelProductInfo_Orvath_Client own = ZelProductInfo_Orvath_Client::programIdentity();
    Packet reply;
    ASSERT_TRUE(analyzer.buildHelloReply(reply, &network, &own, nullptr));
    const u32 size = static_cast<u32>(reply.packetLength());
    // Records the measured reply size in the test report, so it can be read even when the bound
    // below holds.
    RecordProperty("helloReplyBytes", static_cast<int>(size));
    // A queued copy takes 10 bytes more than the packet; one that does not fit drops the device.
    EXPECT_LE(size + 10, Marlix_CallbackServerFacade::kMainQueueBytes);
}

TEST(CallbackServerFacade, DeviceLogsInOverLoopbackAndItsEventsAreQueued)
{
    RecordingOwner owner;
    Marlix_CallbackServerFacade facade(&owner, 5, 8201, 120000);
    // The analyzer exists only between start and stop. It is null before start, set after a
    // successful start, and null again after stop.
    EXPECT_EQ(facade.packetAnalyzer(), nullptr);
    const ZelProductInfo_Orvath_Client own = ZelProductInfo_Orvath_Client::programIdentity();
    ASSERT_TRUE(facade.start(0, 0, &own, htonl(INADDR_LOOPBACK)));
    // A nonzero listening port shows that the server bound a socket the simulated clients can
    // reach.
    ASSERT_NE(facade.listeningPort(), 0);
    ASSERT_NE(facade.packetAnalyzer(), nullptr);

    // A known protocol number meets the server's release 0 and is refused.
    {
        SimRawClient refused(facade.listeningPort());
        ASSERT_TRUE(refused.connected());
        // readKind2 returns one whole framing-2 reply. After it, the connection must end within
        // 5000 ms.
        ASSERT_TRUE(refused.send(hello(18000)));
        EXPECT_EQ(refused.readKind2(),
            hex("28 36 19 00 17 00 00 00 14 8C 8C 19 FF FF FF FF 00 00 00 00 04 00 30 31 30 30 00 FF FF FF "
                "FF"));
        EXPECT_NE(refused.waitForEnd(5000), SimRawClient::End::Open);
    }

    SimRawClient device(facade.listeningPort());
    ASSERT_TRUE(device.connected());
    ASSERT_TRUE(device.send(hello(1234)));
    const Bytes reply = device.readKind2();
    ASSERT_GE(reply.size(), 24u);
    // Only the first 24 bytes are fixed. The length field must equal the reply size minus its
    // 8-byte header.
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 24),
        cat({hex("28 36 14 00"), le32(static_cast<u32>(reply.size() - 8)),
            hex("14 8C 8C 19 06 00 00 00 01 00 00 00 30 31 30 30")}));

    // The login payload is 80 bytes: a 16-byte user field and a 64-byte password field, both
    // zero-padded.
    Bytes login = cat({Bytes(16, 0), Bytes(64, 0)});
    std::memcpy(login.data(), "anyone", 6);
    std::memcpy(login.data() + 16, "whatever", 8);
    ASSERT_TRUE(device.send(kind2(1, login)));
    const Bytes loginReply = device.readKind2();
    ASSERT_EQ(loginReply.size(), 16u);
    // The login reply is 16 bytes; only its first 12 are compared.
    EXPECT_EQ(Bytes(loginReply.begin(), loginReply.begin() + 12), hex("28 36 03 00 08 00 00 00 03 00 00 00"));

    ASSERT_TRUE(device.send(kind2(104, patterned(120))));
    ASSERT_TRUE(device.send(kind2(139, patterned(184))));
    // The two events use the 120-byte and 184-byte layouts from the record test. Notifications
    // arrive on another thread, so the test polls for up to 10 seconds.
    ASSERT_TRUE(Tavo::test::waitUntil([&] { return owner.calls().size() == 2; }, std::chrono::seconds(10)));
    // Site 0 is this session. "callback_server" shows that both notifications came on the
    // dispatcher thread, not the test thread.
    EXPECT_EQ(owner.calls(), (std::vector<std::string> {"0 0 callback_server", "1 0 callback_server"}));

    EVENT_INFO_COMMON record {};
    // popEvent hands back records in queue order, so kind 0 from the 104 comes first. Its offset
    // 116 holds payload byte 100, as in the 120-byte layout.
    ASSERT_TRUE(facade.popEvent(record));
    EXPECT_EQ(record.kind, 0u);
    EXPECT_EQ(record.bytes()[116], pattern(100));
    EXPECT_STREQ(record.peerAddress, "127.0.0.1");
    ASSERT_TRUE(facade.popEvent(record));
    EXPECT_EQ(record.kind, 1u);

    // A short event ends that device's session; the server goes on.
    ASSERT_TRUE(device.send(kind2(104, patterned(60))));
    EXPECT_NE(device.waitForEnd(5000), SimRawClient::End::Open);

    facade.stop();
    EXPECT_FALSE(facade.isOpen());
    EXPECT_EQ(facade.packetAnalyzer(), nullptr);
}
