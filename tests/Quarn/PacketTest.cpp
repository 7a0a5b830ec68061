// Framing of the five header kinds, checked against byte layouts written out by hand.
#include "Quarn/Packet.h"
#include "ZelFoundation/ZelRangeException.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tavo;

namespace {

using Bytes = std::vector<u8>;

// Copies the whole framed packet, header included, from offset 0 up to packetLength, so the result
// does not depend on the current position.
Bytes contents(const Packet& p)
{
    return Bytes(p.buffer(), p.buffer() + p.packetLength());
}

// As a receiver holds a packet: these bytes arrived, framed as kind.
void receive(Packet& p, u8 kind, const Bytes& bytes)
{
    // The kind is set first so that later header reads use this kind's layout.
    p.setHeaderKind(kind);
    p.seek(0);
    // An empty vector skips write, so its data(), which may be null, is never passed on.
    if (!bytes.empty())
        p.write(bytes.data(), static_cast<u32>(bytes.size()));
    // The length is set after the write; it bounds every later header and payload read, so a
    // header field past these bytes throws instead of reading older buffer contents.
    p.setPacketLength(static_cast<i32>(bytes.size()));
}

// expected is the complete packet after finish: header, then payload, then any zero padding.
struct BuildCase {
    const char* name;
    u8 kind;
    u32 type;
    Bytes payload;
    bool pad;
    Bytes expected;
};

TEST(PacketTest, BuildsEveryHeaderKindByteForByte)
{
    // Length fields are little-endian, and only the low 8 (kinds 1, 3) or 16 (kinds 2, 4) bits of
    // the type are kept. Kinds 1, 2 and 5 store the padded payload length: 3 bytes become 4, 5
    // become 8, and 4 stay 4. Kind 3 stores the total instead and pads the whole packet: a 5-byte
    // header plus 6 bytes is 11, padded to 12. Kind 4 with an empty payload gains no padding.
    const BuildCase cases[] = {
        {"kind 1, four u32, no padding", 1, 10, Bytes(16, 0x11), false,
            {0x0A, 0x10, 0, 0, 0, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                0x11, 0x11, 0x11, 0x11}},
        {"kind 2 padded", 2, 0x1234, {'a', 'b', 'c'}, true,
            {0x28, 0x36, 0x34, 0x12, 4, 0, 0, 0, 'a', 'b', 'c', 0}},
        {"kind 2 not padded", 2, 0x1234, {'a', 'b', 'c'}, false,
            {0x28, 0x36, 0x34, 0x12, 3, 0, 0, 0, 'a', 'b', 'c'}},
        {"kind 2 aligned payload gets no padding", 2, 7, {1, 2, 3, 4}, true,
            {0x28, 0x36, 7, 0, 4, 0, 0, 0, 1, 2, 3, 4}},
        {"kind 3 pads the whole packet", 3, 7, Bytes(6, 1), true, {12, 0, 0, 0, 7, 1, 1, 1, 1, 1, 1, 0}},
        {"kind 3, 4-byte payload padded to 12", 3, 1, Bytes(4, 1), true,
            {12, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0}},
        {"kind 3 already aligned", 3, 1, Bytes(3, 1), true, {8, 0, 0, 0, 1, 1, 1, 1}},
        {"kind 4 empty", 4, 0x0102, {}, false, {0x12, 0xA4, 0x00, 0x01, 0x02, 0x01, 0, 0, 0, 0, 0, 0}},
        {"kind 5 empty", 5, 0x0102, {}, false, {0x1F, 0x6F, 0x01, 0x00, 0x02, 0x01, 0, 0, 0, 0}},
        {"kind 5 padded", 5, 0xFFFF, {9}, true, {0x1F, 0x6F, 0x01, 0x00, 0xFF, 0xFF, 4, 0, 0, 0, 9, 0, 0, 0}},
        {"kind 1 padded with three bytes", 1, 1, Bytes(5, 1), true, {1, 8, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0}},
        {"kind 1 keeps the low byte of the type", 1, 0x1FF, {}, false, {0xFF, 0, 0, 0, 0}},
        {"kind 3 keeps the low byte of the type", 3, 0x1FF, {}, false, {5, 0, 0, 0, 0xFF}},
        {"kind 2 keeps the low 16 bits", 2, 0x12345, {}, false, {0x28, 0x36, 0x45, 0x23, 0, 0, 0, 0}},
        {"kind 4 keeps the low 16 bits", 4, 0xABCDE, {}, true,
            {0x12, 0xA4, 0, 1, 0xDE, 0xBC, 0, 0, 0, 0, 0, 0}},
    };
    // One packet serves all cases, so each begin must drop the previous case's bytes and length,
    // or they would show up in contents.
    Packet p;
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        p.begin(c.type, c.kind);
        if (!c.payload.empty())
            p.write(c.payload.data(), static_cast<u32>(c.payload.size()));
        // finish pads if asked, fills in the length field and rewinds, leaving position 0 and the
        // whole packet remaining, ready to send from the start.
        p.finish(c.pad);
        EXPECT_EQ(contents(p), c.expected);
        EXPECT_EQ(p.position(), 0u);
        EXPECT_EQ(p.remains(), c.expected.size());
    }
}

