/*
 * Tests how ZelArchive stores sequences of objects written by writeObjects and read back by
 * readObjects and readArrayCount. Each array is a PATH container whose key 1 holds a UINT32 count.
 * Up to 254 elements sit as element containers under keys 2 to 255; from 255 elements on, they sit
 * in groups of up to 255 under group keys 2 onward. The fixture attaches a write-mode archive to a
 * memory stream, Shape turns a scan into (depth, key, type) triples, and elementAt walks a key
 * path to read one element. The two catch helpers return the range or code of the exception a
 * failing call throws.
 */
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelMemoryStream.h"
#include "ZelFoundation/ZelRangeException.h"
#include "support/ByteVectors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

using namespace Tavo;
using namespace KestromTest;

namespace {

// Element type with one UINT32 field under key 1. Each stored element is therefore a 10-byte
// container header plus a 14-byte value item, and its value tells the tests which index landed
// where.
class Item : public ZelObject {
public:
    // The default of 0 lets read targets be sized first, as in std::vector<Item> out(n), and
    // filled afterwards by readObjects.
    Item(u32 v = 0)
        : value(v)
    {
    }
    u32 value;

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& ar) const override { ar.writeUInt32(1, value); }
    void readFrom(ZelArchive& ar) override { ar.readUInt32(1, value); }
};

// Gives values offset, offset + 1, ..., offset + n - 1, so after a read out[i].value == i + offset
// proves the order. For example numbered(3, 1000) yields 1000, 1001, 1002.
std::vector<Item> numbered(u32 n, u32 offset = 0)
{
    std::vector<Item> v;
    for (u32 i = 0; i < n; ++i)
        v.emplace_back(i + offset);
    return v;
}

// Records (depth, key, type) of every item, in chain order.
struct Shape : ZelArchive::Scanner {
    // depth() is 0 for the root's children, 1 for an array's count and its elements or groups, and
    // 2 for the items inside those.
    void onItem(u8 key, u8 type, const void*) override { items.emplace_back(depth(), key, type); }
    std::vector<std::tuple<u32, u8, u8>> items;

    // Keys at depth 1 (the array's own children) and, per group, its number of elements.
    std::vector<u32> arrayKeys() const
    {
        std::vector<u32> keys;
        for (auto [d, k, t] : items)
            if (d == 1)
                keys.push_back(k);
        return keys;
    }
    // Opens a new size at each depth-1 PATH and adds one for each depth-2 item after it. The
    // depth-1 count item is UINT32, so it never opens a group. The result is meaningful only for
    // grouped arrays, where depth-2 items are elements; for example 256 elements give {255, 1}.
    std::vector<u32> groupSizes() const
    {
        std::vector<u32> sizes;
        for (auto [d, k, t] : items) {
            if (d == 1 && t == ZelArchive::PATH)
                sizes.push_back(0);
            else if (d == 2)
                ++sizes.back();
        }
        return sizes;
    }
};

class ObjectsTest : public ::testing::Test {
protected:
    // Attaching in write mode to the empty stream writes the 20-byte file header and the 10-byte
    // root container, so the first stored item always sits at position 30.
    void SetUp() override { ar.attach(stream, true); }

    Shape shape()
    {
        Shape s;
        ar.scan(s);
        return s;
    }

    // Enters the keys in order, reads key 1 of the innermost container, then leaves as many levels
    // as it entered, so the next call starts at the root again. For example {3, 3, 46} enters
    // array 3, then group 3, then element key 46.
    u32 elementAt(std::initializer_list<u8> path)
    {
        for (u8 key : path)
            ar.pathInto(key);
        u32 v = 0;
        EXPECT_TRUE(ar.readUInt32(1, v));
        for (size_t i = 0; i < path.size(); ++i)
            ar.pathOut();
        return v;
    }

    ZelMemoryStream stream {4096, true};
    ZelArchive ar;
};

// Only a ZelRangeException from readObjects is caught here. A missing throw fails the test and
// yields an empty range.
ZelRange rangeThrown(const std::function<void()>& f)
{
    try {
        f();
    } catch (ZelRangeException& e) {
        EXPECT_EQ(e.message(), ZelString(u"ZelArchive::readObjects"));
        return e.range();
    }
    ADD_FAILURE() << "no range exception";
    return {};
}

