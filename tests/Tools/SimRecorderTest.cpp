// The simulated recorder against a raw socket client: every request is typed by hand from the
// packet layouts and every reply compared byte for byte with the layouts (kind-2 header: 28 36,
// u16 type, u32 payload length; kind 1: u8 type, u32 payload length; little-endian fields).
// kestrom-test: threaded
#include "support/SimRawClient.h"

#include "DeviceModel/Catalog/ProductInfoFactory.h"
#include "DeviceModel/ZelProductInfo_VideoServer.h"
#include "SimRecorder/SimRecorder.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelMemoryStream.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace Tavo::Sim;
using namespace Tavo::test;
using namespace std::chrono_literals;

namespace {

// The program's own standard hello: type 6, protocol 22000, "0100".
const RawBytes kHello = hex("0A 10 00 00 00 14 8C 8C 19 06 00 00 00 F0 55 00 00 30 31 30 30");
// The alternate hello: 8 zero bytes, magic, 1, 1, "0400", 2 zero bytes.
const RawBytes kAlternateHello
    = hex("0A 1A 00 00 00 00 00 00 00 00 00 00 00 14 8C 8C 19 01 00 00 00 01 00 00 00 30 34 30 30 00 00");
// Reply 20 of a recorder announcing type 20, model 1, "0100", without an archive.
const RawBytes kBareReply20 = hex("28 36 14 00 10 00 00 00 14 8C 8C 19 14 00 00 00 01 00 00 00 30 31 30 30");
// Legacy login 0 in kind 1: "admin" in its 16-byte field, then "abc" scrambled over ten bytes.
const RawBytes kLegacyLoginAbc
    = cat({hex("00 1A 00 00 00"), field("admin", 16), hex("61 B1 01 ED 3C 8B DA 29 78 C7")});
// The length fields give an 8-byte payload for acceptance and a 4-byte payload for refusal.
const RawBytes kLoginAccepted = hex("28 36 03 00 08 00 00 00 03 00 00 00 00 00 00 00");
const RawBytes kLoginRefused = hex("28 36 03 00 04 00 00 00 00 00 00 00");
// Type 0x65 (101) with the one-byte payload 02; RecordsEveryPacketInOrder reads it back this way.
const RawBytes kStatusRequest = hex("28 36 65 00 01 00 00 00 02");

RawBytes le32(u32 v)
{
    // Least significant byte first, matching the little-endian fields of the packets.
    return {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16), static_cast<u8>(v >> 24)};
}

// 115 (system log) or 112 (event log): from, to, valueA, flag, valueB and three zero bytes.
RawBytes logRequest(u8 type, u32 from, u32 to, u32 valueA, u8 valueB, u32 flag, const RawBytes& tail = {})
{
    // The payload order is from, to, valueA, flag, valueB, which differs from the parameter order.
    // The base payload is 20 bytes, so a request without a tail is 8 + 20 = 28 bytes.
    RawBytes payload = cat({le32(from), le32(to), le32(valueA), le32(flag), {valueB, 0, 0, 0}, tail});
    return cat({{0x28, 0x36, type, 0x00}, le32(static_cast<u32>(payload.size())), payload});
}

RawBytes firstPage(u8 type, u32 from = 0, u32 to = 0, const RawBytes& tail = {})
{
    // from and to default to 0, which FirstPagesSelectTheRequestedTimeRange shows selects every
    // record.
    return logRequest(type, from, to, 0, 1, 0, tail);
}

RawBytes nextPage(u8 type)
{
    // Sent after a first page on the same connection; from and to are zero.
    return logRequest(type, 0, 0, 1, 0, 0);
}

SimIdentity bareIdentity()
{
    SimIdentity identity;
    // Without product or network info the hello reply is exactly the 24-byte kBareReply20.
    identity.sendProductInfo = false;
    identity.sendNetworkInfo = false;
    return identity;
}

