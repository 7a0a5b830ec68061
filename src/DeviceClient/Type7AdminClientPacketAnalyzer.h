/*
 * Declares the analyzer for product type 7, which derives straight from the base admin analyzer
 * and not from the default family. It overrides the request builders one by one, each filling a
 * caller's packet and returning a bool, and overrides the incoming analysis with the admin packet
 * types of this product.
 */
#pragma once
// The older admin protocol of product type 7: event-log parts 210 paced by 211, packet 212.
#include "DeviceClient/AdminClientPacketAnalyzer.h"

namespace Tavo {

// Stateless: analyze on the dispatcher thread, builders under the facade's work-packet lock.
class Type7AdminClientPacketAnalyzer : public AdminClientPacketAnalyzer {
public:
    Type7AdminClientPacketAnalyzer();
    ~Type7AdminClientPacketAnalyzer() override;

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
    bool buildEventLogPartAck(Packet& packet) override;
    bool buildPacket212(Packet& packet) override;

protected:
    // Decodes one incoming packet, given its type, the connection handle and a reader on its
    // payload, and reports what it finds to the receiver under that handle.
    bool analyzeAdminPacket(u32 type, i32 handle, PayloadReader& reader, CommonFacade& facade,
        AdminPacketReceiver& receiver) override;
};

} // namespace Tavo