// Catches any ZelException, checks its message and returns its code. When nothing is thrown it
// fails the test and returns 0.
i32 codeThrown(const std::function<void()>& f, const char* message)
{
    try {
        f();
    } catch (ZelException& e) {
        EXPECT_EQ(e.message(), ZelString(message));
        return e.code();
    }
    ADD_FAILURE() << "nothing thrown";
    return 0;
}

} // namespace

// Container 4 sits at 30 and its only child, the count 0, at 40. One element adds element
// container key 2 at 54, linked from the count's next field, with the value item at 64 inside it.
TEST_F(ObjectsTest, EmptyAndOneElementBytes)
{
    std::vector<Item> none;
    ar.writeObjects(4, none.begin(), none.end());
    EXPECT_EQ(contents(stream),
        cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(4, 0, 0, 40), archiveItem(1, 7, 0, 4),
            le32(0)}));
    EXPECT_EQ(ar.readArrayCount(4), 0u);
    Item out[1] = {Item(77)};
    // A count of 0 means "from start to the end". With no elements stored the call succeeds and
    // reads nothing, so out[0] keeps 77.
    EXPECT_TRUE(ar.readObjects(4, out, 0, 0));
    EXPECT_EQ(out[0].value, 77u);

    ZelMemoryStream s(64, true);
    ZelArchive a;
    a.attach(s, true);
    std::vector<Item> one {Item(9)};
    a.writeObjects(4, one.begin(), one.end());
    EXPECT_EQ(contents(s),
        cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(4, 0, 0, 40),
            archiveItem(1, 7, 54, 4), le32(1), archiveItem(2, 0, 0, 64), archiveItem(1, 7, 0, 4), le32(9)}));
}

// Element i sits under key i + 2, so key 1 (the count) and 254 element keys fill every key from 1
// to 255. Index 0 is at key 2 and index 253 at key 255.
TEST_F(ObjectsTest, UpTo254ElementsStandDirectlyUnderKeys2To255)
{
    const auto items = numbered(254);
    ar.writeObjects(7, items.begin(), items.end());
    std::vector<u32> expectedKeys;
    for (u32 k = 1; k <= 255; ++k)
        expectedKeys.push_back(k);
    const Shape s = shape();
    EXPECT_EQ(s.arrayKeys(), expectedKeys);
    EXPECT_EQ(elementAt({7, 2}), 0u);
    EXPECT_EQ(elementAt({7, 255}), 253u);

    std::vector<Item> out(ar.readArrayCount(7));
    ASSERT_EQ(out.size(), 254u);
    EXPECT_TRUE(ar.readObjects(7, out.data(), 0, 0));
    for (u32 i = 0; i < 254; ++i)
        ASSERT_EQ(out[i].value, i);

    // A flat rewrite is in place.
    const u32 size = stream.size();
    const auto again = numbered(254, 1000);
    ar.writeObjects(7, again.begin(), again.end());
    // With the same count, each element's value item is overwritten where it is, so the stream
    // keeps its size. Key 255 now reads 253 + 1000 = 1253.
    EXPECT_EQ(stream.size(), size);
    EXPECT_EQ(elementAt({7, 255}), 1253u);
}

TEST_F(ObjectsTest, From255ElementsOnTheyAreGroupedBy255)
{
    struct Case {
        u32 count;
        std::vector<u32> groupSizes;
    };
    // 255 is the first count that is grouped, and every group holds 255 elements; 600 splits as
    // 255 + 255 + 90.
    for (const Case& c : {Case {255, {255}}, Case {256, {255, 1}}, Case {600, {255, 255, 90}}}) {
        SCOPED_TRACE(c.count);
        ZelMemoryStream s(4096, true);
        ZelArchive a;
        a.attach(s, true);
        const auto items = numbered(c.count);
        a.writeObjects(3, items.begin(), items.end());
        Shape shape;
        a.scan(shape);
        // Depth 1 shows key 1 for the count followed by group keys 2, 3, ... for each group.
        std::vector<u32> keys {1};
        for (u32 g = 0; g < c.groupSizes.size(); ++g)
            keys.push_back(g + 2);
        EXPECT_EQ(shape.arrayKeys(), keys);
        EXPECT_EQ(shape.groupSizes(), c.groupSizes);
        std::vector<Item> out(a.readArrayCount(3));
        ASSERT_EQ(out.size(), c.count);
        EXPECT_TRUE(a.readObjects(3, out.data(), 0, 0));
        for (u32 i = 0; i < c.count; ++i)
            ASSERT_EQ(out[i].value, i);
    }
}

