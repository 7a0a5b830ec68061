#pragma once
// The event list of packet 153 in the form of a packet-113 event log, so that both are read the
// same way: u32 count, the same u32 count, then one 37-byte record per event (u32 device-packed
// time, u8 legacy event code, 32 bytes: a disk event's two INT32, else its text in UTF-8 cut to
// 32 bytes and zero-filled).
#include "ZelFoundation/ZelTypes.h"

#include <memory>
#include <vector>

namespace Tavo {

class ZelEvent;

inline constexpr u32 kLegacyEventRecordBytes = 37;
// The most events one block holds; packet 153 cannot carry more (containers 10 to 255).
inline constexpr u64 kLegacyEventBlockMaxEvents = 246ull * 250ull;

// MalformedPacketException for a list above kLegacyEventBlockMaxEvents; null entries are skipped.
std::vector<u8> legacyEventLogBlock(const std::vector<std::unique_ptr<ZelEvent>>& events);

} // namespace Tavo