// Times packed by hand: 2024-03-15 (year 24, month 3, day 15) at the given clock.
constexpr u32 k0900 = 0x0004BCD8; // 09:00:00
// Worked out: 24 | 3 << 6 gives 0xD8, 15 << 10 adds 0x3C00, 10 << 15 adds 0x50000, 20 << 20 adds
// 0x1400000, and 30 << 26 adds 0x78000000, for 0x79453CD8.
constexpr u32 k1020_30 = 0x79453CD8; // 10:20:30
constexpr u32 k1050 = 0x03253CD8; // 10:50:00
constexpr u32 k1120_30 = 0x7945BCD8; // 11:20:30
constexpr u32 k1200 = 0x00063CD8; // 12:00:00

u32 u32At(const RawBytes& bytes, std::size_t at)
{
    // There is no bounds check; every caller checks the reply size first.
    return static_cast<u32>(bytes[at]) | (static_cast<u32>(bytes[at + 1]) << 8)
        | (static_cast<u32>(bytes[at + 2]) << 16) | (static_cast<u32>(bytes[at + 3]) << 24);
}

class SimRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder.setIdentity(bareIdentity());
        ASSERT_TRUE(recorder.start());
        ASSERT_NE(recorder.port(), 0);
    }

    // Hello and legacy login; true when both replies came as the layouts say.
    bool logIn(SimRawClient& client)
    {
        // Stops at the first failed step; every reply must match its bytes exactly.
        return client.connected() && client.send(kHello) && client.read(kBareReply20.size()) == kBareReply20
            && client.send(kLegacyLoginAbc) && client.read(kLoginAccepted.size()) == kLoginAccepted;
    }

    SimRecorder recorder;
};

TEST_F(SimRecorderTest, HelloFormsAnswerWithTheirLayouts)
{
    struct Row {
        const char* name;
        SimHelloReply reply;
        i32 type;
        const char* version;
        RawBytes expected;
    };
    // Legacy10 runs with identity type 1 and version "0312"; every other row runs with type 20 and
    // "0100".
    const Row rows[] = {
        {"20", SimHelloReply::Current20, 20, "0100", kBareReply20},
        {"25", SimHelloReply::Current25, 20, "0100",
            hex("28 36 19 00 15 00 00 00 14 8C 8C 19 14 00 00 00 01 00 00 00 30 31 30 30 01 00 00 00 00")},
        {"legacy 10", SimHelloReply::Legacy10, 1, "0312",
            hex("0A 1A 00 00 00 00 00 00 00 00 00 00 00 14 8C 8C 19 01 00 00 00 01 00 00 00 30 33 31 32 00 "
                "00")},
        {"9", SimHelloReply::Refuse9, 20, "0100", hex("28 36 09 00 00 00 00 00")},
        {"refusing 25", SimHelloReply::Refuse25, 20, "0100",
            hex("28 36 19 00 17 00 00 00 14 8C 8C 19 FF FF FF FF 00 00 00 00 04 00 30 31 30 30 00 FF FF FF "
                "FF")},
        {"20 of type -1", SimHelloReply::RefuseNegativeType, 20, "0100",
            hex("28 36 14 00 10 00 00 00 14 8C 8C 19 FF FF FF FF 01 00 00 00 30 31 30 30")},
        {"23 first", SimHelloReply::VersionExchange, 20, "0100", hex("28 36 17 00 00 00 00 00")},
    };
    // Each row gets a fresh connection. After the expected bytes, the connection must stay open
    // for 50 ms with nothing more sent.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimIdentity identity = bareIdentity();
        identity.type = row.type;
        identity.version = row.version;
        recorder.setIdentity(identity);
        recorder.setHelloReply(row.reply);
        SimRawClient client(recorder.port());
        ASSERT_TRUE(client.send(kHello));
        EXPECT_EQ(client.read(row.expected.size()), row.expected);
        RawBytes extra;
        EXPECT_EQ(client.waitForEnd(50, &extra), SimRawClient::End::Open);
        EXPECT_TRUE(extra.empty());
    }
}

