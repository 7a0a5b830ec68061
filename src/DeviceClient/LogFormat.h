#pragma once
// The log-format kind of a device and the header rule of its log replies. A log reply is an
// 8-byte header and records packed back to back: 40-byte system-log records, 37-byte event-log
// records. Most kinds give the first index in bytes 0-3 and the count in bytes 4-7; the
// one-value kinds give only the count in bytes 0-3 (divided by 10 from 100000 up).
#include "ZelFoundation/ZelTypes.h"

#include <span>

namespace Tavo {

enum class LogReply { System, Event };

struct LogReplyHeader {
    u32 first = 0;
    // Never more than the records the payload holds.
    u32 count = 0;
};

// By the type and model the device announced; -1 for any pair without a kind.
i32 logFormatKind(i32 type, i32 model);
// System log: kinds 3, 4, 10, 11, 12; event log: kinds 3, 10, 11, 12.
bool usesOneValueHeader(i32 kind, LogReply reply);
// 40 or 37.
u32 logRecordSize(LogReply reply);
// The records a payload of length bytes holds: (length − 8) / record size, 0 below 8 bytes.
u32 storedLogRecords(u64 length, LogReply reply);
// The record count the header of a reply of the given kind announces, as sent (the one-value
// rule applied); MalformedPacketException for a payload shorter than the bytes the rule reads.
u32 announcedLogRecords(std::span<const u8> payload, i32 kind, LogReply reply);
// The header of a reply of the given kind. A payload shorter than the bytes the rule reads (8, or
// 4 for the one-value kinds) is MalformedPacketException; a count above the records present is
// cut to them, so a device that lies about its count cannot make rows up.
LogReplyHeader readLogReplyHeader(std::span<const u8> payload, i32 kind, LogReply reply);

} // namespace Tavo
