#pragma once
// The client side of the older admin protocol: status, log information, system and event logs,
// registry data, debug log, setup and file transfers in numbered packets with raw little-endian
// payloads. Each device family has its subclass, which builds the requests the family knows;
// every other builder here refuses (false, the packet untouched). The replies every family
// sends are decoded here into calls of the facade's AdminPacketReceiver operations; a family
// decodes its own first.
#include "DeviceClient/ClientPacketAnalyzer.h"
#include "DeviceClient/Record146.h"
#include "DeviceClient/Record290.h"

#include <span>

namespace Tavo {

class AdminPacketReceiver;

// Stateless: analyze on the dispatcher thread, builders under the facade's work-packet lock.
class AdminClientPacketAnalyzer : public ClientPacketAnalyzer {
public:
    AdminClientPacketAnalyzer();
    ~AdminClientPacketAnalyzer() override;

    // For a facade that is an AdminPacketReceiver: the type remapping, then the family's packets
    // and the common ones; everything else goes on to the client analyzer. A payload shorter
    // than its layout, a count or length beyond the payload, or an archive that does not read
    // throws; nothing created for the packet outlives the call.
    bool analyze(i32 handle, Packet& packet, CommonFacade& facade) override;

    virtual bool buildStatusRequest(Packet& packet);
    virtual bool buildPacket102(Packet& packet);
    virtual bool buildLogInfoRequest(Packet& packet, u8 flag);
    virtual bool buildPacket123(Packet& packet);
    virtual bool buildPacket122(Packet& packet);
    // from and to are device-packed times.
    virtual bool buildSystemLogRequest(Packet& packet, u32 from, u32 to, u32 valueA, u32 valueB, u32 flag);
    // A type filter follows when the low 16 bits of typeCount are not 0.
    virtual bool buildEventLogRequest(
        Packet& packet, u32 from, u32 to, u32 valueA, u32 valueB, u32 flag, const u16* types, u32 typeCount);
    virtual bool buildPacket105(Packet& packet, const u8* bytes, u32 length);
    // selector 1 sends the entries (one identifying byte each), 2 the object.
    virtual bool buildPacket148(Packet& packet, const u8* bytes, u32 length, std::span<const u8> entries,
        const ZelObject* object, u8 selector);
    virtual bool buildPacket150(Packet& packet);
    virtual bool buildSystemLogPartAck(Packet& packet);
    virtual bool buildEventLogPartAck(Packet& packet);
    virtual bool buildPacket135(Packet& packet);
    virtual bool buildPacket137(Packet& packet);
    virtual bool buildPacket212(Packet& packet);
    virtual bool buildPacket3003(Packet& packet);
    virtual bool buildPacket3005(Packet& packet);
    // The 520-byte file header.
    virtual bool buildFileHeader(Packet& packet, const u8* bytes, u32 length);
    virtual bool buildFileBlock(Packet& packet, const u8* bytes, u32 length);
    virtual bool buildEndOfFiles(Packet& packet);
    virtual bool buildPlainSystemLogRequest(Packet& packet);
    virtual bool buildRegistryPartRequest(Packet& packet);
    virtual bool buildPlainEventLogRequest(Packet& packet);
    virtual bool buildDebugLogPartRequest(Packet& packet);
    virtual bool buildEventLogDoneAck(Packet& packet);
    virtual bool buildPacket140(Packet& packet, u32 value);
    virtual bool buildPacket142(Packet& packet, u32 value);
    virtual bool buildPacket143(Packet& packet);
    virtual bool buildPacket145(Packet& packet, u32 value);
    virtual bool buildPacket250(Packet& packet, u32 value);
    virtual bool buildPacket258(Packet& packet);
    virtual bool buildPacket266(Packet& packet);
    virtual bool buildPacket242(Packet& packet, u32 length, const u8* bytes);
    virtual bool buildPacket243(Packet& packet, u32 length, const u8* bytes);
    virtual bool buildSendFileBlock(Packet& packet, u32 length, const u8* bytes, u8 flag);
    virtual bool buildNextReceivedFilePart(Packet& packet);
    virtual bool buildPacket246(Packet& packet, u32 value);
    virtual bool buildPacket247(Packet& packet, u32 length, const u8* bytes);
    virtual bool buildPacket268(Packet& packet);
    virtual bool buildPacket290(Packet& packet, const Record290& record);
    virtual bool buildPacket270(Packet& packet, u8 value);
    virtual bool buildPacket280(Packet& packet);
    virtual bool buildPacket146(Packet& packet, const Record146& record);
    virtual bool buildPacket314(Packet& packet, u8 a, u32 b);
    virtual bool buildPacket316(Packet& packet);

protected:
    // The family's packets, then (in this class) the common ones; false when type is none.
    virtual bool analyzeAdminPacket(
        u32 type, i32 handle, PayloadReader& reader, CommonFacade& facade, AdminPacketReceiver& receiver);

    // The layouts the families share.
    static bool writeEmpty(Packet& packet, u32 type, u8 headerKind);
    static bool writeU32(Packet& packet, u32 type, u32 value);
    static bool writeU8(Packet& packet, u32 type, u8 value);
    // The bytes as the payload; false for missing bytes.
    static bool writeBytes(Packet& packet, u32 type, u8 headerKind, const u8* bytes, u32 length);
    static bool writeStatusRequest(Packet& packet);
    static bool writeLogRequestHead(
        Packet& packet, u32 type, u32 from, u32 to, u32 valueA, u32 valueB, u32 flag);
    static bool writeSystemLogRequest(Packet& packet, u32 from, u32 to, u32 valueA, u32 valueB, u32 flag);
    static bool writeEventLogRequest(
        Packet& packet, u32 from, u32 to, u32 valueA, u32 valueB, u32 flag, const u16* types, u32 typeCount);
    static bool writePacket148(Packet& packet, const u8* bytes, u32 length, std::span<const u8> entries,
        const ZelObject* object, u8 selector);
    static bool writePacket314(Packet& packet, u8 a, u32 b);
};

} // namespace Tavo