TEST_F(SimRecorderTest, VersionExchangeAnswersTheProtocolNumberWithAFlaggedReply)
{
    recorder.setHelloReply(SimHelloReply::VersionExchange);
    SimRawClient client(recorder.port());
    ASSERT_TRUE(client.send(kHello));
    ASSERT_EQ(client.read(8), hex("28 36 17 00 00 00 00 00"));
    // Type 0x18 (24) carrying 0x55F0, which is the protocol number 22000 of kHello, little-endian.
    ASSERT_TRUE(client.send(hex("28 36 18 00 04 00 00 00 F0 55 00 00")));
    EXPECT_EQ(client.read(29),
        hex("28 36 19 00 15 00 00 00 14 8C 8C 19 14 00 00 00 01 00 00 00 30 31 30 30 01 00 00 00 00"));
    ASSERT_TRUE(client.send(kLegacyLoginAbc));
    EXPECT_EQ(client.read(kLoginAccepted.size()), kLoginAccepted);
    // Filtered to type 24; exactly one such packet was received, carrying the protocol number.
    const auto received = recorder.receivedPackets(24);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].payload, hex("F0 55 00 00"));
}

TEST_F(SimRecorderTest, RecordsTheStandardAndTheAlternateHello)
{
    {
        SimRawClient client(recorder.port());
        ASSERT_TRUE(client.send(kHello));
        ASSERT_EQ(client.read(kBareReply20.size()), kBareReply20);
    }
    {
        SimRawClient client(recorder.port());
        ASSERT_TRUE(client.send(kAlternateHello));
        ASSERT_EQ(client.read(kBareReply20.size()), kBareReply20);
    }
    const auto hellos = recorder.hellos();
    ASSERT_EQ(hellos.size(), 2u);
    EXPECT_FALSE(hellos[0].alternate);
    EXPECT_EQ(hellos[0].type, 6u);
    EXPECT_EQ(hellos[0].protocolNumber, 22000u);
    EXPECT_EQ(hellos[0].version, "0100");
    EXPECT_TRUE(hellos[1].alternate);
    EXPECT_EQ(hellos[1].type, 1u);
    EXPECT_EQ(hellos[1].protocolNumber, 1u);
    EXPECT_EQ(hellos[1].version, "0400");
}

TEST_F(SimRecorderTest, SpeaksFirstWhenTheClientSkipsItsHello)
{
    // With no hello expected, the recorder sends its reply as soon as the client connects.
    recorder.setExpectHello(false);
    SimRawClient client(recorder.port());
    EXPECT_EQ(client.read(kBareReply20.size()), kBareReply20);
    ASSERT_TRUE(client.send(kLegacyLoginAbc));
    EXPECT_EQ(client.read(kLoginAccepted.size()), kLoginAccepted);
}

TEST_F(SimRecorderTest, HelloArchiveCarriesAVideoServerWithTheAskedCapabilities)
{
    struct Row {
        bool logAccess;
        bool hashedLogin;
    };
    // Three combinations, each on its own connection with the identity set first.
    for (const Row& row : {Row {true, false}, Row {true, true}, Row {false, false}}) {
        SCOPED_TRACE(testing::Message() << "log access " << row.logAccess << ", hashed " << row.hashedLogin);
        SimIdentity identity;
        identity.logAccess = row.logAccess;
        identity.hashedLogin = row.hashedLogin;
        recorder.setIdentity(identity);
        SimRawClient client(recorder.port());
        ASSERT_TRUE(client.send(kHello));
        // Reads one whole kind-2 packet, whose length field must equal its size minus the 8 header
        // bytes.
        RawBytes reply = client.readKind2();
        ASSERT_GT(reply.size(), 24u);
        EXPECT_EQ(RawBytes(reply.begin(), reply.begin() + 4), hex("28 36 14 00"));
        EXPECT_EQ(u32At(reply, 4), reply.size() - 8);
        EXPECT_EQ(RawBytes(reply.begin() + 8, reply.begin() + 24),
            hex("14 8C 8C 19 14 00 00 00 01 00 00 00 30 31 30 30"));

        // The archive's links are absolute positions in the packet, header included.
        ZelMemoryStream stream(reply.data(), static_cast<u32>(reply.size()), static_cast<u32>(reply.size()));
        stream.seek(24);
        ZelArchive archive;
        archive.attach(stream, false);
        // The archive starts right after the 16 fixed payload bytes, at offset 24.
        std::unique_ptr<ZelProductInfo> product = readProductInfo(archive, 2);
        auto* videoServer = dynamic_cast<ZelProductInfo_VideoServer*>(product.get());
        ASSERT_NE(videoServer, nullptr);
        // The default identity announces model code 50000.
        EXPECT_EQ(videoServer->modelCode(), 50000u);
        EXPECT_EQ(videoServer->_remoteAdminCaps._tag3, row.logAccess);
        EXPECT_EQ(videoServer->_remoteAccessableCaps._tag1, row.hashedLogin);
        archive.pathInto(1);
        i32 securityMode = -1;
        EXPECT_TRUE(archive.readInt32(2, securityMode));
        EXPECT_EQ(securityMode, 0);
    }
}

