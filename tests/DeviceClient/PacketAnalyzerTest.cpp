// The analyzer base every analyzer shares (type remapping, echo, time synchronisation, the
// archived object and their builders), the legacy event codes and the analyzer choice with its
// cache.
#include "support/DeviceClientTestKit.h"

#include "DeviceClient/AdminAnalyzerCache.h"
#include "DeviceClient/ClientPacketAnalyzer.h"
#include "DeviceClient/LegacyEventCode.h"
#include "DeviceClient/MalformedPacketException.h"
#include "DeviceModel/VersionInfo.h"
#include "DeviceModel/ZelProductInfo_RemoteAccessable.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelTickCount.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace KestromTest;

namespace {

// Drives ClientPacketAnalyzer with packets from makePacket or fillPacket and a
// RecordingClientFacade. Each decode must record exactly one call or throw
// MalformedPacketException, and each builder must write a known byte image. Time-sync tests run
// under TickFixed, so the analyzer's own tick is the known 0x01020304. The file also checks
// toLegacyEventCode against a table and AdminAnalyzerCache: how a version or product info picks a
// family, and that the cache makes one analyzer per family through a factory, retrying after a
// failed creation. kHandle is the session handle passed to analyze and echoed first in every
// recorded call.
constexpr i32 kHandle = 1000;

// Returns a constant whose little-endian bytes 04 03 02 01 are easy to spot where the builders
// write the own tick, and whose value the decoded records compare against.
u32 fixedTick()
{
    return 0x01020304u;
}

// Installs fixedTick as the tick source before each test and calls setTickSource(nullptr) after
// it, so the fixed source set here is not left installed for tests outside the fixture.
class TickFixed : public ::testing::Test {
protected:
    void SetUp() override { setTickSource(&fixedTick); }
    void TearDown() override { setTickSource(nullptr); }
};

// One row of the decode table: the packet type, its payload and the one call the facade should
// record.
struct DecodeCase {
    u16 type;
    Bytes payload;
    std::string call; // empty: a malformed packet
};

} // namespace

TEST(PacketAnalyzerBase, RemapsTypesAndDecodesEchoAndSync)
{
    // Rows cover each decoded type at its minimum length, a trailing extra byte (accepted on 21),
    // one byte short (thrown), and types the base does not decode. 78 56 34 12 read little-endian
    // is 0x12345678, or 305419896. Type 111 needs eight bytes and 112 needs six values, so seven
    // and nineteen bytes throw.
    const std::vector<DecodeCase> cases = {
        {21, hex("05 00 00 00"), "onEchoRequest 1000 5"},
        {21, hex("05 00 00 00 FF"), "onEchoRequest 1000 5"},
        {21, hex("05 00 00"), ""},
        {22, hex("78 56 34 12"), "onEchoReply 1000 305419896"},
        {22, {}, ""},
        {120, {}, "onTimeSyncStart 1000"},
        // The remapped types reach the unhandled operation with the packet's own type.
        {24, hex("01 00 00 00"), "unhandled 1000 24"},
        {2152, {}, "unhandled 1000 2152"},
        {2202, {}, "unhandled 1000 2202"},
        {29, {}, "unhandled 1000 29"},
        {2151, {}, "unhandled 1000 2151"},
        {2201, {}, "unhandled 1000 2201"},
        {2203, {}, "unhandled 1000 2203"},
        {9999, hex("01 02"), "unhandled 1000 9999"},
        {111, hex("01 00 00 00 02 00 00 00 03"), "onTimeSyncRequest 1000"},
        {111, hex("01 00 00 00 02 00 00"), ""},
        {112, hex("01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00"), ""},
    };
    // One analyzer serves every row, so each decode must not depend on state left by the row
    // before. Each row gets a fresh facade so its calls are checked alone.
    ClientPacketAnalyzer analyzer;
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " with " << c.payload.size() << " bytes");
        RecordingClientFacade facade;
        auto packet = makePacket(c.type, c.payload);
        if (c.call.empty()) {
            // A refused packet must throw before any facade call, so the facade stays empty.
            EXPECT_THROW(analyzer.analyze(kHandle, *packet, facade), MalformedPacketException);
            EXPECT_TRUE(facade.calls.empty());
        } else {
            EXPECT_TRUE(analyzer.analyze(kHandle, *packet, facade));
            EXPECT_EQ(facade.calls, std::vector<std::string> {c.call});
        }
    }
}

