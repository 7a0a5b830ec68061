#pragma once
// Byte helpers of the test peers: little-endian fields, the packet headers the peers parse and
// emit, the recorders' packed device time and the legacy login's password scramble. Written from
// the wire layouts, never from the client's codec.
#include "ZelFoundation/ZelTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Tavo::Sim {

using Bytes = std::vector<u8>;

inline constexpr u16 kKind2Magic = 0x3628;
inline constexpr u16 kKind4Magic = 0xA412;
inline constexpr u16 kKind5Magic = 0x6F1F;
inline constexpr u32 kHelloMagic = 0x198C8C14;
// The largest payload a session accepts; one byte more ends the connection.
inline constexpr u32 kMaxPayload = 0xA00000;

void putU8(Bytes& out, u8 value);
void putU16(Bytes& out, u16 value);
void putU32(Bytes& out, u32 value);
void putBytes(Bytes& out, const Bytes& bytes);
// text cut to width bytes, zero-padded to width.
void putFixedText(Bytes& out, const std::string& text, std::size_t width);
u16 getU16(const u8* at);
u32 getU32(const u8* at);

// A whole packet: kind 1 is u8 type, u32 payload length; kind 2 is u16 0x3628, u16 type, u32
// payload length. Any other kind is framed as kind 2.
Bytes frame(u8 kind, u16 type, const Bytes& payload);

// One packet as received, with the connection it came on (numbered from 1 per peer).
struct SimPacket {
    int connection = 0;
    u8 kind = 0;
    u16 type = 0;
    Bytes payload;
};

enum class FrameResult { Incomplete, Packet, TooLarge };

// Takes the first packet off the front of buffer. The kind is sniffed as a receiver does: the
// first u16 against 0x3628 (kind 2), 0xA412 (kind 4), 0x6F1F (kind 5), otherwise kind 1. A header
// announcing more than kMaxPayload gives TooLarge and leaves the buffer as it was.
FrameResult takePacket(Bytes& buffer, SimPacket& out);

// The recorders' packing: bits 0-5 year - 2000, 6-9 month, 10-14 day, 15-19 hour, 20-25 minute,
// 26-31 second.
u32 packDeviceTime(int year, int month, int day, int hour, int minute, int second);
// A comparable key of a packed device time (year, month, day, hour, minute, second in order).
u64 deviceTimeOrder(u32 packed);

// Reverses the legacy login's encoding: in[i] = (out[i] - 79 * i) mod 256; the text ends at the
// first zero byte.
std::string unscramblePassword(const u8* scrambled, std::size_t count);

} // namespace Tavo::Sim