TEST_F(ObjectsTest, ElementPlacesAndPartialReadsAcrossGroups)
{
    const auto items = numbered(600);
    ar.writeObjects(3, items.begin(), items.end());
    struct Place {
        u32 index;
        u8 group, key;
    };
    // For a grouped array, the group key is index / 255 + 2 and the element key is index % 255 +
    // 1. For index 300 that gives group 3 and key 300 - 255 + 1 = 46.
    for (const Place& p : {Place {0, 2, 1}, Place {254, 2, 255}, Place {255, 3, 1}, Place {300, 3, 46},
             Place {509, 3, 255}, Place {510, 4, 1}, Place {599, 4, 90}}) {
        SCOPED_TRACE(p.index);
        EXPECT_EQ(elementAt({3, p.group, p.key}), p.index);
    }

    // A count of 0 reads to the end, so start 590 reads 10 elements. The ranges 250..259 and
    // 505..514 each cross a group boundary. Prefilling with 12345 makes any slot the read skipped
    // show up.
    for (auto [start, count] : {std::pair<u32, u32> {300, 10}, {250, 10}, {505, 10}, {590, 0}}) {
        SCOPED_TRACE(start);
        std::vector<Item> out(count ? count : 600 - start, Item(12345));
        EXPECT_TRUE(ar.readObjects(3, out.data(), start, count));
        for (u32 i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i].value, start + i);
    }
    // The archive is back at the root afterwards.
    EXPECT_TRUE(ar.hasItem(3));
}

TEST_F(ObjectsTest, RangeErrors)
{
    const auto items = numbered(12);
    ar.writeObjects(5, items.begin(), items.end());
    struct Case {
        u32 start, count;
        ZelRange expected;
    };
    // With 12 stored: start 5 with count 10 reports the count range 1..7 (12 - 5) with value 10. A
    // start of 12 with count 1, or 13 with count 0, reports the start range 0..11 with the start
    // as value.
    for (const Case& c : {Case {5, 10, {1, 7, 10}}, Case {12, 1, {0, 11, 12}}, Case {13, 0, {0, 11, 13}}}) {
        SCOPED_TRACE(c.start);
        std::vector<Item> out(20);
        const ZelRange r = rangeThrown([&] { ar.readObjects(5, out.data(), c.start, c.count); });
        EXPECT_EQ(r.low, c.expected.low);
        EXPECT_EQ(r.high, c.expected.high);
        EXPECT_EQ(r.value, c.expected.value);
        EXPECT_EQ(ar.readArrayCount(5), 12u); // back at the root, beside the array
    }
    Item untouched(5);
    // A start equal to the count, with count 0, succeeds and reads nothing. An absent array key
    // makes readObjects return false.
    EXPECT_TRUE(ar.readObjects(5, &untouched, 12, 0));
    EXPECT_EQ(untouched.value, 5u);
    EXPECT_FALSE(ar.readObjects(6, &untouched, 0, 0));
}

