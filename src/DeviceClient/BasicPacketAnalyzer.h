#pragma once
// The base of every analyzer of the protocol, over the framework's interface of its side
// (ClientSessionAnalyzer or ServerSessionAnalyzer): echo, time synchronisation and the archived
// object in both directions. A subclass handles its own packets first and hands every other one
// to analyze here, which remaps the type and ends in the facade's onUnhandledPacket.
#include "DeviceClient/CommonPacketCodec.h"

namespace Tavo {

// Stateless: analyze on the dispatcher thread, builders under the facade's work-packet lock.
template <class Interface> class BasicPacketAnalyzer : public Interface {
public:
    bool analyze(i32 handle, Packet& packet, CommonFacade& facade) override
    {
        return CommonPacketCodec::analyze(handle, packet, facade);
    }
    bool buildEchoReply(Packet& packet, u32 value) override
    {
        return CommonPacketCodec::buildEchoReply(packet, value);
    }
    bool buildEchoRequest(Packet& packet, u32 value) override
    {
        return CommonPacketCodec::buildEchoRequest(packet, value);
    }
    bool buildObject(Packet& packet, const ZelObject* object) override
    {
        return CommonPacketCodec::buildObject(packet, object);
    }
    bool buildTimeSyncReply(Packet& packet, const TimeSyncRecord& record) override
    {
        return CommonPacketCodec::buildTimeSyncReply(packet, record);
    }
    bool buildTimeSyncRequest(Packet& packet) override
    {
        return CommonPacketCodec::buildTimeSyncRequest(packet);
    }
    bool buildTimeSyncStart(Packet& packet) override { return CommonPacketCodec::buildTimeSyncStart(packet); }
};

} // namespace Tavo
