/*
 * Archive and stream forms of EventCaps. In both directions the code set passes through a
 * temporary u32 vector, because the array calls work on contiguous data, and the tag-2 byte
 * follows the codes.
 */
#include "DeviceModel/ZelProductInfoCaps/EventCaps.h"

#include "DeviceModel/ZelBoundedReads.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelStream.h"

#include <vector>

namespace Tavo::ZelProductInfoCaps {

EventCaps::EventCaps() = default;
EventCaps::~EventCaps() = default;

void EventCaps::writeTo(ZelArchive& archive) const
{
    if (!_eventCodes.empty()) {
        // The set's ascending order becomes the order of the stored array.
        const std::vector<u32> codes(_eventCodes.begin(), _eventCodes.end());
        archive.writeUInt32Array(1, codes.data(), static_cast<u32>(codes.size()));
    }
    archive.writeUInt8(2, _tag2);
}

void EventCaps::readFrom(ZelArchive& archive)
{
    std::vector<u32> codes;
    readBoundedArray(archive, 1, codes);
    _eventCodes.clear();
    // Duplicate codes in the stored array collapse into a single set entry.
    _eventCodes.insert(codes.begin(), codes.end());
    try {
        archive.readUInt8(2, _tag2);
    } catch (ZelException&) {
    }
}

void EventCaps::writeTo(ZelStream& stream) const
{
    stream.writeUInt32(static_cast<u32>(_eventCodes.size()));
    for (const u32 code : _eventCodes)
        stream.writeUInt32(code);
    stream.writeUInt8(_tag2);
}

void EventCaps::readFrom(ZelStream& stream)
{
    // 4 bytes per u32 code.
    const u32 count = readBoundedCount(stream, 4);
    std::vector<u32> codes(count);
    // Skipped when the count is zero, so no read is made into an empty buffer.
    if (count != 0)
        stream.readUInt32Array(codes.data(), count);
    _eventCodes.clear();
    _eventCodes.insert(codes.begin(), codes.end());
    try {
        _tag2 = stream.readUInt8();
    } catch (ZelException&) {
    }
}

} // namespace Tavo::ZelProductInfoCaps
