/*
 * Writes a file by filling a temporary in the same folder, syncing it and renaming it onto the
 * target, so the target holds either its old or its new contents, never a partial write. Missing
 * folders are created first, each with mode 0700. Each failure is reported through systemFailure
 * as the failed step, the path and the system's message for errno.
 */
#include "App/core/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Tavo::Kestrom {

namespace {

// It creates parents before children by recursing on the part before the last slash. For "/x/y",
// with neither folder present, it recurses to "/x", where the slash is at 0 so recursion stops; it
// creates "/x", then "/x/y".
bool makeFoldersIn(const std::string& folder, std::string* reason)
{
    struct stat st { };
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        if (reason != nullptr)
            *reason = systemFailure("cannot create the folder", folder, ENOTDIR);
        return false;
    }
    const std::size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeFoldersIn(folder.substr(0, slash), reason))
        return false;
    // EEXIST counts as success, since another process may create the folder between the stat and
    // the mkdir.
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST)
        return true;
    if (reason != nullptr)
        *reason = systemFailure("cannot create the folder", folder, errno);
    return false;
}

// errno of the failed write; a write that wrote nothing counts as an I/O error.
int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        // A zero-byte write with bytes left would otherwise loop forever.
        if (n == 0)
            return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

} // namespace

std::string systemFailure(const char* what, const std::string& path, int error)
{
    return std::string(what) + " " + path + ": " + std::system_category().message(error);
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    // "a.txt" gives "." and "/a.txt" gives "/", so the result is never empty.
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool makeFolders(const std::string& folder, std::string* reason)
{
    return folder.empty() || makeFoldersIn(folder, reason);
}

bool writeFileAtomically(
    const std::string& path, std::string_view bytes, std::string* reason, ExistingFile existing)
{
    const std::string folder = folderOf(path);
    if (!makeFolders(folder, reason))
        return false;
    // mkostemp replaces the six X's; the temporary sits beside the target so the rename stays
    // within one file system.
    std::string temporary = path + ".XXXXXX";
    // mkstemp creates the file with mode 0600 whatever the umask.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        if (reason != nullptr)
            *reason = systemFailure("cannot create a file in", folder, errno);
        return false;
    }
    const char* step = "cannot write";
    int error = writeAll(fd, bytes);
    // The data is flushed before the rename, so the target's name never points at unflushed
    // contents.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // A close failure is reported only when nothing failed before it; the first error wins.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0) {
        step = "cannot replace";
        // With Keep, the rename fails with EEXIST when the target exists, and the temporary is
        // removed below.
        const unsigned flags = existing == ExistingFile::Keep ? RENAME_NOREPLACE : 0u;
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), flags) != 0)
            error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        if (reason != nullptr)
            *reason = systemFailure(step, path, error);
        return false;
    }
    // The rename itself is durable only once the folder is synced.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failed open or sync of the folder is ignored; the write still reports success.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace Tavo::Kestrom
