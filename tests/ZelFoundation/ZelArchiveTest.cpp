/*
 * Tests the ZelArchive byte format and how it handles failure. A stored archive is a 20-byte file
 * header followed by 10-byte item headers: key, type, the next sibling's position, then the data
 * size, or for a PATH container the first child's position. Data follows each header inline, and
 * positions are absolute stream offsets. Tests write through an archive in write mode and compare
 * bytes built with the support helpers. They then read back through the typed readers,
 * pathInto/pathOut, scan and toString. Received holds peer bytes so that malformed headers, links,
 * counts and object forms can be checked for the message and code each failure throws, and for the
 * container the archive ends up in.
 */
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelMemoryStream.h"
#include "ZelFoundation/ZelRangeException.h"
#include "support/ByteVectors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using namespace Tavo;
using namespace KestromTest;

namespace {

// Runs f and returns the ZelException it throws (fails the test when nothing is thrown).
ZelException thrown(const std::function<void()>& f)
{
    // Returns the caught exception as a ZelException copy, so a derived exception keeps only what
    // the base message and code checks need.
    try {
        f();
    } catch (ZelException& e) {
        return e;
    }
    ADD_FAILURE() << "nothing thrown";
    return ZelException();
}

// Asserts both the message and the code of the exception f throws.
void expectFailure(const std::function<void()>& f, const char* message, i32 code)
{
    const ZelException e = thrown(f);
    EXPECT_EQ(e.message(), ZelString(message));
    EXPECT_EQ(e.code(), code);
}

// Catches only ZelRangeException, checks its message and returns its range. It fails the test when
// nothing is thrown.
ZelRange rangeThrown(const std::function<void()>& f, const char* message)
{
    try {
        f();
    } catch (ZelRangeException& e) {
        EXPECT_EQ(e.message(), ZelString(message));
        return e.range();
    }
    ADD_FAILURE() << "no range exception";
    return {};
}

// A record with two fields and an optional nested record, as device-model records are.
class Pair : public ZelObject {
public:
    u16 a = 0;
    i32 b = 0;
    // Key 3 is written and read only when inner is set, so the reader's own Pair decides whether
    // the nested record is read at all.
    Pair* inner = nullptr;

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& ar) const override
    {
        ar.writeUInt16(1, a);
        ar.writeInt32(2, b);
        if (inner != nullptr)
            ar.writeObject(3, *inner);
    }
    void readFrom(ZelArchive& ar) override
    {
        ar.readUInt16(1, a);
        ar.readInt32(2, b);
        if (inner != nullptr)
            ar.readObject(3, *inner);
    }
};

// Items written by a function, so a fixture can hold what no honest writer stores.
class Items : public ZelObject {
public:
    // The function runs inside the container writeObject creates. Tests use it to lay out
    // arbitrary items, including ones a real reader will reject.
    explicit Items(std::function<void(ZelArchive&)> write)
        : _write(std::move(write))
    {
    }

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& ar) const override { _write(ar); }

private:
    std::function<void(ZelArchive&)> _write;
};

// Keeps its field under key 1 as a UINT32, where a Pair keeps a UINT16.
class Wide : public ZelObject {
public:
    // Reading Pair data into Wide targets fails with code 6, because key 1 holds UINT16 where Wide
    // expects UINT32.
    u32 a = 0;

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& ar) const override { ar.writeUInt32(1, a); }
    void readFrom(ZelArchive& ar) override { ar.readUInt32(1, a); }
};

class ArchiveTest : public ::testing::Test {
protected:
    // The empty stream gets the 20-byte header and the root item at attach, so the first item is
    // written at 30.
    void SetUp() override { ar.attach(stream, true); }

    ZelMemoryStream stream {64, true};
    ZelArchive ar;
};

// An archive attached for reading over exactly the given bytes, as received from a peer.
struct Received {
    explicit Received(Bytes b)
        : bytes(std::move(b))
        , stream(bytes.data(), static_cast<u32>(bytes.size()), static_cast<u32>(bytes.size()))
    {
    }
    // Kept apart from the constructor so tests can expect attach itself to throw, as HeaderChecks
    // does.
    void attach() { ar.attach(stream, false); }

    Bytes bytes;
    ZelMemoryStream stream;
    ZelArchive ar;
};

} // namespace