TEST_F(SimRecorderTest, LoginFormsAndRepliesFollowTheLayouts)
{
    // The SHA-256 of "abc" in upper-case hex.
    const char* digest = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
    struct Row {
        const char* name;
        bool hashedIdentity;
        bool checkCredentials;
        RawBytes login;
        SimLoginReply reply;
        std::optional<u32> detail;
        RawBytes expected;
        const char* password;
    };
    // The wrong-password row differs from kLegacyLoginAbc in one scrambled byte, and the recorder
    // reads it as "abd". With checkCredentials false, an empty user name is passed to
    // setCredentials.
    const Row rows[] = {
        {"legacy, right password", false, true, kLegacyLoginAbc, SimLoginReply::Accept, {}, kLoginAccepted,
            "abc"},
        {"legacy, wrong password", false, true,
            cat({hex("00 1A 00 00 00"), field("admin", 16), hex("61 B1 02 ED 3C 8B DA 29 78 C7")}),
            SimLoginReply::Accept, {}, kLoginRefused, "abd"},
        {"current, plain, mode 2", false, true,
            cat({hex("28 36 01 00 50 00 00 00"), field("admin", 16), field("abc", 64)}),
            SimLoginReply::AcceptMode2, {}, hex("28 36 03 00 08 00 00 00 01 00 00 00 00 00 00 00"), "abc"},
        {"current in kind 1", false, true, cat({hex("01 50 00 00 00"), field("admin", 16), field("abc", 64)}),
            SimLoginReply::Accept, {}, kLoginAccepted, "abc"},
        {"current, digest, 3002", true, true,
            cat({hex("28 36 01 00 50 00 00 00"), field("admin", 16), field(digest, 64)}),
            SimLoginReply::Accept3002, {}, hex("28 36 BA 0B 04 00 00 00 00 00 00 00"), digest},
        {"current, plain where a digest is due", true, true,
            cat({hex("28 36 01 00 50 00 00 00"), field("admin", 16), field("abc", 64)}),
            SimLoginReply::Accept, 9u, hex("28 36 03 00 08 00 00 00 00 00 00 00 09 00 00 00"), "abc"},
        {"any credentials, refused by 3002", false, false,
            cat({hex("28 36 01 00 50 00 00 00"), field("guest", 16), field("x", 64)}),
            SimLoginReply::Refuse3002, {}, hex("28 36 BA 0B 04 00 00 00 07 00 00 00"), "x"},
    };
    // Recorded logins pile up across connections, so after row n there must be exactly n.
    int connection = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimIdentity identity = bareIdentity();
        identity.hashedLogin = row.hashedIdentity;
        recorder.setIdentity(identity);
        recorder.setCredentials(row.checkCredentials ? "admin" : "", "abc");
        recorder.setLoginReply(row.reply, row.detail);
        SimRawClient client(recorder.port());
        ++connection;
        ASSERT_TRUE(client.send(kHello));
        ASSERT_EQ(client.read(kBareReply20.size()), kBareReply20);
        ASSERT_TRUE(client.send(row.login));
        EXPECT_EQ(client.read(row.expected.size()), row.expected);
        const auto logins = recorder.logins();
        ASSERT_EQ(logins.size(), static_cast<std::size_t>(connection));
        // The password as the recorder read it: the digest text for the hashed row, and the
        // unscrambled text for the legacy rows.
        EXPECT_EQ(logins.back().password, row.password);
    }
}

