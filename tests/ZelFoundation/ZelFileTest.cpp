/*
 * Exercises ZelFile and the ZelFileStream reader/writer built on it, inside a private temporary
 * folder that the fixture creates with mkdtemp before each test and deletes afterwards. The
 * fixture's helpers read or write whole files through the standard streams, so each expectation
 * checks the bytes on disk rather than what ZelFile reports about itself. The tests cover creation
 * and opening, seeking from origins 0, 1 and 2, truncation, and the false or -1 failure values.
 * They also cover UTF-8 file names, descriptor counts taken from /proc/self/fd, and the stream's
 * byte order, position and ownership. Death tests at the end check that a stream refuses a null or
 * closed file.
 */
#include "ZelFoundation/ZelFile.h"
#include "ZelFoundation/ZelCrashReporter.h"
#include "ZelFoundation/ZelFileStream.h"
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelSystemUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Tavo;
namespace fs = std::filesystem;

namespace {

class ZelFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so this string is the buffer that
        // receives the final folder name and must end in exactly six X characters.
        std::string pattern = (fs::temp_directory_path() / "zelfile-XXXXXX").string();
        // An ASSERT in SetUp ends the test before any file is touched when the folder cannot be
        // made.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
    }
    void TearDown() override
    {
        // The error_code overload keeps TearDown from throwing when the folder is already gone or
        // cannot be fully removed.
        std::error_code ignored;
        fs::remove_all(_folder, ignored);
    }

    // path("") gives the folder with a trailing separator, which the test of names outside the
    // Basic Plane uses as a prefix.
    std::string path(const std::string& name) const { return (_folder / name).string(); }

    static std::vector<u8> contents(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        // istreambuf_iterator copies raw bytes without skipping whitespace; a file that cannot be
        // opened yields an empty vector.
        return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void put(const std::string& file, const std::string& bytes)
    {
        // An ofstream opened for output empties an existing file, so put replaces earlier
        // contents.
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }

    fs::path _folder;
};

// The directory iterator's own descriptor also appears in the listing, but it appears in every
// call alike, so only the difference between two counts means anything.
std::size_t openDescriptors()
{
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST_F(ZelFileTest, CreateWriteSeekReadRoundTrip)
{
    ZelFile file;
    EXPECT_FALSE(file.isOpen());
    ASSERT_TRUE(file.create(ZelString(path("data.bin"))));
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.write("hello world", 11), 11);
    EXPECT_EQ(file.tell(), 11);

    char buffer[16] = {};
    struct Step {
        i32 offset, origin;
        u32 length;
        i32 tellAfterSeek;
        const char* expected;
    };
    // Traced on the 11-byte file: from start 0 reads "hello" and stops at 5; end minus 5 is 6, and
    // 16 requested gives the 5 bytes "world" and stops at 11; current 11 minus 11 is 0, giving
    // "hell" and stopping at 4; current 4 plus 2 is 6, giving "wor".
    const Step steps[] = {
        {0, 0, 5, 0, "hello"},
        {-5, 2, 16, 6, "world"}, // a longer request answers what is there
        {-11, 1, 4, 0, "hell"},
        {2, 1, 3, 6, "wor"},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(file.seek(s.offset, s.origin)) << s.offset << "/" << s.origin;
        EXPECT_EQ(file.tell(), s.tellAfterSeek);
        const i32 got = file.read(buffer, s.length);
        // read may answer -1, so a non-positive count becomes an empty string instead of a huge
        // size.
        EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), s.expected);
    }
    ASSERT_TRUE(file.seek(0, 2));
    // Reading at the end answers 0, which is distinct from the -1 used for errors.
    EXPECT_EQ(file.read(buffer, sizeof buffer), 0); // end of file
    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(contents(path("data.bin")),
        (std::vector<u8> {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}));
}

