// The file transfers in folders the tests make, through a port that records every packet and
// report as a line: the setup-folder exchange (version, limit, 3007 headers, 51200-byte blocks),
// the upgrade image in both block sizes, registry data and debug log in the private folder, the
// confinement of pushed files, the fetch, and the legacy receive and send.
#include "support/AppTestFolder.h"

#include "DeviceClient/Marlix_FileSendManager.h"
#include "DeviceClient/Marlix_FileTransfer.h"
#include "DeviceClient/SetupIni.h"
#include "Quarn/Ostrel/QueueOverflowException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Tavo;
using Tavo::Kestrom::Testing::AppTestFolder;

namespace {

// kHandle is the only handle RecordingPort maps to a site, kSite (2), so every report line from
// these tests carries site 2, and any other handle reports -1, as the legacy send case expects for
// kHandle + 1.
constexpr i32 kHandle = 1000;
constexpr i32 kSite = 2;

using Bytes = std::vector<u8>;

// Renders bytes as upper-case two-digit hex separated by single spaces, e.g. {0x07} gives "07" and
// {0x41, 0x42} gives "41 42"; a null pointer gives "-" whatever n is, so expected lines can show
// that no extra buffer was passed.
std::string hexOf(const u8* data, std::size_t n)
{
    if (data == nullptr)
        return "-";
    std::string out;
    // Four chars fit a space, two hex digits and the terminator, which is why only bytes after the
    // first use the format with a leading space.
    char b[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, i == 0 ? "%02X" : " %02X", data[i]);
        out += b;
    }
    return out;
}

// Turns each port call into one text line in lines, so a test compares a whole exchange as a
// vector of strings; calls that carry a data buffer also copy it into payloads, so bytes are
// checked apart from the line text.
class RecordingPort : public FileTransferPort {
public:
    std::vector<std::string> lines;
    // Bytes of every 3007 header, 3008 block and 1203/244/295 block, in order.
    std::vector<Bytes> payloads;
    // When set, add throws QueueOverflowException for any line starting with "30", which covers
    // the setup sends 3003 through 3013, while result and progress lines are still recorded.
    bool failSends = false;

    i32 siteOfHandle(i32 handle) override { return handle == kHandle ? kSite : -1; }
    void sendSetupVersionQuery(i32) override { add("3003"); }
    void sendSetupStart(i32) override { add("3005"); }
    void sendSetupFileHeader(i32, const u8* header, u32 length) override
    {
        add("3007 " + std::to_string(length));
        payloads.emplace_back(header, header + length);
    }
    void sendSetupBlock(i32, const u8* data, u32 length) override
    {
        add("3008 " + std::to_string(length));
        payloads.emplace_back(data, data + length);
    }
    void sendSetupEnd(i32) override { add("3013"); }
    void sendUpgradeBlock(i32, u32 offset, u32 length, u8 last, const u8* data) override
    {
        add("1203 " + std::to_string(offset) + " " + std::to_string(length) + " " + std::to_string(last));
        payloads.emplace_back(data, data + length);
    }
    void sendLegacyFileBlock(i32, u32 length, const u8* data, bool done) override
    {
        add("244 " + std::to_string(length) + (done ? " done" : ""));
        payloads.emplace_back(data, data + length);
    }
    void sendLegacyPartRequest(i32) override { add("245"); }
    // Only the first buffer goes into payloads; the second is shown as hex in the line, so the
    // fetch test rebuilds the file from payloads alone and checks the echoed tag from the line.
    void sendFile(i32, const ZelString& name, u32 length, const u8* data, bool last, u32 length2,
        const u8* data2) override
    {
        add("295 " + name.toUtf8() + " " + std::to_string(length) + (last ? " last " : " more ")
            + hexOf(data2, length2));
        payloads.emplace_back(data, data + length);
    }
    void sendReceiveFileAck(i32, const ZelString& name, i32 code, u32 length, const u8* data) override
    {
        add("297 " + name.toUtf8() + " " + std::to_string(code) + " " + hexOf(data, length));
    }
    void reportTransferResult(i32 site, i32 code) override { add("result " + s(site) + " " + s(code)); }
    void reportTransferProgress(i32 site, u64 done, u64 total) override
    {
        add("progress " + s(site) + " " + std::to_string(done) + "/" + std::to_string(total));
    }
    void reportTransferDone(i32 site) override { add("done " + s(site)); }
    void reportRegistryData(i32 site) override { add("registry " + s(site)); }
    void reportDebugLog(i32 site) override { add("debuglog " + s(site)); }
    void reportFile(i32 site, const ZelString& name, u32 length, const u8* data) override
    {
        add("file " + s(site) + " " + name.toUtf8() + " " + hexOf(data, length));
    }
    void reportReceiveFileAck(i32 site, const ZelString& name, i32 result, u32, const u8*) override
    {
        add("ack " + s(site) + " " + name.toUtf8() + " " + s(result));
    }
    void reportFileError(i32 site, const ZelString& name, i32 code, u32, const u8*) override
    {
        add("error " + s(site) + " " + name.toUtf8() + " " + s(code));
    }
    void reportFileTransferState(i32 site, i32 state) override { add("state " + s(site) + " " + s(state)); }
    void reportFileSendProgress(i32 site, i32 percent) override
    {
        add("sendprogress " + s(site) + " " + s(percent));
    }

