#pragma once
// A log database: the table "logs" in one SQLite file.
#include "App/core/Archiver.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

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

    // Also reopens a connection whose file was deleted or moved since, unless a site is open.
    bool open() override;
    void close() override;
    i32 count(const LogQueryFilter& filter) override;
    // One transaction per site, committed only when every entry was stored.
    bool archive(const SiteState& state) override;
    ZelString lastError() const override;

    // One site's transaction fed entry by entry: beginSite, storeEntry for each, then commitSite,
    // or rollbackSite to store none of them. Each call takes the lock; another connection sees
    // the rows only after the commit, and meanwhile reads the committed ones without waiting.
    bool beginSite(const SiteInfo& site);
    // Makes the table, in a commit of its own, when the file has none; beginSite does so too.
    bool ensureTable();
    bool storeEntry(i32 id, std::time_t time, const std::string& utf8Text);
    bool commitSite();
    void rollbackSite();

    // storeEntry for a run of entries, with the lock taken once for the run.
    class EntryRun {
    public:
        explicit EntryRun(SqliteArchiver& archiver);
        ~EntryRun();
        EntryRun(const EntryRun&) = delete;
        EntryRun& operator=(const EntryRun&) = delete;

        // The text is read by this call only.
        bool store(i32 id, std::time_t time, const std::string& utf8Text);

    private:
        SqliteArchiver& _archiver;
        std::lock_guard<std::recursive_mutex> _guard;
        bool _bound = false;
    };

    // How long a statement waits for another connection's lock on the same file, unless
    // setBusyWait says otherwise.
    static constexpr int kBusyTimeoutMs = 5000;
    // The wait for another connection's lock, and a check, made every few milliseconds while it
    // lasts, that ends it at once when it returns true (called on the waiting thread). A statement
    // whose wait ends fails with SQLite's "database is locked".
    void setBusyWait(std::chrono::milliseconds wait, std::function<bool()> cancelled = {});
    bool query(const LogQueryFilter& filter, ArchiverListener* listener) override;
    bool queryRecords(const LogQueryFilter& filter, std::vector<LogRecord>& records) override;
    // The statement's text; a site-name condition takes the escaped name as parameter 1.
    ZelString buildQuery(const LogQueryFilter& filter, bool countOnly) const override;

    // The site-name parameter of buildQuery's statement: the name with "%", "_" and "\" escaped
    // by "\", so they match literally.
    static std::string likeParameter(const ZelString& siteName);

private:
    class Checkpointer;
    // The log's length, in pages, past which a site waits for the copy back into the file
    // before it starts: about 64 MiB with the usual page size.
    static constexpr int kLogFramesBeforeWait = 16384;
    // The largest log left beside a file once every committed site is copied into it and no
    // reader holds it.
    static constexpr std::uintmax_t kLogBytesAtRest = 4u << 20;

    // Empty when the question could not be asked (a lock, an unreadable file).
    std::optional<bool> tableExists();
    bool createTable();
    bool makeTableIfMissing();
    // beginSite's and commitSite's statements, with the copier left out.
    bool startSite(const SiteInfo& site);
    bool endSiteTransaction();
    bool execute(const char* sql);
    // The open file is no longer the one under its name (deleted, moved or replaced).
    bool fileMoved();
    // Puts the file in write-ahead-log mode before this connection writes it; false (with the
    // cause) when the file could not be asked.
    bool useWriteAheadLog();
    // Returns the file to the rollback journal when this is its last connection; otherwise, for
    // the connection that wrote the file, cuts the log back when no reader holds it.
    void leaveWriteAheadLog(bool cutLog);
    void finalizeInsert();
    // Keeps the connection's message for the failure just seen.
    void noteError();
    // SQLite ends a transaction by itself after some failures (a full disk, an I/O error): the
    // site is then dropped, so no later row runs outside it. True while the site's transaction
    // is open.
    bool siteTransactionOpen();
    // After a failed commit: its pages in the log can no longer be read back as a commit.
    void overwriteFailedCommit();
    static int onBusy(void* self, int attempt);

    OpenMode _mode;
    // guarded by _lock:
    sqlite3* _db = nullptr;
    sqlite3_stmt* _insert = nullptr;
    std::string _siteName;
    std::string _address;
    std::string _error;
    std::chrono::milliseconds _busyWait {kBusyTimeoutMs};
    std::function<bool()> _busyCancelled;
    std::chrono::steady_clock::time_point _busySince;
    // Set while a statement must not wait for another connection.
    bool _noWait = false;
    bool _writeAheadLog = false;
    // Only while the file is in write-ahead-log mode and this connection writes it.
    std::unique_ptr<Checkpointer> _checkpointer;
};

} // namespace Tavo::Kestrom