TEST_F(ZelFileTest, CreateEmptiesAnExistingFileAndUsesTheUmask)
{
    put(path("old.bin"), "previous contents");
    // Both results are stored and the umask is restored before any ASSERT can return early, so a
    // failure cannot leave 022 in force for later tests.
    const mode_t previous = umask(022);
    ZelFile file;
    const bool created = file.create(ZelString(path("old.bin")));
    ZelFile fresh;
    const bool freshCreated = fresh.create(ZelString(path("fresh.bin")));
    umask(previous);
    ASSERT_TRUE(created);
    ASSERT_TRUE(freshCreated);
    EXPECT_TRUE(contents(path("old.bin")).empty());
    struct stat info;
    ASSERT_EQ(stat(path("fresh.bin").c_str(), &info), 0);
    // Under umask 022 the result is 0644 whether create asks for 0666 or 0644; only the outcome is
    // checked.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(ZelFileTest, OpenReadOnlyOrReadWrite)
{
    put(path("x.bin"), "abc");
    ZelFile reader;
    ASSERT_TRUE(reader.open(ZelString(path("x.bin")), false));
    // A read-only handle reports refusal through the return values rather than by throwing.
    EXPECT_EQ(reader.write("z", 1), -1);
    EXPECT_FALSE(reader.truncate(0));
    char c = 0;
    EXPECT_EQ(reader.read(&c, 1), 1);
    EXPECT_EQ(c, 'a');

    ZelFile writer;
    ASSERT_TRUE(writer.open(ZelString(path("x.bin")), true));
    EXPECT_EQ(writer.tell(), 0); // opening does not empty or move
    EXPECT_TRUE(writer.seek(1, 0));
    EXPECT_EQ(writer.write("Z", 1), 1);
    writer.close();
    EXPECT_EQ(contents(path("x.bin")), (std::vector<u8> {'a', 'Z', 'c'}));
}

TEST_F(ZelFileTest, FailuresAnswerFalseOrMinusOne)
{
    ZelFile missing;
    EXPECT_FALSE(missing.open(ZelString(path("none.bin")), false));
    EXPECT_FALSE(missing.isOpen());
    // A missing parent folder and an empty name both make create fail.
    EXPECT_FALSE(missing.create(ZelString(path("no/such/folder.bin"))));
    EXPECT_FALSE(missing.create(ZelString()));
    char buffer[4];
    EXPECT_EQ(missing.read(buffer, 4), -1);
    EXPECT_EQ(missing.write(buffer, 4), -1);
    EXPECT_EQ(missing.tell(), -1);
    EXPECT_FALSE(missing.seek(0, 0));
    EXPECT_FALSE(missing.truncate(0));
    missing.close(); // closing a closed file does nothing

    ZelFile file;
    ASSERT_TRUE(file.create(ZelString(path("f.bin"))));
    ASSERT_EQ(file.write("abcd", 4), 4);
    // Only origins 0, 1 and 2 are accepted, and a refused seek leaves the position at 4.
    EXPECT_FALSE(file.seek(0, 3)); // no such origin
    EXPECT_FALSE(file.seek(-1, 0)); // before the start
    EXPECT_EQ(file.tell(), 4); // position unchanged
}

TEST_F(ZelFileTest, OffsetsBeyondTheI32RangeAreRefused)
{
    ZelFile file;
    ASSERT_TRUE(file.create(ZelString(path("far.bin"))));
    // Positions are reported as i32, so INT32_MAX is the furthest reachable offset.
    ASSERT_TRUE(file.seek(INT32_MAX, 0)); // seeking past the end writes nothing
    EXPECT_EQ(file.tell(), INT32_MAX);
    // One more than INT32_MAX cannot be reported by tell, so the seek is refused.
    EXPECT_FALSE(file.seek(1, 1));
    EXPECT_EQ(file.tell(), INT32_MAX); // left where it was
}

TEST_F(ZelFileTest, TruncateSetsTheLength)
{
    ZelFile file;
    ASSERT_TRUE(file.create(ZelString(path("t.bin"))));
    ASSERT_EQ(file.write("abcdef", 6), 6);
    EXPECT_TRUE(file.truncate(3));
    EXPECT_EQ(contents(path("t.bin")), (std::vector<u8> {'a', 'b', 'c'}));
    EXPECT_TRUE(file.truncate(5)); // grows with zeros
    EXPECT_EQ(contents(path("t.bin")), (std::vector<u8> {'a', 'b', 'c', 0, 0}));
}

TEST_F(ZelFileTest, PathsAreUtf8AndDescriptorsAreNotLeaked)
{
    // The count is taken before anything is opened, so "before + 1" shows that a second create on
    // the same object closed the first descriptor.
    const std::size_t before = openDescriptors();
    {
        ZelFile file;
        ASSERT_TRUE(file.create(ZelString(path("Gr\u00fc\u00dfe.bin"))));
        ASSERT_TRUE(file.create(ZelString(path("second.bin")))); // the first descriptor is closed
        EXPECT_EQ(openDescriptors(), before + 1);
    }
    EXPECT_EQ(openDescriptors(), before); // the destructor closes
    // The name is spelled here as explicit UTF-8 bytes, so the check passes only if ZelString
    // wrote the escaped characters to disk as UTF-8.
    EXPECT_TRUE(fs::exists(_folder
        / fs::u8path("Gr\xC3\xBC\xC3\x9F"
                     "e.bin")));
}

// A character outside the Basic Multilingual Plane is one four-byte sequence on disk, and a
// directory listing gives it back as the same units.
TEST_F(ZelFileTest, NamesOutsideTheBasicPlaneAreValidUtf8OnDisk)
{
    // The two middle units are a surrogate pair that forms one character.
    const ZelString name(std::u16string {u'x', 0xD83D, 0xDE00, u'.', u'b', u'i', u'n'});
    ZelFile file;
    // path("") ends with a separator, so appending the name places the file inside the test
    // folder.
    ASSERT_TRUE(file.create(ZelString(path("")) + name));
    file.close();
    std::vector<std::string> onDisk;
    for (const auto& entry : fs::directory_iterator(_folder))
        onDisk.push_back(entry.path().filename().string());
    EXPECT_NE(std::find(onDisk.begin(), onDisk.end(), "x\xF0\x9F\x98\x80.bin"), onDisk.end());
    std::vector<ZelString> listed;
    // listDirectory returns how many entries it found for the filter u"bin", and the created file
    // must be among them.
    ASSERT_GE(listDirectory(ZelString(_folder.string()), u"bin", &listed), 1);
    EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end());
}