    // The swap leaves lines empty and hands back what was there, so each step sees only its own
    // lines; payloads is never cleared, so its indexes count from the start of the test.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }

private:
    void add(const std::string& line)
    {
        // rfind with position 0 is a prefix test: it only matches "30" at the start of the line.
        if (failSends && line.rfind("30", 0) == 0)
            throw QueueOverflowException(u"RecordingPort");
        lines.push_back(line);
    }
    static std::string s(i32 v) { return std::to_string(v); }
};

using Lines = std::vector<std::string>;

// count bytes of a pattern that differs per file.
std::string content(std::size_t count, u8 seed)
{
    // Byte i is (i * 7 + seed) mod 256, e.g. seed 5 gives 05 0C 13; different seeds make files
    // differ, so a mix-up of files or of block order shows in the comparison.
    std::string out(count, 0);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return out;
}

// A file of size bytes that takes no room on disk.
void sparse(const std::string& path, off_t size)
{
    // The size comes from ftruncate alone, with no data written; the ASSERT macros only return
    // from this void helper, so the calling test carries on after a failure here.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

// The 60-byte setup-version record: limit, flag, version text at 5.
Bytes versionRecord(u32 limitMiB, const char* version)
{
    // Bytes 0 to 3 hold the limit in host byte order, byte 4 stays zero, and the zero fill after
    // the text ends the string; a version must be shorter than 55 bytes to fit.
    Bytes record(60, 0);
    std::memcpy(record.data(), &limitMiB, 4);
    std::memcpy(record.data() + 5, version, std::strlen(version));
    return record;
}

// Members initialize in declaration order, so root exists before folder and transfer read its
// paths, and port exists before transfer takes it.
struct SetupFixture {
    AppTestFolder root;
    std::string folder = root.file("SETUP_A");
    RecordingPort port;
    Marlix_FileTransfer transfer {port, root.path()};

    // The default setup.ini is exactly 20 bytes, which the limit test counts on; nullptr leaves
    // the folder with no setup.ini at all.
    SetupFixture(const char* ini = "[version]\nver=2.0.0\n")
    {
        std::filesystem::create_directory(folder);
        if (ini != nullptr)
            root.write("SETUP_A/setup.ini", ini);
    }
    // take() drops the 3003 version query that starting sends, so each test begins at the device's
    // version reply.
    bool start()
    {
        const bool started = transfer.startSetupTransfer(kHandle, folder);
        port.take();
        return started;
    }
};

} // namespace

// Section and key match without regard to case, spaces around key and value are trimmed, CRLF and
// ; comments are accepted, and ver outside a [version] section gives "". parseVersion takes the
// leading digits of up to three dot-separated parts and 0 for missing or non-numeric ones, e.g.
// "3.x.7b" gives 3, 0, 7.
TEST(SetupIniReader, VersionValueAndNumbers)
{
    AppTestFolder folder;
    const struct {
        const char* ini;
        const char* value;
    } files[] = {
        {"[version]\nver=1.2.3\n", "1.2.3"},
        {"; comment\r\n[Other]\r\nver=9.9.9\r\n[VERSION]\r\n Ver = 4.5.6 \r\n", "4.5.6"},
        {"[version]\nother=1\n", ""},
        {"ver=1.2.3\n", ""},
    };
    for (const auto& f : files) {
        folder.write("setup.ini", f.ini);
        EXPECT_EQ(SetupIni::readVersion(folder.path()), f.value) << f.ini;
    }
    // A folder with no setup.ini reads as an empty version rather than failing.
    EXPECT_EQ(SetupIni::readVersion(folder.file("missing")), "");
    EXPECT_EQ(SetupIni::parseVersion("2.0.1"), (std::array<u32, 3> {2, 0, 1}));
    EXPECT_EQ(SetupIni::parseVersion("3.x.7b"), (std::array<u32, 3> {3, 0, 7}));
    EXPECT_EQ(SetupIni::parseVersion("12"), (std::array<u32, 3> {12, 0, 0}));
    EXPECT_EQ(SetupIni::parseVersion(""), (std::array<u32, 3> {0, 0, 0}));
}

