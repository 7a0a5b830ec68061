// Header parsing as a receiver does it: the input is a byte stream of packets received one after
// the other into one reused packet (5 bytes, sniff, rest of the header, the length check, the
// body). Whatever the bytes, nothing may crash, allocate beyond the receivers' limit, or read
// past the bytes of the message being read.
#include "Quarn/Packet.h"
#include "ZelFoundation/ZelRangeException.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Tavo;

namespace {

constexpr u32 MAX_PAYLOAD = Packet::MAX_PAYLOAD;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

u32 le(const u8* p, u32 width)
{
    u32 v = 0;
    for (u32 i = 0; i < width; ++i)
        v |= static_cast<u32>(p[i]) << (8 * i);
    return v;
}

// What the header bytes say, read straight from the layout of each kind.
void checkFields(const Packet& p, const u8* header)
{
    switch (p.headerKind()) {
    case 1:
        check(p.type() == header[0] && p.payloadLength() == le(header + 1, 4));
        break;
    case 2:
        check(p.type() == le(header + 2, 2) && p.payloadLength() == le(header + 4, 4));
        break;
    case 4:
    case 5:
        check(p.type() == le(header + 4, 2) && p.payloadLength() == le(header + 6, 4));
        break;
    default:
        check(false);
    }
}

// A kind-3 header is never sniffed, but its codec must hold against any total length.
void kind3(const u8* data, size_t size)
{
    if (size < 5)
        return;
    Packet p;
    p.setHeaderKind(Packet::PTYPE_3);
    p.write(data, 5);
    p.setPacketLength(5);
    const u32 total = le(data, 4);
    check(p.type() == data[4]);
    check(p.payloadLength() == total - 5);
    try {
        if (p.payloadLength() <= MAX_PAYLOAD) {
            p.payload();
            check(total >= 5 && p.packetLength() == static_cast<i32>(total));
        }
    } catch (const ZelRangeException&) {
        check(total < 5);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Packet p;
    size_t at = 0;
    // Copies up to n input bytes into the packet at its position; true when all n were there.
    const auto receive = [&](u32 n) {
        const u32 got = static_cast<u32>(std::min<size_t>(n, size - at));
        if (got > 0)
            p.write(data + at, got);
        at += got;
        return got == n;
    };

    for (int packets = 0; packets < 64 && at < size; ++packets) {
        const size_t start = at;
        p.setHeaderKind(Packet::PTYPE_1);
        p.expectHeader();
        if (!receive(p.remains()))
            break;
        const u8 kind = p.sniffKind();
        if (kind != Packet::PTYPE_1) {
            p.setHeaderKind(kind);
            p.setPacketLength(static_cast<i32>(Packet::headerSizeOf(kind)));
            if (!receive(p.remains()))
                break;
        }
        const u32 header = p.headerSize();
        checkFields(p, data + start);
        const u32 length = p.payloadLength();
        if (length > MAX_PAYLOAD)
            break; // the receiver disconnects
        const u16 type = p.type();
        p.payload();
        check(p.position() == header && p.remains() == length);
        const bool complete = receive(length);
        if (!complete)
            break; // still waiting for the rest of the body

        // The analyzer's view: every payload byte and not one more.
        p.payload();
        std::vector<u8> body(length);
        if (length > 0)
            p.readBytes(body.data(), length);
        check(length == 0 || std::memcmp(body.data(), data + start + header, length) == 0);
        bool refused = false;
        try {
            p.readUInt8();
        } catch (const ZelRangeException&) {
            refused = true;
        }
        check(refused);

        // Built again, the message frames the same type and body.
        Packet again;
        again.begin(type, kind);
        if (length > 0)
            again.write(body.data(), length);
        again.finish(false);
        check(again.type() == type && again.payloadLength() == length);
        check(length == 0 || std::memcmp(again.buffer() + header, body.data(), length) == 0);
        if (kind == Packet::PTYPE_1 || kind == Packet::PTYPE_NEW)
            check(std::memcmp(again.buffer(), data + start, header) == 0);
    }
    p.shrink();
    check(p.capacity() == Packet::DEFAULT_CAPACITY);
    kind3(data, size);
    return 0;
}