// Four leading header bytes, version byte 1, zeros up to byte 20, then the root: key 0, type PATH,
// with zero next and first-child fields. base() is 0 because the stream was empty at attach.
TEST_F(ArchiveTest, NewArchiveIsHeaderAndEmptyRoot)
{
    const Bytes expected {0x47, 0x91, 0x56, 0x63, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(contents(stream), expected);
    EXPECT_EQ(ar.version(), 1);
    EXPECT_EQ(ar.base(), 0u);
}

// Writing the first child changes the root's first-child field from 0 to 30. The UINT16 item
// follows with next 0 and size 2.
TEST_F(ArchiveTest, FirstItemIsLinkedFromRootAndSecondFromFirst)
{
    ar.writeUInt16(1, 5);
    EXPECT_EQ(contents(stream),
        cat({archiveFileHeader(), {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00},
            {0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x05, 0x00}}));

    // The second item lands at 42 = 30 + 10 + 2, and the first item's next field is patched from 0
    // to 42.
    ar.writeUInt8(2, 9);
    EXPECT_EQ(contents(stream),
        cat({archiveFileHeader(), {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00},
            {0x01, 0x05, 0x2A, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x05, 0x00},
            {0x02, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x09}}));
}

// The UINT16 data lies at 40..41 and the BINARY data at 52..54. A rewrite with the same type and
// size changes only those bytes.
TEST_F(ArchiveTest, RewriteOverwritesInPlaceAndKeepsTypeAndSize)
{
    ar.writeUInt16(1, 5);
    ar.writeBinary(2, "abc", 3);
    Bytes before = contents(stream);

    ar.writeUInt16(1, 7);
    ar.writeBinary(2, "xyz", 3);
    Bytes after = contents(stream);
    ASSERT_EQ(after.size(), before.size());
    before[40] = 7;
    before[41] = 0;
    std::memcpy(&before[52], "xyz", 3);
    EXPECT_EQ(after, before);

    // A different type on an existing key gives code 6, and a different size gives code 7, for
    // writes and reads alike. No failure changes the stream.
    expectFailure([&] { ar.writeUInt32(1, 7); }, "ZelArchive::findItem()", 6);
    expectFailure([&] { ar.writeBinary(2, "ab", 2); }, "ZelArchive::findItem()", 7);
    u32 wrongType = 0;
    expectFailure([&] { ar.readUInt32(1, wrongType); }, "ZelArchive::findItem()", 6);
    EXPECT_EQ(contents(stream), after);
}

// Each row writes one item under key 1 at 30 and checks its type code, its size and its
// little-endian data bytes. An empty binary stores size 0 with no data bytes, and reading it with
// nullptr and 0 succeeds.
TEST_F(ArchiveTest, EachTypedItemHasItsCodeSizeAndBytes)
{
    struct Row {
        const char* name;
        std::function<void(ZelArchive&)> write;
        u8 type;
        Bytes data;
        std::function<bool(ZelArchive&)> readsBack;
    };
    const Row rows[] = {
        {"bool", [](ZelArchive& a) { a.writeBool(1, true); }, 1, {0x01},
            [](ZelArchive& a) {
                bool v = false;
                return a.readBool(1, v) && v;
            }},
        {"int8", [](ZelArchive& a) { a.writeInt8(1, -2); }, 2, {0xFE},
            [](ZelArchive& a) {
                i8 v = 0;
                return a.readInt8(1, v) && v == -2;
            }},
        {"uint8", [](ZelArchive& a) { a.writeUInt8(1, 200); }, 3, {0xC8},
            [](ZelArchive& a) {
                u8 v = 0;
                return a.readUInt8(1, v) && v == 200;
            }},
        {"int16", [](ZelArchive& a) { a.writeInt16(1, -2); }, 4, {0xFE, 0xFF},
            [](ZelArchive& a) {
                i16 v = 0;
                return a.readInt16(1, v) && v == -2;
            }},
        {"uint16", [](ZelArchive& a) { a.writeUInt16(1, 0x1234); }, 5, {0x34, 0x12},
            [](ZelArchive& a) {
                u16 v = 0;
                return a.readUInt16(1, v) && v == 0x1234;
            }},
        {"int32", [](ZelArchive& a) { a.writeInt32(1, -2); }, 6, {0xFE, 0xFF, 0xFF, 0xFF},
            [](ZelArchive& a) {
                i32 v = 0;
                return a.readInt32(1, v) && v == -2;
            }},
        {"uint32", [](ZelArchive& a) { a.writeUInt32(1, 0x12345678); }, 7, {0x78, 0x56, 0x34, 0x12},
            [](ZelArchive& a) {
                u32 v = 0;
                return a.readUInt32(1, v) && v == 0x12345678;
            }},
        {"float32", [](ZelArchive& a) { a.writeFloat32(1, 1.5f); }, 10, {0x00, 0x00, 0xC0, 0x3F},
            [](ZelArchive& a) {
                float v = 0;
                return a.readFloat32(1, v) && v == 1.5f;
            }},
        {"binary", [](ZelArchive& a) { a.writeBinary(1, "hi!", 3); }, 12, {'h', 'i', '!'},
            [](ZelArchive& a) {
                char v[3] = {};
                return a.readBinary(1, v, 3) && std::memcmp(v, "hi!", 3) == 0;
            }},
        {"empty binary", [](ZelArchive& a) { a.writeBinary(1, nullptr, 0); }, 12, {},
            [](ZelArchive& a) { return a.readBinary(1, nullptr, 0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ZelMemoryStream s(64, true);
        ZelArchive a;
        a.attach(s, true);
        row.write(a);
        EXPECT_EQ(contents(s),
            cat({archiveFileHeader(), archiveItem(0, 0, 0, 30),
                archiveItem(1, row.type, 0, static_cast<u32>(row.data.size())), row.data}));
        EXPECT_TRUE(row.readsBack(a));
        u8 type = 99;
        u32 size = 99;
        // hasItem also reports the stored type and size through the optional pointers, and
        // readDataSize returns the same size.
        EXPECT_TRUE(a.hasItem(1, &type, &size));
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(size, row.data.size());
        EXPECT_EQ(a.readDataSize(1), row.data.size());
    }
}

// No writer exists for 64-bit integers and doubles; peers may still send them.
TEST(ArchiveRead, SixtyFourBitItemsFromBytes)
{
    // Types 8, 9 and 11 are built by hand. Each next field is the following item's position: 48 =
    // 30 + 10 + 8 and 66 = 48 + 18.
    Received r(cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 8, 48, 8),
        {0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, archiveItem(2, 9, 66, 8), {0, 0, 0, 0, 0, 1, 0, 0},
        archiveItem(3, 11, 0, 8), {0, 0, 0, 0, 0, 0, 0xD0, 0x3F}}));
    r.attach();
    i64 s = 0;
    u64 u = 0;
    double d = 0;
    EXPECT_TRUE(r.ar.readInt64(1, s));
    EXPECT_TRUE(r.ar.readUInt64(2, u));
    EXPECT_TRUE(r.ar.readFloat64(3, d));
    EXPECT_EQ(s, -5);
    EXPECT_EQ(u, u64(1) << 40);
    EXPECT_EQ(d, 0.25);
    // The dump prints FLOAT64 with six decimals, as FLOAT32 is printed in DumpText.
    EXPECT_EQ(r.ar.toString(),
        ZelString(u"{\n  [1:INT64]=-5\n  [2:UINT64]=1099511627776\n  [3:FLOAT64]=0.250000\n}"));
}

// Readers of absent keys return false and leave their targets alone. The size, count and position
// queries throw code 5, and pathInto throws code 4.
TEST_F(ArchiveTest, AbsentItemsAnswerFalseAndLeaveValues)
{
    ar.writeUInt16(1, 5);
    u32 v = 77;
    EXPECT_FALSE(ar.readUInt32(2, v));
    EXPECT_EQ(v, 77u);
    Pair p;
    p.a = 3;
    EXPECT_FALSE(ar.readObject(2, p));
    EXPECT_EQ(p.a, 3);
    u8 out[2] = {1, 2};
    EXPECT_FALSE(ar.readUInt8Array(2, out, 0, 0));
    EXPECT_FALSE(ar.hasItem(2));
    expectFailure([&] { ar.readDataSize(2); }, "readDataSize", 5);
    expectFailure([&] { ar.readArrayCount(2); }, "readArrayCount", 5);
    expectFailure([&] { ar.readArrayDataPosition(2); }, "readArrayDataPosition", 5);
    expectFailure([&] { ar.pathInto(2); }, "ZelArchive::pathInto", 4);
}

TEST_F(ArchiveTest, NestedContainersChainWhereTheyWereAppended)
{
    Pair inner;
    inner.a = 2;
    inner.b = -1;
    Pair outer;
    outer.a = 1;
    outer.b = 7;
    outer.inner = &inner;
    ar.writeObject(4, outer);

    // PATH 4 at 30; its items at 40 (key 1), 52 (key 2), PATH 3 at 66 holding 76 and 88.
    EXPECT_EQ(contents(stream),
        cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(4, 0, 0, 40),
            archiveItem(1, 5, 52, 2), le16(1), archiveItem(2, 6, 66, 4), le32(7), archiveItem(3, 0, 0, 76),
            archiveItem(1, 5, 88, 2), le16(2), archiveItem(2, 6, 0, 4), le32(0xFFFFFFFF)}));

    // Rewriting the object changes values only.
    inner.b = 9;
    ar.writeObject(4, outer);
    Bytes b = contents(stream);
    // Still 102 bytes: only values changed, and the inner INT32 at 98 is the stream's last field.
    EXPECT_EQ(b.size(), 102u);
    EXPECT_EQ(Bytes(b.begin() + 98, b.end()), le32(9));

    Pair readInner;
    Pair readOuter;
    readOuter.inner = &readInner;
    EXPECT_TRUE(ar.readObject(4, readOuter));
    EXPECT_EQ(readOuter.a, 1);
    EXPECT_EQ(readOuter.b, 7);
    EXPECT_EQ(readInner.a, 2);
    EXPECT_EQ(readInner.b, 9);

    // A new key in an older container is appended at the end and linked from its last child.
    ar.pathInto(4);
    ar.writeUInt8(5, 1);
    ar.pathOut();
    ar.pathOut(); // at the root: nothing happens
    b = contents(stream);
    EXPECT_EQ(b.size(), 113u);
    // The PATH 3 at 66 was container 4's last child, so its next field now points at the new item
    // at 102. The stream grows to 113 = 102 + 10 + 1.
    EXPECT_EQ(Bytes(b.begin() + 66, b.begin() + 76), archiveItem(3, 0, 102, 76));
    EXPECT_EQ(Bytes(b.begin() + 102, b.end()), cat({archiveItem(5, 3, 0, 1), {1}}));
    EXPECT_TRUE(ar.hasItem(4));
}

