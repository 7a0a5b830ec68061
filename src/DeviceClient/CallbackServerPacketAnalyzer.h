#pragma once
// The server analyzer of the callback server: the recorders' event packets (99, 104 and 2203,
// 139, 5201, 5202) become event records or archived events for the callback facade; every other
// packet is a client request of the server analyzer.
#include "DeviceClient/EVENT_INFO_COMMON.h"
#include "DeviceClient/ServerPacketAnalyzer.h"

namespace Tavo {

class CallbackServerFacade;

// Stateless: analyze on the callback dispatcher thread.
class CallbackServerPacketAnalyzer : public ServerPacketAnalyzer {
public:
    CallbackServerPacketAnalyzer();
    ~CallbackServerPacketAnalyzer() override;

    // An event packet shorter than 120 bytes, or a 5201 whose extra bytes are not exactly 6,
    // throws; the session then ends. Longer payloads than a layout reads are cut to it.
    bool analyze(i32 handle, Packet& packet, CommonFacade& facade) override;

    // Packet 3 with 2 when flags AND 3 is not 0, else 0.
    virtual bool buildCallbackLoginReply(Packet& packet, u32 flags);

    // The record a device event packet of type (104, 139 or 99) maps to, without its sender's
    // address. MalformedPacketException for a payload shorter than 120 bytes.
    static EVENT_INFO_COMMON recordFromDevicePacket(u32 type, const u8* payload, u32 length);

private:
    bool analyzeEvent(u32 type, i32 handle, Packet& packet, CallbackServerFacade& facade);
};

} // namespace Tavo