TEST_F(SimRecorderTest, StatusAndLogInfoRepliesCarryTheScriptedPayloads)
{
    recorder.setStatusPayload(hex("01 02 03"));
    SimRawClient client(recorder.port());
    ASSERT_TRUE(logIn(client));
    ASSERT_TRUE(client.send(kStatusRequest));
    EXPECT_EQ(client.read(11), hex("28 36 65 00 03 00 00 00 01 02 03"));
    // The status request of the oldest family: 62 in kind 1, answered by 63.
    ASSERT_TRUE(client.send(hex("3E 00 00 00 00")));
    EXPECT_EQ(client.read(11), hex("28 36 3F 00 03 00 00 00 01 02 03"));
    // Request 0x67 is answered with 16 zero bytes, not the status payload.
    ASSERT_TRUE(client.send(hex("28 36 67 00 01 00 00 00 00")));
    EXPECT_EQ(client.read(24), cat({hex("28 36 67 00 10 00 00 00"), fill(16)}));
    // The default status is long enough for every legacy layout.
    recorder.setStatusPayload(Bytes(424, 0));
    ASSERT_TRUE(client.send(kStatusRequest));
    // 424 is 0x1A8, so the length field reads A8 01 00 00; the fault case later expects the same 8
    // + 424 bytes.
    EXPECT_EQ(client.read(8), hex("28 36 65 00 A8 01 00 00"));
}

TEST_F(SimRecorderTest, SystemLogPagesRepeatTheLastPageAtTheEnd)
{
    // A page size of 2 splits the three records into pages of 2 and 1.
    recorder.setPageSize(2);
    recorder.setSystemLog({{k1020_30, 7, "boot"}, {k1050, 0x102, "disk full"}, {k1200, 1, ""}});
    // A system record takes 40 bytes: u32 time, u32 type (0x102 shows as 02 01 00 00) and 32 bytes
    // of text. For this identity the page header holds the start index and the count: 0x58 = 88 =
    // 8 + 2 × 40.
    const RawBytes page1
        = cat({hex("28 36 74 00 58 00 00 00 00 00 00 00 02 00 00 00"), hex("D8 3C 45 79 07 00 00 00"),
            field("boot", 32), hex("D8 3C 25 03 02 01 00 00"), field("disk full", 32)});
    // Start index 2 and count 1, with 0x30 = 48 = 8 + 40; the empty text becomes 32 zero bytes.
    const RawBytes page2 = cat(
        {hex("28 36 74 00 30 00 00 00 02 00 00 00 01 00 00 00"), hex("D8 3C 06 00 01 00 00 00"), fill(32)});
    SimRawClient client(recorder.port());
    ASSERT_TRUE(logIn(client));
    ASSERT_TRUE(client.send(firstPage(0x73)));
    EXPECT_EQ(client.read(page1.size()), page1);
    ASSERT_TRUE(client.send(nextPage(0x73)));
    EXPECT_EQ(client.read(page2.size()), page2);
    // A next-page request past the end repeats the last page instead of returning an empty one.
    ASSERT_TRUE(client.send(nextPage(0x73)));
    EXPECT_EQ(client.read(page2.size()), page2);
    // A new first page starts over.
    ASSERT_TRUE(client.send(firstPage(0x73)));
    EXPECT_EQ(client.read(page1.size()), page1);
}

TEST_F(SimRecorderTest, EventLogPagesUseThirtySevenByteRecordsAndTheTypeFilter)
{
    recorder.setEventLog({{k1020_30, 3, "motion"}, {k1050, 21, "alarm"}});
    SimRawClient client(recorder.port());
    ASSERT_TRUE(logIn(client));
    ASSERT_TRUE(client.send(firstPage(0x70)));
    // Event records are 4 + 1 + 32 = 37 bytes: 0x52 = 82 = 8 + 2 × 37.
    const RawBytes page = cat({hex("28 36 71 00 52 00 00 00 00 00 00 00 02 00 00 00"), hex("D8 3C 45 79 03"),
        field("motion", 32), hex("D8 3C 25 03 15"), field("alarm", 32)});
    EXPECT_EQ(client.read(page.size()), page);

    // The types follow the 20 bytes as a UINT16 array under item 1 of an archive, laid out at its
    // packet position (8 header bytes + 20), as its links are absolute stream positions.
    ZelMemoryStream stream(256, true);
    // 28 placeholder bytes put the archive at its packet position; they are sliced off before
    // sending.
    const RawBytes lead(28, 0);
    stream.writeBytes(lead.data(), 28);
    ZelArchive archive;
    archive.attach(stream, true);
    const u16 types[] = {21, 40};
    archive.writeUInt16Array(1, types, 2);
    const RawBytes tail(stream.buffer() + 28, stream.buffer() + stream.size());
    ASSERT_TRUE(client.send(firstPage(0x70, 0, 0, tail)));
    const RawBytes filtered = cat(
        {hex("28 36 71 00 2D 00 00 00 00 00 00 00 01 00 00 00"), hex("D8 3C 25 03 15"), field("alarm", 32)});
    EXPECT_EQ(client.read(filtered.size()), filtered);
}

