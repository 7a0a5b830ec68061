#pragma once
// The numbers with which a session ends, and how a failure code becomes one. Socket failures
// arrive as Winsock codes; the framework's own reasons pass unchanged.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

class DisconnectReason {
public:
    static constexpr i32 Unknown = 0;
    static constexpr i32 ClosedLocally = 1;
    // Refused by the server, or lost while the client waited for the hello reply.
    static constexpr i32 Refused = 2;
    static constexpr i32 Unsupported = 3;
    static constexpr i32 BadHelloOrLogin = 4;
    static constexpr i32 ConnectionRefused = 10;
    static constexpr i32 NetworkDown = 11;
    static constexpr i32 NetworkUnreachable = 12;
    static constexpr i32 TimedOut = 13;
    static constexpr i32 ConnectionReset = 14;
    static constexpr i32 HostDown = 15;
    static constexpr i32 NoRoute = 16;
    static constexpr i32 ConnectionAborted = 17;
    static constexpr i32 SocketClosed = 20;
    static constexpr i32 PortInUse = 26;
    static constexpr i32 SecureFailed = 27;
    static constexpr i32 NetworkIdle = 28;
    static constexpr i32 HostIdle = 29;
    static constexpr i32 WaitFailed = 31;

    // The reason kept for a code given to Session::errorOccurred; 0 for any code without a row.
    static i32 fromCode(i32 code);
};

} // namespace Tavo
