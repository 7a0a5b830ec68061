/*
 * Adds the older admin protocol's own replies and all of its request builders on top of the
 * extended analyzer. analyzeAdminPacket receives the remapped type and a reader over the payload.
 * It decodes the types it knows into AdminPacketReceiver calls and hands every other type to
 * ExtendedAdminClientPacketAnalyzer, which in turn falls back on AdminClientPacketAnalyzer. Most
 * builders delegate to write helpers, passing the type number and values. The file-block, 290 and
 * 146 builders write their payloads here, each finishing without padding.
 */
#include "DeviceClient/DefaultAdminClientPacketAnalyzer.h"

#include "DeviceClient/AdminPacketReceiver.h"
#include "DeviceClient/PayloadReader.h"
#include "Quarn/Packet.h"

namespace Tavo {

DefaultAdminClientPacketAnalyzer::DefaultAdminClientPacketAnalyzer() = default;

DefaultAdminClientPacketAnalyzer::~DefaultAdminClientPacketAnalyzer() = default;

// Nothing is read before the switch, so a delegated type reaches the base analyzer with the reader
// still at the start of the payload.
bool DefaultAdminClientPacketAnalyzer::analyzeAdminPacket(
    u32 type, i32 handle, PayloadReader& reader, CommonFacade& facade, AdminPacketReceiver& receiver)
{
    switch (type) {
    case 244: {
        // Every byte left in the payload is one file part, so an empty part arrives with length 0.
        const auto data = reader.rest();
        receiver.onReceiveFilePart(handle, data.data(), static_cast<u32>(data.size()));
        return true;
    }
    case 245:
        receiver.onSendNextFileBlock(handle);
        return true;
    case 246:
        receiver.onReceive246(handle);
        return true;
    case 251: {
        // Read order matters: the u32 comes first, then one byte, five bytes in all.
        const u32 a = reader.readU32();
        const u8 b = reader.readU8();
        receiver.onReceive251(handle, a, b);
        return true;
    }
    case 259: {
        // Registry data is a u32 length followed by that many bytes; bytes past the announced
        // block stay unread and are ignored.
        const u32 length = reader.readU32();
        const auto data = reader.take(length);
        receiver.onReceiveRegistryData(handle, data.data(), length);
        return true;
    }
    case 269:
        receiver.onReceive269(handle, reader.readU32());
        return true;
    case 291:
        receiver.onReceive291(handle, reader.readU32());
        return true;
    default:
        // 267 as every family decodes it.
        return ExtendedAdminClientPacketAnalyzer::analyzeAdminPacket(type, handle, reader, facade, receiver);
    }
}

bool DefaultAdminClientPacketAnalyzer::buildStatusRequest(Packet& packet)
{
    return writeStatusRequest(packet);
}

// Builders without a payload pass only their type to writeEmpty; those with one value pass it to
// writeU8 or writeU32.
bool DefaultAdminClientPacketAnalyzer::buildPacket102(Packet& packet)
{
    return writeEmpty(packet, 102, Packet::PTYPE_NEW);
}

// The log-info request 103 carries the flag as a single byte.
bool DefaultAdminClientPacketAnalyzer::buildLogInfoRequest(Packet& packet, u8 flag)
{
    return writeU8(packet, 103, flag);
}

bool DefaultAdminClientPacketAnalyzer::buildPacket123(Packet& packet)
{
    return writeEmpty(packet, 123, Packet::PTYPE_NEW);
}

bool DefaultAdminClientPacketAnalyzer::buildPacket122(Packet& packet)
{
    return writeEmpty(packet, 122, Packet::PTYPE_NEW);
}

bool DefaultAdminClientPacketAnalyzer::buildSystemLogRequest(
    Packet& packet, u32 from, u32 to, u32 valueA, u32 valueB, u32 flag)
{
    return writeSystemLogRequest(packet, from, to, valueA, valueB, flag);
}

// types points at typeCount u16 values; their layout in the packet is left to
// writeEventLogRequest.
bool DefaultAdminClientPacketAnalyzer::buildEventLogRequest(
    Packet& packet, u32 from, u32 to, u32 valueA, u32 valueB, u32 flag, const u16* types, u32 typeCount)
{
    return writeEventLogRequest(packet, from, to, valueA, valueB, flag, types, typeCount);
}

bool DefaultAdminClientPacketAnalyzer::buildPacket105(Packet& packet, const u8* bytes, u32 length)
{
    return writeBytes(packet, 105, Packet::PTYPE_NEW, bytes, length);
}

// The whole 148 payload is produced by writePacket148 from the byte block, the entry list, the
// object and the selector.
bool DefaultAdminClientPacketAnalyzer::buildPacket148(Packet& packet, const u8* bytes, u32 length,
    std::span<const u8> entries, const ZelObject* object, u8 selector)
{
    return writePacket148(packet, bytes, length, entries, object, selector);
}

bool DefaultAdminClientPacketAnalyzer::buildPacket150(Packet& packet)
{
    return writeEmpty(packet, 150, Packet::PTYPE_NEW);
}

bool DefaultAdminClientPacketAnalyzer::buildPacket266(Packet& packet)
{
    return writeEmpty(packet, 266, Packet::PTYPE_NEW);
}

bool DefaultAdminClientPacketAnalyzer::buildPacket270(Packet& packet, u8 value)
{
    return writeU8(packet, 270, value);
}

bool DefaultAdminClientPacketAnalyzer::buildPacket314(Packet& packet, u8 a, u32 b)
{
    return writePacket314(packet, a, b);
}

bool DefaultAdminClientPacketAnalyzer::buildPacket316(Packet& packet)
{
    return writeEmpty(packet, 316, Packet::PTYPE_NEW);
}

// The acknowledgement is an empty packet of type 131.
bool DefaultAdminClientPacketAnalyzer::buildSystemLogPartAck(Packet& packet)
{
    return writeEmpty(packet, 131, Packet::PTYPE_NEW);
}

bool DefaultAdminClientPacketAnalyzer::buildPacket135(Packet& packet)
{
    return writeEmpty(packet, 135, Packet::PTYPE_NEW);
}

bool DefaultAdminClientPacketAnalyzer::buildPacket137(Packet& packet)
{
    return writeEmpty(packet, 137, Packet::PTYPE_NEW);
}

bool DefaultAdminClientPacketAnalyzer::buildPacket140(Packet& packet, u32 value)
{
    return writeU32(packet, 140, value);
}

bool DefaultAdminClientPacketAnalyzer::buildPacket142(Packet& packet, u32 value)
{
    return writeU32(packet, 142, value);
}

bool DefaultAdminClientPacketAnalyzer::buildPacket143(Packet& packet)
{
    return writeEmpty(packet, 143, Packet::PTYPE_NEW);
}

bool DefaultAdminClientPacketAnalyzer::buildPacket145(Packet& packet, u32 value)
{
    return writeU32(packet, 145, value);
}

bool DefaultAdminClientPacketAnalyzer::buildPacket250(Packet& packet, u32 value)
{
    return writeU32(packet, 250, value);
}

bool DefaultAdminClientPacketAnalyzer::buildPacket258(Packet& packet)
{
    return writeEmpty(packet, 258, Packet::PTYPE_NEW);
}

// 242 and 243 take length before bytes, the opposite of buildPacket105; each reorders them for
// writeBytes.
bool DefaultAdminClientPacketAnalyzer::buildPacket242(Packet& packet, u32 length, const u8* bytes)
{
    return writeBytes(packet, 242, Packet::PTYPE_NEW, bytes, length);
}

bool DefaultAdminClientPacketAnalyzer::buildPacket243(Packet& packet, u32 length, const u8* bytes)
{
    return writeBytes(packet, 243, Packet::PTYPE_NEW, bytes, length);
}

// A missing block is rejected before begin, so the packet stays untouched. Otherwise the flag byte
// is written first, then the block: a 512-byte block gives a 513-byte payload, and an empty block
// a 1-byte payload.
bool DefaultAdminClientPacketAnalyzer::buildSendFileBlock(
    Packet& packet, u32 length, const u8* bytes, u8 flag)
{
    if (length != 0 && bytes == nullptr)
        return false;
    packet.begin(244, Packet::PTYPE_NEW);
    packet.writeUInt8(flag);
    if (length != 0)
        packet.writeBytes(bytes, length);
    packet.finish(false);
    return true;
}

// When received, the same type 245 becomes onSendNextFileBlock in analyzeAdminPacket above.
bool DefaultAdminClientPacketAnalyzer::buildNextReceivedFilePart(Packet& packet)
{
    return writeEmpty(packet, 245, Packet::PTYPE_NEW);
}

bool DefaultAdminClientPacketAnalyzer::buildPacket246(Packet& packet, u32 value)
{
    return writeU32(packet, 246, value);
}

bool DefaultAdminClientPacketAnalyzer::buildPacket247(Packet& packet, u32 length, const u8* bytes)
{
    return writeBytes(packet, 247, Packet::PTYPE_NEW, bytes, length);
}

bool DefaultAdminClientPacketAnalyzer::buildPacket268(Packet& packet)
{
    return writeEmpty(packet, 268, Packet::PTYPE_NEW);
}

// Each array field is written at its full declared size whatever it holds. The order is first,
// second, the u32 value, third, fourth, so the payload length is fixed by Record290.
bool DefaultAdminClientPacketAnalyzer::buildPacket290(Packet& packet, const Record290& record)
{
    packet.begin(290, Packet::PTYPE_NEW);
    packet.writeBytes(record.first, sizeof record.first);
    packet.writeBytes(record.second, sizeof record.second);
    packet.writeUInt32(record.value);
    packet.writeBytes(record.third, sizeof record.third);
    packet.writeBytes(record.fourth, sizeof record.fourth);
    packet.finish(false);
    return true;
}

// The u32 value and then three single bytes: seven bytes in all.
bool DefaultAdminClientPacketAnalyzer::buildPacket146(Packet& packet, const Record146& record)
{
    packet.begin(146, Packet::PTYPE_NEW);
    packet.writeUInt32(record.value);
    packet.writeUInt8(record.a);
    packet.writeUInt8(record.b);
    packet.writeUInt8(record.c);
    packet.finish(false);
    return true;
}

} // namespace Tavo
