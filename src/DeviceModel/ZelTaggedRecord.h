#pragma once
// Base of the records whose fields are plain tagged items. A record lists its fields once, in
// their serialised order, through a static template fields(record, visitor); the archive form
// (one item per field, under its tag, inside the record's own container) and the stream form
// (the fields in the same order, without tags) are both derived from that one list, so the two
// forms cannot drift apart.
//
//     template <class Self, class Fields>
//     static void fields(Self& r, Fields& f)
//     {
//         f.boolean(1, r._tag1);
//         f.uint8(2, r._tag2, ZelAbsentItem::Zero);
//     }
#include "ZelFoundation/ZelObject.h"

#include <set>

namespace Tavo {

class ZelArchive;
class ZelStream;

// What reading an archive does to a field whose item is absent.
enum class ZelAbsentItem : u8 {
    Keep, // the field keeps its value (a constructor's or the catalog's default)
    Zero, // the field becomes 0 or false
};

// Field kinds. The "narrow" kind is a u32 in memory that travels as its low 8 bits and is read
// back zero-extended. The set kinds travel as a u32 count and the elements (stream) or as an
// array item written only when the set is not empty (archive):
//  - eventCodeSet: every read empties the set first, then inserts what it finds;
//  - byteSet: an absent archive item, or a stream count of 0, keeps the set; otherwise the set
//    is replaced (an archive array of zero elements empties it).
class ZelRecordArchiveWriter {
public:
    explicit ZelRecordArchiveWriter(ZelArchive& archive)
        : _archive(archive)
    {
    }
    void boolean(u8 tag, bool value, ZelAbsentItem = ZelAbsentItem::Keep);
    void uint8(u8 tag, u8 value, ZelAbsentItem = ZelAbsentItem::Keep);
    void narrow(u8 tag, u32 value, ZelAbsentItem = ZelAbsentItem::Keep);
    void uint16(u8 tag, u16 value, ZelAbsentItem = ZelAbsentItem::Keep);
    void uint32(u8 tag, u32 value, ZelAbsentItem = ZelAbsentItem::Keep);
    void eventCodeSet(u8 tag, const std::set<u32>& codes);
    void byteSet(u8 tag, const std::set<u8>& values);

private:
    ZelArchive& _archive;
};

class ZelRecordArchiveReader {
public:
    explicit ZelRecordArchiveReader(ZelArchive& archive)
        : _archive(archive)
    {
    }
    void boolean(u8 tag, bool& value, ZelAbsentItem absent = ZelAbsentItem::Keep);
    void uint8(u8 tag, u8& value, ZelAbsentItem absent = ZelAbsentItem::Keep);
    void narrow(u8 tag, u32& value, ZelAbsentItem absent = ZelAbsentItem::Keep);
    void uint16(u8 tag, u16& value, ZelAbsentItem absent = ZelAbsentItem::Keep);
    void uint32(u8 tag, u32& value, ZelAbsentItem absent = ZelAbsentItem::Keep);
    void eventCodeSet(u8 tag, std::set<u32>& codes);
    void byteSet(u8 tag, std::set<u8>& values);

private:
    ZelArchive& _archive;
};

class ZelRecordStreamWriter {
public:
    explicit ZelRecordStreamWriter(ZelStream& stream)
        : _stream(stream)
    {
    }
    void boolean(u8 tag, bool value, ZelAbsentItem = ZelAbsentItem::Keep);
    void uint8(u8 tag, u8 value, ZelAbsentItem = ZelAbsentItem::Keep);
    void narrow(u8 tag, u32 value, ZelAbsentItem = ZelAbsentItem::Keep);
    void uint16(u8 tag, u16 value, ZelAbsentItem = ZelAbsentItem::Keep);
    void uint32(u8 tag, u32 value, ZelAbsentItem = ZelAbsentItem::Keep);
    void eventCodeSet(u8 tag, const std::set<u32>& codes);
    void byteSet(u8 tag, const std::set<u8>& values);

private:
    ZelStream& _stream;
};

class ZelRecordStreamReader {
public:
    explicit ZelRecordStreamReader(ZelStream& stream)
        : _stream(stream)
    {
    }
    void boolean(u8 tag, bool& value, ZelAbsentItem = ZelAbsentItem::Keep);
    void uint8(u8 tag, u8& value, ZelAbsentItem = ZelAbsentItem::Keep);
    void narrow(u8 tag, u32& value, ZelAbsentItem = ZelAbsentItem::Keep);
    void uint16(u8 tag, u16& value, ZelAbsentItem = ZelAbsentItem::Keep);
    void uint32(u8 tag, u32& value, ZelAbsentItem = ZelAbsentItem::Keep);
    void eventCodeSet(u8 tag, std::set<u32>& codes);
    void byteSet(u8 tag, std::set<u8>& values);

private:
    ZelStream& _stream;
};

template <class Record> class ZelTaggedRecord : public ZelObject {
public:
    void writeTo(ZelArchive& archive) const override
    {
        ZelRecordArchiveWriter fields(archive);
        Record::fields(self(), fields);
    }
    void readFrom(ZelArchive& archive) override
    {
        ZelRecordArchiveReader fields(archive);
        Record::fields(self(), fields);
    }
    void writeTo(ZelStream& stream) const override
    {
        ZelRecordStreamWriter fields(stream);
        Record::fields(self(), fields);
    }
    void readFrom(ZelStream& stream) override
    {
        ZelRecordStreamReader fields(stream);
        Record::fields(self(), fields);
    }

protected:
    ZelTaggedRecord() = default;
    ZelTaggedRecord(const ZelTaggedRecord&) = default;
    ZelTaggedRecord& operator=(const ZelTaggedRecord&) = default;
    ~ZelTaggedRecord() override = default;

private:
    const Record& self() const { return static_cast<const Record&>(*this); }
    Record& self() { return static_cast<Record&>(*this); }
};

} // namespace Tavo
