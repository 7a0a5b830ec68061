#include "App/core/SqliteArchiver.h"

#include "App/core/TextHelpers.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <strings.h>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavo::Kestrom {

namespace {

constexpr const char* kTable = "logs";
constexpr const char* kInsert
    = "INSERT INTO logs (num, id, time, data, sitename, address) VALUES(NULL,?,?,?,?,?)";

// A prepared statement released on every path.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql)
    {
        if (db == nullptr
            || sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size() + 1), &_stmt, nullptr)
                != SQLITE_OK) {
            sqlite3_finalize(_stmt);
            _stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return _stmt; }
    sqlite3_stmt* release() { return std::exchange(_stmt, nullptr); }
    explicit operator bool() const { return _stmt != nullptr; }

private:
    sqlite3_stmt* _stmt = nullptr;
};

// Binds the text with its terminating zero counted, so the stored value ends in one zero byte
// as in every existing log database. The buffer must outlive the step.
int bindStoredText(sqlite3_stmt* stmt, int index, const std::string& utf8)
{
    return sqlite3_bind_text(stmt, index, utf8.c_str(), static_cast<int>(utf8.size() + 1), SQLITE_STATIC);
}

// A statement of buildQuery with its site-name parameter bound; null when it cannot run. The
// parameter's buffer must outlive the statement's steps.
std::unique_ptr<Statement> prepareFilter(
    sqlite3* db, const ZelString& sql, const LogQueryFilter& filter, std::string& parameter)
{
    auto stmt = std::make_unique<Statement>(db, encodeUtf8Lenient(sql));
    if (!*stmt)
        return nullptr;
    if (!filter.siteName.isEmpty()) {
        parameter = SqliteArchiver::likeParameter(filter.siteName);
        if (sqlite3_bind_text(
                stmt->get(), 1, parameter.c_str(), static_cast<int>(parameter.size()), SQLITE_STATIC)
            != SQLITE_OK)
            return nullptr;
    }
    return stmt;
}

const char* cellText(sqlite3_stmt* stmt, int column)
{
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

i32 clampToI32(sqlite3_int64 v)
{
    if (v > std::numeric_limits<i32>::max())
        return std::numeric_limits<i32>::max();
    if (v < std::numeric_limits<i32>::min())
        return std::numeric_limits<i32>::min();
    return static_cast<i32>(v);
}

// The file's header says its journal is a write-ahead log.
bool inWriteAheadLogMode(const std::string& file)
{
    char header[20] = {};
    std::ifstream in(file, std::ios::binary);
    return in.read(header, sizeof header) && std::memcmp(header, "SQLite format 3", 16) == 0
        && header[18] == 2 && header[19] == 2;
}

std::uintmax_t fileBytes(const std::string& file)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

// False when the file is a write-ahead-log file that the connection cannot read as it lies
// (its side files cannot be made there) and no log beside it holds committed rows.
bool readableWhereItLies(sqlite3* db, const std::string& file)
{
    if (!inWriteAheadLogMode(file) || fileBytes(file + "-wal") > 0)
        return true;
    const int rc = sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) & 0xff;
    return rc != SQLITE_READONLY && rc != SQLITE_CANTOPEN;
}

// The file as a URI that reads it without locks or side files.
std::string immutableUri(const std::string& file)
{
    std::string uri = file.starts_with('/') ? "file://" : "file:";
    for (const char c : file) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || std::strchr("/-._~", c) != nullptr) {
            uri += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            uri += escaped;
        }
    }
    return uri + "?immutable=1";
}

// SQLite's message, with the system's reason where the failure came from a system call (an
// open, a read, a write, a sync): "unable to open database file" alone does not tell a folder
// nobody may write from one that is missing.
std::string failureText(sqlite3* db, int system)
{
    std::string text = sqlite3_errmsg(db);
    const int code = sqlite3_errcode(db) & 0xff;
    if ((code == SQLITE_CANTOPEN || code == SQLITE_IOERR) && system != 0)
        text += " (" + std::system_category().message(system) + ")";
    return text;
}

std::string failureText(sqlite3* db)
{
    return failureText(db, sqlite3_system_errno(db));
}

