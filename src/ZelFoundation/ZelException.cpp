#include "ZelFoundation/ZelException.h"

#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelStream.h"

#include <cstdint>

namespace Tavo {

ZelException::ZelException(const ZelString& message, i32 code, void* data)
    : _message(message)
    , _code(code)
    , _data(data)
{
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
