/*
 * Wraps SQLite's default file layer so that FailingVfs can make chosen calls fail. install copies
 * the real layer, replaces xOpen, enlarges szOsFile and registers the copy as the default. Each
 * file SQLite allocates then holds a File header followed by the real layer's file, and real()
 * finds that file at offset kHeader. xOpen asks check first, then opens the real file and records
 * its path. The write, truncate and sync wrappers ask check with that path and return its error;
 * every other call passes straight through.
 */
#include "support/FailingVfs.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstddef>
#include <new>
#include <stdexcept>

namespace Tavo::Kestrom::Testing {

namespace {

// The layer that was the default before install; its xOpen opens the inner file, and the copy
// keeps its other calls.
sqlite3_vfs* g_real = nullptr;

// One open file: this header, then the real layer's own file structure.
struct File {
    // Must stay first, so that the sqlite3_file* SQLite hands to each call can be cast to File*.
    sqlite3_file base;
    // Built with placement new in xOpen and destroyed by hand in xClose, because SQLite allocates
    // and frees this memory as raw bytes.
    std::string path;
};

// Rounded up to a multiple of 16 so that the real file starts 16-byte aligned: a 40-byte File
// gives (40+15)/16*16 = 48.
constexpr std::size_t kHeader = (sizeof(File) + 15) / 16 * 16;

File* wrapped(sqlite3_file* file)
{
    return reinterpret_cast<File*>(file);
}

sqlite3_file* real(sqlite3_file* file)
{
    // Holds only because install sized every file as kHeader plus the real layer's szOsFile.
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kHeader);
}

int operationError(int error, FailingVfs::Operation operation)
{
    // Only a plain SQLITE_IOERR is turned into the operation's own extended code; SQLITE_FULL and
    // every other code come back unchanged, and so does an open's error.
    if (error != SQLITE_IOERR)
        return error;
    switch (operation) {
    case FailingVfs::Write:
        return SQLITE_IOERR_WRITE;
    case FailingVfs::Truncate:
        return SQLITE_IOERR_TRUNCATE;
    case FailingVfs::Sync:
        return SQLITE_IOERR_FSYNC;
    case FailingVfs::Open:
        break;
    }
    return error;
}

// What the system says of such a call, for the error's reason.
int failed(int rc)
{
    // SQLITE_FULL goes with ENOSPC, SQLITE_CANTOPEN with EMFILE and any other code with EIO; the
    // SQLite code itself is returned as given.
    errno = rc == SQLITE_FULL ? ENOSPC : rc == SQLITE_CANTOPEN ? EMFILE : EIO;
    return rc;
}

int xClose(sqlite3_file* file)
{
    const int rc = real(file)->pMethods->xClose(real(file));
    // Only the destructor runs here, and the memory stays SQLite's. SQLite calls xClose only on a
    // file whose method table is set, and xOpen sets it only after it has constructed the path.
    wrapped(file)->path.~basic_string();
    return rc;
}

int xRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

int xWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    // The write length feeds the byte count that afterBytes measures; a failed write never reaches
    // the real file.
    if (const int rc = FailingVfs::instance().check(wrapped(file)->path, FailingVfs::Write, amount))
        return failed(rc);
    return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}

int xTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    // Truncate and sync add nothing to the byte count.
    if (const int rc = FailingVfs::instance().check(wrapped(file)->path, FailingVfs::Truncate, 0))
        return failed(rc);
    return real(file)->pMethods->xTruncate(real(file), size);
}

int xSync(sqlite3_file* file, int flags)
{
    if (const int rc = FailingVfs::instance().check(wrapped(file)->path, FailingVfs::Sync, 0))
        return failed(rc);
    return real(file)->pMethods->xSync(real(file), flags);
}

int xFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return real(file)->pMethods->xFileSize(real(file), size);
}

int xLock(sqlite3_file* file, int level)
{
    return real(file)->pMethods->xLock(real(file), level);
}

int xUnlock(sqlite3_file* file, int level)
{
    return real(file)->pMethods->xUnlock(real(file), level);
}

int xCheckReservedLock(sqlite3_file* file, int* out)
{
    return real(file)->pMethods->xCheckReservedLock(real(file), out);
}

int xFileControl(sqlite3_file* file, int op, void* arg)
{
    return real(file)->pMethods->xFileControl(real(file), op, arg);
}

int xSectorSize(sqlite3_file* file)
{
    return real(file)->pMethods->xSectorSize(real(file));
}

int xDeviceCharacteristics(sqlite3_file* file)
{
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

int xShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out)
{
    return real(file)->pMethods->xShmMap(real(file), region, size, extend, out);
}

int xShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    return real(file)->pMethods->xShmLock(real(file), offset, n, flags);
}

