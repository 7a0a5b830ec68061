#pragma once
// SQLite's own file layer with faults on demand: writes, truncations or syncs of chosen files fail
// as on a disk that has filled up or has begun to fail, and their opens as in a process out of file
// descriptors. It becomes the process's default layer, so every connection the program opens goes
// through it.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace Tavo::Kestrom::Testing {

// Thread-safe: arm, disarm, release and the queries from any thread; the file calls come from
// whatever thread SQLite runs on (writer, copier, backup). _lock guards every field.
class FailingVfs {
public:
    enum Operation : unsigned { Write = 1, Truncate = 2, Sync = 4, Open = 8 };
    struct Fault {
        // The files whose path ends with this ("logs.db-wal").
        std::string pathEnd;
        unsigned operations = Write;
        // SQLITE_FULL, or SQLITE_IOERR for the operation's own I/O error code; SQLITE_CANTOPEN for
        // an open.
        int error = 0;
        // The fault starts with the first of those operations once the bytes written to those
        // files since arm have passed this many; 0: with the atCall-th of them (1: the first).
        long long afterBytes = 0;
        int atCall = 1;
        // The first failing call waits for release() before it returns.
        bool hold = false;
    };

    // Installs the layer at the first call.
    static FailingVfs& instance();

    // Once started, every matching call fails until disarm: a full disk stays full.
    void arm(const Fault& fault);
    // Also releases a held call.
    void disarm();
    int failures();
    // Once a call has failed, or, with hold, is waiting to fail; false when none did in time.
    bool waitForFailure(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void release();

    // The file layer's view: the error a call on the file fails with, or 0 to let it through.
    int check(const std::string& path, Operation operation, long long bytes);

private:
    FailingVfs() = default;

    std::mutex _lock;
    std::condition_variable _changed;
    // guarded by _lock:
    bool _armed = false;
    Fault _fault;
    bool _started = false;
    long long _bytes = 0;
    int _calls = 0;
    int _failures = 0;
    bool _held = false;
};

// The layer armed for a scope, and disarmed on every way out of it, which lets a held call go.
class ArmedFault {
public:
    explicit ArmedFault(const FailingVfs::Fault& fault)
        : vfs(FailingVfs::instance())
    {
        vfs.arm(fault);
    }
    ~ArmedFault() { vfs.disarm(); }
    ArmedFault(const ArmedFault&) = delete;
    ArmedFault& operator=(const ArmedFault&) = delete;

    FailingVfs& vfs;
};

} // namespace Tavo::Kestrom::Testing
