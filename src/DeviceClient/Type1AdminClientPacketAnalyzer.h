#pragma once
// The older admin protocol of product type 1 (models 1 and 3): most requests in 5-byte headers,
// status 62/63, log parts 220/230/240 paced by 221/231/241, the "done" acknowledgement 26 and
// the setup transfer 3003 to 3015.
#include "DeviceClient/AdminClientPacketAnalyzer.h"

namespace Tavo {

// Stateless: analyze on the dispatcher thread, builders under the facade's work-packet lock.
class Type1AdminClientPacketAnalyzer : public AdminClientPacketAnalyzer {
public:
    Type1AdminClientPacketAnalyzer();
    ~Type1AdminClientPacketAnalyzer() override;

    bool buildUpgradeEnd(Packet& packet) override;

    bool buildStatusRequest(Packet& packet) override;
    bool buildPacket102(Packet& packet) override;
    // The flag is not sent.
    bool buildLogInfoRequest(Packet& packet, u8 flag) override;
    bool buildPacket123(Packet& packet) override;
    bool buildPacket122(Packet& packet) override;
    bool buildSystemLogRequest(Packet& packet, u32 from, u32 to, u32 valueA, u32 valueB, u32 flag) override;
    bool buildEventLogRequest(Packet& packet, u32 from, u32 to, u32 valueA, u32 valueB, u32 flag,
        const u16* types, u32 typeCount) override;
    // Packet 25: length bytes from the fifth byte on, so bytes holds length + 4.
    bool buildPacket105(Packet& packet, const u8* bytes, u32 length) override;
    bool buildPacket148(Packet& packet, const u8* bytes, u32 length, std::span<const u8> entries,
        const ZelObject* object, u8 selector) override;
    bool buildPacket150(Packet& packet) override;
    bool buildEventLogPartAck(Packet& packet) override;
    bool buildPacket3003(Packet& packet) override;
    bool buildPacket3005(Packet& packet) override;
    bool buildFileHeader(Packet& packet, const u8* bytes, u32 length) override;
    bool buildFileBlock(Packet& packet, const u8* bytes, u32 length) override;
    bool buildEndOfFiles(Packet& packet) override;
    bool buildPlainSystemLogRequest(Packet& packet) override;
    bool buildRegistryPartRequest(Packet& packet) override;
    bool buildPlainEventLogRequest(Packet& packet) override;
    bool buildDebugLogPartRequest(Packet& packet) override;
    bool buildEventLogDoneAck(Packet& packet) override;
    bool buildPacket266(Packet& packet) override;
    bool buildPacket270(Packet& packet, u8 value) override;
    bool buildPacket314(Packet& packet, u8 a, u32 b) override;
    bool buildPacket316(Packet& packet) override;

protected:
    // 63 longer than 156 bytes announces the status extension first. 3004, 3006 and 3010 fill
    // their records with at most the records' room.
    bool analyzeAdminPacket(u32 type, i32 handle, PayloadReader& reader, CommonFacade& facade,
        AdminPacketReceiver& receiver) override;
};

} // namespace Tavo
