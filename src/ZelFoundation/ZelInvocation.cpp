#include "ZelFoundation/ZelInvocation.h"

#include "ZelFoundation/ZelException.h"

#include <type_traits>
#include <vector>

namespace Tavo {

namespace {

constexpr u32 argumentCapacity = 32;

// A number argument's text: read with the archive's reader for its type, a float shown as a
// double.
template <class T>
ZelString numberText(ZelArchive& archive, u8 key, bool (ZelArchive::*read)(u8, T&), const char16_t* format)
{
    using Shown = std::conditional_t<std::is_floating_point_v<T>, double, T>;
    T v = 0;
    (archive.*read)(key, v);
    return ZelString::formatted(format, static_cast<Shown>(v));
}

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
    case ZelArchive::INT8:
        return numberText(archive, key, &ZelArchive::readInt8, u"%d");
    case ZelArchive::INT16:
        return numberText(archive, key, &ZelArchive::readInt16, u"%d");
    case ZelArchive::INT32:
        return numberText(archive, key, &ZelArchive::readInt32, u"%d");
    case ZelArchive::UINT8:
        return numberText(archive, key, &ZelArchive::readUInt8, u"%u");
    case ZelArchive::UINT16:
        return numberText(archive, key, &ZelArchive::readUInt16, u"%u");
    case ZelArchive::UINT32:
        return numberText(archive, key, &ZelArchive::readUInt32, u"%u");
    case ZelArchive::INT64:
        return numberText(archive, key, &ZelArchive::readInt64, u"%lld");
    case ZelArchive::UINT64:
        return numberText(archive, key, &ZelArchive::readUInt64, u"%llu");
    case ZelArchive::FLOAT32:
        return numberText(archive, key, &ZelArchive::readFloat32, u"%g");
    case ZelArchive::FLOAT64:
        return numberText(archive, key, &ZelArchive::readFloat64, u"%g");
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
