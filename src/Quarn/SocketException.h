#pragma once
// A failed socket call: the message names the operation, the code is the socket error code
// (SocketErrorCodes.h), and the text says what went wrong in words.
#include "ZelFoundation/ZelException.h"

namespace Tavo {

class SocketException : public ZelException {
public:
    // text null: the system's message for the code. The message is "SocketException".
    SocketException(i32 code, const char* text);
    SocketException(i32 code, const char* text, const char* operation);
    SocketException(const SocketException&) = default;
    SocketException& operator=(const SocketException&) = default;
    ~SocketException() override;

    // The failure of operation with the native errno value nativeError, its code mapped.
    static SocketException fromErrno(int nativeError, const char* operation);

    const ZelString& text() const { return _text; }
    // The native errno value behind the code, 0 when not known.
    int nativeError() const { return _nativeError; }

    // "operation - text", code
    ZelString toString() const override;

private:
    ZelString _text;
    int _nativeError = 0;
};

// The system's message for a native errno value.
ZelString systemErrorText(int nativeError);

} // namespace Tavo
