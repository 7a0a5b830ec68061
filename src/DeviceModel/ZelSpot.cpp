/*
 * Gives a recording position validity, a text form and archive and stream forms in the same field
 * order: identifier, time, sequence. It also gives a three-way ordering that falls back to
 * serial-number order on the sequence.
 */
#include "DeviceModel/ZelSpot.h"

#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelStream.h"

namespace Tavo {

ZelSpot::ZelSpot() = default;
ZelSpot::~ZelSpot() = default;

bool ZelSpot::isValid() const
{
    return _identifier != NONE && _time.isValid();
}

void ZelSpot::invalidate()
{
    _identifier = NONE;
    _time.setInvalid();
}

void ZelSpot::writeTo(ZelArchive& archive) const
{
    archive.writeUInt32(1, _identifier);
    archive.writeObject(2, _time);
    archive.writeUInt32(3, _sequence);
}

void ZelSpot::readFrom(ZelArchive& archive)
{
    archive.readUInt32(1, _identifier);
    archive.readObject(2, _time);
    archive.readUInt32(3, _sequence);
}

void ZelSpot::writeTo(ZelStream& stream) const
{
    stream.writeUInt32(_identifier);
    _time.writeTo(stream);
    stream.writeUInt32(_sequence);
}

void ZelSpot::readFrom(ZelStream& stream)
{
    _identifier = stream.readUInt32();
    _time.readFrom(stream);
    _sequence = stream.readUInt32();
}

ZelString ZelSpot::toString() const
{
    return ZelString::formatted(u"(%u) %@ %u", _identifier, _time, _sequence);
}

i32 compareSpots(const ZelSpot& left, const ZelSpot& right)
{
    // A smaller identifier or earlier time gives +1. Example: equal identifiers and times with
    // sequences 0xFFFFFFF0 and 5 give +1, because 5 - 0xFFFFFFF0 wraps to 21.
    if (left._identifier != right._identifier)
        return left._identifier < right._identifier ? 1 : -1;
    if (left._time.value() != right._time.value())
        return left._time.value() < right._time.value() ? 1 : -1;
    if (left._sequence == right._sequence)
        return 0;
    return compareSequenceNumbers(left._sequence, right._sequence);
}

i32 compareSequenceNumbers(u32 a, u32 b)
{
    if (a == b)
        return 0;
    // The ends are checked before the ring distance: a = 0 and b = 0x90000000 gives +1 although b
    // - a exceeds half the ring.
    if (a == 0 || b == 0xFFFFFFFFu)
        return 1;
    if (b == 0 || a == 0xFFFFFFFFu)
        return -1;
    const u32 d = b - a;
    // At exactly half the ring either order fits, so plain numeric order decides.
    if (d == 0x80000000u)
        return a < b ? 1 : -1;
    return d < 0x80000000u ? 1 : -1;
}

} // namespace Tavo
