// The bounded payload reader: reads stop at the payload's own end whatever the packet's buffer
// still holds, and a length a peer announces is checked before anything is allocated.
#include "support/DeviceClientTestKit.h"

#include "DeviceClient/MalformedPacketException.h"
#include "DeviceClient/PayloadReader.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace KestromTest;

TEST(PayloadReader, ReadsLittleEndianValuesUpToThePayloadEnd)
{
    Packet packet;
    fillPacket(packet, 300, hex("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14"));
    fillPacket(packet, 300, hex("01 02 03 04 05 06 07"));
    PayloadReader reader(packet);
    EXPECT_EQ(reader.length(), 7u);
    EXPECT_EQ(reader.readU32(), 0x04030201u);
    EXPECT_EQ(reader.readU16(), 0x0605u);
    EXPECT_EQ(reader.offset(), 6u);
    EXPECT_EQ(reader.remaining(), 1u);
    // Bytes 8 onwards of the earlier payload are still in the buffer; none of them is read.
    EXPECT_THROW(reader.readU16(), MalformedPacketException);
    EXPECT_THROW(reader.readU32(), MalformedPacketException);
    EXPECT_EQ(reader.readU8(), 0x07);
    EXPECT_THROW(reader.readU8(), MalformedPacketException);
    EXPECT_EQ(reader.rest().size(), 0u);
}

TEST(PayloadReader, AnnouncedLengthsAreCheckedBeforeAllocating)
{
    auto packet = makePacket(300, hex("AA BB CC DD"));
    const struct {
        u64 count;
        bool fits;
    } cases[] = {{0, true}, {4, true}, {5, false}, {0xFFFFFFFFull, false}, {0x100000004ull, false}};
    for (const auto& c : cases) {
        PayloadReader reader(*packet);
        if (c.fits) {
            EXPECT_EQ(reader.copy(c.count).size(), c.count);
        } else {
            EXPECT_THROW(reader.copy(c.count), MalformedPacketException) << c.count;
            EXPECT_THROW(reader.take(c.count), MalformedPacketException) << c.count;
            EXPECT_THROW(reader.skip(c.count), MalformedPacketException) << c.count;
            EXPECT_EQ(reader.offset(), 0u) << "a refused read consumes nothing";
        }
    }
    PayloadReader reader(*packet);
    reader.skip(1);
    const auto view = reader.take(2);
    EXPECT_EQ(Bytes(view.begin(), view.end()), hex("BB CC"));
    EXPECT_EQ(reader.packetAtOffset().position(), 8u + 3u);
}