TEST_F(SimRecorderTest, PageHeadersFollowTheLogFormatOfTheAnnouncedIdentity)
{
    recorder.setSystemLog({{k0900, 1, "a"}, {k1020_30, 2, "b"}, {k1050, 3, "c"}});
    recorder.setEventLog({{k0900, 1, "a"}, {k1020_30, 2, "b"}, {k1050, 3, "c"}});
    // With three records and a start at zero, the two header forms differ only in which u32 holds
    // the 3.
    const RawBytes twoValues = hex("00 00 00 00 03 00 00 00");
    const RawBytes oneValue = hex("03 00 00 00 00 00 00 00");
    struct Row {
        i32 type;
        i32 model;
        u8 request;
        RawBytes header;
    };
    // Type 20 and type 9 always use the two-value form, and type 4 always the one-value form. For
    // type 7 the form depends on the request and the model.
    const Row rows[] = {
        {20, 1, 0x73, twoValues},
        {4, 2, 0x73, oneValue},
        {4, 1, 0x70, oneValue},
        {7, 1, 0x73, oneValue},
        {7, 1, 0x70, twoValues},
        {7, 3, 0x73, twoValues},
        {9, 1, 0x70, twoValues},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.type << "/" << row.model << " request " << int(row.request));
        SimIdentity identity = bareIdentity();
        identity.type = row.type;
        identity.model = row.model;
        recorder.setIdentity(identity);
        SimRawClient client(recorder.port());
        ASSERT_TRUE(client.send(kHello));
        // A bare identity makes the hello reply exactly 24 bytes.
        ASSERT_EQ(client.readKind2().size(), 24u);
        ASSERT_TRUE(client.send(kLegacyLoginAbc));
        ASSERT_EQ(client.read(kLoginAccepted.size()), kLoginAccepted);
        ASSERT_TRUE(client.send(firstPage(row.request)));
        RawBytes reply = client.readKind2();
        ASSERT_GE(reply.size(), 16u);
        EXPECT_EQ(RawBytes(reply.begin() + 8, reply.begin() + 16), row.header);
    }
}

TEST_F(SimRecorderTest, FirstPagesSelectTheRequestedTimeRange)
{
    recorder.setSystemLog({{k0900, 1, "a"}, {k1020_30, 2, "b"}, {k1050, 3, "c"}, {k1200, 4, "d"}});
    struct Row {
        u32 from;
        u32 to;
        std::vector<u32> times;
    };
    // Bounds are inclusive. A to of 0 leaves the end open. The first row stops before k1200
    // because it lies past k1120_30.
    const Row rows[] = {
        {k1020_30, k1120_30, {k1020_30, k1050}},
        {0xFFFFFFFF, k1020_30, {k0900, k1020_30}},
        {k1050, 0, {k1050, k1200}},
        {0, 0, {k0900, k1020_30, k1050, k1200}},
    };
    SimRawClient client(recorder.port());
    ASSERT_TRUE(logIn(client));
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.from << " to " << row.to);
        ASSERT_TRUE(client.send(firstPage(0x73, row.from, row.to)));
        RawBytes reply = client.readKind2();
        ASSERT_GE(reply.size(), 16u);
        ASSERT_EQ(u32At(reply, 12), row.times.size());
        // Each system record adds 40 bytes after the 16-byte header and counts.
        ASSERT_EQ(reply.size(), 16 + 40 * row.times.size());
        for (std::size_t i = 0; i < row.times.size(); ++i)
            EXPECT_EQ(u32At(reply, 16 + 40 * i), row.times[i]);
    }
}