TEST_F(TickFixed, TimeSyncRequestRecordHasPeerValuesOwnTickAndNoExtra)
{
    ClientPacketAnalyzer analyzer;
    RecordingClientFacade facade;
    // Eight bytes: the two values the peer sent. The record gets them in fields 1 and 2, the own
    // tick in field 4, and 0xFFFFFFFF in field 9 because no extra value came.
    auto packet = makePacket(111, hex("11 00 00 00 22 00 00 00"));
    analyzer.analyze(kHandle, *packet, facade);
    EXPECT_EQ(facade.record.field(1), 0x11u);
    EXPECT_EQ(facade.record.field(2), 0x22u);
    EXPECT_EQ(facade.record.field(4), 0x01020304u);
    EXPECT_EQ(facade.record.field(9), 0xFFFFFFFFu);
}

TEST_F(TickFixed, TimeSyncReplyReadsTheSeventhValueOnlyFromAnExactRemainderOfFour)
{
    // Six values, 1 to 6, each four bytes little-endian.
    const Bytes six = hex("01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00");
    const struct {
        Bytes extra;
        u32 field9;
    } cases[] = {
        {{}, 0xFFFFFFFFu},
        {hex("07 00 00 00"), 7},
        {hex("07 00 00 00 08 00 00 00"), 0xFFFFFFFFu},
        {hex("07 00"), 0xFFFFFFFFu},
    };
    ClientPacketAnalyzer analyzer;
    // Only the row with exactly four extra bytes sets field 9 to the seventh value, 7. No extra
    // bytes, eight extra or two extra leave 0xFFFFFFFF. Fields 1 to 6 always take the six values
    // and field 8 the own tick.
    for (const auto& c : cases) {
        RecordingClientFacade facade;
        auto packet = makePacket(112, cat({six, c.extra}));
        analyzer.analyze(kHandle, *packet, facade);
        ASSERT_EQ(facade.last(), "onTimeSyncReply 1000");
        for (int f = 1; f <= 6; ++f)
            EXPECT_EQ(facade.record.field(f), static_cast<u32>(f));
        EXPECT_EQ(facade.record.field(8), 0x01020304u);
        EXPECT_EQ(facade.record.field(9), c.field9) << c.extra.size() << " extra bytes";
    }
}

TEST(PacketAnalyzerBase, ShortPayloadInAReusedPacketIsRefusedNotReadFromEarlierBytes)
{
    ClientPacketAnalyzer analyzer;
    RecordingClientFacade facade;
    Packet packet;
    fillPacket(packet, 22, hex("78 56 34 12"));
    analyzer.analyze(kHandle, packet, facade);
    // The packet still holds 78 56 34 12 from the first fill. The two-byte echo reply must be
    // judged by its own length, so it throws instead of reading those leftover bytes.
    fillPacket(packet, 22, hex("01 02"));
    EXPECT_THROW(analyzer.analyze(kHandle, packet, facade), MalformedPacketException);
    // Only the first, valid reply reached the facade.
    EXPECT_EQ(facade.calls.size(), 1u);
}

