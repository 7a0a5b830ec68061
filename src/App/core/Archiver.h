#pragma once
// Where fetched log entries go: a log database, or a CSV file of exported rows.
#include "App/core/ArchiverListener.h"
#include "App/core/CsvExportRow.h"
#include "App/core/LogQueryFilter.h"
#include "App/core/LogRecord.h"
#include "App/core/SiteState.h"
#include "ZelFoundation/ZelString.h"

#include <mutex>
#include <vector>

namespace Tavo::Kestrom {

// Thread-safe through its lock: open, close, count, archiveLocked and queryLocked may be called
// from any thread; the other operations belong to whoever holds lock().
class Archiver {
public:
    Archiver() = default;
    explicit Archiver(ZelString path);
    virtual ~Archiver();

    Archiver(const Archiver&) = delete;
    Archiver& operator=(const Archiver&) = delete;

    // True when open afterwards.
    virtual bool open() = 0;
    virtual void close();
    virtual void writeRow(const CsvExportRow& row);
    // The number of matching rows; -1 when it cannot be counted.
    virtual i32 count(const LogQueryFilter& filter);
    virtual ZelString description() const;
    // True when every entry of the site was stored: a failure stores none of them.
    virtual bool archive(const SiteState& state) = 0;
    virtual bool query(const LogQueryFilter& filter, ArchiverListener* listener) = 0;
    virtual bool queryRecords(const LogQueryFilter& filter, std::vector<LogRecord>& records) = 0;
    virtual ZelString buildQuery(const LogQueryFilter& filter, bool countOnly) const;
    // Why the last open or statement failed; empty when nothing failed or no cause is known.
    virtual ZelString lastError() const;

    bool archiveLocked(const SiteState& state);
    bool queryLocked(const LogQueryFilter& filter, ArchiverListener* listener);

    ZelString path() const;
    bool opened() const;
    std::recursive_mutex& lock() const { return _lock; }

protected:
    mutable std::recursive_mutex _lock;
    // guarded by _lock:
    ZelString _path;
    bool _opened = false;
};

} // namespace Tavo::Kestrom