// A number array is a container with the UINT32 count under key 1 and all elements packed into one
// BINARY under key 2.
TEST_F(ArchiveTest, NumberArrayLayoutAndReads)
{
    const u16 values[] = {1, 2};
    ar.writeUInt16Array(3, values, 2);
    EXPECT_EQ(contents(stream),
        cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(3, 0, 0, 40),
            archiveItem(1, 7, 54, 4), le32(2), archiveItem(2, 12, 0, 4), {0x01, 0x00, 0x02, 0x00}}));
    // 64 is where the packed bytes begin: the data item at 54 plus its 10-byte header.
    EXPECT_EQ(ar.readArrayDataPosition(3), 64u);
    EXPECT_EQ(ar.readArrayCount(3), 2u);
    u16 out[2] = {};
    EXPECT_TRUE(ar.readUInt16Array(3, out, 0, 0));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);

    // Same count rewrites in place; another count is refused before anything changes.
    const u16 other[] = {7, 8};
    ar.writeUInt16Array(3, other, 2);
    EXPECT_EQ(contents(stream).size(), 68u);
    // Start 1 with count 1 copies element 1 into out[0], so the target is indexed from the start
    // of the read, not from the start of the array.
    EXPECT_TRUE(ar.readUInt16Array(3, out, 1, 1));
    EXPECT_EQ(out[0], 8);
    const Bytes before = contents(stream);
    const u16 three[] = {1, 2, 3};
    expectFailure([&] { ar.writeUInt16Array(3, three, 3); }, "ZelArchive::findItem()", 7);
    EXPECT_EQ(contents(stream), before);
}

// With 3 bytes stored, a start of 2 with count 2 reports the count range 1..1. Starts 3 and 4 with
// counts 1 and 0 report the start range 0..2, with the start as value.
TEST_F(ArchiveTest, NumberArrayRanges)
{
    const u8 bytes[] = {10, 11, 12};
    ar.writeUInt8Array(1, bytes, 3);
    const u32 words[] = {0xA0B0C0D0, 5};
    ar.writeUInt32Array(2, words, 2);

    u8 out[3] = {};
    EXPECT_TRUE(ar.readUInt8Array(1, out, 0, 0));
    EXPECT_EQ(Bytes(out, out + 3), (Bytes {10, 11, 12}));
    EXPECT_TRUE(ar.readUInt8Array(1, out, 1, 2));
    EXPECT_EQ(Bytes(out, out + 2), (Bytes {11, 12}));
    u32 w = 0;
    EXPECT_TRUE(ar.readUInt32Array(2, &w, 0, 1));
    EXPECT_EQ(w, 0xA0B0C0D0u);

    struct Case {
        u32 start, count;
        ZelRange expected;
    };
    for (const Case& c : {Case {2, 2, {1, 1, 2}}, Case {3, 1, {0, 2, 3}}, Case {4, 0, {0, 2, 4}}}) {
        SCOPED_TRACE(c.start);
        const ZelRange r = rangeThrown([&] { ar.readUInt8Array(1, out, c.start, c.count); }, "read...Array");
        EXPECT_EQ(r.low, c.expected.low);
        EXPECT_EQ(r.high, c.expected.high);
        EXPECT_EQ(r.value, c.expected.value);
        EXPECT_EQ(ar.readArrayCount(2), 2u); // back at the root, beside the array
    }
    // Start at the count with count 0 reads nothing.
    EXPECT_TRUE(ar.readUInt8Array(1, out, 3, 0));
    // Reading a u8 array as u16 finds a data item of another size.
    u16 wrong[3];
    // Two-byte elements for a count of 3 need 6 data bytes, but only 3 are stored.
    expectFailure([&] { ar.readUInt16Array(1, wrong, 0, 0); }, "ZelArchive::findItem()", 7);
}

TEST(ArchiveByteOrder, BigEndianStreamSwapsEveryMultiByteField)
{
    ZelMemoryStream s(64, true);
    // From here on, every multi-byte field is stored byte-swapped: positions, sizes, counts and
    // element values. One-byte keys and types stay as they are, and the four leading header bytes
    // appear reversed.
    s.setByteOrder(1);
    ZelArchive a;
    a.attach(s, true);
    a.writeUInt16(1, 5);
    const u16 values[] = {1, 2};
    a.writeUInt16Array(2, values, 2);
    Bytes header {0x63, 0x56, 0x91, 0x47, 0x01};
    header.resize(20, 0);
    EXPECT_EQ(contents(s),
        cat({header, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1E}, {1, 5, 0, 0, 0, 0x2A, 0, 0, 0, 2}, {0, 5},
            {2, 0, 0, 0, 0, 0, 0, 0, 0, 0x34}, {1, 7, 0, 0, 0, 0x42, 0, 0, 0, 4}, {0, 0, 0, 2},
            {2, 12, 0, 0, 0, 0, 0, 0, 0, 4}, {0, 1, 0, 2}}));

    // A second archive reading the same stream from position 0 recovers the values and the dump.
    s.seek(0);
    ZelArchive b;
    b.attach(s, false);
    u16 v = 0;
    u16 out[2] = {};
    EXPECT_TRUE(b.readUInt16(1, v));
    EXPECT_TRUE(b.readUInt16Array(2, out, 0, 0));
    EXPECT_EQ(v, 5);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(
        b.toString(), ZelString(u"{\n  [1:UINT16]=5\n  [2:PATH]\n    [1:UINT32]=2\n    [2:BINARY]=...\n}"));
}