// Only a device version below the folder's ver starts the transfer with 3005; equal or newer gets
// result 35, and "10.0.0" shows the parts compare as numbers, since as text "10" sorts before "2".
// With no usable ver the result is 16 whatever the device reports.
TEST(SetupTransfer, VersionDecidesWhetherTheTransferStarts)
{
    const struct {
        const char* ini;
        const char* device;
        Lines expected;
    } cases[] = {
        {"[version]\nver=2.0.0\n", "1.9.9", {"3005"}},
        {"[version]\nver=2.0.0\n", "2.0.0", {"result 2 35"}},
        {"[version]\nver=2.0.0\n", "2.0.1", {"result 2 35"}},
        {"[version]\nver=2.0.0\n", "10.0.0", {"result 2 35"}},
        {"[version]\n", "1.0.0", {"result 2 16"}},
        {nullptr, "1.0.0", {"result 2 16"}},
    };
    for (const auto& c : cases) {
        SetupFixture f(c.ini);
        ASSERT_TRUE(f.start());
        // A 4 MiB limit is far above the tiny folder, so only the version decides each case.
        const Bytes record = versionRecord(4, c.device);
        f.transfer.onSetupVersionCheck(kHandle, record.data(), static_cast<u32>(record.size()));
        EXPECT_EQ(f.port.take(), c.expected) << c.device;
    }
}

// Before startSetupTransfer every setup callback is ignored; after it, callbacks from a handle
// other than the starting one are ignored too.
TEST(SetupTransfer, InertUntilStartedAndOnlyForTheStartingSession)
{
    SetupFixture f;
    const Bytes record = versionRecord(4, "1.0.0");
    f.transfer.onSetupVersionCheck(kHandle, record.data(), 60);
    f.transfer.onFileHeaderRequest(kHandle, 1, 1);
    f.transfer.onFileBlockRequest(kHandle, 1, 1);
    f.transfer.onTransferComplete(kHandle);
    EXPECT_TRUE(f.port.lines.empty());
    EXPECT_TRUE(f.transfer.startSetupTransfer(kHandle, f.folder));
    EXPECT_EQ(f.port.take(), Lines {"3003"});
    f.transfer.onSetupVersionCheck(kHandle + 1, record.data(), 60);
    f.transfer.onFileHeaderRequest(kHandle + 1, 1, 1);
    EXPECT_TRUE(f.port.lines.empty());
    // The "none" folder is never created, so the start must be refused.
    EXPECT_FALSE(f.transfer.startSetupTransfer(kHandle, f.root.file("none")));
}

// The same 3 MiB folder passes the version check (3005) under both limits; under 3 MiB it is
// refused with result 31 at the first header request, under 4 MiB it proceeds.
TEST(SetupTransfer, LimitAndHeaderBytes)
{
    for (u32 limit : {3u, 4u}) {
        SetupFixture f;
        ASSERT_TRUE(f.start());
        // setup.ini (20 bytes) and 3 MiB − 20 bytes: 3 MiB in all.
        sparse(f.folder + "/image.bin", 3 * 1048576 - 20);
        const Bytes record = versionRecord(limit, "1.0.0");
        f.transfer.onSetupVersionCheck(kHandle, record.data(), 60);
        EXPECT_EQ(f.port.take(), Lines {"3005"});
        f.transfer.onFileHeaderRequest(kHandle, 1, 0);
        if (limit == 3) {
            EXPECT_EQ(f.port.take(), Lines {"result 2 31"});
            continue;
        }
        // Only the header goes out here; no block is sent until the device asks for one.
        ASSERT_EQ(f.port.take(), Lines {"3007 520"});
        // Files in name order: image.bin, then setup.ini.
        Bytes expected(520, 0);
        const u32 size = 3 * 1048576 - 20;
        std::memcpy(expected.data(), &size, 4);
        std::memcpy(expected.data() + 4, "SETUP_A", 7);
        std::memcpy(expected.data() + 261, "image.bin", 9);
        EXPECT_EQ(f.port.payloads.at(0), expected);
    }
}

