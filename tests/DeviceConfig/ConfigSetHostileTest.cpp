// A configuration set comes from a peer: forged counts, grid sizes, byte sizes and deep trees
// inside it must fail with the archive's error before anything is sized from them. The largest
// single allocation made during each read is recorded.
#include "DeviceConfig/ConfigurationSet.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelMemoryStream.h"
#include "support/AllocationProbe.h"
#include "support/ConfigArchiveText.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace KestromTest;

namespace {

constexpr std::size_t kSmallAllocation = 64 * 1024;

// A category list selecting one sub-category of one category.
std::string select(int category, int sub)
{
    return "255{1{1:U32=1 2{1:U8=" + std::to_string(category) + " 2{1:U32=1 2{1:U8=" + std::to_string(sub)
        + "}}}}} ";
}

std::string deepRecords(int levels)
{
    std::string text = "1:U8=1";
    for (int i = 0; i < levels; ++i)
        text = "9{1:U32=1 2{" + text + "}}";
    return text;
}

std::string deepCapability(int levels)
{
    std::string text = "1:U8=1";
    for (int i = 0; i < levels; ++i)
        text = "1:U8=1 2{1:U32=1 2{" + text + "}}";
    return text;
}

void readSet(ConfigurationSet& set, const Bytes& bytes)
{
    ZelMemoryStream stream(const_cast<u8*>(bytes.data()), u32(bytes.size()), u32(bytes.size()));
    ZelArchive archive;
    archive.attach(stream, false);
    archive.readObject(1, set);
}

} // namespace

TEST(HostileConfigurationSet, ForgedSizesAndDeepTreesAreRefusedBeforeAllocation)
{
    struct Case {
        const char* what;
        std::string stored;
    };
    const Case cases[] = {
        {"motion grid of 65535 x 65535 cells from one byte",
            select(13, 2) + "13{2{3:U16=65535 4:U16=65535 9{1:U32=1 2{2:U8[]=255}}}}"},
        {"motion grid one byte short", select(13, 2) + "13{2{3:U16=8 4:U16=3 9{1:U32=1 2{2:U8[]=2,2}}}}"},
        {"motion entries", select(13, 2) + "13{2{9{1:U32=4294967295 2{}}}}"},
        {"event alarm inputs", select(13, 1) + "13{1{1{1:U32=4294967295 2{}}}}"},
        {"network map keys", select(5, 2) + "5{2{2{1:U32=4294967295 2:BIN=01020304} 3:U32[]=1}}"},
        {"network map values", select(5, 2) + "5{2{2:U32[]=1 3{1:U32=4294967295 2:BIN=01020304}}}"},
        {"category list", "255{1{1:U32=4294967295 2{}}}"},
        {"valid values", "253{8{1:U32=4294967295 2{}}}"},
        {"valid values 40 levels deep", "253{" + deepRecords(40) + "}"},
        {"capability 40 levels deep", "200{" + deepCapability(40) + "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigurationSet set;
        largestAllocation = 0;
        EXPECT_THROW(readObjectText(set, c.stored), ZelException);
        EXPECT_LT(largestAllocation.load(), kSmallAllocation);
    }
}

// A category, or a sub-category, listed 200 times over a motion entry whose grid holds 4000
// cells: the entry is read once, not once per listing.
TEST(HostileConfigurationSet, RepeatedCategoryIdsDoNotRereadTheirItems)
{
    std::string grid = "0";
    for (int i = 1; i < 4000; ++i)
        grid += i % 2 == 0 ? ",0" : ",1";
    const std::string event = "13{2{9{1:U32=1 2{9:U8[]=" + grid + "}}}}";
    const std::string motion = "1:U8=13 2{1:U32=1 2{1:U8=2}}";
    std::string categories = "1:U32=200";
    std::string subcategories = "1:U32=200";
    for (int i = 0; i < 200; ++i) {
        categories += " " + std::to_string(i + 2) + "{" + motion + "}";
        subcategories += " " + std::to_string(i + 2) + "{1:U8=2}";
    }
    struct Case {
        const char* what;
        std::string stored;
    };
    const Case cases[] = {
        {"category listed 200 times", "255{1{" + categories + "}} " + event},
        {"sub-category listed 200 times", "255{1{1:U32=1 2{1:U8=13 2{" + subcategories + "}}}} " + event},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = archiveBytes("1{" + c.stored + "}");
        ConfigurationSet set;
        totalAllocation = 0;
        readSet(set, bytes);
        EXPECT_LT(totalAllocation.load(), 16 * bytes.size());
        ASSERT_EQ(set.event.motion.items.size(), 1u);
        EXPECT_EQ(set.event.motion.items[0].grid.size(), 4000u);
    }
}

// The byte size of a valid value's raw bytes comes from the peer.
TEST(HostileConfigurationSet, ForgedRawByteSizeIsRefused)
{
    Bytes bytes = archiveBytes("1{253{3{3:BIN=0102}}}");
    // The BINARY item header: key 3, type 12, next (4 bytes), size 2.
    size_t at = 0;
    for (size_t i = 0; i + 10 <= bytes.size(); ++i) {
        if (bytes[i] == 3 && bytes[i + 1] == 12 && bytes[i + 6] == 2 && bytes[i + 7] == 0) {
            at = i;
            break;
        }
    }
    ASSERT_NE(at, 0u);
    {
        ConfigurationSet set;
        readSet(set, bytes);
        ASSERT_FALSE(set.validValues.value3.isEmpty()) << "the unforged bytes read";
    }
    for (u32 size : {0x7FFFFFF0u, 0xFFFFFFFFu, u32(bytes.size())}) {
        SCOPED_TRACE(size);
        Bytes forged = bytes;
        forged[at + 6] = u8(size);
        forged[at + 7] = u8(size >> 8);
        forged[at + 8] = u8(size >> 16);
        forged[at + 9] = u8(size >> 24);
        ConfigurationSet set;
        largestAllocation = 0;
        EXPECT_THROW(readSet(set, forged), ZelException);
        EXPECT_LT(largestAllocation.load(), kSmallAllocation);
        EXPECT_TRUE(set.validValues.value3.isEmpty());
    }
}
