#include "ZelFoundation/ZelException.h"

#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelStream.h"

#include <cstdint>
#include <execinfo.h>

namespace Tavo {

ZelException::ZelException()
{
    captureThrowStack();
}

ZelException::ZelException(const ZelString& message, i32 code, void* data)
    : _message(message)
    , _code(code)
    , _data(data)
{
    captureThrowStack();
}

// Only the return addresses: the stack is walked now, and turned into text only if a report is
// written. The C++ runtime's throw is left as it is.
[[gnu::noinline]] void ZelException::captureThrowStack()
{
    constexpr int skipped = 2; // this function and the constructor that called it
    void* frames[kThrowStackFrames + skipped];
    const int depth = backtrace(frames, kThrowStackFrames + skipped);
    _throwStackDepth = depth > skipped ? depth - skipped : 0;
    for (int i = 0; i < _throwStackDepth; ++i)
        _throwStack[i] = frames[i + skipped];
}

ZelException::~ZelException() { }

void ZelException::writeTo(ZelArchive& archive) const
{
    archive.writeObject(1, _message);
    archive.writeInt32(2, _code);
}

void ZelException::readFrom(ZelArchive& archive)
{
    archive.readObject(1, _message);
    archive.readInt32(2, _code);
}

void ZelException::writeTo(ZelStream& stream) const
{
    _message.writeTo(stream);
    stream.writeUInt32(static_cast<u32>(_code));
}

void ZelException::readFrom(ZelStream& stream)
{
    _message.readFrom(stream);
    _code = static_cast<i32>(stream.readUInt32());
}

ZelString ZelException::toString() const
{
    // The whole pointer value: it does not fit 32 bits here.
    return ZelString::formatted(
        u"\"%@\", %d, 0x%llx", _message, _code, static_cast<u64>(reinterpret_cast<std::uintptr_t>(_data)));
}

} // namespace Tavo
