#include "Quarn/SocketErrorCodes.h"

#include <cerrno>
#include <iterator>

namespace Tavo {

namespace {

struct ErrnoRow {
    int nativeError;
    i32 code;
};

// The first row of a code also names the errno whose text describes it.
constexpr ErrnoRow kRows[] = {
    {EINTR, SocketError::Interrupted},
    {EACCES, SocketError::AccessDenied},
    // A connect refused by a local firewall rule.
    {EPERM, SocketError::AccessDenied},
    {EFAULT, SocketError::BadAddress},
    {EINVAL, SocketError::InvalidArgument},
    {EMFILE, SocketError::TooManyOpenSockets},
    {EAGAIN, SocketError::WouldBlock},
    {EWOULDBLOCK, SocketError::WouldBlock},
    {EINPROGRESS, SocketError::WouldBlock},
    {EALREADY, SocketError::AlreadyInProgress},
    {ENOTSOCK, SocketError::NotSocket},
    {EBADF, SocketError::NotSocket},
    {EDESTADDRREQ, SocketError::DestinationRequired},
    {EMSGSIZE, SocketError::MessageTooLong},
    {ENOPROTOOPT, SocketError::ProtocolOptionUnknown},
    {EPROTONOSUPPORT, SocketError::ProtocolUnsupported},
    {EOPNOTSUPP, SocketError::OperationUnsupported},
    {EAFNOSUPPORT, SocketError::FamilyUnsupported},
    {EADDRINUSE, SocketError::AddressInUse},
    {EADDRNOTAVAIL, SocketError::AddressNotAvailable},
    {ENETDOWN, SocketError::NetworkDown},
    {ENETUNREACH, SocketError::NetworkUnreachable},
    {ENETRESET, SocketError::NetworkReset},
    {ECONNABORTED, SocketError::ConnectionAborted},
    {ECONNRESET, SocketError::ConnectionReset},
    // A send after the peer reset or closed: the original platform reports a reset there.
    {EPIPE, SocketError::ConnectionReset},
    {ENOBUFS, SocketError::NoBufferSpace},
    {ENOMEM, SocketError::NoBufferSpace},
    {EISCONN, SocketError::AlreadyConnected},
    {ENOTCONN, SocketError::NotConnected},
    {ESHUTDOWN, SocketError::Shutdown},
    {ETIMEDOUT, SocketError::TimedOut},
    {ECONNREFUSED, SocketError::ConnectionRefused},
    {EHOSTDOWN, SocketError::HostDown},
    {EHOSTUNREACH, SocketError::HostUnreachable},
};

} // namespace

i32 socketErrorFromErrno(int nativeError)
{
    if (nativeError == 0)
        return 0;
    for (const ErrnoRow& row : kRows) {
        if (row.nativeError == nativeError)
            return row.code;
    }
    // Never pass a raw errno on: small values would read as the framework's own reasons.
    return SocketError::SystemCallFailure;
}

int errnoFromSocketError(i32 code)
{
    for (const ErrnoRow& row : kRows) {
        if (row.code == code)
            return row.nativeError;
    }
    return 0;
}

} // namespace Tavo
