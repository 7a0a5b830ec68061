/*
 * Translates failure codes into the reasons a session keeps when it ends.
 */
#include "Quarn/Ostrel/DisconnectReason.h"

namespace Tavo {

i32 DisconnectReason::fromCode(i32 code)
{
    // Six framework reasons pass unchanged and Winsock codes map to their rows, e.g. 10054 to
    // ConnectionReset (14). Any other code becomes Unknown (0), including 3, 4 and 27.
    switch (code) {
    case ClosedLocally:
    case Refused:
    case PortInUse:
    case NetworkIdle:
    case HostIdle:
    case WaitFailed:
        return code;
    case 10038:
        return SocketClosed;
    case 10049:
    case 10065:
        return NoRoute;
    case 10050:
        return NetworkDown;
    case 10051:
        return NetworkUnreachable;
    case 10053:
        return ConnectionAborted;
    case 10054:
        return ConnectionReset;
    case 10060:
        return TimedOut;
    case 10061:
        return ConnectionRefused;
    case 10064:
        return HostDown;
    default:
        return Unknown;
    }
}

} // namespace Tavo
