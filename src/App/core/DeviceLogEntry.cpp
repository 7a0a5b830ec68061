#include "App/core/DeviceLogEntry.h"
#include "App/core/PackedTime.h"
#include "App/core/StorageKindName.h"
#include "App/core/TextHelpers.h"

namespace Tavo::Kestrom {

namespace {

u32 littleEndian32(const char* text)
{
    const auto* bytes = reinterpret_cast<const u8*>(text);
    return static_cast<u32>(bytes[0]) | (static_cast<u32>(bytes[1]) << 8) | (static_cast<u32>(bytes[2]) << 16)
        | (static_cast<u32>(bytes[3]) << 24);
}

} // namespace

LogRecord systemLogEntry(const SystemLogRecord& record)
{
    LogRecord entry;
    entry.kind = LogKindSystem;
    // Peer values: the sum wraps instead of overflowing.
    entry.id = static_cast<i32>(10000u + record.logType);
    entry.text = multiByteToCString(record.text, sizeof record.text);
    entry.time = packedTimeToTime(record.time);
    return entry;
}

LogRecord eventLogEntry(const EventLogRecord& record)
{
    LogRecord entry;
    entry.kind = LogKindEvent;
    entry.id = record.eventType;
    entry.time = packedTimeToTime(record.time);
    if (record.eventType >= 11 && record.eventType <= 13) {
        const i32 kind = static_cast<i32>(littleEndian32(record.text));
        const i32 number = static_cast<i32>(littleEndian32(record.text + 4) + 1u);
        entry.text = ZelString::formatted(u"%s %d", storageKindName(kind).text(), number);
    } else {
        entry.text = multiByteToCString(record.text, sizeof record.text);
    }
    return entry;
}

} // namespace Tavo::Kestrom
