#pragma once
// The older admin protocol of every product type the legacy model tables know and no other
// family takes: system-log parts paced by 131, whole registry data 259, file parts 244 to 246
// and the numbered requests 135 to 290.
#include "DeviceClient/ExtendedAdminClientPacketAnalyzer.h"

namespace Tavo {

// Stateless: analyze on the dispatcher thread, builders under the facade's work-packet lock.
class DefaultAdminClientPacketAnalyzer : public ExtendedAdminClientPacketAnalyzer {
public:
    DefaultAdminClientPacketAnalyzer();
    ~DefaultAdminClientPacketAnalyzer() override;

    bool buildStatusRequest(Packet& packet) override;
    bool buildPacket102(Packet& packet) override;
    bool buildLogInfoRequest(Packet& packet, u8 flag) override;
    bool buildPacket123(Packet& packet) override;
    bool buildPacket122(Packet& packet) override;
    bool buildSystemLogRequest(Packet& packet, u32 from, u32 to, u32 valueA, u32 valueB, u32 flag) override;
    bool buildEventLogRequest(Packet& packet, u32 from, u32 to, u32 valueA, u32 valueB, u32 flag,
        const u16* types, u32 typeCount) override;
    bool buildPacket105(Packet& packet, const u8* bytes, u32 length) override;
    bool buildPacket148(Packet& packet, const u8* bytes, u32 length, std::span<const u8> entries,
        const ZelObject* object, u8 selector) override;
    bool buildPacket150(Packet& packet) override;
    bool buildPacket266(Packet& packet) override;
    bool buildPacket270(Packet& packet, u8 value) override;
    bool buildPacket314(Packet& packet, u8 a, u32 b) override;
    bool buildPacket316(Packet& packet) override;
    bool buildSystemLogPartAck(Packet& packet) override;
    bool buildPacket135(Packet& packet) override;
    bool buildPacket137(Packet& packet) override;
    bool buildPacket140(Packet& packet, u32 value) override;
    bool buildPacket142(Packet& packet, u32 value) override;
    bool buildPacket143(Packet& packet) override;
    bool buildPacket145(Packet& packet, u32 value) override;
    bool buildPacket250(Packet& packet, u32 value) override;
    bool buildPacket258(Packet& packet) override;
    bool buildPacket242(Packet& packet, u32 length, const u8* bytes) override;
    bool buildPacket243(Packet& packet, u32 length, const u8* bytes) override;
    bool buildSendFileBlock(Packet& packet, u32 length, const u8* bytes, u8 flag) override;
    bool buildNextReceivedFilePart(Packet& packet) override;
    bool buildPacket246(Packet& packet, u32 value) override;
    bool buildPacket247(Packet& packet, u32 length, const u8* bytes) override;
    bool buildPacket268(Packet& packet) override;
    bool buildPacket290(Packet& packet, const Record290& record) override;
    bool buildPacket146(Packet& packet, const Record146& record) override;

protected:
    // 259 and 267 carry a u32 length, which must fit the payload.
    bool analyzeAdminPacket(u32 type, i32 handle, PayloadReader& reader, CommonFacade& facade,
        AdminPacketReceiver& receiver) override;
};

} // namespace Tavo