// Why a file cannot be made in its folder, or 0 when the folder would take it. SQLite tries a file
// it could not make once more without making it, so its last word on it is that it does not exist,
// whatever kept it from being made.
int creationFailure(const std::string& file)
{
    const std::string folder = std::filesystem::path(file).parent_path().string();
    const char* name = folder.empty() ? "." : folder.c_str();
    struct stat info { };
    if (::stat(name, &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    return ::faccessat(AT_FDCWD, name, W_OK | X_OK, AT_EACCESS) != 0 ? errno : 0;
}

} // namespace

// Copies the write-ahead log's committed pages back into the file on a thread and connection of
// its own, so that neither a site's commit nor the next site's rows wait for the copy.
// Thread-safe: beginSite, endSite, waitIdle, logFrames and failed from the writer; the copy runs on
// its own thread. guarded by _mutex: _requested, _copying, _siteOpen, _cutting, _logFrames, _failed.
class SqliteArchiver::Checkpointer {
public:
    // Its connection is opened on its thread, at the first copy asked for: by then the writer has
    // read the log, so the copier's first read never rebuilds the log's index under the writer's
    // first statements, whose wait for it a Cancel would cut short.
    explicit Checkpointer(std::string file)
        : _thread([this, file = std::move(file)](std::stop_token stop) { run(stop, file); })
    {
    }
    // Waits for a copy under way.
    ~Checkpointer()
    {
        _thread.request_stop();
        _thread.join();
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // Before any statement of a site: no cut of the log starts until endSite, and one under way is
    // waited for. The cut holds the log's write lock, which the site would otherwise meet at its
    // BEGIN, where a Cancel (meant to end only a wait for another program) would fail it. The wait
    // is short: the cut waits for nobody. A copier made during the site cuts nothing before the
    // site's commit asks it for a copy.
    void beginSite()
    {
        std::unique_lock lock(_mutex);
        _siteOpen = true;
        _changed.wait(lock, [this] { return !_cutting; });
    }
    // A committed site asks for a copy of the log into the file.
    void endSite(bool committed)
    {
        std::lock_guard lock(_mutex);
        _siteOpen = false;
        if (committed) {
            _requested = true;
            _changed.notify_all();
        }
    }
    // Returns once no copy is asked for or under way.
    void waitIdle()
    {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [this] { return _failed || (!_requested && !_copying); });
    }
    // The log's length in pages when the last copy ended.
    int logFrames()
    {
        std::lock_guard lock(_mutex);
        return _logFrames;
    }
    // Its connection could not be opened: it copies nothing.
    bool failed()
    {
        std::lock_guard lock(_mutex);
        return _failed;
    }

private:
    // A connection takes the log up only once it has read the file; the writer's statements run
    // meanwhile, so a brief lock is waited for. From then on nothing waits for another
    // connection: the writer's next site must never queue behind a cut that waits for a reader.
    static sqlite3* openConnection(const std::string& file)
    {
        sqlite3* db = nullptr;
        const bool opened = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && sqlite3_busy_timeout(db, 1000) == SQLITE_OK
            && sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!opened) {
            sqlite3_close(db);
            return nullptr;
        }
        sqlite3_busy_timeout(db, 0);
        return db;
    }

    void run(std::stop_token stop, const std::string& file)
    {
        sqlite3* db = nullptr;
        const std::string log = file + "-wal";
        std::unique_lock lock(_mutex);
        bool again = false;
        for (;;) {
            const auto asked = [this] { return _requested; };
            // Readers are never waited for: pages a reader still needed are tried again a little
            // later, so the file is whole soon after the last site even with no site after it.
            if (again)
                _changed.wait_for(lock, stop, std::chrono::seconds(1), asked);
            else
                _changed.wait(lock, stop, asked);
            if (stop.stop_requested())
                break;
            const bool requested = _requested;
            _requested = false;
            _copying = true;
            lock.unlock();
            if (db == nullptr && (db = openConnection(file)) == nullptr) {
                lock.lock();
                _failed = true;
                _copying = false;
                _changed.notify_all();
                break;
            }
            int frames = 0;
            int copied = 0;
            // Named: for every database at once SQLite leaves both counts undefined.
            const int rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
            // A reader's snapshot keeps the pages written after it in the log, so the log grows
            // by every site committed meanwhile (SQLite cannot reuse it); the sites go on
            // regardless, and the log is cut back once the reader has gone.
            const bool behind = rc == SQLITE_BUSY || (rc == SQLITE_OK && copied < frames);
            bool oversized = rc == SQLITE_OK && !behind && fileBytes(log) > kLogBytesAtRest;
            // A log wholly copied keeps its largest size until cut: that is done once no site has
            // asked for a copy for a while, as between a fetch's sites the log is reused from its
            // start, and never while a site begins or is open. A site, or a reader met here, makes
            // the cut wait a second.
            bool cut = false;
            if (oversized && !requested) {
                lock.lock();
                cut = !_siteOpen && !_requested;
                _cutting = cut;
                lock.unlock();
            }
            if (cut
                && sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, &frames, &copied)
                    == SQLITE_OK)
                oversized = false;
            lock.lock();
            again = behind || oversized;
            _copying = false;
            _cutting = false;
            _logFrames = frames;
            _changed.notify_all();
        }
        lock.unlock();
        sqlite3_close(db);
    }

    std::mutex _mutex;
    std::condition_variable_any _changed;
    bool _requested = false;
    bool _copying = false;
    bool _siteOpen = false;
    bool _cutting = false;
    bool _failed = false;
    int _logFrames = 0;
    std::jthread _thread;
};

