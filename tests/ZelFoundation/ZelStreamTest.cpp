/*
 * Tests the byte-swap helpers and ZelMemoryStream, a buffer with a position, a size and a capacity
 * that either owns a growable allocation or views borrowed memory. Typed reads and writes follow
 * the stream's byte order: 0 matches the host and any other value swaps. Reads are bounded by the
 * capacity and writes by what growth allows. A refusal throws a ZelRangeException whose range
 * holds 0, the last usable index and the end that was asked for, and the tests expect position,
 * size and capacity unchanged afterwards. Further tests cover how size tracks position, reset,
 * init and setBuffer, copies, and the stream's own length-prefixed form.
 */
#include "ZelFoundation/ZelBadAllocException.h"
#include "ZelFoundation/ZelByteOrder.h"
#include "ZelFoundation/ZelMemoryStream.h"
#include "ZelFoundation/ZelRangeException.h"
#include "support/ByteVectors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace Tavo;

namespace {

using namespace KestromTest;

// Runs f and returns a copy of the ZelRangeException it throws; any other exception propagates. If
// nothing is thrown, it records a failure and returns a placeholder so the caller's checks still
// run.
ZelRangeException rangeThrown(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ZelRangeException& e) {
        return e;
    }
    ADD_FAILURE() << "no ZelRangeException";
    return ZelRangeException(u"none", {});
}

// Every range checked here has low 0, so only high and value vary.
void expectRange(const ZelRangeException& e, const char16_t* message, i32 high, i32 value)
{
    EXPECT_EQ(e.message().text(), message);
    EXPECT_EQ(e.range().low, 0);
    EXPECT_EQ(e.range().high, high);
    EXPECT_EQ(e.range().value, value);
}

} // namespace

TEST(ZelByteOrderTest, Swaps)
{
    // Host order 0 is the little-endian order these tests assume throughout.
    EXPECT_EQ(hostByteOrder(), 0);
    EXPECT_EQ(byteSwap16(0x1234), 0x3412);
    EXPECT_EQ(byteSwap32(0x63569147u), 0x47915663u);
    EXPECT_EQ(byteSwap64(0x0102030405060708ULL), 0x0807060504030201ULL);
    // Swapping twice restores the value; the next two lines check a single swap by its bit
    // pattern.
    EXPECT_EQ(byteSwapFloat32(byteSwapFloat32(1.5f)), 1.5f);
    EXPECT_EQ(std::bit_cast<u32>(byteSwapFloat32(1.0f)), 0x0000803Fu);
    EXPECT_EQ(std::bit_cast<u64>(byteSwapFloat64(1.0)), 0x000000000000F03FULL);
}

