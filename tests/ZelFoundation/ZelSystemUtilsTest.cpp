/*
 * Exercises the system helpers through GoogleTest: SHA-256 and named digests with hex output, the
 * lifetime of digest registration, extension-filtered directory listing against a temporary
 * folder, and choosing a local IPv4 address. The address tests swap in a fake adapter list with
 * setAdapterListProvider. They reset the remembered index in SetUp and TearDown, so each test
 * starts from index zero and the default reader is restored afterwards. Only the last test reads
 * the machine's own adapters.
 */
#include "ZelFoundation/ZelSystemUtils.h"
#include "ZelFoundation/ZelAdapterList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Tavo;
using ::testing::ElementsAre;

namespace {

// Converts to UTF-8 and sorts because listDirectory returns entries in whatever order the file
// system yields; byte order puts uppercase first, so "C.LOG" precedes "a.log".
std::vector<std::string> sorted(const std::vector<ZelString>& names)
{
    std::vector<std::string> out;
    for (const ZelString& name : names)
        out.push_back(name.toUtf8());
    std::sort(out.begin(), out.end());
    return out;
}

// ---- digests ----

TEST(ZelSystemUtilsTest, Sha256HexGivesUpperCaseDigestOfUtf8Bytes)
{
    struct Case {
        ZelString text;
        const char* digest;
    };
    const Case cases[] = {
        {u"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {u"", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
        // U+00E9 digests as its two UTF-8 bytes C3 A9.
        {u"\u00e9", "4A99557E4033C3539DE2EB65472017CAD5F9557F7A0625A09F1C3F6E2BA69C4C"},
    };
    for (const Case& c : cases) {
        // Prefilled so the check proves the digest replaces the old contents; the return value is
        // the hex length, 32 digest bytes times two digits.
        ZelString out = u"stale";
        EXPECT_EQ(sha256Hex(out, c.text), 64) << c.text;
        EXPECT_EQ(out.toUtf8(), c.digest) << c.text;
    }
}

TEST(ZelSystemUtilsTest, ComputeDigestLeavesOutputsAloneForAnUnknownName)
{
    u8 out[64];
    // The 0xA5 fill and length 77 are sentinels: an unrecognised digest name must write neither.
    std::fill(std::begin(out), std::end(out), 0xA5);
    u32 length = 77;
    computeDigest("abc", out, &length, "no-such");
    EXPECT_EQ(length, 77u);
    EXPECT_TRUE(std::all_of(std::begin(out), std::end(out), [](u8 b) { return b == 0xA5; }));

    // A known name other than sha256: SHA-1 of "abc" is 20 bytes, A9 99 3E 36 ...
    computeDigest("abc", out, &length, "sha1");
    ASSERT_EQ(length, 20u);
    EXPECT_THAT(std::vector<u8>(out, out + 4), ElementsAre(0xA9, 0x99, 0x3E, 0x36));
}

TEST(ZelSystemUtilsTest, ToHexStringWritesTwoUpperCaseDigitsPerByte)
{
    // Only the first count bytes are written: count 2 gives "00FF", and count 0 leaves the string
    // empty.
    const u8 bytes[] = {0x00, 0xFF, 0x0A, 0xB1};
    ZelString out = u"stale";
    toHexString(out, bytes, 2);
    EXPECT_EQ(out, ZelString(u"00FF"));
    toHexString(out, bytes, 4);
    EXPECT_EQ(out, ZelString(u"00FF0AB1"));
    toHexString(out, bytes, 0);
    EXPECT_TRUE(out.isEmpty());
}

TEST(ZelSystemUtilsTest, DigestRegistrationCanBeReleasedAndRepeated)
{
    // A second cleanupDigests must be harmless, and sha256Hex must register the digests again by
    // itself when called after the release.
    initializeDigests();
    EXPECT_TRUE(digestsRegistered());
    cleanupDigests();
    EXPECT_FALSE(digestsRegistered());
    cleanupDigests();
    EXPECT_FALSE(digestsRegistered());

    // A digest after the release registers again and still works.
    ZelString out;
    EXPECT_EQ(sha256Hex(out, u"abc"), 64);
    EXPECT_TRUE(digestsRegistered());
}

// ---- directory listing ----

class ListDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable
        // buffer; the fixture mixes extension cases, a longer extension and a folder named like a
        // log.
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrom-listdir-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
        for (const char* name : {"a.log", "b.txt", "C.LOG", "notes.logbook"})
            std::ofstream(_dir / name) << "x";
        std::filesystem::create_directory(_dir / "d.log");
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }

    ZelString dir() const { return ZelString(_dir.string()); }

    std::filesystem::path _dir;
};

TEST_F(ListDirectoryTest, MatchesTheExtensionInAnyCaseAndIncludesFolders)
{
    std::vector<ZelString> names = {u"old"};
    // The prefilled "old" entry is expected to be dropped; "a.log", "C.LOG" and the folder "d.log"
    // match regardless of case, while "notes.logbook" does not because the whole extension must
    // match.
    EXPECT_EQ(listDirectory(dir(), u"log", &names), 3);
    EXPECT_THAT(sorted(names), ElementsAre("C.LOG", "a.log", "d.log"));
}

TEST_F(ListDirectoryTest, EmptyExtensionListsEveryEntryWithDotAndDotDot)
{
    std::vector<ZelString> names;
    // The five created entries plus "." and ".." make 7.
    EXPECT_EQ(listDirectory(dir(), u"", &names), 7);
    EXPECT_THAT(sorted(names), ElementsAre(".", "..", "C.LOG", "a.log", "b.txt", "d.log", "notes.logbook"));
}