// The three prefix bytes make the archive's base 3. The root lies at 23..32, and its first-child
// field holds the absolute 33, not 13.
TEST(ArchiveAttach, ArchiveAtANonZeroBaseUsesAbsolutePositions)
{
    ZelMemoryStream s(64, true);
    s.write("pre", 3);
    ZelArchive a;
    a.attach(s, true);
    a.writeUInt8(1, 4);
    EXPECT_EQ(a.base(), 3u);
    const Bytes b = contents(s);
    EXPECT_EQ(Bytes(b.begin() + 23, b.end()), cat({archiveItem(0, 0, 0, 33), archiveItem(1, 3, 0, 1), {4}}));

    // Attach reads the header at the stream's current position, so the reader seeks to the base
    // first.
    s.seek(3);
    ZelArchive r;
    r.attach(s, false);
    u8 v = 0;
    EXPECT_TRUE(r.readUInt8(1, v));
    EXPECT_EQ(v, 4);
}

// The dump indents two spaces per level and prints [key:TYPE]=value. BINARY is shown as "...", and
// a container has no value. The outer Pair's a and b print 0 because Pair always writes both
// fields.
TEST_F(ArchiveTest, DumpText)
{
    EXPECT_EQ(ar.toString(), ZelString(u"{\n}"));
    ar.writeUInt16(1, 5);
    EXPECT_EQ(ar.toString(), ZelString(u"{\n  [1:UINT16]=5\n}"));

    ar.writeBool(2, false);
    ar.writeInt8(3, -3);
    ar.writeFloat32(4, 1.5f);
    ar.writeBinary(5, "xy", 2);
    Pair inner;
    inner.a = 9;
    inner.b = -7;
    Pair outer;
    outer.inner = &inner;
    ar.writeObject(6, outer);
    ar.writeUInt32(7, 4000000000u);
    ar.writeInt16(8, -300);
    // The stream is moved to an arbitrary position to check that toString restores it.
    stream.seek(13);
    EXPECT_EQ(ar.toString(),
        ZelString(u"{\n"
                  u"  [1:UINT16]=5\n"
                  u"  [2:BOOL]=false\n"
                  u"  [3:INT8]=-3\n"
                  u"  [4:FLOAT32]=1.500000\n"
                  u"  [5:BINARY]=...\n"
                  u"  [6:PATH]\n"
                  u"    [1:UINT16]=0\n"
                  u"    [2:INT32]=0\n"
                  u"    [3:PATH]\n"
                  u"      [1:UINT16]=9\n"
                  u"      [2:INT32]=-7\n"
                  u"  [7:UINT32]=4000000000\n"
                  u"  [8:INT16]=-300\n"
                  u"}"));
    EXPECT_EQ(stream.position(), 13u); // the scan puts the stream back
}

// Type code 13 is printed by number and, unlike the known types, without a value.
TEST(ArchiveDump, UnknownTypeCodeIsNamedByNumber)
{
    Received r(cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(9, 13, 0, 2), {1, 2}}));
    r.attach();
    EXPECT_EQ(r.ar.toString(), ZelString(u"{\n  [9:UNKNOWN(13)]\n}"));
}

// Events come as begin, header, then items in chain order, each container's children right after
// it, then end. Depth 0 is a root child.
TEST(ArchiveScan, ScannerSeesDepthsAndValues)
{
    struct Recorder : ZelArchive::Scanner {
        explicit Recorder(void* buffer)
            : Scanner(buffer)
        {
        }
        void onBegin() override { events.push_back("begin"); }
        void onHeader(ZelArchive&) override { events.push_back("header"); }
        // Only the test's own values are copied, and each is at most 4 bytes. The buffer is a u64,
        // so 8-byte values would also fit.
        void onItem(u8 key, u8 type, const void* value) override
        {
            std::string e = std::to_string(depth()) + ":" + std::to_string(key) + ":" + std::to_string(type);
            if (value != nullptr) {
                u32 v = 0;
                std::memcpy(&v, value, 4);
                e += "=" + std::to_string(v);
            }
            events.push_back(e);
        }
        void onEnd() override { events.push_back("end"); }
        std::vector<std::string> events;
    };
    ZelMemoryStream s(64, true);
    ZelArchive a;
    a.attach(s, true);
    Pair p;
    p.a = 3;
    p.b = 4;
    a.writeObject(1, p);
    a.writeUInt32(2, 5);

    // With a buffer, value items report a non-null value while the container item reports none. A
    // scanner made with nullptr gets no values at all.
    u64 buffer = 0;
    Recorder withValues(&buffer);
    a.scan(withValues);
    EXPECT_THAT(withValues.events,
        ::testing::ElementsAre("begin", "header", "0:1:0", "1:1:5=3", "1:2:6=4", "0:2:7=5", "end"));
    Recorder without(nullptr);
    a.scan(without);
    EXPECT_THAT(
        without.events, ::testing::ElementsAre("begin", "header", "0:1:0", "1:1:5", "1:2:6", "0:2:7", "end"));
}

TEST_F(ArchiveTest, ListenerHearsAddsAndUpdates)
{
    struct Recorder : ZelArchive::Listener {
        void itemAdded(ZelArchive&, u8 key) override { events.push_back("added " + std::to_string(key)); }
        void itemUpdated(ZelArchive&, u8 key) override { events.push_back("updated " + std::to_string(key)); }
        std::vector<std::string> events;
    } listener;
    ar.setListener(&listener);
    Pair p;
    ar.writeObject(5, p);
    const u16 values[] = {1, 2};
    ar.writeUInt16Array(3, values, 2);
    ar.writeUInt16Array(3, values, 2);
    ar.writeObject(5, p);
    // A container is reported after its children (keys 1 and 2, then key 5). A number array
    // reports its count key 1 and its own key 3, but not its data item under key 2. Rewrites
    // report updated for the same keys.
    EXPECT_THAT(listener.events,
        ::testing::ElementsAre("added 1", "added 2", "added 5", "added 1", "added 3", "updated 1",
            "updated 3", "updated 1", "updated 2", "updated 5"));
}

