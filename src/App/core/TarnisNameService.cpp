/*
 * Answers a name-service lookup for the port interface by building a fresh TarnisQuerier for each
 * call, pointed at the given server, and passing back its result code.
 */
#include "App/core/TarnisNameService.h"
#include "App/core/TextHelpers.h"
#include "Quarn/TarnisQuerier.h"

namespace Tavo::Kestrom {

TarnisNameService::~TarnisNameService() = default;

i32 TarnisNameService::query(const ZelString& serverHost, i32 serverPort, const ZelString& name, u32& address,
    u16* ports, u32 portCount, const std::atomic<bool>* cancel)
{
    TarnisQuerier querier;
    querier.setCancelFlag(cancel);
    const std::string host = encodeUtf8Lenient(serverHost);
    // A server that cannot be set up yields NoConnection without any query.
    if (!querier.setServer(host.c_str(), static_cast<u16>(serverPort), Ipv4Octets {}))
        return TarnisQuerier::NoConnection;
    u32 secondValue = 0;
    const std::string text = encodeUtf8Lenient(name);
    return querier.query(text.c_str(), address, secondValue, ports, portCount, false);
}

} // namespace Tavo::Kestrom
