#pragma once
// The device name service as the connector uses it: one bounded lookup of a site's address.
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTypes.h"
#include <atomic>

namespace Tavo::Kestrom {

// Thread-safe: each query stands alone.
class NameServicePort {
public:
    virtual ~NameServicePort();
    // 0 when found, with address (network order) and ports set; any other value is a failure.
    // Gives up soon after *cancel becomes true, except while the system's resolver looks the
    // server's name up: a caller may abandon the call, so it keeps nothing of the port in use.
    virtual i32 query(const ZelString& serverHost, i32 serverPort, const ZelString& name, u32& address,
        u16* ports, u32 portCount, const std::atomic<bool>* cancel)
        = 0;
};

} // namespace Tavo::Kestrom
