#include "DeviceClient/LegacyEventLogAck.h"

#include "DeviceClient/AdminClientPacketAnalyzer.h"

namespace Tavo {

bool buildLegacyEventLogAck(
    AdminClientPacketAnalyzer& analyzer, Packet& packet, i32 announcedType, bool lastPart)
{
    // Goes by the announced type, not by the log's format: no log format of type 1 is the one
    // whose last part would otherwise be told apart.
    if (announcedType == 1 && lastPart)
        return analyzer.buildEventLogDoneAck(packet);
    return analyzer.buildEventLogPartAck(packet);
}

} // namespace Tavo
