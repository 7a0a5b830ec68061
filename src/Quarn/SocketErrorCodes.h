#pragma once
// The socket error codes the network framework reports. Failures travel as the codes of the
// original platform's socket library, so the disconnect reasons and their texts stay as they
// are; this table is the only place that knows the native errno values.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

namespace SocketError {
constexpr i32 Interrupted = 10004;
constexpr i32 BadAddress = 10014;
constexpr i32 InvalidArgument = 10022;
constexpr i32 TooManyOpenSockets = 10024;
constexpr i32 WouldBlock = 10035; // also a non-blocking connect in progress
constexpr i32 AlreadyInProgress = 10037;
constexpr i32 NotSocket = 10038;
constexpr i32 DestinationRequired = 10039;
constexpr i32 MessageTooLong = 10040;
constexpr i32 ProtocolOptionUnknown = 10042;
constexpr i32 ProtocolUnsupported = 10043;
constexpr i32 OperationUnsupported = 10045;
constexpr i32 FamilyUnsupported = 10047;
constexpr i32 AddressInUse = 10048;
constexpr i32 AddressNotAvailable = 10049;
constexpr i32 NetworkDown = 10050;
constexpr i32 NetworkUnreachable = 10051;
constexpr i32 NetworkReset = 10052;
constexpr i32 ConnectionAborted = 10053;
constexpr i32 ConnectionReset = 10054;
constexpr i32 NoBufferSpace = 10055;
constexpr i32 AlreadyConnected = 10056;
constexpr i32 NotConnected = 10057;
constexpr i32 Shutdown = 10058;
constexpr i32 TimedOut = 10060;
constexpr i32 ConnectionRefused = 10061;
constexpr i32 HostDown = 10064;
constexpr i32 HostUnreachable = 10065;
constexpr i32 AccessDenied = 10013;
// An errno without a row of its own: a failed system call that maps to no reason.
constexpr i32 SystemCallFailure = 10107;
// A host-name lookup that may succeed when tried again.
constexpr i32 TryAgain = 11002;
} // namespace SocketError

// The socket code for a native errno value (0 stays 0).
i32 socketErrorFromErrno(int nativeError);

// A native errno value that describes a socket code, for its message text; 0 when none does.
int errnoFromSocketError(i32 code);

} // namespace Tavo