TEST(PacketAnalyzerBase, ArchivedEventIsHandedOnAndAnArchiveWithoutOneIsUnhandled)
{
    ClientPacketAnalyzer analyzer;
    {
        Packet packet;
        // buildObject archives the event into the packet. Analyzing that packet hands the event
        // on, and the recorded call shows its code 301.
        ZelEvent event(301);
        ASSERT_TRUE(analyzer.buildObject(packet, &event));
        RecordingClientFacade facade;
        analyzer.analyze(kHandle, packet, facade);
        EXPECT_EQ(facade.last(), "onReceiveObject 1000 301");
    }
    {
        Packet packet;
        // A hand-built archive holding just a number, not an object: the analyzer reports its type
        // 5200 as unhandled rather than throwing.
        packet.begin(5200, Packet::PTYPE_NEW);
        ZelArchive archive;
        archive.attach(packet, true);
        archive.writeUInt32(2, 7);
        packet.finish(false);
        RecordingClientFacade facade;
        analyzer.analyze(kHandle, packet, facade);
        EXPECT_EQ(facade.last(), "unhandled 1000 5200");
    }
    {
        RecordingClientFacade facade;
        // A payload the archive cannot read throws ZelException, not MalformedPacketException, and
        // nothing is recorded.
        auto packet = makePacket(5200, hex("47 91 56 63 01 00 00"));
        EXPECT_THROW(analyzer.analyze(kHandle, *packet, facade), ZelException);
        EXPECT_TRUE(facade.calls.empty());
    }
    Packet packet;
    // With no object to archive, the builder returns false.
    EXPECT_FALSE(analyzer.buildObject(packet, nullptr));
}

TEST_F(TickFixed, BuildersWriteKindTwoHeadersAndTheirPayloads)
{
    ClientPacketAnalyzer analyzer;
    Packet packet;
    ASSERT_TRUE(analyzer.buildEchoRequest(packet, 5));
    // Each image is an eight-byte header, then the payload. The type sits at bytes 2-3 and the
    // payload length at bytes 4-7, both little-endian. Here type 0x15 is 21, with a four-byte
    // value 5.
    EXPECT_EQ(packetBytes(packet), hex("28 36 15 00 04 00 00 00 05 00 00 00"));
    ASSERT_TRUE(analyzer.buildEchoReply(packet, 0x12345678));
    EXPECT_EQ(packetBytes(packet), hex("28 36 16 00 04 00 00 00 78 56 34 12"));
    ASSERT_TRUE(analyzer.buildTimeSyncStart(packet));
    // Type 0x78 is 120 and has no payload, so the length is zero.
    EXPECT_EQ(packetBytes(packet), hex("28 36 78 00 00 00 00 00"));

    ASSERT_TRUE(analyzer.buildTimeSyncRequest(packet));
    Bytes bytes = packetBytes(packet);
    // Type 0x6F is 111 with eight payload bytes. Bytes 8-11 are not checked here, and bytes 12-15
    // hold the fixed tick.
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), hex("28 36 6F 00 08 00 00 00"));
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.end()), hex("04 03 02 01"));

    TimeSyncRecord record;
    for (int f = 1; f <= 9; ++f)
        record.field(f) = 0xA0u + static_cast<u32>(f);
    // Record fields hold 0xA1 to 0xA9. The 28-byte payload of type 0x70 (112) carries fields 1 to
    // 4, then an unchecked word at bytes 24-27, then the own tick at 28-31 instead of a record
    // value, then field 9 last.
    ASSERT_TRUE(analyzer.buildTimeSyncReply(packet, record));
    bytes = packetBytes(packet);
    ASSERT_EQ(bytes.size(), 36u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 24),
        hex("28 36 70 00 1C 00 00 00 A1 00 00 00 A2 00 00 00 A3 00 00 00 A4 00 00 00"));
    EXPECT_EQ(Bytes(bytes.begin() + 28, bytes.end()), hex("04 03 02 01 A9 00 00 00"));
}

