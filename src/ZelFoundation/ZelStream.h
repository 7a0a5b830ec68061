#pragma once
// An abstract byte stream with a byte order and typed helpers that swap multi-byte values when
// the stream's order is not the host's.
#include "ZelFoundation/ZelObject.h"

namespace Tavo {

class ZelStream : public ZelObject {
public:
    ZelStream() = default;
    ~ZelStream() override;

    // 0 little-endian (the host's), anything else big-endian.
    void setByteOrder(u8 order);
    u8 byteOrder() const { return _byteOrder; }
    bool swapsBytes() const { return _swap; }

    // Scratch position for readers and writers that visit an absolute position and return.
    u32 savedPosition() const { return _savedPosition; }
    void setSavedPosition(u32 position) { _savedPosition = position; }

    // The stream has its storage.
    virtual bool isValid() const = 0;
    // size() - position(), 0 when the position lies beyond the size.
    virtual u32 remaining() const;
    virtual u32 size() const = 0;
    virtual u32 position() const = 0;
    virtual void seek(u32 position) = 0;
    virtual void read(void* buffer, u32 length) = 0;
    virtual void write(const void* data, u32 length) = 0;
    virtual void fill(u8 value, u32 count) = 0;
    virtual void reset() = 0;

    // Typed helpers; they go through read and write and leave bounds to them.
    u8 readUInt8();
    u16 readUInt16();
    u32 readUInt32();
    u64 readUInt64();
    float readFloat32();
    double readFloat64();
    void readBytes(void* buffer, u32 length) { read(buffer, length); }
    void readUInt16Array(u16* values, u32 count);
    void readUInt32Array(u32* values, u32 count);

    void writeUInt8(u8 value);
    void writeUInt16(u16 value);
    void writeUInt32(u32 value);
    void writeFloat32(float value);
    void writeBytes(const void* data, u32 length) { write(data, length); }
    void writeUInt16Array(const u16* values, u32 count);
    void writeUInt32Array(const u32* values, u32 count);

protected:
    // A copied stream starts little-endian.
    ZelStream(const ZelStream&)
        : ZelObject()
    {
    }
    ZelStream& operator=(const ZelStream&) { return *this; }

    u8 _byteOrder = 0;
    bool _swap = false;
    u32 _savedPosition = 0;
};

} // namespace Tavo