SqliteArchiver::SqliteArchiver(ZelString path, OpenMode mode)
    : Archiver(std::move(path))
    , _mode(mode)
{
}

SqliteArchiver::~SqliteArchiver()
{
    SqliteArchiver::close();
}

bool SqliteArchiver::open()
{
    std::lock_guard guard(_lock);
    if (_db != nullptr) {
        // A connection kept open between fetches would write a file deleted or moved meanwhile
        // where nobody finds it: the file under the name is opened instead, made afresh if none.
        if (_insert != nullptr || !fileMoved())
            return true;
        close();
    }
    std::string file;
    try {
        file = wideToNarrow(_path);
    } catch (const std::runtime_error&) {
        _error = "the file name cannot be written in the user's locale";
        return false;
    }
    const int flags
        = _mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc == SQLITE_OK && _mode == OpenMode::ReadOnly && !readableWhereItLies(db, file)) {
        // A write-ahead-log file at rest in a folder this program cannot write: its side files
        // cannot be made, and with no log beside it the file alone holds every committed row.
        sqlite3_close(db);
        db = nullptr;
        rc = sqlite3_open_v2(
            immutableUri(file).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    }
    if (rc != SQLITE_OK) {
        if (db != nullptr) {
            int system = sqlite3_system_errno(db);
            std::error_code unknown;
            if ((rc & 0xff) == SQLITE_CANTOPEN && system == ENOENT && _mode == OpenMode::ReadWriteCreate
                && !std::filesystem::exists(file, unknown)) {
                if (const int folder = creationFailure(file); folder != 0)
                    system = folder;
            }
            _error = failureText(db, system);
        } else {
            _error = sqlite3_errstr(rc);
        }
        sqlite3_close(db);
        return false;
    }
    // The viewer, the writer and a second program meet on the same file: they wait for each
    // other instead of failing at once.
    sqlite3_busy_handler(db, &SqliteArchiver::onBusy, this);
    _db = db;
    _opened = true;
    _error.clear();
    return true;
}

