/*
 * Serialises a std::set of u16 channel numbers in two forms. The archive form is one UINT16 array
 * under key 1; the stream form is a u32 count followed by the values. The set keeps its values
 * sorted and unique, so both forms write them in ascending order.
 */
#include "DeviceModel/ZelChannelSet.h"

#include "DeviceModel/ZelBoundedReads.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelStream.h"

#include <vector>

namespace Tavo {

ZelChannelSet::ZelChannelSet() = default;
ZelChannelSet::ZelChannelSet(std::initializer_list<u16> channels)
    : _channels(channels)
{
}
ZelChannelSet::~ZelChannelSet() = default;

void ZelChannelSet::writeTo(ZelArchive& archive) const
{
    // An empty set writes no item 1 at all, and readFrom then finds the key absent and ends with
    // an empty set.
    if (_channels.empty())
        return;
    const std::vector<u16> channels(_channels.begin(), _channels.end());
    archive.writeUInt16Array(1, channels.data(), static_cast<u32>(channels.size()));
}

void ZelChannelSet::readFrom(ZelArchive& archive)
{
    std::vector<u16> stored;
    // The result is ignored: when key 1 is absent, stored stays empty and the assignment below
    // clears the set.
    readBoundedArray(archive, 1, stored);
    _channels = std::set<u16>(stored.begin(), stored.end());
}

void ZelChannelSet::writeTo(ZelStream& stream) const
{
    stream.writeUInt32(static_cast<u32>(_channels.size()));
    for (const u16 channel : _channels)
        stream.writeUInt16(channel);
}

void ZelChannelSet::readFrom(ZelStream& stream)
{
    // The set is cleared first, so a refused count leaves an empty set rather than the old
    // channels.
    _channels.clear();
    // The count is checked against the bytes left, at two per channel, before the vector is sized:
    // a count of 1000 with 10 bytes left throws instead of allocating.
    const u32 count = readBoundedCount(stream, sizeof(u16));
    std::vector<u16> stored(count);
    if (count != 0)
        stream.readUInt16Array(stored.data(), count);
    // Duplicate values in the stream collapse into one entry, so size() can end below count.
    _channels.insert(stored.begin(), stored.end());
}

ZelString ZelChannelSet::toString() const
{
    ZelString text(u"{");
    bool first = true;
    for (const u16 channel : _channels) {
        if (!first)
            text += ZelString(u", ");
        text.appendFormat(u"%d", channel);
        first = false;
    }
    text += ZelString(u"}");
    return text;
}

} // namespace Tavo
