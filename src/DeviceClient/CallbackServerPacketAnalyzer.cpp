/*
 * Turns the callback server's incoming event packets into calls on a CallbackServerFacade. The raw
 * forms 99, 104 and 139 are copied by byte layout into a zeroed EVENT_INFO_COMMON, stamped with
 * the sender's address and queued. A 5201 is read as an archived event with its name and six extra
 * bytes and handed to onDeviceEvent, and a 5202 passes its archive to onReceive5202. Any other
 * type, or a facade of another class, goes to ServerPacketAnalyzer.
 */
#include "DeviceClient/CallbackServerPacketAnalyzer.h"

#include "DeviceClient/CallbackServerFacade.h"
#include "DeviceClient/MalformedPacketException.h"
#include "DeviceClient/PayloadReader.h"
#include "DeviceModel/ZelEvent.h"
#include "Quarn/Packet.h"
#include "ZelFoundation/ZelArchive.h"

#include <algorithm>
#include <cstring>

namespace Tavo {

namespace {

constexpr u32 kShortForm = 120;
constexpr u32 kExtraBytes = 6;
constexpr u32 kExtraOffset = 332;
constexpr u32 kSiteNameOffset = 232;

// Copies payload[from, from + count) to record[to, ...), only the bytes the payload holds.
void copyPresent(EVENT_INFO_COMMON& record, const u8* payload, u32 length, u32 from, u32 count, u32 to)
{
    // An offset past the payload copies nothing, and a run that the payload ends inside is cut.
    // For example, with length 140, from 136 and count 6, only 4 bytes are copied.
    if (from >= length)
        return;
    std::memcpy(record.bytes() + to, payload + from, std::min(count, length - from));
}

// The 120-byte form: payload 0-99 to 0-99 and 100-119 to 116-135.
void copyShortForm(EVENT_INFO_COMMON& record, const u8* payload)
{
    // Record bytes 100-115 are left as they were, which is zero in every caller.
    std::memcpy(record.bytes(), payload, 100);
    std::memcpy(record.bytes() + 116, payload + 100, 20);
}

} // namespace

CallbackServerPacketAnalyzer::CallbackServerPacketAnalyzer()
    : ServerPacketAnalyzer(VersionInfo(6, 1, u"0100", 0))
{
}

CallbackServerPacketAnalyzer::~CallbackServerPacketAnalyzer() = default;

bool CallbackServerPacketAnalyzer::analyze(i32 handle, Packet& packet, CommonFacade& facade)
{
    // Other facades have no event operations, so their packets go straight to the server analyzer.
    if (auto* callback = dynamic_cast<CallbackServerFacade*>(&facade)) {
        const u32 type = CommonPacketCodec::remappedType(packet.type());
        if (analyzeEvent(type, handle, packet, *callback))
            return true;
    }
    return ServerPacketAnalyzer::analyze(handle, packet, facade);
}

EVENT_INFO_COMMON CallbackServerPacketAnalyzer::recordFromDevicePacket(
    u32 type, const u8* payload, u32 length)
{
    // Every layout reads the first 120 bytes without a check, so shorter payloads are refused
    // before any copy.
    if (length < kShortForm)
        throw MalformedPacketException(u"CallbackServerPacketAnalyzer::recordFromDevicePacket");
    EVENT_INFO_COMMON record {};
    switch (type) {
    case 104:
        // A payload of exactly 120 bytes is the short form. Anything longer is the full device
        // layout, with the six extra bytes at 136.
        if (length == kShortForm) {
            copyShortForm(record, payload);
        } else {
            copyPresent(record, payload, length, 0, EVENT_INFO_COMMON::kDeviceBytes, 0);
            copyPresent(record, payload, length, 136, kExtraBytes, kExtraOffset);
        }
        record.kind = 0;
        break;
    case 139:
        // Up to 184 bytes (120 plus a 64-byte name) is the short form with the site name after it,
        // so 150 bytes give a 30-byte name. Longer payloads put the name at 136 and the extra
        // bytes at 200.
        if (length <= 184) {
            copyShortForm(record, payload);
            copyPresent(record, payload, length, kShortForm, 64, kSiteNameOffset);
        } else {
            copyPresent(record, payload, length, 0, EVENT_INFO_COMMON::kDeviceBytes, 0);
            copyPresent(record, payload, length, 136, 64, kSiteNameOffset);
            copyPresent(record, payload, length, 200, kExtraBytes, kExtraOffset);
        }
        record.kind = 1;
        break;
    // This case takes type 99 and any type other than 104 and 139.
    default: {
        copyShortForm(record, payload);
        copyPresent(record, payload, length, kShortForm, EVENT_INFO_COMMON::kRemainderRoom,
            EVENT_INFO_COMMON::kRemainderOffset);
        // In this form the field holds a channel number, which is turned here into its single bit:
        // 5 gives 0x20, and 37 gives bit 5 as well.
        record.channelMask = 1u << (record.channelMask % 32);
        // Written after the remainder, which may reach them.
        std::memset(record.peerAddress, 0, sizeof record.peerAddress);
        record.kind = 2;
        break;
    }
    }
    return record;
}

bool CallbackServerPacketAnalyzer::analyzeEvent(
    u32 type, i32 handle, Packet& packet, CallbackServerFacade& facade)
{
    switch (type) {
    case 99:
    case 104:
    case 139: {
        PayloadReader reader(packet);
        const std::span<const u8> payload = reader.rest();
        EVENT_INFO_COMMON record
            = recordFromDevicePacket(type, payload.data(), static_cast<u32>(payload.size()));
        // The address the facade reports replaces whatever the payload put in the field. It is cut
        // to one byte less than the field, so the field stays zero-terminated.
        const std::string address = facade.peerAddressText(handle).toUtf8();
        std::memset(record.peerAddress, 0, sizeof record.peerAddress);
        std::memcpy(
            record.peerAddress, address.data(), std::min(address.size(), sizeof record.peerAddress - 1));
        facade.queueEvent(handle, &record);
        return true;
    }
    case 5201: {
        PayloadReader reader(packet);
        ZelArchive& archive = reader.archive();
        std::unique_ptr<ZelEvent> event = readEvent(1, archive);
        ZelString name;
        archive.readObject(2, name);
        // The packet is refused unless there are exactly six extra bytes, and this check comes
        // before they are read into the fixed array.
        if (archive.readArrayCount(3) != kExtraBytes)
            throw MalformedPacketException(u"CallbackServerPacketAnalyzer::analyze");
        u8 extra[kExtraBytes] = {};
        archive.readUInt8Array(3, extra, 0, kExtraBytes);
        // The sender's address is looked up here rather than read from the archive.
        facade.onDeviceEvent(handle, *event, name, facade.peerAddressText(handle), extra);
        return true;
    }
    case 5202: {
        PayloadReader reader(packet);
        facade.onReceive5202(handle, reader.archive());
        return true;
    }
    default:
        return false;
    }
}

bool CallbackServerPacketAnalyzer::buildCallbackLoginReply(Packet& packet, u32 flags)
{
    packet.begin(3, Packet::PTYPE_NEW);
    // Flags of 1, 2 or 3 give 2. A value of 0, or one with only higher bits set such as 4, gives
    // 0.
    packet.writeUInt32((flags & 3) != 0 ? 2 : 0);
    packet.finish(false);
    return true;
}

} // namespace Tavo
