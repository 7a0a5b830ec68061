/*
 * Takes an exclusive, non-blocking flock on a lock file in the settings folder, opening it, or
 * making the folder and file when missing, and keeps the descriptor in _fd for the object's life.
 * The destructor's close drops the lock.
 */
#include "App/core/InstanceLock.h"

#include "App/core/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Tavo::Kestrom {

InstanceLock::InstanceLock(std::string folder)
    : _folder(std::move(folder))
{
}

InstanceLock::~InstanceLock()
{
    if (_fd >= 0)
        ::close(_fd);
}

InstanceLock::Result InstanceLock::acquire()
{
    // A second call after success returns at once without reopening.
    if (_fd >= 0)
        return Result::Acquired;
    const std::string path = _folder + "/" + kFileName;
    // An existing lock file is only opened: a second copy changes nothing on disk.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    // errno is kept now, before later calls can change it.
    int error = fd < 0 ? errno : 0;
    if (error == EACCES || error == EROFS) {
        // A lock file the user may only read still serves: flock needs no write access.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        error = fd < 0 ? errno : 0;
    } else if (error == ENOENT) {
        if (!makeFolders(_folder, &_reason))
            return Result::Unavailable;
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            _reason = systemFailure("cannot create", path, errno);
            return Result::Unavailable;
        }
    }
    // Reached by any failed open except a missing file, including the failure of the read-only
    // retry.
    if (fd < 0) {
        _reason = systemFailure("cannot open", path, error);
        return Result::Unavailable;
    }
    int locked;
    // LOCK_NB never waits; only an interrupted call is tried again.
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Saved before close, which may overwrite errno.
        const int lockError = errno;
        ::close(fd);
        if (lockError == EWOULDBLOCK)
            return Result::HeldElsewhere;
        _reason = systemFailure("cannot lock", path, lockError);
        return Result::Unavailable;
    }
    // Kept only on success; a failure closes its descriptor, so _fd stays -1.
    _fd = fd;
    return Result::Acquired;
}

} // namespace Tavo::Kestrom