TEST(PacketTest, LargestPayloadTheReceiversAcceptIsFramedExactly)
{
    Packet p;
    p.begin(0xFFFF, Packet::PTYPE_NEW);
    // 0xA00000 is already a multiple of 4, so padding adds nothing and the packet is exactly 8
    // header bytes plus the payload.
    p.fill(0xEE, 0xA00000);
    p.finish(true);
    ASSERT_EQ(p.packetLength(), 8 + 0xA00000);
    const Bytes header(p.buffer(), p.buffer() + 8);
    EXPECT_EQ(header, (Bytes {0x28, 0x36, 0xFF, 0xFF, 0x00, 0x00, 0xA0, 0x00}));
    EXPECT_EQ(p.payloadLength(), 0xA00000u);
    // Shrinking gives the grown buffer back.
    p.shrink();
    // After shrink, capacity and packetLength are both back at 10240 with position 0, so the whole
    // initial buffer is writable again.
    EXPECT_EQ(p.capacity(), 10240u);
    EXPECT_EQ(p.packetLength(), 10240);
    EXPECT_EQ(p.position(), 0u);
}

struct HeaderCase {
    const char* name;
    u8 kind;
    Bytes header;
    u16 type;
    u32 payloadLength;
    // headerSize and lengthOffset are the offsets within the header where the payload starts and
    // where the length field starts.
    u32 headerSize;
    u32 lengthOffset;
};

TEST(PacketTest, ReadsHeaderFieldsOfEveryKind)
{
    // Kind 3 stores the total 0x10D at offset 0, and subtracting its 5-byte header gives a payload
    // of 0x108; its type is the byte at offset 4. Kind 4's type 0x03EB (1003) sits at offset 4,
    // before its length at 6. Kinds 0 and 9 have no header: type 0, and the payload length is just
    // the packet length.
    const HeaderCase cases[] = {
        {"kind 1", 1, {0x2A, 0x78, 0x56, 0x34, 0x12}, 0x2A, 0x12345678, 5, 1},
        {"kind 2", 2, {0x28, 0x36, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF}, 0x0201, 0xFFFFFFFF, 8, 4},
        {"kind 3", 3, {0x0D, 0x01, 0x00, 0x00, 0x9C}, 0x9C, 0x108, 5, 0},
        {"kind 4", 4, {0x12, 0xA4, 0x00, 0x01, 0xEB, 0x03, 0x41, 0x00, 0x00, 0x00, 0x00, 0x00}, 1003, 0x41,
            12, 6},
        {"kind 5", 5, {0x1F, 0x6F, 0x01, 0x00, 0x34, 0x12, 0x00, 0x00, 0xA0, 0x00}, 0x1234, 0xA00000, 10, 6},
        {"kind 0: the packet length", 0, {7, 7, 7}, 0, 3, 0, 4},
        {"unknown kind", 9, {7, 7, 7, 7}, 0, 4, 0, 4},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        Packet p;
        receive(p, c.kind, c.header);
        EXPECT_EQ(p.type(), c.type);
        EXPECT_EQ(p.payloadLength(), c.payloadLength);
        EXPECT_EQ(p.headerSize(), c.headerSize);
        EXPECT_EQ(p.lengthFieldOffset(), c.lengthOffset);
    }
}

