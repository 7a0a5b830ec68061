/*
 * Builds the exceptions for failed socket calls and their message texts. A code goes back to a
 * native errno through the shared table so that the system's message can describe it. fromErrno
 * goes the other way: it maps an errno to its code but keeps that errno's own text and value.
 */
#include "Quarn/SocketException.h"

#include "Quarn/SocketErrorCodes.h"

#include <cstring>
#include <string>

namespace Tavo {

ZelString systemErrorText(int nativeError)
{
    char buffer[256] = {};
    // The GNU form returns the text, which may or may not live in buffer.
    const char* text = strerror_r(nativeError, buffer, sizeof buffer);
    return ZelString(text != nullptr ? text : "");
}

namespace {

ZelString textForCode(i32 code)
{
    int nativeError = errnoFromSocketError(code);
    if (nativeError != 0)
        return systemErrorText(nativeError);
    // A code with no errno row gets a generic text. For example, SystemCallFailure gives "Unknown
    // error 10107".
    return ZelString::formatted(u"Unknown error %d", code);
}

} // namespace

SocketException::SocketException(i32 code, const char* text)
    : SocketException(code, text, "SocketException")
{
}

SocketException::SocketException(i32 code, const char* text, const char* operation)
    : ZelException(ZelString(operation), code)
    , _text(text != nullptr ? ZelString(text) : textForCode(code))
    , _nativeError(errnoFromSocketError(code))
{
}

SocketException::~SocketException() = default;

SocketException SocketException::fromErrno(int nativeError, const char* operation)
{
    // A non-null text skips textForCode. Text and errno are then overwritten, because an unmapped
    // errno becomes SystemCallFailure, whose reverse lookup would give 0 and lose the real value.
    SocketException e(socketErrorFromErrno(nativeError), "", operation);
    e._text = systemErrorText(nativeError);
    e._nativeError = nativeError;
    return e;
}

ZelString SocketException::toString() const
{
    return ZelString::formatted(u"\"%@ - %@\", %d", _message, _text, _code);
}

} // namespace Tavo
