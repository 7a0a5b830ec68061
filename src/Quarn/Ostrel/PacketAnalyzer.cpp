/*
 * Default builders: each returns false without touching the packet, so a dialect overrides only
 * the packets it supports; analyze stays pure virtual.
 */
#include "Quarn/Ostrel/PacketAnalyzer.h"

namespace Tavo {

PacketAnalyzer::~PacketAnalyzer() = default;

bool PacketAnalyzer::buildEchoReply(Packet&, u32)
{
    return false;
}

bool PacketAnalyzer::buildEchoRequest(Packet&, u32)
{
    return false;
}

bool PacketAnalyzer::buildObject(Packet&, const ZelObject*)
{
    return false;
}

bool PacketAnalyzer::buildTimeSyncReply(Packet&, const TimeSyncRecord&)
{
    return false;
}

bool PacketAnalyzer::buildTimeSyncRequest(Packet&)
{
    return false;
}

bool PacketAnalyzer::buildTimeSyncStart(Packet&)
{
    return false;
}

} // namespace Tavo
