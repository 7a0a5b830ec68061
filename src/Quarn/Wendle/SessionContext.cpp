/*
 * Default binding support: binding is always 0 here, and asyncSendOn ignores the binding it is
 * given and simply forwards to asyncSend.
 */
#include "Quarn/Wendle/SessionContext.h"

namespace Tavo {

SessionContext::~SessionContext() = default;

u64 SessionContext::binding() const
{
    return 0;
}

bool SessionContext::asyncSendOn(u64, Packet& packet, i32 selector, i32 type, bool copy)
{
    return asyncSend(packet, selector, type, copy);
}

} // namespace Tavo
