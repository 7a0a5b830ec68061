#pragma once
// The older admin protocol of product type 20: the default family with packets 280 and 281.
#include "DeviceClient/DefaultAdminClientPacketAnalyzer.h"

namespace Tavo {

// Stateless: analyze on the dispatcher thread, builders under the facade's work-packet lock.
class Type20AdminClientPacketAnalyzer : public DefaultAdminClientPacketAnalyzer {
public:
    Type20AdminClientPacketAnalyzer();
    ~Type20AdminClientPacketAnalyzer() override;

    bool buildPacket280(Packet& packet) override;

protected:
    // 281: u32 count, then count records of 111 bytes, which must all be present.
    bool analyzeAdminPacket(u32 type, i32 handle, PayloadReader& reader, CommonFacade& facade,
        AdminPacketReceiver& receiver) override;
};

} // namespace Tavo
