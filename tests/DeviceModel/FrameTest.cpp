/*
 * Checks how a frame is written and read in both the flat stream form and the keyed archive form.
 * A frame is an index plus its payload bytes, text and a 32-byte extra block. The helpers build
 * frames with a chosen type, flags and payload, list the keys a frame writes at its top level, and
 * write bare index items. Which items appear depends on the frame type, the payload size and the
 * 0x10 flag. Reads bound the payload by the size and by any read buffer the caller gives, and
 * refused reads must leave the frame and its read buffer as they were.
 */
#include "DeviceModel/ZelFrame.h"

#include "ProductTestKit.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelRangeException.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace Tavo;
using namespace Tavo::Testing;

namespace {

// Returns count bytes counting up from first, wrapping past 255; for example, range(3, 1) is 01 02
// 03.
Bytes range(u32 count, u8 first = 0)
{
    Bytes bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Sets the type and flags, then the payload through setData, which also sets the index size, as
// the dumps show with size 2 for two bytes.
ZelFrame frame(u8 type, u8 flags, const Bytes& data)
{
    ZelFrame f;
    f._index._frameType = type;
    f._index._flags = flags;
    f.setData(data.data(), static_cast<u32>(data.size()));
    return f;
}

// Copies the bytes() view out, so comparisons do not depend on the frame's buffer.
Bytes frameBytes(const ZelFrame& f)
{
    return Bytes(f.bytes().begin(), f.bytes().end());
}

// Keys of the items directly inside the object under key 1.
class FrameKeys : public ZelArchive::Scanner {
public:
    void onItem(u8 key, u8, const void*) override
    {
        if (depth() == 1)
            keys.push_back(key);
    }
    std::vector<u8> keys;
};

// Writes the frame under key 1 and scans the archive, keeping only the frame's top-level keys so
// that nested spot items are left out.
std::vector<u8> keysOf(const ZelFrame& f)
{
    ArchiveBuffer buffer;
    buffer.archive().writeObject(1, f);
    FrameKeys scanner;
    buffer.archive().scan(scanner);
    return scanner.keys;
}

// The index's items of a frame of the given type, size and flags.
void indexItems(ZelArchive& a, u8 type, u32 size, u8 flags)
{
    a.writeUInt32(3, size);
    a.writeUInt8(6, type);
    a.writeUInt8(7, flags);
}

} // namespace

TEST(Frame, NewIndexStreamFormAndText)
{
    const Bytes expected = hex("FF FF FF FF  7D 9F 41 03  00 00 00 00" // spot
                               " 7D 9F 41 03" // time
                               " 00 00 00 00  00 00 00 00" // size, key-4 value
                               " FF FF  FF  00" // channel, frame type, flags
                               " 00 00 00 00"); // key-8 value
    // A default index has channel 0xFFFF and frame type 0xFF, as the text below repeats.
    EXPECT_EQ(streamForm(ZelFrame::Index()), expected);
    EXPECT_EQ(ZelFrame::Index().toString().toUtf8(),
        "(4294967295) 1971-01-01 02:02:01 0 ch 65535 type 255 flag 00");
    ZelFrame f;
    f._index._channel = 3;
    f._index._frameType = 2;
    f._index._flags = 0x1A;
    // The channel prints as two digits and the flags as two lowercase hex digits.
    EXPECT_EQ(f.toString().toUtf8(), "(4294967295) 1971-01-01 02:02:01 0 ch 03 type 2 flag 1a");
}

TEST(Frame, StreamFormIsExactBytesAndReadStopsAfterTheExtraBlock)
{
    ZelFrame f = frame(5, 0x10, hex("AA BB CC"));
    f._index._spot._identifier = 5;
    f._index._spot._sequence = 6;
    f._index._tag4 = 0x01020304;
    f._index._channel = 2;
    f._index._tag8 = 9;
    f._tag11 = 0x0A0B;
    f._tag12 = 1;
    f._text = u"T";
    const Bytes extra = range(32);
    std::copy(extra.begin(), extra.end(), f._extra.begin());

    // Type 5 with flag 0x10 writes keys 11 and 12 and the text before the payload, and the 32
    // extra bytes after it.
    Bytes expected = hex("05 00 00 00  7D 9F 41 03  06 00 00 00" // spot
                         " 7D 9F 41 03  03 00 00 00  04 03 02 01" // time, size, key 4
                         " 02 00  05  10  09 00 00 00" // channel, type, flags, key 8
                         " 0B 0A  01 00  01 00 54" // keys 11, 12, the text
                         " AA BB CC"); // frame bytes
    expected.insert(expected.end(), extra.begin(), extra.end());
    EXPECT_EQ(streamForm(f), expected);

    Bytes withTail = expected;
    withTail.push_back(0xEE);
    ByteStream in(withTail);
    ZelFrame back;
    // readFrom must stop right after the extra block, leaving the trailing 0xEE unread.
    back.readFrom(in.stream());
    EXPECT_EQ(in.position(), expected.size());
    EXPECT_EQ(frameBytes(back), hex("AA BB CC"));
    EXPECT_EQ(back._extra, f._extra);
    EXPECT_EQ(back._text.toUtf8(), "T");
    EXPECT_EQ(back._tag11, 0x0A0B);
    EXPECT_EQ(back._index._tag4, 0x01020304u);
    EXPECT_EQ(back._index._spot._identifier, 5u);

    // A plain frame carries neither the two values nor the text; without the flag, no block.
    EXPECT_EQ(streamForm(frame(2, 0, hex("01"))),
        hex("FF FF FF FF 7D 9F 41 03 00 00 00 00 7D 9F 41 03 01 00 00 00 00 00 00 00"
            " FF FF 02 00 00 00 00 00  01"));
}

TEST(Frame, ArchiveItemsFollowTypeSizeAndFlag)
{
    struct Case {
        u8 type, flags;
        u32 size;
        std::vector<u8> keys;
    };
    // Type 16 writes only the index keys 1 to 8. Type 2 adds the payload (14) and, with flag 0x10,
    // the extra block (15), but not keys 11 to 13. Types 5 and 255 add keys 11 to 13, and key 14
    // only when the size is nonzero. Flag 0x01 does not bring key 15.
    const Case cases[] = {
        {16, 0x10, 4, {1, 2, 3, 4, 5, 6, 7, 8}},
        {2, 0x10, 100, {1, 2, 3, 4, 5, 6, 7, 8, 14, 15}},
        {5, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13}},
        {255, 0x01, 3, {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        EXPECT_EQ(keysOf(frame(c.type, c.flags, range(c.size))), c.keys);
    }
}

TEST(Frame, ArchiveFormHoldsTheIndexTimeAsAValue)
{
    // The index time sits under key 2 as a plain value, and the payload and extra block are arrays
    // with counts 2 and 32.
    EXPECT_EQ(dumpOf(1, frame(2, 0x10, hex("01 02"))),
        "{\n"
        "  [1:PATH]\n"
        "    [1:PATH]\n"
        "      [1:UINT32]=4294967295\n"
        "      [2:PATH]\n"
        "        [1:UINT32]=54632317\n"
        "      [3:UINT32]=0\n"
        "    [2:UINT32]=54632317\n"
        "    [3:UINT32]=2\n"
        "    [4:UINT32]=0\n"
        "    [5:UINT16]=65535\n"
        "    [6:UINT8]=2\n"
        "    [7:UINT8]=16\n"
        "    [8:UINT32]=0\n"
        "    [14:PATH]\n"
        "      [1:UINT32]=2\n"
        "      [2:BINARY]=...\n"
        "    [15:PATH]\n"
        "      [1:UINT32]=32\n"
        "      [2:BINARY]=...\n"
        "}");
}

TEST(Frame, ReadBytesOutliveThePacketBuffer)
{
    ZelFrame source = frame(7, 0x10, range(100, 1));
    source._index._time = ZelTime(2011, 3, 5, 14, 7, 9);
    source._text = u"cam";
    source._extra.fill(0x5A);
    ZelFrame back;
    {
        ArchiveReader reader(archiveWith(1, source));
        ASSERT_TRUE(reader.archive().readObject(1, back));
        const auto* stream = static_cast<const ZelMemoryStream*>(reader.archive().stream());
        // The frame's data must not point into the packet's stream buffer, so it stays readable
        // after the reader is destroyed.
        EXPECT_FALSE(back.data() >= stream->buffer() && back.data() < stream->buffer() + stream->size());
    }
    // The packet's buffer is gone; the frame's bytes are its own (ASan checks).
    EXPECT_EQ(frameBytes(back), range(100, 1));
    EXPECT_EQ(back._index._time, source._index._time);
    EXPECT_EQ(back._text.toUtf8(), "cam");
    EXPECT_EQ(back._extra, source._extra);

    // Copies share the bytes; reading another frame into one leaves the other's.
    ZelFrame copy = back;
    // Copies share one payload pointer; reading into back gives it new bytes and leaves copy with
    // the old ones.
    EXPECT_EQ(copy.data(), back.data());
    ArchiveReader other(archiveWith(1, frame(7, 0, hex("09"))));
    other.archive().readObject(1, back);
    EXPECT_EQ(frameBytes(back), hex("09"));
    EXPECT_EQ(frameBytes(copy), range(100, 1));
}

TEST(Frame, IndexOnlyFrameReadKeepsTheRest)
{
    ZelFrame f = frame(5, 0x10, hex("01 02"));
    f._text = u"keep";
    f._extra.fill(7);
    readArchive(1, f, [](ZelArchive& a) {
        // A type-16 frame reads no items 13 or 14, so the text and extra block stay. The payload
        // keeps its two bytes although the index now says 9.
        indexItems(a, 16, 9, 0);
        a.writeObject(13, ZelString(u"new"));
        a.writeUInt8Array(14, range(9).data(), 9);
    });
    EXPECT_EQ(f._index._frameType, 16);
    EXPECT_EQ(f._index._size, 9u);
    EXPECT_EQ(f._text.toUtf8(), "keep");
    EXPECT_EQ(f._extra[31], 7);
    EXPECT_EQ(f.bytes().size(), 2u); // bounded by the bytes the frame holds
}

TEST(Frame, ExtraBlockIsZeroWithoutTheFlagAndDataNullWithoutBytes)
{
    ZelFrame f = frame(5, 0x10, hex("01 02"));
    f._extra.fill(7);
    // Type 2 with flags 0 and no item 14: the extra block is zeroed and the payload is dropped,
    // leaving data() null although the index size is 4.
    readArchive(1, f, [](ZelArchive& a) { indexItems(a, 2, 4, 0); });
    EXPECT_EQ(f._extra, (std::array<u8, 32> {}));
    EXPECT_EQ(f.data(), nullptr);
    EXPECT_TRUE(f.bytes().empty());

    f._extra.fill(7);
    // The stream form gives the same result for an empty type-2 frame without the flag.
    ByteStream in(streamForm(frame(2, 0, {})));
    f.readFrom(in.stream());
    EXPECT_EQ(f._extra, (std::array<u8, 32> {}));
    EXPECT_EQ(f.data(), nullptr);
}

// Size 0 means no data, whatever an item 14 holds: the frame is read, not refused.
TEST(Frame, SizeZeroIgnoresAStrayDataItem)
{
    ZelFrame f = frame(5, 0x10, hex("01 02"));
    f._extra.fill(7);
    readArchive(1, f, [](ZelArchive& a) {
        // Size 0 with three stray bytes under key 14: those bytes are not taken.
        indexItems(a, 2, 0, 0);
        a.writeUInt8Array(14, range(3).data(), 3);
    });
    EXPECT_EQ(f.data(), nullptr);
    EXPECT_TRUE(f.bytes().empty());
    EXPECT_EQ(f._extra, (std::array<u8, 32> {}));
}

TEST(Frame, ReadBufferTakesTheBytesUpToItsCapacity)
{
    // With a caller-given buffer of 10 bytes, an 8-byte payload is read straight into it, so
    // data() is that buffer.
    std::shared_ptr<u8[]> buffer(new u8[10]());
    ZelFrame f;
    f.setReadBuffer(buffer, 10);
    ByteStream in(streamForm(frame(2, 0, range(8, 1))));
    f.readFrom(in.stream());
    EXPECT_EQ(f.data(), buffer.get());
    EXPECT_EQ(frameBytes(f), range(8, 1));

    // A 12-byte payload does not fit the buffer. The read throws code 8, and the buffer keeps the
    // earlier 8 bytes.
    ArchiveReader reader(archiveWith(1, frame(2, 0, range(12))));
    try {
        reader.archive().readObject(1, f);
        ADD_FAILURE() << "no exception";
    } catch (const ZelException& e) {
        EXPECT_EQ(e.code(), 8);
    }
    EXPECT_EQ(f.data(), buffer.get());
    EXPECT_EQ(frameBytes(f), range(8, 1));
}

TEST(Frame, RefusedReadLeavesTheReadBufferAlone)
{
    // The frame bytes are sound; what follows them is not, in either form.
    std::shared_ptr<u8[]> buffer(new u8[8]());
    ZelFrame f;
    f.setReadBuffer(buffer, 8);
    // The 4-byte payload is sound and flag 0x10 is set, but the extra block has only 31 bytes. The
    // read fails and the buffer must still hold zeros.
    ArchiveReader reader(archiveWith(1, Items([](ZelArchive& a) {
        indexItems(a, 2, 4, 0x10);
        a.writeUInt8Array(14, hex("AA BB CC DD").data(), 4);
        a.writeUInt8Array(15, range(31).data(), 31);
    })));
    EXPECT_THROW(reader.archive().readObject(1, f), ZelException);
    EXPECT_EQ(Bytes(buffer.get(), buffer.get() + 8), Bytes(8, 0));

    Bytes cut = hex("FF FF FF FF 7D 9F 41 03 00 00 00 00 7D 9F 41 03 04 00 00 00 00 00 00 00"
                    " FF FF 02 10 00 00 00 00  AA BB CC DD");
    cut.resize(cut.size() + 31); // one byte short of the extra block
    ByteStream in(cut);
    EXPECT_THROW(f.readFrom(in.stream()), ZelRangeException);
    EXPECT_EQ(Bytes(buffer.get(), buffer.get() + 8), Bytes(8, 0));
    EXPECT_EQ(f.data(), buffer.get());
}

TEST(Frame, HostileArchivesAreRefusedAndLeaveTheFrame)
{
    struct Case {
        const char* what;
        std::function<void(ZelArchive&)> items;
        i32 code;
    };
    // Each case breaks one item: a size above the stored bytes, a forged count, extra blocks of 31
    // and 33 bytes, and a scalar where the payload array belongs.
    const Case cases[] = {
        {"size above the stored bytes",
            [](ZelArchive& a) {
                indexItems(a, 2, 5, 0);
                a.writeUInt8Array(14, range(3).data(), 3);
            },
            8},
        {"count that lies",
            [](ZelArchive& a) {
                indexItems(a, 2, 100000, 0);
                writeForgedArray(a, 14, 100000, range(3));
            },
            8},
        {"extra block of 31",
            [](ZelArchive& a) {
                indexItems(a, 2, 0, 0x10);
                a.writeUInt8Array(15, range(31).data(), 31);
            },
            8},
        {"extra block of 33",
            [](ZelArchive& a) {
                indexItems(a, 2, 0, 0x10);
                a.writeUInt8Array(15, range(33).data(), 33);
            },
            8},
        {"bytes that are a scalar",
            [](ZelArchive& a) {
                indexItems(a, 2, 1, 0);
                a.writeUInt8(14, 1);
            },
            6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZelFrame f = frame(5, 0, hex("01 02"));
        f._text = u"old";
        ArchiveReader reader(archiveWith(1, Items(c.items)));
        try {
            reader.archive().readObject(1, f);
            ADD_FAILURE() << "no exception";
        } catch (const ZelException& e) {
            EXPECT_EQ(e.code(), c.code);
        }
        // After any refusal the frame keeps the type, size, payload and text it had before the
        // read.
        EXPECT_EQ(f._index._frameType, 5);
        EXPECT_EQ(f._index._size, 2u);
        EXPECT_EQ(frameBytes(f), hex("01 02"));
        EXPECT_EQ(f._text.toUtf8(), "old");
    }
}

TEST(Frame, StreamSizeBeyondTheReceivedBytesIsRefused)
{
    Bytes bytes = streamForm(frame(2, 0, range(4)));
    // Dropping the last payload byte leaves the size in the index larger than the bytes that
    // follow.
    bytes.resize(bytes.size() - 1);
    ByteStream in(bytes);
    ZelFrame f = frame(5, 0, hex("01"));
    EXPECT_THROW(f.readFrom(in.stream()), ZelRangeException);
    EXPECT_EQ(frameBytes(f), hex("01"));
    EXPECT_EQ(f._index._frameType, 5);
}

TEST(Frame, WritingASizeWithoutItsBytesIsRefused)
{
    ZelFrame f;
    f._index._frameType = 2;
    // A size of 3 with no payload must be refused both by writeTo and by archive writing, and a
    // 2-byte payload under size 3 is refused as well.
    f._index._size = 3;
    ZelMemoryStream stream(64, true);
    EXPECT_THROW(f.writeTo(stream), ZelException);
    ArchiveBuffer buffer;
    EXPECT_THROW(buffer.archive().writeObject(1, f), ZelException);
    f.setData(hex("01 02").data(), 2);
    f._index._size = 3;
    EXPECT_THROW(f.writeTo(stream), ZelException);
}
