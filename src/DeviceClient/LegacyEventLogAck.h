#pragma once
// The acknowledgement a legacy recorder expects after each part of a multi-part event log: the
// family's part acknowledgement, except that a recorder announcing product type 1 gets the
// "done" acknowledgement 26, and only that, after the last part.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

class AdminClientPacketAnalyzer;
class Packet;

// False when the family has no such acknowledgement (the packet is then untouched).
bool buildLegacyEventLogAck(
    AdminClientPacketAnalyzer& analyzer, Packet& packet, i32 announcedType, bool lastPart);

} // namespace Tavo
