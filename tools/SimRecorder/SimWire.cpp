/*
 * Encodes and decodes the peers' little-endian fields and packet headers. `frame` writes a header
 * (a 1-byte type for kind 1, otherwise magic plus u16 type), a u32 length and the payload.
 * `takePacket` reverses this on a receive buffer that grows between calls: it sniffs the first u16
 * to choose a header size and takes off one whole packet per call. The rest packs device times
 * into 32 bits, orders them, and reverses the password scramble.
 */
#include "SimRecorder/SimWire.h"

#include <algorithm>

namespace Tavo::Sim {

void putU8(Bytes& out, u8 value)
{
    out.push_back(value);
}

void putU16(Bytes& out, u16 value)
{
    out.push_back(static_cast<u8>(value & 0xFF));
    out.push_back(static_cast<u8>(value >> 8));
}

void putU32(Bytes& out, u32 value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<u8>(value >> (8 * i)));
}

void putBytes(Bytes& out, const Bytes& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void putFixedText(Bytes& out, const std::string& text, std::size_t width)
{
    // Longer text is cut and shorter text is zero-padded, e.g. "abc" at width 5 gives
    // 'a','b','c',0,0.
    std::size_t n = std::min(text.size(), width);
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    out.insert(out.end(), width - n, 0);
}

u16 getU16(const u8* at)
{
    return static_cast<u16>(at[0] | (at[1] << 8));
}

u32 getU32(const u8* at)
{
    return static_cast<u32>(at[0]) | (static_cast<u32>(at[1]) << 8) | (static_cast<u32>(at[2]) << 16)
        | (static_cast<u32>(at[3]) << 24);
}

Bytes frame(u8 kind, u16 type, const Bytes& payload)
{
    Bytes out;
    // Eight bytes covers either header: 5 for kind 1, 8 for kind 2.
    out.reserve(payload.size() + 8);
    if (kind == 1) {
        // Only the low 8 bits of type survive in a kind-1 header.
        putU8(out, static_cast<u8>(type));
    } else {
        putU16(out, kKind2Magic);
        putU16(out, type);
    }
    putU32(out, static_cast<u32>(payload.size()));
    putBytes(out, payload);
    return out;
}

FrameResult takePacket(Bytes& buffer, SimPacket& out)
{
    // Five bytes is the smallest header (kind 1), and it also covers the two bytes sniffed below.
    if (buffer.size() < 5)
        return FrameResult::Incomplete;
    const u16 first = getU16(buffer.data());
    std::size_t headerSize = 5;
    u8 kind = 1;
    if (first == kKind2Magic) {
        kind = 2;
        headerSize = 8;
    } else if (first == kKind4Magic) {
        kind = 4;
        headerSize = 12;
    } else if (first == kKind5Magic) {
        kind = 5;
        headerSize = 10;
    }
    if (buffer.size() < headerSize)
        return FrameResult::Incomplete;
    u16 type = 0;
    u32 length = 0;
    switch (kind) {
    case 1:
        type = buffer[0];
        length = getU32(buffer.data() + 1);
        break;
    case 2:
        type = getU16(buffer.data() + 2);
        length = getU32(buffer.data() + 4);
        break;
    // Kinds 4 and 5 both carry type at offset 4 and length at offset 6; bytes 2-3 are not read.
    default: // 4 and 5
        type = getU16(buffer.data() + 4);
        length = getU32(buffer.data() + 6);
        break;
    }
    // This is checked before the body has arrived, so an oversized header is reported at once and
    // nothing is erased.
    if (length > kMaxPayload)
        return FrameResult::TooLarge;
    // The subtraction cannot wrap, because size >= headerSize was checked above.
    if (buffer.size() - headerSize < length)
        return FrameResult::Incomplete;
    out.kind = kind;
    out.type = type;
    auto bodyStart = buffer.begin() + static_cast<std::ptrdiff_t>(headerSize);
    out.payload.assign(bodyStart, bodyStart + static_cast<std::ptrdiff_t>(length));
    // Removing the header and body makes the next call start at the following packet.
    buffer.erase(buffer.begin(), bodyStart + static_cast<std::ptrdiff_t>(length));
    return FrameResult::Packet;
}

u32 packDeviceTime(int year, int month, int day, int hour, int minute, int second)
{
    // Each field is masked, so an out-of-range value wraps. For example, 2024-03-01 00:00:00 packs
    // to 24 | 3<<6 | 1<<10 = 1240.
    return (static_cast<u32>(year - 2000) & 0x3F) | ((static_cast<u32>(month) & 0xF) << 6)
        | ((static_cast<u32>(day) & 0x1F) << 10) | ((static_cast<u32>(hour) & 0x1F) << 15)
        | ((static_cast<u32>(minute) & 0x3F) << 20) | ((static_cast<u32>(second) & 0x3F) << 26);
}

u64 deviceTimeOrder(u32 packed)
{
    const u64 year = packed & 0x3F;
    const u64 month = (packed >> 6) & 0xF;
    const u64 day = (packed >> 10) & 0x1F;
    const u64 hour = (packed >> 15) & 0x1F;
    const u64 minute = (packed >> 20) & 0x3F;
    const u64 second = (packed >> 26) & 0x3F;
    // The year becomes the most significant field. Each multiplier is the next field's range, so
    // keys sort like the times; 1240 gives 12385 * 131072 = 1623326720.
    return (((((year * 16 + month) * 32 + day) * 32 + hour) * 64 + minute) * 64) + second;
}

std::string unscramblePassword(const u8* scrambled, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        // The u8 cast keeps the subtraction mod 256, e.g. i = 4 removes 316 mod 256 = 60.
        const u8 plain = static_cast<u8>(scrambled[i] - 79 * i);
        if (plain == 0)
            break;
        text.push_back(static_cast<char>(plain));
    }
    return text;
}

} // namespace Tavo::Sim