TEST(ArchiveAttach, HeaderChecks)
{
    struct Case {
        const char* name;
        Bytes bytes;
        i32 code; // 0 = accepted
    };
    const Bytes root = archiveItem(0, 0, 0, 0);
    Bytes reserved = archiveFileHeader();
    // Byte 19 is the last of the 20 header bytes; setting it gives code 3.
    reserved[19] = 1;
    Bytes magic = archiveFileHeader();
    magic[0] = 0x48;
    Bytes truncated = cat({archiveFileHeader(), root});
    truncated.pop_back();
    // Versions 0 and 1 are accepted and 2 is refused with code 2. A changed first byte gives code
    // 1. Codes 3 and 8 follow the table.
    const Case cases[] = {
        {"version 1", cat({archiveFileHeader(1), root}), 0},
        {"version 0", cat({archiveFileHeader(0), root}), 0},
        {"version 2", cat({archiveFileHeader(2), root}), 2},
        {"bad magic", cat({magic, root}), 1},
        {"reserved byte set", cat({reserved, root}), 3},
        {"root key not 0", cat({archiveFileHeader(), archiveItem(1, 0, 0, 0)}), 3},
        {"root type not PATH", cat({archiveFileHeader(), archiveItem(0, 5, 0, 0)}), 3},
        {"truncated header", truncated, 8},
        {"empty", Bytes {}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Received r(c.bytes);
        if (c.code == 0) {
            r.attach();
            EXPECT_EQ(r.ar.toString(), ZelString(u"{\n}"));
        } else {
            // A failed attach leaves the archive detached.
            expectFailure([&] { r.attach(); }, "ZelArchive::readHeader()", c.code);
            EXPECT_FALSE(r.ar.isAttached());
        }
    }
    Received v0(cat({archiveFileHeader(0), root}));
    v0.attach();
    EXPECT_EQ(v0.ar.version(), 0);
}

// Bytes from a peer: every way the structure can lie ends in an exception, whatever the
// operation that meets it.
TEST(ArchiveHostile, MalformedStructureIsRefused)
{
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    // Each of the 65 containers sits at 30 + 10 * i with its only child 10 bytes later. A UINT8
    // leaf follows at 680.
    Bytes deep = cat({archiveFileHeader(), archiveItem(0, 0, 0, 30)});
    for (u32 i = 0; i < 65; ++i) // 65 containers, each the only child of the one before
        deep = cat({deep, archiveItem(1, 0, 0, 30 + 10 * (i + 1))});
    deep = cat({deep, archiveItem(1, 3, 0, 1), {0}});
    // For example, the item at 30 spans 30..40, so a next of 35 lands inside it. Likewise
    // 0xFFFFFFFA plus the data start at 40 passes 2^32.
    const Case cases[] = {
        {"first child past the end",
            cat({archiveFileHeader(), archiveItem(0, 0, 0, 41), archiveItem(1, 3, 0, 1), {0}}),
            "ZelArchive::readItem()"},
        {"first child inside the header",
            cat({archiveFileHeader(), archiveItem(0, 0, 0, 25), archiveItem(1, 3, 0, 1), {0}}),
            "ZelArchive::readItem()"},
        {"next at the top of the range",
            cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 3, 0xFFFFFFFF, 1), {0}}),
            "ZelArchive::readItem()"},
        {"chain loops to itself",
            cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 3, 30, 1), {0}}),
            "ZelArchive::readItem()"},
        {"chain loops backwards",
            cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 3, 41, 1), {0},
                archiveItem(2, 3, 30, 1), {0}}),
            "ZelArchive::readItem()"},
        {"next overlaps its own header",
            cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 3, 35, 1), {0}}),
            "ZelArchive::readItem()"},
        {"container loops to its parent",
            cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 0, 0, 40),
                archiveItem(2, 0, 0, 30)}),
            "ZelArchive::readItem()"},
        {"data past the end",
            cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 7, 0, 4), {0, 0}}),
            "ZelArchive::readItem()"},
        {"data size wraps 32 bits",
            cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 12, 0, 0xFFFFFFFA), {0}}),
            "ZelArchive::readItem()"},
        {"nesting deeper than 64", deep, "ZelArchive::attach"},
        // Two containers share one child chain: the tree needs more items than the bytes hold.
        {"shared subtree",
            cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 0, 40, 50),
                archiveItem(2, 0, 0, 50), archiveItem(1, 3, 0, 1), {0}}),
            "ZelArchive::attach"},
    };
    // Every case is refused at attach with code 8. The message tells the item check from the
    // whole-tree check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Received r(c.bytes);
        expectFailure([&] { r.attach(); }, c.message, 8);
    }

    // 64 levels are fine.
    Bytes ok = cat({archiveFileHeader(), archiveItem(0, 0, 0, 30)});
    // 64 nested containers and a leaf are accepted, and a reader can enter all 64 to reach the
    // value 7.
    for (u32 i = 0; i < 64; ++i)
        ok = cat({ok, archiveItem(1, 0, 0, 30 + 10 * (i + 1))});
    ok = cat({ok, archiveItem(1, 3, 0, 1), {7}});
    Received r(ok);
    r.attach();
    for (u32 i = 0; i < 64; ++i)
        r.ar.pathInto(1);
    u8 v = 0;
    EXPECT_TRUE(r.ar.readUInt8(1, v));
    EXPECT_EQ(v, 7);
}

// Exponential sharing: each level holds two containers that both point at the next level.
TEST(ArchiveHostile, SharedSubtreesCannotMultiplyWork)
{
    // Level i holds containers at 30 + 20 * i and 10 bytes after, both with first child pos + 20.
    // Followed through every link, the number of containers visited doubles at each of the 40
    // levels, while the bytes hold only 80 items.
    Bytes b = cat({archiveFileHeader(), archiveItem(0, 0, 0, 30)});
    const u32 levels = 40;
    for (u32 i = 0; i < levels; ++i) {
        const u32 pos = 30 + 20 * i;
        const u32 child = i + 1 < levels ? pos + 20 : 0;
        b = cat({b, archiveItem(1, 0, pos + 10, child), archiveItem(2, 0, 0, child)});
    }
    Received r(b);
    expectFailure([&] { r.attach(); }, "ZelArchive::attach", 8);
}

