#pragma once
// A log database: the table "logs" in one SQLite file.
#include "App/core/Archiver.h"

struct sqlite3;

namespace Tavo::Kestrom {

// Thread-safe as Archiver.
class SqliteArchiver : public Archiver {
public:
    enum class OpenMode {
        // The program's own databases: created when missing.
        ReadWriteCreate,
        // A database chosen from elsewhere: only read, never created.
        ReadOnly,
    };

    explicit SqliteArchiver(ZelString path, OpenMode mode = OpenMode::ReadWriteCreate);
    ~SqliteArchiver() override;

    bool open() override;
    void close() override;
    i32 count(const LogQueryFilter& filter) override;
    // One transaction per site, committed only when every entry was stored.
    bool archive(const SiteState& state) override;
    bool query(const LogQueryFilter& filter, ArchiverListener* listener) override;
    bool queryRecords(const LogQueryFilter& filter, std::vector<LogRecord>& records) override;
    // The statement's text; a site-name condition takes the escaped name as parameter 1.
    ZelString buildQuery(const LogQueryFilter& filter, bool countOnly) const override;

    // The site-name parameter of buildQuery's statement: the name with "%", "_" and "\" escaped
    // by "\", so they match literally.
    static std::string likeParameter(const ZelString& siteName);

private:
    bool tableExists();
    bool createTable();
    bool execute(const char* sql);

    OpenMode _mode;
    // guarded by _lock:
    sqlite3* _db = nullptr;
};

} // namespace Tavo::Kestrom
