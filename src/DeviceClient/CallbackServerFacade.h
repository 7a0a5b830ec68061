#pragma once
// The server facade recorders connect back to in order to deliver events: it accepts every login
// and turns each event into a 340-byte record that its subclass queues.
#include "DeviceClient/CallbackServerPacketAnalyzer.h"
#include "DeviceClient/EVENT_INFO_COMMON.h"
#include "Quarn/Ostrel/ServerFacade.h"

namespace Tavo {

class ZelEvent;

// Thread-safe as ServerFacade: the event operations run on the dispatcher thread.
class CallbackServerFacade : public ServerFacade {
public:
    CallbackServerFacade(i32 maxChannels, i32 port, Dispatcher* dispatcher, i32 idleTimeout);
    ~CallbackServerFacade() override;

    ServerSessionAnalyzer* packetAnalyzer() override;
    // 3 for every user name and password.
    i32 checkLogin(i32 handle, LoginCredentials& credentials) override;
    void onSessionConnected(i32 handle) override;
    void onSessionClosed(i32 handle, i32 reason, i32 userData) override;

    // An archived event: builds its record and queues it.
    virtual void onDeviceEvent(i32 handle, const ZelEvent& event, const ZelString& name,
        const ZelString& address, const u8 (&extra)[6]);
    virtual void queueEvent(i32 handle, const EVENT_INFO_COMMON* record) = 0;
    virtual void onReceive5202(i32 handle, ZelArchive& archive);
    // The sender's dotted IPv4 text (the relay's report for a relayed session); empty when the
    // handle is gone.
    virtual ZelString peerAddressText(i32 handle);

    // The record of an archived event (the address cut to the field, the name to 63 bytes, the
    // text to 32 bytes, each at a character boundary).
    static EVENT_INFO_COMMON recordFromEvent(
        const ZelEvent& event, const ZelString& name, const ZelString& address, const u8 (&extra)[6]);

private:
    CallbackServerPacketAnalyzer _analyzer;
};

} // namespace Tavo