TEST_F(SimRecorderTest, EachConnectionPagesOnItsOwn)
{
    std::vector<SimSystemLogRecord> records;
    for (u32 i = 0; i < 25; ++i)
        records.push_back({k0900 + (i << 20), i, "r"}); // 09:00 + i minutes
    recorder.setSystemLog(records);
    SimRawClient a(recorder.port());
    SimRawClient b(recorder.port());
    ASSERT_TRUE(logIn(a));
    ASSERT_TRUE(logIn(b));
    auto header = [](SimRawClient& client, const RawBytes& request) {
        client.send(request);
        RawBytes reply = client.readKind2();
        // A reply shorter than 16 bytes gives (~0u, ~0u), which never matches a real header.
        return reply.size() >= 16 ? std::pair(u32At(reply, 8), u32At(reply, 12)) : std::pair(~0u, ~0u);
    };
    using P = std::pair<u32, u32>;
    // Pages are 10 records here. Each connection keeps its own cursor, so b's next page is still
    // (10, 10) after a has reached the end.
    EXPECT_EQ(header(a, firstPage(0x73)), P(0, 10));
    EXPECT_EQ(header(b, firstPage(0x73)), P(0, 10));
    EXPECT_EQ(header(a, nextPage(0x73)), P(10, 10));
    EXPECT_EQ(header(a, nextPage(0x73)), P(20, 5));
    EXPECT_EQ(header(a, nextPage(0x73)), P(20, 5));
    EXPECT_EQ(header(b, nextPage(0x73)), P(10, 10));
}

TEST_F(SimRecorderTest, FaultsFireOnTheirPacketOnceAndSpareTheNextConnection)
{
    recorder.setSystemLog({{k0900, 1, "a"}, {k1020_30, 2, "b"}, {k1050, 3, "c"}});
    struct Row {
        const char* name;
        SimFaultKind kind;
        RawBytes trigger;
        RawBytes expected; // bytes before the end
        SimRawClient::End end;
    };
    // 32 bytes: the five given bytes followed by 0xA5 filler.
    RawBytes garbage = hex("EE FF FF FF FF");
    garbage.resize(32, 0xA5);
    const Row rows[] = {
        {"close", SimFaultKind::Close, kStatusRequest, {}, SimRawClient::End::Closed},
        {"reset", SimFaultKind::Reset, kStatusRequest, {}, SimRawClient::End::Reset},
        {"stall", SimFaultKind::Stall, kStatusRequest, {}, SimRawClient::End::Open},
        {"huge length", SimFaultKind::HugeLength, kStatusRequest, hex("28 36 65 00 01 00 A0 00"),
            SimRawClient::End::Open},
        {"garbage", SimFaultKind::Garbage, kStatusRequest, garbage, SimRawClient::End::Open},
        {"page over its records", SimFaultKind::OvercountPage, firstPage(0x73),
            cat({hex("28 36 74 00 80 00 00 00 00 00 00 00 08 00 00 00"), hex("D8 BC 04 00 01 00 00 00"),
                field("a", 32), hex("D8 3C 45 79 02 00 00 00"), field("b", 32),
                hex("D8 3C 25 03 03 00 00 00"), field("c", 32)}),
            SimRawClient::End::Open},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimFault fault;
        fault.kind = row.kind;
        fault.afterPacket = 3; // hello 1, login 2, then the trigger
        recorder.setFault(fault);
        {
            SimRawClient client(recorder.port());
            ASSERT_TRUE(logIn(client));
            ASSERT_TRUE(client.send(row.trigger));
            EXPECT_EQ(client.read(row.expected.size()), row.expected);
            RawBytes extra;
            // Open ends are watched for 150 ms to see nothing arrives; closes and resets are
            // allowed up to 5 s.
            EXPECT_EQ(client.waitForEnd(row.end == SimRawClient::End::Open ? 150 : 5000, &extra), row.end);
            EXPECT_TRUE(extra.empty());
        }
        // Disarmed: the next connection is served as usual.
        SimRawClient next(recorder.port());
        ASSERT_TRUE(logIn(next));
        ASSERT_TRUE(next.send(kStatusRequest));
        // The fault is spent: a new connection gets the full default status of 8 + 424 bytes.
        EXPECT_EQ(next.readKind2().size(), 8u + 424u);
    }
}

