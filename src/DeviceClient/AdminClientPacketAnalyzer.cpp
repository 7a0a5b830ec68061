/*
 * Decodes the admin replies shared by every family and writes the request layouts the families
 * share. analyze first checks that the facade is an AdminPacketReceiver, remaps the type, wraps
 * the packet in a PayloadReader and hands it to analyzeAdminPacket, which a family overrides to
 * try its own types before calling this one. Each handled type ends in one or more receiver calls;
 * the status packets 101, 102 and 152 also finish with onStatusUpdated. Anything unhandled falls
 * through to ClientPacketAnalyzer. The static write helpers begin, fill and finish a packet, and
 * every default builder refuses without touching it.
 */
#include "DeviceClient/AdminClientPacketAnalyzer.h"

#include "DeviceClient/AdminPacketReceiver.h"
#include "DeviceClient/LegacyEventLogBlock.h"
#include "DeviceClient/LegacyStatusConversion.h"
#include "DeviceClient/MalformedPacketException.h"
#include "DeviceClient/PayloadReader.h"
#include "DeviceConfig/ZelDeviceInfo.h"
#include "DeviceConfig/ZelRegistryTree.h"
#include "DeviceModel/LegacySetup/ExtraInfo.h"
#include "DeviceModel/ZelEvent.h"
#include "DeviceModel/ZelProductInfo.h"
#include "DeviceModel/ZelRemoteStatus.h"
#include "Quarn/Ostrel/CommonFacade.h"
#include "Quarn/Packet.h"

#include <algorithm>

