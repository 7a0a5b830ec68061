// Input a session cannot take ends it with reason 17 (connection aborted), unless a reason was
// already kept. Wire bytes from the header layouts:
// kind 2 = u16 0x3628, u16 type, u32 length; kind 1 = u8 type, u32 length.
#include "support/ByteVectors.h"
#include "support/OstrelUnitFacades.h"

#include "Quarn/Ostrel/DisconnectReason.h"
#include "ZelFoundation/ZelException.h"

#include <gtest/gtest.h>

namespace {

using namespace KestromTest;

// Throws on a packet of type 66, as a decoder does on a malformed payload.
class StrictSession : public CommonSession {
public:
    StrictSession()
        : CommonSession(nullptr, kMaxPayload)
        , context(*this)
    {
        setContext(&context);
        setChannel(0);
    }
    FakeContext context;
    int packets = 0;

    void onPacket(Packet& packet) override
    {
        if (packet.type() == 66)
            throw ZelException(u"malformed");
        ++packets;
        postReceive();
    }
    PacketAnalyzer* packetAnalyzer() override { return nullptr; }
    void connectCompleted() override { }
    void connectionFailed() override { }
    void disconnected() override { }
    void sendComplete(i32, i32) override { }
    void handshakeCompleted() override { }
    void handshakeFailed() override { }
    void handshake2Completed() override { }
    void handshake2Failed() override { }
};

TEST(SessionBadInput, EndsWithConnectionAborted)
{
    struct Row {
        const char* name;
        Bytes wire;
        i32 earlier;
        i32 reason;
    };
    const Row rows[] = {
        {"malformed payload", cat({le16(0x3628), le16(66), le32(2), hex("01 02")}), 0, 17},
        {"kind-2 length past the largest payload", cat({le16(0x3628), le16(5), le32(0xA00001)}), 0, 17},
        {"kind-1 header of garbage", hex("7F FF FF FF FF"), 0, 17},
        // The first reason stays.
        {"malformed after a reset was kept", cat({le16(0x3628), le16(66), le32(0)}), 10054, 14},
    };
    // A good packet first: the session was reading normally.
    const Bytes good = cat({le16(0x3628), le16(5000), le32(1), hex("AA")});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StrictSession session;
        if (row.earlier != 0)
            session.errorOccurred(row.earlier);
        session.postReceive();
        session.context.feed(cat({good, row.wire}));
        EXPECT_EQ(session.packets, 1);
        EXPECT_TRUE(session.context.disconnectAsked);
        EXPECT_EQ(session.disconnectReason(), row.reason);
    }
}

} // namespace