void xShmBarrier(sqlite3_file* file)
{
    real(file)->pMethods->xShmBarrier(real(file));
}

int xShmUnmap(sqlite3_file* file, int deleteFlag)
{
    return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
}

int xFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
{
    return real(file)->pMethods->xFetch(real(file), offset, amount, out);
}

int xUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page)
{
    return real(file)->pMethods->xUnfetch(real(file), offset, page);
}

// Version 3, so SQLite also uses the shared-memory and fetch calls, each forwarded to the real
// file.
const sqlite3_io_methods kMethods = {3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
    xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier,
    xShmUnmap, xFetch, xUnfetch};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    File* header = wrapped(file);
    // Cleared first, so a failure before the real open leaves SQLite nothing to close.
    header->base.pMethods = nullptr;
    if (const int rc = FailingVfs::instance().check(name != nullptr ? name : "", FailingVfs::Open, 0))
        return failed(rc);
    const int rc = g_real->xOpen(g_real, name, real(file), flags, outFlags);
    // The real layer says whether its file needs a close, even after a failed open.
    if (real(file)->pMethods == nullptr)
        return rc;
    // Only now does the file get the wrapper's methods, so xClose always finds a constructed path,
    // even when rc reports a failed open.
    new (&header->path) std::string(name != nullptr ? name : "");
    header->base.pMethods = &kMethods;
    return rc;
}

sqlite3_vfs* install()
{
    // Captures the current default before the copy replaces it.
    g_real = sqlite3_vfs_find(nullptr);
    if (g_real == nullptr)
        throw std::runtime_error("SQLite has no file layer");
    // The real layer's calls serve for everything but xOpen; they take no state of their own from
    // the layer passed to them.
    static sqlite3_vfs shim = *g_real;
    shim.zName = "kestrom-failing";
    shim.szOsFile = static_cast<int>(kHeader) + g_real->szOsFile;
    shim.xOpen = xOpen;
    shim.pNext = nullptr;
    // The 1 makes this the default layer, so connections that name no layer use it.
    sqlite3_vfs_register(&shim, 1);
    return &shim;
}

} // namespace

FailingVfs& FailingVfs::instance()
{
    // Connections may still run while the process ends: never destroyed.
    static FailingVfs& vfs = *new FailingVfs;
    // Statics initialize once and in order, so the object exists before install runs; if install
    // throws, the next call tries again.
    static const sqlite3_vfs* installed = install();
    (void)installed;
    return vfs;
}

void FailingVfs::arm(const Fault& fault)
{
    std::lock_guard lock(_lock);
    // Every counter restarts, so afterBytes and atCall count from this arm; notify lets a call
    // held under an earlier fault see the new hold.
    _armed = true;
    _fault = fault;
    _started = false;
    _bytes = 0;
    _calls = 0;
    _failures = 0;
    _held = false;
    _changed.notify_all();
}

void FailingVfs::disarm()
{
    std::lock_guard lock(_lock);
    _armed = false;
    // The released call still counts as a failure and returns its error.
    _fault.hold = false;
    _changed.notify_all();
}

int FailingVfs::failures()
{
    std::lock_guard lock(_lock);
    return _failures;
}

bool FailingVfs::waitForFailure(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(_lock);
    return _changed.wait_for(lock, timeout, [this] { return _failures > 0 || _held; });
}

void FailingVfs::release()
{
    std::lock_guard lock(_lock);
    _fault.hold = false;
    _changed.notify_all();
}

int FailingVfs::check(const std::string& path, Operation operation, long long bytes)
{
    std::unique_lock lock(_lock);
    // Calls on other files, or while disarmed, count nothing.
    if (!_armed || !path.ends_with(_fault.pathEnd))
        return 0;
    // Bytes are counted before the operation filter, so with operations = Sync the fault can start
    // at the first sync after enough bytes were written.
    _bytes += bytes;
    if ((_fault.operations & operation) == 0)
        return 0;
    if (!_started) {
        ++_calls;
        // With afterBytes 4096 and 4096-byte writes, the first write leaves _bytes at 4096, which
        // is not past it, and the second, at 8192, starts the fault. With afterBytes 0 and atCall
        // 3, the third matching call starts it.
        _started = _fault.afterBytes > 0 ? _bytes > _fault.afterBytes : _calls >= _fault.atCall;
        if (!_started)
            return 0;
        if (_fault.hold) {
            _held = true;
            _changed.notify_all();
            // wait gives up _lock, so release, disarm or arm can clear hold while this SQLite
            // thread stays blocked.
            _changed.wait(lock, [this] { return !_fault.hold; });
            _held = false;
        }
    }
    // Once the fault has started, every matching call reaches this point without further counting.
    ++_failures;
    _changed.notify_all();
    return operationError(_fault.error, operation);
}

} // namespace Tavo::Kestrom::Testing
