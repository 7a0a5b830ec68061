#pragma once
// The codec of one protocol dialect as the sessions and facades see it: a builder for every
// packet the facade sends itself (false when the dialect lacks it; the packet is left alone)
// and analyze, which turns a received packet into calls of the facade's receive operations.
#include "Quarn/Ostrel/TimeSyncRecord.h"

namespace Tavo {

class CommonFacade;
class Packet;
class ZelObject;

// Analyzers hold no per-session state: analyze runs on the dispatcher thread, builders on the
// requesting thread under the facade's work-packet lock.
class PacketAnalyzer {
public:
    PacketAnalyzer() = default;
    PacketAnalyzer(const PacketAnalyzer&) = delete;
    PacketAnalyzer& operator=(const PacketAnalyzer&) = delete;
    virtual ~PacketAnalyzer();

    // False: the session stops reading. A malformed packet throws; the session then ends.
    virtual bool analyze(i32 handle, Packet& packet, CommonFacade& facade) = 0;
    virtual bool buildEchoReply(Packet& packet, u32 value);
    virtual bool buildEchoRequest(Packet& packet, u32 value);
    virtual bool buildObject(Packet& packet, const ZelObject* object);
    virtual bool buildTimeSyncReply(Packet& packet, const TimeSyncRecord& record);
    virtual bool buildTimeSyncRequest(Packet& packet);
    virtual bool buildTimeSyncStart(Packet& packet);
};

} // namespace Tavo