TEST_F(ZelFileTest, FileStreamWritesTypedValuesInItsByteOrder)
{
    ZelFile file;
    ASSERT_TRUE(file.create(ZelString(path("s.bin"))));
    {
        ZelFileStream stream;
        EXPECT_FALSE(stream.isValid());
        stream.init(&file);
        EXPECT_TRUE(stream.isValid());
        // The default order writes the low byte first (47 91 56 63); after setByteOrder(1) the
        // same value is written high byte first. Then 2 bytes of u16 and 3 fill bytes follow,
        // giving 4 + 4 + 2 + 3 = 13.
        stream.writeUInt32(0x63569147);
        stream.setByteOrder(1);
        stream.writeUInt32(0x63569147);
        stream.writeUInt16(0x0102);
        stream.fill(0xAB, 3);
        EXPECT_EQ(stream.position(), 13u);
        EXPECT_EQ(stream.size(), 13u);

        stream.seek(4);
        EXPECT_EQ(stream.position(), 4u);
        // The value at offset 4 was written in the current order, so reading it back gives the
        // same number, and 13 − 8 = 5 bytes remain.
        EXPECT_EQ(stream.readUInt32(), 0x63569147u);
        EXPECT_EQ(stream.remaining(), 5u);

        // size leaves the position where it was
        stream.seek(2);
        EXPECT_EQ(stream.size(), 13u);
        EXPECT_EQ(stream.position(), 2u);

        // a short read leaves the rest of the destination alone
        stream.seek(11);
        u8 tail[4] = {1, 2, 3, 4};
        // Only 2 bytes remain after offset 11, so only tail[0] and tail[1] are overwritten.
        stream.read(tail, 4);
        EXPECT_EQ(std::vector<u8>(tail, tail + 4), (std::vector<u8> {0xAB, 0xAB, 3, 4}));
    }
    EXPECT_TRUE(file.isOpen()); // the stream does not own the file
    EXPECT_EQ(contents(path("s.bin")),
        (std::vector<u8> {0x47, 0x91, 0x56, 0x63, 0x63, 0x56, 0x91, 0x47, 0x01, 0x02, 0xAB, 0xAB, 0xAB}));
}

TEST_F(ZelFileTest, FileStreamResetEmptiesTheFileAndDetachForgetsIt)
{
    ZelFile file;
    ASSERT_TRUE(file.create(ZelString(path("r.bin"))));
    ZelFileStream stream;
    stream.init(&file);
    stream.write("abcdef", 6);
    // reset truncates the file itself, not only the stream's view of it.
    stream.reset();
    EXPECT_EQ(stream.size(), 0u);
    EXPECT_EQ(stream.position(), 0u);
    EXPECT_TRUE(contents(path("r.bin")).empty());

    // After detach the stream answers as invalid with size 0, writes go nowhere, and the file
    // stays open.
    stream.detach();
    EXPECT_FALSE(stream.isValid());
    EXPECT_EQ(stream.size(), 0u);
    stream.write("x", 1); // detached: nothing happens
    EXPECT_TRUE(contents(path("r.bin")).empty());
    EXPECT_TRUE(file.isOpen());
}

TEST_F(ZelFileTest, FileStreamRefusesNullOrClosedFiles)
{
    // The threadsafe style re-runs the test binary up to this statement in the child instead of
    // forking the process as it stands.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 3 and the assertion line are what ZelFileStream::init produces for a null file;
    // [0-9]+ accepts any source line.
    EXPECT_EXIT(ZelFileStream().init(nullptr), ::testing::ExitedWithCode(3),
        "(^|\n)ZelASSERT\\(file != 0, ZelFileStream can accept valid file only\\) - "
        "Tavo::ZelFileStream::init "
        "\\(ZelFileStream\\.cpp,[0-9]+\\)\n");
    ZelFile closed;
    EXPECT_EXIT(ZelFileStream().init(&closed), ::testing::ExitedWithCode(3),
        "(^|\n)ZelASSERT\\(file->isOpen\\(\\), ZelFileStream can accept opened file only\\) - "
        "Tavo::ZelFileStream::init \\(ZelFileStream\\.cpp,[0-9]+\\)\n");
}

} // namespace
