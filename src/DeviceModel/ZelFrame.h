#pragma once
// One media frame: the index that places it in a recording, a few values, a text, the frame's
// bytes and an optional 32-byte extra block.
//
// The bytes live in storage the frame shares with its copies and keeps alive, never in a buffer
// it does not own a reference to: a frame read from a packet stays valid after the packet's
// buffer is released or reused.
#include "DeviceModel/ZelSpot.h"
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTime.h"

#include <array>
#include <memory>
#include <span>

namespace Tavo {

class ZelFrame : public ZelObject {
public:
    static constexpr u8 TYPE_INDEX_ONLY = 16; // the frame is its index alone
    static constexpr u8 TYPE_PLAIN = 2; // no values 11 and 12, no text
    static constexpr u8 FLAG_EXTRA = 0x10; // the frame carries the extra block
    static constexpr u32 EXTRA_SIZE = 32;

    class Index : public ZelObject {
    public:
        static constexpr u16 NO_CHANNEL = 0xFFFF;

        Index();
        Index(const Index&) = default;
        Index& operator=(const Index&) = default;
        ~Index() override;

        // Archive form: 1 spot (object), 2 the time's packed value (UINT32), 3 size (UINT32),
        // 4 (UINT32), 5 channel (UINT16), 6 frame type (UINT8), 7 flags (UINT8), 8 (UINT32).
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;
        // Stream form: spot, time, size, key-4 value, channel, frame type, flags, key-8 value.
        void writeTo(ZelStream& stream) const override;
        void readFrom(ZelStream& stream) override;
        // "<spot> ch 65535 type 255 flag 00"
        ZelString toString() const override;

        ZelSpot _spot;
        ZelTime _time;
        u32 _size = 0; // the number of frame bytes
        u32 _tag4 = 0;
        u16 _channel = NO_CHANNEL;
        u8 _frameType = 255;
        u8 _flags = 0;
        u32 _tag8 = 0;
        // Not serialised.
        u8 _localState = 0;
    };

    ZelFrame();
    // Copies share the frame bytes.
    ZelFrame(const ZelFrame&) = default;
    ZelFrame& operator=(const ZelFrame&) = default;
    ~ZelFrame() override;

    // The frame bytes, null when the frame has none; index._size of them once read.
    const u8* data() const { return _data.get(); }
    // The frame bytes: data() and the index's size, bounded by the bytes the frame holds.
    std::span<const u8> bytes() const;
    // Copies size bytes into new storage and makes size the index's size.
    void setData(const void* bytes, u32 size);
    // Memory that the next reads copy the frame bytes into instead of new storage; a frame of
    // more bytes than capacity is refused.
    void setReadBuffer(std::shared_ptr<u8[]> buffer, u32 capacity);
    void clearData();

    // Archive form: the index's items directly in the frame's container; an index-only frame
    // stops there; other types but TYPE_PLAIN add 11 and 12 (UINT16) and 13 the text; frame
    // bytes go under 14 (UINT8 array of index._size elements, when there are any) and the extra
    // block under 15 (UINT8 array of 32, when FLAG_EXTRA is set). Reading refuses (ZelException
    // code 8) an item 14 whose count differs from the index's size and an item 15 that is not
    // 32 bytes.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    // Stream form: the index, then as the archive form without keys or counts. Reading refuses
    // a size larger than the bytes that remain in the stream.
    void writeTo(ZelStream& stream) const override;
    void readFrom(ZelStream& stream) override;
    // The index's text.
    ZelString toString() const override;

    Index _index;
    u16 _tag11 = 0;
    u16 _tag12 = 0;
    ZelString _text;
    std::array<u8, EXTRA_SIZE> _extra {};
    // Not serialised.
    u8 _localState = 0;

private:
    // Where the bytes just read go: the read buffer when one is set, new storage otherwise.
    void takeBytes(const u8* bytes, u32 size);
    // The bytes to write, refused when the index claims more than the frame holds.
    const u8* bytesToWrite() const;

    std::shared_ptr<u8[]> _data;
    u32 _capacity = 0;
    bool _readBuffer = false;
};

} // namespace Tavo
