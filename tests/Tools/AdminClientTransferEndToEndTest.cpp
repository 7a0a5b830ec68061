// File transfers of the admin client against the simulated recorder: the legacy receive (244
// parts, each answered by 245) and send (16 KiB blocks of 244 asked for by 245), inert until the
// program starts them and forgotten when the session ends. Wire bytes as typed from the layouts:
// kind-2 frame u16 0x3628, u16 type, u32 length, payload; 244 = u8 flag, then the data bytes;
// 245 = no payload. The setup dialogue of the older family: 3004 = 60-byte record (u32 limit in
// MiB, u8 flag, version text at 5, text at 26); 3006/3010 = two u32; 3007 = 520-byte header (u32
// size, folder name at 4, file name at 261, two zero bytes); 3008 blocks of up to 51,200 bytes.
// kestrom-test: threaded
#include "support/AdminClientTestKit.h"
#include "support/ByteVectors.h"

#include "DeviceClient/Marlix_AdminClient.h"
#include "DeviceClient/Marlix_AdminClientFacade.h"
#include "DeviceClient/Marlix_AdminClientRepository.h"
#include "SimRecorder/SimRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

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

    // Everything injected so far has been handled: once the recorder has queued it, the reply to
    // a status request follows it on the wire, and the client handles both in order.
    void settle(i32 site)
    {
        ASSERT_TRUE(recorder.waitForInjections(5s));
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

TEST_F(AdminClientTransfer, UpgradeImageGoesOutBlockByBlockAsTheDeviceAsks)
{
    // 1203 = u32 offset, u32 length, u8 last, the data; 1204 = u32 state, u32 value. The image's
    // first 48 bytes are its header, which the device already has.
    const std::filesystem::path image = folder / "image.bin";
    Bytes content(48 + 51200 + 10);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<u8>(i * 13 + 1);
    std::ofstream(image, std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    const i32 site = connect();
    ASSERT_GE(site, 0);
    const std::string s = std::to_string(site);

    // Not started: the device's state asks for nothing.
    recorder.inject(kind2(1204, cat({le32(1), le32(0)})));
    settle(site);
    EXPECT_TRUE(recorder.receivedPackets(1203).empty());

    ASSERT_TRUE(client.facade()->startUpgrade(site, image));
    recorder.inject(kind2(1204, cat({le32(1), le32(0)})));
    ASSERT_TRUE(recorder.waitForPacketsOfType(1203, 1, 5s));
    recorder.inject(kind2(1204, cat({le32(2), le32(0)})));
    ASSERT_TRUE(recorder.waitForPacketsOfType(1203, 2, 5s));
    recorder.inject(kind2(1204, cat({le32(3), le32(0)})));
    ASSERT_TRUE(listener.waitFor("onTransferDone(" + s + ")"));

    const std::vector<SimPacket> blocks = recorder.receivedPackets(1203);
    ASSERT_EQ(blocks.size(), 2u);
    Bytes first = cat({le32(0), le32(51200), {0}});
    first.insert(first.end(), content.begin() + 48, content.begin() + 48 + 51200);
    Bytes second = cat({le32(51200), le32(10), {1}});
    second.insert(second.end(), content.end() - 10, content.end());
    EXPECT_EQ(blocks[0].payload, first);
    EXPECT_EQ(blocks[1].payload, second);
    // Image bytes only: 51,200 of 51,210, then all.
    EXPECT_EQ(listener.count("onTransferProgress(" + s + ",99)"), 1u);
    EXPECT_EQ(listener.count("onTransferProgress(" + s + ",100)"), 1u);

    // A device that refuses reports its value as the result.
    ASSERT_TRUE(client.facade()->startUpgrade(site, image));
    recorder.inject(kind2(1204, cat({le32(0), le32(7)})));
    ASSERT_TRUE(listener.waitFor("onTransferResult(" + s + ",7)"));
}

} // namespace

namespace {

// The older recorder family that speaks the setup dialogue (3003-3014).
class AdminClientSetupTransfer : public AdminClientTransfer {
protected:
    void SetUp() override
    {
        SimIdentity identity;
        identity.type = 1;
        identity.model = 1;
        identity.version = "0312";
        identity.sendProductInfo = false;
        identity.sendNetworkInfo = false;
        recorder.setIdentity(identity);
        recorder.setHelloReply(SimHelloReply::Legacy10);
        AdminClientTransfer::SetUp();
        pkg = folder / "pkg";
        std::filesystem::create_directory(pkg);
        std::ofstream(pkg / "setup.ini") << "[version]\nver=2.0.0\n";
    }

    // The 60-byte setup-version record: u32 limit MiB, u8 flag, version text at 5, text at 26.
    static Bytes versionRecord(u32 limitMiB, const std::string& version)
    {
        Bytes record = cat({le32(limitMiB), {1}});
        record.insert(record.end(), version.begin(), version.end());
        record.resize(26, 0);
        const std::string extra = "extra";
        record.insert(record.end(), extra.begin(), extra.end());
        record.resize(60, 0);
        return record;
    }

    static std::string textAt(const Bytes& bytes, std::size_t at)
    {
        return std::string(reinterpret_cast<const char*>(bytes.data() + at));
    }

    std::filesystem::path pkg;
};

TEST_F(AdminClientSetupTransfer, OnlyANewerSetupIsSent)
{
    struct Row {
        const char* device;
        bool starts;
    };
    const Row rows[] = {{"1.9.9", true}, {"2.0.0", false}, {"2.0.1", false}, {"10.0.0", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.device);
        const i32 site = connect();
        ASSERT_GE(site, 0);
        const std::string s = std::to_string(site);
        const std::size_t starts = recorder.receivedPackets(3005).size();
        const std::size_t queries = recorder.receivedPackets(3003).size();
        const std::string refusal = "onTransferResult(" + s + ",35)";
        const std::size_t refusals = listener.count(refusal);
        ASSERT_TRUE(client.facade()->startSetupTransfer(site, pkg));
        ASSERT_TRUE(recorder.waitForPacketsOfType(3003, queries + 1, 5s));
        recorder.inject(kind2(3004, versionRecord(9, row.device)));
        if (row.starts) {
            ASSERT_TRUE(recorder.waitForPacketsOfType(3005, starts + 1, 5s));
        } else {
            // Reported in place of the start: nothing is sent after it.
            ASSERT_TRUE(listener.waitFor(refusal, refusals + 1));
            EXPECT_EQ(recorder.receivedPackets(3005).size(), starts);
        }
        disconnect(site);
    }
}

TEST_F(AdminClientSetupTransfer, SendsEveryFileInBlocksAndEnds)
{
    Bytes data(51200 + 100);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<u8>(i % 251);
    std::ofstream(pkg / "data.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    const Bytes ini = fileBytes(pkg / "setup.ini");

    const i32 site = connect();
    ASSERT_GE(site, 0);
    const std::string s = std::to_string(site);
    ASSERT_TRUE(client.facade()->startSetupTransfer(site, pkg));
    ASSERT_TRUE(recorder.waitForPacketsOfType(3003, 1, 5s));
    recorder.inject(kind2(3004, versionRecord(9, "1.9.9")));
    ASSERT_TRUE(recorder.waitForPacketsOfType(3005, 1, 5s));
    {
        // The record the transfer went ahead with stays in the session's repository.
        Marlix_AdminClientRepository* repository = client.facade()->repositoryManager().at(site);
        ASSERT_NE(repository, nullptr);
        EXPECT_EQ(repository->setupLimitMiB(), 9u);
        EXPECT_STREQ(repository->setupVersion(), "1.9.9");
        EXPECT_STREQ(repository->setupText(), "extra");
    }

    // Header requested (3006 with two u32): each file announced, then sent block by block.
    std::map<std::string, Bytes> received;
    std::size_t headers = 0;
    std::size_t blocks = 0;
    recorder.inject(kind2(3006, cat({le32(1), le32(7)})));
    for (int file = 0; file < 2; ++file) {
        ASSERT_TRUE(recorder.waitForPacketsOfType(3007, ++headers, 5s));
        if (file == 0) {
            const std::array<u32, 2> values
                = client.facade()->repositoryManager().at(site)->fileRequestValues();
            EXPECT_EQ(values, (std::array<u32, 2> {1, 7}));
        }
        const Bytes header = recorder.receivedPackets(3007).back().payload;
        ASSERT_EQ(header.size(), 520u);
        const u32 size = static_cast<u32>(header[0]) | (static_cast<u32>(header[1]) << 8)
            | (static_cast<u32>(header[2]) << 16) | (static_cast<u32>(header[3]) << 24);
        EXPECT_EQ(textAt(header, 4), "pkg");
        const std::string name = textAt(header, 261);
        EXPECT_EQ(header[518], 0);
        EXPECT_EQ(header[519], 0);
        Bytes& content = received[name];
        recorder.inject(kind2(3010, cat({le32(1), le32(0)})));
        while (true) {
            ASSERT_TRUE(recorder.waitForPacketsOfType(3008, ++blocks, 5s));
            const Bytes block = recorder.receivedPackets(3008).back().payload;
            content.insert(content.end(), block.begin(), block.end());
            if (content.size() >= size)
                break;
            recorder.inject(kind2(3011, {}));
        }
        recorder.inject(kind2(3012, {}));
    }
    ASSERT_TRUE(recorder.waitForPacketsOfType(3013, 1, 5s));
    recorder.inject(kind2(3014, {}));
    ASSERT_TRUE(listener.waitFor("onTransferDone(" + s + ")"));
    EXPECT_EQ(received["data.bin"], data);
    EXPECT_EQ(received["setup.ini"], ini);
    EXPECT_EQ(recorder.receivedPackets(3008).size(), 3u);
}

} // namespace
