/*
 * Wraps one POSIX descriptor. create and open go through openPath, which retries on EINTR and
 * closes any earlier descriptor first. Every other call checks _fd against -1 and answers failure
 * with -1 or false, so a closed ZelFile is harmless to call. Offsets and byte counts are kept
 * inside the i32 range of the results.
 */
#include "ZelFoundation/ZelFile.h"

#include "ZelFoundation/ZelString.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace Tavo {

namespace {

// A u32 request of 0xFFFFFFFF is cut to 2147483647 bytes, so the count transferred always fits a
// non-negative i32.
constexpr u32 maxTransfer = INT32_MAX; // the count must fit the i32 result

int openPath(const ZelString& path, int flags)
{
    const std::string name = path.toSystemUtf8();
    // An empty converted name gives -1 without calling open, the same answer as a failed open.
    if (name.empty())
        return -1;
    int fd;
    do {
        // O_CLOEXEC keeps the descriptor out of programs started by exec; the 0666 mode applies
        // only with O_CREAT and is narrowed by the umask.
        fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

ZelFile::~ZelFile()
{
    close();
}

bool ZelFile::create(const ZelString& path)
{
    close(); // never leak the descriptor of an earlier open
    _fd = openPath(path, O_RDWR | O_CREAT | O_TRUNC);
    return _fd != -1;
}

bool ZelFile::open(const ZelString& path, bool readWrite)
{
    close();
    _fd = openPath(path, readWrite ? O_RDWR : O_RDONLY);
    return _fd != -1;
}

void ZelFile::close()
{
    if (_fd != -1) {
        ::close(_fd);
        _fd = -1;
    }
}

i32 ZelFile::tell() const
{
    if (_fd == -1)
        return -1;
    const off_t offset = ::lseek(_fd, 0, SEEK_CUR);
    return offset < 0 || offset > INT32_MAX ? -1 : static_cast<i32>(offset);
}

bool ZelFile::seek(i32 offset, i32 origin)
{
    if (_fd == -1)
        return false;
    int whence;
    switch (origin) {
    case 0:
        whence = SEEK_SET;
        break;
    case 1:
        whence = SEEK_CUR;
        break;
    case 2:
        whence = SEEK_END;
        break;
    default:
        return false;
    }
    // The old offset is read first so that a seek landing past INT32_MAX can be undone, keeping
    // every later tell representable.
    const off_t before = ::lseek(_fd, 0, SEEK_CUR);
    const off_t after = ::lseek(_fd, offset, whence);
    if (after < 0)
        return false;
    if (after > INT32_MAX) {
        if (before >= 0)
            ::lseek(_fd, before, SEEK_SET);
        return false;
    }
    return true;
}

i32 ZelFile::read(void* buffer, u32 size)
{
    if (_fd == -1)
        return -1;
    ssize_t got;
    do {
        got = ::read(_fd, buffer, size > maxTransfer ? maxTransfer : size);
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<i32>(got);
}

i32 ZelFile::write(const void* data, u32 size)
{
    if (_fd == -1)
        return -1;
    if (size > maxTransfer)
        size = maxTransfer;
    const auto* bytes = static_cast<const char*>(data);
    u32 done = 0;
    // write may accept fewer bytes than asked, so the loop resumes at done; a failure after some
    // bytes reports those bytes instead of -1.
    while (done < size) {
        const ssize_t put = ::write(_fd, bytes + done, size - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return done > 0 ? static_cast<i32>(done) : -1;
        }
        // Zero bytes with no error would repeat forever, so the loop stops and reports what was
        // written.
        if (put == 0)
            break;
        done += static_cast<u32>(put);
    }
    return static_cast<i32>(done);
}

bool ZelFile::truncate(u32 size)
{
    if (_fd == -1)
        return false;
    int result;
    do {
        result = ::ftruncate(_fd, static_cast<off_t>(size));
    } while (result < 0 && errno == EINTR);
    return result == 0;
}

} // namespace Tavo
