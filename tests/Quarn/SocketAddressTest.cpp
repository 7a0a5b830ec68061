// Dotted addresses, host-name resolution through a fake resolver, and the address bytes.
#include "Quarn/SocketAddress.h"
#include "Quarn/Ipv4Octets.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelMemoryStream.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>

using namespace Tavo;

namespace {

TEST(Ipv4Octets, ParsesDottedText)
{
    struct Case {
        const char* text;
        bool ok;
        u8 a, b, c, d;
    };
    const Case cases[] = {
        {"10.0.0.1", true, 10, 0, 0, 1},
        {"255.255.255.255", true, 255, 255, 255, 255},
        {"010.1.2.3", true, 10, 1, 2, 3}, // a part is read as a decimal number
        {"1.2", true, 1, 2, 9, 9}, // fewer parts leave the rest as it was
        {"192.168.1.300", false, 0, 0, 0, 0},
        {"1.2.3.4.5", false, 0, 0, 0, 0},
        {"1..2", false, 0, 0, 0, 0},
        {"a.b", false, 0, 0, 0, 0},
        {"1.2.3.4x", false, 0, 0, 0, 0},
        {"1.2.3.", false, 0, 0, 0, 0},
        {".1.2.3", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
        {"99999999999999999999", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Ipv4Octets octets;
        octets.set(9, 9, 9, 9);
        EXPECT_EQ(octets.parse(c.text), c.ok) << c.text;
        EXPECT_EQ(octets.a, c.a) << c.text;
        EXPECT_EQ(octets.b, c.b) << c.text;
        EXPECT_EQ(octets.c, c.c) << c.text;
        EXPECT_EQ(octets.d, c.d) << c.text;
    }
}

// The fake resolver: answers from a script and counts its calls.
int gLookups = 0;
// When nonzero, only the first call returns this code and every later call returns 0. This scripts
// a failure that clears on retry.
int gFirstAnswer = 0;
std::vector<std::string> gAddresses;

int fakeLookup(const char*, std::vector<std::string>& out)
{
    ++gLookups;
    // Every call, including a scripted failure, hands back the scripted address list.
    out = gAddresses;
    if (gLookups == 1 && gFirstAnswer != 0)
        return gFirstAnswer;
    return 0;
}

// Always fails with EAI_NONAME and an empty list; the tests install it in place of fakeLookup.
int failingLookup(const char*, std::vector<std::string>& out)
{
    ++gLookups;
    out.clear();
    return EAI_NONAME;
}

class SocketAddressResolve : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLookups = 0;
        gFirstAnswer = 0;
        gAddresses.clear();
        // The hook installed before is kept so that TearDown can put it back. Without that, tests
        // outside this fixture would resolve through fakeLookup.
        _previous = setHostLookup(&fakeLookup);
    }
    void TearDown() override { setHostLookup(_previous); }

    HostLookup _previous = nullptr;
};

TEST_F(SocketAddressResolve, DottedTextIsKeptWithoutLookup)
{
    // Dotted text is taken as is: the resolver is not called and no host name is recorded.
    SocketAddress address(ZelString("10.1.2.3"), 80);
    EXPECT_EQ(gLookups, 0);
    EXPECT_EQ(address.addressText(), ZelString("10.1.2.3"));
    EXPECT_EQ(address.port(), 80);
    EXPECT_FALSE(address.isUnset());
    EXPECT_TRUE(address.hostName().isEmpty());
}

TEST_F(SocketAddressResolve, TheLastIpv4ResultWins)
{
    gAddresses = {"10.0.0.1", "10.0.0.2"};
    SocketAddress address(ZelString("recorder.example"), 8016);
    EXPECT_EQ(gLookups, 1);
    EXPECT_EQ(address.addressText(), ZelString("10.0.0.2"));
}

TEST_F(SocketAddressResolve, ATryAgainAnswerIsRetriedOnce)
{
    // The first call answers EAI_AGAIN and the retry answers 0, which is why gLookups ends at 2
    // and the address still comes through.
    gFirstAnswer = EAI_AGAIN;
    gAddresses = {"10.0.0.7"};
    SocketAddress address(ZelString("recorder.example"), 1);
    EXPECT_EQ(gLookups, 2);
    EXPECT_EQ(address.addressText(), ZelString("10.0.0.7"));
}

TEST_F(SocketAddressResolve, AFailedLookupLeavesAnAddressNoConnectCanUse)
{
    // This replaces fakeLookup for this test only; TearDown still restores _previous, the hook
    // saved before SetUp.
    setHostLookup(&failingLookup);
    SocketAddress address(ZelString("nowhere.example"), 1);
    EXPECT_EQ(gLookups, 1);
    EXPECT_TRUE(address.addressText().isEmpty());
    // An address whose lookup failed is not unset, yet its empty text makes toSockaddr answer
    // false.
    EXPECT_FALSE(address.isUnset());
    sockaddr_in target {};
    EXPECT_FALSE(address.toSockaddr(target));
}

TEST_F(SocketAddressResolve, ResolveHostNameKeepsOutWhenNoIpv4Came)
{
    // gAddresses is empty, so the lookup succeeds with no IPv4 result. The call reports true and
    // leaves the caller's buffer untouched.
    char out[16] = "keep";
    EXPECT_TRUE(resolveHostName("v6only.example", out, sizeof out));
    EXPECT_STREQ(out, "keep");
}

TEST(SocketAddress, ConnectTargetRefusesTheAnyAddress)
{
    sockaddr_in target {};
    // Both the any-address and a default-built address are refused as a connect target.
    EXPECT_FALSE(SocketAddress(ZelString("0.0.0.0"), 80).toSockaddr(target));
    EXPECT_FALSE(SocketAddress().toSockaddr(target));

    // The port 0x1234 lands in sin_port in big-endian order, high byte first.
    ASSERT_TRUE(SocketAddress(ZelString("127.0.0.1"), 0x1234).toSockaddr(target));
    EXPECT_EQ(target.sin_family, AF_INET);
    const u8* port = reinterpret_cast<const u8*>(&target.sin_port);
    EXPECT_EQ(port[0], 0x12); // network order
    EXPECT_EQ(port[1], 0x34);
    const u8* ip = reinterpret_cast<const u8*>(&target.sin_addr);
    EXPECT_EQ(ip[0], 127);
    EXPECT_EQ(ip[3], 1);
}

TEST(SocketAddress, FromSockaddrTextAndClear)
{
    sockaddr_in peer {};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(8201);
    inet_pton(AF_INET, "192.168.0.5", &peer.sin_addr);
    SocketAddress address;
    address.setGivenName(ZelString("site"));
    // setFromSockaddr records the host name as "Unknown" and keeps the given name set before it.
    // The copy below shows the given name also survives copying.
    address.setFromSockaddr(peer);
    EXPECT_EQ(address.hostName(), ZelString("Unknown"));
    EXPECT_EQ(address.toString(), ZelString("address : 192.168.0.5, port : 8201"));

    SocketAddress copy = address;
    EXPECT_EQ(copy.givenName(), ZelString("site"));

    // clear resets every part, given name and port included, back to the unset state.
    address.clear();
    EXPECT_TRUE(address.isUnset());
    EXPECT_TRUE(address.addressText().isEmpty());
    EXPECT_TRUE(address.hostName().isEmpty());
    EXPECT_TRUE(address.givenName().isEmpty());
    EXPECT_EQ(address.port(), 0);
}

TEST(SocketAddress, ArchiveFormHoldsTextAndPort)
{
    // One memory stream is written through the first archive, then rewound and read through a
    // second.
    ZelMemoryStream stream(256, true);
    ZelArchive out;
    out.attach(stream, true);
    SocketAddress(ZelString("10.1.2.3"), 4000).writeTo(out);

    stream.seek(0);
    ZelArchive in;
    in.attach(stream, false);
    u8 type = 0xFF;
    // Item 1 holds the address text as a PATH-typed item and item 2 holds the port as a u16;
    // readFrom rebuilds the address from these two items.
    ASSERT_TRUE(in.hasItem(1, &type));
    EXPECT_EQ(type, ZelArchive::PATH);
    u16 port = 0;
    ASSERT_TRUE(in.readUInt16(2, port));
    EXPECT_EQ(port, 4000);

    SocketAddress back;
    back.readFrom(in);
    EXPECT_EQ(back.addressText(), ZelString("10.1.2.3"));
    EXPECT_EQ(back.port(), 4000);
}

} // namespace
