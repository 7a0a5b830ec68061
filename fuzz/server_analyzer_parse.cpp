// What a peer sends a server session before its login (hello, version answer, both logins) and
// the client requests the server analyzer decodes after it. Input: a selector byte (0 hello,
// 1 version answer, 2 legacy login, 3 hashed legacy login, 4 login, else analyze with the type in
// the next two bytes), then the payload.
#include "DeviceClient/ServerPacketAnalyzer.h"
#include "Quarn/Ostrel/LoginCredentials.h"
#include "Quarn/Ostrel/ServerFacade.h"
#include "Quarn/Packet.h"
#include "ZelFoundation/ZelException.h"

#include <cstdint>
#include <cstring>

using namespace Tavo;

namespace {

class FuzzServerFacade : public ServerFacade {
public:
    FuzzServerFacade()
        : ServerFacade(1, 0, nullptr, 30000)
    {
    }
    ~FuzzServerFacade() override { close(); }

    void onSessionConnected(i32) override { }
    void onSessionClosed(i32, i32, i32) override { }
    ServerSessionAnalyzer* packetAnalyzer() override { return nullptr; }
    const ZelProductInfo* ownProductInfo() override { return nullptr; }
    const ServerNetworkInfo* serverNetworkInfo() override { return nullptr; }
    bool acceptsUpgradeEnd() override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    static ServerPacketAnalyzer analyzer(VersionInfo(6, 1, u"0100", 0));
    static FuzzServerFacade facade;
    const u8 selector = data[0];
    u16 type = selector;
    std::size_t skip = 1;
    if (selector > 4) {
        if (size < 3)
            return 0;
        type = static_cast<u16>(data[1] | data[2] << 8);
        skip = 3;
    }
    Packet packet;
    packet.begin(type, Packet::PTYPE_NEW);
    if (size > skip)
        packet.writeBytes(data + skip, static_cast<u32>(size - skip));
    packet.finish(false);
    try {
        VersionInfo version;
        LoginCredentials credentials;
        u32 value = 0;
        switch (selector) {
        case 0:
            analyzer.parseHello(version, packet);
            break;
        case 1:
            analyzer.parseU32(value, packet);
            break;
        case 2:
        case 3:
            analyzer.parseLegacyLogin(credentials, packet, selector == 3);
            break;
        case 4:
            analyzer.parseLogin(credentials, packet);
            break;
        default:
            analyzer.analyze(1000, packet, facade);
            break;
        }
        if (std::strlen(credentials.user()) > LoginCredentials::USER_BYTES)
            __builtin_trap();
    } catch (const ZelException&) {
        // A malformed packet: the session would end here.
    }
    return 0;
}
