#pragma once
// A byte block that keeps the largest payload stored in it: a larger payload reallocates, a
// smaller one reuses the block. Reads are bounded by the last payload's length, not by the
// block, so bytes an earlier, longer payload left past it are never handed out.
#include "ZelFoundation/ZelTypes.h"

#include <memory>

namespace Tavo {

// Not thread-safe: the owner's mutex guards it.
class Marlix_Buffer {
public:
    Marlix_Buffer();
    Marlix_Buffer(const Marlix_Buffer&) = delete;
    Marlix_Buffer& operator=(const Marlix_Buffer&) = delete;
    virtual ~Marlix_Buffer();

    // The stored bytes, or null when n < 1 (the buffer stays as it was).
    const u8* assign(const void* data, i32 n);
    // Frees the block: the buffer is as constructed.
    void clear();
    // destination, or null without copying when the range leaves the last payload.
    void* read(void* destination, i32 offset, i32 n) const;

    const u8* data() const { return _data.get(); }
    // Bytes allocated; it only grows.
    i32 size() const { return _size; }
    // Bytes of the last payload.
    i32 length() const { return _length; }

private:
    std::unique_ptr<u8[]> _data;
    i32 _size = 0;
    i32 _length = 0;
};

} // namespace Tavo