TEST(PacketTest, SniffTakesTheMagicsInOrderAndFallsBackToKind1)
{
    const struct {
        Bytes first;
        u8 kind;
    } cases[] = {
        // Kind-1 packets whose type and length byte happen to spell a magic are taken for it.
        {{0x28, 0x36, 0, 0, 0}, 2},
        {{0x12, 0xA4, 0, 0, 0}, 4},
        {{0x1F, 0x6F, 0, 0, 0}, 5},
        {{0x28, 0x35, 0, 0, 0}, 1},
        {{0x36, 0x28, 0, 0, 0}, 1},
    };
    // Each case arrives as the five bytes of a kind-1 header, so sniffing must decide from what a
    // kind-1 read has already delivered.
    for (const auto& c : cases) {
        Packet p;
        receive(p, 1, c.first);
        EXPECT_EQ(p.sniffKind(), c.kind);
        EXPECT_EQ(p.isKind2Header(), c.kind == 2);
        EXPECT_EQ(p.isKind4Header(), c.kind == 4);
        EXPECT_EQ(p.isKind5Header(), c.kind == 5);
    }
}

TEST(PacketTest, ReceivingAHeaderThenItsBodyPositionsAtThePayload)
{
    Packet p;
    p.setHeaderKind(Packet::PTYPE_1);
    p.expectHeader();
    // A kind-1 header is 5 bytes, so that is all that is expected first.
    EXPECT_EQ(p.remains(), 5u);
    const Bytes first {0x28, 0x36, 0x05, 0x00, 0x06};
    p.write(first.data(), 5);
    ASSERT_EQ(p.sniffKind(), Packet::PTYPE_NEW);
    // After sniffing, the kind switches and the length grows to the 8-byte header, leaving 3 more
    // bytes to receive.
    p.setHeaderKind(Packet::PTYPE_NEW);
    p.setPacketLength(8);
    EXPECT_EQ(p.remains(), 3u);
    const Bytes rest {0x00, 0x00, 0x00};
    p.write(rest.data(), 3);
    EXPECT_EQ(p.remains(), 0u);
    EXPECT_EQ(p.type(), 5);
    // payload reads the length field (6), extends the packet to 8 + 6 and positions at offset 8 to
    // receive the body.
    p.payload();
    EXPECT_EQ(p.position(), 8u);
    EXPECT_EQ(p.remains(), 6u);
    const Bytes body {1, 0, 0, 0, 2, 0};
    p.write(body.data(), 6);
    // Called again once the body is in, it rewinds to offset 8 so the reads start at the payload.
    p.payload();
    EXPECT_EQ(p.readUInt32(), 1u);
    EXPECT_EQ(p.readUInt16(), 2u);
    EXPECT_EQ(p.remains(), 0u);
}

TEST(PacketTest, AShortPayloadNeverReadsStaleBytesOfAnEarlierMessage)
{
    Packet p;
    p.begin(1, Packet::PTYPE_NEW);
    p.fill(0xAB, 64);
    p.finish();
    // The next message in the same packet announces 4 payload bytes.
    receive(p, Packet::PTYPE_NEW, {0x28, 0x36, 0x02, 0x00, 0x04, 0x00, 0x00, 0x00});
    // The earlier 64-byte message's 0xAB bytes still lie beyond offset 12; only the new 8 + 4
    // length bounds what can be read.
    p.payload();
    const Bytes body {9, 0, 0, 0};
    p.write(body.data(), 4);
    p.payload();
    EXPECT_EQ(p.readUInt32(), 9u);
    try {
        p.readUInt32();
        FAIL() << "read past the message";
    } catch (const ZelRangeException& e) {
        EXPECT_EQ(e.message(), ZelString(u"Packet::read"));
        // With 12 valid bytes, high is 11; the failed read starts at 12 and would end at 16.
        EXPECT_EQ(e.range().high, 11);
        EXPECT_EQ(e.range().value, 16);
    }
    // A header field beyond the valid bytes is refused the same way.
    receive(p, Packet::PTYPE_4, {0x12, 0xA4, 0x00, 0x01, 0x10});
    EXPECT_THROW(p.payloadLength(), ZelRangeException);
}

