#pragma once
// What every analyzer of the protocol shares, whichever side it serves: the type remapping each
// analyze applies first, the decoding of echo, time synchronisation and the archived object, and
// their builders (header kind 2, no padding).
#include "Quarn/Ostrel/TimeSyncRecord.h"

namespace Tavo {

class CommonFacade;
class Packet;
class ZelObject;

class CommonPacketCodec {
public:
    // 24, 2152, 2202 → 16; 29 → 105; 2151, 2201 → 15; 2203 → 104; any other type as it is.
    static u32 remappedType(u32 type);

    // Packets 21, 22, 111, 112, 120 and 5200 go to the facade's matching operation, every other
    // one (the packet unchanged) to onUnhandledPacket. A short payload or a malformed archive
    // throws; the session then ends.
    static bool analyze(i32 handle, Packet& packet, CommonFacade& facade);

    static bool buildEchoReply(Packet& packet, u32 value);
    static bool buildEchoRequest(Packet& packet, u32 value);
    // Item 1 of an archive at the payload; false for no object.
    static bool buildObject(Packet& packet, const ZelObject* object);
    static bool buildTimeSyncReply(Packet& packet, const TimeSyncRecord& record);
    static bool buildTimeSyncRequest(Packet& packet);
    static bool buildTimeSyncStart(Packet& packet);
};

} // namespace Tavo
