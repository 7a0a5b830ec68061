#pragma once
// How one recorder log record becomes a log entry of the application.
#include "App/core/AdminClientPort.h"
#include "App/core/LogRecord.h"
#include "App/core/PackedTime.h"

#include <string>

namespace Tavo::Kestrom {

// 10000 + the log type: a system-log record's entry id.
i32 systemLogId(const SystemLogRecord& record);
// {kind 0, 10000 + log type, the text field, the converted time}.
LogRecord systemLogEntry(const SystemLogRecord& record);
// {kind 1, event type, the text field, the converted time}; disk events (11, 12, 13) read as the
// storage kind's name and the disk number (the second data word + 1).
LogRecord eventLogEntry(const EventLogRecord& record);

// A record as a log database stores it: the entry's id and time, and its text as
// encodeUtf8Lenient gives it, made without the UTF-16 text on the way. The row's buffer is
// reused, so a loop over many records allocates little; it also keeps the last minute's time
// conversion, so use one row per batch of records.
struct LogRow {
    i32 id = 0;
    std::time_t time = 0;
    std::string text;
    PackedTimeCache times;
};
void systemLogRow(const SystemLogRecord& record, LogRow& row);
void eventLogRow(const EventLogRecord& record, LogRow& row);

} // namespace Tavo::Kestrom
