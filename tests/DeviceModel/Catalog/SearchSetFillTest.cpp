// The search set after a recorder's read, for the models whose corrections fill an empty one and
// prune a stored one (90001 to 90003, 110001, 111101, 111201, 111202): through the archive form
// and through the stream form.
#include "DeviceModel/Catalog/RecorderFamiliesA.h"

#include "DeviceModel/Catalog/RecorderFamiliesAConstants.h"
#include "DeviceModel/ZelProductInfo_DVR.h"
#include "support/RecorderFamiliesATestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tavo;
using namespace Tavo::Testing;
using namespace Tavo::Testing::RecorderFamiliesA;

namespace {

const std::u16string kB(kRecorderBuildIdentifierB);

const std::vector<u32> k90001 = {90000, 90001};
const std::vector<u32> k90002 = {90000, 90002};
const std::vector<u32> k90003 = {90000, 90003};
const std::vector<u32> k110001 = {110000, 110001};
const std::vector<u32> k111101 = {110000, 111000, 111100, 111101};
const std::vector<u32> k111201 = {110000, 111000, 111200, 111201};
const std::vector<u32> k111202 = {110000, 111000, 111200, 111202};

// What the peer stores: an empty search set is a search record without item 7, as a writer
// leaves it out.
struct Peer {
    std::vector<u32> codes = {};
    std::vector<u32> search = {};
    std::vector<u32> events = {1, 2, 300, 301, 200005};
    std::u16string build = u"";
};

ProductItem item(const Peer& peer)
{
    std::vector<Item> search = {byte(1, 2), byte(2, 0), byte(3, 2), flag(5, true), flag(6, true)};
    if (!peer.search.empty())
        search.push_back(dwords(7, peer.search));
    return ProductItem(2, peer.codes)
        .build(peer.build)
        .record(67, search)
        .record(70, {dwords(1, peer.events), byte(2, 0)});
}

// The same peer through the stream form: a plain recorder takes the item without correcting it,
// and the class the factory picks reads that recorder's stream.
std::unique_ptr<ZelProductInfo> readFromStream(const Peer& peer)
{
    ZelProductInfo_DVR plain(1, 0, 0, ZelString(u""));
    ArchiveReader reader(item(peer).archive(2));
    reader.archive().readObject(2, plain);
    auto product = createVideoServerProductInfo(peer.codes, 0, ZelString(u"N"));
    ByteStream stream(streamForm(plain));
    product->readFrom(stream.stream());
    return product;
}

struct Row {
    const char* what;
    Peer peer;
    // "se={...}" and, for the fills, "ns=" the count; see rowValue.
    const char* expected;
};

void checkRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto fromArchive = item(row.peer).read();
        ASSERT_NE(fromArchive, nullptr);
        EXPECT_EQ(
            rowMismatches(dynamic_cast<const ZelProductInfo_VideoServer&>(*fromArchive), row.expected), "")
            << "archive";
        const auto fromStream = readFromStream(row.peer);
        ASSERT_NE(fromStream, nullptr);
        EXPECT_EQ(
            rowMismatches(dynamic_cast<const ZelProductInfo_VideoServer&>(*fromStream), row.expected), "")
            << "stream";
    }
}

} // namespace

// Each fill typed in the order its step inserts the codes; 202 and 300004 are among them.
TEST(SearchSetFill, EmptySetGetsTheListedCodes)
{
    checkRows({
        {"90001", {.codes = k90001},
            "ns=18 se={1,2,100,201,202,203,300,300001,300002,400000,3,100002,200000,200001,200003,200005,"
            "300003,300004}"},
        {"90002: without 203, 300, 300001, 300002", {.codes = k90002},
            "ns=14 se={1,2,100,201,202,400000,3,100002,200000,200001,200003,200005,300003,300004}"},
        {"90003", {.codes = k90003},
            "ns=18 se={1,2,100,201,202,203,300,300001,300002,400000,3,100002,200000,200001,200003,200005,"
            "300003,300004}"},
        {"110001, events hold 300 and 200005", {.codes = k110001},
            "ns=18 se={1,2,100,201,202,203,300,300001,300002,400000,3,100002,200000,200001,200003,200005,"
            "300003,300004}"},
        {"110001, events without 300 and 200005", {.codes = k110001, .events = {1, 2}},
            "ns=16 se={1,2,100,201,202,203,300001,300002,400000,3,100002,200000,200001,200003,300003,"
            "300004}"},
        {"111101, build B", {.codes = k111101, .build = kB},
            "ns=18 se={1,2,100,201,202,203,300,300001,300002,400000,3,100002,200000,200001,200003,200005,"
            "300003,300004}"},
        {"111101, empty build, events without 200005", {.codes = k111101, .events = {1, 2}},
            "ns=17 se={1,2,100,201,202,203,300,300001,300002,400000,3,100002,200000,200001,200003,300003,"
            "300004}"},
        {"111201", {.codes = k111201, .events = {1, 2}},
            "ns=16 se={1,2,100,201,202,300001,300002,400000,3,100002,200000,200001,200003,200005,300003,"
            "300004}"},
        {"111202", {.codes = k111202, .events = {1, 2}},
            "ns=16 se={1,2,100,201,202,300001,300002,400000,3,100002,200000,200001,200003,200005,300003,"
            "300004}"},
    });
}

// A stored set loses 300004, and 202 where the family drops it (111101 only below build B).
TEST(SearchSetFill, StoredSetLoses300004And202WhereItsFamilyDropsIt)
{
    const std::vector<u32> stored = {1, 202, 300004, 500};
    checkRows({
        {"90001 keeps 202", {.codes = k90001, .search = stored}, "se={1,202,500}"},
        {"90002 keeps 202", {.codes = k90002, .search = stored}, "se={1,202,500}"},
        {"90003 keeps 202", {.codes = k90003, .search = stored}, "se={1,202,500}"},
        {"110001", {.codes = k110001, .search = stored}, "se={1,500}"},
        {"111101, empty build (below B)", {.codes = k111101, .search = stored}, "se={1,500}"},
        {"111101, build B keeps 202", {.codes = k111101, .search = stored, .build = kB}, "se={1,202,500}"},
        {"111201", {.codes = k111201, .search = stored}, "se={1,500}"},
        {"111202", {.codes = k111202, .search = stored}, "se={1,500}"},
    });
}