TEST(LegacyEventCode, TableRowsAndGaps)
{
    // Every gap maps to 255, whether past a run (5, 106, 207, 200009, 1100000005, 1200000002),
    // inside one (300010, 300015) or below it (0). The largest u32 also gives 255. Codes need not
    // be unique: 300 and 302 both give 2.
    const std::pair<u32, u8> cases[] = {
        {1, 1},
        {2, 21},
        {3, 10},
        {4, 47},
        {5, 255},
        {0, 255},
        {100, 3},
        {101, 29},
        {102, 18},
        {103, 48},
        {104, 64},
        {105, 65},
        {106, 255},
        {122, 44},
        {123, 66},
        {200, 49},
        {201, 4},
        {202, 28},
        {203, 19},
        {204, 30},
        {205, 67},
        {206, 68},
        {207, 255},
        {300, 2},
        {301, 50},
        {302, 2},
        {303, 71},
        {304, 72},
        {100000, 8},
        {100001, 52},
        {100002, 0},
        {100003, 53},
        {200000, 11},
        {200001, 12},
        {200002, 54},
        {200003, 13},
        {200004, 55},
        {200005, 36},
        {200006, 40},
        {200007, 41},
        {200008, 70},
        {200009, 255},
        {300000, 14},
        {300001, 15},
        {300002, 20},
        {300003, 23},
        {300004, 24},
        {300005, 37},
        {300006, 38},
        {300007, 39},
        {300008, 45},
        {300009, 46},
        {300010, 255},
        {300011, 77},
        {300012, 78},
        {300013, 79},
        {300014, 80},
        {300015, 255},
        {400000, 9},
        {400001, 51},
        {500000, 61},
        {500001, 62},
        {500002, 63},
        {1000000, 34},
        {1000001, 35},
        {1100000000, 56},
        {1100000001, 57},
        {1100000002, 58},
        {1100000003, 59},
        {1100000004, 60},
        {1100000005, 255},
        {1100000100, 75},
        {1100000101, 76},
        {1200000000, 16},
        {1200000001, 17},
        {1200000002, 255},
        {0xFFFFFFFFu, 255},
    };
    for (const auto& [type, code] : cases)
        EXPECT_EQ(toLegacyEventCode(type), code) << type;
}

namespace {

// Every family gets its own ClientPacketAnalyzer here; the tests look at identity only.
struct CountingFactory {
    std::vector<AdminAnalyzerFamily> made;
    bool fail = false;
    AdminAnalyzerCache::Factory factory()
    {
        // The lambda captures this, so the CountingFactory must outlive the cache holding it. Each
        // request is logged before fail is checked, so failed creations count too.
        return [this](AdminAnalyzerFamily family) -> std::unique_ptr<ClientPacketAnalyzer> {
            made.push_back(family);
            if (fail)
                return nullptr;
            return std::make_unique<ClientPacketAnalyzer>();
        };
    }
};

} // namespace