TEST(ZelStreamTest, TypedWritesInBothByteOrders)
{
    const u16 shorts[] = {1, 2};
    const u32 longs[] = {0x01020304u};
    struct Case {
        u8 order;
        Bytes bytes;
    };
    // Each table is the sequence of writes below. The zero-count array writes add nothing, so
    // every table ends with one 0xEE from writeBytes and one from fill.
    const Case cases[] = {
        {0,
            {0xAB, 0x34, 0x12, 0x47, 0x91, 0x56, 0x63, 0x00, 0x00, 0x80, 0x3F, 0x01, 0x00, 0x02, 0x00, 0x04,
                0x03, 0x02, 0x01, 0xEE, 0xEE}},
        {1,
            {0xAB, 0x12, 0x34, 0x63, 0x56, 0x91, 0x47, 0x3F, 0x80, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x01,
                0x02, 0x03, 0x04, 0xEE, 0xEE}},
        // Any order other than 0 is big-endian.
        {7,
            {0xAB, 0x12, 0x34, 0x63, 0x56, 0x91, 0x47, 0x3F, 0x80, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x01,
                0x02, 0x03, 0x04, 0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        ZelMemoryStream s(8, true);
        s.setByteOrder(c.order);
        EXPECT_EQ(s.byteOrder(), c.order);
        // Because the host order is 0, any nonzero order is expected to make the stream swap.
        EXPECT_EQ(s.swapsBytes(), c.order != 0);
        s.writeUInt8(0xAB);
        s.writeUInt16(0x1234);
        s.writeUInt32(0x63569147u);
        s.writeFloat32(1.0f);
        s.writeUInt16Array(shorts, 2);
        s.writeUInt32Array(longs, 1);
        // Zero counts are accepted and write nothing.
        s.writeUInt16Array(shorts, 0);
        s.writeUInt32Array(longs, 0);
        s.writeBytes("\xEE", 1);
        s.fill(0xEE, 1);
        EXPECT_EQ(contents(s), c.bytes) << int(c.order);
    }
}

TEST(ZelStreamTest, TypedReadsInBothByteOrders)
{
    // Read with the default order 0, which matches the host, so nothing is swapped.
    Bytes le = {0x07, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0xF0, 0x3F, 0x00, 0x00, 0xC0, 0x3F, 0x34, 0x12, 0x01, 0x00, 0x02, 0x00, 0x78, 0x56, 0x34, 0x12};
    ZelMemoryStream s(le.data(), static_cast<u32>(le.size()), static_cast<u32>(le.size()));
    EXPECT_EQ(s.readUInt8(), 7);
    EXPECT_EQ(s.readUInt64(), 0x0807060504030201ULL);
    EXPECT_EQ(s.readFloat64(), 1.0);
    EXPECT_EQ(s.readFloat32(), 1.5f);
    EXPECT_EQ(s.readUInt16(), 0x1234);
    u16 shorts[2] = {};
    s.readUInt16Array(shorts, 2);
    EXPECT_EQ(shorts[0], 1);
    EXPECT_EQ(shorts[1], 2);
    u32 longs[1] = {};
    s.readUInt32Array(longs, 1);
    EXPECT_EQ(longs[0], 0x12345678u);

    // The same values in big-endian layout, read after setByteOrder(1); the reads consume the
    // whole buffer.
    Bytes be = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x3F, 0xC0, 0x00, 0x00, 0x12, 0x34, 0x63, 0x56, 0x91, 0x47, 0x00, 0x01, 0x00, 0x02, 0x12, 0x34,
        0x56, 0x78};
    ZelMemoryStream b(be.data(), static_cast<u32>(be.size()), static_cast<u32>(be.size()));
    b.setByteOrder(1);
    EXPECT_EQ(b.readUInt64(), 0x0102030405060708ULL);
    EXPECT_EQ(b.readFloat64(), 1.0);
    EXPECT_EQ(b.readFloat32(), 1.5f);
    EXPECT_EQ(b.readUInt16(), 0x1234);
    EXPECT_EQ(b.readUInt32(), 0x63569147u);
    b.readUInt16Array(shorts, 2);
    EXPECT_EQ(shorts[0], 1);
    EXPECT_EQ(shorts[1], 2);
    b.readUInt32Array(longs, 1);
    EXPECT_EQ(longs[0], 0x12345678u);
    EXPECT_EQ(b.remaining(), 0u);
}

TEST(ZelStreamTest, ReadsAreBoundedByCapacity)
{
    Bytes external(100, 0x11);
    // Size 0 with capacity 100: reads are limited by the capacity, not the size, so all 100 bytes
    // can be read.
    ZelMemoryStream s(external.data(), 100, 0);
    EXPECT_TRUE(s.isValid());
    EXPECT_FALSE(s.ownsBuffer());
    Bytes into(101);
    s.read(into.data(), 100);
    EXPECT_EQ(s.position(), 100u);

    s.seek(0);
    // Reading 101 bytes from 0 asks for end 101 against last index 99; the position stays at 0.
    expectRange(rangeThrown([&] { s.read(into.data(), 101); }), u"MemoryStream", 99, 101);
    EXPECT_EQ(s.position(), 0u);

    s.seek(98);
    // A 4-byte read at 98 needs end 102, past index 99, and the stream is left at 98.
    expectRange(rangeThrown([&] { s.readUInt32(); }), u"MemoryStream", 99, 102);
    EXPECT_EQ(s.position(), 98u);

    // The end is computed beyond 32 bits: no wrap-around read at the buffer start.
    s.seek(0xFFFFFFFFu);
    // 0xFFFFFFFF + 2 is 0x100000001; the reported value is its low 32 bits, 1.
    expectRange(rangeThrown([&] { s.read(into.data(), 2); }), u"MemoryStream", 99, 1);

    ZelMemoryStream none;
    EXPECT_FALSE(none.isValid());
    // Without a buffer the capacity is 0, so the last index is -1.
    expectRange(rangeThrown([&] { none.readUInt8(); }), u"MemoryStream", -1, 1);
}

TEST(ZelStreamTest, Growth)
{
    struct Case {
        const char* what;
        u32 capacity;
        bool growable;
        u32 maxCapacity;
        std::vector<u32> writes; // byte counts written at position 0
        u32 grownTo; // 0 when the last write throws
        // The high and value expected when the last write is refused; unused otherwise.
        ZelRange refusal;
    };
    // With step 32, the cases expect growth to the first multiple of 32 strictly above the end, so
    // 33 gives 64 and 64 gives 96. A maximum of 40 caps 33 at 40 and refuses 41 with high 39;
    // without growth the high is capacity - 1, which is 31.
    const Case cases[] = {
        {"next step", 32, true, 0, {33}, 64, {}},
        {"next step strictly above", 32, true, 0, {64}, 96, {}},
        {"fits after growing", 32, true, 0, {33, 64}, 64, {}},
        {"grows again", 32, true, 0, {33, 65}, 96, {}},
        {"capped at the maximum", 32, true, 40, {33}, 40, {}},
        {"over the maximum", 32, true, 40, {41}, 0, {0, 39, 41}},
        {"not growable", 32, false, 0, {33}, 0, {0, 31, 33}},
        {"exactly the capacity", 32, false, 0, {32}, 32, {}},
    };
    for (const Case& c : cases) {
        ZelMemoryStream s(c.capacity, c.growable, c.maxCapacity);
        const Bytes data(200, 0x42);
        // Every write but the last starts at 0 and only sets up the capacity.
        for (size_t i = 0; i + 1 < c.writes.size(); ++i) {
            s.seek(0);
            s.write(data.data(), c.writes[i]);
        }
        s.seek(0);
        if (c.grownTo != 0) {
            s.write(data.data(), c.writes.back());
            EXPECT_EQ(s.capacity(), c.grownTo) << c.what;
            // The grow step is the initial capacity, and it does not change as the buffer grows.
            EXPECT_EQ(s.growStep(), c.capacity) << c.what;
            EXPECT_EQ(contents(s), Bytes(s.size(), 0x42)) << c.what;
        } else {
            const u32 before = s.capacity();
            const auto e = rangeThrown([&] { s.write(data.data(), c.writes.back()); });
            expectRange(e, u"MemoryStream::reallocIfNeeded()", c.refusal.high, c.refusal.value);
            // A refused write leaves capacity, size and position as they were.
            EXPECT_EQ(s.capacity(), before) << c.what;
            EXPECT_EQ(s.size(), 0u) << c.what;
            EXPECT_EQ(s.position(), 0u) << c.what;
        }
    }
}

TEST(ZelStreamTest, WritingWithoutRoom)
{
    ZelMemoryStream none;
    // A stream without a buffer refuses any write with high -1 and the byte count as the value.
    expectRange(rangeThrown([&] { none.write("abcde", 5); }), u"MemoryStream::reallocIfNeeded()", -1, 5);
    expectRange(rangeThrown([&] { none.fill(0, 3); }), u"MemoryStream::reallocIfNeeded()", -1, 3);

    Bytes external(8);
    ZelMemoryStream borrowed(external.data(), 8, 0);
    // A borrowed buffer never grows, so filling 9 bytes into 8 is refused with high 7.
    expectRange(rangeThrown([&] { borrowed.fill(1, 9); }), u"MemoryStream::reallocIfNeeded()", 7, 9);

    // An end past 32 bits is refused, not wrapped to a small one.
    ZelMemoryStream s(32, true);
    s.seek(0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, reported as 0x10, and the capacity stays 32.
    expectRange(
        rangeThrown([&] { s.write(external.data(), 0x20); }), u"MemoryStream::reallocIfNeeded()", 31, 0x10);
    EXPECT_EQ(s.capacity(), 32u);
}

TEST(ZelStreamTest, SizeFollowsTheHighestPosition)
{
    ZelMemoryStream s(16, true);
    s.seek(10);
    s.write("ab", 2);
    // Writing 2 bytes at 10 makes the size 12, the highest position reached.
    EXPECT_EQ(s.size(), 12u);
    EXPECT_EQ(s.position(), 12u);
    s.seek(0);
    s.write("x", 1);
    // Overwriting inside the data does not shrink the size, and remaining is 12 - 1 = 11.
    EXPECT_EQ(s.size(), 12u);
    EXPECT_EQ(s.remaining(), 11u);

    // A position beyond the size leaves nothing remaining.
    s.seek(20);
    EXPECT_EQ(s.remaining(), 0u);

    // advance moves without checking the capacity.
    s.seek(12);
    s.advance(30);
    // Position 12 + 30 gives 42, and the size follows it past the capacity of 16.
    EXPECT_EQ(s.position(), 42u);
    EXPECT_EQ(s.size(), 42u);
    EXPECT_EQ(s.capacity(), 16u);
}

TEST(ZelStreamTest, ResetKeepsTheBuffer)
{
    ZelMemoryStream s(16, true);
    // Writing 17 bytes into capacity 16 grows it to 32, and reset keeps that capacity.
    s.write("abcdefghijklmnopq", 17);
    s.setSavedPosition(5);
    const u8* buffer = s.buffer();
    s.reset();
    EXPECT_EQ(s.size(), 0u);
    EXPECT_EQ(s.position(), 0u);
    EXPECT_EQ(s.savedPosition(), 0u);
    EXPECT_EQ(s.buffer(), buffer);
    EXPECT_EQ(s.capacity(), 32u);
}

TEST(ZelStreamTest, BufferLifecycle)
{
    ZelMemoryStream s(16, true, 64);
    s.write("abc", 3);
    // init over an owned buffer frees it (the leak checker watches).
    s.init(8, false);
    // init replaces the growth settings: the step becomes the new capacity and the maximum falls
    // back to 0.
    EXPECT_EQ(s.capacity(), 8u);
    EXPECT_EQ(s.size(), 0u);
    EXPECT_EQ(s.growStep(), 8u);
    EXPECT_FALSE(s.isGrowable());
    EXPECT_EQ(s.maxCapacity(), 0u);

    Bytes external(4, 0x33);
    // The arguments are buffer, capacity and size; the stream borrows this memory and owns none of
    // it.
    s.setBuffer(external.data(), 4, 2);
    EXPECT_EQ(s.buffer(), external.data());
    EXPECT_EQ(s.size(), 2u);
    EXPECT_FALSE(s.ownsBuffer());
    s.freeBuffer();
    EXPECT_EQ(s.buffer(), nullptr);
    EXPECT_EQ(s.capacity(), 0u);
    // freeBuffer on a borrowed buffer only forgets the pointer and leaves the bytes untouched.
    EXPECT_EQ(external, Bytes(4, 0x33));

    // A zero capacity gives no buffer at all.
    s.init(0, true);
    EXPECT_FALSE(s.isValid());
    // Although growable, a stream given capacity 0 has no buffer, and a one-byte write is refused
    // with high -1.
    expectRange(rangeThrown([&] { s.writeUInt8(1); }), u"MemoryStream::reallocIfNeeded()", -1, 1);
}

TEST(ZelStreamTest, Copies)
{
    ZelMemoryStream owner(4, true, 100);
    owner.setByteOrder(1);
    // Writing 5 bytes with step 4 grows the capacity from 4 to 8.
    owner.writeUInt32(0x01020304u);
    owner.writeUInt8(5);
    owner.seek(2);

    // The copy gets its own buffer with the same capacity, step, maximum and size, but it starts
    // at position 0 and order 0.
    ZelMemoryStream deep(owner);
    EXPECT_NE(deep.buffer(), owner.buffer());
    EXPECT_EQ(deep.capacity(), 8u);
    EXPECT_EQ(deep.growStep(), 4u);
    EXPECT_TRUE(deep.isGrowable());
    EXPECT_EQ(deep.maxCapacity(), 100u);
    EXPECT_EQ(deep.size(), 5u);
    EXPECT_EQ(deep.position(), 0u);
    EXPECT_EQ(deep.byteOrder(), 0);
    EXPECT_EQ(contents(deep), (Bytes {0x01, 0x02, 0x03, 0x04, 0x05}));
    deep.writeUInt8(9);
    // Writing to the copy leaves the owner's bytes alone.
    EXPECT_EQ(owner.buffer()[0], 0x01);

    Bytes external = {1, 2, 3};
    ZelMemoryStream view(external.data(), 3, 3);
    ZelMemoryStream shared;
    // Assigning from a view shares the borrowed pointer instead of copying the bytes.
    shared = view;
    EXPECT_EQ(shared.buffer(), external.data());
    EXPECT_EQ(shared.capacity(), 3u);
    EXPECT_EQ(shared.size(), 3u);
    EXPECT_FALSE(shared.ownsBuffer());

    // Assigning an owner over an owner replaces the buffer; self-assignment changes nothing.
    shared = owner;
    EXPECT_TRUE(shared.ownsBuffer());
    const u8* before = shared.buffer();
    ZelMemoryStream& alias = shared;
    shared = alias;
    // Self-assignment keeps the same buffer pointer and size.
    EXPECT_EQ(shared.buffer(), before);
    EXPECT_EQ(shared.size(), 5u);
}

TEST(ZelStreamTest, WriteFromItsOwnBufferWhileGrowing)
{
    ZelMemoryStream s(4, true);
    s.write("abcd", 4);
    // The source lies inside the buffer that must grow from 4 to 8 for this write; the expected
    // bytes show that the source data survives the growth.
    s.write(s.buffer(), 4);
    EXPECT_EQ(contents(s), (Bytes {'a', 'b', 'c', 'd', 'a', 'b', 'c', 'd'}));
}

TEST(ZelMemoryStreamTest, StreamForm)
{
    ZelMemoryStream inner(8, true);
    inner.write("abc", 3);
    struct Case {
        u8 order;
        Bytes bytes;
    };
    // The form is a u32 byte count in the stream's order, then the bytes, so the count 3 plus
    // "abc" makes 7 bytes.
    const Case cases[] = {
        {0, {0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c'}},
        {1, {0x00, 0x00, 0x00, 0x03, 'a', 'b', 'c'}},
    };
    for (const Case& c : cases) {
        ZelMemoryStream out(4, true);
        out.setByteOrder(c.order);
        inner.writeTo(out);
        EXPECT_EQ(contents(out), c.bytes);

        Bytes in = c.bytes;
        ZelMemoryStream source(in.data(), static_cast<u32>(in.size()), static_cast<u32>(in.size()));
        source.setByteOrder(c.order);
        ZelMemoryStream read(2, true);
        read.write("zz", 2);
        // readFrom replaces "zz" with the 3 bytes read and rewinds the target to 0.
        read.readFrom(source);
        EXPECT_EQ(read.size(), 3u);
        EXPECT_EQ(read.position(), 0u);
        EXPECT_EQ(contents(read), (Bytes {'a', 'b', 'c'}));
        EXPECT_EQ(source.position(), 7u);
    }
}

TEST(ZelMemoryStreamTest, StreamFormRefusesCountsBeyondTheBytesPresent)
{
    // A view with size 0 over received bytes may be read up to its capacity.
    Bytes body = {0x02, 0x00, 0x00, 0x00, 'h', 'i'};
    ZelMemoryStream view(body.data(), 6, 0);
    ZelMemoryStream read(4, true);
    read.readFrom(view);
    EXPECT_EQ(contents(read), (Bytes {'h', 'i'}));

    struct Case {
        Bytes bytes;
        i32 high;
        i32 value;
    };
    // In the first case, count 0xFFFFFFFF plus the 4-byte prefix is reported as 3, against a
    // 4-byte source with high 3. In the second, 4 + 3 = 7 bytes are needed where only 6 exist, so
    // high is 5.
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF}, 3, static_cast<i32>(0xFFFFFFFFu + 4u)},
        {{0x03, 0x00, 0x00, 0x00, 'a', 'b'}, 5, 7},
    };
    for (const Case& c : cases) {
        Bytes in = c.bytes;
        ZelMemoryStream source(in.data(), static_cast<u32>(in.size()), static_cast<u32>(in.size()));
        ZelMemoryStream target(16, true);
        expectRange(rangeThrown([&] { target.readFrom(source); }), u"MemoryStream", c.high, c.value);
        // A refused count leaves the target's capacity and size as they were.
        EXPECT_EQ(target.capacity(), 16u);
        EXPECT_EQ(target.size(), 0u);
    }

    // A stream without buffer has no room to read into.
    Bytes one = {0x01, 0x00, 0x00, 0x00, 'x'};
    ZelMemoryStream source(one.data(), 5, 5);
    ZelMemoryStream none;
    // The source holds enough bytes here; the refusal comes from the target's growth, with high
    // -1.
    expectRange(rangeThrown([&] { none.readFrom(source); }), u"MemoryStream::reallocIfNeeded()", -1, 1);
}

TEST(ZelMemoryStreamTest, SizeAdvancedPastTheBufferIsNotWritten)
{
    ZelMemoryStream s(4, true);
    // advance pushes the size to 10 in a 4-byte buffer without writing anything.
    s.advance(10);
    ZelMemoryStream out(4, true);
    // writeTo refuses to take 10 bytes from a buffer whose last index is 3, and nothing reaches
    // out.
    expectRange(rangeThrown([&] { s.writeTo(out); }), u"MemoryStream", 3, 10);
    EXPECT_EQ(out.size(), 0u);
}
