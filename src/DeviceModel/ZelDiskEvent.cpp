/*
 * Adds two signed values to the base event and serialises them after the base's own items or
 * stream fields. In archive form they are INT32 under keys 22 and 23; in stream form they are u32
 * values, cast back to i32 on reading.
 */
#include "DeviceModel/ZelDiskEvent.h"

#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelStream.h"

namespace Tavo {

// Type 0 stands only until readFrom replaces it with the stored type.
ZelDiskEvent::ZelDiskEvent()
    : ZelEvent(0, NO_VALUE)
{
}

ZelDiskEvent::~ZelDiskEvent() = default;

ZelDiskEvent* ZelDiskEvent::copy() const
{
    return new ZelDiskEvent(*this);
}

void ZelDiskEvent::writeTo(ZelArchive& archive) const
{
    ZelEvent::writeTo(archive);
    archive.writeInt32(22, _tag22);
    archive.writeInt32(23, _tag23);
}

void ZelDiskEvent::readFrom(ZelArchive& archive)
{
    ZelEvent::readFrom(archive);
    archive.readInt32(22, _tag22);
    archive.readInt32(23, _tag23);
}

void ZelDiskEvent::writeTo(ZelStream& stream) const
{
    ZelEvent::writeTo(stream);
    // The cast keeps the two's-complement bit pattern, so the default -1 goes out as 0xFFFFFFFF
    // and comes back as -1.
    stream.writeUInt32(static_cast<u32>(_tag22));
    stream.writeUInt32(static_cast<u32>(_tag23));
}

void ZelDiskEvent::readFrom(ZelStream& stream)
{
    ZelEvent::readFrom(stream);
    _tag22 = static_cast<i32>(stream.readUInt32());
    _tag23 = static_cast<i32>(stream.readUInt32());
}

} // namespace Tavo
