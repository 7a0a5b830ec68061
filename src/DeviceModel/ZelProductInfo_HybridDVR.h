#pragma once
#include "DeviceModel/ZelProductInfo_DVR.h"

#include <vector>

namespace Tavo {

// A hybrid recorder (analogue and network cameras).
class ZelProductInfo_HybridDVR : public ZelProductInfo_DVR {
public:
    // Eleven one-byte fields, all 0 after construction, kept and written in tag order (values of
    // tags 1 to 10, then the flag of tag 11).
    class HybridDeviceCaps : public ZelTaggedRecord<HybridDeviceCaps> {
    public:
        HybridDeviceCaps();
        ~HybridDeviceCaps() override;

        u8 _tag1 = 0;
        u8 _tag2 = 0;
        u8 _tag3 = 0;
        u8 _tag4 = 0;
        u8 _tag5 = 0;
        u8 _tag6 = 0;
        u8 _tag7 = 0;
        u8 _tag8 = 0;
        u8 _tag9 = 0;
        u8 _tag10 = 0;
        bool _tag11 = false;

        template <class Self, class Fields> static void fields(Self& r, Fields& f)
        {
            f.uint8(1, r._tag1);
            f.uint8(2, r._tag2);
            f.uint8(3, r._tag3);
            f.uint8(4, r._tag4);
            f.uint8(5, r._tag5);
            f.uint8(6, r._tag6);
            f.uint8(7, r._tag7);
            f.uint8(8, r._tag8);
            f.uint8(9, r._tag9);
            f.uint8(10, r._tag10);
            f.boolean(11, r._tag11);
        }
    };

    // An ordered list of relay values; the stream form counts it in one byte, so it holds at
    // most 255 entries and refuses more (ZelRangeException).
    class HybridRelayCaps : public ZelObject {
    public:
        static constexpr u32 maxEntries = 255;

        HybridRelayCaps();
        ~HybridRelayCaps() override;

        const std::vector<u8>& values() const { return _values; }
        void setValues(std::vector<u8> values);
        void append(u8 value);
        void clear() { _values.clear(); }

        // Item 1: a byte array, only when the list is not empty. Older records hold item 1 as a
        // bit mask byte: bit 0 appends 0 and bit 1 appends 1 to the list as it stands. An
        // absent item 1 empties the list.
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;
        // One byte n, then the n values.
        void writeTo(ZelStream& stream) const override;
        void readFrom(ZelStream& stream) override;

    private:
        std::vector<u8> _values;
    };

    // As the video server, then BasicInfo tag 2 set.
    ZelProductInfo_HybridDVR(u32 vendor, u32 model, u32 oem, const ZelString& name);
    ZelProductInfo_HybridDVR(const ZelProductInfo_HybridDVR&) = default;
    ~ZelProductInfo_HybridDVR() override;

    HybridDeviceCaps _hybridDeviceCaps; // key 80
    HybridRelayCaps _hybridRelayCaps; // key 81

protected:
    // A record without key 81 has no relays: the list is emptied, whatever the defaults were.
    void writeCaps(ZelArchive& archive) const override;
    void writeCaps(ZelStream& stream) const override;
    void readCaps(ZelArchive& archive) override;
    void readCaps(ZelStream& stream) override;
};

} // namespace Tavo
