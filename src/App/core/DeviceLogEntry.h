#pragma once
// How one recorder log record becomes a log entry of the application.
#include "App/core/AdminClientPort.h"
#include "App/core/LogRecord.h"

namespace Tavo::Kestrom {

// {kind 0, 10000 + log type, the text field, the converted time}.
LogRecord systemLogEntry(const SystemLogRecord& record);
// {kind 1, event type, the text field, the converted time}; disk events (11, 12, 13) read as the
// storage kind's name and the disk number (the second data word + 1).
LogRecord eventLogEntry(const EventLogRecord& record);

} // namespace Tavo::Kestrom
