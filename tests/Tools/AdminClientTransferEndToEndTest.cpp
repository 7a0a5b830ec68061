// File transfers of the admin client against the simulated recorder: the legacy receive (244
// parts, each answered by 245) and send (16 KiB blocks of 244 asked for by 245), inert until the
// program starts them and forgotten when the session ends. Wire bytes as typed from the layouts:
// kind-2 frame u16 0x3628, u16 type, u32 length, payload; 244 = u8 flag, then the data bytes;
// 245 = no payload.
// kestrom-test: threaded
#include "support/AdminClientTestKit.h"
#include "support/ByteVectors.h"

#include "DeviceClient/Marlix_AdminClient.h"
#include "DeviceClient/Marlix_AdminClientFacade.h"
#include "SimRecorder/SimRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace Tavo;
using namespace Tavo::Sim;
using namespace KestromTest;
using namespace std::chrono_literals;

namespace {

Bytes kind2(u16 type, const Bytes& payload)
{
    return cat({le16(0x3628), le16(type), le32(static_cast<u32>(payload.size())), payload});
}

Bytes fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether this process holds a descriptor on path.
bool isOpenHere(const std::filesystem::path& path)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code readError;
        if (std::filesystem::read_symlink(entry.path(), readError) == path)
            return true;
    }
    return false;
}

class AdminClientTransfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kestrom-transfer-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        recorder.setCredentials("admin", "abc");
        ASSERT_TRUE(recorder.start());
        client.setListener(&listener);
        ASSERT_TRUE(client.open(2, 0, 0, nullptr, VersionInfo::programVersion(), 5000));
    }
    void TearDown() override
    {
        client.close();
        recorder.stop();
        std::filesystem::remove_all(folder);
    }

    i32 connect()
    {
        RemoteSiteInfo site;
        const VersionInfo expected(6, 22000, u"0100", 0);
        site.set(u"Remote Site", u"127.0.0.1", u"admin", u"abc", recorder.port(), 0, 0, u"", 10088, 0, 0,
            8300, 1, &expected, 0);
        const std::size_t before = listener.count("onConnected(");
        const i32 index = client.connect(site, 5);
        if (index < 0 || !listener.waitFor("onConnected(", before + 1))
            return -1;
        return index;
    }

    void disconnect(i32 site)
    {
        const std::string report = "onDisconnected(" + std::to_string(site) + ",";
        const std::size_t before = listener.count(report);
        client.disconnect(site);
        ASSERT_TRUE(listener.waitFor(report, before + 1));
    }

    // A status round trip: everything the recorder sent before it has been handled.
    void settle(i32 site)
    {
        const std::string report = "onRemoteStatus(" + std::to_string(site);
        const std::size_t before = listener.count(report);
        ASSERT_TRUE(client.requestStatus(site));
        ASSERT_TRUE(listener.waitFor(report, before + 1));
    }

    std::filesystem::path folder;
    SimRecorder recorder;
    RecordingAdminListener listener;
    Marlix_AdminClient client;
};

TEST_F(AdminClientTransfer, LegacyReceiveWritesThePartsAndAsksForEachNext)
{
    const i32 site = connect();
    ASSERT_GE(site, 0);
    const std::string s = std::to_string(site);
    const std::filesystem::path target = folder / "got.bin";

    // Not started: the part is dropped and nothing is asked for.
    recorder.inject(kind2(244, hex("00 41 42")));
    settle(site);
    EXPECT_TRUE(recorder.receivedPackets(245).empty());
    EXPECT_FALSE(std::filesystem::exists(target));

    ASSERT_TRUE(client.facade()->startLegacyReceive(site, target));
    recorder.inject(kind2(244, hex("00 41 42")));
    ASSERT_TRUE(recorder.waitForPacketsOfType(245, 1, 5s));
    recorder.inject(kind2(244, hex("00 43")));
    ASSERT_TRUE(recorder.waitForPacketsOfType(245, 2, 5s));
    recorder.inject(kind2(244, hex("01 44")));
    ASSERT_TRUE(listener.waitFor("onFileTransferState(" + s + ",1)"));
    EXPECT_EQ(fileBytes(target), hex("41 42 43 44"));
    const std::vector<SimPacket> asks = recorder.receivedPackets(245);
    ASSERT_EQ(asks.size(), 2u);
    for (const SimPacket& p : asks) {
        EXPECT_EQ(p.kind, 2);
        EXPECT_TRUE(p.payload.empty());
    }
    // Done: a further part is no longer taken.
    recorder.inject(kind2(244, hex("00 45")));
    settle(site);
    EXPECT_EQ(recorder.receivedPackets(245).size(), 2u);
    EXPECT_EQ(fileBytes(target), hex("41 42 43 44"));
}

TEST_F(AdminClientTransfer, LegacySendAnswersEachAskWithTheNextBlock)
{
    const i32 site = connect();
    ASSERT_GE(site, 0);
    const std::string s = std::to_string(site);
    const std::filesystem::path source = folder / "send.bin";
    Bytes content(16384 + 10);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<u8>(i * 7 + 3);
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));

    // Not started: an ask sends nothing.
    recorder.inject(kind2(245, {}));
    settle(site);
    EXPECT_TRUE(recorder.receivedPackets(244).empty());

    ASSERT_TRUE(client.facade()->startLegacySend(site, source));
    recorder.inject(kind2(245, {}));
    ASSERT_TRUE(recorder.waitForPacketsOfType(244, 1, 5s));
    recorder.inject(kind2(245, {}));
    ASSERT_TRUE(listener.waitFor("onFileTransferState(" + s + ",3)"));
    ASSERT_TRUE(recorder.waitForPacketsOfType(244, 2, 5s));
    const std::vector<SimPacket> blocks = recorder.receivedPackets(244);
    ASSERT_EQ(blocks.size(), 2u);
    Bytes first {0x00};
    first.insert(first.end(), content.begin(), content.begin() + 16384);
    Bytes second {0x01};
    second.insert(second.end(), content.begin() + 16384, content.end());
    EXPECT_EQ(blocks[0].payload, first);
    EXPECT_EQ(blocks[1].payload, second);
    // 16384 × 100 / 16394 = 99, then the whole file.
    EXPECT_EQ(listener.count("onFileSendProgress(" + s + ",99)"), 1u);
    EXPECT_EQ(listener.count("onFileSendProgress(" + s + ",100)"), 1u);
}

TEST_F(AdminClientTransfer, ATransferEndsWithItsSession)
{
    i32 site = connect();
    ASSERT_GE(site, 0);
    const std::filesystem::path target = folder / "got.bin";
    ASSERT_TRUE(client.facade()->startLegacyReceive(site, target));
    recorder.inject(kind2(244, hex("00 41")));
    ASSERT_TRUE(recorder.waitForPacketsOfType(245, 1, 5s));
    ASSERT_TRUE(isOpenHere(target));
    disconnect(site);
    // The half-received file is closed with the session.
    EXPECT_FALSE(isOpenHere(target));
    // Another session of the same recorder, maybe on the same site, inherits nothing.
    site = connect();
    ASSERT_GE(site, 0);
    recorder.inject(kind2(244, hex("00 41")));
    settle(site);
    EXPECT_EQ(recorder.receivedPackets(245).size(), 1u);
    EXPECT_EQ(fileBytes(target), hex("41"));
    // A site without a session starts nothing.
    EXPECT_FALSE(client.facade()->startLegacyReceive(1 - site, target));
}

} // namespace
