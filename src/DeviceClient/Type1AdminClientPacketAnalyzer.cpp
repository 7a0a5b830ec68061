/*
 * Decodes the packets a type-1 device sends to an admin client into AdminPacketReceiver calls, and
 * builds the client's requests to that device. analyzeAdminPacket switches on the type. Status,
 * log, registry and file-transfer packets hand their raw payload, or a fixed-size record copied
 * from it, to the receiver. Every other type goes to AdminClientPacketAnalyzer. Each builder pairs
 * a packet type with a header kind and leaves the writing to a base helper such as writeEmpty,
 * writeBytes, writeU8 or a shared request writer, returning that helper's result.
 */
#include "DeviceClient/Type1AdminClientPacketAnalyzer.h"

#include "DeviceClient/AdminPacketReceiver.h"
#include "DeviceClient/PayloadReader.h"
#include "Quarn/Packet.h"

#include <algorithm>

namespace Tavo {

namespace {

// A status payload longer than this many bytes carries the extension.
constexpr u32 kPlainStatusBytes = 156;

// The payload into the record; bytes past its room are left out, missing ones stay zero.
template <class Record> Record recordOf(PayloadReader& reader)
{
    Record record;
    // rest takes whatever remains, so no payload is rejected for its size.
    const auto data = reader.rest();
    std::copy_n(data.begin(), std::min<std::size_t>(data.size(), Record::kBytes), record.bytes.begin());
    return record;
}

} // namespace

Type1AdminClientPacketAnalyzer::Type1AdminClientPacketAnalyzer() = default;

Type1AdminClientPacketAnalyzer::~Type1AdminClientPacketAnalyzer() = default;

bool Type1AdminClientPacketAnalyzer::analyzeAdminPacket(
    u32 type, i32 handle, PayloadReader& reader, CommonFacade& facade, AdminPacketReceiver& receiver)
{
    switch (type) {
    case 2:
        // One flag byte picks the receiver call: nonzero gives onReceive126 and zero gives
        // onReceive125.
        if (reader.readU8() != 0)
            receiver.onReceive126(handle);
        else
            receiver.onReceive125(handle);
        return true;
    case 25: {
        const auto data = reader.rest();
        receiver.onReceiveLogInfo(handle, data.data(), static_cast<u32>(data.size()));
        return true;
    }
    case 27:
        // Type 27 is consumed with no receiver call, so it never reaches the base.
        return true;
    case 63: {
        const auto data = reader.rest();
        // The extension is announced before the status itself is delivered, and onStatusUpdated
        // comes last, after both.
        if (data.size() > kPlainStatusBytes)
            receiver.onReceiveStatusExtension(handle);
        receiver.onReceiveLegacyStatus(handle, data.data(), static_cast<u32>(data.size()));
        receiver.onStatusUpdated(handle);
        return true;
    }
    case 220: {
        const auto data = reader.rest();
        // The event-log part always goes to the receiver with a last argument of 0.
        receiver.onReceiveEventLogPart(handle, data.data(), static_cast<u32>(data.size()), 0);
        return true;
    }
    case 230: {
        const auto data = reader.rest();
        receiver.onReceiveDebugLogPart(handle, data.data(), static_cast<u32>(data.size()));
        return true;
    }
    case 240: {
        const auto data = reader.rest();
        receiver.onReceiveRegistryPart(handle, data.data(), static_cast<u32>(data.size()));
        return true;
    }
    case 3004:
        receiver.onSetupVersionCheck(handle, recordOf<LegacySetupVersionRecord>(reader));
        return true;
    case 3006:
        // Types 3006 and 3010 share the file-request record; only the receiver call differs.
        receiver.onFileHeaderRequest(handle, recordOf<LegacyFileRequestRecord>(reader));
        return true;
    case 3010:
        receiver.onFileBlockRequest(handle, recordOf<LegacyFileRequestRecord>(reader));
        return true;
    case 3011:
        receiver.onFileBlockAck(handle);
        return true;
    case 3012:
        receiver.onFileDone(handle);
        return true;
    case 3014:
        receiver.onTransferComplete(handle);
        return true;
    default:
        // Everything not listed goes to the base analyzer, and its answer is returned unchanged.
        return AdminClientPacketAnalyzer::analyzeAdminPacket(type, handle, reader, facade, receiver);
    }
}

bool Type1AdminClientPacketAnalyzer::buildUpgradeEnd(Packet& packet)
{
    // The file-transfer packets (3003 to 3015) and a few others use PTYPE_NEW; the log and status
    // requests use PTYPE_1.
    return writeEmpty(packet, 3015, Packet::PTYPE_NEW);
}

bool Type1AdminClientPacketAnalyzer::buildStatusRequest(Packet& packet)
{
    return writeEmpty(packet, 62, Packet::PTYPE_1);
}

bool Type1AdminClientPacketAnalyzer::buildPacket102(Packet& packet)
{
    return writeEmpty(packet, 102, Packet::PTYPE_1);
}

// The u8 argument is ignored, so the request is always the empty type 103.
bool Type1AdminClientPacketAnalyzer::buildLogInfoRequest(Packet& packet, u8)
{
    return writeEmpty(packet, 103, Packet::PTYPE_1);
}

bool Type1AdminClientPacketAnalyzer::buildPacket123(Packet& packet)
{
    return writeEmpty(packet, 123, Packet::PTYPE_1);
}

bool Type1AdminClientPacketAnalyzer::buildPacket122(Packet& packet)
{
    return writeEmpty(packet, 122, Packet::PTYPE_1);
}

bool Type1AdminClientPacketAnalyzer::buildSystemLogRequest(
    Packet& packet, u32 from, u32 to, u32 valueA, u32 valueB, u32 flag)
{
    return writeSystemLogRequest(packet, from, to, valueA, valueB, flag);
}

bool Type1AdminClientPacketAnalyzer::buildEventLogRequest(
    Packet& packet, u32 from, u32 to, u32 valueA, u32 valueB, u32 flag, const u16* types, u32 typeCount)
{
    return writeEventLogRequest(packet, from, to, valueA, valueB, flag, types, typeCount);
}

bool Type1AdminClientPacketAnalyzer::buildPacket105(Packet& packet, const u8* bytes, u32 length)
{
    // A null buffer fails before anything is written. Otherwise writeBytes gets the buffer from
    // its fifth byte on, with length unchanged, sent as type 25.
    if (bytes == nullptr)
        return false;
    return writeBytes(packet, 25, Packet::PTYPE_1, bytes + 4, length);
}

bool Type1AdminClientPacketAnalyzer::buildPacket148(Packet& packet, const u8* bytes, u32 length,
    std::span<const u8> entries, const ZelObject* object, u8 selector)
{
    // All arguments pass unchanged to the shared writer.
    return writePacket148(packet, bytes, length, entries, object, selector);
}

bool Type1AdminClientPacketAnalyzer::buildPacket150(Packet& packet)
{
    return writeEmpty(packet, 150, Packet::PTYPE_NEW);
}

bool Type1AdminClientPacketAnalyzer::buildEventLogPartAck(Packet& packet)
{
    return writeEmpty(packet, 221, Packet::PTYPE_1);
}

bool Type1AdminClientPacketAnalyzer::buildPacket3003(Packet& packet)
{
    return writeEmpty(packet, 3003, Packet::PTYPE_NEW);
}

bool Type1AdminClientPacketAnalyzer::buildPacket3005(Packet& packet)
{
    return writeEmpty(packet, 3005, Packet::PTYPE_NEW);
}

bool Type1AdminClientPacketAnalyzer::buildFileHeader(Packet& packet, const u8* bytes, u32 length)
{
    // Types 3007 and 3008 carry the caller's bytes as they are.
    return writeBytes(packet, 3007, Packet::PTYPE_NEW, bytes, length);
}

bool Type1AdminClientPacketAnalyzer::buildFileBlock(Packet& packet, const u8* bytes, u32 length)
{
    return writeBytes(packet, 3008, Packet::PTYPE_NEW, bytes, length);
}

bool Type1AdminClientPacketAnalyzer::buildEndOfFiles(Packet& packet)
{
    return writeEmpty(packet, 3013, Packet::PTYPE_NEW);
}

bool Type1AdminClientPacketAnalyzer::buildPlainSystemLogRequest(Packet& packet)
{
    return writeEmpty(packet, 115, Packet::PTYPE_1);
}

bool Type1AdminClientPacketAnalyzer::buildRegistryPartRequest(Packet& packet)
{
    return writeEmpty(packet, 241, Packet::PTYPE_1);
}

bool Type1AdminClientPacketAnalyzer::buildPlainEventLogRequest(Packet& packet)
{
    return writeEmpty(packet, 112, Packet::PTYPE_1);
}

bool Type1AdminClientPacketAnalyzer::buildDebugLogPartRequest(Packet& packet)
{
    return writeEmpty(packet, 231, Packet::PTYPE_1);
}

bool Type1AdminClientPacketAnalyzer::buildEventLogDoneAck(Packet& packet)
{
    return writeEmpty(packet, 26, Packet::PTYPE_1);
}

bool Type1AdminClientPacketAnalyzer::buildPacket266(Packet& packet)
{
    return writeEmpty(packet, 266, Packet::PTYPE_NEW);
}

bool Type1AdminClientPacketAnalyzer::buildPacket270(Packet& packet, u8 value)
{
    // Type 270 carries a single-byte payload.
    return writeU8(packet, 270, value);
}

bool Type1AdminClientPacketAnalyzer::buildPacket314(Packet& packet, u8 a, u32 b)
{
    return writePacket314(packet, a, b);
}

bool Type1AdminClientPacketAnalyzer::buildPacket316(Packet& packet)
{
    return writeEmpty(packet, 316, Packet::PTYPE_NEW);
}

} // namespace Tavo