TEST_F(ObjectsTest, SharedReferencesAndMapValuesWriteThePointee)
{
    // Shared pointers and map entries are written as their pointees and mapped values, in
    // iteration order. The map's order by key (10, then 20) gives values 4, 5, the same as the
    // other two containers.
    std::vector<std::shared_ptr<Item>> shared {std::make_shared<Item>(4), std::make_shared<Item>(5)};
    ar.writeObjects(1, shared.begin(), shared.end());
    std::map<int, Item> byKey {{20, Item(5)}, {10, Item(4)}};
    ar.writeObjects(2, byKey.begin(), byKey.end());
    std::vector<Item> plain {Item(4), Item(5)};
    ar.writeObjects(3, plain.begin(), plain.end());

    std::vector<std::shared_ptr<Item>> back {std::make_shared<Item>(), std::make_shared<Item>()};
    // Reading into shared pointers fills the objects they point to.
    EXPECT_TRUE(ar.readObjects(2, back.data(), 0, 0));
    EXPECT_EQ(back[0]->value, 4u);
    EXPECT_EQ(back[1]->value, 5u);

    // The three layouts hold the same elements: compare the dumps of the three containers.
    const ZelString dump = ar.toString();
    const std::u16string& t = dump.text();
    // Cuts the dump from "\n  [key:PATH]" up to the next line indented by exactly two spaces (the
    // next root item) or the closing "\n}". Deeper lines start with more spaces, so they stay
    // inside the slice. Single-character keys keep the lookup simple.
    const auto part = [&](char16_t key) {
        const std::u16string open = std::u16string(u"\n  [") + key + u":PATH]";
        const auto from = t.find(open);
        auto to = t.find(u"\n  [", from + 1);
        if (to == std::u16string::npos)
            to = t.rfind(u"\n}");
        return t.substr(from + open.size(), to - from - open.size());
    };
    EXPECT_EQ(part(u'1'), part(u'3'));
    EXPECT_EQ(part(u'2'), part(u'3'));

    // An empty reference still takes its key, so later elements keep theirs.
    std::vector<std::unique_ptr<Item>> gappy;
    // The null element writes nothing under key 2, yet the next element still goes under key 3.
    gappy.push_back(nullptr);
    gappy.push_back(std::make_unique<Item>(8));
    ar.writeObjects(4, gappy.begin(), gappy.end());
    // Both slots start at 1. Key 2 is absent, so out[0] stays 1, while out[1] gets 8 from key 3.
    Item out[2] = {Item(1), Item(1)};
    EXPECT_TRUE(ar.readObjects(4, out, 0, 0));
    EXPECT_EQ(out[0].value, 1u);
    EXPECT_EQ(out[1].value, 8u);
}

TEST_F(ObjectsTest, GroupedRewriteLeavesOneEmptyGroupPerGroup)
{
    // A rewrite of a grouped array with the same count.
    const auto first = numbered(600);
    ar.writeObjects(3, first.begin(), first.end());
    const u32 size = stream.size();
    const auto second = numbered(600, 7000);
    ar.writeObjects(3, second.begin(), second.end());
    // The stream grows by 30 bytes: three empty PATH items with group keys 2, 3 and 4, chained to
    // one another, none with a first child. The element values still read back as the second set.
    EXPECT_EQ(stream.size(), size + 3 * 10);
    EXPECT_EQ(Bytes(stream.buffer() + size, stream.buffer() + size + 30),
        cat({archiveItem(2, 0, size + 10, 0), archiveItem(3, 0, size + 20, 0), archiveItem(4, 0, 0, 0)}));
    std::vector<Item> out(600);
    EXPECT_TRUE(ar.readObjects(3, out.data(), 0, 0));
    EXPECT_EQ(out[0].value, 7000u);
    EXPECT_EQ(out[599].value, 7599u);
}

// maxObjects is 64770 = 254 groups (group keys 2..255) of 255 elements each. The last index,
// 64769, sits at group key 255, element key 255.
TEST(ArchiveObjectsLimits, LargestArrayUsesGroupKey255AndOneMoreIsRefused)
{
    ZelMemoryStream s(1 << 20, true);
    ZelArchive a;
    a.attach(s, true);
    const auto most = numbered(ZelArchive::maxObjects);
    a.writeObjects(1, most.begin(), most.end());
    a.pathInto(1);
    a.pathInto(255);
    a.pathInto(255);
    u32 last = 0;
    EXPECT_TRUE(a.readUInt32(1, last));
    EXPECT_EQ(last, 64769u);
    a.pathOut();
    a.pathOut();
    a.pathOut();
    EXPECT_EQ(a.readArrayCount(1), 64770u);

    // One element over the limit is refused with high 64770 and value 64771 before any byte is
    // written, so the stream size stays as it was.
    const u32 size = s.size();
    const auto tooMany = numbered(ZelArchive::maxObjects + 1);
    try {
        a.writeObjects(2, tooMany.begin(), tooMany.end());
        ADD_FAILURE() << "accepted";
    } catch (ZelRangeException& e) {
        EXPECT_EQ(e.message(), ZelString(u"ZelArchive::writeObjects"));
        EXPECT_EQ(e.range().high, 64770);
        EXPECT_EQ(e.range().value, 64771);
    }
    EXPECT_EQ(s.size(), size);
}

