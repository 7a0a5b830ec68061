#pragma once
// The replies the extended families of the older admin protocol add to the common ones:
// system-log parts 130, and packets 136 to 147. Not chosen for any device on its own.
#include "DeviceClient/AdminClientPacketAnalyzer.h"

namespace Tavo {

// Stateless: analyze on the dispatcher thread, builders under the facade's work-packet lock.
class ExtendedAdminClientPacketAnalyzer : public AdminClientPacketAnalyzer {
public:
    ~ExtendedAdminClientPacketAnalyzer() override;

protected:
    ExtendedAdminClientPacketAnalyzer();

    // 137 reaches onReceive137 only when its length equals the u32 at payload offset 4; the
    // repository then reads bytes 12-15, so such a packet needs 16 bytes. Any other length is
    // onReceive138(1).
    bool analyzeAdminPacket(u32 type, i32 handle, PayloadReader& reader, CommonFacade& facade,
        AdminPacketReceiver& receiver) override;
};

} // namespace Tavo
