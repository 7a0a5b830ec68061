/*
 * Archive and stream forms of RemotePtzCaps, a flag followed by a u16 list; both readers build the
 * new list separately and only then replace _tag2.
 */
#include "DeviceModel/ZelProductInfoCaps/RemotePtzCaps.h"

#include "DeviceModel/ZelBoundedReads.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelRangeException.h"
#include "ZelFoundation/ZelStream.h"

namespace Tavo::ZelProductInfoCaps {

RemotePtzCaps::RemotePtzCaps() = default;
RemotePtzCaps::~RemotePtzCaps() = default;

void RemotePtzCaps::writeTo(ZelArchive& archive) const
{
    archive.writeBool(1, _tag1);
    if (!_tag2.empty())
        archive.writeUInt16Array(2, _tag2.data(), static_cast<u32>(_tag2.size()));
}

void RemotePtzCaps::readFrom(ZelArchive& archive)
{
    archive.readBool(1, _tag1);
    // False means item 2 was absent, which is what the writer produces for an empty list.
    if (!readBoundedArray(archive, 2, _tag2))
        _tag2.clear();
}

void RemotePtzCaps::writeTo(ZelStream& stream) const
{
    stream.writeUInt8(_tag1 ? 1 : 0);
    // The count goes first so the reader can size the list.
    stream.writeUInt32(static_cast<u32>(_tag2.size()));
    stream.writeUInt16Array(_tag2.data(), static_cast<u32>(_tag2.size()));
}

void RemotePtzCaps::readFrom(ZelStream& stream)
{
    _tag1 = stream.readUInt8() != 0;
    try {
        // 2 bytes per u16 value.
        const u32 count = readBoundedCount(stream, 2);
        std::vector<u16> values(count);
        if (count != 0)
            stream.readUInt16Array(values.data(), count);
        // Swapped in only after a complete read, so a range failure keeps the old list.
        _tag2.swap(values);
    } catch (ZelRangeException&) {
        // An older sender's record ends after the flag.
    }
}

} // namespace Tavo::ZelProductInfoCaps
