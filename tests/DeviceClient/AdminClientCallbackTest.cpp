// The admin client's callback server: opened only when callback channels are asked for, on the
// address and port given, its device events reaching the listener on the callback thread, and
// gone with the client. Device bytes typed from the layouts: hello kind 1 type 10 (u32
// 0x198C8C14, u32 type, u32 protocol, four version characters), login kind 2 type 1 (16-byte user,
// 64-byte password), event 104 of 120 bytes.
// kestrom-test: threaded
#include "support/AdminClientTestKit.h"
#include "support/ByteVectors.h"
#include "support/SimRawClient.h"

#include "DeviceClient/Marlix_AdminClient.h"
#include "DeviceClient/Marlix_CallbackServerFacade.h"
#include "DeviceModel/ZelProductInfo_Orvath_Client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <thread>

using namespace Tavo;
using namespace KestromTest;
using Tavo::test::SimRawClient;

namespace {

Bytes kind1(u8 type, const Bytes& payload)
{
    return cat({{type}, le32(static_cast<u32>(payload.size())), payload});
}

Bytes kind2(u16 type, const Bytes& payload)
{
    return cat({le16(0x3628), le16(type), le32(static_cast<u32>(payload.size())), payload});
}

TEST(AdminClientCallbackServer, OpensOnlyWhenAskedAndStopsWithTheClient)
{
    RecordingAdminListener listener;
    Marlix_AdminClient client;
    client.setListener(&listener);
    client.setCallbackBindAddress(htonl(INADDR_LOOPBACK));

    // The application's form: no callback channels, no callback server.
    ASSERT_TRUE(client.open(4, 0, 0, nullptr, VersionInfo::programVersion(), 5000));
    EXPECT_EQ(client.callbackServer(), nullptr);

    ASSERT_TRUE(client.open(4, 2, 0, nullptr, VersionInfo::programVersion(), 5000));
    ASSERT_NE(client.callbackServer(), nullptr);
    const u16 port = client.callbackServer()->listeningPort();
    ASSERT_NE(port, 0);
    {
        SimRawClient probe(port);
        EXPECT_TRUE(probe.connected());
    }

    // A second client cannot take the same port: it opens without a callback server.
    Marlix_AdminClient second;
    second.setCallbackBindAddress(htonl(INADDR_LOOPBACK));
    EXPECT_TRUE(second.open(4, 2, port, nullptr, VersionInfo::programVersion(), 5000));
    EXPECT_TRUE(second.isOpen());
    EXPECT_EQ(second.callbackServer(), nullptr);
    second.close();

    client.close();
    EXPECT_EQ(client.callbackServer(), nullptr);
    SimRawClient after(port);
    EXPECT_FALSE(after.connected());
}

TEST(AdminClientCallbackServer, DeviceEventsReachTheListenerOnTheCallbackThread)
{
    RecordingAdminListener listener;
    Marlix_AdminClient client;
    client.setListener(&listener);
    client.setCallbackBindAddress(htonl(INADDR_LOOPBACK));
    const ZelProductInfo_Orvath_Client own = ZelProductInfo_Orvath_Client::programIdentity();
    ASSERT_TRUE(client.open(4, 2, 0, &own, VersionInfo::programVersion(), 5000));
    ASSERT_NE(client.callbackServer(), nullptr);

    SimRawClient device(client.callbackServer()->listeningPort());
    ASSERT_TRUE(device.connected());
    ASSERT_TRUE(device.send(kind1(10, cat({hex("14 8C 8C 19"), le32(6), le32(1234), hex("30 31 30 30")}))));
    const Bytes reply = device.readKind2();
    ASSERT_GE(reply.size(), 4u);
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 4), hex("28 36 14 00"));
    Bytes login(80, 0);
    std::memcpy(login.data(), "anyone", 6);
    ASSERT_TRUE(device.send(kind2(1, login)));
    const Bytes loginReply = device.readKind2();
    ASSERT_GE(loginReply.size(), 12u);
    EXPECT_EQ(Bytes(loginReply.begin(), loginReply.begin() + 12), hex("28 36 03 00 08 00 00 00 03 00 00 00"));

    ASSERT_TRUE(device.send(kind2(104, Bytes(120, 0x5A))));
    ASSERT_TRUE(listener.waitFor("onCallbackEvent0(0)"));
    const std::set<std::thread::id> threads = listener.threads();
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
    EXPECT_EQ(client.callbackServer()->queuedCount(), 1u);
    client.close();
}

} // namespace