// payload must reject these lengths before growing the buffer, which the unchanged 10240 capacity
// confirms. Kind 4's 0x7FFFFFF4 plus its 12-byte header comes to 0x80000000. Kind 3's total
// 0xA00006 minus its 5-byte header is 0xA00001.
TEST(PacketTest, LengthsNoMessageCanHaveFailBeforeAnythingIsAllocated)
{
    const struct {
        const char* name;
        u8 kind;
        Bytes header;
    } cases[] = {
        {"kind 2, length 0xFFFFFFFF", 2, {0x28, 0x36, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"kind 4, header + length just over 2 GiB", 4,
            {0x12, 0xA4, 0, 1, 1, 0, 0xF4, 0xFF, 0xFF, 0x7F, 0, 0}},
        {"kind 3, total below the header", 3, {4, 0, 0, 0, 1}},
        {"kind 3, total 0", 3, {0, 0, 0, 0, 1}},
        {"kind 3, total 0xFFFFFFFF", 3, {0xFF, 0xFF, 0xFF, 0xFF, 1}},
        // One byte over what a session accepts, in each kind that carries a length field.
        {"kind 1, length 0xA00001", 1, {7, 0x01, 0x00, 0xA0, 0x00}},
        {"kind 2, length 0xA00001", 2, {0x28, 0x36, 1, 0, 0x01, 0x00, 0xA0, 0x00}},
        {"kind 5, length 0xA00001", 5, {0x1F, 0x6F, 1, 0, 1, 0, 0x01, 0x00, 0xA0, 0x00}},
        {"kind 3, total 0xA00006", 3, {0x06, 0x00, 0xA0, 0x00, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Packet p;
        receive(p, c.kind, c.header);
        EXPECT_THROW(p.payload(), ZelRangeException);
        EXPECT_EQ(p.capacity(), 10240u);
    }
    // The header still reads; only the room for the body is refused.
    Packet p;
    // The header plus 0x7FFFFFF7 comes to 0x7FFFFFFF, which still fits in i32, but it is far over
    // the accepted maximum.
    receive(p, 2, {0x28, 0x36, 1, 0, 0xF7, 0xFF, 0xFF, 0x7F});
    EXPECT_EQ(p.payloadLength(), 0x7FFFFFF7u);
    // Exactly the largest accepted payload gets its room.
    Packet largest;
    receive(largest, 2, {0x28, 0x36, 1, 0, 0x00, 0x00, 0xA0, 0x00});
    largest.payload();
    EXPECT_EQ(largest.packetLength(), 8 + 0xA00000);
    EXPECT_EQ(largest.position(), 8u);
}

TEST(PacketTest, ResetShrinkAndMarkEnd)
{
    Packet p;
    EXPECT_EQ(p.headerKind(), Packet::PTYPE_NEW);
    EXPECT_EQ(p.packetLength(), 0);
    // reset makes the whole initial 10240-byte buffer writable from offset 0.
    p.reset();
    EXPECT_EQ(p.remains(), 10240u);

    // A small message: shrink only rewinds.
    p.begin(3, Packet::PTYPE_NEW).writeUInt32(1);
    p.finish();
    // Seeking into the header and then shrinking shows that shrink also clears the position and
    // the written size, not only the capacity.
    p.seek(5);
    p.shrink();
    EXPECT_EQ(p.capacity(), 10240u);
    EXPECT_EQ(p.position(), 0u);
    EXPECT_EQ(p.size(), 0u);
    EXPECT_EQ(p.remains(), 10240u);

    // A 1 MB payload received grows the buffer; shrink returns it to the initial capacity.
    receive(p, Packet::PTYPE_NEW, {0x28, 0x36, 1, 0, 0x00, 0x00, 0x10, 0x00});
    p.payload();
    EXPECT_GE(p.capacity(), 8u + 0x100000);
    p.shrink();
    EXPECT_EQ(p.capacity(), 10240u);
    EXPECT_EQ(p.remains(), 10240u);

    // A message without header: the one-byte wake-up.
    p.begin(0, Packet::PTYPE_NONE);
    EXPECT_EQ(p.position(), 0u);
    p.writeUInt8(1);
    p.markEnd();
    EXPECT_EQ(p.packetLength(), 1);
    EXPECT_EQ(p.position(), 0u);
    EXPECT_EQ(p.payloadLength(), 1u);
    EXPECT_EQ(p.type(), 0);
    p.finish();
    EXPECT_EQ(contents(p), Bytes {1});
}

TEST(PacketTest, PeekAndPokeLeaveThePositionAlone)
{
    Packet p;
    p.begin(0x22, Packet::PTYPE_NEW).writeUInt32(0x04030201);
    const u32 at = p.position();
    EXPECT_EQ(p.readU8At(8), 1);
    EXPECT_EQ(p.readU16At(9), 0x0302);
    // The header bytes 28 36 22 00 read back little-endian; the payload starts at offset 8.
    EXPECT_EQ(p.readU32At(0), 0x00223628u);
    p.writeU16At(2, 0x0123);
    p.writeU8At(11, 0x44);
    p.writeU32At(4, 0xA0B0C0D0);
    EXPECT_EQ(p.position(), at);
    const Bytes expected {0x28, 0x36, 0x23, 0x01, 0xD0, 0xC0, 0xB0, 0xA0, 1, 2, 3, 0x44};
    EXPECT_EQ(Bytes(p.buffer(), p.buffer() + 12), expected);
    // A peek that fails still leaves the position where it was.
    p.expectHeader();
    p.seek(3);
    EXPECT_THROW(p.readU32At(6), ZelRangeException);
    EXPECT_EQ(p.position(), 3u);
    // Offset 3 holds the high byte of the 0x0123 poked at 2, which shows the position was not
    // moved by the pokes or the failed peek.
    EXPECT_EQ(p.readU8(), 0x01);
}

TEST(PacketTest, ViewCoversForeignBytesAndCannotGrow)
{
    u8 bytes[] = {0x28, 0x36, 9, 0, 2, 0, 0, 0, 5, 6};
    // Built without its own buffer, the packet is invalid until setView wraps the caller's 10
    // bytes.
    Packet view(false);
    EXPECT_FALSE(view.isValid());
    view.setView(bytes, sizeof bytes);
    EXPECT_EQ(view.remains(), 10u);
    EXPECT_EQ(view.type(), 9);
    EXPECT_EQ(view.payloadLength(), 2u);
    view.payload();
    EXPECT_EQ(view.readUInt16(), 0x0605);
    // After reading the two payload bytes the position is 10, the end of the wrapped bytes, and a
    // view cannot grow to take more.
    EXPECT_THROW(view.write(bytes, 1), ZelRangeException);
}

TEST(PacketTest, CurrentPacketTimeIsThePackedLocalTimeOfNow)
{
    ZelPackedTime expected;
    ZelPackedTime now;
    // Two readings around the second boundary may differ: retry once.
    for (int i = 0; i < 2; ++i) {
        expected.setTimeT(std::time(nullptr));
        currentPacketTime(now);
        if (now == expected)
            break;
    }
    EXPECT_EQ(now.value(), expected.value());
    // The second check rules out both values being the default-constructed time.
    EXPECT_NE(now.value(), ZelPackedTime().value());
}

} // namespace