// a.bin (120000 bytes) goes out as 51200 + 51200 + 17600, one block for the block request and one
// per ack, and the ack after the last block gives result 33; "progress 2 1/2" counts files and
// comes before the first block.
TEST(SetupTransfer, BlocksOfAFileThenTheNextHeaderThenTheEnd)
{
    // No setup.ini at construction so both files are written here; name order, not creation order,
    // puts a.bin first.
    SetupFixture f(nullptr);
    const std::string body = content(120000, 5);
    f.root.write("SETUP_A/a.bin", body);
    f.root.write("SETUP_A/setup.ini", "[version]\nver=2.0.0\n");
    ASSERT_TRUE(f.start());
    const Bytes record = versionRecord(100, "1.0.0");
    f.transfer.onSetupVersionCheck(kHandle, record.data(), 60);
    f.transfer.onFileHeaderRequest(kHandle, 1, 0);
    f.transfer.onFileBlockRequest(kHandle, 1, 0);
    f.transfer.onFileBlockAck(kHandle);
    f.transfer.onFileBlockAck(kHandle);
    f.transfer.onFileBlockAck(kHandle);
    EXPECT_EQ(f.port.take(),
        (Lines {
            "3005", "3007 520", "progress 2 1/2", "3008 51200", "3008 51200", "3008 17600", "result 2 33"}));
    // payloads[0] is the 3007 header, so the blocks start at index 1.
    std::string sent;
    for (std::size_t i = 1; i < f.port.payloads.size(); ++i)
        sent.append(f.port.payloads[i].begin(), f.port.payloads[i].end());
    EXPECT_EQ(sent, body);

    // onFileDone moves on to the next file's header; after the last file, onFileDone then
    // onTransferComplete gives 3013 and done.
    f.transfer.onFileDone(kHandle);
    EXPECT_EQ(f.port.take(), Lines {"3007 520"});
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.port.payloads.back().data()) + 261), "setup.ini");
    f.transfer.onFileDone(kHandle);
    f.transfer.onTransferComplete(kHandle);
    EXPECT_EQ(f.port.take(), (Lines {"3013", "done 2"}));
    // Refusals from the device.
    f.transfer.onFileHeaderRequest(kHandle, 1, 0);
    EXPECT_TRUE(f.port.take().empty());
}

// The record overloads read the analyzer's bytes: a request whose first value is 0 is refused with
// result 30 for a header and 34 for a block, yet the transfer still takes a version reply
// afterwards. With failSends, the thrown QueueOverflowException from the 3005 and from the 3007
// each become result 12 instead of leaving the call.
TEST(SetupTransfer, DeviceRefusalsAndSendFailures)
{
    SetupFixture f;
    f.root.write("SETUP_A/a.bin", "abc");
    ASSERT_TRUE(f.start());
    // The records as the analyzer hands them over: a first value of 0 refuses.
    LegacyFileRequestRecord refused;
    refused.bytes[4] = 1;
    f.transfer.onFileHeaderRequest(kHandle, refused);
    f.transfer.onFileBlockRequest(kHandle, refused);
    EXPECT_EQ(f.port.take(), (Lines {"result 2 30", "result 2 34"}));
    f.port.failSends = true;
    LegacySetupVersionRecord record;
    std::memcpy(record.bytes.data(), versionRecord(100, "1.0.0").data(), 60);
    f.transfer.onSetupVersionCheck(kHandle, record);
    LegacyFileRequestRecord wanted;
    wanted.bytes[0] = 1;
    f.transfer.onFileHeaderRequest(kHandle, wanted);
    EXPECT_EQ(f.port.take(), (Lines {"result 2 12", "result 2 12"}));
}

