#pragma once
// Base of every failure the libraries throw. Thrown by value, caught by reference.
#include "ZelFoundation/ZelString.h"

namespace Tavo {

class ZelException : public ZelObject {
public:
    ZelException() = default;
    // message names the operation that failed; code tells the causes within it apart; data
    // points at a subclass's detail record inside the exception itself.
    ZelException(const ZelString& message, i32 code = 0, void* data = nullptr);
    ZelException(const ZelException&) = default;
    ZelException& operator=(const ZelException&) = default;
    ~ZelException() override;

    const ZelString& message() const { return _message; }
    i32 code() const { return _code; }
    void* data() const { return _data; }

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
};

} // namespace Tavo
