/*
 * Implements the type-9 admin protocol on top of the base analyzer. Incoming packet 200 goes whole
 * to the receiver as an event-log part, and all other types get the base analysis. Each builder
 * writes one request through a base helper, most of them as an empty packet of the new header type
 * whose packet type is the request number.
 */
#include "DeviceClient/Type9AdminClientPacketAnalyzer.h"

#include "DeviceClient/AdminPacketReceiver.h"
#include "DeviceClient/PayloadReader.h"
#include "Quarn/Packet.h"

namespace Tavo {

Type9AdminClientPacketAnalyzer::Type9AdminClientPacketAnalyzer() = default;

Type9AdminClientPacketAnalyzer::~Type9AdminClientPacketAnalyzer() = default;

bool Type9AdminClientPacketAnalyzer::analyzeAdminPacket(
    u32 type, i32 handle, PayloadReader& reader, CommonFacade& facade, AdminPacketReceiver& receiver)
{
    if (type == 200) {
        // Nothing is read before this, so the whole remaining payload is the part, and a 200 with
        // no payload gives a part of length zero.
        const auto data = reader.rest();
        // The size is narrowed to u32 for the receiver, and the last argument is 0 for every part
        // this protocol delivers.
        receiver.onReceiveEventLogPart(handle, data.data(), static_cast<u32>(data.size()), 0);
        return true;
    }
    // Returns the base analyzer's answer for any type other than 200.
    return AdminClientPacketAnalyzer::analyzeAdminPacket(type, handle, reader, facade, receiver);
}

bool Type9AdminClientPacketAnalyzer::buildStatusRequest(Packet& packet)
{
    return writeStatusRequest(packet);
}

bool Type9AdminClientPacketAnalyzer::buildPacket102(Packet& packet)
{
    return writeEmpty(packet, 102, Packet::PTYPE_NEW);
}

bool Type9AdminClientPacketAnalyzer::buildLogInfoRequest(Packet& packet, u8 flag)
{
    // Packet 103 carries the flag as one byte; the type-1 builder leaves it out.
    return writeU8(packet, 103, flag);
}

bool Type9AdminClientPacketAnalyzer::buildPacket123(Packet& packet)
{
    return writeEmpty(packet, 123, Packet::PTYPE_NEW);
}

bool Type9AdminClientPacketAnalyzer::buildPacket122(Packet& packet)
{
    return writeEmpty(packet, 122, Packet::PTYPE_NEW);
}

bool Type9AdminClientPacketAnalyzer::buildSystemLogRequest(
    Packet& packet, u32 from, u32 to, u32 valueA, u32 valueB, u32 flag)
{
    return writeSystemLogRequest(packet, from, to, valueA, valueB, flag);
}

bool Type9AdminClientPacketAnalyzer::buildEventLogRequest(
    Packet& packet, u32 from, u32 to, u32 valueA, u32 valueB, u32 flag, const u16* types, u32 typeCount)
{
    return writeEventLogRequest(packet, from, to, valueA, valueB, flag, types, typeCount);
}

bool Type9AdminClientPacketAnalyzer::buildPacket105(Packet& packet, const u8* bytes, u32 length)
{
    // Sent as packet 105 with the bytes as given, where the type-1 analyzer uses packet 25.
    return writeBytes(packet, 105, Packet::PTYPE_NEW, bytes, length);
}

bool Type9AdminClientPacketAnalyzer::buildPacket148(Packet& packet, const u8* bytes, u32 length,
    std::span<const u8> entries, const ZelObject* object, u8 selector)
{
    return writePacket148(packet, bytes, length, entries, object, selector);
}

bool Type9AdminClientPacketAnalyzer::buildPacket150(Packet& packet)
{
    return writeEmpty(packet, 150, Packet::PTYPE_NEW);
}

bool Type9AdminClientPacketAnalyzer::buildPacket266(Packet& packet)
{
    return writeEmpty(packet, 266, Packet::PTYPE_NEW);
}

bool Type9AdminClientPacketAnalyzer::buildPacket270(Packet& packet, u8 value)
{
    return writeU8(packet, 270, value);
}

bool Type9AdminClientPacketAnalyzer::buildPacket314(Packet& packet, u8 a, u32 b)
{
    return writePacket314(packet, a, b);
}

bool Type9AdminClientPacketAnalyzer::buildPacket316(Packet& packet)
{
    return writeEmpty(packet, 316, Packet::PTYPE_NEW);
}

bool Type9AdminClientPacketAnalyzer::buildEventLogPartAck(Packet& packet)
{
    // Packet 201 answers a part that came in as 200 above.
    return writeEmpty(packet, 201, Packet::PTYPE_NEW);
}

} // namespace Tavo
