#pragma once
// One running copy of the program per settings folder.
#include <string>

namespace Tavo::Kestrom {

// An exclusive lock on a file in the settings folder, held while the object lives. The kernel
// drops it when the process ends in any way, so a crash leaves no stale lock behind.
// Not thread-safe: the main thread takes it at start.
class InstanceLock {
public:
    enum class Result { Acquired, HeldElsewhere, Unavailable };

    static constexpr const char* kFileName = "kestrom.lock";

    explicit InstanceLock(std::string folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Creates the folder (owner-only) and the lock file when missing. HeldElsewhere touches
    // nothing; Unavailable (the folder or file cannot be made or opened) leaves the reason.
    Result acquire();
    const std::string& folder() const { return _folder; }
    const std::string& reason() const { return _reason; }

private:
    std::string _folder;
    std::string _reason;
    int _fd = -1;
};

} // namespace Tavo::Kestrom
