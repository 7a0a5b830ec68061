#pragma once
// One file descriptor. Failures are answered by results only (false, -1); nothing throws.
#include "ZelFoundation/ZelObject.h"

namespace Tavo {

class ZelString;

class ZelFile : public ZelObject {
public:
    ZelFile() = default;
    ZelFile(const ZelFile&) = delete;
    ZelFile& operator=(const ZelFile&) = delete;
    ~ZelFile() override;

    // Read/write; created when missing, emptied when present; permissions 0666 less the umask.
    bool create(const ZelString& path);
    // An existing file, read-only or read/write.
    bool open(const ZelString& path, bool readWrite);
    void close();
    bool isOpen() const { return _fd != -1; }

    // The current offset; -1 on failure or when it does not fit an i32.
    i32 tell() const;
    // origin 0 start, 1 current position, 2 end. A resulting offset beyond the i32 range fails
    // and leaves the position where it was.
    bool seek(i32 offset, i32 origin);
    // Bytes transferred, -1 on failure.
    i32 read(void* buffer, u32 size);
    i32 write(const void* data, u32 size);
    bool truncate(u32 size);

    int descriptor() const { return _fd; }

private:
    int _fd = -1;
};

} // namespace Tavo