TEST(ArchiveHostile, CountsMustBeBackedByBytes)
{
    // Number array claiming 1000 elements over 2 data bytes.
    Received numbers(cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 0, 0, 40),
        archiveItem(1, 7, 54, 4), le32(1000), archiveItem(2, 12, 0, 2), {1, 2}}));
    numbers.attach();
    // A count of 1000 one-byte elements over 2 data bytes: readArrayCount gives code 8, and the
    // typed read finds a 2-byte data item where 1000 bytes are needed, giving code 7.
    expectFailure([&] { numbers.ar.readArrayCount(1); }, "readArrayCount", 8);
    u8 out[2];
    expectFailure([&] { numbers.ar.readUInt8Array(1, out, 0, 1); }, "ZelArchive::findItem()", 7);

    // Count of 0x40000001 u32 elements: the byte count wraps 32 bits to 4 and must not match.
    Received wrap(cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 0, 0, 40),
        archiveItem(1, 7, 54, 4), le32(0x40000001), archiveItem(2, 12, 0, 4), {1, 2, 3, 4}}));
    wrap.attach();
    u32 word;
    expectFailure([&] { wrap.ar.readUInt32Array(1, &word, 0, 1); }, "ZelArchive::findItem()", 7);

    // Object array (no data item) claiming more elements than item headers fit.
    Received objects(cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 0, 0, 40),
        archiveItem(1, 7, 0, 4), le32(100)}));
    // A count of 100 with no element containers: 100 headers of 10 bytes cannot follow a stream
    // that ends after the count.
    objects.attach();
    expectFailure([&] { objects.ar.readArrayCount(1); }, "readArrayCount", 8);

    // Missing pieces of an array.
    Received noCount(cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 0, 0, 0)}));
    noCount.attach();
    // The container has no first child, so both count and data are missing: code 5. noData has the
    // count but no BINARY, which also gives code 5.
    expectFailure([&] { noCount.ar.readArrayCount(1); }, "readArrayCount", 5);
    expectFailure([&] { noCount.ar.readUInt8Array(1, out, 0, 0); }, "read...Array", 5);
    Received noData(cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 0, 0, 40),
        archiveItem(1, 7, 0, 4), le32(0)}));
    noData.attach();
    expectFailure([&] { noData.ar.readUInt8Array(1, out, 0, 0); }, "read...Array", 5);

    // A value item is no container.
    Received value(cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 7, 0, 4), le32(30)}));
    value.attach();
    // Entering or reading an object from a UINT32 item is a type mismatch, code 6.
    expectFailure([&] { value.ar.pathInto(1); }, "ZelArchive::findItem()", 6);
    Pair p;
    expectFailure([&] { value.ar.readObject(1, p); }, "ZelArchive::findItem()", 6);
}

TEST(ArchiveHostile, DetachedArchiveThrows)
{
    ZelArchive a;
    u8 v = 0;
    expectFailure([&] { a.readUInt8(1, v); }, "ZelArchive::attach", 9);
    expectFailure([&] { a.writeUInt8(1, v); }, "ZelArchive::attach", 9);
    expectFailure([&] { a.toString(); }, "ZelArchive::attach", 9);
    // On a detached archive, reads, writes and toString throw code 9, but pathOut does nothing.
    a.pathOut();
}