TEST_F(SimRecorderTest, AHeaderAboveTheLargestPayloadEndsTheConnection)
{
    SimRawClient client(recorder.port());
    ASSERT_TRUE(logIn(client));
    // The same header that the huge-length fault sends, now coming from the client.
    ASSERT_TRUE(client.send(hex("28 36 65 00 01 00 A0 00")));
    EXPECT_EQ(client.waitForEnd(5000), SimRawClient::End::Closed);
}

TEST_F(SimRecorderTest, AClientThatNeverReadsIsHeldBackInsteadOfQueuedWithoutBound)
{
    // Pages of 1000 records of 40 bytes: each 28-byte request asks for a 40 KB reply.
    std::vector<SimSystemLogRecord> records(1000, SimSystemLogRecord {k0900, 1, "x"});
    recorder.setSystemLog(records);
    recorder.setPageSize(1000);
    SimRawClient client(recorder.port());
    ASSERT_TRUE(logIn(client));
    // 1000 requests at once would queue 40 MB of replies.
    constexpr std::size_t kRequests = 1000;
    const RawBytes request = firstPage(115);
    RawBytes requests;
    for (std::size_t i = 0; i < kRequests; ++i)
        requests.insert(requests.end(), request.begin(), request.end());
    ASSERT_TRUE(client.send(requests));
    // All 1000 requests are written at once, but within 3 s the recorder must not have read them
    // all, because it stops reading while replies are still unsent.
    EXPECT_FALSE(recorder.waitForPacketsOfType(115, kRequests, 3s));
    // The held requests are answered once the client reads.
    const RawBytes reply = client.readKind2();
    ASSERT_EQ(reply.size(), 8u + 8 + 1000 * 40);
    EXPECT_EQ(
        RawBytes(reply.begin(), reply.begin() + 16), hex("28 36 74 00 48 9C 00 00 00 00 00 00 E8 03 00 00"));
}

TEST_F(SimRecorderTest, RecordsEveryPacketInOrder)
{
    SimRawClient client(recorder.port());
    ASSERT_TRUE(logIn(client));
    ASSERT_TRUE(client.send(kStatusRequest));
    ASSERT_TRUE(recorder.waitForPackets(3, 5s));
    const auto packets = recorder.receivedPackets();
    ASSERT_EQ(packets.size(), 3u);
    // The hello arrives as kind 1 type 10, and the legacy login's 26-byte payload is the 16-byte
    // name plus 10 scrambled bytes.
    EXPECT_EQ(packets[0].type, 10);
    EXPECT_EQ(packets[0].kind, 1);
    EXPECT_EQ(packets[1].type, 0);
    EXPECT_EQ(packets[1].payload.size(), 26u);
    EXPECT_EQ(packets[2].type, 101);
    EXPECT_EQ(packets[2].kind, 2);
    EXPECT_EQ(packets[2].payload, hex("02"));
}

TEST_F(SimRecorderTest, StopClosesOpenConnectionsAndJoins)
{
    SimRawClient client(recorder.port());
    ASSERT_TRUE(logIn(client));
    ASSERT_TRUE(recorder.waitForAccepted(1, 5s));
    recorder.stop();
    EXPECT_FALSE(recorder.isRunning());
    EXPECT_EQ(client.waitForEnd(5000), SimRawClient::End::Closed);
    // A second stop on a recorder that has already stopped must return normally.
    recorder.stop();
}

TEST_F(SimRecorderTest, DroppedConnectionsAreCountedAsClosed)
{
    SimRawClient client(recorder.port());
    ASSERT_TRUE(logIn(client));
    recorder.dropConnections(true);
    // Dropping shows up at the client as a reset, yet the recorder counts it as a closed
    // connection.
    EXPECT_EQ(client.waitForEnd(5000), SimRawClient::End::Reset);
    EXPECT_TRUE(recorder.waitForClosed(1, 5s));
}

} // namespace
