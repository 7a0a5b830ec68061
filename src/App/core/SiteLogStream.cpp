#include "App/core/SiteLogStream.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace Tavo::Kestrom {

namespace {

int openTemporary()
{
    const char* dir = std::getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0')
        dir = "/tmp";
    int fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    // A file system without unnamed files: a named one, unlinked at once.
    std::string pattern = std::string(dir) + "/kestrom-rows-XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(pattern.c_str());
    return fd;
}

} // namespace

SpillFile::~SpillFile()
{
    if (_fd >= 0)
        ::close(_fd);
}

bool SpillFile::append(const std::string& bytes, u64& offset)
{
    if (_fd < 0 && (_fd = openTemporary()) < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n
            = ::pwrite(_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(_size + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    offset = _size;
    _size += bytes.size();
    return true;
}

bool SpillFile::read(u64 offset, std::size_t size, std::string& out) const
{
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(_fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace Tavo::Kestrom