// An operation that enters containers and fails in one of them leaves the archive in the
// container it started in: a caller that catches the failure reads on beside the bad item.
TEST(ArchiveHostile, FailedOperationsLeaveThePathWhereItWas)
{
    using Fn = std::function<void(ZelArchive&)>;
    struct Case {
        const char* name;
        Fn stored; // the items under key 1, written into the container the operation runs in
        Fn operation;
        const char* message;
        i32 code;
    };
    // Wraps the given items in a PATH under key 1, written inside whatever container is current.
    const auto container
        = [](Fn items) { return [items](ZelArchive& a) { a.writeObject(1, Items(items)); }; };
    // Holds a UINT8 under key 1 where an array's count is a UINT32, so each array call meets a
    // type mismatch.
    const Fn byteCount = container([](ZelArchive& a) { a.writeUInt8(1, 3); });
    const u8 three[] = {1, 2, 3};
    const std::vector<Pair> twoPairs(2), manyPairs(300);
    const std::vector<Wide> manyWides(300);
    u8 bytes[3];
    u16 halves[3];
    u32 words[3];
    Pair pairs[300];
    Wide wides[300];
    Pair withInner, inner;
    withInner.inner = &inner;
    ZelString text;

    // Cases with code 0 throw a ZelRangeException; the rest throw ZelException codes 6 or 7 from
    // item lookup.
    const Case cases[] = {
        {"count of another type: count", byteCount, [&](ZelArchive& a) { a.readArrayCount(1); },
            "ZelArchive::findItem()", 6},
        {"count of another type: number array", byteCount,
            [&](ZelArchive& a) { a.readUInt8Array(1, bytes, 0, 0); }, "ZelArchive::findItem()", 6},
        {"count of another type: object array", byteCount,
            [&](ZelArchive& a) { a.readObjects(1, pairs, 0, 0); }, "ZelArchive::findItem()", 6},
        {"number array read past its end", [&](ZelArchive& a) { a.writeUInt8Array(1, three, 3); },
            [&](ZelArchive& a) { a.readUInt8Array(1, bytes, 2, 2); }, "read...Array", 0},
        {"number array data of another size", container([](ZelArchive& a) {
             a.writeUInt32(1, 3);
             a.writeBinary(2, "abcd", 4);
         }),
            [&](ZelArchive& a) { a.readUInt16Array(1, halves, 0, 0); }, "ZelArchive::findItem()", 7},
        {"number array of 32-bit words over 3 bytes", [&](ZelArchive& a) { a.writeUInt8Array(1, three, 3); },
            [&](ZelArchive& a) { a.readUInt32Array(1, words, 0, 0); }, "ZelArchive::findItem()", 7},
        {"object field of another type two levels down", container([](ZelArchive& a) {
             a.writeUInt16(1, 1);
             a.writeObject(3, Items([](ZelArchive& b) { b.writeUInt32(1, 5); }));
         }),
            [&](ZelArchive& a) { a.readObject(1, withInner); }, "ZelArchive::findItem()", 6},
        {"text bytes of another length", container([](ZelArchive& a) {
             a.writeUInt16(1, 5);
             a.writeBinary(2, "ab", 2);
         }),
            [&](ZelArchive& a) { a.readObject(1, text); }, "ZelArchive::findItem()", 7},
        {"object array read past its end",
            [&](ZelArchive& a) { a.writeObjects(1, twoPairs.begin(), twoPairs.end()); },
            [&](ZelArchive& a) { a.readObjects(1, pairs, 3, 1); }, "ZelArchive::readObjects", 0},
        {"object array element that fails",
            [&](ZelArchive& a) { a.writeObjects(1, twoPairs.begin(), twoPairs.end()); },
            [&](ZelArchive& a) { a.readObjects(1, wides, 0, 0); }, "ZelArchive::findItem()", 6},
        {"grouped object array element that fails",
            [&](ZelArchive& a) { a.writeObjects(1, manyPairs.begin(), manyPairs.end()); },
            [&](ZelArchive& a) { a.readObjects(1, wides, 260, 1); }, "ZelArchive::findItem()", 6},
        {"number array rewritten over data of another size",
            [&](ZelArchive& a) { a.writeUInt8Array(1, three, 2); },
            [&](ZelArchive& a) { a.writeUInt8Array(1, three, 3); }, "ZelArchive::findItem()", 7},
        {"object rewritten over a field of another type",
            container([](ZelArchive& a) { a.writeUInt32(1, 5); }),
            [&](ZelArchive& a) { a.writeObject(1, Pair()); }, "ZelArchive::findItem()", 6},
        {"object array rewritten over a count of another type", byteCount,
            [&](ZelArchive& a) { a.writeObjects(1, twoPairs.begin(), twoPairs.end()); },
            "ZelArchive::findItem()", 6},
        {"grouped object array rewritten over elements of another type",
            [&](ZelArchive& a) { a.writeObjects(1, manyWides.begin(), manyWides.end()); },
            [&](ZelArchive& a) { a.writeObjects(1, manyPairs.begin(), manyPairs.end()); },
            "ZelArchive::findItem()", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Container 5 holds the bad item under key 1 and a sibling under key 9; neither the root
        // nor the bad item has a key 9.
        ZelMemoryStream stream(256, true);
        ZelArchive writer;
        writer.attach(stream, true);
        writer.writeObject(5, Items([&](ZelArchive& a) {
            c.stored(a);
            a.writeUInt32(9, 77);
        }));
        // A read-mode archive attached at 0 starts with no state from the writer.
        stream.seek(0);
        ZelArchive ar;
        ar.attach(stream, false);
        ar.pathInto(5);
        expectFailure([&] { c.operation(ar); }, c.message, c.code);
        u32 sibling = 0;
        // Reading key 9 succeeds only if the current container is 5 again after the failure.
        EXPECT_TRUE(ar.readUInt32(9, sibling));
        EXPECT_EQ(sibling, 77u);
        // And the path above is intact.
        ar.pathOut();
        // After pathOut the root has container 5 but no key 9, so the path above was not
        // disturbed.
        EXPECT_TRUE(ar.hasItem(5));
        EXPECT_FALSE(ar.hasItem(9));
    }
}

// A string is a container with the UINT16 byte length under key 1 and the bytes as BINARY under
// key 2. The empty string stores only its length 0 and no data item.
TEST_F(ArchiveTest, TextArchiveForm)
{
    ar.writeObject(1, ZelString(u"ab"));
    ar.writeObject(2, ZelString());
    EXPECT_EQ(contents(stream),
        cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 0, 64, 40),
            archiveItem(1, 5, 52, 2), le16(2), archiveItem(2, 12, 0, 2), {'a', 'b'}, archiveItem(2, 0, 0, 74),
            archiveItem(1, 5, 0, 2), le16(0)}));

    ZelString text(u"untouched");
    // Each read replaces the whole target text. The empty stored string reads back empty.
    EXPECT_TRUE(ar.readObject(1, text));
    EXPECT_EQ(text, ZelString(u"ab"));
    EXPECT_TRUE(ar.readObject(2, text));
    EXPECT_TRUE(text.isEmpty());

    // Two-byte UTF-8: the length item counts bytes, not units.
    ar.writeObject(3, ZelString(u"\u00e9"));
    // U+00E9 encodes to the two UTF-8 bytes C3 A9, so the length item holds 2 while the text has
    // one unit.
    ar.pathInto(3);
    EXPECT_EQ(ar.readDataSize(2), 2u);
    u8 utf8[2] = {};
    EXPECT_TRUE(ar.readBinary(2, utf8, 2));
    EXPECT_EQ(Bytes(utf8, utf8 + 2), (Bytes {0xC3, 0xA9}));
    ar.pathOut();
    EXPECT_TRUE(ar.readObject(3, text));
    EXPECT_EQ(text, ZelString(u"\u00e9"));

    // Another UTF-8 length cannot replace the stored one.
    expectFailure([&] { ar.writeObject(1, ZelString(u"abc")); }, "ZelArchive::findItem()", 7);

    // 0x10000 units of 'x' are 0x10000 UTF-8 bytes, one past the UINT16 length's 0xFFFF. The
    // stream grows only by the 10-byte container written before the refusal.
    const u32 size = stream.size();
    try {
        ar.writeObject(4, ZelString(std::u16string(0x10000, u'x')));
        ADD_FAILURE() << "accepted";
    } catch (ZelRangeException& e) {
        EXPECT_EQ(e.range().high, 0xFFFF);
        EXPECT_EQ(e.range().value, 0x10000);
    }
    // Only the container was made before the text refused itself.
    EXPECT_EQ(stream.size(), size + 10);
}

TEST(ArchiveForms, TextFromPeerBytes)
{
    ZelString text(u"keep");
    Received noLength(cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 0, 0, 0)}));
    noLength.attach();
    // The string container has no items, so readFrom throws code 5 for the missing length.
    expectFailure([&] { noLength.ar.readObject(1, text); }, "ZelString::readFrom()", 5);
    Received noBytes(cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 0, 0, 40),
        archiveItem(1, 5, 0, 2), le16(3)}));
    noBytes.attach();
    // A length of 3 with no BINARY item also gives code 5.
    expectFailure([&] { noBytes.ar.readObject(1, text); }, "ZelString::readFrom()", 5);
    Received shortBytes(cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 0, 0, 40),
        archiveItem(1, 5, 52, 2), le16(3), archiveItem(2, 12, 0, 2), {'a', 'b'}}));
    shortBytes.attach();
    // A length of 3 over 2 stored bytes is a size mismatch, code 7.
    expectFailure([&] { shortBytes.ar.readObject(1, text); }, "ZelArchive::findItem()", 7);
    Received invalid(cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 0, 0, 40),
        archiveItem(1, 5, 52, 2), le16(1), archiveItem(2, 12, 0, 1), {0xFF}}));
    invalid.attach();
    // The byte 0xFF is not valid UTF-8, yet the read succeeds and leaves the text empty.
    EXPECT_TRUE(invalid.ar.readObject(1, text));
    EXPECT_TRUE(text.isEmpty());
}

