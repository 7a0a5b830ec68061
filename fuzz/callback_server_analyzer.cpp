// What a recorder sends the callback server once logged in: event packets 99, 104 (and 2203),
// 139, archived events 5201 and 5202, and the client requests the server side decodes. Input: a
// selector byte choosing the packet type, then the payload. Every record must stay in its 340
// bytes with a valid kind and a terminated address.
#include "DeviceClient/CallbackServerFacade.h"
#include "Quarn/Packet.h"
#include "ZelFoundation/ZelException.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace Tavo;

namespace {

class FuzzCallbackFacade : public CallbackServerFacade {
public:
    FuzzCallbackFacade()
        : CallbackServerFacade(1, 0, nullptr, 30000)
    {
    }
    ~FuzzCallbackFacade() override { close(); }

    const ZelProductInfo* ownProductInfo() override { return nullptr; }
    const ServerNetworkInfo* serverNetworkInfo() override { return nullptr; }
    ZelString peerAddressText(i32) override { return u"255.255.255.255"; }
    void queueEvent(i32, const EVENT_INFO_COMMON* record) override
    {
        if (record->kind > 2 || std::memchr(record->peerAddress, 0, sizeof record->peerAddress) == nullptr)
            std::abort();
    }
};

const u16 kTypes[] = {99, 104, 139, 2203, 5201, 5202, 26, 128, 264, 292, 295, 297, 310, 312, 318, 320, 1203};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    static FuzzCallbackFacade facade;
    Packet packet;
    packet.begin(kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])], Packet::PTYPE_NEW);
    if (size > 1)
        packet.writeBytes(data + 1, static_cast<u32>(size - 1));
    packet.finish(false);
    try {
        facade.packetAnalyzer()->analyze(1000, packet, facade);
    } catch (const ZelException&) {
        // A malformed packet: the session would end here.
    }
    return 0;
}
