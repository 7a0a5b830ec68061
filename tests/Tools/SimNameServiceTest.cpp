// The simulated name service: queries typed by hand from the 12-byte-header message format
// (u16 0xA412, u16 0x0100, u16 command, u16 payload length, u32 0; a 64-byte name and a flag
// byte), replies compared with the 48-byte record (u32 0, address bytes in network order, 16 u16
// ports, u32 second value, u32 status); then the name-service client against it.
// kestrom-test: threaded
#include "support/SimRawClient.h"

#include "Quarn/Ipv4Octets.h"
#include "Quarn/TarnisQuerier.h"
#include "SimRecorder/SimNameService.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace Tavo::Sim;
using namespace Tavo::test;
using namespace std::chrono_literals;

namespace {

// The flag both selects one of the two header forms and sets the trailing flag byte. The service
// records these two forms as commands 1003 and 1034.
RawBytes query(const char* name, bool flag)
{
    return cat(
        {flag ? hex("12 A4 00 01 0A 04 41 00 00 00 00 00") : hex("12 A4 00 01 EB 03 41 00 00 00 00 00"),
            field(name, 64), {static_cast<u8>(flag ? 1 : 0)}});
}

// The entry served for site1, whose expected reply bytes are kSiteRecord.
SimNameEntry siteEntry()
{
    SimNameEntry entry;
    entry.ports[0] = 8016;
    entry.ports[1] = 8017;
    entry.secondValue = 0x11223344;
    return entry;
}

// The record of siteEntry: 127.0.0.1, ports 8016 and 8017, second value 0x11223344, status 0.
const RawBytes kSiteRecord
    = cat({hex("00 00 00 00 7F 00 00 01 50 1F 51 1F"), fill(28), hex("44 33 22 11 00 00 00 00")});

class SimNameServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered before start, so the entry exists from the first connection.
        service.setEntry("site1", siteEntry());
        ASSERT_TRUE(service.start());
    }

    SimNameService service;
};

TEST_F(SimNameServiceTest, RepliesFollowTheMessageFormat)
{
    struct Row {
        const char* name;
        SimNameServiceReply reply;
        const char* queried;
        RawBytes expected;
        SimRawClient::End end;
    };
    // The 48-byte record is 4 + 4 + 32 ports + 4 second value, that is 44 bytes, followed by the
    // u32 status. An unknown name therefore comes back as fill(44) followed by status 3.
    const Row rows[] = {
        {"found", SimNameServiceReply::Answer, "site1",
            cat({hex("12 A4 00 01 EC 03 30 00 00 00 00 00"), kSiteRecord}), SimRawClient::End::Open},
        {"unknown name", SimNameServiceReply::Answer, "other",
            cat({hex("12 A4 00 01 EC 03 30 00 00 00 00 00"), fill(44), hex("03 00 00 00")}),
            SimRawClient::End::Open},
        {"wrong command", SimNameServiceReply::WrongCommand, "site1",
            cat({hex("12 A4 00 01 ED 03 30 00 00 00 00 00"), kSiteRecord}), SimRawClient::End::Open},
        {"short payload", SimNameServiceReply::ShortPayload, "site1",
            hex("12 A4 00 01 EC 03 0A 00 00 00 00 00 00 00 00 00 7F 00 00 01 50 1F"),
            SimRawClient::End::Open},
        {"closed mid-reply", SimNameServiceReply::CloseMidReply, "site1",
            cat({hex("12 A4 00 01 EC 03 30 00 00 00 00 00"),
                RawBytes(kSiteRecord.begin(), kSiteRecord.begin() + 20)}),
            SimRawClient::End::Closed},
        {"silent", SimNameServiceReply::Silent, "site1", {}, SimRawClient::End::Open},
    };
    // Each reply mode gets its own connection.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        service.setReply(row.reply);
        SimRawClient client(service.port());
        ASSERT_TRUE(client.send(query(row.queried, false)));
        // Reads exactly the expected length; any extra bytes are caught by waitForEnd below.
        EXPECT_EQ(client.read(row.expected.size()), row.expected);
        RawBytes extra;
        // Open cases wait 100 ms to see that nothing else arrives, and the closing case allows up
        // to 5 s for the close.
        EXPECT_EQ(client.waitForEnd(row.end == SimRawClient::End::Open ? 100 : 5000, &extra), row.end);
        EXPECT_TRUE(extra.empty());
    }
}

TEST_F(SimNameServiceTest, RecordsTheNameAndTheFlag)
{
    SimRawClient client(service.port());
    ASSERT_TRUE(client.send(query("site1", false)));
    ASSERT_TRUE(client.send(query("site2", true)));
    // Both queries go over one connection; this waits until the service has recorded both.
    ASSERT_TRUE(service.waitForQueries(2, 5s));
    const auto queries = service.queries();
    EXPECT_EQ(queries[0].command, 1003);
    EXPECT_EQ(queries[0].name, "site1");
    EXPECT_EQ(queries[0].flag, 0);
    EXPECT_EQ(queries[1].command, 1034);
    EXPECT_EQ(queries[1].name, "site2");
    EXPECT_EQ(queries[1].flag, 1);
}

TEST_F(SimNameServiceTest, TheNameServiceClientReadsEachAnswer)
{
    SimNameEntry seven = siteEntry();
    // A status other than 0 or 3 should map to OtherStatus.
    seven.status = 7;
    service.setEntry("seven", seven);
    struct Row {
        const char* name;
        SimNameServiceReply reply;
        const char* queried;
        i32 result;
    };
    const Row rows[] = {
        {"found", SimNameServiceReply::Answer, "site1", TarnisQuerier::Found},
        {"status 3", SimNameServiceReply::Answer, "unknown", TarnisQuerier::StatusThree},
        {"status 7", SimNameServiceReply::Answer, "seven", TarnisQuerier::OtherStatus},
        {"wrong command", SimNameServiceReply::WrongCommand, "site1", TarnisQuerier::WrongReply},
        {"closed mid-reply", SimNameServiceReply::CloseMidReply, "site1", TarnisQuerier::Failed},
        {"silent", SimNameServiceReply::Silent, "site1", TarnisQuerier::Failed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        service.setReply(row.reply);
        TarnisQuerier querier;
        // Kept short so the silent case returns Failed quickly.
        querier.setSelectTimeout(300);
        querier.setServer("127.0.0.1", service.port(), Ipv4Octets {});
        u32 address = 0;
        u32 secondValue = 0;
        u16 ports[16] = {};
        // Fills the address, the second value and up to 16 ports from the record.
        EXPECT_EQ(querier.query(row.queried, address, secondValue, ports, 16, false), row.result);
        if (row.result == TarnisQuerier::Found) {
            // The address is compared in network order, as the record carries it.
            EXPECT_EQ(address, htonl(INADDR_LOOPBACK));
            EXPECT_EQ(ports[0], 8016);
            EXPECT_EQ(ports[1], 8017);
            EXPECT_EQ(secondValue, 0x11223344u);
        }
    }
}

} // namespace
