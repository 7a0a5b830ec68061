/*
 * Decodes and builds the packets that every side of the protocol shares. analyze first folds
 * several type numbers onto common ones with remappedType. It then reads the payload through a
 * PayloadReader and forwards the decoded values to the CommonFacade operation for that type,
 * handing anything else unchanged to onUnhandledPacket. Time-synchronisation records are stamped
 * with the local packed time and tick count at the moment of decoding or building. Each builder
 * begins a packet of its type with header kind PTYPE_NEW, writes its values in a fixed order and
 * finishes it without padding.
 */
#include "DeviceClient/CommonPacketCodec.h"

#include "DeviceClient/PayloadReader.h"
#include "DeviceModel/ZelEvent.h"
#include "Quarn/Ostrel/CommonFacade.h"
#include "Quarn/Packet.h"
#include "ZelFoundation/ZelTickCount.h"

namespace Tavo {

namespace {

// The device-packed form of the current time, filled in by currentPacketTime and returned as one
// u32 for a packet or record field.
u32 packedNow()
{
    ZelPackedTime now;
    currentPacketTime(now);
    return now.value();
}

} // namespace

// None of the results (16, 105, 15, 104) is a type that analyze decodes. So a packet of type 2152
// or 29 always reaches onUnhandledPacket, still carrying its original type.
u32 CommonPacketCodec::remappedType(u32 type)
{
    switch (type) {
    case 24:
    case 2152:
    case 2202:
        return 16;
    case 29:
        return 105;
    case 2151:
    case 2201:
        return 15;
    case 2203:
        return 104;
    default:
        return type;
    }
}

bool CommonPacketCodec::analyze(i32 handle, Packet& packet, CommonFacade& facade)
{
    const u32 type = remappedType(packet.type());
    PayloadReader reader(packet);
    switch (type) {
    case 21:
        facade.onEchoRequest(handle, reader.readU32());
        break;
    case 22:
        facade.onEchoReply(handle, reader.readU32());
        break;
    // The request carries the peer's two values as fields 1 and 2; fields 3 and 4 record when it
    // arrived here, and field 9 gets the all-ones value.
    case 111: {
        TimeSyncRecord record;
        record.field(1) = reader.readU32();
        record.field(2) = reader.readU32();
        record.field(3) = packedNow();
        record.field(4) = tickCount();
        record.field(9) = 0xFFFFFFFFu;
        facade.onTimeSyncRequest(handle, record);
        break;
    }
    case 112: {
        TimeSyncRecord record;
        for (int field = 1; field <= 6; ++field)
            record.field(field) = reader.readU32();
        record.field(7) = packedNow();
        record.field(8) = tickCount();
        // Only an exact remainder of four bytes is the seventh value.
        record.field(9) = reader.remaining() == 4 ? reader.readU32() : 0xFFFFFFFFu;
        facade.onTimeSyncReply(handle, record);
        break;
    }
    case 120:
        facade.onTimeSyncStart(handle);
        break;
    // The event is owned here, so the pointer the facade receives is destroyed when this case
    // ends.
    case 5200: {
        ZelArchive& archive = reader.archive();
        // An archive without an event carries nothing to hand on.
        if (!archive.hasItem(1)) {
            // Unlike the default branch, this hands on reader.packetAtOffset(), not the packet
            // itself.
            facade.onUnhandledPacket(handle, reader.packetAtOffset());
            break;
        }
        std::unique_ptr<ZelEvent> event = readEvent(1, archive);
        facade.onReceiveObject(handle, event.get());
        break;
    }
    default:
        facade.onUnhandledPacket(handle, packet);
        break;
    }
    // Every path returns true, so the result cannot tell a decoded packet from one handed to
    // onUnhandledPacket.
    return true;
}

bool CommonPacketCodec::buildEchoReply(Packet& packet, u32 value)
{
    packet.begin(22, Packet::PTYPE_NEW);
    packet.writeUInt32(value);
    packet.finish(false);
    return true;
}

bool CommonPacketCodec::buildEchoRequest(Packet& packet, u32 value)
{
    packet.begin(21, Packet::PTYPE_NEW);
    packet.writeUInt32(value);
    packet.finish(false);
    return true;
}

// Returns false before begin, so a null object leaves the packet untouched.
bool CommonPacketCodec::buildObject(Packet& packet, const ZelObject* object)
{
    if (object == nullptr)
        return false;
    packet.begin(5200, Packet::PTYPE_NEW);
    ZelArchive archive;
    archive.attach(packet, true);
    archive.writeObject(1, *object);
    packet.finish(false);
    return true;
}

// Writes seven u32 values: record fields 1-4, the local time and tick count at sending, then field
// 9. A peer decoding this as 112 gets them as its fields 1-6, and field 9 from the exact 4-byte
// remainder.
bool CommonPacketCodec::buildTimeSyncReply(Packet& packet, const TimeSyncRecord& record)
{
    packet.begin(112, Packet::PTYPE_NEW);
    for (int field = 1; field <= 4; ++field)
        packet.writeUInt32(record.field(field));
    packet.writeUInt32(packedNow());
    packet.writeUInt32(tickCount());
    packet.writeUInt32(record.field(9));
    packet.finish(false);
    return true;
}

// Two values, the local time and tick count; case 111 on the receiving side stores them as fields
// 1 and 2.
bool CommonPacketCodec::buildTimeSyncRequest(Packet& packet)
{
    packet.begin(111, Packet::PTYPE_NEW);
    packet.writeUInt32(packedNow());
    packet.writeUInt32(tickCount());
    packet.finish(false);
    return true;
}

// No payload; analyze acts on 120 without reading anything.
bool CommonPacketCodec::buildTimeSyncStart(Packet& packet)
{
    packet.begin(120, Packet::PTYPE_NEW);
    packet.finish(false);
    return true;
}

} // namespace Tavo
