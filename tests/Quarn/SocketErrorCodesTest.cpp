// The errno table: every socket failure must reach the disconnect-reason mapping as the code the
// reasons were written for, never as a raw errno.
#include "Quarn/SocketErrorCodes.h"
#include "Quarn/SocketException.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace Tavo;

namespace {

struct ErrnoCase {
    int nativeError;
    i32 code;
};

TEST(SocketErrorCodes, NativeErrorsMapToTheSocketCodes)
{
    const ErrnoCase cases[] = {
        {0, 0},
        {ECONNREFUSED, 10061},
        {ENETDOWN, 10050},
        {ENETUNREACH, 10051},
        {ETIMEDOUT, 10060},
        {ECONNRESET, 10054},
        {EPIPE, 10054}, // a send after the peer went away reads as a reset
        {EHOSTDOWN, 10064},
        {EHOSTUNREACH, 10065},
        {EADDRNOTAVAIL, 10049},
        {ECONNABORTED, 10053},
        {ENOTSOCK, 10038},
        {EBADF, 10038},
        {EAGAIN, 10035},
        {EINPROGRESS, 10035}, // a non-blocking connect under way: wait, not an error
        {EALREADY, 10037},
        {EADDRINUSE, 10048},
        {ENOTCONN, 10057},
        {ESHUTDOWN, 10058},
        {EACCES, 10013},
        {EPERM, 10013},
        {ENOBUFS, 10055},
        {ENOMEM, 10055},
        {EMFILE, 10024},
        {EINVAL, 10022},
        {EINTR, 10004},
        // errno values without a row, among them those that equal a framework reason (2, 28,
        // 29, 31) and would otherwise pass the reason mapping unchanged.
        {ENOENT, 10107},
        {ENOSPC, 10107},
        {ESPIPE, 10107},
        {EMLINK, 10107},
        {ETXTBSY, 10107},
    };
    for (const ErrnoCase& c : cases)
        EXPECT_EQ(socketErrorFromErrno(c.nativeError), c.code) << "errno " << c.nativeError;
}

TEST(SocketErrorCodes, ACodeNamesAnErrnoForItsText)
{
    EXPECT_EQ(errnoFromSocketError(10061), ECONNREFUSED);
    EXPECT_EQ(errnoFromSocketError(10054), ECONNRESET);
    EXPECT_EQ(errnoFromSocketError(12345), 0);
}

TEST(SocketException, CarriesOperationCodeAndText)
{
    SocketException e = SocketException::fromErrno(ECONNREFUSED, "SocketChannel::implConnect");
    EXPECT_EQ(e.message(), ZelString("SocketChannel::implConnect"));
    EXPECT_EQ(e.code(), 10061);
    EXPECT_EQ(e.nativeError(), ECONNREFUSED);
    EXPECT_EQ(e.text(), systemErrorText(ECONNREFUSED));
    EXPECT_EQ(e.toString(), ZelString::formatted(u"\"SocketChannel::implConnect - %@\", 10061", e.text()));

    SocketException given(0, "Socket is not bound yet", "ServerSocketChannel::accept:isBound");
    EXPECT_EQ(
        given.toString(), ZelString("\"ServerSocketChannel::accept:isBound - Socket is not bound yet\", 0"));

    SocketException plain(10054, nullptr);
    EXPECT_EQ(plain.message(), ZelString("SocketException"));
    EXPECT_EQ(plain.text(), systemErrorText(ECONNRESET));
}

} // namespace
