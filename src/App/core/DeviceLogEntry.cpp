/*
 * Turns raw recorder log records into the application's log entries. A record becomes either a
 * LogRecord with UTF-16 text or a reused LogRow holding UTF-8. Both forms share the id rule and
 * the disk-event text, so they agree on an entry.
 */
#include "App/core/DeviceLogEntry.h"
#include "App/core/PackedTime.h"
#include "App/core/StorageKindName.h"
#include "App/core/TextHelpers.h"

namespace Tavo::Kestrom {

namespace {

// Assembles the four bytes lowest first, so the value is the same on any host byte order and text
// needs no alignment.
u32 littleEndian32(const char* text)
{
    const auto* bytes = reinterpret_cast<const u8*>(text);
    return static_cast<u32>(bytes[0]) | (static_cast<u32>(bytes[1]) << 8) | (static_cast<u32>(bytes[2]) << 16)
        | (static_cast<u32>(bytes[3]) << 24);
}

bool isDiskEvent(const EventLogRecord& record)
{
    return record.eventType >= 11 && record.eventType <= 13;
}

// The storage kind's name and the disk number (the second data word + 1).
ZelString diskEventText(const EventLogRecord& record)
{
    const i32 kind = static_cast<i32>(littleEndian32(record.text));
    // The addition is unsigned, so a stored 0xFFFFFFFF wraps to 0 instead of overflowing. Example:
    // data words 2 and 0 give storageKindName(2) followed by " 1".
    const i32 number = static_cast<i32>(littleEndian32(record.text + 4) + 1u);
    return ZelString::formatted(u"%s %d", storageKindName(kind).text(), number);
}

} // namespace

i32 systemLogId(const SystemLogRecord& record)
{
    // Peer values: the sum wraps instead of overflowing.
    return static_cast<i32>(10000u + record.logType);
}

LogRecord systemLogEntry(const SystemLogRecord& record)
{
    LogRecord entry;
    entry.kind = LogKindSystem;
    entry.id = systemLogId(record);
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
    entry.text
        = isDiskEvent(record) ? diskEventText(record) : multiByteToCString(record.text, sizeof record.text);
    return entry;
}

// Sets id and time and fills row.text in place, so one row can be passed record after record.
void systemLogRow(const SystemLogRecord& record, LogRow& row)
{
    row.id = systemLogId(record);
    row.time = row.times.convert(record.time);
    fieldToUtf8Lenient(record.text, sizeof record.text, row.text);
}

void eventLogRow(const EventLogRecord& record, LogRow& row)
{
    row.id = record.eventType;
    row.time = row.times.convert(record.time);
    if (isDiskEvent(record))
        encodeUtf8Lenient(diskEventText(record), row.text);
    else
        fieldToUtf8Lenient(record.text, sizeof record.text, row.text);
}

} // namespace Tavo::Kestrom
