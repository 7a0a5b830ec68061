#pragma once
// The callback server's event record, 340 bytes as the listener's readers expect them. The first
// 136 bytes have the layout of a device's event message; the rest is filled by the server.
#include "ZelFoundation/ZelTypes.h"

#include <cstddef>
#include <type_traits>

namespace Tavo {

struct EVENT_INFO_COMMON {
    static constexpr u32 kSize = 340;
    static constexpr u32 kDeviceBytes = 136;
    static constexpr u32 kRemainderOffset = 200;
    // Packet 99's remainder may run to the record's end; kind and address are written after it.
    static constexpr u32 kRemainderRoom = kSize - kRemainderOffset;

    u32 word0;
    u8 bytes4[2];
    // Legacy event code.
    u8 code;
    // Low byte of the event's value.
    u8 value;
    // Device-packed time.
    u32 time;
    u32 sequence;
    // Bit n for channel n.
    u32 channelMask;
    u8 device20[64];
    // UTF-8, zero-terminated when shorter than the field.
    char text[32];
    // Byte 133 of the record (17 here) is 16 for an archived event.
    u8 device116[20];
    u8 unused136[64];
    u8 remainder200[32];
    char siteName[64];
    // 0, 1 or 2: which listener notification.
    u32 kind;
    // Dotted IPv4 text of the sender, zero-terminated.
    char peerAddress[32];
    // u32 then u16 sent with the event.
    u8 extra[6];
    u8 tail[2];

    u8* bytes() { return reinterpret_cast<u8*>(this); }
    const u8* bytes() const { return reinterpret_cast<const u8*>(this); }
};

static_assert(
    std::is_trivially_copyable_v<EVENT_INFO_COMMON> && std::is_standard_layout_v<EVENT_INFO_COMMON>);
static_assert(sizeof(EVENT_INFO_COMMON) == EVENT_INFO_COMMON::kSize);
static_assert(offsetof(EVENT_INFO_COMMON, code) == 6 && offsetof(EVENT_INFO_COMMON, time) == 8);
static_assert(offsetof(EVENT_INFO_COMMON, channelMask) == 16 && offsetof(EVENT_INFO_COMMON, text) == 84);
static_assert(
    offsetof(EVENT_INFO_COMMON, device116) == 116 && offsetof(EVENT_INFO_COMMON, remainder200) == 200);
static_assert(offsetof(EVENT_INFO_COMMON, siteName) == 232 && offsetof(EVENT_INFO_COMMON, kind) == 296);
static_assert(offsetof(EVENT_INFO_COMMON, peerAddress) == 300 && offsetof(EVENT_INFO_COMMON, extra) == 332);

} // namespace Tavo