// setFolder fails on an empty folder, on one file over 100 MiB (104857601 is 100 MiB + 1) and on a
// total over 2,000,000,000 (20 × 100000001, each file under 100 MiB); files in subfolders are
// named by their relative path, and symbolic links to folders or files are skipped.
TEST(FileSendManager, FolderScan)
{
    AppTestFolder root;
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        bool ok;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"empty folder", [](const std::string&) {}, false, {}},
        {"subfolder scanned",
            [&](const std::string& d) {
                std::filesystem::create_directories(d + "/sub/deeper");
                std::ofstream(d + "/b.bin") << "bb";
                std::ofstream(d + "/sub/deeper/c.bin") << "c";
            },
            true, {"b.bin", "sub/deeper/c.bin"}},
        {"links not followed",
            [&](const std::string& d) {
                std::ofstream(d + "/a.bin") << "a";
                // The links point outside the case folder, so following them would list files
                // under "/" or /etc.
                std::filesystem::create_directory_symlink("/", d + "/root");
                std::filesystem::create_symlink("/etc/hostname", d + "/host");
            },
            true, {"a.bin"}},
        {"file over 100 MiB", [&](const std::string& d) { sparse(d + "/big.bin", 104857601); }, false, {}},
        {"total over 2,000,000,000",
            [&](const std::string& d) {
                for (int i = 0; i < 20; ++i)
                    sparse(d + "/part" + std::to_string(i + 10), 100000001);
            },
            false, {}},
    };
    // n gives each case its own folder, so no case sees another's files.
    int n = 0;
    for (const Case& c : cases) {
        const std::string dir = root.file("case" + std::to_string(n++));
        std::filesystem::create_directory(dir);
        c.make(dir);
        Marlix_FileSendManager manager;
        EXPECT_EQ(manager.setFolder(dir), c.ok) << c.name;
        std::vector<std::string> names;
        // nextFile is called only when setFolder succeeded, so a failed scan must leave names
        // empty.
        while (c.ok && manager.nextFile())
            names.push_back(manager.currentName());
        EXPECT_EQ(names, c.names) << c.name;
    }
}

// Path order puts "c.bin" before "sub/c.bin"; the header carries only the base name at 261 but the
// nested file's size, so the file is opened by its relative path and not by base name.
TEST(FileSendManager, NestedFileOpensByItsPathAndShortReadFails)
{
    AppTestFolder root;
    std::filesystem::create_directories(root.file("S/sub"));
    root.write("S/sub/c.bin", content(60000, 1));
    root.write("S/c.bin", "top-level namesake");
    Marlix_FileSendManager manager;
    ASSERT_TRUE(manager.setFolder(root.file("S")));
    ASSERT_TRUE(manager.nextFile());
    ASSERT_TRUE(manager.nextFile());
    ASSERT_EQ(manager.currentName(), "sub/c.bin");
    u8 header[520];
    ASSERT_TRUE(manager.openCurrent(header));
    u32 size = 0;
    std::memcpy(&size, header, 4);
    EXPECT_EQ(size, 60000u);
    EXPECT_STREQ(reinterpret_cast<char*>(header + 261), "c.bin");
    // The file shrinks under the transfer: no stale bytes go out.
    ASSERT_EQ(::truncate(root.file("S/sub/c.bin").c_str(), 100), 0);
    std::vector<u8> block(51200);
    u32 length = 0;
    EXPECT_FALSE(manager.readBlock(block.data(), length));
}

// The first 48 bytes of the image are never sent: offsets and progress count from byte 48, so
// 102400 bytes go as two 51200-byte blocks. State 1 before startUpgrade or from another handle
// does nothing; state 1 sends the first block, state 2 the last one with flag 1, a repeated state
// 2 nothing, and state 3 gives done.
TEST(UpgradeTransfer, BlocksOfBothSizes)
{
    AppTestFolder root;
    const std::string image = content(48 + 102400, 3);
    root.write("image.bin", image);
    RecordingPort port;
    Marlix_FileTransfer transfer(port, root.path());
    transfer.onUpgradeState(kHandle, 1, 0);
    EXPECT_TRUE(port.take().empty());
    ASSERT_TRUE(transfer.startUpgrade(kHandle, root.file("image.bin")));
    transfer.onUpgradeState(kHandle + 1, 1, 0);
    transfer.onUpgradeState(kHandle, 1, 0);
    transfer.onUpgradeState(kHandle, 2, 0);
    transfer.onUpgradeState(kHandle, 2, 0);
    transfer.onUpgradeState(kHandle, 3, 0);
    EXPECT_EQ(port.take(),
        (Lines {"progress 2 51200/102400", "1203 0 51200 0", "progress 2 102400/102400", "1203 51200 51200 1",
            "done 2"}));
    EXPECT_EQ(std::string(port.payloads[0].begin(), port.payloads[0].end()), image.substr(48, 51200));

    // The large form ends with an empty last block.
    root.write("large.bin", content(48 + 120000, 4));
    ASSERT_TRUE(transfer.startUpgrade(kHandle, root.file("large.bin")));
    for (int i = 0; i < 3; ++i)
        transfer.onUpgradeAck(kHandle, 6);
    transfer.onUpgradeAck(kHandle, 0);
    EXPECT_EQ(port.take(),
        (Lines {"progress 2 115200/120000", "1203 0 115200 0", "progress 2 120000/120000",
            "1203 115200 4800 0", "progress 2 120000/120000", "1203 120000 0 1", "done 2"}));
}