bool SqliteArchiver::fileMoved()
{
    int moved = 0;
    return sqlite3_file_control(_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

void SqliteArchiver::setBusyWait(std::chrono::milliseconds wait, std::function<bool()> cancelled)
{
    std::lock_guard guard(_lock);
    _busyWait = wait;
    _busyCancelled = std::move(cancelled);
}

int SqliteArchiver::onBusy(void* self, int attempt)
{
    // Runs inside a statement, so the archiver's lock is held by this thread.
    auto& archiver = *static_cast<SqliteArchiver*>(self);
    if (archiver._noWait)
        return 0;
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0)
        archiver._busySince = now;
    if (archiver._busyCancelled && archiver._busyCancelled())
        return 0;
    const auto waited = now - archiver._busySince;
    if (waited >= archiver._busyWait)
        return 0;
    // Short first naps catch a lock let go at once; later ones stay short enough for a cancel.
    const auto nap = std::min<std::chrono::steady_clock::duration>(
        std::chrono::milliseconds(attempt < 10 ? 1 : 20), archiver._busyWait - waited);
    std::this_thread::sleep_for(nap);
    return 1;
}

void SqliteArchiver::close()
{
    std::lock_guard guard(_lock);
    if (_db == nullptr)
        return;
    finalizeInsert();
    // An unfinished site is not stored.
    if (sqlite3_get_autocommit(_db) == 0)
        execute("ROLLBACK TRANSACTION");
    // The copier's connection would keep the file from being its writer's last.
    _checkpointer.reset();
    // The cut is this connection's whenever it wrote the file in the log, with or without a copier.
    if (_mode == OpenMode::ReadWriteCreate)
        leaveWriteAheadLog(_writeAheadLog);
    sqlite3_close(_db);
    _db = nullptr;
    _opened = false;
}

bool SqliteArchiver::useWriteAheadLog()
{
    // With the rollback journal, a site that outgrows the page cache locks every reader out
    // until its commit: a view during a 1,000,000-record site waited out its 5 s, then failed.
    // With the log the same view takes its idle time (median 1.03x, longest 1.8x), and the sites
    // are written twice; synchronous=NORMAL saved nothing measurable, so commits stay durable.
    if (_writeAheadLog)
        return true;
    char** table = nullptr;
    int rows = 0;
    int columns = 0;
    // The switch reads the file before it writes it, and SQLite calls no busy handler for that
    // step: another program's write transaction would fail the site at once, not after the wait.
    const auto start = std::chrono::steady_clock::now();
    for (int attempt = 0;; ++attempt) {
        const int rc = sqlite3_get_table(_db, "PRAGMA journal_mode=WAL", &table, &rows, &columns, nullptr);
        if (rc == SQLITE_OK)
            break;
        if (rc != SQLITE_BUSY || std::chrono::steady_clock::now() - start >= _busyWait
            || onBusy(this, attempt) == 0) {
            noteError();
            sqlite3_free_table(table);
            return false;
        }
        sqlite3_free_table(table);
        table = nullptr;
    }
    // A file that cannot take the log (its folder's file system shares no memory) keeps the
    // rollback journal.
    _writeAheadLog = rows == 1 && columns == 1 && table[1] != nullptr && strcasecmp(table[1], "wal") == 0;
    sqlite3_free_table(table);
    // The copy back into the file moves off the writer's path: 16 sites x 100,000 records are
    // fetched in 1.24x a bare insert with it, 1.41x without (1.16x with the rollback journal).
    if (_writeAheadLog && !_checkpointer) {
        const char* file = sqlite3_db_filename(_db, "main");
        if (file != nullptr && *file != 0) {
            _checkpointer = std::make_unique<Checkpointer>(file);
            sqlite3_exec(_db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
        }
    }
    return true;
}

void SqliteArchiver::leaveWriteAheadLog(bool cutLog)
{
    // Files at rest keep the rollback journal, so that a reader that cannot make the log's side
    // files (in a folder it cannot write) still reads them. Only the file's last connection can
    // switch it back; none waits to be the last.
    const std::string cause = _error;
    _noWait = true;
    char** table = nullptr;
    int rows = 0;
    int columns = 0;
    if (sqlite3_get_table(_db, "PRAGMA journal_mode", &table, &rows, &columns, nullptr) == SQLITE_OK
        && rows == 1 && columns == 1 && table[1] != nullptr && strcasecmp(table[1], "wal") == 0
        && sqlite3_exec(_db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK
        && cutLog) {
        // Another program's connection keeps the file in the log, which nothing here will copy
        // any more: it is copied and cut now, unless that connection is reading from it.
        sqlite3_wal_checkpoint_v2(_db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    sqlite3_free_table(table);
    _noWait = false;
    _writeAheadLog = false;
    _error = cause;
}

ZelString SqliteArchiver::lastError() const
{
    std::lock_guard guard(_lock);
    return decodeUtf8Lenient(_error.data(), _error.size());
}

void SqliteArchiver::noteError()
{
    _error = _db != nullptr ? failureText(_db) : "the database is not open";
}

void SqliteArchiver::finalizeInsert()
{
    sqlite3_finalize(_insert);
    _insert = nullptr;
}

bool SqliteArchiver::execute(const char* sql)
{
    if (sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    noteError();
    return false;
}

std::optional<bool> SqliteArchiver::tableExists()
{
    char* sql = sqlite3_mprintf("SELECT COUNT(name) from sqlite_master WHERE NAME='%q'", kTable);
    char** table = nullptr;
    int rows = 0;
    int columns = 0;
    const int rc = sqlite3_get_table(_db, sql, &table, &rows, &columns, nullptr);
    sqlite3_free(sql);
    // A locked or unreadable file says nothing about the table: its own message is the cause.
    if (rc != SQLITE_OK) {
        noteError();
        sqlite3_free_table(table);
        return std::nullopt;
    }
    // The single value follows the one header cell.
    const bool exists = rows == 1 && columns == 1 && table[1] != nullptr && std::string(table[1]) == "1";
    sqlite3_free_table(table);
    return exists;
}

bool SqliteArchiver::makeTableIfMissing()
{
    const std::optional<bool> exists = tableExists();
    return exists.has_value() && (*exists || createTable());
}

bool SqliteArchiver::createTable()
{
    char* sql
        = sqlite3_mprintf("CREATE TABLE %s (num INTEGER PRIMARY KEY AUTOINCREMENT, id INTEGER NOT NULL, "
                          "time INTEGER, data CHARACTER(32), sitename CHARACTER(64), address CHARACTER(64))",
            kTable);
    const bool created = sql != nullptr && execute(sql);
    sqlite3_free(sql);
    return created;
}

bool SqliteArchiver::archive(const SiteState& state)
{
    std::lock_guard guard(_lock);
    if (!beginSite(state.site))
        return false;
    std::string text;
    for (const LogRecord& entry : state.logs) {
        encodeUtf8Lenient(entry.text, text);
        if (!storeEntry(entry.id, entry.time, text)) {
            rollbackSite();
            return false;
        }
    }
    return commitSite();
}

bool SqliteArchiver::beginSite(const SiteInfo& site)
{
    std::lock_guard guard(_lock);
    if (_db == nullptr) {
        noteError();
        return false;
    }
    if (_insert != nullptr)
        rollbackSite();
    if (_checkpointer)
        _checkpointer->beginSite();
    if (startSite(site))
        return true;
    // The copier may be gone by now, its connection having failed.
    if (_checkpointer)
        _checkpointer->endSite(false);
    return false;
}

bool SqliteArchiver::startSite(const SiteInfo& site)
{
    if (!useWriteAheadLog() || !makeTableIfMissing())
        return false;
    // Without its copier the writer copies the log itself, as SQLite does by default.
    if (_checkpointer && _checkpointer->failed()) {
        _checkpointer.reset();
        sqlite3_exec(_db, "PRAGMA wal_autocheckpoint=1000", nullptr, nullptr, nullptr);
    }
    // A site that starts while the log is wholly copied starts the log afresh; otherwise the log
    // grows by the site. Past a bound, the copy under way is waited for.
    if (_checkpointer && _checkpointer->logFrames() > kLogFramesBeforeWait)
        _checkpointer->waitIdle();
    // The writer's lock is taken here, where its wait belongs, rather than at the first row.
    if (!execute("BEGIN IMMEDIATE TRANSACTION"))
        return false;
    Statement insert(_db, kInsert);
    if (!insert) {
        noteError();
        execute("ROLLBACK TRANSACTION");
        return false;
    }
    _insert = insert.release();
    _siteName = encodeUtf8Lenient(site.siteName);
    _address = encodeUtf8Lenient(site.address);
    // The site's two columns are the same on every row, and a reset keeps bindings.
    if (bindStoredText(_insert, 4, _siteName) != SQLITE_OK
        || bindStoredText(_insert, 5, _address) != SQLITE_OK) {
        noteError();
        rollbackSite();
        return false;
    }
    return true;
}

bool SqliteArchiver::ensureTable()
{
    std::lock_guard guard(_lock);
    if (_db == nullptr) {
        noteError();
        return false;
    }
    // A site's transaction is open only on an existing table.
    if (_insert != nullptr)
        return true;
    // A cut of the log under way is not waited for: it fails only this head start, and the
    // site's own beginSite waits for it.
    return useWriteAheadLog() && makeTableIfMissing();
}

bool SqliteArchiver::storeEntry(i32 id, std::time_t time, const std::string& utf8Text)
{
    EntryRun run(*this);
    return run.store(id, time, utf8Text);
}

SqliteArchiver::EntryRun::EntryRun(SqliteArchiver& archiver)
    : _archiver(archiver)
    , _guard(archiver._lock)
{
}

SqliteArchiver::EntryRun::~EntryRun()
{
    // The texts are bound without a copy: no binding may outlive the caller's buffers.
    if (_bound && _archiver._insert != nullptr)
        sqlite3_bind_null(_archiver._insert, 3);
}

bool SqliteArchiver::EntryRun::store(i32 id, std::time_t time, const std::string& utf8Text)
{
    sqlite3_stmt* insert = _archiver._insert;
    if (insert == nullptr)
        return false;
    _bound = true;
    const bool stored = sqlite3_bind_int64(insert, 1, id) == SQLITE_OK
        && sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(time)) == SQLITE_OK
        && bindStoredText(insert, 3, utf8Text) == SQLITE_OK && sqlite3_step(insert) == SQLITE_DONE;
    if (!stored)
        _archiver.noteError();
    sqlite3_reset(insert);
    if (!stored)
        _archiver.siteTransactionOpen();
    return stored;
}

bool SqliteArchiver::siteTransactionOpen()
{
    if (_insert == nullptr)
        return false;
    if (sqlite3_get_autocommit(_db) == 0)
        return true;
    // Every later row would be committed on its own, which no rollback could undo.
    finalizeInsert();
    if (_error.empty())
        _error = "the database ended the transaction";
    return false;
}

bool SqliteArchiver::commitSite()
{
    std::lock_guard guard(_lock);
    const bool committed = endSiteTransaction();
    if (_checkpointer)
        _checkpointer->endSite(committed);
    return committed;
}

bool SqliteArchiver::endSiteTransaction()
{
    if (!siteTransactionOpen())
        return false;
    finalizeInsert();
    if (sqlite3_exec(_db, "END TRANSACTION", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    // SQLite keeps no system reason for a failed commit, so one kept from an earlier failure
    // would be taken for its cause.
    const std::string cause = sqlite3_errmsg(_db);
    // Nothing of a failed site stays, so a retry of it cannot store its entries twice.
    if (sqlite3_get_autocommit(_db) == 0)
        execute("ROLLBACK TRANSACTION");
    if (_writeAheadLog)
        overwriteFailedCommit();
    _error = cause;
    return false;
}

void SqliteArchiver::overwriteFailedCommit()
{
    // A commit whose sync failed has its pages, commit mark and all, in the log past the last
    // commit; while the log outlives this connection (its copy into the file failing too), the
    // next open would read them back, and the site with them. The next commit is written over
    // them and breaks their chain: one that changes nothing.
    char** table = nullptr;
    int rows = 0;
    int columns = 0;
    if (sqlite3_get_table(_db, "PRAGMA user_version", &table, &rows, &columns, nullptr) == SQLITE_OK
        && rows == 1 && columns == 1 && table[1] != nullptr) {
        const std::string sql = std::string("PRAGMA user_version=") + table[1];
        sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_free_table(table);
}

void SqliteArchiver::rollbackSite()
{
    std::lock_guard guard(_lock);
    if (_insert != nullptr) {
        finalizeInsert();
        const std::string cause = _error;
        if (sqlite3_get_autocommit(_db) == 0)
            execute("ROLLBACK TRANSACTION");
        _error = cause;
    }
    // Also a site SQLite has dropped by itself ends here.
    if (_checkpointer)
        _checkpointer->endSite(false);
}

std::string SqliteArchiver::likeParameter(const ZelString& siteName)
{
    const std::string utf8 = encodeUtf8Lenient(siteName);
    std::string escaped;
    escaped.reserve(utf8.size() + 8);
    for (const char c : utf8) {
        if (c == '%' || c == '_' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

ZelString SqliteArchiver::buildQuery(const LogQueryFilter& filter, bool countOnly) const
{
    ZelString sql(countOnly ? u"SELECT COUNT(*) FROM logs" : u"SELECT * FROM logs");
    ZelString conditions;
    bool any = false;
    if (filter.fromTime != 0 && filter.toTime != 0) {
        conditions.appendFormat(u"time>=%lld AND time<=%lld ", static_cast<long long>(filter.fromTime),
            static_cast<long long>(filter.toTime));
        any = true;
    }
    if (!filter.siteName.isEmpty()) {
        conditions += any ? ZelString(u" AND sitename LIKE '%' || ? || '%' ESCAPE '\\' ")
                          : ZelString(u" sitename LIKE '%' || ? || '%' ESCAPE '\\' ");
        any = true;
    }
    if (filter.logId == AllSystemLogs) {
        conditions += any ? ZelString(u" AND id>=10000 ") : ZelString(u" id>=10000 ");
        any = true;
    } else if (filter.logId == AllEventLogs) {
        conditions += any ? ZelString(u" AND id<10000 ") : ZelString(u" id<10000 ");
        any = true;
    } else if (filter.logId != AnyLogId) {
        conditions.appendFormat(any ? u" AND id=%d " : u" id=%d ", filter.logId);
        any = true;
    }
    if (any) {
        sql += ZelString(u" WHERE ");
        sql += conditions;
    }
    if (filter.limit != 0)
        sql.appendFormat(u" LIMIT %d ", filter.limit);
    return sql;
}

i32 SqliteArchiver::count(const LogQueryFilter& filter)
{
    std::lock_guard guard(_lock);
    std::string parameter;
    const auto stmt = prepareFilter(_db, buildQuery(filter, true), filter, parameter);
    if (!stmt || sqlite3_step(stmt->get()) != SQLITE_ROW) {
        noteError();
        // A database without the table yet is empty, not broken.
        if (_error == std::string("no such table: ") + kTable)
            _error.clear();
        return -1;
    }
    return parseDecimal32(
        decodeUtf8Lenient(cellText(stmt->get(), 0), sqlite3_column_bytes(stmt->get(), 0)).text());
}

bool SqliteArchiver::query(const LogQueryFilter& filter, ArchiverListener* listener)
{
    std::string parameter;
    const auto stmt = prepareFilter(_db, buildQuery(filter, false), filter, parameter);
    if (!stmt)
        return false;
    sqlite3_stmt* s = stmt->get();
    const int columns = sqlite3_column_count(s);
    std::vector<const char*> names(static_cast<std::size_t>(columns));
    std::vector<const char*> values(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(s, i);
        names[static_cast<std::size_t>(i)] = name ? name : "";
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (listener == nullptr)
            continue;
        for (int i = 0; i < columns; ++i)
            values[static_cast<std::size_t>(i)] = cellText(s, i);
        listener->onRow(columns, values.data(), names.data());
    }
    return rc == SQLITE_DONE;
}

bool SqliteArchiver::queryRecords(const LogQueryFilter& filter, std::vector<LogRecord>& records)
{
    std::string parameter;
    const auto stmt = prepareFilter(_db, buildQuery(filter, false), filter, parameter);
    if (!stmt)
        return false;
    sqlite3_stmt* s = stmt->get();
    int idColumn = -1, timeColumn = -1, dataColumn = -1, siteColumn = -1, addressColumn = -1;
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const char* name = sqlite3_column_name(s, i);
        if (name == nullptr)
            continue;
        if (strcasecmp(name, "id") == 0)
            idColumn = i;
        else if (strcasecmp(name, "time") == 0)
            timeColumn = i;
        else if (strcasecmp(name, "data") == 0)
            dataColumn = i;
        else if (strcasecmp(name, "sitename") == 0)
            siteColumn = i;
        else if (strcasecmp(name, "address") == 0)
            addressColumn = i;
    }
    auto field = [s](int column) {
        if (column < 0)
            return ZelString();
        const char* text = cellText(s, column);
        return multiByteToCString(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
    };
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        LogRecord record;
        record.id = idColumn < 0 ? 0 : clampToI32(sqlite3_column_int64(s, idColumn));
        record.kind = static_cast<u32>(record.id) < 10000 ? LogKindEvent : LogKindSystem;
        record.time = timeColumn < 0 ? 0 : static_cast<std::time_t>(sqlite3_column_int64(s, timeColumn));
        record.text = field(dataColumn);
        record.siteName = field(siteColumn);
        record.address = field(addressColumn);
        records.push_back(std::move(record));
    }
    return rc == SQLITE_DONE;
}

} // namespace Tavo::Kestrom
