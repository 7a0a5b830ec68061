#pragma once
// Where the bytes of a name-service reply come from: the query's socket in service, anything
// else in tests.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

class NameServiceByteSource {
public:
    virtual ~NameServiceByteSource() = default;
    // Up to count bytes into buffer, waiting at most timeoutMs for the first of them: the count
    // received (> 0), 0 when the peer has closed, -1 when nothing arrived in time or the wait was
    // cancelled. A failing socket throws SocketException.
    virtual i32 receive(u8* buffer, u32 count, u32 timeoutMs) = 0;
};

} // namespace Tavo