// State 0 reports its code (77) and ends the transfer, so the next state 1 sends nothing; an image
// cut to 1000 bytes after start gives result 15 when the first 51200-byte block is read; ack value
// 9 is reported as result 9; a 4-byte file, shorter than the 48 skipped bytes, is refused at
// start.
TEST(UpgradeTransfer, FailuresEndTheTransfer)
{
    AppTestFolder root;
    root.write("image.bin", content(48 + 102400, 3));
    RecordingPort port;
    Marlix_FileTransfer transfer(port, root.path());
    ASSERT_TRUE(transfer.startUpgrade(kHandle, root.file("image.bin")));
    transfer.onUpgradeState(kHandle, 0, 77);
    transfer.onUpgradeState(kHandle, 1, 0);
    EXPECT_EQ(port.take(), Lines {"result 2 77"});

    ASSERT_TRUE(transfer.startUpgrade(kHandle, root.file("image.bin")));
    ASSERT_EQ(::truncate(root.file("image.bin").c_str(), 48 + 1000), 0);
    transfer.onUpgradeState(kHandle, 1, 0);
    EXPECT_EQ(port.take(), Lines {"result 2 15"});

    ASSERT_TRUE(transfer.startUpgrade(kHandle, root.file("image.bin")));
    transfer.onUpgradeAck(kHandle, 9);
    EXPECT_EQ(port.take(), Lines {"result 2 9"});
    root.write("short.bin", "tiny");
    EXPECT_FALSE(transfer.startUpgrade(kHandle, root.file("short.bin")));
}

