#pragma once
// Base of every failure the libraries throw. Thrown by value, caught by reference. Each one
// keeps the call stack where it was made, so that a crash report can show where it was thrown.
#include "ZelFoundation/ZelString.h"

namespace Tavo {

class ZelException : public ZelObject {
public:
    ZelException();
    // message names the operation that failed; code tells the causes within it apart; data
    // points at a subclass's detail record inside the exception itself.
    ZelException(const ZelString& message, i32 code = 0, void* data = nullptr);
    ZelException(const ZelException&) = default;
    ZelException& operator=(const ZelException&) = default;
    ~ZelException() override;

    const ZelString& message() const { return _message; }
    i32 code() const { return _code; }
    void* data() const { return _data; }

    static constexpr int kThrowStackFrames = 20;
    // Return addresses of the calls that made the exception, innermost first (the constructors
    // themselves left out as far as they can be told apart).
    void* const* throwStack() const { return _throwStack; }
    int throwStackDepth() const { return _throwStackDepth; }

    // Both forms carry the message and the code only.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    // Stream form: the message's stream form, then code as u32.
    void writeTo(ZelStream& stream) const override;
    void readFrom(ZelStream& stream) override;
    // "message", code, 0xdata
    ZelString toString() const override;

protected:
    ZelString _message;
    i32 _code = 0;
    void* _data = nullptr;

private:
    void captureThrowStack();

    void* _throwStack[kThrowStackFrames] = {};
    int _throwStackDepth = 0;
};

} // namespace Tavo