// The layout is container 1 at 30, the message container at 40 holding the length at 50 and 'x' at
// 62, and the INT32 code at 73.
TEST_F(ArchiveTest, ExceptionArchiveForm)
{
    ar.writeObject(1, ZelRangeException(u"x", ZelRange {0, 9, 12}));
    // The range record is not part of the form: message object and code only.
    EXPECT_EQ(contents(stream),
        cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 0, 0, 40),
            archiveItem(1, 0, 73, 50), archiveItem(1, 5, 62, 2), le16(1), archiveItem(2, 12, 0, 1), {'x'},
            archiveItem(2, 6, 0, 4), le32(0)}));
    ar.writeObject(2, ZelException(u"ZelArchive::findItem()", 7));
    ZelException back;
    EXPECT_TRUE(ar.readObject(2, back));
    EXPECT_EQ(back.message(), ZelString(u"ZelArchive::findItem()"));
    EXPECT_EQ(back.code(), 7);
    // A read fills only the message and code, and data() comes back null.
    EXPECT_EQ(back.data(), nullptr);
}

// A memory stream is a container with the UINT32 size under key 1 and the bytes as BINARY under
// key 2. A size of 0 still gets an empty BINARY.
TEST_F(ArchiveTest, MemoryStreamArchiveForm)
{
    ZelMemoryStream source(8, true);
    source.write("abc", 3);
    ar.writeObject(2, source);
    ar.writeObject(3, ZelMemoryStream(8, true)); // size 0 still writes its data item
    EXPECT_EQ(contents(stream),
        cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(2, 0, 67, 40),
            archiveItem(1, 7, 54, 4), le32(3), archiveItem(2, 12, 0, 3), {'a', 'b', 'c'},
            archiveItem(3, 0, 0, 77), archiveItem(1, 7, 91, 4), le32(0), archiveItem(2, 12, 0, 0)}));

    // The target starts with capacity 2, contents "zzzz" and position 1. The read replaces its
    // contents with size 3 and leaves it at position 0.
    ZelMemoryStream back(2, true);
    back.write("zzzz", 4);
    back.seek(1);
    EXPECT_TRUE(ar.readObject(2, back));
    EXPECT_EQ(back.size(), 3u);
    EXPECT_EQ(back.position(), 0u);
    EXPECT_EQ(Bytes(back.buffer(), back.buffer() + 3), (Bytes {'a', 'b', 'c'}));
}

TEST(ArchiveForms, MemoryStreamFromPeerBytesAllocatesOnlyWhatIsThere)
{
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
        i32 code;
    };
    const Case cases[] = {
        {"no size", cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 0, 0, 0)}),
            "ZelMemoryStream::readFrom()", 5},
        {"huge size, no data",
            cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 0, 0, 40),
                archiveItem(1, 7, 0, 4), le32(0xFFFFFFF0)}),
            "ZelMemoryStream::readFrom()", 5},
        {"size above the data",
            cat({archiveFileHeader(), archiveItem(0, 0, 0, 30), archiveItem(1, 0, 0, 40),
                archiveItem(1, 7, 54, 4), le32(100000), archiveItem(2, 12, 0, 3), {1, 2, 3}}),
            "ZelArchive::findItem()", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Received r(c.bytes);
        r.attach();
        ZelMemoryStream target(16, true);
        expectFailure([&] { r.ar.readObject(1, target); }, c.message, c.code);
        // In every failing case the target keeps capacity 16, so nothing is allocated from a
        // claimed size before the data is checked.
        EXPECT_EQ(target.capacity(), 16u);
    }
}

// The archive remembers each entered container's keys and last child. Those memories must
// follow the stream through re-entering a container after writes below it, using the same
// level for a sibling, appending after a container whose children came later, and rewrites.
TEST_F(ArchiveTest, ContainerMemoryFollowsNestedWritesAndReentry)
{
    // Container 1 holds key 1 and container 2, whose child is appended after it. Container 3,
    // written next, holds only key 7.
    ar.writeObject(1, Items([](ZelArchive& a) {
        a.writeUInt8(1, 10);
        a.writeObject(2, Items([](ZelArchive& b) { b.writeUInt8(1, 20); }));
    }));
    ar.writeObject(3, Items([](ZelArchive& a) { a.writeUInt8(7, 30); }));
    u8 v = 0;
    EXPECT_FALSE(ar.readUInt8(7, v)); // container 3's key is not the root's

    ar.pathInto(1);
    ar.writeUInt8(3, 11); // after container 2, whose children were appended after it
    ar.pathInto(2);
    ar.writeUInt8(2, 21);
    ar.pathOut();
    ar.writeUInt8(4, 12);
    ar.pathOut();

    ar.pathInto(3); // the level container 1 used, now for its sibling
    // Container 3 holds only key 7. Keys 3 and 1 exist in container 1 and at the root, not here,
    // so both reads return false.
    EXPECT_FALSE(ar.readUInt8(3, v));
    EXPECT_FALSE(ar.readUInt8(1, v));
    ar.writeUInt8(8, 31);
    ar.pathOut();
    ar.writeUInt8(9, 40);
    ar.writeObject(1, Items([](ZelArchive& a) { a.writeUInt8(1, 15); })); // in place

    ar.pathInto(1);
    ar.pathInto(2);
    EXPECT_TRUE(ar.readUInt8(2, v));
    EXPECT_EQ(v, 21);
    ar.pathOut();
    EXPECT_TRUE(ar.readUInt8(4, v));
    EXPECT_EQ(v, 12);
    ar.pathOut();

    // Header 30, three containers of 10, eight one-byte items of 11: nothing written twice.
    EXPECT_EQ(stream.size(), 148u);
    const ZelString expected(u"{\n"
                             u"  [1:PATH]\n"
                             u"    [1:UINT8]=15\n"
                             u"    [2:PATH]\n"
                             u"      [1:UINT8]=20\n"
                             u"      [2:UINT8]=21\n"
                             u"    [3:UINT8]=11\n"
                             u"    [4:UINT8]=12\n"
                             u"  [3:PATH]\n"
                             u"    [7:UINT8]=30\n"
                             u"    [8:UINT8]=31\n"
                             u"  [9:UINT8]=40\n"
                             u"}");
    EXPECT_EQ(ar.toString(), expected);

    // A fresh archive over the same bytes, with no memories of its own, reads the same.
    stream.seek(0);
    ZelArchive fresh;
    fresh.attach(stream, false);
    // The dump built from the bytes alone matches the one from the archive that wrote them.
    EXPECT_EQ(fresh.toString(), expected);
    fresh.pathInto(3);
    EXPECT_TRUE(fresh.readUInt8(8, v));
    EXPECT_EQ(v, 31);
}