TEST(AnalyzerChoice, FamilyByAnnouncedTypeAndModel)
{
    using F = AdminAnalyzerFamily;
    // Type 1 takes only models 1 and 3, and type 7 takes any model. Types 9 and 14 share Type9.
    // Types 4 and 12, and type 10 with model 4, fall to Default. Other pairs get no family,
    // including type 10 with model 3, type 6 and a negative type.
    const struct {
        i32 type;
        i32 model;
        std::optional<F> family;
    } cases[] = {
        {1, 1, F::Type1},
        {1, 3, F::Type1},
        {1, 2, std::nullopt},
        {1, 4, std::nullopt}, // the camera table knows (1, 4); type 1 still takes only 1 and 3
        {7, 1, F::Type7},
        {7, 99, F::Type7},
        {9, 1, F::Type9},
        {14, 2, F::Type9},
        {20, 5, F::Type20},
        {4, 2, F::Default},
        {10, 4, F::Default},
        {12, 77, F::Default},
        {10, 3, std::nullopt},
        {6, 22000, std::nullopt},
        {-2, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        // Version string and oem are the same in every row, so only type and model decide.
        const VersionInfo version(c.type, c.model, u"0100", 0);
        EXPECT_EQ(AdminAnalyzerCache::familyForVersion(version), c.family) << c.type << " " << c.model;
    }
}

TEST(AnalyzerChoice, FamilyByProductInfoNeedsTheAdminProtocolFlag)
{
    // Only the remote-accessable product info with _tag5 set gives a family. That family is
    // Default, even though type 20 gives Type20 by version. _tag1 alone, a plain ZelProductInfo
    // and nullptr all give none.
    ZelProductInfo_RemoteAccessable remote(20, 0, 1, 0, u"remote");
    EXPECT_EQ(AdminAnalyzerCache::familyForProductInfo(&remote), std::nullopt);
    remote._remoteAccessableCaps._tag5 = true;
    EXPECT_EQ(AdminAnalyzerCache::familyForProductInfo(&remote), AdminAnalyzerFamily::Default);
    remote._remoteAccessableCaps._tag1 = true;
    remote._remoteAccessableCaps._tag5 = false;
    EXPECT_EQ(AdminAnalyzerCache::familyForProductInfo(&remote), std::nullopt);
    ZelProductInfo plain(20, 0, 1, 0, u"plain");
    EXPECT_EQ(AdminAnalyzerCache::familyForProductInfo(&plain), std::nullopt);
    EXPECT_EQ(AdminAnalyzerCache::familyForProductInfo(nullptr), std::nullopt);
}

TEST(AnalyzerCache, OneObjectPerFamilySharedAcrossTypesAndForms)
{
    CountingFactory counting;
    AdminAnalyzerCache cache(counting.factory());
    // Types 9 and 14 both map to Type9, so the second lookup must return the very pointer of the
    // first.
    ClientPacketAnalyzer* type9 = cache.analyzerForVersion(VersionInfo(9, 1, u"0100", 0));
    ASSERT_NE(type9, nullptr);
    EXPECT_EQ(cache.analyzerForVersion(VersionInfo(14, 3, u"0100", 0)), type9);
    EXPECT_EQ(cache.analyzerForVersion(VersionInfo(1, 1, u"0100", 0)),
        cache.analyzerForVersion(VersionInfo(1, 3, u"0100", 0)));
    // A pair with no family returns nullptr without calling the factory, as the made list below
    // shows.
    EXPECT_EQ(cache.analyzerForVersion(VersionInfo(1, 2, u"0100", 0)), nullptr);

    ZelProductInfo_RemoteAccessable remote(20, 0, 1, 0, u"remote");
    remote._remoteAccessableCaps._tag5 = true;
    ClientPacketAnalyzer* byProduct = cache.analyzerForProductInfo(&remote);
    // The product-info route and version (4, 2) both reach Default and share its analyzer.
    EXPECT_EQ(byProduct, cache.analyzerForVersion(VersionInfo(4, 2, u"0100", 0)));
    EXPECT_NE(byProduct, type9);

    // Each family was created once, in first-request order.
    EXPECT_EQ(counting.made,
        (std::vector<AdminAnalyzerFamily> {
            AdminAnalyzerFamily::Type9, AdminAnalyzerFamily::Type1, AdminAnalyzerFamily::Default}));
    EXPECT_EQ(cache.cached(AdminAnalyzerFamily::Type9), type9);
    EXPECT_EQ(cache.cached(AdminAnalyzerFamily::Type20), nullptr);

    // deleteAnalyzers empties the entries, and cached then reports nullptr.
    cache.deleteAnalyzers();
    EXPECT_EQ(cache.cached(AdminAnalyzerFamily::Type9), nullptr);
}

TEST(AnalyzerCache, FailedCreationLeavesTheEntryEmptyAndIsTriedAgain)
{
    CountingFactory counting;
    counting.fail = true;
    AdminAnalyzerCache cache(counting.factory());
    // The failing factory was called but nothing was stored. Once fail is cleared, the next lookup
    // calls the factory again, so two requests are logged in all.
    EXPECT_EQ(cache.analyzerForVersion(VersionInfo(7, 1, u"0100", 0)), nullptr);
    EXPECT_EQ(cache.cached(AdminAnalyzerFamily::Type7), nullptr);
    counting.fail = false;
    EXPECT_NE(cache.analyzerForVersion(VersionInfo(7, 1, u"0100", 0)), nullptr);
    EXPECT_EQ(counting.made.size(), 2u);

    AdminAnalyzerCache throwing(
        [](AdminAnalyzerFamily) -> std::unique_ptr<ClientPacketAnalyzer> { throw std::bad_alloc(); });
    // A factory that throws bad_alloc yields nullptr, and the exception does not escape
    // analyzerForVersion.
    EXPECT_EQ(throwing.analyzerForVersion(VersionInfo(20, 1, u"0100", 0)), nullptr);
}
