/*
 * Builds a packet-113-style event block from an event list. It counts the non-null events and
 * rejects a list past the cap. It then writes an 8-byte header holding the count twice, then one
 * fixed-size record per non-null event in list order.
 */
#include "DeviceClient/LegacyEventLogBlock.h"

#include "DeviceClient/LegacyEventCode.h"
#include "DeviceClient/MalformedPacketException.h"
#include "DeviceModel/ZelDiskEvent.h"
#include "ZelFoundation/ZelPackedTime.h"

#include <algorithm>
#include <cstring>

namespace Tavo {

namespace {

// Little-endian, low byte first. For example, 0x01020304 is written as 04 03 02 01.
void putU32(u8* at, u32 value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<u8>(value >> (8 * i));
}

} // namespace

std::vector<u8> legacyEventLogBlock(const std::vector<std::unique_ptr<ZelEvent>>& events)
{
    u64 count = 0;
    for (const auto& event : events)
        count += event != nullptr ? 1 : 0;
    // The cap is checked before the size is computed. At most 61500 events gives 8 + 61500 × 37
    // bytes, so the count also fits the u32 header fields.
    if (count > kLegacyEventBlockMaxEvents)
        throw MalformedPacketException(u"legacyEventLogBlock");
    const u64 size = 8 + count * kLegacyEventRecordBytes;
    // The block starts zero-filled, so a text shorter than 32 bytes ends in zero padding, and
    // bytes 8 to 31 of a disk event's field stay 0. Two events give 8 + 2 × 37 = 82 bytes.
    std::vector<u8> block(static_cast<std::size_t>(size), 0);
    putU32(block.data(), static_cast<u32>(count));
    putU32(block.data() + 4, static_cast<u32>(count));
    u8* record = block.data() + 8;
    for (const auto& event : events) {
        if (event == nullptr)
            continue;
        putU32(record, ZelPackedTime(event->_spot._time.value()).toDeviceTime());
        record[4] = toLegacyEventCode(static_cast<u32>(event->_type));
        u8* field = record + 5;
        // A disk event puts its two tag values in the first 8 of the 32 field bytes; any other
        // event puts its UTF-8 text there instead.
        if (const auto* disk = dynamic_cast<const ZelDiskEvent*>(event.get())) {
            putU32(field, static_cast<u32>(disk->_tag22));
            putU32(field + 4, static_cast<u32>(disk->_tag23));
        } else {
            const std::string text = event->_text.toUtf8();
            // At most 32 bytes are copied, and a text that fills the field gets no terminator.
            std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), 32));
        }
        record += kLegacyEventRecordBytes;
    }
    return block;
}

} // namespace Tavo
