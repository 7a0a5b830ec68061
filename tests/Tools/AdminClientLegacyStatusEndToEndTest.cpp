// A legacy status from a recorder that reports its own device counts (model 200002) over the
// simulated recorder: the counts reach the session's product info, which readers then see. The
// status payload is placed by hand from its layout: 424 bytes; cameras at 296, alarm-ins at 300,
// text-ins at 304, audio-ins at 308, alarm-outs at 152.
// kestrom-test: threaded
#include "support/AdminClientTestKit.h"
#include "support/ByteVectors.h"

#include "DeviceClient/Marlix_AdminClient.h"
#include "DeviceModel/ZelProductInfo_VideoServer.h"
#include "SimRecorder/SimRecorder.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace Tavo::Sim;
using namespace KestromTest;
using namespace std::chrono_literals;

namespace {

Bytes kind1(u8 type, const Bytes& payload)
{
    return cat({{type}, le32(static_cast<u32>(payload.size())), payload});
}

TEST(AdminClientLegacyStatus, DeviceCountsReplaceTheSessionsProductInfo)
{
    SimRecorder recorder;
    SimIdentity identity;
    identity.type = 1;
    identity.model = 3;
    identity.version = "0312";
    identity.productModelCode = 200002;
    recorder.setIdentity(identity);
    recorder.setHelloReply(SimHelloReply::Legacy10);
    recorder.setCredentials("admin", "abc");
    ASSERT_TRUE(recorder.start());

    RecordingAdminListener listener;
    Marlix_AdminClient client;
    client.setListener(&listener);
    ASSERT_TRUE(client.open(2, 0, 0, nullptr, VersionInfo::programVersion(), 5000));
    RemoteSiteInfo info;
    const VersionInfo expected(1, 3, u"0312", 0);
    info.set(u"Remote Site", u"127.0.0.1", u"admin", u"abc", recorder.port(), 0, 0, u"", 10088, 0, 0, 8300, 1,
        &expected, 0);
    const i32 site = client.connect(info, 1);
    ASSERT_GE(site, 0);
    ASSERT_TRUE(listener.waitFor("onConnected("));
    const auto before = std::dynamic_pointer_cast<const ZelProductInfo_VideoServer>(client.productInfo(site));
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(before->modelCode(), 200002u);

    Bytes payload(424, 0);
    payload[296] = 4;
    payload[300] = 3;
    payload[304] = 2;
    payload[308] = 1;
    payload[152] = 5;
    recorder.inject(kind1(63, payload));
    ASSERT_TRUE(listener.waitFor("onRemoteStatus(" + std::to_string(site)));

    const auto after = std::dynamic_pointer_cast<const ZelProductInfo_VideoServer>(client.productInfo(site));
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->_deviceCaps._cameras, 4);
    EXPECT_EQ(after->_deviceCaps._alarmIns, 3);
    EXPECT_EQ(after->_deviceCaps._textIns, 2);
    EXPECT_EQ(after->_deviceCaps._audioIns, 1);
    EXPECT_EQ(after->_deviceCaps._alarmOuts, 5);
    // The copy the session held before is left as it was.
    EXPECT_NE(before->_deviceCaps._cameras, 4);
    client.close();
    recorder.stop();
}

} // namespace