namespace Tavo {

namespace {

// With 250 events per container and the first container at key 10, event i is item i % 250 + 1 of
// container 10 + i / 250. For example, event 260 is item 11 of container 11.
constexpr u32 kEventsPerContainer = 250;
constexpr u8 kFirstEventContainer = 10;
// Packet 151's item 1 names at most this many children.
constexpr u32 kRegistryChildren = 255;

// Packet 153: item 1 the count, the events in containers of 250 from key 10 on.
std::vector<std::unique_ptr<ZelEvent>> readEventList(PayloadReader& reader)
{
    // Items are read relative to the archive's current path, so the pathInto/pathOut pairs below
    // must stay balanced.
    ZelArchive& archive = reader.archive();
    u32 count = 0;
    archive.readUInt32(1, count);
    // Every event takes bytes of the payload, and the container keys end at 255.
    if (count > reader.length() || count > kLegacyEventBlockMaxEvents)
        throw MalformedPacketException(u"AdminClientPacketAnalyzer::readEventList");
    // The count check above throws before anything is allocated. Capping count at the payload
    // length keeps the reserve below proportional to the bytes actually received.
    std::vector<std::unique_ptr<ZelEvent>> events;
    events.reserve(count);
    for (u32 i = 0; i < count; ++i) {
        // slot restarts at 0 every 250 events, and slot 0 is the point where the next container is
        // entered.
        const u32 slot = i % kEventsPerContainer;
        if (slot == 0)
            archive.pathInto(static_cast<u8>(kFirstEventContainer + i / kEventsPerContainer));
        // Items in a container are keyed from 1, hence slot + 1. The cast cannot overflow because
        // slot stays below 250.
        events.push_back(readEvent(static_cast<u8>(slot + 1), archive));
        // The container is left after its 250th event or after the last event, so every pathInto
        // gets exactly one pathOut. With count 0 no container is entered at all.
        if (slot == kEventsPerContainer - 1 || i + 1 == count)
            archive.pathOut();
    }
    return events;
}

// Two layouts reach the receiver as one onReceiveRegistryTree call. When item 1 is present, it is
// a flat list of child ids for tree 0 and tree 1 is sent empty. Otherwise items 2 and 3 carry both
// trees as archive objects.
void readRegistryTrees(PayloadReader& reader, AdminPacketReceiver& receiver, i32 handle)
{
    ZelArchive& archive = reader.archive();
    if (archive.hasItem(1)) {
        // The tree has room for 255 children; further entries are left unread.
        const u32 count = std::min(archive.readArrayCount(1), kRegistryChildren);
        // The buffer is sized to the clamp, so the array read cannot write past it. A reported
        // count of 300 reads only the first 255 ids.
        u8 ids[kRegistryChildren];
        if (count != 0)
            archive.readUInt8Array(1, ids, 0, count);
        ZelRegistryTree first(0);
        for (u32 i = 0; i < count; ++i)
            first.addChild(ids[i]);
        // In this layout the second tree never gets children.
        const ZelRegistryTree second(1);
        receiver.onReceiveRegistryTree(handle, first, second);
        return;
    }
    ZelRegistryTree first(0);
    ZelRegistryTree second(1);
    archive.readObject(2, first);
    archive.readObject(3, second);
    receiver.onReceiveRegistryTree(handle, first, second);
}

// Picks the conversion from the peer identity the receiver reports. If there is product info and
// the version type is not 9, the product-based conversion runs and may also return updated product
// info. Otherwise the version-based conversion runs. Either way the whole remaining payload is
// converted.
std::unique_ptr<ZelRemoteStatus> convertStatus(
    PayloadReader& reader, CommonFacade& facade, AdminPacketReceiver& receiver, i32 handle)
{
    const std::span<const u8> payload = reader.rest();
    const VersionInfo version = receiver.statusVersionInfo(facade, handle);
    const std::shared_ptr<const ZelProductInfo> product = receiver.statusProductInfo(facade, handle);
    if (product != nullptr && version._type != 9) {
        std::shared_ptr<const ZelProductInfo> updated;
        auto status
            = convertLegacyStatus(*product, payload.data(), static_cast<u32>(payload.size()), &updated);
        // The updated product info reaches the receiver before the status is returned, so it
        // arrives ahead of onReceiveStatus for the same packet.
        if (updated != nullptr)
            receiver.onPeerProductInfoUpdated(handle, std::move(updated));
        return status;
    }
    return convertLegacyStatus(version, payload.data(), static_cast<u32>(payload.size()));
}

} // namespace

AdminClientPacketAnalyzer::AdminClientPacketAnalyzer() = default;

AdminClientPacketAnalyzer::~AdminClientPacketAnalyzer() = default;

bool AdminClientPacketAnalyzer::analyze(i32 handle, Packet& packet, CommonFacade& facade)
{
    // The cast yields null for a facade that is not a receiver; such a facade skips admin decoding
    // and goes straight to the client analyzer.
    if (auto* receiver = dynamic_cast<AdminPacketReceiver*>(&facade)) {
        // The cases in analyzeAdminPacket compare against this remapped number, not the raw packet
        // type.
        const u32 type = CommonPacketCodec::remappedType(packet.type());
        PayloadReader reader(packet);
        // false means no admin case took the type, and the packet continues to the client
        // analyzer.
        if (analyzeAdminPacket(type, handle, reader, facade, *receiver))
            return true;
    }
    return ClientPacketAnalyzer::analyze(handle, packet, facade);
}

bool AdminClientPacketAnalyzer::analyzeAdminPacket(
    u32 type, i32 handle, PayloadReader& reader, CommonFacade& facade, AdminPacketReceiver& receiver)
{
    switch (type) {
    case 101: {
        // The converted status is shared with the receiver, which may keep it beyond this call.
        std::shared_ptr<const ZelRemoteStatus> status = convertStatus(reader, facade, receiver, handle);
        receiver.onReceiveStatus(handle, std::move(status));
        receiver.onStatusUpdated(handle);
        return true;
    }
    case 102: {
        // The raw bytes are borrowed from the packet and valid only during the receiver call.
        const auto data = reader.rest();
        receiver.onReceive102(handle, data.data(), static_cast<u32>(data.size()));
        receiver.onStatusUpdated(handle);
        return true;
    }
    case 103: {
        const auto data = reader.rest();
        receiver.onReceiveLogInfo(handle, data.data(), static_cast<u32>(data.size()));
        return true;
    }
    case 113: {
        const auto data = reader.rest();
        receiver.onReceiveEventLog(handle, data.data(), static_cast<u32>(data.size()));
        return true;
    }
    case 116: {
        const auto data = reader.rest();
        receiver.onReceiveSystemLog(handle, data.data(), static_cast<u32>(data.size()));
        return true;
    }
    case 124:
        receiver.onReceive124(handle);
        return true;
    case 125:
        receiver.onReceive125(handle);
        return true;
    case 126:
        receiver.onReceive126(handle);
        return true;
    case 127:
        receiver.onReceive127(handle);
        return true;
    // Only items 1, 4 and 5 are read. The locals are passed by reference and die when this case
    // returns, so the receiver must copy what it keeps.
    case 149: {
        ZelArchive& archive = reader.archive();
        bool flag = false;
        i32 value = 0;
        LegacySetup::ExtraInfo extra;
        archive.readBool(1, flag);
        archive.readInt32(4, value);
        archive.readObject(5, extra);
        receiver.onReceive149(handle, flag, value, extra);
        return true;
    }
    case 151:
        readRegistryTrees(reader, receiver, handle);
        return true;
    case 152: {
        // Same two receiver calls as packet 101, but the status is an archive object at item 1
        // rather than a raw layout that needs converting.
        std::shared_ptr<const ZelRemoteStatus> status = readRemoteStatus(reader.archive(), 1);
        receiver.onReceiveStatus(handle, std::move(status));
        receiver.onStatusUpdated(handle);
        return true;
    }
    case 153:
        // A bad count throws inside readEventList before the receiver is called.
        receiver.onReceiveEventList(handle, readEventList(reader));
        return true;
    case 267: {
        // Length-prefixed: a u32 length, then that many bytes. Under analyze's contract, a length
        // past the end of the payload throws.
        const u32 length = reader.readU32();
        const auto data = reader.take(length);
        receiver.onReceiveDebugLog(handle, data.data(), length);
        return true;
    }
    case 315: {
        u8 value = 0;
        reader.archive().readUInt8(1, value);
        receiver.onReceive315(handle, value);
        return true;
    }
    case 317: {
        ZelDeviceInfo info;
        reader.archive().readObject(1, info);
        receiver.onReceiveDeviceInfo(handle, info);
        return true;
    }
    case 1205:
        receiver.onReceive1205(handle);
        return true;
    default:
        // Nothing has been consumed from the reader for an unknown type.
        return false;
    }
}

// Only this helper and writeBytes let the caller choose the header kind; the other layouts always
// use PTYPE_NEW.
bool AdminClientPacketAnalyzer::writeEmpty(Packet& packet, u32 type, u8 headerKind)
{
    packet.begin(type, headerKind);
    packet.finish(false);
    return true;
}

bool AdminClientPacketAnalyzer::writeU32(Packet& packet, u32 type, u32 value)
{
    packet.begin(type, Packet::PTYPE_NEW);
    packet.writeUInt32(value);
    packet.finish(false);
    return true;
}

bool AdminClientPacketAnalyzer::writeU8(Packet& packet, u32 type, u8 value)
{
    packet.begin(type, Packet::PTYPE_NEW);
    packet.writeUInt8(value);
    packet.finish(false);
    return true;
}

bool AdminClientPacketAnalyzer::writeBytes(
    Packet& packet, u32 type, u8 headerKind, const u8* bytes, u32 length)
{
    // Zero length is accepted even with null bytes and yields an empty payload. A refused call
    // returns before begin, so the packet is left untouched.
    if (length != 0 && bytes == nullptr)
        return false;
    packet.begin(type, headerKind);
    if (length != 0)
        packet.writeBytes(bytes, length);
    packet.finish(false);
    return true;
}

bool AdminClientPacketAnalyzer::writeStatusRequest(Packet& packet)
{
    // The status request is packet 101 carrying the single byte 2.
    return writeU8(packet, 101, 2);
}

// Writes a 20-byte head: from, to, valueA and flag as u32 (flag before valueB), then the low byte
// of valueB and three zero bytes. The packet is left open so the caller can append a filter and
// finish it.
bool AdminClientPacketAnalyzer::writeLogRequestHead(
    Packet& packet, u32 type, u32 from, u32 to, u32 valueA, u32 valueB, u32 flag)
{
    packet.begin(type, Packet::PTYPE_NEW);
    packet.writeUInt32(from);
    packet.writeUInt32(to);
    packet.writeUInt32(valueA);
    packet.writeUInt32(flag);
    packet.writeUInt8(static_cast<u8>(valueB));
    const u8 zeros[3] = {};
    packet.writeBytes(zeros, sizeof zeros);
    return true;
}

bool AdminClientPacketAnalyzer::writeSystemLogRequest(
    Packet& packet, u32 from, u32 to, u32 valueA, u32 valueB, u32 flag)
{
    writeLogRequestHead(packet, 115, from, to, valueA, valueB, flag);
    packet.finish(false);
    return true;
}

bool AdminClientPacketAnalyzer::writeEventLogRequest(
    Packet& packet, u32 from, u32 to, u32 valueA, u32 valueB, u32 flag, const u16* types, u32 typeCount)
{
    // Truncation to 16 bits means a typeCount of 65536 becomes 0 and sends no filter.
    const u16 count = static_cast<u16>(typeCount);
    if (count != 0 && types == nullptr)
        return false;
    writeLogRequestHead(packet, 112, from, to, valueA, valueB, flag);
    if (count != 0) {
        ZelArchive archive;
        // The archive appends after the 20-byte head that was already written.
        archive.attach(packet, true);
        archive.writeUInt16Array(1, types, count);
    }
    packet.finish(false);
    return true;
}

bool AdminClientPacketAnalyzer::writePacket148(Packet& packet, const u8* bytes, u32 length,
    std::span<const u8> entries, const ZelObject* object, u8 selector)
{
    // Refused before begin, so the packet is left untouched. Selector 2 requires an object;
    // selector 1 accepts an empty entry span.
    if ((length != 0 && bytes == nullptr) || (selector == 2 && object == nullptr))
        return false;
    packet.begin(148, Packet::PTYPE_NEW);
    ZelArchive archive;
    archive.attach(packet, true);
    // Selector 1 writes the entries at item 1 and selector 2 writes the object at item 4; any
    // other selector writes neither. Items 2 and 3 follow in every case.
    if (selector == 1)
        archive.writeUInt8Array(1, entries.data(), static_cast<u32>(entries.size()));
    else if (selector == 2)
        archive.writeObject(4, *object);
    archive.writeUInt32(2, length);
    archive.writeBinary(3, bytes, length);
    packet.finish(false);
    return true;
}

bool AdminClientPacketAnalyzer::writePacket314(Packet& packet, u8 a, u32 b)
{
    packet.begin(314, Packet::PTYPE_NEW);
    ZelArchive archive;
    archive.attach(packet, true);
    archive.writeUInt8(1, a);
    archive.writeUInt32(2, b);
    packet.finish(false);
    return true;
}

// The cannot-build defaults.
bool AdminClientPacketAnalyzer::buildStatusRequest(Packet&)
{
    // Each default here returns false without touching the packet, so a family that does not
    // override a builder signals that it cannot send that request.
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket102(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildLogInfoRequest(Packet&, u8)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket123(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket122(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildSystemLogRequest(Packet&, u32, u32, u32, u32, u32)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildEventLogRequest(Packet&, u32, u32, u32, u32, u32, const u16*, u32)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket105(Packet&, const u8*, u32)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket148(
    Packet&, const u8*, u32, std::span<const u8>, const ZelObject*, u8)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket150(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildSystemLogPartAck(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildEventLogPartAck(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket135(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket137(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket212(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket3003(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket3005(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildFileHeader(Packet&, const u8*, u32)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildFileBlock(Packet&, const u8*, u32)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildEndOfFiles(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPlainSystemLogRequest(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildRegistryPartRequest(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPlainEventLogRequest(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildDebugLogPartRequest(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildEventLogDoneAck(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket140(Packet&, u32)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket142(Packet&, u32)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket143(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket145(Packet&, u32)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket250(Packet&, u32)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket258(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket266(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket242(Packet&, u32, const u8*)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket243(Packet&, u32, const u8*)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildSendFileBlock(Packet&, u32, const u8*, u8)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildNextReceivedFilePart(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket246(Packet&, u32)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket247(Packet&, u32, const u8*)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket268(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket290(Packet&, const Record290&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket270(Packet&, u8)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket280(Packet&)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket146(Packet&, const Record146&)
{
    return false;
}
// writePacket314 is there for a family override to call; the base builder still refuses.
bool AdminClientPacketAnalyzer::buildPacket314(Packet&, u8, u32)
{
    return false;
}
bool AdminClientPacketAnalyzer::buildPacket316(Packet&)
{
    return false;
}

} // namespace Tavo