TEST(ArchiveObjectsHostile, CountsAndMissingPieces)
{
    // A read-mode archive over exactly the bytes given, built per case so that each case starts
    // from a freshly attached archive.
    struct Received {
        explicit Received(Bytes b)
            : bytes(std::move(b))
            , stream(bytes.data(), static_cast<u32>(bytes.size()), static_cast<u32>(bytes.size()))
        {
            ar.attach(stream, false);
        }
        Bytes bytes;
        ZelMemoryStream stream;
        ZelArchive ar;
    };
    Item out[3] = {Item(1), Item(1), Item(1)};

    // Count above what the layout can hold, and above what the bytes can hold.
    for (u32 count : {64771u, 0xFFFFFFFFu, 5u}) {
        SCOPED_TRACE(count);
        // A count of 64771 exceeds the largest layout and 0xFFFFFFFF exceeds it by far. A count of
        // 5 is within the layout, but nothing follows it, so not even five 10-byte element headers
        // fit. All three yield code 8 from both calls.
        Received r(cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 0, 0, 40),
            archiveItem(1, 7, 0, 4), le32(count)}));
        EXPECT_EQ(codeThrown([&] { r.ar.readObjects(1, out, 0, 1); }, "ZelArchive::readObjects"), 8);
        EXPECT_EQ(codeThrown([&] { r.ar.readArrayCount(1); }, "readArrayCount"), 8);
    }

    // The array container has no first child, so there is no count: code 5.
    Received noCount(cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 0, 0, 0)}));
    EXPECT_EQ(codeThrown([&] { noCount.ar.readObjects(1, out, 0, 0); }, "ZelArchive::readObjects"), 5);

    // Flat array of 3 with only element 1 present: the others are left as they were.
    Received sparse(cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 0, 0, 40),
        archiveItem(1, 7, 54, 4), le32(3), archiveItem(3, 0, 0, 64), archiveItem(1, 7, 0, 4), le32(42)}));
    // Count 3 with only key 3 present, which is element index 1. Indexes 0 and 2 are missing, so
    // their targets keep 1.
    EXPECT_TRUE(sparse.ar.readObjects(1, out, 0, 0));
    EXPECT_EQ(out[0].value, 1u);
    EXPECT_EQ(out[1].value, 42u);
    EXPECT_EQ(out[2].value, 1u);

    // A grouped count whose groups are missing (padding makes the count plausible).
    Received noGroups(cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 0, 0, 40),
        archiveItem(1, 7, 54, 4), le32(300), archiveItem(9, 12, 0, 3000), Bytes(3000, 0)}));
    // A count of 300 needs groups under keys 2 and 3. The 3000-byte BINARY under key 9 lets the
    // count pass the byte check, but entering group key 2 fails with pathInto's code 4.
    EXPECT_EQ(codeThrown([&] { noGroups.ar.readObjects(1, out, 0, 3); }, "ZelArchive::pathInto"), 4);
}

// Each ZelString element container holds the UINT16 byte length under key 1 and the bytes as
// BINARY under key 2.
TEST_F(ObjectsTest, TextElements)
{
    std::vector<ZelString> texts {ZelString(u"a")};
    ar.writeObjects(4, texts.begin(), texts.end());
    EXPECT_EQ(contents(stream),
        cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(4, 0, 0, 40),
            archiveItem(1, 7, 54, 4), le32(1), archiveItem(2, 0, 0, 64), archiveItem(1, 5, 76, 2), {1, 0},
            archiveItem(2, 12, 0, 1), {'a'}}));
    std::vector<ZelString> back(ar.readArrayCount(4));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(ar.readObjects(4, back.data(), 0, 0));
    EXPECT_EQ(back[0], ZelString(u"a"));
}
