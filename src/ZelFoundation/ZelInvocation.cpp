#include "ZelFoundation/ZelInvocation.h"

#include "ZelFoundation/ZelException.h"

#include <vector>

namespace Tavo {

namespace {

constexpr u32 argumentCapacity = 32;

// One argument's text, by its item type.
ZelString argumentText(ZelArchive& archive, u8 key, u8 type)
{
    switch (type) {
    case ZelArchive::PATH:
        return ZelString(u"[object]");
    case ZelArchive::BOOL: {
        bool v = false;
        archive.readBool(key, v);
        return ZelString(v ? u"true" : u"false");
    }
    case ZelArchive::INT8: {
        i8 v = 0;
        archive.readInt8(key, v);
        return ZelString::formatted(u"%d", v);
    }
    case ZelArchive::INT16: {
        i16 v = 0;
        archive.readInt16(key, v);
        return ZelString::formatted(u"%d", v);
    }
    case ZelArchive::INT32: {
        i32 v = 0;
        archive.readInt32(key, v);
        return ZelString::formatted(u"%d", v);
    }
    case ZelArchive::UINT8: {
        u8 v = 0;
        archive.readUInt8(key, v);
        return ZelString::formatted(u"%u", v);
    }
    case ZelArchive::UINT16: {
        u16 v = 0;
        archive.readUInt16(key, v);
        return ZelString::formatted(u"%u", v);
    }
    case ZelArchive::UINT32: {
        u32 v = 0;
        archive.readUInt32(key, v);
        return ZelString::formatted(u"%u", v);
    }
    case ZelArchive::INT64: {
        i64 v = 0;
        archive.readInt64(key, v);
        return ZelString::formatted(u"%lld", v);
    }
    case ZelArchive::UINT64: {
        u64 v = 0;
        archive.readUInt64(key, v);
        return ZelString::formatted(u"%llu", v);
    }
    case ZelArchive::FLOAT32: {
        float v = 0;
        archive.readFloat32(key, v);
        return ZelString::formatted(u"%g", static_cast<double>(v));
    }
    case ZelArchive::FLOAT64: {
        double v = 0;
        archive.readFloat64(key, v);
        return ZelString::formatted(u"%g", v);
    }
    case ZelArchive::BINARY:
        return ZelString(u"[binary]");
    default:
        // Types beyond the format's do not get past attach; print nothing for them anyway.
        return ZelString();
    }
}

} // namespace

ZelInvocation::ZelInvocation()
    : _argumentStream(argumentCapacity, true, 0)
{
    _arguments.attach(_argumentStream, true);
}

ZelInvocation::ZelInvocation(const ZelInvocation& other)
    : ZelObject(other)
    , _target(other._target)
    , _selector(other._selector)
    , _argumentStream(other._argumentStream)
{
    attachArguments();
}

ZelInvocation& ZelInvocation::operator=(const ZelInvocation& other)
{
    if (this == &other)
        return *this;
    _target = other._target;
    _selector = other._selector;
    _argumentStream.copyFrom(other._argumentStream);
    attachArguments();
    return *this;
}

ZelInvocation::~ZelInvocation() = default;

void ZelInvocation::fitArgumentBuffer()
{
    // An archive over a memory stream reads up to the buffer's capacity: bytes from outside must
    // fill their buffer exactly, so that no stale bytes behind them count as part of the archive.
    const u32 size = _argumentStream.size();
    if (_argumentStream.capacity() == size)
        return;
    if (size == 0) {
        _argumentStream.freeBuffer();
        return;
    }
    const std::vector<u8> bytes(_argumentStream.buffer(), _argumentStream.buffer() + size);
    _argumentStream.init(size, true, 0);
    _argumentStream.write(bytes.data(), size);
}

void ZelInvocation::attachArguments()
{
    _argumentStream.seek(0);
    _arguments.attach(_argumentStream, false);
}

void ZelInvocation::emptyArguments()
{
    // Keeps the invocation usable after bytes that were not an archive.
    _argumentStream.init(argumentCapacity, true, 0);
    _arguments.attach(_argumentStream, true);
}

void ZelInvocation::writeTo(ZelArchive& archive) const
{
    archive.writeObject(1, _target);
    archive.writeObject(2, _selector);
    archive.writeObject(3, _argumentStream);
}

void ZelInvocation::readFrom(ZelArchive& archive)
{
    _argumentStream.reset();
    try {
        archive.readObject(1, _target);
        archive.readObject(2, _selector);
        archive.readObject(3, _argumentStream);
        fitArgumentBuffer();
        attachArguments();
    } catch (...) {
        emptyArguments();
        throw;
    }
}

void ZelInvocation::writeTo(ZelStream& stream) const
{
    _target.writeTo(stream);
    _selector.writeTo(stream);
    _argumentStream.writeTo(stream);
}

void ZelInvocation::readFrom(ZelStream& stream)
{
    _argumentStream.reset();
    try {
        _target.readFrom(stream);
        _selector.readFrom(stream);
        _argumentStream.readFrom(stream);
        fitArgumentBuffer();
        attachArguments();
    } catch (...) {
        emptyArguments();
        throw;
    }
}

ZelString ZelInvocation::toString() const
{
    ZelString arguments;
    if (_argumentStream.isValid()) {
        // A private copy, so that the invocation's own stream and archive do not move.
        ZelMemoryStream bytes(_argumentStream);
        bytes.seek(0);
        try {
            ZelArchive archive;
            archive.attach(bytes, false);
            for (u32 key = 1; key <= 255; ++key) {
                u8 type = 0;
                if (!archive.hasItem(static_cast<u8>(key), &type))
                    break;
                ZelString text = argumentText(archive, static_cast<u8>(key), type);
                if (!arguments.isEmpty())
                    arguments += ZelString(u", ");
                arguments += text;
            }
        } catch (const ZelException&) {
            // A text form never fails: an argument that cannot be read ends the list.
        }
    }
    return ZelString::formatted(u"%@.%@(%@)", _target, _selector, arguments);
}

} // namespace Tavo