// Data arriving before expectRegistryData is dropped and no file is made, yet the private folder
// already exists with mode 0700. Once asked, each arrival is written under INIT and reported, with
// files at mode 0600; the 0 inside data shows the write uses the given length, not a C-string end.
TEST(RegistryAndDebugLog, WrittenToThePrivateFolderOnlyWhenAsked)
{
    AppTestFolder root;
    RecordingPort port;
    Marlix_FileTransfer transfer(port, root.path());
    const u8 data[] = {1, 2, 3, 0, 5};
    transfer.onReceiveRegistryData(kHandle, data, 5);
    EXPECT_TRUE(port.take().empty());
    const std::filesystem::path folder = transfer.privateFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "INIT" / "registry.dat"));
    struct stat status { };
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    ASSERT_TRUE(transfer.expectRegistryData(kHandle));
    ASSERT_TRUE(transfer.expectDebugLog(kHandle));
    transfer.onReceiveRegistryData(kHandle, data, 5);
    transfer.onReceiveDebugLog(kHandle, data, 3);
    EXPECT_EQ(port.take(), (Lines {"registry 2", "debuglog 2"}));
    EXPECT_EQ(AppTestFolder::read(folder / "INIT" / "registry.dat"), std::string("\1\2\3\0\5", 5));
    EXPECT_EQ(AppTestFolder::read(folder / "INIT" / "debug.log"), std::string("\1\2\3", 3));
    ASSERT_EQ(::stat((folder / "INIT" / "debug.log").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // A link planted in place of the file is not followed.
    const std::string victim = root.write("victim", "keep");
    std::filesystem::remove(folder / "INIT" / "registry.dat");
    std::filesystem::create_symlink(victim, folder / "INIT" / "registry.dat");
    ASSERT_TRUE(transfer.expectRegistryData(kHandle));
    transfer.onReceiveRegistryData(kHandle, data, 5);
    EXPECT_TRUE(port.take().empty());
    EXPECT_EQ(AppTestFolder::read(victim), "keep");
    std::filesystem::remove_all(folder);
}

// A download folder reached through a symbolic link is refused. Before acceptPushedFiles a pushed
// file is acknowledged but not written; after it, every name is acknowledged, and only a plain
// base name with no existing entry lands, adding a "file" line before the ack; separators, ".",
// "..", empty names, a newline, a backslash and the planted link are dropped.
TEST(PushedFiles, OnlyCheckedBaseNamesLandAndOnlyWhenStarted)
{
    AppTestFolder root;
    const std::string downloads = root.file("downloads");
    ASSERT_EQ(::mkdir(downloads.c_str(), 0755), 0);
    std::filesystem::create_directory_symlink(downloads, root.file("linked"));
    RecordingPort refusing;
    EXPECT_FALSE(Marlix_FileTransfer(refusing, root.path()).acceptPushedFiles(kHandle, root.file("linked")));
    const std::string victim = root.write("victim", "keep");
    std::filesystem::create_symlink(victim, downloads + "/planted");
    RecordingPort port;
    Marlix_FileTransfer transfer(port, root.path());
    const u8 data[] = {0x41, 0x42};

    transfer.onReceiveFile(kHandle, u"a.bin", 2, data, true, 0, nullptr);
    EXPECT_EQ(port.take(), Lines {"297 a.bin 0 -"});
    EXPECT_FALSE(std::filesystem::exists(downloads + "/a.bin"));

    ASSERT_TRUE(transfer.acceptPushedFiles(kHandle, downloads));
    const struct {
        const char16_t* name;
        bool lands;
    } names[] = {{u"../x", false}, {u"/tmp/abs", false}, {u"sub/x", false}, {u"", false}, {u".", false},
        {u"..", false}, {u"bad\nname", false}, {u"back\\slash", false}, {u"planted", false},
        {u"a.bin", true}};
    for (const auto& n : names) {
        transfer.onReceiveFile(kHandle, n.name, 2, data, true, 1, data);
        const Lines lines = port.take();
        const std::string name = ZelString(n.name).toUtf8();
        ASSERT_FALSE(lines.empty()) << name;
        EXPECT_EQ(lines.back(), "297 " + name + " 0 41") << name;
        EXPECT_EQ(lines.size(), n.lands ? 2u : 1u) << name;
    }
    std::vector<std::string> present;
    for (const auto& entry : std::filesystem::directory_iterator(downloads))
        present.push_back(entry.path().filename().string());
    std::sort(present.begin(), present.end());
    // Only the landed a.bin and the link that was there before remain.
    EXPECT_EQ(present, (std::vector<std::string> {"a.bin", "planted"}));
    EXPECT_EQ(AppTestFolder::read(downloads + "/a.bin"), "AB");
    EXPECT_EQ(AppTestFolder::read(victim), "keep");
    struct stat status { };
    ASSERT_EQ(::stat((downloads + "/a.bin").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // An existing file is never overwritten.
    transfer.onReceiveFile(kHandle, u"a.bin", 1, data + 1, true, 0, nullptr);
    EXPECT_EQ(port.take(), Lines {"297 a.bin 0 -"});
    EXPECT_EQ(AppTestFolder::read(downloads + "/a.bin"), "AB");
}

// The third constructor argument, 4, caps a pushed file in bytes. While "one" is open, a block for
// "two" is acknowledged and dropped, so "two" lands only when sent again after "one" closes; "one"
// is joined from "12" and "3". "big" reaches 6 bytes, over the cap, so nothing of it remains.
TEST(PushedFiles, SecondNameDroppedUntilTheFirstClosesAndCapHolds)
{
    AppTestFolder root;
    const std::string downloads = root.file("d");
    ASSERT_EQ(::mkdir(downloads.c_str(), 0700), 0);
    RecordingPort port;
    Marlix_FileTransfer transfer(port, root.path(), 4);
    ASSERT_TRUE(transfer.acceptPushedFiles(kHandle, downloads));
    const u8 data[] = {'1', '2', '3'};
    transfer.onReceiveFile(kHandle, u"one", 2, data, false, 0, nullptr);
    transfer.onReceiveFile(kHandle, u"two", 3, data, true, 0, nullptr);
    transfer.onReceiveFile(kHandle, u"one", 1, data + 2, true, 0, nullptr);
    transfer.onReceiveFile(kHandle, u"two", 3, data, true, 0, nullptr);
    EXPECT_EQ(port.take(),
        (Lines {"297 one 0 -", "297 two 0 -", "file 2 one -", "297 one 0 -", "file 2 two -", "297 two 0 -"}));
    EXPECT_EQ(AppTestFolder::read(downloads + "/one"), "123");
    EXPECT_EQ(AppTestFolder::read(downloads + "/two"), "123");
    // Over the cap of 4 bytes: the file goes.
    transfer.onReceiveFile(kHandle, u"big", 3, data, false, 0, nullptr);
    transfer.onReceiveFile(kHandle, u"big", 3, data, true, 0, nullptr);
    EXPECT_EQ(port.take(), (Lines {"297 big 0 -", "297 big 0 -"}));
    EXPECT_FALSE(std::filesystem::exists(downloads + "/big"));
}

// An ack with no offer, or for another name, gives error 103. Each code-0 ack with data sends the
// next 16384-byte block, echoing the ack data as the second buffer: 20000 = 16384 + 3616, the
// second marked last; the next ack is reported as "ack 2 f 0", and code 5 as "ack 2 f 5".
TEST(FetchedFiles, BlocksThenAcknowledgementOrError)
{
    AppTestFolder root;
    const std::string body = content(20000, 9);
    root.write("offer.bin", body);
    RecordingPort port;
    Marlix_FileTransfer transfer(port, root.path());
    transfer.onReceiveFileAck(kHandle, u"f", 0, 0, nullptr);
    EXPECT_EQ(port.take(), Lines {"error 2 f 103"});
    ASSERT_TRUE(transfer.offerFile(kHandle, root.file("offer.bin"), u"f"));
    const u8 tag[] = {7};
    transfer.onReceiveFileAck(kHandle, u"other", 0, 0, nullptr);
    transfer.onReceiveFileAck(kHandle, u"f", 0, 1, tag);
    transfer.onReceiveFileAck(kHandle, u"f", 0, 1, tag);
    transfer.onReceiveFileAck(kHandle, u"f", 0, 1, tag);
    transfer.onReceiveFileAck(kHandle, u"f", 5, 0, nullptr);
    EXPECT_EQ(port.take(),
        (Lines {"error 2 other 103", "295 f 16384 more 07", "295 f 3616 last 07", "ack 2 f 0", "ack 2 f 5"}));
    EXPECT_EQ(std::string(port.payloads[0].begin(), port.payloads[0].end())
            + std::string(port.payloads[1].begin(), port.payloads[1].end()),
        body);
}

// A part's first byte is a flag: 0 appends the rest and asks for more with 245, 1 appends and ends
// with state 1; parts before startLegacyReceive are ignored. Sending 40000 bytes gives 16384,
// 16384 and 7232, each followed by a percent rounded down (16384/40000 = 40.96 gives 40,
// 32768/40000 gives 81), then state 3; an unknown handle gets state 4 with site -1.
TEST(LegacyFiles, ReceiveInPartsAndSendInBlocks)
{
    AppTestFolder root;
    RecordingPort port;
    Marlix_FileTransfer transfer(port, root.path());
    const u8 first[] = {0, 'a', 'b'};
    const u8 second[] = {0, 'c'};
    const u8 last[] = {1, 'd', 'e'};
    transfer.onReceiveFilePart(kHandle, first, 3);
    EXPECT_TRUE(port.take().empty());
    ASSERT_TRUE(transfer.startLegacyReceive(kHandle, root.file("received.bin")));
    transfer.onReceiveFilePart(kHandle, first, 3);
    transfer.onReceiveFilePart(kHandle, second, 2);
    transfer.onReceiveFilePart(kHandle, last, 3);
    EXPECT_EQ(port.take(), (Lines {"245", "245", "state 2 1"}));
    EXPECT_EQ(AppTestFolder::read(root.file("received.bin")), "abcde");

    const std::string body = content(40000, 2);
    root.write("send.bin", body);
    ASSERT_TRUE(transfer.startLegacySend(kHandle, root.file("send.bin")));
    for (int i = 0; i < 3; ++i)
        transfer.onSendNextFileBlock(kHandle);
    EXPECT_EQ(port.take(),
        (Lines {"244 16384", "sendprogress 2 40", "244 16384", "sendprogress 2 81", "244 7232 done",
            "sendprogress 2 100", "state 2 3"}));
    transfer.onSendNextFileBlock(kHandle + 1);
    EXPECT_EQ(port.take(), Lines {"state -1 4"});
}

// Closing the session drops both the upgrade and the legacy receive for that handle, so later
// callbacks for it produce no lines.
TEST(FileTransferSessions, ClosingASessionResetsItsTransfers)
{
    AppTestFolder root;
    root.write("image.bin", content(48 + 1000, 3));
    RecordingPort port;
    Marlix_FileTransfer transfer(port, root.path());
    ASSERT_TRUE(transfer.startUpgrade(kHandle, root.file("image.bin")));
    ASSERT_TRUE(transfer.startLegacyReceive(kHandle, root.file("r.bin")));
    transfer.onSessionClosed(kHandle);
    transfer.onUpgradeState(kHandle, 1, 0);
    const u8 part[] = {0, 'x'};
    transfer.onReceiveFilePart(kHandle, part, 2);
    EXPECT_TRUE(port.take().empty());
}