TEST_F(ListDirectoryTest, OneTrailingSeparatorIsIgnoredAndNamesMayBeOmitted)
{
    // Only "b.txt" matches; passing nullptr asks for the count alone.
    EXPECT_EQ(listDirectory(dir() + ZelString(u"/"), u"txt", nullptr), 1);
}

TEST_F(ListDirectoryTest, NothingFoundLeavesNamesAsTheyWere)
{
    const std::vector<ZelString> before = {u"kept"};
    struct Case {
        ZelString dir;
        ZelString extension;
    };
    const Case cases[] = {
        {dir() + ZelString(u"/missing"), u""},
        {dir(), u"xyz"},
        {u"", u""},
    };
    // A missing folder, an extension nothing has and an empty path each return 0 and leave the
    // vector untouched.
    for (const Case& c : cases) {
        std::vector<ZelString> names = before;
        EXPECT_EQ(listDirectory(c.dir, c.extension, &names), 0) << c.dir << " " << c.extension;
        EXPECT_EQ(names, before);
    }
}

// ---- local addresses ----

class LocalAddressTest : public ::testing::Test {
protected:
    void SetUp() override { resetRememberedLocalAddressIndex(); }
    void TearDown() override
    {
        // An empty provider restores the default adapter reader for later tests.
        setAdapterListProvider({});
        resetRememberedLocalAddressIndex();
    }

    static void useAdapters(std::vector<std::string> addresses, bool ok = true)
    {
        // The fake copies its list into out and returns ok, so tests can simulate a failed read.
        setAdapterListProvider([addresses, ok](std::vector<std::string>& out) {
            out = addresses;
            return ok;
        });
    }
};

TEST_F(LocalAddressTest, LeadingZeroAddressesAreSkippedAndTheirCountRemembered)
{
    useAdapters({"0.0.0.0", "192.168.0.5"});
    ZelString out;
    ASSERT_TRUE(selectedLocalAddress(out));
    EXPECT_EQ(out, ZelString(u"192.168.0.5"));
    EXPECT_EQ(rememberedLocalAddressIndex(), 1u);

    // Later calls take the whole list and the entry at the remembered index.
    useAdapters({"0.0.0.0", "192.168.0.5", "10.0.0.9"});
    out = ZelString();
    ASSERT_TRUE(selectedLocalAddress(out));
    EXPECT_EQ(out, ZelString(u"192.168.0.5"));
    EXPECT_EQ(rememberedLocalAddressIndex(), 1u);

    // The adapters went away: no address, and nothing read past the list.
    useAdapters({"10.0.0.1"});
    out = ZelString(u"kept");
    EXPECT_FALSE(selectedLocalAddress(out));
    EXPECT_EQ(out, ZelString(u"kept"));
}

TEST_F(LocalAddressTest, SelectionFailsWithoutARealAddress)
{
    struct Case {
        std::vector<std::string> addresses;
        bool ok;
    };
    // Only zero addresses, an empty list or a failed read each leave nothing to choose.
    const Case cases[] = {
        {{"0.0.0.0"}, true},
        {{"0.0.0.0", "0.0.0.0"}, true},
        {{}, true},
        {{"10.0.0.1"}, false},
    };
    for (const Case& c : cases) {
        resetRememberedLocalAddressIndex();
        useAdapters(c.addresses, c.ok);
        ZelString out = u"kept";
        EXPECT_FALSE(selectedLocalAddress(out));
        EXPECT_EQ(out, ZelString(u"kept"));
    }
}

TEST_F(LocalAddressTest, FirstRealAddressIsChosenWhileTheIndexStaysZero)
{
    // The zero address comes after the first real entry, so nothing is skipped and the index stays
    // 0; listing with true keeps only the selected address, and listing with false keeps the whole
    // list.
    useAdapters({"10.0.0.1", "0.0.0.0", "10.0.0.2"});
    for (int i = 0; i < 2; ++i) {
        ZelString out;
        ASSERT_TRUE(selectedLocalAddress(out));
        EXPECT_EQ(out, ZelString(u"10.0.0.1"));
        EXPECT_EQ(rememberedLocalAddressIndex(), 0u);
    }

    std::vector<ZelString> list = {u"stale"};
    EXPECT_TRUE(listLocalIpv4Addresses(list, true));
    EXPECT_THAT(list, ElementsAre(ZelString(u"10.0.0.1")));
    EXPECT_TRUE(listLocalIpv4Addresses(list, false));
    EXPECT_THAT(list, ElementsAre(ZelString(u"10.0.0.1"), ZelString(u"0.0.0.0"), ZelString(u"10.0.0.2")));
    EXPECT_EQ(rememberedLocalAddressIndex(), 0u);
}

TEST_F(LocalAddressTest, FailedAdapterListGivesAnEmptyList)
{
    useAdapters({"10.0.0.1"}, false);
    std::vector<ZelString> list = {u"stale"};
    // A failed read clears the prefilled list and returns false.
    EXPECT_FALSE(listLocalIpv4Addresses(list, false));
    EXPECT_TRUE(list.empty());
}

TEST_F(LocalAddressTest, MachineListHoldsDottedAddressesWithoutLoopback)
{
    std::vector<std::string> addresses;
    ASSERT_TRUE(readAdapterAddresses(addresses));
    for (const std::string& address : addresses) {
        // rfind at position 0 tests for a "127." prefix; dotted IPv4 text is at most 15 characters
        // long and has exactly three dots.
        EXPECT_NE(address.rfind("127.", 0), 0u) << address;
        EXPECT_LE(address.size(), 15u);
        EXPECT_EQ(std::count(address.begin(), address.end(), '.'), 3) << address;
    }
}

} // namespace
