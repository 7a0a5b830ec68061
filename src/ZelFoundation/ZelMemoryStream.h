#pragma once
// A stream over a heap buffer that it owns and grows, or over an external buffer it borrows.
// Reads are bounded by the capacity, not the size.
#include "ZelFoundation/ZelStream.h"

namespace Tavo {

class ZelMemoryStream : public ZelStream {
public:
    // No buffer: writing fails until init or setBuffer.
    ZelMemoryStream();
    ZelMemoryStream(u32 capacity, bool growable, u32 maxCapacity = 0);
    // Borrows buffer.
    ZelMemoryStream(void* buffer, u32 capacity, u32 size);
    // Deep copy of an owned buffer, shared view of a borrowed one; the copy is little-endian.
    ZelMemoryStream(const ZelMemoryStream& other);
    ZelMemoryStream& operator=(const ZelMemoryStream& other);
    ~ZelMemoryStream() override;

    // Allocates an owned buffer of capacity bytes growing in steps of capacity (maxCapacity 0 =
    // no maximum), freeing an owned one first; ZelBadAllocException "ZelMemoryStream::init()".
    void init(u32 capacity, bool growable, u32 maxCapacity = 0);
    void setBuffer(void* buffer, u32 capacity, u32 size);
    void freeBuffer();
    void copyFrom(const ZelMemoryStream& source);
    // position += count, size follows; no capacity check (after writing into buffer() directly).
    virtual void advance(u32 count);

    u8* buffer() { return _buffer; }
    const u8* buffer() const { return _buffer; }
    u32 capacity() const { return _capacity; }
    u32 growStep() const { return _growStep; }
    bool isGrowable() const { return _growable; }
    u32 maxCapacity() const { return _maxCapacity; }
    bool ownsBuffer() const { return _growStep != 0; }

    bool isValid() const override;
    u32 size() const override;
    u32 position() const override;
    void seek(u32 position) override;
    void read(void* buffer, u32 length) override;
    void write(const void* data, u32 length) override;
    void fill(u8 value, u32 count) override;
    void reset() override;

    // Both forms carry the bytes from the buffer start, size of them.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    // Stream form: u32 size, then the bytes.
    void writeTo(ZelStream& stream) const override;
    void readFrom(ZelStream& stream) override;

protected:
    // Makes the capacity reach end (ZelRangeException / ZelBadAllocException as documented for
    // growth); the stream is unchanged when it throws.
    void reallocIfNeeded(u64 end);
    // As reallocIfNeeded, but a replaced block is handed back instead of freed (null when the
    // capacity already reached end): the caller frees it once nothing points into it.
    u8* reallocKeepingOld(u64 end);

    u8* _buffer = nullptr;
    u32 _capacity = 0;
    u32 _size = 0;
    u32 _position = 0;
    u32 _growStep = 0;
    bool _growable = false;
    u32 _maxCapacity = 0;
};

} // namespace Tavo
